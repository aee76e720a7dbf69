// The notification composer and the classes that carry a notification.
#include "core/f_notify.h"

#include <QFile>
#include <QFileInfo>

#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "core/u_kolva_sys.h"
#include "platform/db/database.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

// Composes notifications and queues them as database rows; no mail goes out from this code.
// gerenciarNotificacoes loads the process, the sender choices and one grid row per recipient, and
// the user then edits the selection, addresses, subject, text and attachments. On sending, the
// ticked rows become TNotificacoes objects, which are checked as a whole, then have their new
// addresses recorded, and are finally inserted one by one with their attachments. qryDestinatario
// and listaAnexos are the state the handlers share, so what the grid and the attachment list show
// must stay in step with them. The caller's entities travel along as shared pointers because their
// tags fill the variables in subject and text.
TF_Notify* F_Notify = nullptr;

namespace {

// A caller that adds a tag with this name to an entity gets it filled by notificar with the names
// of the attachments that go to that entity, such as "a.pdf; b.pdf".
const QString kListaAnexo = QStringLiteral("<LISTA_ANEXO>");

// The characters an address may not hold.
const QString kProibidos = QStringLiteral(
    "àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:/\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³");

// Null becomes an empty string, so the callers can test for a missing value with isEmpty() alone.
QString Texto(const rtl::Variant& v) { return v.isNull() ? QString() : v.toString(); }

ui::TSpeedButton* Botao(QWidget* pai, const QString& nome, const QString& texto, const QString& dica = {}) {
  auto* b = new ui::TSpeedButton(pai, nome, texto);
  if (!dica.isEmpty()) b->SetHint(dica);
  return b;
}

// The lookup's description of an e-mail type.
const char* kTiposEmail =
    "DECODE(NVL(TIPO_MAIL, 'PE'), 'FI', 'Financeiro', 'FA', 'Faturamento', 'CO', 'Comercial', "
    "'EX', 'Exportação', 'PE', 'Pessoal', 'CP', 'Compras', 'Transferencia de Arquivos')";

}  // namespace

// ---- Carriers ----

void TEntidade::adicionarTag(const TTag& tag) { ListaTags.push_back(tag); }

void TEntidade::adicionarTag(const QString& variavel, const QString& valor) { ListaTags.emplace_back(variavel, valor); }

// Finds a tag by name, ignoring case, and returns the first match or null. The pointer leads into
// ListaTags, so adding a tag afterwards can invalidate it.
TTag* TEntidade::Tag(const QString& variavel) {
  for (TTag& t : ListaTags)
    if (t.variavel.compare(variavel, Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

// Starts with an empty entity of its own, so Entidade can be dereferenced even when no entity of
// the caller matches the recipient.
TNotificacoes::TNotificacoes() : Entidade(std::make_shared<TEntidade>()) {}

// ---- Checks and texts ----

bool validarEmail(const QString& email) {
  if (email.length() < 8) return false;
  if (email.count(QLatin1Char('@')) != 1) return false;
  if (!email.contains(QLatin1Char('.'))) return false;
  const auto marca = [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char('@'); };
  // With the marks barred from both ends, and from standing side by side as "@." or ".@", there is
  // text on each side of the "@" and no dot touches it.
  if (marca(email.front()) || marca(email.back())) return false;
  if (email.contains(QStringLiteral("@.")) || email.contains(QStringLiteral(".@"))) return false;
  // A control character (a line break above all) would let an address add lines to the message's
  // header when the queue is sent.
  for (QChar c : email)
    if (kProibidos.contains(c) || c.unicode() < 32 || c.unicode() == 127 || c.category() == QChar::Other_Control ||
        c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      return false;
  return true;
}

// Returns -1 for a path that does not exist or is not a file, such as a folder, which keeps it
// apart from an empty file's 0.
int64_t TamanhoArquivoBytes(const QString& arquivo) {
  const QFileInfo fi(arquivo);
  if (!fi.exists() || !fi.isFile()) return -1;
  return fi.size();
}

// Picks the unit by strict comparison, so an exact limit stays in the smaller unit: 1024 gives
// 1024 bytes, 1536 gives 1.5 Kb, and 1048576 gives 1024 Kb rather than 1 Mb.
QString TamanhoFormatado(int64_t b) {
  constexpr int64_t kGb = 1073741824, kMb = 1048576, kKb = 1024;
  // Taken as a double so the divisions below keep their fraction; dividing the integers would turn
  // 1536 / 1024 into 1.
  const double v = static_cast<double>(b);
  if (b > kGb) return rtl::FormatFloat(QStringLiteral("#.##"), v / kGb) + QStringLiteral(" Gb");
  if (b > kMb) return rtl::FormatFloat(QStringLiteral("#.##"), v / kMb) + QStringLiteral(" Mb");
  if (b <= kKb) return rtl::FormatFloat(QStringLiteral("#.##"), v) + QStringLiteral(" bytes");
  return rtl::FormatFloat(QStringLiteral("#.##"), v / kKb) + QStringLiteral(" Kb");
}

QString getTamanhoArquivoFormatado(const QString& Caminho) { return TamanhoFormatado(TamanhoArquivoBytes(Caminho)); }

// Applies the tags in list order to the text as it stands after the earlier ones, so a value that
// holds a later tag's variable is expanded too: with <A> giving "<B>" and <B> giving "x", "<a>"
// ends as "x". Case is ignored. A tag with an empty variable is skipped, since replacing an empty
// string would insert the value between all the characters.
QString SubstituiVariavelMensagem(const std::vector<TTag>& ListaTags, const QString& mensagemOriginal) {
  QString m = mensagemOriginal;
  for (const TTag& t : ListaTags)
    if (!t.variavel.isEmpty()) m.replace(t.variavel, t.valor, Qt::CaseInsensitive);
  return m;
}

// ---- The composer ----

TF_Notify::TF_Notify(ui::TComponent* AOwner) : TF_Single_Form5(AOwner, QStringLiteral("F_Notify")) {
  // The constructor builds the controls and sets the SQL texts but opens no query; the recipient
  // and sender data arrive with gerenciarNotificacoes.
  SetCaption(QStringLiteral("Notificação"));
  resize(720, 640);
  btnEnviar = Botao(ToolBar1, QStringLiteral("btnEnviar"), QStringLiteral("&Enviar"), QStringLiteral("Enviar Notificação"));
  btnEnviar->OnClick = [this](ui::TObject* s) { btnEnviarClick(s); };
  btnEnviar->SetBounds(2, 2, 70, 36);
  // The exit button comes from the base form and is only moved here, to stand beside the send
  // button.
  B_Sair->SetBounds(74, 2, 70, 36);

  dsDestinatario = Make<db::TDataSource>();
  dsDestinatario->SetDataSet(&qryDestinatario);
  dsRemetente = Make<db::TDataSource>();
  dsRemetente->SetDataSet(&qryRemetente);

  lblRemetente = new ui::TLabel(this, QStringLiteral("lblRemetente"), QStringLiteral("Remetente"));
  lblRemetente->SetBounds(8, 52, 100, 16);
  cmbRemetente = new ui::TDBLookupComboBox(this, QStringLiteral("cmbRemetente"));
  // Key and list field are the same column, so the combo's KeyValue is itself the sender address
  // that goes into the notification.
  cmbRemetente->KeyField = QStringLiteral("REMETENTE_DEFAULT");
  cmbRemetente->ListField = QStringLiteral("REMETENTE_DEFAULT");
  cmbRemetente->SetListSource(dsRemetente);
  cmbRemetente->SetBounds(8, 70, 340, 22);
  lblAssunto = new ui::TLabel(this, QStringLiteral("lblAssunto"), QStringLiteral("Assunto"));
  lblAssunto->SetBounds(356, 52, 100, 16);
  edtAssunto = new ui::TEdit(this, QStringLiteral("edtAssunto"));
  edtAssunto->SetBounds(356, 70, 326, 22);
  btnLocalizarAssunto = Botao(this, QStringLiteral("btnLocalizarAssunto"), QStringLiteral("..."),
                              QStringLiteral("Selecionar o Assunto"));
  btnLocalizarAssunto->SetBounds(686, 70, 24, 22);
  btnLocalizarAssunto->OnClick = [this](ui::TObject* s) { btnLocalizarAssuntoClick(s); };

  gbDestinatarios = new ui::TGroupBox(this, QStringLiteral("gbDestinatarios"), QStringLiteral("Destinatários"));
  gbDestinatarios->SetBounds(8, 98, 702, 174);
  grdDestinatario = new ui::TDBGrid(gbDestinatarios, QStringLiteral("grdDestinatario"));
  grdDestinatario->SetBounds(8, 22, 560, 144);
  grdDestinatario->SetDataSource(dsDestinatario);
  // Only the tick and the e-mail column can be edited; code and name are read-only. Several
  // addresses share the e-mail cell, parted by ";", and the user may type new ones there.
  ui::TColumn* c = grdDestinatario->Columns().Add(QStringLiteral("SELECIONADO"), QStringLiteral(" "), 24);
  c->CheckBox = true;
  grdDestinatario->Columns().Add(QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("Código"), 60)->ReadOnly = true;
  grdDestinatario->Columns().Add(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social"), 220)->ReadOnly = true;
  grdDestinatario->Columns().Add(QStringLiteral("EMAIL"), QStringLiteral("e-mail"), 240);
  btnEmailDestinatario = Botao(gbDestinatarios, QStringLiteral("btnEmailDestinatario"), QStringLiteral("..."),
                               QStringLiteral("Selecionar e-mail do destinatário"));
  btnEmailDestinatario->SetBounds(574, 22, 120, 24);
  btnEmailDestinatario->OnClick = [this](ui::TObject* s) { btnEmailDestinatarioClick(s); };
  btnSelecionarTodos = Botao(gbDestinatarios, QStringLiteral("btnSelecionarTodos"), QStringLiteral("Selecionar Todos"));
  btnSelecionarTodos->SetBounds(574, 52, 120, 24);
  btnSelecionarTodos->OnClick = [this](ui::TObject* s) { btnSelecionarTodosClick(s); };
  btnDesmarcarTodos = Botao(gbDestinatarios, QStringLiteral("btnDesmarcarTodos"), QStringLiteral("Desmarcar Todos"));
  btnDesmarcarTodos->SetBounds(574, 82, 120, 24);
  btnDesmarcarTodos->OnClick = [this](ui::TObject* s) { btnDesmarcarTodosClick(s); };
  btnInverterSelecao = Botao(gbDestinatarios, QStringLiteral("btnInverterSelecao"), QStringLiteral("Inverter Seleção"));
  btnInverterSelecao->SetBounds(574, 112, 120, 24);
  btnInverterSelecao->OnClick = [this](ui::TObject* s) { btnInverterSelecaoClick(s); };

  lblMensagem = new ui::TLabel(this, QStringLiteral("lblMensagem"), QStringLiteral("Mensagem"));
  lblMensagem->SetBounds(8, 276, 100, 16);
  meMensagens = new ui::TMemo(this, QStringLiteral("meMensagens"));
  meMensagens->SetBounds(8, 294, 702, 246);

  pnlAnexo = new ui::TPanel(this, QStringLiteral("pnlAnexo"), QStringLiteral("Anexo"));
  pnlAnexo->SetBounds(8, 546, 702, 88);
  btnAnexarArquivo = Botao(pnlAnexo, QStringLiteral("btnAnexarArquivo"), QStringLiteral("Anexar Arquivo"));
  btnAnexarArquivo->SetBounds(4, 22, 110, 24);
  btnAnexarArquivo->OnClick = [this](ui::TObject* s) { btnAnexarArquivoClick(s); };
  btnRemoverAnexo = Botao(pnlAnexo, QStringLiteral("btnRemoverAnexo"), QStringLiteral("Remover Anexo"));
  btnRemoverAnexo->SetBounds(4, 52, 110, 24);
  btnRemoverAnexo->OnClick = [this](ui::TObject* s) { btnRemoverAnexoClick(s); };
  lvAnexos = new ui::TListView(pnlAnexo, QStringLiteral("lvAnexos"));
  lvAnexos->SetBounds(120, 4, 578, 80);
  lvAnexos->AddColumn(QStringLiteral("Arquivo"), 440);
  lvAnexos->AddColumn(QStringLiteral("Tamanho"), 110);
  lvAnexos->OnDblClick = [this](ui::TObject* s) { lvAnexosDblClick(s); };
  OpenDialog1.Filter = QStringLiteral("*.*|*.*");

  qryDestinatario.Name = QStringLiteral("qryDestinatario");
  // The condition 1 = 2 fetches no row: the query only supplies the columns for the rows that
  // alimentarGridDestinatario appends. The aliases must match the field names used by the grid
  // columns and by the FieldByName calls.
  qryDestinatario.SQL.Add(QStringLiteral("SELECT 0 AS SELECIONADO, ID_ENTIDADE, CODIGO_ENTIDADE AS CODIGO_CLIENTE, "
                                         "nome AS RAZAO_SOCIAL, e_mail AS EMAIL"));
  qryDestinatario.SQL.Add(QStringLiteral("FROM kolva_ven.entidade"));
  qryDestinatario.SQL.Add(QStringLiteral("WHERE 1 = 2"));
  // The recipients live in the cache only: nothing ever applies it.
  qryDestinatario.CachedUpdates = true;

  qryRemetente.Name = QStringLiteral("qryRemetente");
  // ORDEM puts the process's default sender before the current user's own addresses.
  // gerenciarNotificacoes relies on that when it preselects the first row.
  qryRemetente.SQL.SetText(QStringLiteral(
      "SELECT REMETENTE_DEFAULT, 1 ORDEM\n"
      "  FROM KOLVA.PROCESSO_NOTIFICACAO\n"
      " WHERE ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO\n"
      "UNION ALL\n"
      "SELECT EE.EMAIL REMETENTE_DEFAULT, 2 ORDEM\n"
      "  FROM KOLVA_VEN.ENTIDADE_EMAIL EE, KOLVA_RH.FUNCIONARIO F\n"
      " WHERE F.ID_ENTIDADE = EE.ID_ENTIDADE\n"
      "   AND TRIM(F.USERNAME) = TRIM(:USUARIO)\n"
      " ORDER BY 2"));

  qryEntidade.Name = QStringLiteral("qryEntidade");
  // The outer join (+) keeps an entity without any address, which comes back as one row with a
  // null e-mail and so still gets its line in the grid. Otherwise there is one row per address,
  // and the final ordering fixes the order in which addresses are joined. An address without a
  // type counts as 'PE'.
  qryEntidade.SQL.SetText(QStringLiteral(
      "SELECT E.codigo_entidade, E.nome, EE.email, NVL(EE.tipo_mail, 'PE') tipo_mail\n"
      "  FROM kolva_ven.entidade E, kolva_ven.entidade_email EE\n"
      " WHERE EE.id_entidade (+) = E.id_entidade\n"
      "   AND E.id_entidade = :id_entidade\n"
      " ORDER BY EE.id_entidade_email"));

  // One transaction holds a notification with its attachments (notificar commits it, unless it runs
  // inside the caller's transaction).
  qryInserirNotificacoes.Name = QStringLiteral("qryInserirNotificacoes");
  // The row is written with enviado = 0, that is, still to be sent. Creation date and user come
  // from the database session, not from parameters.
  qryInserirNotificacoes.SQL.SetText(QStringLiteral(
      "BEGIN\n"
      "  INSERT INTO kolva.notificacao (id_notificacao, id_processo_notificacao, data_criacao, usuario_criacao, tipo,\n"
      "                                 remetente, destinatario, assunto, mensagem, enviado, tabela, chave, codigo_empresa)\n"
      "  VALUES (:id_notificacao, :id_processo_notificacao, sysdate, trim(user), :tipo,\n"
      "          :remetente, :destinatario, :assunto, :mensagem, 0, :tabela, :chave, :codigo_empresa);\n"
      "END;"));

  qryInserirAnexoNotificacao.Name = QStringLiteral("qryInserirAnexoNotificacao");
  // The attachment's own id comes from the sequence inside the statement, while ID_NOTIFICACAO
  // must be the id already used for the notification, which is why notificar fetches that one
  // beforehand.
  qryInserirAnexoNotificacao.SQL.SetText(QStringLiteral(
      "INSERT INTO kolva.notificacao_anexo (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)\n"
      "VALUES (KOLVA.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO)"));

  qryLocalizaEmailEntidade.Name = QStringLiteral("qryLocalizaEmailEntidade");
  // Asks whether the entity already has this address under this type. Case is ignored, and the
  // same address under another type does not count as found.
  qryLocalizaEmailEntidade.SQL.SetText(QStringLiteral(
      "SELECT 1\n"
      "  FROM KOLVA_VEN.ENTIDADE_EMAIL\n"
      " WHERE ID_ENTIDADE = :ID_ENTIDADE\n"
      "   AND TIPO_MAIL = :TIPO_MAIL\n"
      "   AND LOWER(EMAIL) = LOWER(:EMAIL)"));

  qryInserirEmailEntidade.Name = QStringLiteral("qryInserirEmailEntidade");
  // The block commits by itself, so a recorded address stays even if the notification inserted
  // after it fails.
  qryInserirEmailEntidade.SQL.SetText(QStringLiteral(
      "BEGIN\n"
      "  INSERT INTO KOLVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)\n"
      "  VALUES (KOLVA_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL, :ID_ENTIDADE, :TIPO_MAIL, :EMAIL);\n"
      "  COMMIT;\n"
      "END;"));
}

TF_Notify::~TF_Notify() {
  qryDestinatario.Close();
  qryRemetente.Close();
  // The lookup this window created goes with it.
  if (pesquisaPropria_) F_PesquisaGlobal2 = nullptr;
}

void TF_Notify::FormCreate(ui::TObject* Sender) {
  TF_Single_Form5::FormCreate(Sender);
  // The search window is a global that other code may have created already. pesquisaPropria_
  // remembers that this form made it, so that the destructor clears the pointer only in that case
  // and leaves a foreign window alone.
  if (!F_PesquisaGlobal2) {
    F_PesquisaGlobal2 = ui::Create<TF_PesquisaGlobal2>(this);
    pesquisaPropria_ = true;
  }
  // Attachments start empty here, so a caller that wants to preload some must call adicionarAnexo
  // after the form is created.
  listaAnexos.clear();
}

// Rebuilds the visible list from listaAnexos, because adicionarAnexo fills only the vector:
// attachments added by a caller before the window is shown appear through this step.
void TF_Notify::FormShow(ui::TObject*) {
  lvAnexos->Clear();
  for (const TAnexo& a : listaAnexos) listaAnexo(a);
}

// The file name becomes the item's caption, and removing or opening an attachment finds it again
// by that caption.
void TF_Notify::listaAnexo(const TAnexo& a) { lvAnexos->AddItem(a.nomeArquivo, {a.tamanhoArquivo}); }

// Gives the address type that belongs to the process: 1 uses the financial addresses, 2 the
// purchasing ones. For other processes the result is empty, which means that no address is filled
// in beforehand and the lookup hides no type.
QString TF_Notify::tipoEmailProcesso() const {
  if (idProcesso == 1) return QStringLiteral("FI");
  if (idProcesso == 2) return QStringLiteral("CP");
  return {};
}

// Prepares the window for one batch of recipients and has to run before the user can send
// anything. It can be called again: the recipient query is reopened, which drops the rows of the
// previous call. Attachments are left as they are.
void TF_Notify::gerenciarNotificacoes(int idTipoProcesso, const QString& tabela, const TListaEntidades& ListaEntidade,
                                      double vCodigoEmpresa, bool vExibiListaAnexos) {
  idProcesso = idTipoProcesso;
  vTabela = tabela;
  codigoEmpresa = vCodigoEmpresa;
  pnlAnexo->SetVisible(vExibiListaAnexos);
  // The memo starts at 294, so a height of 248 ends it at 542, just above the attachment panel at
  // 546. With the panel hidden it grows into that space.
  meMensagens->SetHeight(vExibiListaAnexos ? 248 : 378);

  qryDestinatario.Close();
  qryDestinatario.Open();
  qryRemetente.Close();
  qryRemetente.ParamByName(QStringLiteral("ID_PROCESSO")).SetAsInteger(idTipoProcesso);
  qryRemetente.ParamByName(QStringLiteral("USUARIO")).SetAsString(UsuarioBanco().trimmed());
  qryRemetente.Open();
  if (!qryRemetente.IsEmpty()) {
    qryRemetente.First();
    cmbRemetente->SetKeyValue(qryRemetente.FieldByName(QStringLiteral("REMETENTE_DEFAULT")).Value());
  }
  alimentarGridDestinatario(ListaEntidade);
  // Kept so that alimentarListaNotificacoes can later lead each grid row back to its entity and
  // that entity's tags.
  ListaEntidades = ListaEntidade;
}

// Appends one ticked row per entity that the database knows. Addresses of the process's type are
// joined with ";": for process 1, two FI addresses and one CO address give only the two FI ones.
// The others can still be added through the lookup button. Null entries in the map are skipped.
void TF_Notify::alimentarGridDestinatario(const TListaEntidades& ListaEntidade) {
  const QString tipo = tipoEmailProcesso();
  qryDestinatario.DisableControls();
  // Its destructor turns the grid's updates back on however the method is left, an exception from
  // a query included.
  struct Reabilita {
    db::TDataSet& d;
    ~Reabilita() { d.EnableControls(); }
  } reabilita{qryDestinatario};
  for (const auto& item : ListaEntidade) {
    if (!item.second) continue;
    qryEntidade.Close();
    qryEntidade.ParamByName(QStringLiteral("id_entidade")).SetValue(item.second->idEntidade);
    qryEntidade.Open();
    bool primeiro = true;
    for (qryEntidade.First(); !qryEntidade.Eof(); qryEntidade.Next()) {
      // The row is opened on the first record only; the entity's further records just extend its
      // e-mail field.
      if (primeiro) {
        qryDestinatario.Append();
        qryDestinatario.FieldByName(QStringLiteral("SELECIONADO")).SetValue(rtl::Variant(int64_t{1}));
        qryDestinatario.FieldByName(QStringLiteral("CODIGO_CLIENTE")).SetValue(qryEntidade.FieldByName(QStringLiteral("codigo_entidade")).Value());
        qryDestinatario.FieldByName(QStringLiteral("RAZAO_SOCIAL")).SetValue(qryEntidade.FieldByName(QStringLiteral("nome")).Value());
        qryDestinatario.FieldByName(QStringLiteral("ID_ENTIDADE")).SetValue(item.second->idEntidade);
        primeiro = false;
      }
      const QString email = qryEntidade.FieldByName(QStringLiteral("email")).AsString();
      if (!tipo.isEmpty() && !email.isEmpty() && qryEntidade.FieldByName(QStringLiteral("tipo_mail")).AsString() == tipo) {
        db::TField& f = qryDestinatario.FieldByName(QStringLiteral("EMAIL"));
        f.SetAsString(f.AsString().isEmpty() ? email : f.AsString() + QLatin1Char(';') + email);
      }
    }
    // If the query returned nothing, no row was appended and there is nothing to post.
    if (!primeiro) qryDestinatario.Post();
    qryEntidade.Close();
  }
  qryDestinatario.First();
}

// Refuses a second file with the same name, even from another folder, because removing and opening
// identify an attachment by its name alone. An idEntidade of 0 gives the file to all recipients;
// any other value only to that entity. The visible list is not touched, so a caller with the
// window open must also call listaAnexo.
bool TF_Notify::adicionarAnexo(const TAnexo& anexo, double idEntidade) {
  for (const TAnexo& a : listaAnexos)
    if (a.nomeArquivo == anexo.nomeArquivo) {
      ui::MessageDlg(QStringLiteral("ATENÇÃO: O Arquivo \" ") + anexo.nomeArquivo +
                         QStringLiteral("\" já foi anexado. Por favor verifique."),
                     ui::mtWarning, ui::mbOK);
      return false;
    }
  TAnexo copia = anexo;
  copia.idEntidade = idEntidade;
  listaAnexos.push_back(copia);
  return true;
}

void TF_Notify::removerAnexo(const QString& arquivo) {
  for (auto it = listaAnexos.begin(); it != listaAnexos.end(); ++it)
    if (it->nomeArquivo == arquivo) {
      listaAnexos.erase(it);
      // Leaves at once, since erase invalidates the iterator; as names are unique there is no
      // second match to look for.
      return;
    }
}

// Sets the tick of all recipients: 0 or 1 is written as given, and a negative value inverts each
// row, so 1 becomes 0 and anything else becomes 1.
void TF_Notify::marca(int valor) {
  // Also keeps the field access and the bookmark below away from a closed or empty dataset.
  if (!qryDestinatario.Active() || qryDestinatario.IsEmpty()) return;
  // Saves a row the user is still editing, such as an address just typed, before the loop moves
  // the cursor.
  if (qryDestinatario.State() == db::TDataSetState::dsEdit || qryDestinatario.State() == db::TDataSetState::dsInsert)
    qryDestinatario.Post();
  const db::TBookmark atual = qryDestinatario.GetBookmark();
  qryDestinatario.DisableControls();
  // Puts the cursor back on the user's row and then re-enables the grid, in that order, so the
  // grid does not show the walk through the rows. It also happens when a row fails to post.
  struct Reabilita {
    db::TDataSet& d;
    db::TBookmark b;
    ~Reabilita() {
      d.GotoBookmark(b);
      d.EnableControls();
    }
  } reabilita{qryDestinatario, atual};
  for (qryDestinatario.First(); !qryDestinatario.Eof(); qryDestinatario.Next()) {
    db::TField& f = qryDestinatario.FieldByName(QStringLiteral("SELECIONADO"));
    const int64_t novo = valor >= 0 ? valor : (f.AsInteger() == 1 ? 0 : 1);
    qryDestinatario.Edit();
    f.SetValue(rtl::Variant(novo));
    qryDestinatario.Post();
  }
}

void TF_Notify::btnSelecionarTodosClick(ui::TObject*) { marca(1); }
void TF_Notify::btnDesmarcarTodosClick(ui::TObject*) { marca(0); }
void TF_Notify::btnInverterSelecaoClick(ui::TObject*) { marca(-1); }

// Adds an address chosen from the entity's records to the current row, after those already there.
// Nothing changes when the row has no entity id or the user chooses nothing.
void TF_Notify::btnEmailDestinatarioClick(ui::TObject*) {
  if (!qryDestinatario.Active() || qryDestinatario.IsEmpty()) return;
  const rtl::Variant id = qryDestinatario.FieldByName(QStringLiteral("ID_ENTIDADE")).Value();
  if (id.isNull()) return;
  // The id is written with format 'f' and no decimals because the default number format would turn
  // 1234567 into 1.23457e+06.
  QString sql = QStringLiteral("SELECT EMAIL \"Email\", %1 \"Tipo de Email\"\n"
                               "  FROM KOLVA_VEN.ENTIDADE_EMAIL\n"
                               " WHERE ID_ENTIDADE = %2")
                    .arg(QString::fromUtf8(kTiposEmail), QString::number(id.toFloat(), 'f', 0));
  const QString tipo = tipoEmailProcesso();
  // Leaves out the process's own type, whose addresses alimentarGridDestinatario has already put
  // in the row. NVL is needed because a null type compared with <> would drop the address from the
  // list.
  if (!tipo.isEmpty()) sql += QStringLiteral("\n   AND NVL(TIPO_MAIL, 'PE') <> '%1'").arg(tipo);
  rtl::Variant escolhido;
  F_PesquisaGlobal2->Open(sql, 1, escolhido, pgWordSearch, 3, 2);
  if (escolhido.isNull() || escolhido.toString().isEmpty()) return;
  // A row already being edited must not be put in edit mode again; its pending changes are posted
  // together with the new address.
  if (qryDestinatario.State() == db::TDataSetState::dsBrowse) qryDestinatario.Edit();
  db::TField& f = qryDestinatario.FieldByName(QStringLiteral("EMAIL"));
  f.SetAsString(f.AsString().isEmpty() ? escolhido.toString() : f.AsString() + QLatin1Char(';') + escolhido.toString());
  qryDestinatario.Post();
}

// Offers the stored texts of the current process. The chosen subject replaces the one in the edit
// box, while the chosen message is added below what the memo already holds, so picking two texts
// keeps both.
void TF_Notify::btnLocalizarAssuntoClick(ui::TObject*) {
  const QString processo = QString::number(idProcesso, 'f', 0);
  rtl::Variant id;
  F_PesquisaGlobal2->Open(QStringLiteral("SELECT id_auto_texto \"Código\", assunto \"Assunto\", mensagem \"Mensagem\"\n"
                                         "  FROM kolva.auto_texto\n"
                                         " WHERE id_processo_notificacao = ") + processo,
                          1, id);
  if (id.isNull()) return;
  const QString condicao = QStringLiteral("id_processo_notificacao = ") + processo;
  edtAssunto->SetText(Texto(BuscaValor(QStringLiteral("kolva.auto_texto"), QStringLiteral("assunto"),
                                       QStringLiteral("id_auto_texto"), condicao, id)));
  const QString mensagem = Texto(BuscaValor(QStringLiteral("kolva.auto_texto"), QStringLiteral("mensagem"),
                                            QStringLiteral("id_auto_texto"), condicao, id));
  QStringList linhas = meMensagens->Lines();
  // The stored text is cut at its line breaks because the memo takes a list of lines.
  linhas << mensagem.split(QStringLiteral("\r\n"));
  meMensagens->SetLines(linhas);
}

void TF_Notify::btnAnexarArquivoClick(ui::TObject*) {
  if (!OpenDialog1.Execute()) return;
  const QString caminho = OpenDialog1.FileName;
  if (!QFileInfo::exists(caminho)) return;
  TAnexo a;
  // Named as every attachment window names a file: its base name, a backslash parting a folder too.
  a.nomeArquivo = NomeBaseArquivo(caminho);
  if (a.nomeArquivo.isEmpty()) {
    ui::Erro(QStringLiteral("Atenção! O nome do arquivo \"") + QFileInfo(caminho).fileName() +
             QStringLiteral("\" não serve como anexo. Renomeie o arquivo e anexe-o de novo."));
  }
  a.caminhoArquivo = caminho;
  a.tamanhoArquivo = getTamanhoArquivoFormatado(caminho);
  // The visible list gains an item only if the vector accepted the file; a duplicate name has
  // already shown its warning. The 0 marks the file as meant for all recipients.
  if (adicionarAnexo(a, 0)) listaAnexo(a);
}

void TF_Notify::btnRemoverAnexoClick(ui::TObject*) {
  const int i = lvAnexos->Selected();
  if (i < 0) return;
  // The caption has to be read before the item is deleted, and both lists must lose the entry, or
  // the file would still be sent.
  removerAnexo(lvAnexos->ItemCaption(i));
  lvAnexos->Delete(i);
}

void TF_Notify::lvAnexosDblClick(ui::TObject*) {
  const int i = lvAnexos->Selected();
  if (i < 0) return;
  for (const TAnexo& a : listaAnexos)
    if (a.nomeArquivo == lvAnexos->ItemCaption(i)) {
      ui::ShellExecute(QStringLiteral("open"), a.caminhoArquivo);
      return;
    }
}

// Turns each ticked row into a notification with the window's common subject, text and sender.
// Each gets a copy of the whole attachment list; notificar later picks the files that apply to its
// entity. The earlier list is dropped first, so a repeated attempt does not send twice.
void TF_Notify::alimentarListaNotificacoes() {
  listaNotificacoes.clear();
  if (!qryDestinatario.Active() || qryDestinatario.IsEmpty()) return;
  const QString assunto = edtAssunto->Text();
  const QString mensagem = meMensagens->Text();
  const rtl::Variant remetente = cmbRemetente->KeyValue();
  const db::TBookmark atual = qryDestinatario.GetBookmark();
  qryDestinatario.DisableControls();
  struct Reabilita {
    db::TDataSet& d;
    db::TBookmark b;
    ~Reabilita() {
      d.GotoBookmark(b);
      d.EnableControls();
    }
  } reabilita{qryDestinatario, atual};
  for (qryDestinatario.First(); !qryDestinatario.Eof(); qryDestinatario.Next()) {
    if (qryDestinatario.FieldByName(QStringLiteral("SELECIONADO")).AsInteger() != 1) continue;
    auto n = std::make_unique<TNotificacoes>();
    n->assunto = assunto;
    n->mensagem = mensagem;
    n->remetente = remetente;
    n->destinatario = qryDestinatario.FieldByName(QStringLiteral("EMAIL")).AsString();
    n->tabela = vTabela;
    n->chave = qryDestinatario.FieldByName(QStringLiteral("ID_ENTIDADE")).Value();
    n->nome = qryDestinatario.FieldByName(QStringLiteral("RAZAO_SOCIAL")).Value();
    n->idProcesso = idProcesso;
    n->codigoEmpresa = codigoEmpresa;
    n->ListaAnexos = listaAnexos;
    const QString chave = Texto(n->chave);
    // Matches the caller's map by its key or by the entity's id, compared as text. Without a match
    // the notification keeps the empty entity from its constructor, so no variables are replaced.
    for (const auto& e : ListaEntidades)
      if (e.second && (e.first == chave || Texto(e.second->idEntidade) == chave)) {
        n->Entidade = e.second;
        break;
      }
    listaNotificacoes.push_back(std::move(n));
  }
}

// Stops at the first problem and names the entity, so the user sees one warning at a time. The
// tests run in the order message, sender, subject, recipient, then the form of each address, and
// look at the texts before their variables are replaced.
bool TF_Notify::validarListaDeEmail(const TListaNotificacoes& lista) {
  for (const auto& n : lista) {
    const QString sufixo = Texto(n->chave) + QStringLiteral(" - ") + Texto(n->nome) + QStringLiteral("!");
    QString aviso;
    if (Texto(n->mensagem).isEmpty()) aviso = QStringLiteral("É Necessário Informar uma Mensagem para a Entidade: ");
    else if (Texto(n->remetente).isEmpty()) aviso = QStringLiteral("É Necessário Informar o Remetente para a Entidade: ");
    else if (Texto(n->assunto).isEmpty()) aviso = QStringLiteral("É Necessário Informar o Assunto para a Entidade: ");
    else if (Texto(n->destinatario).isEmpty()) aviso = QStringLiteral("É Necessário informar o Email para a Entidade: ");
    else
      for (const QString& email : Texto(n->destinatario).split(QLatin1Char(';')))
        if (!validarEmail(email)) {
          aviso = QStringLiteral("Email Inválido para a Entidade: ");
          break;
        }
    if (!aviso.isEmpty()) {
      ui::MessageDlg(aviso + sufixo, ui::mtWarning, ui::mbOK);
      return false;
    }
  }
  return true;
}

// Stores the addresses used for an entity under the process's type if they are not there yet. An
// address of type CO added to a process 1 notification is thus recorded as FI as well, and
// alimentarGridDestinatario fills it in the next time.
void TF_Notify::gravarNovosEmails(const TListaNotificacoes& lista) {
  for (const auto& n : lista) {
    // The notification's own process takes precedence; the window's serves only where that is
    // empty.
    const double processo = Texto(n->idProcesso).isEmpty() ? idProcesso : n->idProcesso.toFloat();
    // Unlike tipoEmailProcesso, this needs a type to store, so processes other than 1 and 2 use
    // 'PE'.
    const QString tipo = processo == 1 ? QStringLiteral("FI") : processo == 2 ? QStringLiteral("CP") : QStringLiteral("PE");
    for (const QString& parte : SeparaTexto(Texto(n->destinatario), QStringLiteral(";"))) {
      const QString email = parte.trimmed();
      if (email.isEmpty()) continue;
      try {
        qryLocalizaEmailEntidade.Close();
        qryLocalizaEmailEntidade.ParamByName(QStringLiteral("ID_ENTIDADE")).SetValue(n->chave);
        qryLocalizaEmailEntidade.ParamByName(QStringLiteral("TIPO_MAIL")).SetAsString(tipo);
        qryLocalizaEmailEntidade.ParamByName(QStringLiteral("EMAIL")).SetAsString(email);
        qryLocalizaEmailEntidade.Open();
        const bool existe = !qryLocalizaEmailEntidade.IsEmpty();
        qryLocalizaEmailEntidade.Close();
        if (existe) continue;
        qryInserirEmailEntidade.ParamByName(QStringLiteral("ID_ENTIDADE")).SetValue(n->chave);
        qryInserirEmailEntidade.ParamByName(QStringLiteral("TIPO_MAIL")).SetAsString(tipo);
        qryInserirEmailEntidade.ParamByName(QStringLiteral("EMAIL")).SetAsString(email.toLower());
        qryInserirEmailEntidade.ExecSQL();
      } catch (const rtl::EAbort&) {
        throw;
      } catch (const std::exception&) {
        // An address that cannot be recorded does not stop the notifications.
        qryLocalizaEmailEntidade.Close();
      }
    }
  }
}

// Queues each notification by itself: a failure is shown and the loop goes on with the next one.
// Returns true only if all were stored, which includes an empty list. Every element must have an
// Entidade.
bool TF_Notify::notificar(const TListaNotificacoes& lista) {
  bool todas = true;
  db::TDatabase* base = db::TDatabase::Find(QStringLiteral("Data_Base"));
  for (const auto& n : lista) {
    TEntidade& entidade = *n->Entidade;
    std::vector<const TAnexo*> anexos;
    QStringList nomes;
    // An attachment with idEntidade 0 goes to everyone, while one marked 57 goes only to entity
    // 57. An entity without an id receives just the general ones.
    for (const TAnexo& a : n->ListaAnexos)
      if (a.idEntidade == 0 || (!entidade.idEntidade.isNull() && a.idEntidade == entidade.idEntidade.toFloat())) {
        anexos.push_back(&a);
        nomes << a.nomeArquivo;
      }
    // Has to precede the two substitutions, which read the tag's value. The entity is shared with
    // the caller, so the value is set afresh for each notification.
    if (TTag* t = entidade.Tag(kListaAnexo)) t->valor = nomes.join(QStringLiteral("; "));
    const QString mensagem = SubstituiVariavelMensagem(entidade.ListaTags, Texto(n->mensagem));
    const QString assunto = SubstituiVariavelMensagem(entidade.ListaTags, Texto(n->assunto));

    // Outside a transaction each notification commits on its own; inside the caller's, a savepoint
    // keeps the caller's work when this one fails, and the caller commits it.
    bool propria = false;
    // Records that the savepoint really exists; if creating it failed, rolling back to it would be
    // an error of its own.
    bool marco = false;
    bool noAnexo = false;
    auto executa = [](const QString& sql) {
      db::TQuery q;
      q.SQL.SetText(sql);
      q.ExecSQL();
    };
    try {
      // Fetched before the inserts because the notification and its attachment rows must carry the
      // same id.
      const double id = ProximaSequencia(QStringLiteral("KOLVA.SQ_NOTIFICACAO"));
      if (base && !base->InTransaction()) {
        base->StartTransaction();
        propria = true;
      } else if (base) {
        executa(QStringLiteral("SAVEPOINT NOTIFICACAO"));
        marco = true;
      }
      db::TQuery& q = qryInserirNotificacoes;
      q.ParamByName(QStringLiteral("id_notificacao")).SetAsFloat(id);
      q.ParamByName(QStringLiteral("id_processo_notificacao")).SetValue(n->idProcesso);
      q.ParamByName(QStringLiteral("tipo")).SetAsString(QStringLiteral("E"));
      q.ParamByName(QStringLiteral("remetente")).SetAsString(Texto(n->remetente));
      q.ParamByName(QStringLiteral("destinatario")).SetAsString(Texto(n->destinatario));
      q.ParamByName(QStringLiteral("assunto")).SetAsString(assunto);
      q.ParamByName(QStringLiteral("mensagem")).SetAsString(mensagem);
      q.ParamByName(QStringLiteral("tabela")).SetAsString(Texto(n->tabela));
      q.ParamByName(QStringLiteral("chave")).SetAsString(Texto(n->chave));
      q.ParamByName(QStringLiteral("codigo_empresa")).SetValue(n->codigoEmpresa);
      q.ExecSQL();
      // From here on an error is reported as an attachment error, since the notification's own
      // insert has succeeded.
      noAnexo = true;
      for (const TAnexo* a : anexos) {
        QFile f(a->caminhoArquivo);
        // A file that was moved or locked since it was attached ends this notification as a whole:
        // the exception also undoes the row inserted above, so none is queued without its
        // attachment.
        if (!f.open(QIODevice::ReadOnly))
          throw rtl::Exception(QStringLiteral("Não foi possível ler o arquivo %1").arg(a->caminhoArquivo));
        const QByteArray bytes = f.readAll();
        db::TQuery& qa = qryInserirAnexoNotificacao;
        qa.ParamByName(QStringLiteral("ID_NOTIFICACAO")).SetAsFloat(id);
        qa.ParamByName(QStringLiteral("ANEXO")).SetAsBlob(bytes);
        qa.ParamByName(QStringLiteral("NOME_ARQUIVO")).SetAsString(a->nomeArquivo);
        qa.ExecSQL();
      }
      // Only a transaction started here is committed; the caller's stays open with the new rows in
      // it.
      if (propria) base->Commit();
    } catch (const std::exception& e) {
      // Undoes the whole transaction if it was started here, otherwise only the work since the
      // savepoint, so notifications stored earlier in the loop survive either way.
      if (base && base->InTransaction() && propria) base->Rollback();
      if (base && base->InTransaction() && marco) {
        // A failure of the rollback itself is swallowed so that the user still sees the error that
        // caused it.
        try {
          executa(QStringLiteral("ROLLBACK TO SAVEPOINT NOTIFICACAO"));
        } catch (const std::exception&) {
        }
      }
      todas = false;
      QString m;
      if (auto* re = dynamic_cast<const rtl::Exception*>(&e)) m = re->message();
      else m = QString::fromUtf8(e.what());
      // If a transaction is still open at this point, the hook, when one is set, runs before the
      // dialog holds up the program waiting for the user.
      if (base && base->InTransaction() && AntesDaMensagemDeErro) AntesDaMensagemDeErro();
      ui::MessageDlg((noAnexo ? QStringLiteral("Erro ao gerar Anexo Notificação. Erro: ")
                              : QStringLiteral("Erro ao gerar Notificação. Erro: ")) + m,
                     ui::mtError, ui::mbOK);
    }
  }
  return todas;
}

// Runs the sending steps in a fixed order: post the open row, make sure someone is ticked, build
// the list, check it, record addresses, queue. The check comes before anything is written, so a
// refused entry leaves the database untouched.
void TF_Notify::btnEnviarClick(ui::TObject*) {
  if (ui::MessageDlg(QStringLiteral("Deseja Enviar as Notificações?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
  try {
    // A tick or an address still being edited would otherwise be missing from the count and from
    // the list.
    if (qryDestinatario.State() == db::TDataSetState::dsEdit || qryDestinatario.State() == db::TDataSetState::dsInsert)
      qryDestinatario.Post();
    bool algum = false;
    // Rows are counted from 1 here, and the loop ends at the first ticked one.
    if (qryDestinatario.Active())
      for (int i = 1; i <= qryDestinatario.RecordCount() && !algum; ++i)
        algum = qryDestinatario.ValueAt(i, qryDestinatario.FieldByName(QStringLiteral("SELECIONADO")).Index()).toInt() == 1;
    if (!algum) {
      ui::MessageDlg(QStringLiteral("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique."),
                     ui::mtWarning, ui::mbOK);
      return;
    }
    alimentarListaNotificacoes();
    // A failed check keeps the window and the user's work; its warning says what to mend.
    if (!validarListaDeEmail(listaNotificacoes)) {
      listaNotificacoes.clear();
      return;
    }
    gravarNovosEmails(listaNotificacoes);
    const bool ok = notificar(listaNotificacoes);
    listaNotificacoes.clear();
    // Each failure has shown its own message; the ones queued stay queued.
    if (ok) ui::MessageDlg(QStringLiteral("Notificações Geradas com Sucesso!"), ui::mtInformation, ui::mbOK);
    // The window closes even when some notifications failed, as those stored would be queued a
    // second time if the user sent the same list again.
    Close();
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // Drops the half-processed list, so the next attempt starts from the grid again; the window
    // stays open with the user's entries.
    listaNotificacoes.clear();
    QString m;
    if (auto* re = dynamic_cast<const rtl::Exception*>(&e)) m = re->message();
    else m = QString::fromUtf8(e.what());
    ui::MessageDlg(QStringLiteral("Erro: ") + m, ui::mtError, ui::mbOK);
  }
}
