// The conversion into promissory notes.
#include "receivables/u_recebimento_titulo_conversao.h"

#include "core/u_kolva.h"
#include "core/u_kolva_mensagens.h"
#include "platform/db/database.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_recebimento_comum.h"
#include "receivables/u_recebimento_titulo.h"
#include "receivables/u_recebimento_titulo_conversao_detalhe.h"
#include "receivables/u_rrelatorionotapromissoria.h"

// Replaces the titles of a settlement by new titles of the same total. BaixaConversao checks that
// there is a single client and shows the window modally; origins come from the settlement's own
// query, destinations from a cached query edited through the detail window. Dataset events propose
// values for a new title and check it before it is posted. B_OKClick writes the conversion, its
// items and the titles in one transaction, and sets confirmado. Closing without that flag runs
// Desfaz, which takes everything back.
TF_Recebimento_Titulo_Conversao* F_Recebimento_Titulo_Conversao = nullptr;

using namespace recebimento;

namespace {

// The columns of TITULO_RECEBER that are written. The query also selects joined descriptions and
// CODIGO_ESPECIE, which must stay out of this list because they belong to other tables. Each name
// serves as parameter name too, so it has to match a field of the query.
const char* const kColunasTitulo[] = {
    "SEQUENCIAL_TITULO_RECEBER", "CODIGO_EMPENHO", "CODIGO_CLIENTE", "DATA_EMISSAO", "DATA_VENCIMENTO_ORIGINAL",
    "DATA_VENCIMENTO", "VALOR", "NUMERO_TITULO", "MULTA", "MORA_DIARIA", "DESCONTO", "DATA_DESCONTO",
    "SEQUENCIAL_ESPECIE_TITULO", "ORIGEM", "CODIGO_REPRESENTANTE", "CODIGO_EMPRESA", "NUMERO_TITULO_BANCO",
    "ABATIMENTO", "DESPESAS", "CODIGO_EMPRESA_ORIGEM", "CODIGO_INDICE", "CODIGO_BANCO", "OBSERVACAO",
    "CODIGO_EMPRESA_LOCAL", "ID_ESPECIE_COBRANCA"};

}  // namespace

// ---- The settlement window's hand-over ----

void TF_Recebimento_Titulo::BaixaConversao() {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("select distinct t.codigo_cliente from work_recebimento w, kolva_fin.titulo_receber t\n"
                               " where t.sequencial_titulo_receber = w.sequencial_titulo_receber\n"
                               "   and w.id_liquidacao = :liquidacao"));
  q.ParamByName(QStringLiteral("liquidacao")).SetAsFloat(id_liquidacao);
  q.Open();
  // The query returns one row per distinct client, so ten titles of one client give one row and
  // pass, while two clients give two rows and stop here.
  if (q.RecordCount() > 1) ErroAborta(QStringLiteral("ATENÇÃO: Os titulos devem ser do mesmo cliente !"));
  auto* conversao = ui::Create<TF_Recebimento_Titulo_Conversao>(&ui::Application());
  F_Recebimento_Titulo_Conversao = conversao;
  // Deletes the window on every way out, including an exception from Open or ShowModal; its
  // destructor then clears the global pointer.
  struct Libera {
    TF_Recebimento_Titulo_Conversao* f;
    ~Libera() { delete f; }
  } libera{conversao};
  // Opened before the window is shown, because FormShow already adds up the destination rows.
  conversao->Q_Titulo_Destino->Close();
  conversao->Q_Titulo_Destino->Open();
  conversao->ShowModal();
}

// ---- The conversion window ----

TF_Recebimento_Titulo_Conversao::TF_Recebimento_Titulo_Conversao(ui::TComponent* AOwner)
    : TFilter(AOwner, QStringLiteral("F_Recebimento_Titulo_Conversao")) {
  SetCaption(QStringLiteral("Detalhes Recebimento"));
  resize(720, 560);
  B_OK->SetBounds(8, 520, 80, 30);
  B_Cancela->SetBounds(96, 520, 80, 30);
  auto botao = [](QWidget* pai, const char* nome, const QString& texto, int x, int y) {
    auto* b = new ui::TSpeedButton(pai, QString::fromLatin1(nome));
    b->SetCaption(texto);
    b->SetBounds(x, y, 80, 28);
    return b;
  };
  Label_Cliente = new ui::TLabel(this, QStringLiteral("Label_Cliente"));
  Label_Cliente->SetBounds(8, 8, 600, 16);

  auto* origem = new ui::TGroupBox(this, QStringLiteral("GroupBox1"), QStringLiteral("Origem"));
  origem->SetBounds(8, 30, 704, 220);
  DBGrid1 = new ui::TDBGrid(origem, QStringLiteral("DBGrid1"));
  DBGrid1->SetBounds(8, 20, 600, 170);
  DBGrid1->SetReadOnly(true);
  // This is the settlement window's own data source, so a title excluded here is gone from the
  // settlement's list as well.
  if (F_Recebimento_Titulo) DBGrid1->SetDataSource(F_Recebimento_Titulo->DS_Recebimento_Titulo);
  auto& c1 = DBGrid1->Columns();
  c1.Add(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 50);
  c1.Add(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("Chave"), 60);
  c1.Add(QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("Espécie"), 50);
  c1.Add(QStringLiteral("NUMERO_TITULO"), QStringLiteral("Número Titulo"), 110);
  c1.Add(QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), 80);
  c1.Add(QStringLiteral("VALOR_BRUTO"), QStringLiteral("Valor"), 90);
  b_exclui_origem = botao(origem, "b_exclui_origem", QStringLiteral("E&xclui"), 616, 20);
  b_exclui_origem->OnClick = [this](ui::TObject* s) { b_exclui_origemClick(s); };
  lbTotal = new ui::TLabel(origem, QStringLiteral("lbTotal"));
  lbTotal->SetAlignment(ui::taRightJustify);
  lbTotal->SetBounds(480, 196, 120, 16);

  // Adds up the work table in the database, not the rows in memory, so a removed origin counts
  // only once its deletion has been applied.
  Q_Total = Make<db::TQuery>();
  Q_Total->Name = QStringLiteral("Q_Total");
  Q_Total->SQL.SetText(QStringLiteral("SELECT /*PRG# 8003*/ SUM(VALOR_BRUTO) VALOR\n  FROM WORK_RECEBIMENTO\n"
                                      " WHERE ID_LIQUIDACAO = :liquidacao"));

  Q_Titulo_Destino = Make<db::TQuery>();
  Q_Titulo_Destino->Name = QStringLiteral("Q_Titulo_Destino");
  // The key -1 makes the query open without titles: it supplies the columns, and the rows come
  // from the inserts made in this window. The outer joins keep a title whose optional codes are
  // empty.
  Q_Titulo_Destino->SQL.SetText(QStringLiteral(
      "SELECT /*PRG# 8003*/ T.*, E.CODIGO_ESPECIE,\n"
      "       SUBSTR(KOLVA_FIN.DESCRICAO_REPRESENTANTE(T.CODIGO_REPRESENTANTE), 1, 40) RAZAO_SOCIAL_REPRESENTANTE,\n"
      "       G.DESCRICAO DESCRICAO_EMPENHO, EM.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA_ORIGEM, E.DESCRICAO DESCRICAO_ESPECIE_TITULO,\n"
      "       I.DESCRICAO DESCRICAO_INDICE, C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA\n"
      "  FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.ESPECIE_TITULO E, KOLVA_GER.EMPENHO G, KOLVA_FIS.EMPRESA EM,\n"
      "       KOLVA_FIN.INDICE I, KOLVA_FIN.CLIENTE C, KOLVA_FIN.ESPECIE_COBRANCA EC\n"
      " WHERE E.SEQUENCIAL_ESPECIE_TITULO (+) = T.SEQUENCIAL_ESPECIE_TITULO\n"
      "   AND G.CODIGO_EMPENHO (+) = T.CODIGO_EMPENHO\n   AND EM.CODIGO_EMPRESA (+) = T.CODIGO_EMPRESA_LOCAL\n"
      "   AND I.CODIGO_INDICE (+) = T.CODIGO_INDICE\n   AND C.CODIGO_CLIENTE (+) = T.CODIGO_CLIENTE\n"
      "   AND EC.ID_ESPECIE_COBRANCA (+) = T.ID_ESPECIE_COBRANCA\n"
      "   AND T.SEQUENCIAL_TITULO_RECEBER = -1"));
  // Posted rows stay in memory until ApplyUpdates sends them through Upd_Titulo_Destino;
  // CancelUpdates drops them.
  Q_Titulo_Destino->CachedUpdates = true;
  Upd_Titulo_Destino = Make<db::TUpdateSQL>();
  Upd_Titulo_Destino->Name = QStringLiteral("Upd_Titulo_Destino");
  QStringList colunas, valores, sets;
  // Builds the three lists in step, so columns and values keep the same order. VALOR adds "VALOR",
  // ":VALOR" and "VALOR = :VALOR"; the key is left out of the last list, as an update finds its
  // row by the old key.
  for (const char* c : kColunasTitulo) {
    const QString n = QString::fromLatin1(c);
    colunas << n;
    valores << QStringLiteral(":") + n;
    if (n != QStringLiteral("SEQUENCIAL_TITULO_RECEBER")) sets << n + QStringLiteral(" = :") + n;
  }
  Upd_Titulo_Destino->InsertSQL.SetText(QStringLiteral("INSERT /*PRG# 8003*/ INTO KOLVA_FIN.TITULO_RECEBER (") +
                                        colunas.join(QStringLiteral(", ")) + QStringLiteral(")\nVALUES (") +
                                        valores.join(QStringLiteral(", ")) + QStringLiteral(")"));
  Upd_Titulo_Destino->ModifySQL.SetText(QStringLiteral("UPDATE /*PRG# 8003*/ KOLVA_FIN.TITULO_RECEBER SET ") +
                                        sets.join(QStringLiteral(", ")) +
                                        QStringLiteral("\n WHERE SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER"));
  Upd_Titulo_Destino->DeleteSQL.SetText(QStringLiteral(
      "DELETE /*PRG# 8003*/ FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER"));
  Upd_Titulo_Destino->DataSet = Q_Titulo_Destino;
  Q_Titulo_Destino->UpdateObject = Upd_Titulo_Destino;
  // These two work as a pair: the first calculates the open remainder into valor_novo_titulo, the
  // second puts it into the new row.
  Q_Titulo_Destino->BeforeInsert = [this](db::TDataSet& d) { Q_Titulo_DestinoBeforeInsert(d); };
  Q_Titulo_Destino->AfterInsert = [this](db::TDataSet& d) { Q_Titulo_DestinoAfterInsert(d); };
  Q_Titulo_Destino->BeforePost = [this](db::TDataSet& d) { Q_Titulo_DestinoBeforePost(d); };
  // The formats are set after opening because the fields must exist by then; FindField returns
  // null for an absent column, which is skipped.
  Q_Titulo_Destino->AfterOpen = [](db::TDataSet& d) {
    for (const char* c : {"VALOR", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA"})
      if (db::TField* f = d.FindField(QString::fromLatin1(c))) f->DisplayFormat = QStringLiteral(",0.00");
    if (db::TField* f = d.FindField(QStringLiteral("MORA_DIARIA"))) f->DisplayFormat = QStringLiteral(",0.0000");
  };
  DS_Titulo_Destino = Make<db::TDataSource>(Q_Titulo_Destino);
  DS_Titulo_Destino->Name = QStringLiteral("DS_Titulo_Destino");

  auto* destino = new ui::TGroupBox(this, QStringLiteral("GroupBox2"), QStringLiteral("Destino"));
  destino->SetBounds(8, 256, 704, 256);
  DBGrid2 = new ui::TDBGrid(destino, QStringLiteral("DBGrid2"));
  DBGrid2->SetBounds(8, 20, 600, 200);
  DBGrid2->SetReadOnly(true);
  DBGrid2->SetDataSource(DS_Titulo_Destino);
  auto& c2 = DBGrid2->Columns();
  c2.Add(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 50);
  c2.Add(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("Chave"), 60);
  c2.Add(QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("Espécie"), 50);
  c2.Add(QStringLiteral("NUMERO_TITULO"), QStringLiteral("Número Título"), 110);
  c2.Add(QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), 80);
  c2.Add(QStringLiteral("VALOR"), QStringLiteral("Valor"), 90);
  DBGrid2->OnDblClick = [this](ui::TObject* s) { b_modificaClick(s); };
  b_adiciona = botao(destino, "b_adiciona", QStringLiteral("&Adiciona"), 616, 20);
  b_adiciona->OnClick = [this](ui::TObject* s) { b_adicionaClick(s); };
  b_modifica = botao(destino, "b_modifica", QStringLiteral("&Modifica"), 616, 52);
  b_modifica->OnClick = [this](ui::TObject* s) { b_modificaClick(s); };
  b_exclui = botao(destino, "b_exclui", QStringLiteral("&Exclui"), 616, 84);
  b_exclui->OnClick = [this](ui::TObject* s) { b_excluiClick(s); };
  b_imprime = botao(destino, "b_imprime", QStringLiteral("Im&prime"), 616, 116);
  b_imprime->OnClick = [this](ui::TObject* s) { b_imprimeClick(s); };
  lbTotalTitulo = new ui::TLabel(destino, QStringLiteral("lbTotalTitulo"));
  lbTotalTitulo->SetAlignment(ui::taRightJustify);
  lbTotalTitulo->SetBounds(480, 226, 120, 16);

  // Created last, when the destination query and its data source are ready. BaixaConversao sets
  // F_Recebimento_Titulo_Conversao only after this constructor has returned, so the detail window
  // cannot rely on that pointer while it is being built.
  F_Recebimento_Titulo_Conversao_Detalhe = ui::Create<TF_Recebimento_Titulo_Conversao_Detalhe>(this);
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(DBGrid2);
}

TF_Recebimento_Titulo_Conversao::~TF_Recebimento_Titulo_Conversao() {
  BeforeDestruction();
  // The detail window is deleted here only if this window owns it, so one that belongs to another
  // owner is left alone.
  if (F_Recebimento_Titulo_Conversao_Detalhe && F_Recebimento_Titulo_Conversao_Detalhe->Owner() == this) {
    TF_Recebimento_Titulo_Conversao_Detalhe* d = F_Recebimento_Titulo_Conversao_Detalhe;
    // Cleared before the delete, since Q_Titulo_DestinoBeforePost tests this pointer and must not
    // reach a window that is being destroyed.
    F_Recebimento_Titulo_Conversao_Detalhe = nullptr;
    delete d;
  }
  if (F_Recebimento_Titulo_Conversao == this) F_Recebimento_Titulo_Conversao = nullptr;
}

void TF_Recebimento_Titulo_Conversao::FormShow(ui::TObject*) {
  // Starts as false so that closing the window by any route other than a finished B_OKClick undoes
  // the work.
  confirmado = false;
  titulos_gravados.clear();
  // Opened before the user can change anything, so that the buttons' changes all fall into a
  // transaction that Desfaz can roll back.
  IniciaTransacao();
  db::TQuery& w = *F_Recebimento_Titulo->Q_Recebimento_Titulo;
  QString cliente;
  if (w.Active() && !w.IsEmpty()) {
    // The current row is enough: BaixaConversao has already made sure that the titles share one
    // client.
    const db::TField& c = w.FieldByName(QStringLiteral("CODIGO_CLIENTE"));
    cliente = c.AsString() + QStringLiteral(" - ") +
              BuscaValor(QStringLiteral("KOLVA_FIN.cliente"), QStringLiteral("razao_social"), QStringLiteral("codigo_cliente"),
                         QString(), c.Value())
                  .toString();
  }
  Label_Cliente->SetCaption(QStringLiteral("Cliente: ") + cliente);
  AbreTotal();
  TotalTitulos();
}

// The qualified name is needed: inside the class a plain AbreTotal would find this member, which
// takes no arguments, and not the shared function.
double TF_Recebimento_Titulo_Conversao::AbreTotal() { return recebimento::AbreTotal(*Q_Total, lbTotal); }

// Adds up the rows in memory, including those not yet applied to the database, which is where this
// total differs from AbreTotal.
double TF_Recebimento_Titulo_Conversao::TotalTitulos() {
  const double total = Soma(*Q_Titulo_Destino, "VALOR");
  lbTotalTitulo->SetMoney(total);
  return total;
}

void TF_Recebimento_Titulo_Conversao::TituloGravado(double chave) {
  // A title saved several times is kept once. Desfaz uses these keys to delete titles that
  // survived the rollback.
  if (!titulos_gravados.contains(chave)) titulos_gravados.append(chave);
}

void TF_Recebimento_Titulo_Conversao::b_exclui_origemClick(ui::TObject*) {
  db::TQuery& w = *F_Recebimento_Titulo->Q_Recebimento_Titulo;
  if (!w.Active() || w.IsEmpty()) return;
  if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
  // The removal joins the conversion's transaction: committing it here would commit the new titles.
  IniciaTransacao();
  ExcluiAplica(w);
  // Only the origin total changes. The next new title proposes a remainder that is smaller by the
  // excluded value.
  AbreTotal();
}

void TF_Recebimento_Titulo_Conversao::b_adicionaClick(ui::TObject*) {
  IniciaTransacao();
  // Inserting into the query fires BeforeInsert and AfterInsert, so the detail window starts with
  // the proposed values. The total is taken afterwards, whether or not the title was kept.
  F_Recebimento_Titulo_Conversao_Detalhe->NovoRegistro(Q_Titulo_Destino);
  TotalTitulos();
}

void TF_Recebimento_Titulo_Conversao::b_modificaClick(ui::TObject*) {
  // Needed for the grid's double click as well, which arrives here even when there is no title.
  if (!Q_Titulo_Destino->Active() || Q_Titulo_Destino->IsEmpty()) return;
  IniciaTransacao();
  F_Recebimento_Titulo_Conversao_Detalhe->AlteraRegistro(Q_Titulo_Destino);
  TotalTitulos();
}

void TF_Recebimento_Titulo_Conversao::b_excluiClick(ui::TObject*) {
  db::TQuery& d = *Q_Titulo_Destino;
  if (!d.Active() || d.IsEmpty()) return;
  if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
  IniciaTransacao();
  ExcluiAplica(d);
  TotalTitulos();
}

void TF_Recebimento_Titulo_Conversao::b_imprimeClick(ui::TObject*) {
  if (!Q_Titulo_Destino->Active() || Q_Titulo_Destino->IsEmpty()) return;
  // The report takes its titles from shared key list 0. The list is emptied first, or keys left
  // from an earlier use would be printed along with the selected title.
  LimpaClausulaIn(0);
  InsereClausulaIn(0, rtl::Variant(Q_Titulo_Destino->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat()));
  TF_RRelatorioNotaPromissoria relatorio;
  relatorio.Q_Relatorio->Close();
  relatorio.Q_Relatorio->Open();
  relatorio.Preview();
}

// Returns an empty text when the value is acceptable, otherwise the message to show. A null counts
// as zero, and the test is made on cents: 0.004 becomes 0.00 and is refused.
QString TF_Recebimento_Titulo_Conversao::ValorNaoPositivo(db::TDataSet& d) {
  const db::TField& valor = d.FieldByName(QStringLiteral("VALOR"));
  const double v = valor.IsNull() ? 0.0 : Centavos(valor.AsFloat());
  if (v > 0) return QString();
  return QStringLiteral("O valor do título %1 (%2) deve ser maior que zero!")
      .arg(d.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString(), rtl::FormatFloat(QStringLiteral("#,##0.00"), v));
}

void TF_Recebimento_Titulo_Conversao::Q_Titulo_DestinoBeforeInsert(db::TDataSet&) {
  // Calculated before the new row exists, so that it cannot count itself. With origins of 1,000.00
  // and titles of 600.00 the next title proposes 400.00.
  valor_novo_titulo = AbreTotal() - TotalTitulos();
}

void TF_Recebimento_Titulo_Conversao::Q_Titulo_DestinoAfterInsert(db::TDataSet& d) {
  db::TQuery& w = *F_Recebimento_Titulo->Q_Recebimento_Titulo;
  // The key is drawn at once because the title's number is made from it. A sequence does not step
  // back, so an abandoned title leaves a gap.
  const double chave = ProximaSequencia(QStringLiteral("kolva_fin.sq_titulo_receber"));
  d.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetAsFloat(chave);
  // The cast to an integer matters: QString::number on a double keeps six significant digits, so
  // 1234567 would become 1.23457e+06.
  d.FieldByName(QStringLiteral("NUMERO_TITULO")).SetAsString(QString::number(static_cast<long long>(chave)));
  if (w.Active() && !w.IsEmpty()) {
    // The new title takes its company, client and other codes from the current origin row; with no
    // origin rows they stay empty.
    const rtl::Variant empresa = w.FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value();
    for (const char* c : {"CODIGO_EMPRESA", "CODIGO_EMPRESA_LOCAL", "CODIGO_EMPRESA_ORIGEM"})
      d.FieldByName(QString::fromLatin1(c)).SetValue(empresa);
    for (const char* c : {"CODIGO_INDICE", "CODIGO_CLIENTE", "CODIGO_EMPENHO", "CODIGO_REPRESENTANTE", "ID_ESPECIE_COBRANCA"})
      d.FieldByName(QString::fromLatin1(c)).SetValue(w.FieldByName(QString::fromLatin1(c)).Value());
    d.FieldByName(QStringLiteral("DATA_EMISSAO")).SetValue(w.FieldByName(QStringLiteral("DATA")).Value());
    // For display only: this column comes from the joined client table and is not in
    // kColunasTitulo, so it is not saved.
    d.FieldByName(QStringLiteral("RAZAO_SOCIAL_CLIENTE"))
        .SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.cliente"), QStringLiteral("razao_social"),
                             QStringLiteral("codigo_cliente"), QString(), w.FieldByName(QStringLiteral("CODIGO_CLIENTE")).Value()));
  }
  d.FieldByName(QStringLiteral("ORIGEM")).SetAsString(QStringLiteral("D"));
  for (const char* c : {"MULTA", "MORA_DIARIA", "DESCONTO", "ABATIMENTO", "DESPESAS"}) d.FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
  d.FieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).SetAsString(QStringLiteral("."));
  db::TQuery e;
  e.SQL.SetText(QStringLiteral("SELECT /*PRG# 8003*/ descricao FROM kolva_fin.especie_titulo\n WHERE codigo_especie = 'NPR' "));
  e.Open();
  // The kind is proposed only if NPR is registered; otherwise it stays empty for the user to fill.
  // Its key is looked up later, in BeforePost.
  if (!e.IsEmpty()) {
    d.FieldByName(QStringLiteral("CODIGO_ESPECIE")).SetAsString(QStringLiteral("NPR"));
    d.FieldByName(QStringLiteral("DESCRICAO_ESPECIE_TITULO")).SetValue(e.Fields(0).Value());
  }
  // When the titles already exceed the origins, say 1,100.00 against 1,000.00, the remainder is
  // -100.00 and zero is proposed. BeforePost refuses that zero until a value is typed.
  d.FieldByName(QStringLiteral("VALOR")).SetAsFloat(valor_novo_titulo > 0 ? valor_novo_titulo : 0.0);
}

void TF_Recebimento_Titulo_Conversao::Q_Titulo_DestinoBeforePost(db::TDataSet& d) {
  // Each check in this handler ends in ErroAborta, whose exception stops the post and leaves the
  // row in editing.
  if (const QString recusa = ValorNaoPositivo(d); !recusa.isEmpty()) {
    if (F_Recebimento_Titulo_Conversao_Detalhe && F_Recebimento_Titulo_Conversao_Detalhe->DBEdit_Valor->CanFocus())
      F_Recebimento_Titulo_Conversao_Detalhe->DBEdit_Valor->SetFocus();
    ErroAborta(recusa + QStringLiteral("\nInforme um valor maior que zero."));
  }
  const db::TField& especie = d.FieldByName(QStringLiteral("CODIGO_ESPECIE"));
  // The user works with CODIGO_ESPECIE but the table stores the key, so the key is derived again
  // at each post and follows a changed code.
  d.FieldByName(QStringLiteral("SEQUENCIAL_ESPECIE_TITULO"))
      .SetValue(especie.IsNull() ? rtl::Variant()
                                 : BuscaValor(QStringLiteral("KOLVA_FIN.ESPECIE_TITULO"),
                                              QStringLiteral("sequencial_especie_titulo"), QStringLiteral("codigo_especie"),
                                              QString(), especie.Value()));
  const rtl::Variant v = ConfigKolva(QStringLiteral("plano_contas_unificado"));
  const int unificado = v.isNull() ? 0 : v.toInt();
  const rtl::Variant empenho = d.FieldByName(QStringLiteral("CODIGO_EMPENHO")).Value();
  db::TQuery g;
  // The code must belong to a group of type R or I. A null code equals nothing in SQL, so it
  // returns no row and is refused as well.
  g.SQL.SetText(QStringLiteral("select /*PRG# 8003*/ g.tipo from kolva_ger.empenho e, kolva_ger.grupo_empenho g\n"
                               " where g.codigo_grupo_empenho = e.codigo_grupo_empenho\n"
                               "   and e.codigo_empenho = :codigo_empenho\n"
                               "   and g.tipo in ('R','I') "));
  g.ParamByName(QStringLiteral("codigo_empenho")).SetValue(empenho);
  g.Open();
  if (g.IsEmpty())
    ErroAborta(unificado != 0
                   ? QStringLiteral("A conta Contábil deve pertencer a um grupo do tipo 'Receitas' ou 'Não Operacionais' !")
                   : QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou 'Não Operacionais' !"));
  if (unificado == 1 && !empenho.isNull()) {
    db::TQuery c;
    // With the unified chart the code must also be an active financial one whose text equals an
    // account number. That account must have no child accounts and belong to the title's company
    // or to a company that has it as a branch.
    c.SQL.SetText(QStringLiteral(
        "select /*PRG# 8003*/ 1 from kolva_ger.empenho e, kolva_fis.conta_contabil cc\n"
        " where e.codigo_empenho = :codigo_empenho\n   and e.ativo = 1\n   and e.tipo_empenho_financeiro = 1\n"
        "   and cc.conta = to_char(e.codigo_empenho)\n"
        "   and (cc.codigo_empresa = :empresa or cc.codigo_empresa in (select f.codigo_empresa from kolva_fis.filial f\n"
        "                                                              where f.codigo_empresa_filial = :empresa))\n"
        "   and KOLVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0"));
    c.ParamByName(QStringLiteral("codigo_empenho")).SetValue(empenho);
    c.ParamByName(QStringLiteral("empresa")).SetValue(d.FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value());
    c.Open();
    if (c.IsEmpty())
      ErroAborta(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! "
                                "É necessário configurá-la no cadastro de Plano de Contas! "));
  }
}

void TF_Recebimento_Titulo_Conversao::B_OKClick(ui::TObject*) {
  TF_Recebimento_Titulo& s = *F_Recebimento_Titulo;
  db::TQuery& w = *s.Q_Recebimento_Titulo;
  db::TQuery& d = *Q_Titulo_Destino;
  // Refuses only when both sides are empty. If one side has rows, the comparison of totals
  // decides.
  if ((!d.Active() || d.IsEmpty()) && (!w.Active() || w.IsEmpty())) ErroAborta(QStringLiteral("Dados inválidos ! Processo Cancelado."));
  const double bruto = AbreTotal();
  // Done before the try block, so a refusal writes nothing and leaves the window open with its
  // rows. Origins of 1,000.00 against titles of 600.00 stop here.
  ConfereTotais(bruto, TotalTitulos(),
                QStringLiteral("Valores do(s) Recebimento(s) e do(s) Títulos(s) não podem ser diferentes !\n"
                               "Processamento Cancelado."));
  IniciaTransacao();
  try {
    const double conversao = ProximaSequencia(QStringLiteral("kolva_fin.sq_conversao_titulo_receber"));
    // Puts the query on its first row, from which the conversion takes its date and client.
    w.First();
    db::TQuery c;
    // The conversion row goes in before its items, because they carry its number.
    c.SQL.SetText(QStringLiteral("INSERT INTO /*PRG# 8003*/ kolva_fin.conversao_titulo_receber(sequencial_conversao, data, codigo_cliente) \n"
                                 "VALUES (:sequencial_conversao, TRUNC(:data), :codigo_cliente)"));
    c.ParamByName(QStringLiteral("sequencial_conversao")).SetAsFloat(conversao);
    c.ParamByName(QStringLiteral("data")).SetAsDateTime(w.FieldByName(QStringLiteral("DATA")).AsDateTime());
    c.ParamByName(QStringLiteral("codigo_cliente")).SetValue(w.FieldByName(QStringLiteral("CODIGO_CLIENTE")).Value());
    c.ExecSQL();
    // ApplyUpdates sends the pending changes to the database; CommitUpdates then empties the
    // cache, so they are not sent a second time.
    w.ApplyUpdates();
    w.CommitUpdates();
    db::TQuery item;
    item.SQL.SetText(QStringLiteral(
        "INSERT INTO /*PRG# 8003*/ kolva_fin.item_conversao_receber (sequencial_item_conversao, sequencial_conversao,\n"
        "  sequencial_titulo_origem, sequencial_titulo_destino)\n"
        "VALUES (kolva_fin.sq_item_conversao_receber.nextval, :sequencial_conversao, :origem, :destino)"));
    // Writes one item for each row of a query, with its key on one side and null on the other. Two
    // origins and three new titles give five items under the same conversion; none pairs an origin
    // with a title.
    auto insere = [&](db::TQuery& q, bool origem) {
      // The grids do not follow the loop while controls are disabled. The small guard enables them
      // again even if an insert fails, since an unmatched disable would leave them frozen.
      q.DisableControls();
      struct Volta {
        db::TQuery& q;
        ~Volta() { q.EnableControls(); }
      } volta{q};
      for (q.First(); !q.Eof(); q.Next()) {
        item.ParamByName(QStringLiteral("sequencial_conversao")).SetAsFloat(conversao);
        const double chave = q.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat();
        if (origem) {
          item.ParamByName(QStringLiteral("origem")).SetAsFloat(chave);
          item.ParamByName(QStringLiteral("destino")).Clear();
        } else {
          // The same statement object serves both passes, so without this the destination items
          // would still carry the last origin's key.
          item.ParamByName(QStringLiteral("origem")).Clear();
          item.ParamByName(QStringLiteral("destino")).SetAsFloat(chave);
        }
        item.ExecSQL();
      }
    };
    insere(w, true);
    // The new titles are stored before the items that refer to them.
    d.ApplyUpdates();
    d.CommitUpdates();
    insere(d, false);
    // The only commit of the conversion: origins, header, new titles and items become permanent
    // together.
    Base().Commit();
  } catch (...) {
    // The test covers a transaction that has already ended. After the rethrow confirmado is still
    // false, so closing the window runs Desfaz.
    if (Base().InTransaction()) Base().Rollback();
    throw;
  }
  // Set before Close, because FormClose would otherwise undo a conversion that is already
  // committed.
  confirmado = true;
  titulos_gravados.clear();
  // The settlement window searches again after the commit, so its list reflects the converted
  // titles.
  s.b_pesquisa->Click();
  s.Reativa_Sql();
  Close();
}

void TF_Recebimento_Titulo_Conversao::Desfaz() {
  // The rollback comes first, so the deletion at the end is not rolled back with the rest and
  // looks only for titles that are really still in the table.
  if (Base().InTransaction()) Base().Rollback();
  F_Recebimento_Titulo->Q_Recebimento_Titulo->CancelUpdates();
  Q_Titulo_Destino->CancelUpdates();
  // New titles that another commit wrote meanwhile go again, unless a conversion holds them.
  EliminaGravados(titulos_gravados,
                  QStringLiteral("DELETE /*PRG# 8003*/ FROM KOLVA_FIN.TITULO_RECEBER\n WHERE SEQUENCIAL_TITULO_RECEBER IN ("),
                  QStringLiteral(")\n   AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.ITEM_CONVERSAO_RECEBER I\n"
                                 "                    WHERE I.SEQUENCIAL_TITULO_DESTINO = TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER)"));
}

// Cancelling only closes; the undo is in FormClose, so closing the window by its frame has the
// same effect.
void TF_Recebimento_Titulo_Conversao::B_CancelaClick(ui::TObject*) { Close(); }

void TF_Recebimento_Titulo_Conversao::FormClose(ui::TObject*, ui::TCloseAction&) {
  if (!confirmado) Desfaz();
}
