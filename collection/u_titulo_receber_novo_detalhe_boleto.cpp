/*
 * Issues, views, prints and e-mails the slip of a single title receivable. The title key is set
 * first, because the queries and the issuing calls work from it. View and print share one path,
 * which checks the inputs, reads the remittance type of the title's account and then either goes
 * through the web slip service or hands over to an issuing window kept as long as this one. A flag
 * remembers that a slip was issued, so that a later click reprints or notifies instead of issuing
 * again. Failures end in a dialog or in the title screen's list of inconsistencies, depending on
 * who opened the window.
 */
#include "collection/u_titulo_receber_novo_detalhe_boleto.h"

#include <cmath>

#include "collection/boleto_web.h"
#include "collection/u_edoc_impressao_boleto.h"
#include "core/u_kolva.h"
#include "platform/db/database.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

// The complementary slip window also points this at the instance it creates for printing, and sets
// it back to null before freeing that instance.
TF_Titulo_Receber_Novo_Detalhe_Boleto* F_Titulo_Receber_Novo_Detalhe_Boleto = nullptr;

namespace {

// One row per title not yet settled, with what the web service and the slip need. The title's own
// account wins over the bank's default one in every account column.
const char kSqlParametrosPlugBoleto[] = R"SQL(SELECT /*PRG# 9070*/ T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.NUMERO_TITULO_BANCO,
       T.DATA_EMISSAO, T.DESCONTO, T.DATA_DESCONTO, T.CODIGO_EMPRESA, T.CODIGO_CLIENTE, T.ID_INTEGRACAO_PLUGBOLETO,
       CASE WHEN :OPCAO_VALOR = 2 THEN :DATA_BASE
            WHEN E.IMPRESSAO_VENCIMENTO_FAT = 'O' THEN T.DATA_VENCIMENTO_ORIGINAL ELSE T.DATA_VENCIMENTO END DATA_VENCIMENTO,
       NVL(CASE WHEN :OPCAO_VALOR = 0 THEN T.VALOR
                WHEN :OPCAO_VALOR = 1 THEN KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER,
                         CASE WHEN NVL(T.CODIGO_INDICE, 1) = 1 THEN TRUNC(SYSDATE) ELSE :DATA_BASE END)
                ELSE KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) END, 0) VALOR,
       ROUND(T.VALOR * T.MULTA / 100, 2) VALOR_MULTA,
       CL.RAZAO_SOCIAL NOME_CLIENTE, REPLACE(REPLACE(REPLACE(CL.CGC, '.', ''), '/', ''), '-', '') CNPJ_CLIENTE,
       NVL(CL.EMAIL_COBRANCA, CL.EMAIL) EMAIL_FINANCEIRO,
       CASE WHEN TRIM(CL.ENDERECO_COBRANCA || CL.NUMERO_COBRANCA) IS NOT NULL
            THEN CL.ENDERECO_COBRANCA || ', ' || CL.NUMERO_COBRANCA ELSE CL.ENDERECO || ', ' || CL.NUMERO END ENDERECO,
       CASE WHEN TRIM(CL.ENDERECO_COBRANCA || CL.NUMERO_COBRANCA) IS NOT NULL THEN CL.BAIRRO_COBRANCA ELSE CL.BAIRRO END BAIRRO,
       KOLVA.SO_NUMERO(CASE WHEN TRIM(CL.ENDERECO_COBRANCA || CL.NUMERO_COBRANCA) IS NOT NULL THEN CL.CEP_COBRANCA ELSE CL.CEP END) CEP,
       CI.NOME CIDADE, CI.UF, 'Brasil' SacadoEnderecoPais,
       CASE WHEN EMC.CEP IS NOT NULL THEN EMC.CEP || ' ' || EMC.CIDADE || ' ' || EMC.UF
            ELSE EM.CEP || ' ' || EM.CIDADE || ' ' || EM.UF END COMPLEMENTO_CEDENTE,
       T.CODIGO_BANCO, B.LOCAL_PAGAMENTO, E.ID_ESPECIE_COBRANCA, E.MULTA, W.DIAS_PROTESTO,
       A.SEQUENCIAL_CONTA_CORRENTE SEQ_CONTA_CORRENTE_DEFAULT, A.NUMERO_CONTA CONTA_CORRENTE_DEFAULT,
       A.DIGITO DIGITO_CONTA_CORRENTE_DEFAULT, A.ACEITE_COBRANCA, NVL(A.TIPO_IMPRESSAO_PLUGBOLETO, 0) TIPO_IMPRESSAO_PLUGBOLETO,
       T.SEQ_CONTA_CORRESPONDENTE, T.BANCO_CORRESPONDENTE, N.NOTA_SAIDA, P.NUMERO_PEDIDO,
       NVL((SELECT SUM(CASE WHEN IB.TIPO_MODIFICACAO = 'S' THEN -1 ELSE 1 END *
                       TO_NUMBER(NVL(REPLACE(IT.COMPLEMENTO, ' ', ''), '0')))
              FROM KOLVA_FIN.INSTRUCAO_TITULO IT, KOLVA_FIN.INSTRUCAO_COBRANCA IB
             WHERE IT.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
               AND IB.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA
               AND IB.CAMPO_MODIFICACAO = 'A' AND IB.TIPO_COMPLEMENTO = 'N'), 0) DESCONTO_ABATIMENTO
  FROM KOLVA_FIN.TITULO_RECEBER T
  JOIN KOLVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE
  JOIN KOLVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
  LEFT JOIN KOLVA_FIN.CEP CP ON CP.CEP = CASE WHEN TRIM(CL.ENDERECO_COBRANCA || CL.NUMERO_COBRANCA) IS NOT NULL
                                              THEN CL.CEP_COBRANCA ELSE CL.CEP END
  LEFT JOIN KOLVA_FIN.CIDADE CI ON CI.CODIGO_CIDADE = CP.CODIGO_CIDADE
  LEFT JOIN KOLVA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = T.CODIGO_EMPRESA
  LEFT JOIN KOLVA_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO
  LEFT JOIN KOLVA_FIN.CONTA_CORRENTE A ON A.SEQUENCIAL_CONTA_CORRENTE = NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)
  LEFT JOIN KOLVA_FIS.EMPRESA EMC ON EMC.CODIGO_EMPRESA = A.CODIGO_EMPRESA
  LEFT JOIN KOLVA_FIN.CARTEIRA W ON W.CODIGO_CARTEIRA = E.CODIGO_CARTEIRA
  LEFT JOIN KOLVA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = T.SEQUENCIAL_NOTA_SAIDA
  LEFT JOIN KOLVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO
 WHERE T.DATA_BAIXA IS NULL
   AND T.SEQUENCIAL_TITULO_RECEBER = :TITULO_RECEBER)SQL";

// The window's own Make supplies the query, so the callers here keep a plain pointer and do not
// delete it.
db::TQuery* Consulta(TF_Titulo_Receber_Novo_Detalhe_Boleto* dono, const QString& nome, const QString& sql) {
  auto* q = dono->Make<db::TQuery>();
  q->Name = nome;
  q->SQL.SetText(sql);
  return q;
}

// The floor drops the time of day, so 45000.75 becomes 45000. Without it a date typed for today
// would compare as earlier than the present moment in the base date checks.
rtl::TDateTime DataServidor() { return std::floor(DataHoraServidor()); }

// Shared by the view/print path and the e-mail path, so both ask for the base date in the same
// words.
const QString kAvisoDataBase = QStringLiteral("ATENÇÃO: É necessário informar a Data Base. Por favor verifique.");

}  // namespace

// OPCAO_VALOR 0 gives the title's value, 1 the open value and 2 the updated value; with 2 the base
// date also becomes the due date. The fine is a percentage turned into money: 150.00 at 2 gives
// 3.00. Instructions of type 'S' count negative in DESCONTO_ABATIMENTO, so complements of 50 and
// 20 ('S') give 30. The billing address replaces the main one as a block when its street or number
// is filled, and the postal code and city follow the same test. A settled title returns no row.
QString SqlParametrosPlugBoleto() { return QString::fromUtf8(kSqlParametrosPlugBoleto); }

// The account is joined with an outer join, so a null or unknown account still yields the bank's
// row and its observation. With the account's flag at 1 the account's text is taken even when it
// is empty; there is no fall-back to the bank's.
QString SqlObsBanco() {
  return QStringLiteral(
      "SELECT /*PRG# 9070*/ CASE WHEN CC.UTILIZA_OBSERVACAO_BOLETO = 1 THEN CC.OBSERVACAO_BOLETO ELSE B.OBSERVACAO_BOLETO END "
      "OBSERVACAO_BOLETO FROM KOLVA_FIN.BANCO B LEFT JOIN KOLVA_FIN.CONTA_CORRENTE CC "
      "ON CC.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE WHERE B.CODIGO_BANCO = :BANCO");
}

// BoletoWeb opens this once before registration and again after it, since the integration id and
// the our number belong to the title row and have to be read in their latest state.
QString SqlSolicitaPlugBoleto() {
  // The our number too, so that a message about the title's slip names it.
  return QStringLiteral("SELECT /*PRG# 9070*/ SEQUENCIAL_TITULO_RECEBER, VALOR, ID_INTEGRACAO_PLUGBOLETO, NUMERO_TITULO_BANCO "
                        "FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO_RECEBER");
}

// Builds the controls and the queries without opening any of them. The title key is still 0 at
// this point, so the first read has to wait for FormShow.
TF_Titulo_Receber_Novo_Detalhe_Boleto::TF_Titulo_Receber_Novo_Detalhe_Boleto(ui::TComponent* AOwner)
    : TF_Print_Form5(AOwner, QStringLiteral("F_Titulo_Receber_Novo_Detalhe_Boleto")) {
  SetCaption(QStringLiteral("Impressão Boleto"));
  lblDataBase = new ui::TLabel(this, QStringLiteral("lblDataBase"), QStringLiteral("Data Base"));
  lblDataBase->SetBounds(10, 52, 80, 16);
  edtDataBase = new ui::TDateEdit(this, QStringLiteral("edtDataBase"));
  edtDataBase->SetBounds(10, 70, 110, 22);
  rdgValorDocumento = new ui::TRadioGroup(this, QStringLiteral("rdgValorDocumento"), QStringLiteral("Valor do Documento"));
  rdgValorDocumento->SetItems({QStringLiteral("Valor Original"), QStringLiteral("Valor Em Aberto"), QStringLiteral("Valor Atualizado")});
  rdgValorDocumento->SetBounds(140, 50, 200, 90);
  // Wired after the items are set; choosing the third item moves the base date forward through
  // this handler.
  rdgValorDocumento->OnChange = [this](ui::TObject* s) { rdgValorDocumentoClick(s); };
  lblJustificativa = new ui::TLabel(this, QStringLiteral("lblJustificativa"), QStringLiteral("Justificativa"));
  lblJustificativa->SetBounds(10, 146, 80, 16);
  mmJustificativa = new ui::TMemo(this, QStringLiteral("mmJustificativa"));
  mmJustificativa->SetBounds(10, 164, 330, 80);
  B_Envia->OnClick = [this](ui::TObject* s) { B_EnviaClick(s); };
  resize(350, 260);

  qryParametrosFinanceiro = Consulta(this, QStringLiteral("qryParametrosFinanceiro"),
                                     QStringLiteral("SELECT /*PRG# 9070*/ P.ENVIAR_EMAIL_BOLETO FROM KOLVA_FIN.PARAMETROS P, KOLVA_FIN.TITULO_RECEBER TR "
                                                    "WHERE TR.CODIGO_EMPRESA = P.CODIGO_EMPRESA "
                                                    "AND TR.SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber"));
  Q_ParametrosPlugBoleto = Consulta(this, QStringLiteral("Q_ParametrosPlugBoleto"), SqlParametrosPlugBoleto());
  Q_Obs_Banco = Consulta(this, QStringLiteral("Q_Obs_Banco"), SqlObsBanco());
  Q_SolicitaPlugBoleto = Consulta(this, QStringLiteral("Q_SolicitaPlugBoleto"), SqlSolicitaPlugBoleto());
}

// Resets the calling mode, so a caller acting for the title screen has to set
// ImpressaoBoletoPelaTelaTituloReceber after this has run.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::FormCreate(ui::TObject* Sender) {
  TF_Print_Form5::FormCreate(Sender);
  NovoBoletoGerado = false;
  ImpressaoBoletoPelaTelaTituloReceber = false;
  if (F_Titulo_Receber_Novo_Detalhe) F_Titulo_Receber_Novo_Detalhe->vMostrouTelaImpressaoBoleto = false;
  // Executa and B_EnviaClick use this pointer without a null test, so it has to exist before any
  // button can be pressed. Keeping one instance also keeps its results, such as
  // VDivergenciaHomologacao, readable after the call.
  eDocImpressaoBoleto = ui::Create<TF_eDocImpressaoBoleto>(this);
  // Keeps the statement as first loaded; AbreParametrosPlugBoleto puts it back before each
  // opening.
  FSQLPlugBoleto = Q_ParametrosPlugBoleto->SQL.Text();
}

// Gives date, justification and value option their starting values at each showing. It leaves the
// read-only and enabled states alone, so a lock set before ShowModal remains in force. The title
// key must already be set, because the e-mail setting is looked up through the title's company.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::FormShow(ui::TObject* Sender) {
  TF_Print_Form5::FormShow(Sender);
  edtDataBase->SetDate(DataServidor());
  mmJustificativa->SetText(QString());
  rdgValorDocumento->SetItemIndex(0);
  qryParametrosFinanceiro->Close();
  qryParametrosFinanceiro->ParamByName(QStringLiteral("sequencial_titulo_receber")).SetAsFloat(SequencialTitulo);
  qryParametrosFinanceiro->Open();
  // The emptiness test comes first, so a title whose company has no parameter row counts as not
  // sending e-mail, and the button is both disabled and hidden.
  const bool envia = !qryParametrosFinanceiro->IsEmpty() &&
                     qryParametrosFinanceiro->FieldByName(QStringLiteral("ENVIAR_EMAIL_BOLETO")).AsInteger() == 1;
  B_Envia->SetEnabled(envia);
  B_Envia->SetVisible(envia);
  // Left to right: view, print, send (when shown), then exit.
  int x = 2;
  // Hidden buttons take no room. With all three shown they start at 2, 74 and 146 and exit lands
  // at 226; without the send button exit moves to 154.
  for (ui::TSpeedButton* b : {B_Visualiza, B_Imprime, B_Envia}) {
    if (!b->Visible()) continue;
    b->SetBounds(x, 2, 70, 36);
    x += 72;
  }
  B_Sair->SetBounds(x + 8, 2, 70, 36);
}

// Stores the key and refills clause 10 of the base form with it. The clause is emptied first,
// otherwise a window used for a second title would still carry the first key.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::setSequencialTitulo(double v) {
  SequencialTitulo = v;
  LimpaClausulaIn(10);
  InsereClausulaIn(10, v);
}

// True locks the choice: the date is cleared and made read-only and the value is fixed at the
// original one. False opens both for editing. The read-only date has a further effect, since
// Executa then skips its checks of date and justification.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::habilitaOpcaoValorDocumento(bool habilitar) {
  if (habilitar) {
    edtDataBase->Clear();
    edtDataBase->SetReadOnly(true);
    edtDataBase->SetColor(ui::clBtnFace);
    edtDataBase->SetTabStop(false);
    rdgValorDocumento->SetItemIndex(0);
    rdgValorDocumento->SetEnabled(false);
  } else {
    edtDataBase->SetDate(DataServidor());
    edtDataBase->SetReadOnly(false);
    edtDataBase->SetColor(ui::clWindow);
    edtDataBase->SetTabStop(true);
    rdgValorDocumento->SetItemIndex(0);
    rdgValorDocumento->SetEnabled(true);
  }
}

// Here true unlocks and false locks, the reverse of habilitaOpcaoValorDocumento, and the
// justification is switched along with the date and the value. Both directions put the value
// option back to the original value.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::HabilitaDesabilitaComponentes(bool habilitar) {
  if (habilitar) edtDataBase->SetDate(DataServidor());
  else edtDataBase->Clear();
  edtDataBase->SetReadOnly(!habilitar);
  edtDataBase->SetColor(habilitar ? ui::clWindow : ui::clBtnFace);
  edtDataBase->SetTabStop(habilitar);
  rdgValorDocumento->SetItemIndex(0);
  rdgValorDocumento->SetEnabled(habilitar);
  mmJustificativa->SetEnabled(habilitar);
  mmJustificativa->SetColor(habilitar ? ui::clWindow : ui::clBtnFace);
}

// A missing date comes back as 0, which lies before today, so callers then fall into their
// "already due" branch and use today as the limit.
rtl::TDateTime TF_Titulo_Receber_Novo_Detalhe_Boleto::VencimentoOriginal() const {
  const rtl::Variant v = BuscaValor(QStringLiteral("KOLVA_FIN.TITULO_RECEBER"), QStringLiteral("DATA_VENCIMENTO_ORIGINAL"),
                                    QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QString(), SequencialTitulo);
  return v.isNull() ? 0.0 : std::floor(v.toDateTime());
}

// For the updated value it proposes the earliest base date that Executa accepts, the later of the
// original due date and today. A title due in five days gets that due date; one that fell due five
// days ago gets today.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::rdgValorDocumentoClick(ui::TObject*) {
  if (rdgValorDocumento->ItemIndex() != 2) return;
  const rtl::TDateTime original = VencimentoOriginal();
  const rtl::TDateTime hoje = DataServidor();
  edtDataBase->SetDate(original >= hoje ? original : hoje);
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto::B_VisualizaClick(ui::TObject*) { Executa(true); }

void TF_Titulo_Receber_Novo_Detalhe_Boleto::B_ImprimeClick(ui::TObject*) { Executa(false); }

// Reads the title's row for the web service with the choices now on screen, then the slip
// observation. The second query takes its bank and account from the first one's row, so the order
// cannot be swapped.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::AbreParametrosPlugBoleto() {
  db::TQuery& p = *Q_ParametrosPlugBoleto;
  p.Close();
  p.SQL.SetText(FSQLPlugBoleto);
  p.ParamByName(QStringLiteral("DATA_BASE")).SetValue(rtl::Variant::fromDateTime(edtDataBase->Date()));
  // The radio index is passed on as it is, so the order of the radio items must match the
  // OPCAO_VALOR cases of the statement.
  p.ParamByName(QStringLiteral("OPCAO_VALOR")).SetValue(rdgValorDocumento->ItemIndex());
  p.ParamByName(QStringLiteral("TITULO_RECEBER")).SetAsFloat(SequencialTitulo);
  p.Open();
  Q_Obs_Banco->Close();
  Q_Obs_Banco->ParamByName(QStringLiteral("BANCO")).SetValue(p.FieldByName(QStringLiteral("CODIGO_BANCO")).Value());
  // Despite its alias this is the title's own account when it has one; the bank's default account
  // stands in when the title's is null.
  Q_Obs_Banco->ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).SetValue(p.FieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).Value());
  Q_Obs_Banco->Open();
}

// Takes the title through the web service in a fixed order: our number, registration, fetch, then
// view or print. An exception at any step skips the rest and reaches the handlers in Executa.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::BoletoWeb(bool visualizar) {
  AbreParametrosPlugBoleto();
  Q_SolicitaPlugBoleto->Close();
  Q_SolicitaPlugBoleto->ParamByName(QStringLiteral("TITULO_RECEBER")).SetAsFloat(SequencialTitulo);
  Q_SolicitaPlugBoleto->Open();
  // A single dot counts as "no number yet", just like an empty field.
  const QString nosso = Q_ParametrosPlugBoleto->FieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).AsString().trimmed();
  if (nosso.isEmpty() || nosso == QLatin1String(".")) {
    // Without its our-number a title is not registered: a failure of the block stops here.
    db::TDatabase* base = db::TDatabase::Find(QStringLiteral("Data_Base"));
    for (Q_ParametrosPlugBoleto->First(); !Q_ParametrosPlugBoleto->Eof(); Q_ParametrosPlugBoleto->Next()) {
      db::TQuery nn;
      nn.SQL.SetText(QStringLiteral("begin kolva_fin.pkg_titulo_receber.geranossonumero(:p_sequencial_titulo_receber); end;"));
      // The key is read as a floating-point value and bound as an integer, so the procedure
      // receives a whole number.
      nn.ParamByName(QStringLiteral("p_sequencial_titulo_receber"))
          .SetValue(rtl::Variant(static_cast<int64_t>(Q_ParametrosPlugBoleto->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat())));
      // Joins a transaction already running or starts one; the commit below ends it in both cases.
      if (!base->InTransaction()) base->StartTransaction();
      try {
        nn.ExecSQL();
        base->Commit();
      } catch (const std::exception& e) {
        // Tested first because the transaction may already have ended when the error arrives, for
        // example if the commit itself failed.
        if (base->InTransaction()) base->Rollback();
        const auto* re = dynamic_cast<const rtl::Exception*>(&e);
        // The platform's own exceptions carry their text in message(), others only in what(). The
        // prefix tells the user which step failed when Executa shows or records the text.
        throw rtl::Exception(QStringLiteral("Não foi possível gerar o nosso número do título: ") +
                             (re ? re->message() : QString::fromUtf8(e.what())));
      }
    }
    // The row in memory still has the blank our number, so it is read again before anything is
    // sent.
    AbreParametrosPlugBoleto();
  }
  // One progress window for the whole: registration, fetch and print.
  collection::TProgressoBoletoWeb progresso(QStringLiteral("Registrando o boleto no serviço de boletos..."));
  collection::EnviaBoletos(*Q_ParametrosPlugBoleto, *Q_Obs_Banco, nullptr);
  // The parameter bound above is kept; reopening replaces the row read before registration with
  // the title's present one, which the fetch and the print then use.
  Q_SolicitaPlugBoleto->Close();
  Q_SolicitaPlugBoleto->Open();
  collection::BuscaBoletos(*Q_SolicitaPlugBoleto, QStringLiteral("FINANCEIRO"), QStringLiteral("TITULOS_RECEBER"), mmJustificativa->Text());
  collection::ImprimeBoletosLote(*Q_SolicitaPlugBoleto, visualizar ? QStringLiteral("Open") : QStringLiteral("Print"), QString(), nullptr);
  // Reached when no step above threw. The callback is optional and an empty one is skipped.
  if (AoGravarBoletoWeb) AoGravarBoletoWeb();
}

// Common path of view and print. It checks the inputs, passes the choices on to the title list
// window, then issues or reprints the slip and sorts out failures by the calling mode.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::Executa(bool visualizar) {
  eDocImpressaoBoleto->ImpressaoBoletoPelaTelaTituloReceber = ImpressaoBoletoPelaTelaTituloReceber;
  // In this mode the flag is dropped at each call, so the slip is issued again with the current
  // choices instead of reprinting the former one.
  if (ImpressaoBoletoPelaTelaTituloReceber) NovoBoletoGerado = false;
  // A read-only date means the caller locked the choices, so neither a date nor a justification is
  // demanded.
  if (!edtDataBase->ReadOnly()) {
    QString aviso;
    // An empty date edit gives 0. The justification is counted as typed, without trimming: nine
    // characters are refused, ten pass.
    if (edtDataBase->Date() == 0) aviso = kAvisoDataBase;
    else if (mmJustificativa->Text().size() < 10)
      aviso = QStringLiteral("ATENÇÃO: A justificativa deverá conter ao menos dez (10) caracteres. Por favor verifique.");
    if (!aviso.isEmpty()) {
      ui::MessageDlg(aviso, ui::mtWarning, ui::mbOK);
      // The title screen gets a plain return and the window stays open for correction. Otherwise
      // Abort stops the running event with an exception that shows no further message.
      if (ImpressaoBoletoPelaTelaTituloReceber) return;
      rtl::Abort();
    }
  }
  // The list window is optional. When it exists it receives the same choices, before the slip is
  // issued.
  if (F_Titulo_Receber_Novo) {
    F_Titulo_Receber_Novo->ImprimeVisualiza = visualizar ? QStringLiteral("V") : QStringLiteral("I");
    F_Titulo_Receber_Novo->ImpressaoBoletoDataBase = edtDataBase->Date();
    F_Titulo_Receber_Novo->ImpressaoBoletoJustificativa = mmJustificativa->Text();
    F_Titulo_Receber_Novo->ImpressaoBoletoValorDocumento = rdgValorDocumento->ItemIndex();
  }
  eDocImpressaoBoleto->Imprimir = visualizar ? 0 : 1;
  try {
    // Repeats the limit proposed by rdgValorDocumentoClick, because the user may have changed the
    // date since. With an original due date five days ahead, a base date three days ahead is
    // refused; with a due date in the past, anything from today on passes.
    if (rdgValorDocumento->ItemIndex() == 2) {
      const rtl::TDateTime original = VencimentoOriginal();
      const rtl::TDateTime hoje = DataServidor();
      const rtl::TDateTime base = std::floor(edtDataBase->Date());
      if (original >= hoje) {
        if (base < original) {
          ui::MessageDlg(QStringLiteral("A Data Base não pode ser menor que a data de vencimento!"), ui::mtInformation, ui::mbOK);
          rtl::Abort();
        }
      } else if (base < hoje) {
        ui::MessageDlg(QStringLiteral("A Data Base não pode ser menor que a data corrente!"), ui::mtInformation, ui::mbOK);
        rtl::Abort();
      }
    }
    db::TQuery remessa;
    // Looks at the title's own account alone. A title without one returns no row, leaves the type
    // empty and so takes the path of the issuing window, even if its bank has a default account.
    remessa.SQL.SetText(QStringLiteral("SELECT /*PRG# 9070*/ CR.TIPO_REMESSA, CR.NOME, CR.NUMERO_CONTA FROM KOLVA_FIN.CONTA_CORRENTE CR, "
                                       "KOLVA_FIN.TITULO_RECEBER TR WHERE CR.SEQUENCIAL_CONTA_CORRENTE = TR.SEQUENCIAL_CONTA_CORRENTE "
                                       "AND TR.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"));
    remessa.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetAsFloat(SequencialTitulo);
    remessa.Open();
    const QString tipo = remessa.IsEmpty() ? QString() : remessa.FieldByName(QStringLiteral("TIPO_REMESSA")).AsString().trimmed();
    if (tipo == QLatin1String("PM") || tipo == QLatin1String("PA")) {
      BoletoWeb(visualizar);
    } else if (NovoBoletoGerado) {
      eDocImpressaoBoleto->ImprimeBoletoGerado(SequencialTitulo, visualizar);
    } else {
      // The result decides what the next click does: false leaves the flag down, and the slip is
      // issued anew. The second of the three closing flags is true here and false in B_EnviaClick,
      // which sends its own notification.
      NovoBoletoGerado = eDocImpressaoBoleto->GerarBoleto(QStringLiteral("M"), visualizar ? QStringLiteral("V") : QStringLiteral("I"),
                                                          rdgValorDocumento->ItemIndex(), edtDataBase->Date(), mmJustificativa->Text(),
                                                          true, true, false);
    }
    // From now on a click may reprint the stored slip, and that call takes no value option, so the
    // choice is frozen.
    rdgValorDocumento->SetEnabled(false);
    if (ImpressaoBoletoPelaTelaTituloReceber) {
      // The divergence is handed over before Close, while the issuing window and its result are
      // still at hand.
      if (F_Titulo_Receber_Novo_Detalhe) F_Titulo_Receber_Novo_Detalhe->vErroHomologacao = eDocImpressaoBoleto->VDivergenciaHomologacao;
      Close();
    }
  } catch (const rtl::EAbort&) {
    // The user has already seen the reason for an abort, so it passes through without a second
    // message or an inconsistency entry, and the window stays open.
    throw;
  } catch (const std::exception& e) {
    const auto* re = dynamic_cast<const rtl::Exception*>(&e);
    const QString texto = re ? re->message() : QString::fromUtf8(e.what());
    // Opened on its own, the window reports the error and stays. For the title screen no dialog
    // appears: the text is recorded against the title and the window closes.
    if (!ImpressaoBoletoPelaTelaTituloReceber) {
      ui::MessageDlg(texto, ui::mtError, ui::mbOK);
      rtl::Abort();
    }
    if (F_Titulo_Receber_Novo_Detalhe) F_Titulo_Receber_Novo_Detalhe->vErroHomologacao = eDocImpressaoBoleto->VDivergenciaHomologacao;
    if (F_Titulo_Receber_Novo) F_Titulo_Receber_Novo->InsereInconsistencia(texto, SequencialTitulo);
    Close();
  }
}

// Sends the slip by e-mail, issuing it first when this window has not done so yet.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::B_EnviaClick(ui::TObject*) {
  // FormShow disables the button when the company does not send slips by e-mail; the test also
  // covers a direct call of the handler.
  if (!B_Envia->Enabled()) return;
  auto notifica = [this](const QString& falha) {
    // Success is a notification in the queue: a title without recipient or sender has none.
    if (eDocImpressaoBoleto->GerarNotificacaoEnvioBoleto(SequencialTitulo, true) && eDocImpressaoBoleto->NotificacaoEnfileirada)
      ui::MessageDlg(QStringLiteral("Notificação de Envio de E-mail gerado com sucesso!"), ui::mtInformation, ui::mbOK);
    else
      ui::MessageDlg(falha, ui::mtError, ui::mbOK);
  };
  // The slip exists already, so a notification is enough and neither date nor justification is
  // asked for.
  if (NovoBoletoGerado) {
    notifica(QStringLiteral("Não foi possível gerar a notificação. Verifique se o email do destinatário para o tipo Financeiro está preenchido!"));
    return;
  }
  // Unlike in Executa, the date and the justification are required here even when the date field
  // is locked.
  if (edtDataBase->Date() == 0) {
    ui::MessageDlg(kAvisoDataBase, ui::mtWarning, ui::mbOK);
    rtl::Abort();
  }
  if (mmJustificativa->Text().size() < 10) {
    ui::MessageDlg(QStringLiteral("ATENÇÃO: Ajustificativa deverá conter ao menos dez (10) caracteres. Por favor verifique."), ui::mtWarning,
                   ui::mbOK);
    rtl::Abort();
  }
  // The slip is issued without its own e-mail: the notification below is the one sent.
  NovoBoletoGerado = eDocImpressaoBoleto->GerarBoleto(QStringLiteral("M"), QStringLiteral("N"), rdgValorDocumento->ItemIndex(),
                                                      edtDataBase->Date(), mmJustificativa->Text(), true, false, false);
  // Without an issued slip there is nothing to notify about, and the flag stays down so that the
  // next click tries to issue again.
  if (NovoBoletoGerado) notifica(QStringLiteral("Falha ao gerar Notificação de Envio de E-mail."));
}
