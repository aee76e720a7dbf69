// The contract list.
#include "contracts/u_contrato.h"

#include <tuple>

#include "contracts/u_contrato_detalhe.h"
#include "core/bridge.h"
#include "core/f_preview.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/report/report.h"

#include <cmath>

#include "core/f_pesquisaglobal.h"

// Lists the contracts of one company within an opening period, with their settled, open and
// updated values, and leads to the window that edits them. The search panel is the source of the
// parameters: ParametrosPesquisa copies it into Q_Contrato for the grid and into Q_Relatorio for
// the printed listing, and both start from the text built by SqlContrato. New and Edit hand
// Q_Contrato to the contract window and then search again. Changes stay in the query's cache, are
// checked and completed in Q_ContratoBeforePost and are written by Upd_Contrato.
TF_Contrato* F_Contrato = nullptr;

namespace {

// The titles payable of the contract's instalments (type "CG").
const QString kTitulosParcelas = QStringLiteral("(SELECT CP.SEQUENCIAL_TITULO_PAGAR FROM KOLVA_FIN.CONTRATO_PARCELAS CP WHERE CP.ID_CONTRATO = C.ID_CONTRATO)");

// The same sums only for a contract with instalments: a contract without them sums nothing (and the
// set of its instalments' titles is not built for it).
QString SeTemParcelas(const QString& soma) {
  // Without an ELSE the CASE gives NULL for a contract with no instalments, so each use wraps the
  // result in NVL(..., 0).
  return QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM KOLVA_FIN.CONTRATO_PARCELAS CP WHERE CP.ID_CONTRATO = C.ID_CONTRATO) THEN %1 END")
      .arg(soma);
}

ui::TForm* CriaLista() {
  ui::Application().CreateForm(F_Contrato);
  return F_Contrato;
}

}  // namespace

void RegistraListaContrato() { core::bridge::RegistraListaContrato(&CriaLista); }

// Builds the statement behind the grid and the listing. Where a contract's titles are found
// depends on its type, so the three value columns are composed from fragments: first the sums for
// each kind of title, then porTipo, which chooses among them. The fragments refer to the outer
// alias C and work only inside this SELECT.
QString SqlContrato() {
  // The contract's own titles payable are read by their contract (the key of the title is unique, so
  // a join counts each payment once); the instalments' titles are a set, as one title may be named
  // by several instalments.
  const QString pagamentosContrato = QStringLiteral(
      "NVL((SELECT SUM(P.VALOR_LIQUIDO) FROM KOLVA_FIN.TITULO_PAGAR TP, KOLVA_FIN.PAGAMENTO_TITULO P "
      "WHERE TP.ID_CONTRATO = C.ID_CONTRATO AND P.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR), 0)");
  const QString pagamentosParcelas =
      QStringLiteral("NVL(%1, 0)")
          .arg(SeTemParcelas(QStringLiteral("(SELECT SUM(P.VALOR_LIQUIDO) FROM KOLVA_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_TITULO_PAGAR IN %1)")
                                 .arg(kTitulosParcelas)));
  const QString somaPagarContrato = QStringLiteral(
      "(SELECT SUM(KOLVA_FIN.PKG_TITULO_PAGAR.%1(X.SEQUENCIAL_TITULO_PAGAR, :DATA_BASE)) FROM KOLVA_FIN.TITULO_PAGAR X "
      "WHERE X.ID_CONTRATO = C.ID_CONTRATO)");
  // The order of the two places matters: %1 is the package function, %2 the set of titles. Both
  // are filled in one arg call, which replaces them in a single pass and does not look again into
  // the inserted text.
  const QString somaPagarParcelas = QStringLiteral(
      "(SELECT SUM(KOLVA_FIN.PKG_TITULO_PAGAR.%1(X.SEQUENCIAL_TITULO_PAGAR, :DATA_BASE)) FROM KOLVA_FIN.TITULO_PAGAR X "
      "WHERE X.SEQUENCIAL_TITULO_PAGAR IN %2)");
  const QString somaReceber = QStringLiteral(
      "(SELECT SUM(KOLVA_FIN.PKG_TITULO_RECEBER.%1(TR.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE)) FROM KOLVA_FIN.TITULO_RECEBER TR "
      "WHERE TR.ID_CONTRATO = C.ID_CONTRATO)");
  // Chooses the sum by contract type: 'FO' and 'DP' take the titles payable tied to the contract,
  // 'CL' the titles receivable, 'CG' the titles of the instalments, and any other type gives 0.
  // With liquidado true the payable side uses recorded payments, so funcaoPagar is ignored and may
  // be empty, while funcaoReceber is used in both cases. For example, with "VALOR_ABERTO" twice
  // and false, a 'CL' contract gets the sum of PKG_TITULO_RECEBER.VALOR_ABERTO over its
  // receivables at :DATA_BASE.
  auto porTipo = [&](const QString& funcaoPagar, const QString& funcaoReceber, bool liquidado) {
    const QString pagar = liquidado ? pagamentosContrato : somaPagarContrato.arg(funcaoPagar);
    const QString capital = liquidado ? pagamentosParcelas
                                      : QStringLiteral("NVL(%1, 0)").arg(SeTemParcelas(somaPagarParcelas.arg(funcaoPagar, kTitulosParcelas)));
    return QStringLiteral("CASE WHEN T.TIPO IN ('FO', 'DP') THEN %1 WHEN T.TIPO = 'CL' THEN %2 WHEN T.TIPO = 'CG' THEN %3 ELSE 0 END")
        .arg(pagar, somaReceber.arg(funcaoReceber), capital);
  };
  QStringList s;
  // The outer SELECT * makes the computed columns plain ones, so a condition or order added after
  // the closing bracket can name VALOR_ABERTO or FAVORECIDO_SACADO, which the inner WHERE could
  // not. A contract whose CODIGO_INDICE has no match drops out through the inner join, while a
  // missing client, supplier, account or bank only leaves NULLs. A type parameter of 0 compares
  // the column with itself and so lets all types through. For types under user permission only
  // users listed in TIPO_CONTRATO_USUARIO see the contracts; a flag that is neither 0 nor 1 hides
  // them.
  s << QStringLiteral("SELECT * FROM (")
    << QStringLiteral("SELECT /*PRG #3557*/ C.*,")
    << QStringLiteral("       I.DESCRICAO DESCRICAO_INDICE,")
    << QStringLiteral("       T.DESCRICAO DESCRICAO_TIPO_CONTRATO,")
    << QStringLiteral("       DECODE(T.TIPO, 'FO', 'Contrato a Pagar', 'CL', 'Contrato a Receber', 'DP', 'Despesas a Pagar', "
                      "'CG', 'Capital de Giro', 'Outros') DESC_TIPO_CONTRATO,")
    << QStringLiteral("       T.TIPO TIPO_CONTRATO,")
    << QStringLiteral("       L.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE,")
    << QStringLiteral("       F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,")
    << QStringLiteral("       DECODE(T.TIPO, 'FO', F.RAZAO_SOCIAL, 'DP', F.RAZAO_SOCIAL, 'CG', F.RAZAO_SOCIAL, L.RAZAO_SOCIAL) FAVORECIDO_SACADO,")
    << QStringLiteral("       %1 VALOR_LIQUIDADO,").arg(porTipo(QString(), QStringLiteral("VALOR_RECEBIDO"), true))
    << QStringLiteral("       %1 VALOR_ABERTO,").arg(porTipo(QStringLiteral("VALOR_ABERTO"), QStringLiteral("VALOR_ABERTO"), false))
    << QStringLiteral("       %1 VALOR_ATUALIZADO,").arg(porTipo(QStringLiteral("VALOR_ATUALIZADO"), QStringLiteral("VALOR_ATUALIZADO"), false))
    << QStringLiteral("       CC.CONTA CONTA, CC.DESCRICAO DESCRICAO_CONTA_CONTABIL,")
    << QStringLiteral("       TRIM(USER) USUARIO,")
    << QStringLiteral("       B.NOME CAPITAL_NOME_BANCO,")
    << QStringLiteral("       CCF.NUMERO_CONTA CAPITAL_NUMERO_CONTA,")
    << QStringLiteral("       'Agência: ' || A.CODIGO_AGENCIA || ' ' || CCF.NOME CAPITAL_NOME_CONTA_CORRENTE,")
    << QStringLiteral("       CASE WHEN T.TIPO = 'CG' THEN NVL(%1, 0) ELSE 0 END CAPITAL_VALOR_INICIAL,")
           .arg(SeTemParcelas(QStringLiteral("(SELECT SUM(Y.VALOR) FROM KOLVA_FIN.TITULO_PAGAR Y WHERE Y.SEQUENCIAL_TITULO_PAGAR IN %1)")
                                  .arg(kTitulosParcelas)))
    << QStringLiteral("       0 TOTAL_VALOR_PAGO, 0 TOTAL_VALOR_PAGO_JUROS, 0 TOTAL_VALOR_PAGO_GERAL, 0 TOTAL_VALOR_PENDENTE,")
    << QStringLiteral("       0 TOTAL_JUROS_APROPRIAR, 0 TOTAL_VALOR_PENDENTE_GERAL")
    << QStringLiteral("  FROM KOLVA_FIN.CONTRATO C")
    << QStringLiteral(" INNER JOIN KOLVA_FIN.TIPO_CONTRATO T ON T.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO")
    << QStringLiteral(" INNER JOIN KOLVA_FIN.INDICE I ON I.CODIGO_INDICE = C.CODIGO_INDICE")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.CLIENTE L ON L.CODIGO_CLIENTE = C.CODIGO_CLIENTE")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = C.CODIGO_FORNECEDOR")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CAPITAL_CODIGO_BANCO")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.CONTA_CORRENTE CCF ON CCF.SEQUENCIAL_CONTA_CORRENTE = C.CAPITAL_CONTA_CORRENTE")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CCF.SEQUENCIAL_AGENCIA")
    << QStringLiteral(" WHERE C.CODIGO_EMPRESA = :CODIGO_EMPRESA")
    << QStringLiteral("   AND C.DATA BETWEEN :DATA_INICIAL AND :DATA_FINAL")
    << QStringLiteral("   AND C.ID_TIPO_CONTRATO = DECODE(:ID_TIPO_CONTRATO, 0, C.ID_TIPO_CONTRATO, :ID_TIPO_CONTRATO)")
    << QStringLiteral("   AND ((T.UTILIZA_PERMISSAO_USUARIO = 1 AND EXISTS (SELECT 1 FROM KOLVA_FIN.TIPO_CONTRATO_USUARIO U")
    << QStringLiteral("          WHERE U.ID_TIPO_CONTRATO = T.ID_TIPO_CONTRATO AND U.USUARIO = TRIM(USER)))")
    << QStringLiteral("        OR T.UTILIZA_PERMISSAO_USUARIO = 0)")
    << QStringLiteral(" ORDER BY C.ID_CONTRATO")
    << QStringLiteral(")")
    << QStringLiteral("/* Clausula WHERE */")
    << QStringLiteral("/* Clausula ORDER BY */");
  return s.join(QLatin1Char('\n'));
}

TF_Contrato::TF_Contrato(ui::TComponent* AOwner) : TF_EntryGrid2(AOwner, QStringLiteral("F_Contrato")) {
  SetCaption(QStringLiteral("Contratos"));
  SetBorderStyle(ui::bsSizeable);
  resize(1000, 600);
  Panel_ToolBar->SetAlign(ui::alTop);
  Panel_ToolBar->SetBounds(0, 0, 1000, 42);
  ToolBar1->SetBounds(0, 0, 1000, 42);

  Q_Contrato = Make<db::TQuery>();
  Q_Contrato->Name = QStringLiteral("Q_Contrato");
  Q_Contrato->SQL.SetText(SqlContrato());
  // Posted rows stay in the cache until the updates are applied. The SELECT joins and computes, so
  // writing needs separate statements for the table CONTRATO.
  Q_Contrato->CachedUpdates = true;
  Upd_Contrato = Make<db::TUpdateSQL>();
  Upd_Contrato->Name = QStringLiteral("Upd_Contrato");
  // TRUNC drops the time from both dates. The search compares DATA with BETWEEN and a final date
  // without a time, so a contract kept as the 10th at 15:30 would be missed by a period ending on
  // the 10th. Columns that come from joins and sums, such as CONTA or VALOR_ABERTO, are left out;
  // a missing exchange value is stored as 0.
  Upd_Contrato->InsertSQL.SetText(QStringLiteral(
      "INSERT /*PRG #3557*/ INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, DESCRICAO, DATA, DATA_VENCIMENTO, VALOR, "
      "CODIGO_CLIENTE, CODIGO_FORNECEDOR, CODIGO_EMPRESA, CODIGO_INDICE, DATA_FECHAMENTO_CAMBIO, VALOR_FECHAMENTO_CAMBIO, "
      "CODIGO_CONTA_CONTABIL, GRUPO, COTA, DATA_CONTEMPLACAO, CAPITAL_CONTA_CORRENTE, CAPITAL_CODIGO_BANCO, CAPITAL_DATA_CREDITO, "
      "CAPITAL_TAXA, CAPITAL_JUROS, CAPITAL_PRAZO, CAPITAL_PARCELA, CAPITAL_VALOR_AMORTIZACAO, CAPITAL_JUROS_APROPRIAR, "
      "ID_PRODUTO_FINANCEIRO, PERCENTUAL_CDI, SPREAD, NUMERO_CONTRATO_BANCO, OBSERVACAO_CONTRATO, VENCIMENTO_1A_PARCELA)\n"
      "VALUES (:ID_CONTRATO, :ID_TIPO_CONTRATO, :DESCRICAO, TRUNC(:DATA), TRUNC(:DATA_VENCIMENTO), :VALOR, "
      ":CODIGO_CLIENTE, :CODIGO_FORNECEDOR, :CODIGO_EMPRESA, :CODIGO_INDICE, :DATA_FECHAMENTO_CAMBIO, nvl(:VALOR_FECHAMENTO_CAMBIO,0), "
      ":CODIGO_CONTA_CONTABIL, :GRUPO, :COTA, :DATA_CONTEMPLACAO, :CAPITAL_CONTA_CORRENTE, :CAPITAL_CODIGO_BANCO, :CAPITAL_DATA_CREDITO, "
      ":CAPITAL_TAXA, :CAPITAL_JUROS, :CAPITAL_PRAZO, :CAPITAL_PARCELA, :CAPITAL_VALOR_AMORTIZACAO, :CAPITAL_JUROS_APROPRIAR, "
      ":ID_PRODUTO_FINANCEIRO, :PERCENTUAL_CDI, :SPREAD, :NUMERO_CONTRATO_BANCO, :OBSERVACAO_CONTRATO, :VENCIMENTO_1A_PARCELA)"));
  // ID_TIPO_CONTRATO is not among the columns set, so a saved contract keeps the type it was
  // inserted with. :OLD_ID_CONTRATO is the key as it was read, so the row is found by its stored
  // key. A column added to CONTRATO has to be added both here and to the insert to be saved.
  Upd_Contrato->ModifySQL.SetText(QStringLiteral(
      "UPDATE /*PRG #3557*/ KOLVA_FIN.CONTRATO SET DESCRICAO = :DESCRICAO, DATA = TRUNC(:DATA), "
      "DATA_VENCIMENTO = TRUNC(:DATA_VENCIMENTO), VALOR = :VALOR, CODIGO_CLIENTE = :CODIGO_CLIENTE, "
      "CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR, CODIGO_EMPRESA = :CODIGO_EMPRESA, CODIGO_INDICE = :CODIGO_INDICE, "
      "DATA_FECHAMENTO_CAMBIO = :DATA_FECHAMENTO_CAMBIO, VALOR_FECHAMENTO_CAMBIO = nvl(:VALOR_FECHAMENTO_CAMBIO,0), "
      "CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL, GRUPO = :GRUPO, COTA = :COTA, DATA_CONTEMPLACAO = :DATA_CONTEMPLACAO, "
      "CAPITAL_CONTA_CORRENTE = :CAPITAL_CONTA_CORRENTE, CAPITAL_CODIGO_BANCO = :CAPITAL_CODIGO_BANCO, "
      "CAPITAL_DATA_CREDITO = :CAPITAL_DATA_CREDITO, CAPITAL_TAXA = :CAPITAL_TAXA, CAPITAL_JUROS = :CAPITAL_JUROS, "
      "CAPITAL_PRAZO = :CAPITAL_PRAZO, CAPITAL_PARCELA = :CAPITAL_PARCELA, CAPITAL_VALOR_AMORTIZACAO = :CAPITAL_VALOR_AMORTIZACAO, "
      "CAPITAL_JUROS_APROPRIAR = :CAPITAL_JUROS_APROPRIAR, ID_PRODUTO_FINANCEIRO = :ID_PRODUTO_FINANCEIRO, "
      "PERCENTUAL_CDI = :PERCENTUAL_CDI, SPREAD = :SPREAD, NUMERO_CONTRATO_BANCO = :NUMERO_CONTRATO_BANCO, "
      "OBSERVACAO_CONTRATO = :OBSERVACAO_CONTRATO, VENCIMENTO_1A_PARCELA = :VENCIMENTO_1A_PARCELA\n"
      "WHERE ID_CONTRATO = :OLD_ID_CONTRATO"));
  Upd_Contrato->DeleteSQL.SetText(QStringLiteral("DELETE /*PRG #3557*/ FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = :OLD_ID_CONTRATO"));
  Upd_Contrato->DataSet = Q_Contrato;
  Q_Contrato->UpdateObject = Upd_Contrato;
  // These handlers hang on Q_Contrato itself, so they also run when the contract window inserts or
  // posts through it.
  Q_Contrato->AfterOpen = [this](db::TDataSet& d) { Q_ContratoAfterOpen(d); };
  Q_Contrato->AfterInsert = [this](db::TDataSet& d) { Q_ContratoAfterInsert(d); };
  Q_Contrato->BeforePost = [this](db::TDataSet& d) { Q_ContratoBeforePost(d); };
  DS_Contrato = Make<db::TDataSource>(Q_Contrato);
  DS_Contrato->Name = QStringLiteral("DS_Contrato");

  Q_Empresa = Make<db::TQuery>();
  Q_Empresa->Name = QStringLiteral("Q_Empresa");
  // FM09 pads the code to two digits without a leading blank: company 3 shows as "(03) " and its
  // name. ORDER BY 2 sorts on that composed text, which for codes of up to two digits is the order
  // of the codes, (03) before (12). Companies for which PERMISSAO_EMPRESA does not give 1 are not
  // offered.
  Q_Empresa->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #3557*/ codigo_empresa, '(' || TO_CHAR(codigo_empresa, 'FM09') || ') ' || razao_social razao_social\n"
      "FROM KOLVA_FIS.EMPRESA WHERE KOLVA.PERMISSAO_EMPRESA(codigo_empresa) = 1 ORDER BY 2"));
  DS_Empresa = Make<db::TDataSource>(Q_Empresa);
  Q_Relatorio = Make<db::TQuery>();
  Q_Relatorio->Name = QStringLiteral("Q_Relatorio");

  // The printed listing: A4 portrait over Q_Relatorio.
  ppReport1 = std::make_unique<rpt::TReport>();
  rpt::TReport& r = *ppReport1;
  r.Name = QStringLiteral("ppReport1");
  r.Title = QStringLiteral("Contrato");
  r.DataSet = Q_Relatorio;
  r.BeforePrint = [this](rpt::TReport& rep) { ppReport1BeforePrint(rep); };
  {
    rpt::TReportBand* h = r.PageHeaderBand();
    h->Height = 120;
    auto* logo = h->AddImage(0, 0, 90, 45);
    logo->Name = QStringLiteral("ppImage1");
    auto* titulo = h->AddLabel(QStringLiteral("Contrato"), 300, 4);
    titulo->SetFontSize(14);
    titulo->SetBold(true);
    h->AddLabel(QStringLiteral("Empresa:"), 100, 30);
    // The empty labels are filled in ppReport1BeforePrint, which finds them by these names and
    // uses the result without a test, so a name changed here has to be changed there too.
    h->AddLabel(QString(), 160, 30)->Name = QStringLiteral("lblEmpresa");
    h->AddLabel(QStringLiteral("Data Base:"), 100, 48);
    h->AddLabel(QString(), 170, 48)->Name = QStringLiteral("lblDataBase");
    h->AddLabel(QStringLiteral("Período:"), 400, 48);
    h->AddLabel(QString(), 460, 48)->Name = QStringLiteral("lblDataInicial");
    h->AddLabel(QStringLiteral("a"), 540, 48);
    h->AddLabel(QString(), 555, 48)->Name = QStringLiteral("lblDataFinal");
    // Each column of the two detail lines has its own room, the headings over their columns (the money
    // columns right-aligned), so no text runs into the next.
    const struct {
      const char* texto;
      const char* campo;
      // Each column starts 4 units after the previous one ends: Valor runs from 408 to 478 and
      // Liquidado begins at 482, the last one ending at 718. Widening a column means moving all
      // those to its right.
      double x, w;
      bool dinheiro;
    } linha1[] = {{"Contrato", "ID_CONTRATO", 0, 50, false},
                  {"Tipo", "ID_TIPO_CONTRATO", 54, 26, false},
                  {"Data", "DATA", 84, 58, false},
                  {"Vencimento", "DATA_VENCIMENTO", 146, 64, false},
                  {"Favorecido", "FAVORECIDO_SACADO", 214, 190, false},
                  {"Valor", "VALOR", 408, 70, true},
                  {"Liquidado", "VALOR_LIQUIDADO", 482, 70, true},
                  {"Em Aberto", "VALOR_ABERTO", 556, 70, true},
                  {"Valor Atualizado", "VALOR_ATUALIZADO", 630, 88, true}},
      linha2[] = {{"Grupo", "GRUPO", 0, 50, false},
                  {"Cota", "COTA", 54, 60, false},
                  {"Descrição", "DESCRICAO_TIPO_CONTRATO", 118, 296, false},
                  {"Data Contemplação", "DATA_CONTEMPLACAO", 418, 140, false}};
    rpt::TReportBand* d = r.DetailBand();
    d->Height = 36;
    // Headings and values in 8 points, so that the nine columns and the widest sums fit the sheet.
    auto coluna = [&](const auto& c, double yCabecalho, double yDetalhe) {
      // The headings hold accented letters and so are decoded as UTF-8; the field names are plain
      // ASCII, for which Latin-1 is enough.
      auto* l = h->AddLabel(QString::fromUtf8(c.texto), c.x, yCabecalho);
      l->SetBold(true);
      l->SetFontSize(8);
      l->AutoSize = false;
      l->Width = c.w;
      auto* t = d->AddDBText(QString::fromLatin1(c.campo), c.x, yDetalhe, c.w);
      t->AutoSize = false;
      t->SetFontSize(8);
      if (c.dinheiro) {
        l->Alignment = rpt::TAlignment::taRightJustify;
        // The format is set on the report's text because the field formats of Q_ContratoAfterOpen
        // belong to Q_Contrato; Q_Relatorio has no such handler.
        t->DisplayFormat = QStringLiteral("#,##0.00");
        t->Alignment = rpt::TAlignment::taRightJustify;
      }
    };
    for (const auto& c : linha1) coluna(c, 76, 2);
    for (const auto& c : linha2) coluna(c, 94, 18);
    rpt::TReportBand* sum = r.SummaryBand();
    sum->Height = 24;
    // The totals repeat the position and width of the two columns in linha1 (556 and 70, 630 and
    // 88), so they stand under their figures; the numbers have to be changed in both places.
    for (const auto& [campo, x, w] : {std::tuple{"VALOR_ABERTO", 556.0, 70.0}, std::tuple{"VALOR_ATUALIZADO", 630.0, 88.0}}) {
      auto* c = sum->Add<rpt::TRDBCalc>();
      c->DataField = QString::fromLatin1(campo);
      c->DisplayFormat = QStringLiteral("#,##0.00");
      c->AutoSize = false;
      c->Alignment = rpt::TAlignment::taRightJustify;
      c->SetFontSize(8);
      c->SetBounds(x, 4, w, 17);
    }
    rpt::TReportBand* rod = r.PageFooterBand();
    rod->Height = 22;
    auto* emissao = rod->AddSysData(rpt::TSysDataType::sdDateTime, 0, 2);
    emissao->Caption = QStringLiteral("Emissão: ");
    rod->AddLabel(QStringLiteral("Usuário:"), 300, 2);
    rod->AddDBText(QStringLiteral("USUARIO"), 350, 2, 120);
  }

  // Tool bar: the base's New, Edit, Delete, Filter, Print and Exit, with the search after Delete.
  b_Localiza = new ui::TSpeedButton(ToolBar1, QStringLiteral("b_Localiza"), QStringLiteral("&Localiza"));
  b_Localiza->SetHint(QStringLiteral("Filtra os dados"));
  b_Localiza->OnClick = [this](ui::TObject* s) { b_LocalizaClick(s); };
  PosicionaBotoes();

  // Search panel.
  Panel_Pesquisa = new ui::TPanel(this, QStringLiteral("Panel_Pesquisa"));
  Panel_Pesquisa->SetAlign(ui::alTop);
  Panel_Pesquisa->SetBounds(0, 44, 1000, 56);
  (new ui::TLabel(Panel_Pesquisa, QStringLiteral("Label1"), QStringLiteral("Empresa")))->SetBounds(8, 4, 60, 16);
  DBLookupComboBox1 = new ui::TDBLookupComboBox(Panel_Pesquisa, QStringLiteral("DBLookupComboBox1"));
  DBLookupComboBox1->KeyField = QStringLiteral("CODIGO_EMPRESA");
  DBLookupComboBox1->ListField = QStringLiteral("RAZAO_SOCIAL");
  DBLookupComboBox1->SetListSource(DS_Empresa);
  DBLookupComboBox1->SetBounds(8, 24, 300, 24);
  DBLookupComboBox1->OnClick = [this](ui::TObject* s) { DBLookupComboBox1Click(s); };
  auto* l2 = new ui::TLabel(Panel_Pesquisa, QStringLiteral("Label2"), QStringLiteral("Tipo Contrato"));
  l2->SetBounds(316, 4, 90, 16);
  EdtTipoContrato = new ui::TEdit(Panel_Pesquisa, QStringLiteral("EdtTipoContrato"));
  EdtTipoContrato->SetText(QStringLiteral("0"));
  EdtTipoContrato->SetBounds(316, 24, 60, 24);
  bt_Tipo_Contrato = new ui::TSpeedButton(Panel_Pesquisa, QStringLiteral("bt_Tipo_Contrato"));
  bt_Tipo_Contrato->SetCaption(QStringLiteral("..."));
  bt_Tipo_Contrato->SetBounds(378, 24, 24, 24);
  bt_Tipo_Contrato->OnClick = [this](ui::TObject* s) { bt_Tipo_ContratoClick(s); };
  EdtTipoContrato->SetLookupButton(bt_Tipo_Contrato);
  EdtTipoContrato->OnExit = [this](ui::TObject* s) { EdtTipoContratoExit(s); };
  Label4 = new ui::TLabel(Panel_Pesquisa, QStringLiteral("Label4"), QStringLiteral("<Todos>"));
  Label4->SetBounds(406, 28, 180, 16);
  auto* l3 = new ui::TLabel(Panel_Pesquisa, QStringLiteral("Label3"), QStringLiteral("Período Abertura"));
  l3->SetBounds(590, 4, 120, 16);
  edtDataInicial = new ui::TDateEdit(Panel_Pesquisa, QStringLiteral("edtDataInicial"));
  edtDataInicial->SetBounds(590, 24, 100, 24);
  edtDataFinal = new ui::TDateEdit(Panel_Pesquisa, QStringLiteral("edtDataFinal"));
  edtDataFinal->SetBounds(694, 24, 100, 24);
  auto* l5 = new ui::TLabel(Panel_Pesquisa, QStringLiteral("Label5"), QStringLiteral("Data Base"));
  l5->SetBounds(800, 4, 80, 16);
  edtDataBase = new ui::TDateEdit(Panel_Pesquisa, QStringLiteral("edtDataBase"));
  edtDataBase->SetBounds(800, 24, 100, 24);

  // The grid: read-only.
  DTVReceber = new ui::TDBGrid(this, QStringLiteral("DTVReceber"));
  DTVReceber->SetAlign(ui::alClient);
  DTVReceber->SetDataSource(DS_Contrato);
  DTVReceber->SetReadOnly(true);
  DTVReceber->SetPopupMenu(PopupMenu1);
  auto& cols = DTVReceber->Columns();
  cols.Add(QStringLiteral("ID_CONTRATO"), QStringLiteral("Contrato"), 70);
  cols.Add(QStringLiteral("DESC_TIPO_CONTRATO"), QStringLiteral("Tipo"), 120);
  cols.Add(QStringLiteral("DESCRICAO_TIPO_CONTRATO"), QStringLiteral("Descrição"), 160);
  cols.Add(QStringLiteral("DATA"), QStringLiteral("Data"), 80);
  cols.Add(QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), 80);
  cols.Add(QStringLiteral("FAVORECIDO_SACADO"), QStringLiteral("Favorecido/Sacado"), 200);
  cols.Add(QStringLiteral("VALOR"), QStringLiteral("Valor"), 90);
  cols.Add(QStringLiteral("VALOR_LIQUIDADO"), QStringLiteral("Liquidado"), 90);
  auto* aberto = cols.Add(QStringLiteral("VALOR_ABERTO"), QStringLiteral("Em Aberto"), 90);
  auto* atualizado = cols.Add(QStringLiteral("VALOR_ATUALIZADO"), QStringLiteral("Valor Atualizado"), 90);
  for (ui::TColumn* c : {aberto, atualizado}) {
    c->FooterKind = ui::TColumn::skSum;
    c->FooterFormat = QStringLiteral(",0.00");
  }
  DTVReceber->SetShowFooter(true);
  DTVReceber->OnTitleClick = [this](ui::TColumn* c) { DTVReceberColumnHeaderClick(c); };
  DTVReceber->OnDblClick = [this](ui::TObject*) { B_Altera->Click(); };
}

TF_Contrato::~TF_Contrato() {
  // Freed by a plain delete: the list's own destroy step still runs, once.
  BeforeDestruction();
  if (F_Contrato == this) F_Contrato = nullptr;
}

void TF_Contrato::PosicionaBotoes() { BarraBotoes({B_Novo, B_Altera, B_Exclui, b_Localiza, B_Filtro, B_Print, B_Sair}); }

// b_LocalizaClick closes and opens MainTable but fills the parameters of Q_Contrato, so the two
// must be the same query.
void TF_Contrato::FormCreate(ui::TObject*) { MainTable = Q_Contrato; }

// The contract window is made the first time the list needs it (New, Edit, Delete): a list that is
// only looked at does not build it, nor keep its controls bound to the rows as they are read.
TF_Contrato_Detalhe& TF_Contrato::Janela() {
  // The application owns the window, not the list, so FormDestroy has to delete it. The global is
  // set on each call, so that it refers to this list's window even if it was changed in between.
  if (!Detalhe) Detalhe = ui::Create<TF_Contrato_Detalhe>(&ui::Application(), this);
  F_Contrato_Detalhe = Detalhe;
  return *Detalhe;
}

void TF_Contrato::FormShow(ui::TObject* Sender) {
  // The search panel first: current company, 365 days up to the server's date, so that the base's
  // first opening of the list is the search itself.
  Q_Empresa->Close();
  Q_Empresa->Open();
  DBLookupComboBox1->RefreshList();
  DBLookupComboBox1->SetKeyValue(EmpresaAtual());
  p_ordenacao.clear();
  // The date comes from the server, so a wrong clock on the workstation does not shift the period.
  // floor drops the time of day: 45000.75 becomes 45000, and the period runs from 44635 to 45000.
  const rtl::TDateTime servidor = std::floor(DataHoraServidor());
  edtDataInicial->SetDate(servidor - 365);
  edtDataFinal->SetDate(servidor);
  edtDataBase->SetDate(servidor);
  Q_Contrato->Close();
  ParametrosPesquisa(*Q_Contrato);
  // Rights, the states of New, Edit and Delete, the list opened.
  TF_EntryGrid2::FormShow(Sender);
  SetWindowState(ui::wsMaximized);
  PosicionaBotoes();
}

void TF_Contrato::FormClose(ui::TObject*, ui::TCloseAction& Action) { Action = ui::caFree; }

void TF_Contrato::FormDestroy(ui::TObject* Sender) {
  TF_EntryGrid2::FormDestroy(Sender);
  // The contract window goes with the list; its global then refers to no window.
  if (TF_Contrato_Detalhe* d = Detalhe) {
    // Detalhe is emptied before the delete, so that anything running while the contract window
    // goes down, such as the test in Q_ContratoBeforePost, finds no window instead of one half
    // gone.
    Detalhe = nullptr;
    if (F_Contrato_Detalhe == d) F_Contrato_Detalhe = nullptr;
    delete d;
  }
}

// Copies the search panel into a query that runs SqlContrato's text; the callers close the query
// first and open it afterwards. With no company chosen the parameter is NULL, and as
// CODIGO_EMPRESA = NULL is never true, the search returns no rows. An empty type counts as 0,
// which means all types.
void TF_Contrato::ParametrosPesquisa(db::TQuery& q) {
  const rtl::Variant empresa = DBLookupComboBox1->KeyValue();
  if (empresa.isNull()) q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).Clear();
  else q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(empresa.toInt());
  q.ParamByName(QStringLiteral("DATA_INICIAL")).SetAsDateTime(edtDataInicial->Date());
  q.ParamByName(QStringLiteral("DATA_FINAL")).SetAsDateTime(edtDataFinal->Date());
  q.ParamByName(QStringLiteral("DATA_BASE")).SetAsDateTime(edtDataBase->Date());
  const QString tipo = EdtTipoContrato->Text().trimmed();
  q.ParamByName(QStringLiteral("ID_TIPO_CONTRATO")).SetAsFloat(tipo.isEmpty() ? 0.0 : rtl::StrToFloat(tipo));
}

void TF_Contrato::b_LocalizaClick(ui::TObject*) {
  MainTable->Close();
  ParametrosPesquisa(*Q_Contrato);
  MainTable->Open();
}

void TF_Contrato::DBLookupComboBox1Click(ui::TObject* Sender) { b_LocalizaClick(Sender); }

void TF_Contrato::bt_Tipo_ContratoClick(ui::TObject*) {
  if (!F_PesquisaGlobal) return;
  if (EdtTipoContrato->CanFocus()) EdtTipoContrato->SetFocus();
  F_PesquisaGlobal->Query.Close();
  F_PesquisaGlobal->Query.SQL.SetText(QStringLiteral(
      "SELECT * FROM (\n"
      "SELECT t.Descricao \"Descrição\", t.id_tipo_contrato \"Código\" FROM KOLVA_FIN.Tipo_Contrato t\n"
      " WHERE ((t.utiliza_permissao_usuario = 1 AND EXISTS (SELECT 1 FROM kolva_fin.tipo_contrato_usuario u\n"
      "          WHERE u.id_tipo_contrato = t.id_tipo_contrato AND u.usuario = trim(user)))\n"
      "        OR t.utiliza_permissao_usuario = 0)\n"
      "union all \n"
      "SELECT '<Todos>' \"Descrição\", 0 \"Código\" FROM DUAL\n"
      ") WHERE \"Descrição\" like :wordsearch"));
  F_PesquisaGlobal->ResultField = 2;
  F_PesquisaGlobal->WordSearch = true;
  rtl::Variant codigo;
  F_PesquisaGlobal->Open(codigo);
  if (!codigo.isNull()) {
    EdtTipoContrato->SetText(codigo.toString());
    EdtTipoContratoExit(EdtTipoContrato);
  }
}

// Shows the description of the typed code and does not search. Empty and "0" both mean all types
// and need no look-up. The look-up button calls this by hand after it has set the text.
void TF_Contrato::EdtTipoContratoExit(ui::TObject*) {
  const QString t = EdtTipoContrato->Text().trimmed();
  if (t.isEmpty() || t == QStringLiteral("0")) {
    Label4->SetCaption(QStringLiteral("Todos"));
    return;
  }
  Label4->SetCaption(BuscaValor(QStringLiteral("KOLVA_FIN.Tipo_Contrato"), QStringLiteral("DESCRICAO"),
                                QStringLiteral("id_tipo_contrato"), QString(), rtl::Variant(t))
                         .toString());
}

// Remembers the clicked column for the listing. ordenacao 0 tells PreparaRelatorio to sort by that
// column; the filter button puts it to 1, and the later of the two actions wins. With no column
// the name is empty, which means ID_CONTRATO.
void TF_Contrato::DTVReceberColumnHeaderClick(ui::TColumn* Column) {
  ordenacao = 0;
  p_ordenacao = Column ? Column->FieldName : QString();
}

// Runs after each opening and sets how the fields are shown. FindField is used with a test, so a
// column taken out of the SELECT is passed over. Only the display changes: 1234.567 shows with two
// decimals, while the field keeps its value.
void TF_Contrato::Q_ContratoAfterOpen(db::TDataSet& d) {
  static const char* dinheiro[] = {"VALOR", "VALOR_LIQUIDADO", "VALOR_ABERTO", "VALOR_ATUALIZADO", "CAPITAL_TAXA",
                                   "CAPITAL_JUROS", "CAPITAL_VALOR_AMORTIZACAO", "CAPITAL_PARCELA",
                                   "CAPITAL_JUROS_APROPRIAR", "CAPITAL_VALOR_INICIAL", "PERCENTUAL_CDI", "SPREAD",
                                   "TOTAL_VALOR_PAGO", "TOTAL_VALOR_PAGO_JUROS", "TOTAL_VALOR_PAGO_GERAL",
                                   "TOTAL_VALOR_PENDENTE", "TOTAL_JUROS_APROPRIAR", "TOTAL_VALOR_PENDENTE_GERAL"};
  for (const char* f : dinheiro)
    if (db::TField* campo = d.FindField(QString::fromLatin1(f))) campo->DisplayFormat = QStringLiteral(",0.00");
  if (db::TField* campo = d.FindField(QStringLiteral("VALOR_FECHAMENTO_CAMBIO")))
    campo->DisplayFormat = QStringLiteral(",0.0000");
}

// Gives a new row its key and defaults. The number is drawn when the row is inserted and not when
// it is saved, so the key is known while the contract is still being filled in; a contract given
// up leaves a gap in the sequence. The same number, as text, is the first proposal for
// NUMERO_CONTRATO_BANCO.
void TF_Contrato::Q_ContratoAfterInsert(db::TDataSet& d) {
  const double id = ProximaSequencia(QStringLiteral("KOLVA_FIN.SQ_CONTRATO"));
  d.FieldByName(QStringLiteral("ID_CONTRATO")).SetAsFloat(id);
  d.FieldByName(QStringLiteral("NUMERO_CONTRATO_BANCO")).SetAsString(rtl::FloatToStr(id));
  d.FieldByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(DBLookupComboBox1->KeyValue());
  d.FieldByName(QStringLiteral("VALOR_LIQUIDADO")).SetAsFloat(0);
  d.FieldByName(QStringLiteral("VALOR_ABERTO")).SetAsFloat(0);
  // The index has to be set, since the list reads INDICE through an inner join and a contract
  // without one would not show. DESCRICAO_INDICE comes from that join, so for the new row it is
  // set by hand to go with code 1.
  d.FieldByName(QStringLiteral("CODIGO_INDICE")).SetAsInteger(1);
  d.FieldByName(QStringLiteral("DESCRICAO_INDICE")).SetAsString(QStringLiteral("Real"));
  d.FieldByName(QStringLiteral("CAPITAL_TAXA")).SetAsFloat(0);
  d.FieldByName(QStringLiteral("CAPITAL_JUROS")).SetAsFloat(0);
  d.FieldByName(QStringLiteral("CAPITAL_JUROS_APROPRIAR")).SetAsFloat(0);
}

void TF_Contrato::B_NovoClick(ui::TObject*) {
  Janela().NovoRegistro(Q_Contrato);
  ProcuraDeNovo();
}

void TF_Contrato::B_AlteraClick(ui::TObject* Sender) {
  TF_EntryGrid2::B_AlteraClick(Sender);
  Janela().AlteraRegistro(Q_Contrato);
  ProcuraDeNovo();
}

// Once the contract window is closed the list searches again with the same period, type and filter,
// so that what was saved there (the contract, its titles) shows in its place with the values and
// totals the search computes, and stays the current row.
void TF_Contrato::ProcuraDeNovo() {
  // The search closes and reopens Q_Contrato, so it is left out while a row is still being edited
  // or changes wait in the cache, as these are to survive.
  if (!Q_Contrato->Active() || Q_Contrato->State() != db::TDataSetState::dsBrowse || Q_Contrato->UpdatesPending()) return;
  // The key is taken before the search, because reopening loses the current row. A contract that
  // no longer meets the search, say with its date moved out of the period, is not found, and the
  // list then stays where the opening put it.
  const rtl::Variant contrato = Q_Contrato->IsEmpty() ? rtl::Variant() : Q_Contrato->FieldValue(QStringLiteral("ID_CONTRATO"));
  b_LocalizaClick(this);
  if (!contrato.isNull()) Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {contrato});
}

void TF_Contrato::B_ExcluiClick(ui::TObject* Sender) {
  TF_EntryGrid2::B_ExcluiClick(Sender);
  // The titles have to be read before the two queries are tested. Janela also makes sure that
  // Detalhe exists, so the next line can use it directly; TemTitulosParcelas goes to the database
  // only when both queries are empty.
  Janela().AbreTitulos();
  if (!Detalhe->Q_Pagar->IsEmpty() || !Detalhe->Q_Receber->IsEmpty() || TemTitulosParcelas()) {
    ui::MessageDlg(QStringLiteral("Não é possível excluir este contrato, pois existem títulos cadastrados para ele."),
                   ui::mtError, ui::mbOK);
    return;
  }
  Janela().ExcluiContrato(Q_Contrato);
}

// A working-capital contract's titles payable hang on its instalment schedule, not on the contract's
// key: deleting the contract would leave the instalments and their titles without a contract.
bool TF_Contrato::TemTitulosParcelas() const {
  // A query of its own leaves those of the contract window untouched. The inner join counts only
  // instalments that have a title: a contract with 12 instalments and no titles gives 0, and its
  // instalments alone do not hold up the deletion.
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #3557*/ COUNT(*) FROM KOLVA_FIN.CONTRATO_PARCELAS CP INNER JOIN KOLVA_FIN.TITULO_PAGAR TP "
      "ON TP.SEQUENCIAL_TITULO_PAGAR = CP.SEQUENCIAL_TITULO_PAGAR WHERE CP.ID_CONTRATO = :ID_CONTRATO"));
  q.ParamByName(QStringLiteral("ID_CONTRATO")).SetValue(Q_Contrato->FieldValue(QStringLiteral("ID_CONTRATO")));
  q.Open();
  return q.Fields(0).AsInteger() > 0;
}

void TF_Contrato::B_FiltroClick(ui::TObject* Sender) {
  TF_EntryGrid2::B_FiltroClick(Sender);
  ordenacao = 1;
}

// Fills Q_Relatorio with the list's text as it stands at the time and with the panel's present
// values; the grid's rows are not used. With ordenacao 0 the text is wrapped in another SELECT to
// be sorted: after a click on the Vencimento heading it ends in "Order by DATA_VENCIMENTO", with
// no column chosen in "Order by ID_CONTRATO". With 1 the text runs without that wrapping.
void TF_Contrato::PreparaRelatorio() {
  Q_Relatorio->Close();
  QString sql = Q_Contrato->SQL.Text();
  if (ordenacao == 0)
    sql = QStringLiteral("Select * from ( ") + sql + QStringLiteral("\n ) Order by ") +
          (p_ordenacao.isEmpty() ? QStringLiteral("ID_CONTRATO") : p_ordenacao);
  Q_Relatorio->SQL.SetText(sql);
  ParametrosPesquisa(*Q_Relatorio);
  Q_Relatorio->Open();
}

void TF_Contrato::ppReport1BeforePrint(rpt::TReport& r) {
  r.Find<rpt::TRLabel>(QStringLiteral("lblEmpresa"))->Caption = DBLookupComboBox1->Text();
  r.Find<rpt::TRLabel>(QStringLiteral("lblDataBase"))->Caption = edtDataBase->Text();
  r.Find<rpt::TRLabel>(QStringLiteral("lblDataInicial"))->Caption = edtDataInicial->Text();
  r.Find<rpt::TRLabel>(QStringLiteral("lblDataFinal"))->Caption = edtDataFinal->Text();
  auto* logo = r.Find<rpt::TRImage>(QStringLiteral("ppImage1"));
  // The picture is loaded only while the image is empty, so later prints from the same window use
  // the one already there.
  if (logo && logo->Visible && logo->Empty()) {
    try {
      if (auto imagem = LogotipoEmpresa()) logo->Picture = *imagem;
    } catch (...) {
      // a logo that cannot be read is left out
    }
  }
}

// The data is prepared first, so a failing query stops before a preview exists. Execute may throw,
// and the preview is deleted on both ways out; ppReport1 stays with the window for the next print.
void TF_Contrato::B_PrintClick(ui::TObject*) {
  PreparaRelatorio();
  ppReport1->DeviceType = rpt::TDeviceType::dtScreen;
  TF_Preview* preview = ui::Create<TF_Preview>(this);
  try {
    preview->Execute(*ppReport1);
  } catch (...) {
    delete preview;
    throw;
  }
  delete preview;
}

// Checks and completes a contract before its row is posted. Values that can be worked out are
// filled in, and failed checks are reported through ErroAborta. The type rules go by tipoContrato,
// not by the row's TIPO_CONTRATO, so that member must hold the type's code before the post.
void TF_Contrato::Q_ContratoBeforePost(db::TDataSet& d) {
  auto campo = [&](const char* nome) -> db::TField& { return d.FieldByName(QString::fromLatin1(nome)); };
  // Text of blanks counts as empty, as a NULL does; a 0 does not.
  auto vazio = [&](const char* nome) {
    const db::TField& f = campo(nome);
    return f.IsNull() || f.AsString().trimmed().isEmpty();
  };
  // 1. Settled and open values of the contract (without a base date).
  {
    db::TQuery q;
    // Neither value is in the statements of Upd_Contrato, so both serve the display only. 'FO'
    // sums the payables tied to the contract and 'CL' the receivables; the other types get 0 here,
    // and the list's next search computes them by its own rules.
    q.SQL.SetText(QStringLiteral(
        "SELECT /*PRG #3557*/ CASE WHEN T.TIPO = 'FO' THEN NVL((SELECT SUM(P.valor_liquido) FROM kolva_fin.pagamento_titulo P, "
        "kolva_fin.titulo_pagar TP WHERE P.sequencial_titulo_pagar = TP.sequencial_titulo_pagar AND TP.id_contrato = C.id_contrato), 0)\n"
        "  WHEN T.TIPO = 'CL' THEN (SELECT SUM(kolva_fin.valor_recebido(TR.sequencial_titulo_receber)) FROM kolva_fin.titulo_receber TR "
        "WHERE TR.id_contrato = C.id_contrato) ELSE 0 END VALOR_LIQUIDADO,\n"
        "  CASE WHEN T.TIPO = 'FO' THEN (SELECT SUM(kolva_fin.pkg_titulo_pagar.valor_aberto(TP.sequencial_titulo_pagar)) "
        "FROM kolva_fin.titulo_pagar TP WHERE TP.id_contrato = C.id_contrato)\n"
        "  WHEN T.TIPO = 'CL' THEN (SELECT SUM(kolva_fin.pkg_titulo_receber.valor_aberto(TR.sequencial_titulo_receber)) "
        "FROM kolva_fin.titulo_receber TR WHERE TR.id_contrato = C.id_contrato) ELSE 0 END VALOR_ABERTO\n"
        "  FROM KOLVA_FIN.CONTRATO C INNER JOIN KOLVA_FIN.TIPO_CONTRATO T ON T.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO\n"
        " WHERE C.ID_CONTRATO = :ID_CONTRATO"));
    q.ParamByName(QStringLiteral("ID_CONTRATO")).SetValue(campo("ID_CONTRATO").Value());
    q.Open();
    // A contract not yet written has no titles: 0 and 0.
    campo("VALOR_LIQUIDADO").SetValue(q.IsEmpty() ? rtl::Variant(0.0) : q.Fields(0).Value());
    campo("VALOR_ABERTO").SetValue(q.IsEmpty() ? rtl::Variant(0.0) : q.Fields(1).Value());
  }
  // 2. The ledger account of the contract's company or one of its branches.
  {
    db::TQuery q;
    // CONTA holds the account's number, while the table stores the account's key, looked up here
    // at each post. An account fits if it belongs to the contract's company or to a company that
    // has the contract's company in FILIAL as codigo_empresa_filial. It must also be active and
    // have no child accounts.
    q.SQL.SetText(QStringLiteral(
        " Select /*PRG #3557*/ cc.Codigo_Conta_Contabil, cc.ativa, kolva_fis.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) possui_filhos "
        " FROM KOLVA_FIS.Conta_Contabil cc  \n"
        " WHERE cc.conta = :conta AND (cc.codigo_empresa = :codigo_empresa OR cc.codigo_empresa IN "
        "(SELECT f.codigo_empresa FROM kolva_fis.filial f WHERE f.codigo_empresa_filial = :codigo_empresa))"));
    q.ParamByName(QStringLiteral("conta")).SetAsString(campo("CONTA").AsString());
    q.ParamByName(QStringLiteral("codigo_empresa")).SetValue(campo("CODIGO_EMPRESA").Value());
    q.Open();
    if (!q.IsEmpty()) {
      if (q.FieldByName(QStringLiteral("ativa")).AsInteger() == 0) ErroAborta(QStringLiteral("A conta contábil não está ativa !"));
      if (q.FieldByName(QStringLiteral("possui_filhos")).AsInteger() > 0)
        ErroAborta(QStringLiteral("A conta contábil não é do último nível !"));
      campo("CODIGO_CONTA_CONTABIL").SetValue(q.FieldByName(QStringLiteral("Codigo_Conta_Contabil")).Value());
    } else {
      // An unknown or empty number does not stop the post: the key is emptied, so the contract
      // does not keep that of an earlier account.
      campo("CODIGO_CONTA_CONTABIL").Clear();
    }
  }
  // 3-5. Type, parties, contract date.
  if (vazio("ID_TIPO_CONTRATO")) ErroAborta(QStringLiteral("O Campo \"Tipo\" deve ser preenchido!"));
  // A supplier is required of each type but 'CL' and 'CG', so of 'FO' and 'DP' too; only 'CL'
  // requires a client.
  if (tipoContrato != QStringLiteral("CL") && tipoContrato != QStringLiteral("CG") && vazio("CODIGO_FORNECEDOR"))
    ErroAborta(QStringLiteral("O Campo \"Fornecedor\" deve ser preenchido!"));
  if (tipoContrato == QStringLiteral("CL") && vazio("CODIGO_CLIENTE"))
    ErroAborta(QStringLiteral("O Campo \"Cliente\" deve ser preenchido!"));
  if (vazio("DATA")) ErroAborta(QStringLiteral("O Campo \"Data Contrato\" da aba \"Dados Contrato\" deve ser preenchido!"));
  const bool capital = tipoContrato == QStringLiteral("CG");
  // 6. Working capital: credit date and term.
  if (capital) {
    if (vazio("CAPITAL_DATA_CREDITO"))
      ErroAborta(QStringLiteral("O Campo \"Data Crédito\" da aba \"Capital de Giro\" deve ser preenchido!"));
    if (vazio("CAPITAL_PRAZO")) ErroAborta(QStringLiteral("O Campo \"Prazo\" da aba \"Capital de Giro\" deve ser preenchido!"));
  }
  // 7-9. Due date, value, description.
  if (vazio("DATA_VENCIMENTO")) {
    if (!capital) ErroAborta(QStringLiteral("O Campo \"Vencimento\" da aba \"Dados Contrato\" deve ser preenchido!"));
    // A working-capital contract without a due date gets one from its credit date and term: with a
    // term of 12, IncMes receives 13 and the credit date. This is why those two fields are checked
    // before this step.
    campo("DATA_VENCIMENTO").SetAsDateTime(
        IncMes(static_cast<int>(campo("CAPITAL_PRAZO").AsInteger()) + 1, campo("CAPITAL_DATA_CREDITO").AsDateTime()));
  } else {
    if (vazio("VALOR"))
      ErroAborta(capital ? QStringLiteral("O Campo \"Valor Bruto\" da aba \"Capital de Giro\" deve ser preenchido!")
                         : QStringLiteral("O Campo \"Valor\" da aba \"Dados Contrato\" deve ser preenchido!"));
    if (vazio("DESCRICAO")) {
      if (!capital) ErroAborta(QStringLiteral("O Campo \"Descrição\" da aba \"Dados Contrato\" deve ser preenchido!"));
      campo("DESCRICAO").SetAsString(QStringLiteral("Contrato de Capital de Giro"));
    }
  }
  // 10. Inactive parties.
  auto inativa = [&](const char* codigo, const QString& tabela, const QString& chave) {
    const db::TField& f = campo(codigo);
    // No party given, or code 0, passes: whether one is required was settled by the type rules
    // above. For a given code the active state is read from the entity behind the party, so the
    // code is first turned into its id_entidade.
    if (f.IsNull() || f.AsString().trimmed().isEmpty() || f.AsFloat() == 0) return false;
    const rtl::Variant entidade = BuscaValor(tabela, QStringLiteral("id_entidade"), chave, QString(), f.Value());
    return EntidadeAtiva(entidade.toFloat()) != 1;
  };
  // Both codes are tested whatever the type, so an inactive client is also reported on a contract
  // that only needed a supplier.
  if (inativa("CODIGO_FORNECEDOR", QStringLiteral("KOLVA_MAT.Fornecedor"), QStringLiteral("codigo_fornecedor")))
    ErroAborta(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
  if (inativa("CODIGO_CLIENTE", QStringLiteral("KOLVA_FIN.Cliente"), QStringLiteral("codigo_cliente")))
    ErroAborta(QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
  // 11. Working capital: the term from its tab, and a financial product.
  if (capital) {
    // The contract window exists only once Janela has made it; without it the row's own term
    // stands.
    if (Detalhe) campo("CAPITAL_PRAZO").SetAsString(Detalhe->edtPrazo->Text());
    if (vazio("ID_PRODUTO_FINANCEIRO"))
      ErroAborta(QStringLiteral(
          "Atenção! Não foi informado nenhum produto financeiro vigente para o banco e conta corrente. Por favor verifique."));
  }
}
