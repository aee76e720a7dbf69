// The title window's tab "Boleto": the title's issued slips, the checks that gate a new, complementary
// or substitute slip, and the walk of the list's bulk slip run over its ticked titles.
#include <cmath>
#include <memory>

#include <QFileInfo>

#include "core/c_global_form.h"
#include "core/f_notify.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_servicos_receber.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

namespace {

// Shared by two refusals: EmiteBoleto and btnSubstituirBoletoClick both stop with this text when
// TemHistorico() is true, so a change of wording shows in both places.
const QString kComHistorico = QStringLiteral(
    "Operação não permitida porque o título já possui histórico de recebimento. Por favor utilize a opção Complementar!");
// EmiteBoleto shows this as a notice and returns, while PercorreBoletosLista throws it as an
// exception, which ends the whole run.
const QString kValorModificado = QStringLiteral(
    "Operação não permitida porque o valor original do título já foi modificado. Por favor utilize a opção Substituir ou "
    "Complementar!");
const QString kSemBoleto = QStringLiteral("Não é permitido gerar um complemento se não foi gerado boleto! Por favor, verifique!");

void Informa(const QString& texto) { ui::MessageDlg(texto, ui::mtInformation, ui::mbOK); }

}  // namespace

// Builds the tab in dependency order: the slip dataset and its update object, the three check
// queries, then the buttons and the grid bound to the dataset. No query is opened here;
// AbreBoletos and the click handlers do that once there is a current title.
void TF_Titulo_Receber_Novo_Detalhe::CriaAbaBoleto() {
  qryTituloReceberBoleto = Make<db::TQuery>();
  qryTituloReceberBoleto->Name = QStringLiteral("qryTituloReceberBoleto");
  // The newest slip comes first, and btnEnviaClick relies on that order when it takes the first
  // row as the slip to send. DESCRICAO_ORIGEM is computed: 'A' reads "Faturamento", and every
  // other ORIGEM, null included, reads "Manual".
  qryTituloReceberBoleto->SQL.SetText(QStringLiteral(
      "SELECT /*PRG# 4050*/ B.ID_TITULO_RECEBER_BOLETO, B.SEQUENCIAL_TITULO_RECEBER, B.BOLETO_IMPRESSO, B.NOME_ARQUIVO,\n"
      "       B.USUARIO_CRIACAO, B.DATA_CRIACAO, B.ORIGEM, B.VALOR_BOLETO, B.JUSTIFICATIVA,\n"
      "       DECODE(B.ORIGEM, 'A', 'Faturamento', 'Manual') DESCRICAO_ORIGEM\n"
      "  FROM KOLVA_FIN.TITULO_RECEBER_BOLETO B\n"
      " WHERE B.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
      " ORDER BY B.DATA_CRIACAO DESC"));
  qryTituloReceberBoleto->CachedUpdates = true;
  updTituloReceberBoleto = Make<db::TUpdateSQL>();
  updTituloReceberBoleto->Name = QStringLiteral("updTituloReceberBoleto");
  // NOME_ARQUIVO and JUSTIFICATIVA are selected but appear in neither the insert nor the update,
  // so a value set in those fields does not reach the table through this object.
  updTituloReceberBoleto->InsertSQL.SetText(QStringLiteral(
      "INSERT /*PRG# 4050*/ INTO KOLVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER,\n"
      "  BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO)\n"
      "VALUES (:ID_TITULO_RECEBER_BOLETO, :SEQUENCIAL_TITULO_RECEBER, :BOLETO_IMPRESSO, :USUARIO_CRIACAO, :DATA_CRIACAO,\n"
      "  :ORIGEM, :VALOR_BOLETO)"));
  // The key is itself among the columns set, so the row is located by its OLD_ value, the one it
  // had before the edit.
  updTituloReceberBoleto->ModifySQL.SetText(QStringLiteral(
      "UPDATE /*PRG# 4050*/ KOLVA_FIN.TITULO_RECEBER_BOLETO SET ID_TITULO_RECEBER_BOLETO = :ID_TITULO_RECEBER_BOLETO,\n"
      "  SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER, BOLETO_IMPRESSO = :BOLETO_IMPRESSO,\n"
      "  USUARIO_CRIACAO = :USUARIO_CRIACAO, DATA_CRIACAO = :DATA_CRIACAO, ORIGEM = :ORIGEM, VALOR_BOLETO = :VALOR_BOLETO\n"
      " WHERE ID_TITULO_RECEBER_BOLETO = :OLD_ID_TITULO_RECEBER_BOLETO"));
  updTituloReceberBoleto->DeleteSQL.SetText(QStringLiteral(
      "DELETE /*PRG# 4050*/ FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE ID_TITULO_RECEBER_BOLETO = :OLD_ID_TITULO_RECEBER_BOLETO"));
  qryTituloReceberBoleto->UpdateObject = updTituloReceberBoleto;
  // The key is bound at every opening, so callers need only Close and Open to move the grid to the
  // current title. Setting the parameter beforehand has no effect, because it is overwritten here.
  qryTituloReceberBoleto->BeforeOpen = [this](db::TDataSet&) {
    qryTituloReceberBoleto->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(Titulo().FieldValue(QStringLiteral("CHAVE")));
  };
  qryTituloReceberBoleto->AfterOpen = [](db::TDataSet& d) {
    d.FieldByName(QStringLiteral("VALOR_BOLETO")).DisplayFormat = QStringLiteral(",0.00");
  };
  dsTituloReceberBoleto = Make<db::TDataSource>(qryTituloReceberBoleto);

  // Queries made by this helper get no BeforeOpen handler: whoever opens one must first close it
  // and set sequencial_titulo_receber, or it answers for the title of the previous check.
  auto consulta = [this](const char* nome, const QString& sql) {
    db::TQuery* q = Make<db::TQuery>();
    q->Name = QString::fromLatin1(nome);
    q->SQL.SetText(sql);
    return q;
  };
  // Gives a row when the title carries an instruction matching the filters on INSTRUCAO_COBRANCA
  // and also has a slip. A title without slips gives none, whatever its instructions, so this
  // check does not stand in the way of a first slip.
  Q_InstrucaoValor = consulta("Q_InstrucaoValor", QStringLiteral(
      "SELECT /*PRG #4050*/ IT.SEQUENCIAL_INSTRUCAO_RECEBER\n"
      "  FROM KOLVA_FIN.INSTRUCAO_TITULO IT, KOLVA_FIN.INSTRUCAO_COBRANCA IC\n"
      " WHERE IC.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA\n"
      "   AND IC.CAMPO_MODIFICACAO = 'V' AND IC.TIPO_COMPLEMENTO = 'N' AND IC.ATUALIZA_TITULO = 1\n"
      "   AND IT.SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber\n"
      "   AND EXISTS (SELECT 1 FROM KOLVA_FIN.TITULO_RECEBER_BOLETO B\n"
      "                WHERE B.SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber)"));
  // A row means the title is itself the destination of a conversion of origin 'B'; both the
  // complement and the substitution are then refused.
  Q_VerficaConversao = consulta("Q_VerficaConversao", QStringLiteral(
      "SELECT /*PRG #4050*/ SEQUENCIAL_ITEM_CONVERSAO FROM KOLVA_FIN.ITEM_CONVERSAO_RECEBER\n"
      " WHERE SEQUENCIAL_TITULO_DESTINO = :sequencial_titulo_receber AND ORIGEM = 'B'"));
  // Selecting from DUAL gives one row whatever the title, so IsEmpty says nothing here: the
  // callers read the number in the first column instead.
  Q_RetiradaBanco = consulta("Q_RetiradaBanco", QStringLiteral(
      "SELECT /*PRG #4050*/ KOLVA_FIN.PKG_TITULO_RECEBER.POSSUI_RETIRADA_BANCO(:sequencial_titulo_receber) possui_retirada_banco "
      "FROM DUAL"));

  QWidget* t = TabBoleto;
  pnlBoletoBotao = new ui::TPanel(t, QStringLiteral("pnlBoletoBotao"));
  pnlBoletoBotao->SetBounds(0, 0, 990, 40);
  // Running left edge of the buttons: each is 100 wide and moves x by 104, leaving a gap of 4. The
  // five start at 4, 108, 212, 316 and 420, so a new one goes where its botao call stands in the
  // order.
  int x = 4;
  auto botao = [&](const char* nome, const char* texto) {
    auto* b = new ui::TSpeedButton(pnlBoletoBotao, QString::fromLatin1(nome), QString::fromUtf8(texto));
    b->SetBounds(x, 4, 100, 30);
    x += 104;
    return b;
  };
  btnVisualizaBoleto = botao("btnVisualizaBoleto", "Visualiza");
  btnEnvia = botao("btnEnvia", "Envia");
  btnNovoBoleto = botao("btnNovoBoleto", "Atualizar");
  btnComplementar = botao("btnComplementar", "Complementar");
  btnSubstituirBoleto = botao("btnSubstituirBoleto", "Substituir");
  btnVisualizaBoleto->OnClick = [this](ui::TObject* s) { btnVisualizaBoletoClick(s); };
  btnEnvia->OnClick = [this](ui::TObject* s) { btnEnviaClick(s); };
  btnNovoBoleto->OnClick = [this](ui::TObject* s) { btnNovoBoletoClick(s); };
  btnComplementar->OnClick = [this](ui::TObject* s) { btnComplementarClick(s); };
  btnSubstituirBoleto->OnClick = [this](ui::TObject* s) { btnSubstituirBoletoClick(s); };
  grdBoleto = new ui::TDBGrid(t, QStringLiteral("grdBoleto"));
  grdBoleto->SetBounds(0, 44, 990, 320);
  grdBoleto->SetDataSource(dsTituloReceberBoleto);
  grdBoleto->SetReadOnly(true);
  const struct {
    const char* campo;
    const char* titulo;
    int largura;
  } colunas[] = {{"DESCRICAO_ORIGEM", "Origem", 100}, {"DATA_CRIACAO", "Criação", 130}, {"USUARIO_CRIACAO", "Usuário", 100},
                 {"VALOR_BOLETO", "Valor Boleto", 100}, {"JUSTIFICATIVA", "Justificativa", 400}};
  for (const auto& c : colunas) {
    ui::TColumn* col = grdBoleto->Columns().Add(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.largura);
    col->TitleAlignment = ui::taCenter;
  }
  // The justification opens as a read-only memo from its cell.
  ui::TColumn* justificativa = grdBoleto->Columns().ByField(QStringLiteral("JUSTIFICATIVA"));
  // The cell button appears on rows that have a text, so the memo is not offered for an empty
  // justification.
  justificativa->ShowButton = [](const ui::TGridRow& r) { return !r.Value(QStringLiteral("JUSTIFICATIVA")).toString().isEmpty(); };
  justificativa->ButtonHint = QStringLiteral("Justificativa");
  grdBoleto->OnCellButtonClick = [this](ui::TColumn*) { MostraJustificativaBoleto(); };
}

// Borrows the generic filter window as a viewer: the memo is bound to the grid's own data source
// and so shows the current row, B_OK becomes the exit button and B_Cancela is hidden, as there is
// nothing to confirm. Without a row there is nothing to bind, hence the early return.
void TF_Titulo_Receber_Novo_Detalhe::MostraJustificativaBoleto() {
  if (!qryTituloReceberBoleto->Active() || qryTituloReceberBoleto->IsEmpty()) return;
  std::unique_ptr<TFilter> f(new TFilter(this, QStringLiteral("F_Justificativa_Boleto")));
  f->SetCaption(QStringLiteral("Justificativa"));
  f->resize(420, 240);
  auto* memo = Campo<ui::TDBMemo>(f.get(), QStringLiteral("mmJustificativa"), dsTituloReceberBoleto, QStringLiteral("JUSTIFICATIVA"),
                                  0, 0, 420, 196);
  memo->SetReadOnly(true);
  f->B_OK->SetCaption(QStringLiteral("&Sair"));
  f->B_OK->SetBounds(330, 204, 80, 26);
  f->B_Cancela->SetVisible(false);
  f->ShowModal();
}

// Closing first makes the query run again, which picks up slips issued meanwhile and rebinds the
// key through BeforeOpen.
void TF_Titulo_Receber_Novo_Detalhe::AbreBoletos() {
  qryTituloReceberBoleto->Close();
  qryTituloReceberBoleto->Open();
}

// Enables the five buttons if one of three conditions holds, tried in turn: a collection kind on a
// title without an invoice under METODO_A, a kind whose TIPO is "CO", or a title of ORIGEM "F".
// For example, a title with an invoice and a kind of TIPO "CO" fails the first and passes the
// second.
void TF_Titulo_Receber_Novo_Detalhe::HabilitaBotoesBoleto() {
  const db::TDataSet& d = Titulo();
  const rtl::Variant especie = d.FieldValue(QStringLiteral("ID_ESPECIE_COBRANCA"));
  // FindField may give null when the dataset lacks the column; that counts as having no invoice,
  // the same as an empty value.
  const db::TField* nota = d.FindField(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"));
  const bool semNota = !nota || Vazio(*nota);
  bool habilita = !especie.isNull() && semNota &&
                  ConfigKolva(QStringLiteral("CALCULO_FATURAMENTO")).toString().toUpper() == QStringLiteral("METODO_A");
  // The kind is looked up only when the first condition failed, and a null kind skips the lookup,
  // leaving ORIGEM as the last chance.
  if (!habilita && !especie.isNull())
    habilita = BuscaValor(QStringLiteral("KOLVA_FIN.ESPECIE_COBRANCA"), QStringLiteral("TIPO"), QStringLiteral("id_especie_cobranca"),
                          QString(), especie)
                   .toString() == QStringLiteral("CO");
  if (!habilita) habilita = d.FieldByName(QStringLiteral("ORIGEM")).AsString() == QStringLiteral("F");
  for (ui::TSpeedButton* b : {btnVisualizaBoleto, btnEnvia, btnNovoBoleto, btnComplementar, btnSubstituirBoleto})
    b->SetEnabled(habilita);
  // Must come after the loop, because it overrides what the loop has just set on the same buttons.
  HabilitaBotoesAutorizacao();
}

// A title with an authorization code can have its slip viewed and sent but not renewed,
// complemented or substituted. The whole panel is switched off and two buttons are switched back
// on, even if HabilitaBotoesBoleto had disabled them. Without a code nothing is touched.
void TF_Titulo_Receber_Novo_Detalhe::HabilitaBotoesAutorizacao() {
  const db::TField* autorizacao = Titulo().FindField(QStringLiteral("SUPPLIER_CODIGO_AUTORIZACAO"));
  if (!autorizacao || Vazio(*autorizacao)) return;
  HabilitaControles(pnlBoletoBotao, false);
  btnVisualizaBoleto->SetEnabled(true);
  btnEnvia->SetEnabled(true);
}

// Gate on the title's invoice: a plain return means permission, and a refusal leaves by an
// exception, so callers simply go on after the call. A title with no related invoice passes, as
// does one whose SITUACAO is "A".
void TF_Titulo_Receber_Novo_Detalhe::VerificaSituacaoNota(double chave) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4050*/ NF.SITUACAO, NF.NUMERO_DOCUMENTO\n"
      "  FROM KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KOLVA_MAT.NOTA_SAIDA NS, KOLVA_NFE.NOTA_FISCAL NF\n"
      " WHERE R.SEQUENCIAL_TITULO_RECEBER = :chave AND NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
      "   AND NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL"));
  q.ParamByName(QStringLiteral("chave")).SetAsFloat(chave);
  q.Open();
  if (q.IsEmpty() || q.Fields(0).AsString() == QStringLiteral("A")) return;
  const QString texto = QStringLiteral("Só é possível visualizar o boleto se a Nota Fiscal ") + q.Fields(1).AsString() +
                        QStringLiteral(" estiver Autorizada!");
  // During the list's run the refusal is an ordinary exception, which PercorreBoletosLista catches
  // and records against the title. Elsewhere ErroAborta takes it, with the request to verify added
  // to the text.
  if (ImpressaoBoletoPelaTelaTituloReceber) throw rtl::Exception(texto);
  ErroAborta(texto + QStringLiteral(" Por favor, verifique!"));
}

// A closed Q_Baixa answers false, the same as a title without receipts, so it has to be open for
// the current title before a check relies on this.
bool TF_Titulo_Receber_Novo_Detalhe::TemHistorico() { return Q_Baixa->Active() && !Q_Baixa->IsEmpty(); }

void TF_Titulo_Receber_Novo_Detalhe::btnVisualizaBoletoClick(ui::TObject*) {
  // Cleared before anything else: with it false the invoice check reports to the user directly,
  // and the Click on btnNovoBoleto below issues this one title instead of walking the list.
  ImpressaoBoletoPelaTelaTituloReceber = false;
  if (!btnVisualizaBoleto->Enabled()) return;
  if (!qryTituloReceberBoleto->Active()) AbreBoletos();
  // Accepting the offer runs the full handler of btnNovoBoleto, with its saving and checks. The
  // method returns either way, so a slip made there is not printed from here.
  if (qryTituloReceberBoleto->IsEmpty()) {
    if (ui::MessageDlg(QStringLiteral("ATENÇÃO: Não existe Boleto Gerado. Deseja gerar?"), ui::mtWarning, ui::mbYesNo) == ui::mrYes)
      btnNovoBoleto->Click();
    return;
  }
  const double chave = Titulo().FieldByName(QStringLiteral("CHAVE")).AsFloat();
  VerificaSituacaoNota(chave);
  ServicosCobranca().ImprimeBoletoGerado(this, Titulo().FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat(), chave, true,
                                         ImpressaoBoletoPelaTelaTituloReceber);
}

void TF_Titulo_Receber_Novo_Detalhe::btnNovoBoletoClick(ui::TObject*) {
  // Pending changes are saved before a slip is issued, so that the checks and the dialog, which
  // read the database by key, see the values on screen. If the save ended the editing, the title
  // is put back in edit so the user can carry on.
  if (Editando()) {
    Grava();
    if (!Editando()) Titulo().Edit();
  }
  if (!btnNovoBoleto->Enabled()) return;
  // The same button serves two jobs: with the flag set, the title window works for the list's bulk
  // run; otherwise it issues a slip for the current title.
  if (ImpressaoBoletoPelaTelaTituloReceber) PercorreBoletosLista();
  else EmiteBoleto();
}

// Issues a slip for the current title after four gates, in this order: the invoice's state, no
// receipts, no value-changing instruction on an existing slip, and an approved account. The dialog
// is not created until they have passed. PercorreBoletosLista repeats most of these gates but
// records the refusals instead of showing them.
void TF_Titulo_Receber_Novo_Detalhe::EmiteBoleto() {
  db::TDataSet& d = Titulo();
  const double chave = d.FieldByName(QStringLiteral("CHAVE")).AsFloat();
  VerificaSituacaoNota(chave);
  if (TemHistorico()) {
    Informa(kComHistorico);
    return;
  }
  Q_InstrucaoValor->Close();
  Q_InstrucaoValor->ParamByName(QStringLiteral("sequencial_titulo_receber")).SetValue(d.FieldValue(QStringLiteral("CHAVE")));
  Q_InstrucaoValor->Open();
  if (!Q_InstrucaoValor->IsEmpty()) {
    Informa(kValorModificado);
    return;
  }
  // The correspondent account takes precedence over the title's own. With SEQ_CONTA_CORRESPONDENTE
  // 12 and SEQUENCIAL_CONTA_CORRENTE 5 the check uses 12; with the first one empty it uses 5.
  const double conta = !Vazio(d.FieldByName(QStringLiteral("SEQ_CONTA_CORRESPONDENTE")))
                           ? d.FieldByName(QStringLiteral("SEQ_CONTA_CORRESPONDENTE")).AsFloat()
                           : d.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat();
  // A refusal ends the method without a notice of its own. The list's run passes false as the
  // second argument and words the message itself.
  if (!BoletoHomologado(d.FieldByName(QStringLiteral("NUMERO_CONTA")).AsString(), true, conta,
                        d.FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA")).AsFloat()))
    return;
  std::unique_ptr<TJanelaBoletoTitulo> dialogo = ServicosCobranca().CriaJanelaBoleto(this);
  if (!dialogo) return;
  // Lets the dialog refresh the slip grid while it is still open. The callback holds this window's
  // pointer, and the dialog is freed before this method ends.
  dialogo->AtualizaBoletosTitulo = [this] { AbreBoletos(); };
  dialogo->setSequencialTitulo(chave);
  // With the sales parameters closed or empty the option stays off; it takes an explicit 1 to turn
  // it on.
  const bool desconto = Q_ParametrosVenda->Active() && !Q_ParametrosVenda->IsEmpty() &&
                        Q_ParametrosVenda->FieldByName(QStringLiteral("desconto_abatimento_boleto")).AsInteger() == 1;
  dialogo->habilitaOpcaoValorDocumento(desconto);
  dialogo->MostraModal();
  // The answer must be read before reset() destroys the dialog that holds it.
  const bool novo = dialogo->getNovoBoletoGerado();
  dialogo.reset();
  if (novo) AbreBoletos();
}

// Walks the list's dataset and issues slips for the ticked titles that have none. A refused title
// gets its reason recorded through InsereInconsistencia and the walk moves on. An abort from the
// invoice check, a modified value or a failing query outside the try blocks ends the run instead.
void TF_Titulo_Receber_Novo_Detalhe::PercorreBoletosLista() {
  TF_Titulo_Receber_Novo& l = *Lista;
  db::TQuery& q = *l.Q_Titulo_Receber;
  std::unique_ptr<TJanelaBoletoTitulo> dialogo;
  // A homologation failure of any title of the run stays reported: a later title, refused for
  // another reason or issued by the dialog, does not clear it.
  bool erroHomologacao = vErroHomologacao;
  // Cleans up on every way out, exceptions included. It holds references, so it is declared after
  // the dialog pointer and the error variable: locals are destroyed in reverse order, and both are
  // still alive when it runs.
  struct Volta {
    db::TQuery& q;
    std::unique_ptr<TJanelaBoletoTitulo>& dialogo;
    bool& erro;
    bool& flag;
    ~Volta() {
      dialogo.reset();
      flag = erro || flag;
      q.EnableControls();
    }
  } volta{q, dialogo, erroHomologacao, vErroHomologacao};
  // Keeps the grid from following the cursor through the rows; Volta turns the controls back on.
  q.DisableControls();
  dialogo = ServicosCobranca().CriaJanelaBoleto(&l);
  auto f = [&](const char* n) -> db::TField& { return q.FieldByName(QString::fromLatin1(n)); };
  for (q.First(); !q.Eof(); q.Next()) {
    // Saves the flag before this title can overwrite it. If title A fails approval the flag
    // becomes true; at title B this line copies it, then a missing account sets the flag to false,
    // and Volta still restores true at the end.
    erroHomologacao = erroHomologacao || vErroHomologacao;
    // Unticked titles and those that already have a slip are passed over before the delete below,
    // so their recorded problems stay as they were.
    if (f("check").AsInteger() != 1 || f("QTDE_BOLETOS").AsInteger() != 0) continue;
    const double chave = f("CHAVE").AsFloat();
    {
      // Removes the problems left by earlier attempts, so that what remains for this title
      // afterwards comes from this run.
      db::TQuery del;
      del.SQL.SetText(QStringLiteral("DELETE /*PRG #4050*/ FROM KOLVA_FIN.titulo_receb_inconsistencia WHERE sequencial_titulo_receber = :t"));
      del.ParamByName(QStringLiteral("t")).SetAsFloat(chave);
      del.ExecSQL();
    }
    // Narrower than HabilitaBotoesBoleto, which also admits titles by METODO_A or by ORIGEM "F":
    // in the bulk run the type has to be "CO".
    if (f("TIPO_COBRANCA").AsString() != QStringLiteral("CO")) {
      l.InsereInconsistencia(QStringLiteral("Somente é permitido gerar boletos para títulos de Espécie Cobrança do Tipo Cobrança!"), chave);
      continue;
    }
    if (!Vazio(f("DATA_BAIXA"))) {
      l.InsereInconsistencia(QStringLiteral("Não é permitido gerar boleto de títulos liquidados!"), chave);
      continue;
    }
    // Collects failures instead of leaving at the first one: a title with an unauthorized invoice
    // and no account gets both problems recorded in one run.
    bool falhou = false;
    try {
      VerificaSituacaoNota(chave);
    } catch (const rtl::EAbort&) {
      // An abort is passed on and ends the run; this handler stands before the general one so that
      // the abort is not recorded as a problem of the title.
      throw;
    } catch (const std::exception& e) {
      const auto* re = dynamic_cast<const rtl::Exception*>(&e);
      l.InsereInconsistencia(re ? re->message() : QString::fromUtf8(e.what()), chave);
      falhou = true;
    }
    Q_InstrucaoValor->Close();
    Q_InstrucaoValor->ParamByName(QStringLiteral("sequencial_titulo_receber")).SetValue(f("SEQUENCIAL_TITULO_RECEBER").Value());
    Q_InstrucaoValor->Open();
    // Unlike the other refusals, this one is thrown and not recorded, so the remaining ticked
    // titles are not processed.
    if (!Q_InstrucaoValor->IsEmpty()) throw rtl::Exception(kValorModificado);
    const double conta = !Vazio(f("SEQ_CONTA_CORRESPONDENTE")) ? f("SEQ_CONTA_CORRESPONDENTE").AsFloat()
                                                               : f("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
    // Tests the title's own account, not the one chosen above: a title with correspondent account
    // 12 and own account 0 is refused here and does not reach the approval check. The flag is
    // cleared because a missing account is not an approval failure.
    if (f("SEQUENCIAL_CONTA_CORRENTE").AsFloat() <= 0) {
      falhou = true;
      vErroHomologacao = false;
      l.InsereInconsistencia(QStringLiteral("Não foi informado a Conta Corrente no Título a Receber!"), chave);
    } else if (!BoletoHomologado(f("NUMERO_CONTA").AsString(), false, conta, f("ID_ESPECIE_COBRANCA").AsFloat())) {
      falhou = true;
      vErroHomologacao = true;
      // Fetches the number of the title's own account for the message; when there is no match the
      // message shows a blank between the quotes. The kind is padded to five digits, so 7 appears
      // as 00007.
      db::TQuery c;
      c.SQL.SetText(QStringLiteral(
          "SELECT /*PRG #4050*/ CC.NUMERO_CONTA FROM KOLVA_FIN.conta_corrente CC, KOLVA_FIN.TITULO_RECEBER T\n"
          " WHERE CC.sequencial_conta_corrente = T.sequencial_conta_corrente AND T.SEQUENCIAL_TITULO_RECEBER = :t"));
      c.ParamByName(QStringLiteral("t")).SetAsFloat(chave);
      c.Open();
      l.InsereInconsistencia(QStringLiteral("ATENÇÃO: Não está homologada a impressão de boleto para a conta \" ") +
                                 (c.IsEmpty() ? QString() : c.Fields(0).AsString()) +
                                 QStringLiteral(" \", espécie de cobrança ") +
                                 rtl::FormatFloat(QStringLiteral("00000"), f("ID_ESPECIE_COBRANCA").AsFloat()) +
                                 QStringLiteral(" e não será possível a emissão do boleto, por favor, contacte o administrador do sistema!"),
                             chave);
    }
    if (falhou) continue;
    try {
      // One dialog serves the whole run; a new one is made here after a failure has freed the
      // last.
      if (!dialogo) dialogo = ServicosCobranca().CriaJanelaBoleto(&l);
      if (!dialogo) continue;
      dialogo->setImpressaoBoletoPelaTelaTituloReceber(true);
      dialogo->setSequencialTitulo(chave);
      // The dialog is shown once, for the first title to get this far. Later titles replay the
      // choices held in the list's ImpressaoBoleto fields and press the buttons by code. This
      // method sets the flag but does not clear it, so it must be false beforehand for the
      // question to be asked.
      if (vMostrouTelaImpressaoBoleto) {
        dialogo->DefineEscolhas(l.ImpressaoBoletoDataBase, l.ImpressaoBoletoJustificativa, l.ImpressaoBoletoValorDocumento);
        // "V" previews; any other value, an empty one included, prints.
        if (l.ImprimeVisualiza != QStringLiteral("V")) dialogo->ClicaImprime();
        else dialogo->ClicaVisualiza();
        dialogo->ClicaSair();
      } else {
        // Set before the window opens, so a failure inside it does not bring the question up again
        // for the next title.
        vMostrouTelaImpressaoBoleto = true;
        dialogo->HabilitaDesabilitaComponentes(l.BoletosNovos > 0);
        dialogo->MostraModal();
      }
    } catch (const std::exception& e) {
      // A failed dialog is freed; the next title gets a new one.
      const auto* re = dynamic_cast<const rtl::Exception*>(&e);
      l.InsereInconsistencia(re ? re->message() : QString::fromUtf8(e.what()), chave);
      dialogo.reset();
    }
  }
}

// Prepares a notification with the newest slip attached: the stored slip is written to a temporary
// file, the title's data become tags for the message, and F_Notify opens for the user to finish.
// Without a slip it offers to issue one and stops, so sending takes a second click.
void TF_Titulo_Receber_Novo_Detalhe::btnEnviaClick(ui::TObject*) {
  if (!btnEnvia->Enabled()) return;
  if (!qryTituloReceberBoleto->Active()) AbreBoletos();
  if (qryTituloReceberBoleto->IsEmpty()) {
    if (ui::MessageDlg(QStringLiteral("ATENÇÃO: Não existe Boleto Gerado. Deseja gerar?"), ui::mtWarning, ui::mbYesNo) == ui::mrYes)
      btnNovoBoleto->Click();
    return;
  }
  if (ui::MessageDlg(QStringLiteral("Deseja Gerar Notificação para o Título Selecionado?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
    return;
  db::TDataSet& d = Titulo();
  // A column missing from the dataset gives an empty text, so its tag is still added and the
  // notification goes ahead.
  auto campo = [&](const char* n) {
    const db::TField* f = d.FindField(QString::fromLatin1(n));
    return f ? f->AsString() : QString();
  };
  // The user may have moved to another row of the grid; this returns to the most recent slip,
  // given the query's descending order.
  qryTituloReceberBoleto->First();
  const QString nome = NomeBaseArquivo(qryTituloReceberBoleto->FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString().trimmed());
  const QByteArray conteudo = qryTituloReceberBoleto->FieldByName(QStringLiteral("BOLETO_IMPRESSO")).Value().toBlob();
  const QString caminho = GravaAnexoTemporario(nome, conteudo);
  auto entidade = std::make_shared<TEntidade>();
  entidade->idEntidade = rtl::Variant(campo("ID_ENTIDADE"));
  const struct {
    const char* tag;
    const char* coluna;
  } tags[] = {{"<EMPRESA_CNPJ>", "EMPRESA_CNPJ"}, {"<EMPRESA_RAZAO_SOCIAL>", "EMPRESA_RAZAO_SOCIAL"},
              {"<EMPRESA_ENDERECO>", "EMPRESA_ENDERECO"}, {"<EMPRESA_CEP>", "EMPRESA_CEP"}, {"<EMPRESA_UF>", "EMPRESA_UF"},
              {"<EMPRESA_CIDADE>", "EMPRESA_CIDADE"}, {"<LISTA_ANEXO>", nullptr}, {"<CLIENTE_CNPJ>", "CLIENTE_CNPJ"},
              {"<CLIENTE_RAZAO_SOCIAL>", "RAZAO_SOCIAL_CLIENTE"}, {"<RAZAO_SOCIAL_REPRESENTANTE>", "RAZAO_SOCIAL_REPRESENTANTE"},
              {"<TITULO_NUMERO_NOTA>", "NOTA_SAIDA"}, {"<TITULO_DATA_VENCIMENTO>", "DATA_VENCIMENTO"}};
  // The entry with a null column is <LISTA_ANEXO>, which takes the name of the temporary file; the
  // others take the value of their column.
  for (const auto& t : tags)
    entidade->adicionarTag(QString::fromLatin1(t.tag), t.coluna ? campo(t.coluna) : QFileInfo(caminho).fileName());
  // These tags have no value when a single title is sent, so they are added with an empty text.
  for (const char* vazia : {"<CLIENTE_LISTA_ATRASADOS>", "<CLIENTE_TOTAL_ATRASADOS>", "<CLIENTE_LISTA_VENCER>", "<CLIENTE_TOTAL_VENCER>",
                            "<CLIENTE_LISTA_ABERTOS>", "<CLIENTE_TOTAL_ABERTOS>", "<CLIENTE_LIMITE_CREDITO>",
                            "<CLIENTE_SALDO_LIMITE_CREDITO>", "<DATA_REMESSA>", "<CONTA_REMESSA>", "<AGENCIA_REMESSA>",
                            "<CLIENTE_TITULOS_VENCIMENTO_DIA>"})
    entidade->adicionarTag(QString::fromLatin1(vazia), QString());
  TListaEntidades lista{{entidade->idEntidade.toString(), entidade}};
  F_Notify = ui::Create<TF_Notify>(this);
  // Frees the global F_Notify on every exit, including an exception while the notification is
  // being prepared or shown.
  struct Libera {
    ~Libera() { ui::FreeAndNil(F_Notify); }
  } libera;
  F_Notify->gerenciarNotificacoes(1, QStringLiteral("KOLVA_VEN.ENTIDADE"), lista, d.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat(),
                                  true);
  TAnexo anexo;
  anexo.caminhoArquivo = caminho;
  anexo.nomeArquivo = QFileInfo(caminho).fileName();
  anexo.tamanhoArquivo = getTamanhoArquivoFormatado(caminho);
  F_Notify->adicionarAnexo(anexo, 0);
  // Opened for the title's company when still closed; an already open Q_Parametro is used as it
  // stands.
  if (!Q_Parametro->Active()) AbreParametro(d.FieldValue(QStringLiteral("CODIGO_EMPRESA")));
  if (!Q_Parametro->IsEmpty() && Q_Parametro->FieldByName(QStringLiteral("ENVIAR_EMAIL_BOLETO")).AsInteger() == 1) {
    const rtl::Variant texto = Q_Parametro->FieldValue(QStringLiteral("ID_AUTO_TEXTO"));
    const QString condicao = QStringLiteral("id_processo_notificacao = ") + QStringLiteral("1");
    F_Notify->edtAssunto->SetText(BuscaValor(QStringLiteral("kolva.auto_texto"), QStringLiteral("assunto"), QStringLiteral("id_auto_texto"),
                                             condicao, texto)
                                      .toString());
    // The standard message is appended to the lines already in the memo, whereas the standard
    // subject replaces the one above.
    QStringList linhas = F_Notify->meMensagens->Lines();
    linhas << BuscaValor(QStringLiteral("kolva.auto_texto"), QStringLiteral("mensagem"), QStringLiteral("id_auto_texto"), condicao, texto)
                  .toString();
    F_Notify->meMensagens->SetLines(linhas);
  }
  F_Notify->ShowModal();
}

// Brings the window up to date after a complement or a substitution: the open value is
// recalculated in the database and put into the row, which has to be in edit to accept it. Nothing
// is posted here, so the title is left in edit. FormShow is then run again by hand, with
// btnComplementar as the sender in both cases.
void TF_Titulo_Receber_Novo_Detalhe::AtualizaAposComplemento() {
  db::TDataSet& d = Titulo();
  if (!Editando()) d.Edit();
  d.FieldByName(QStringLiteral("VALOR_ABERTO")).SetValue(BuscaValor(
      QStringLiteral("KOLVA_FIN.TITULO_RECEBER"), QStringLiteral("KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(Sequencial_Titulo_Receber)"),
      QStringLiteral("Sequencial_Titulo_Receber"), QString(), d.FieldValue(QStringLiteral("CHAVE"))));
  FormShow(btnComplementar);
}

// What the complement and the substitution check first: the title has a slip (else the notice and
// false), its invoice's state, and whether it came from a conversion or left the bank.
bool TF_Titulo_Receber_Novo_Detalhe::VerificaBoletoASubstituir() {
  if (!qryTituloReceberBoleto->Active()) AbreBoletos();
  if (qryTituloReceberBoleto->IsEmpty()) {
    Informa(kSemBoleto);
    return false;
  }
  db::TDataSet& d = Titulo();
  VerificaSituacaoNota(d.FieldByName(QStringLiteral("CHAVE")).AsFloat());
  // Both queries are left open on the current title for the caller to read. When this method
  // returns false they have not been refreshed, so the caller must stop there.
  for (db::TQuery* q : {Q_VerficaConversao, Q_RetiradaBanco}) {
    q->Close();
    q->ParamByName(QStringLiteral("sequencial_titulo_receber")).SetValue(d.FieldValue(QStringLiteral("CHAVE")));
    q->Open();
  }
  return true;
}

namespace {
// Without a cancellation instruction configured there is no instruction to look for: say what is missing.
const QString kSemInstrucaoRetirada = QStringLiteral(
    "Operação não permitida! A instrução de retirada do banco não está configurada: informe o código da instrução de cancelamento "
    "nos parâmetros de venda da empresa e tente de novo.");
}  // namespace

// A complement needs a title that has receipts, has left the bank (a result of 1) and still has an
// updated value above zero. Other cases end in a notice that depends on whether a cancellation
// instruction is configured.
void TF_Titulo_Receber_Novo_Detalhe::btnComplementarClick(ui::TObject*) {
  if (!VerificaBoletoASubstituir()) return;
  db::TDataSet& d = Titulo();
  if (!Q_VerficaConversao->IsEmpty())
    ErroAborta(QStringLiteral("Não é permitido gerar um Boleto Complementar de um Título que foi originado de um Boleto Substituto ou "
                              "Complementar! "));
  // Receipts decide between the two operations: with them the title is complemented, without them
  // it is substituted. btnSubstituirBoletoClick makes the opposite test.
  if (!TemHistorico()) {
    Informa(QStringLiteral("Operação não permitida porque o título não possui histórico de recebimento! Por favor utilize a opção "
                           "Substituir!"));
    return;
  }
  const int retirada = static_cast<int>(Q_RetiradaBanco->Fields(0).AsInteger());
  if (retirada == 1 && d.FieldByName(QStringLiteral("VALOR_ATUALIZADO")).AsFloat() > 0) {
    ServicosCobranca().AbreBoletoComplementar(this, QStringLiteral("C"));
    AtualizaAposComplemento();
    return;
  }
  const QString instrucao = Q_ParametrosVenda->Active() && !Q_ParametrosVenda->IsEmpty()
                                ? Q_ParametrosVenda->FieldByName(QStringLiteral("codigo_instrucao_cancelamento")).AsString()
                                : QString();
  // A code made of spaces counts as missing, so the user is told to configure it instead of being
  // shown an empty pair of parentheses.
  if (instrucao.trimmed().isEmpty())
    Informa(kSemInstrucaoRetirada);
  else
    Informa(QStringLiteral("Operação não permitida! O título não possui a instrução (") + instrucao +
            QStringLiteral(") de retirada do banco, ou já está baixado. Por favor verifique!"));
}

// A substitution needs a title without receipts. After that the bank result and the updated value
// decide: 1 with 150.00 opens the substitution, 1 with 0 reports the title as settled, and 0
// reports the missing withdrawal instruction whatever the value.
void TF_Titulo_Receber_Novo_Detalhe::btnSubstituirBoletoClick(ui::TObject*) {
  if (!VerificaBoletoASubstituir()) return;
  db::TDataSet& d = Titulo();
  if (!Q_VerficaConversao->IsEmpty())
    ErroAborta(QStringLiteral("Não é permitido gerar um Boleto Substituto de um Título que foi originado de um Boleto Substituto ou "
                              "Complementar! "));
  if (TemHistorico()) {
    Informa(kComHistorico);
    return;
  }
  const int retirada = static_cast<int>(Q_RetiradaBanco->Fields(0).AsInteger());
  const double atualizado = d.FieldByName(QStringLiteral("VALOR_ATUALIZADO")).AsFloat();
  const QString instrucao = Q_ParametrosVenda->Active() && !Q_ParametrosVenda->IsEmpty()
                                ? Q_ParametrosVenda->FieldByName(QStringLiteral("codigo_instrucao_cancelamento")).AsString()
                                : QString();
  if (retirada == 1 && atualizado > 0) {
    // The title is refreshed even when the substitution fails, since part of the work may have
    // been done before the error, and the error then goes on to the caller. The complement
    // refreshes only after a normal return.
    try {
      ServicosCobranca().AbreBoletoComplementar(this, QStringLiteral("S"));
    } catch (...) {
      AtualizaAposComplemento();
      throw;
    }
    AtualizaAposComplemento();
    return;
  }
  if (retirada != 0 && atualizado == 0) {
    Informa(QStringLiteral("Operação não permitida porque o título já foi baixado. Por favor verifique!"));
    return;
  }
  if (retirada == 0) {
    // Same choice of text as in the complement, but reached only for a result of 0, so this
    // message does not mention a settled title: that case has its own notice above.
    if (instrucao.trimmed().isEmpty())
      Informa(kSemInstrucaoRetirada);
    else
      Informa(QStringLiteral("Operação não permitida! O título não possui a instrução (") + instrucao +
              QStringLiteral(") de retirada do banco. Por favor verifique!"));
  }
}
