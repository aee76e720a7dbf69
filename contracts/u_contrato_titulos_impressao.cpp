// The printing of the contract window's titles tabs: the titles the tab's grid shows, at the list's
// base date, previewed as "Títulos à Pagar" (each title with its cost rows) or "Títulos à Receber".
#include "contracts/u_contrato.h"
#include "contracts/u_contrato_detalhe.h"
#include "core/f_preview.h"
#include "core/u_kolva.h"
#include "platform/report/report.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"

namespace {

// Prepares two report queries and their layouts once, then reuses them for each print. A print
// button passes its grid, query and report to ImprimeTitulos, which stores the keys of the grid's
// rows in kolva.clausula_in under chave 0, opens the report query limited to those keys and runs
// the preview. While printing, the BeforePrint hooks fill the header and, for payables, open the
// cost rows of each title. Both reports share the chave 0 list, so it has to be refilled before
// each opening. CriaImpressaoTitulos must run before the print buttons are used.
const QString kDinheiro = QStringLiteral("#,0.00;-#,0.00");

// One column of a titles report: its caption, field and place; money is right-aligned.
struct Coluna {
  // Converted from UTF-8, which keeps the accents in captions such as "Título"; the field name
  // next to it is read as Latin-1.
  const char* titulo;
  const char* campo;
  // Nothing checks for overlap, so the numbers must leave room: the payables "Valor" starts at 294
  // and is 66 wide, ending at 360, just before "Aberto" at 364.
  double x, w;
  bool dinheiro;
};

// The grid's money fields show as ",0.00" once the query is open.
void FormataValores(db::TDataSet& d, std::initializer_list<const char*> campos) {
  // A name that the query does not return is skipped, so one list can serve queries with different
  // fields.
  for (const char* f : campos)
    if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral(",0.00");
}

// The header (logo, title, contract and base date, column captions), the detail of the columns and
// the footer (print date and page) of a titles report.
void MontaRelatorio(rpt::TReport& r, const QString& titulo, std::initializer_list<Coluna> colunas) {
  r.Title = titulo;
  r.Page.PaperSize = rpt::TPaperSize::A4;
  rpt::TReportBand* h = r.PageHeaderBand();
  h->Height = 96;
  auto* logo = h->AddImage(0, 0, 90, 45);
  // Cabecalho finds the image and the two empty labels below by these names, so a rename has to be
  // made in both places.
  logo->Name = QStringLiteral("ppImage1");
  logo->Stretch = true;
  logo->KeepAspectRatio = true;
  auto* t = h->AddLabel(titulo, 300, 4);
  t->SetFontSize(14);
  t->SetBold(true);
  h->AddLabel(QStringLiteral("Contrato:"), 110, 34)->SetBold(true);
  h->AddLabel(QString(), 196, 34)->Name = QStringLiteral("lblContrato");
  h->AddLabel(QStringLiteral("Data Base:"), 300, 34)->SetBold(true);
  h->AddLabel(QString(), 396, 34)->Name = QStringLiteral("lblDataBase");
  // The shape's lower edge falls at 60 + 34 = 94, under the captions at 76 and inside the band's
  // height of 96.
  h->AddShape(rpt::TShapeType::stBottomLine, 0, 60, h->Width(), 34);
  rpt::TReportBand* d = r.DetailBand();
  d->Height = 18;
  // Each column puts its caption in the header and its field in the detail at the same x and
  // width, which keeps the two lined up.
  for (const Coluna& c : colunas) {
    auto* l = h->AddLabel(QString::fromUtf8(c.titulo), c.x, 76);
    l->SetBold(true);
    l->SetFontSize(7);
    // With automatic sizing the box would shrink to its text, and right alignment would no longer
    // meet the column's edge.
    l->AutoSize = false;
    l->Width = c.w;
    auto* v = d->AddDBText(QString::fromLatin1(c.campo), c.x, 1, c.w);
    v->AutoSize = false;
    v->SetFontSize(8);
    // The view compares the characters; comparing the bare pointers would not be a test of the
    // name.
    if (QByteArrayView(c.campo) == "DATA_VENCIMENTO") v->DisplayFormat = QStringLiteral("dd/mm/yyyy");
    if (c.dinheiro) {
      l->Alignment = rpt::TAlignment::taRightJustify;
      v->Alignment = rpt::TAlignment::taRightJustify;
      // Two decimals and grouped thousands, with a second section for negatives: -1234.5 prints as
      // -1,234.50 where the comma is the grouping sign.
      v->DisplayFormat = kDinheiro;
    }
  }
  rpt::TReportBand* rod = r.PageFooterBand();
  rod->Height = 22;
  rod->AddShape(rpt::TShapeType::stTopLine, 0, 0, rod->Width(), 4);
  auto* emissao = rod->AddSysData(rpt::TSysDataType::sdDate, 0, 4);
  emissao->Caption = QStringLiteral("Emissão: ");
  auto* pagina = rod->AddSysData(rpt::TSysDataType::sdPageNumber, 0, 4);
  pagina->Caption = QStringLiteral("Pag.: ");
  pagina->AutoSize = false;
  // Starting 80 before the band's right edge and 80 wide, the box ends exactly at that edge.
  pagina->SetBounds(rod->Width() - 80, 4, 80, 17);
  pagina->Alignment = rpt::TAlignment::taRightJustify;
}

// Before a titles report prints: the company logo (read once), the contract of the report query
// and the list's base date.
void Cabecalho(rpt::TReport& r, db::TQuery& consulta, const QString& dataBase) {
  auto* logo = r.Find<rpt::TRImage>(QStringLiteral("ppImage1"));
  // The picture stays in the report between prints, so a loaded logo is not read again. If none
  // was obtained the image is still empty and the next print tries once more.
  if (logo && logo->Empty()) {
    try {
      if (auto imagem = LogotipoEmpresa()) logo->Picture = *imagem;
    } catch (...) {
      // a logo that cannot be read is left out
    }
  }
  // Taken from the query's parameter, so the heading names the contract whose rows were selected.
  // The labels are used without a null check and must exist under these names.
  r.Find<rpt::TRLabel>(QStringLiteral("lblContrato"))->Caption = consulta.ParamByName(QStringLiteral("ID_CONTRATO")).AsString();
  r.Find<rpt::TRLabel>(QStringLiteral("lblDataBase"))->Caption = dataBase;
}

}  // namespace

// Q_Receber must already hold its SQL, because the receivables query is derived from that text.
void TF_Contrato_Detalhe::CriaImpressaoTitulos() {
  Q_PagarRel = Make<db::TQuery>();
  Q_PagarRel->Name = QStringLiteral("Q_PagarRel");
  // SITUACAO tests the settlement date first, so a settled title is "Liquidado" even when overdue.
  // Otherwise a title due on the base date itself is still "Aberto", and one due the day before is
  // "Vencido". A title with no due date also falls to "Vencido", since the comparison with null is
  // not true.
  Q_PagarRel->SQL.SetText(QStringLiteral(
      "SELECT /*PRG#3558*/ T.SEQUENCIAL_TITULO_PAGAR, E.CODIGO_ESPECIE, E.CODIGO_ESPECIE || ' - ' || E.DESCRICAO ESPECIE,\n"
      "       T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR_JUROS, T.VALOR,\n"
      "       KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, :DATA_BASE) VALOR_LIQUIDO,\n"
      "       KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, :DATA_BASE) VALOR_ABERTO,\n"
      "       KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(T.SEQUENCIAL_TITULO_PAGAR, :DATA_BASE) VALOR_LIQUIDADO,\n"
      "       CASE WHEN T.DATA_BAIXA IS NOT NULL THEN 'Liquidado' WHEN T.DATA_VENCIMENTO >= :DATA_BASE THEN 'Aberto' ELSE 'Vencido' END SITUACAO\n"
      "  FROM KOLVA_FIN.TITULO_PAGAR T\n"
      " INNER JOIN KOLVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
      " WHERE T.ID_CONTRATO = :ID_CONTRATO\n"
      "   AND T.SEQUENCIAL_TITULO_PAGAR IN ( SELECT numero FROM kolva.clausula_in WHERE chave = 0 )\n"
      " ORDER BY T.DATA_VENCIMENTO"));
  Q_PagarRel->ReadOnly = true;
  Q_PagarRel->AfterOpen = [](db::TDataSet& d) { FormataValores(d, {"VALOR", "VALOR_ABERTO", "VALOR_LIQUIDADO"}); };

  Q_CentroCustoRel = Make<db::TQuery>();
  Q_CentroCustoRel->Name = QStringLiteral("Q_CentroCustoRel");
  // The outer join keeps cost rows that have no EMPENHO; an inner join would drop them, and the
  // amounts printed would no longer add up to all the title's rows.
  Q_CentroCustoRel->SQL.SetText(QStringLiteral(
      "SELECT /*PRG#3558*/ C.SEQUENCIAL_TITULO_PAGAR, C.VALOR, C.CODIGO_OBJETO_CUSTO,\n"
      "       C.CODIGO_OBJETO_CUSTO || ' - ' || O.DESCRICAO OBJETO_CUSTO, C.CODIGO_EMPENHO,\n"
      "       C.CODIGO_EMPENHO || ' - ' || EM.DESCRICAO EMPENHO\n"
      "  FROM KOLVA_FIN.CUSTO_TITULO_PAGAR C\n"
      " INNER JOIN KOLVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO\n"
      "  LEFT OUTER JOIN KOLVA_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = C.CODIGO_EMPENHO\n"
      " WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
      " ORDER BY O.DESCRICAO"));
  Q_CentroCustoRel->ReadOnly = true;
  Q_CentroCustoRel->AfterOpen = [](db::TDataSet& d) { FormataValores(d, {"VALOR"}); };

  Q_ReceberRel = Make<db::TQuery>();
  Q_ReceberRel->Name = QStringLiteral("Q_ReceberRel");
  // The tab's own statement, restricted to the titles of the list.
  Q_ReceberRel->SQL.SetText(SubstituiTexto(
      Q_Receber->SQL.Text(), QStringLiteral("\n ORDER BY"),
      QStringLiteral("\n   AND T.SEQUENCIAL_TITULO_RECEBER IN ( SELECT numero FROM kolva.clausula_in WHERE chave = 0 )\n ORDER BY")));
  Q_ReceberRel->ReadOnly = true;
  Q_ReceberRel->AfterOpen = [](db::TDataSet& d) { FormataValores(d, {"VALOR", "VALOR_ABERTO", "VALOR_LIQUIDADO"}); };

  ReportPagar = std::make_unique<rpt::TReport>();
  ReportPagar->Name = QStringLiteral("ReportPagar");
  ReportPagar->DataSet = Q_PagarRel;
  MontaRelatorio(*ReportPagar, QStringLiteral("Títulos à Pagar"),
                 {{"Chave", "SEQUENCIAL_TITULO_PAGAR", 0, 42, false},
                  {"Título", "NUMERO_TITULO", 46, 72, false},
                  {"Espécie", "ESPECIE", 122, 96, false},
                  {"Vencimento", "DATA_VENCIMENTO", 222, 70, false},
                  {"Valor", "VALOR", 294, 66, true},
                  {"Aberto", "VALOR_ABERTO", 364, 66, true},
                  {"Juros", "VALOR_JUROS", 434, 52, true},
                  {"Atualizado", "VALOR_LIQUIDO", 490, 66, true},
                  {"Liquidado", "VALOR_LIQUIDADO", 560, 66, true},
                  {"Situação", "SITUACAO", 634, 70, false}});
  ReportPagar->BeforePrint = [this](rpt::TReport& r) { ReportPagarBeforePrint(r); };
  rpt::TReportBand* det = ReportPagar->DetailBand();
  det->Name = QStringLiteral("ppDetailBand3");
  det->BeforePrint = [this](rpt::TReportBand& b, bool& imprime) { ppDetailBand3BeforePrint(b, imprime); };
  // The title's cost rows below it (opened by the detail band for each title).
  rpt::TSubDetail* custos = ReportPagar->AddSubDetail(Q_CentroCustoRel);
  custos->Name = QStringLiteral("ppCentroCusto");
  // By the time the cost rows print, ppDetailBand3BeforePrint has already opened their query for
  // the current title.
  custos->Reopen = false;
  rpt::TReportBand* c = custos->Detail();
  c->Height = 16;
  // x places the label and xc its value: "Empenho:" is at 46 with its value from 98 to 294, clear
  // of the next label at 300.
  const struct {
    const char* rotulo;
    double x;
    const char* campo;
    double xc, w;
  } custo[] = {{"Empenho:", 46, "EMPENHO", 98, 196}, {"Objeto de Custo:", 300, "OBJETO_CUSTO", 384, 196}};
  for (const auto& k : custo) {
    c->AddLabel(QString::fromUtf8(k.rotulo), k.x, 0)->SetFontSize(7);
    auto* v = c->AddDBText(QString::fromLatin1(k.campo), k.xc, 0, k.w);
    v->AutoSize = false;
    v->SetFontSize(7);
  }
  c->AddLabel(QStringLiteral("Valor Rateado:"), 590, 0)->SetFontSize(7);
  auto* rateado = c->AddDBText(QStringLiteral("VALOR"), 650, 0, 60);
  rateado->AutoSize = false;
  rateado->Alignment = rpt::TAlignment::taRightJustify;
  rateado->DisplayFormat = kDinheiro;
  rateado->SetFontSize(7);

  ReportReceber = std::make_unique<rpt::TReport>();
  ReportReceber->Name = QStringLiteral("ReportReceber");
  ReportReceber->DataSet = Q_ReceberRel;
  // Field names follow the tab's statement: the updated value is VALOR_ATUALIZADO here, but
  // VALOR_LIQUIDO in the payables report.
  MontaRelatorio(*ReportReceber, QStringLiteral("Títulos à Receber"),
                 {{"Chave", "SEQUENCIAL_TITULO_RECEBER", 0, 48, false},
                  {"Título", "NUMERO_TITULO", 52, 80, false},
                  {"Espécie", "ESPECIE", 136, 108, false},
                  {"Vencimento", "DATA_VENCIMENTO", 246, 70, false},
                  {"Valor", "VALOR", 320, 72, true},
                  {"Aberto", "VALOR_ABERTO", 396, 72, true},
                  {"Atualizado", "VALOR_ATUALIZADO", 472, 72, true},
                  {"Liquidado", "VALOR_LIQUIDADO", 548, 72, true},
                  {"Situação", "SITUACAO", 628, 80, false}});
  ReportReceber->BeforePrint = [this](rpt::TReport& r) { ReportReceberBeforePrint(r); };
}

// The date shown comes from the same editor that ImprimeTitulos binds as DATA_BASE, so the heading
// agrees with the figures.
void TF_Contrato_Detalhe::ReportPagarBeforePrint(rpt::TReport& r) { Cabecalho(r, *Q_PagarRel, Lista->edtDataBase->Text()); }

void TF_Contrato_Detalhe::ReportReceberBeforePrint(rpt::TReport& r) { Cabecalho(r, *Q_ReceberRel, Lista->edtDataBase->Text()); }

// Runs ahead of each title's detail band. The query is closed before its key changes and opened
// again, so the cost rows belong to the title about to print.
void TF_Contrato_Detalhe::ppDetailBand3BeforePrint(rpt::TReportBand&, bool&) {
  Q_CentroCustoRel->Close();
  Q_CentroCustoRel->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
      .SetValue(Q_PagarRel->FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
  Q_CentroCustoRel->Open();
}

void TF_Contrato_Detalhe::ImprimeTitulos(ui::TDBGrid& grid, const QString& chave, db::TQuery& consulta, db::TQuery& relatorio,
                                         rpt::TReport& report) {
  // The rows the grid shows, in its order and through its filters; a key that is not a number
  // counts as 0.
  LimpaClausulaIn(0);
  std::vector<rtl::Variant> chaves;
  for (int i = 0; i < grid.RowCount(); ++i) {
    const rtl::Variant v = grid.RowValue(i, chave);
    // Text keys are parsed: "1520" becomes 1520, while null or "abc" becomes 0.
    chaves.emplace_back(v.isNull() ? 0 : v.isNumeric() ? v.toFloat() : rtl::StrToFloatDef(v.toString(), 0));
  }
  // The keys must be stored before the report query opens, since its IN clause reads them. They
  // only choose the rows; the order on paper comes from the query's own ORDER BY.
  InsereClausulaIn(0, chaves);
  relatorio.Close();
  // The contract is the one the tab's query was opened for, while the base date is read from the
  // list's editor at the time of printing.
  relatorio.ParamByName(QStringLiteral("ID_CONTRATO")).SetValue(consulta.ParamByName(QStringLiteral("ID_CONTRATO")).Value);
  relatorio.ParamByName(QStringLiteral("DATA_BASE")).SetAsDateTime(Lista->edtDataBase->Date());
  relatorio.Open();
  // The report object outlives each print, so paper and device are set again every time.
  report.Page.PaperSize = rpt::TPaperSize::A4;
  report.DeviceType = rpt::TDeviceType::dtScreen;
  TF_Preview* preview = ui::Create<TF_Preview>(this);
  // The preview is deleted on both paths, and a failure is passed on to the caller after the
  // cleanup.
  try {
    preview->Execute(report);
  } catch (...) {
    delete preview;
    throw;
  }
  delete preview;
}

// The key has to be named as in both the grid and the IN clause of the matching report query.
void TF_Contrato_Detalhe::b_Imprimir_PagarClick(ui::TObject*) {
  ImprimeTitulos(*GridPagar, QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), *Q_Pagar, *Q_PagarRel, *ReportPagar);
}

void TF_Contrato_Detalhe::b_Imprimir_ReceberClick(ui::TObject*) {
  ImprimeTitulos(*GridReceber, QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), *Q_Receber, *Q_ReceberRel, *ReportReceber);
}
