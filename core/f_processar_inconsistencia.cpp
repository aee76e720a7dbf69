// The accounting-inconsistency list and its report.
#include "core/f_processar_inconsistencia.h"

#include "core/u_kolva.h"
#include "platform/rtl/format.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"

// Shows the recorded accounting inconsistencies in a grid and prints them as a list. The
// constructor builds one query that feeds both the grid and the report, so the two show the same
// rows in the same order. FormCreate prepares the company and period texts, and
// RelatorioBeforePrint copies them into the page header when printing begins. The print button
// sends the report to the printer.
TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(ui::TComponent* AOwner,
                                                                                   const QString& name)
    : TF_Single_Form5(AOwner, name) {
  SetCaption(QStringLiteral("Inconsistências Contábeis"));
  resize(780, 420);
  B_Imprime = new ui::TSpeedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"));
  // The lambda calls a virtual method at click time, so a derived window can replace the printing
  // without touching this handler.
  B_Imprime->OnClick = [this](ui::TObject* s) { B_ImprimeClick(s); };

  Q_Inconsistencia = Make<db::TQuery>();
  Q_Inconsistencia->Name = QStringLiteral("Q_Inconsistencia");
  Q_Inconsistencia->DatabaseName = QStringLiteral("Data_Base");
  // The error text is fetched twice: I.* brings the full DESCRICAO_ERRO for the report's memo, and
  // DESCRICAO holds its first 250 characters for the grid column.
  Q_Inconsistencia->SQL.Add(QStringLiteral("SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO"));
  Q_Inconsistencia->SQL.Add(QStringLiteral("  FROM KOLVA_FIS.INCONSISTENCIA_CONTABILIZACAO I"));
  Q_Inconsistencia->SQL.Add(QStringLiteral(" ORDER BY I.DATA, I.ESPECIE"));
  DS_Inconsistencia = Make<db::TDataSource>(Q_Inconsistencia);
  DS_Inconsistencia->Name = QStringLiteral("DS_Inconsistencia");

  DBGrid1 = new ui::TDBGrid(this, QStringLiteral("DBGrid1"));
  DBGrid1->SetBounds(0, 46, 780, 374);
  DBGrid1->SetDataSource(DS_Inconsistencia);
  // The grid is for viewing only; its cells cannot be edited.
  DBGrid1->Options.dgEditing = false;
  DBGrid1->Columns().Add(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 60);
  DBGrid1->Columns().Add(QStringLiteral("DATA"), QStringLiteral("Data"), 80)->DisplayFormat = QStringLiteral("dd/mm/yyyy");
  DBGrid1->Columns().Add(QStringLiteral("CHAVE"), QStringLiteral("Chave"), 100);
  DBGrid1->Columns().Add(QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 80);
  DBGrid1->Columns().Add(QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 100);
  DBGrid1->Columns().Add(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 320);

  // The printed list.
  Relatorio = Make<rpt::TReport>();
  Relatorio->Name = QStringLiteral("Relatorio");
  Relatorio->Title = QStringLiteral("Relação Inconsistências Contabilização");
  Relatorio->DataSet = Q_Inconsistencia;
  // Runs at print time and through a virtual method, so an override in a derived window is used
  // although the handler is set in this constructor.
  Relatorio->BeforePrint = [this](rpt::TReport& r) { RelatorioBeforePrint(r); };
  rpt::TReportBand* cab = Relatorio->PageHeaderBand();
  cab->Height = 70;
  auto* titulo = cab->AddLabel(QStringLiteral("Relação Inconsistências Contabilização"), 0, 0);
  titulo->SetFontSize(14);
  titulo->SetBold(true);
  cab->AddLabel(QStringLiteral("Empresa:"), 0, 26)->SetBold(true);
  // Created empty, like the period label below, because FormCreate works out both texts only after
  // the constructor; RelatorioBeforePrint fills them in.
  pplbEmpresa = cab->AddLabel(QString(), 80, 26);
  pplbEmpresa->Name = QStringLiteral("pplbEmpresa");
  cab->AddLabel(QStringLiteral("Período:"), 0, 44)->SetBold(true);
  pplbPeriodo = cab->AddLabel(QString(), 80, 44);
  pplbPeriodo->Name = QStringLiteral("pplbPeriodo");

  rpt::TReportBand* colunas = Relatorio->ColumnHeaderBand();
  colunas->Height = 20;
  // The left positions repeat those of the detail fields below (0, 80, 200, 270, 350, 470). Move a
  // column in both places, or the headings no longer stand over their data.
  const struct { const char* titulo; double left; } cols[] = {
      {"Data", 0}, {"Chave", 80}, {"Empresa", 200}, {"Espécie", 270}, {"Documento", 350}, {"Descrição", 470}};
  // The titles are narrow literals with accented letters, so they are converted explicitly from
  // UTF-8.
  for (const auto& c : cols) colunas->AddLabel(QString::fromUtf8(c.titulo), c.left, 2)->SetBold(true);

  rpt::TReportBand* det = Relatorio->DetailBand();
  det->Height = 18;
  // Each width ends before the next column starts: the date takes 0 to 78 and the key begins at
  // 80, the key ends at 198 and the company begins at 200.
  det->AddDBText(QStringLiteral("DATA"), 0, 0, 78)->DisplayFormat = QStringLiteral("dd/mm/yyyy");
  det->AddDBText(QStringLiteral("CHAVE"), 80, 0, 118);
  det->AddDBText(QStringLiteral("CODIGO_EMPRESA"), 200, 0, 58);
  det->AddDBText(QStringLiteral("ESPECIE"), 270, 0, 78);
  det->AddDBText(QStringLiteral("DOCUMENTO"), 350, 0, 118);
  // The width is what remains from 470 up to 190 mm, so the description column ends at that right
  // edge whatever its start. It prints the full error text, not the shortened one.
  auto* memo = det->AddMemo(470, 0, rpt::mm(190) - 470, 16);
  memo->DataField = QStringLiteral("DESCRICAO_ERRO");
  memo->Name = QStringLiteral("DESCRICAO_ERRO");

  rpt::TReportBand* rodape = Relatorio->PageFooterBand();
  rodape->Height = 20;
  rodape->AddLabel(ui::Application().Title, 0, 2);
  auto* emissao = rodape->AddSysData(rpt::TSysDataType::sdDate, rpt::mm(150), 2);
  emissao->Caption = QStringLiteral("Emissão: ");
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(DBGrid1);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(ui::TObject* Sender) {
  TF_Single_Form5::FormCreate(Sender);
  // Both texts are computed once, when the window is created, and the date comes from the server
  // rather than from the workstation's clock. A window left open past midnight keeps the earlier
  // day.
  sEmpresaContabil = NomeEmpresa(EmpresaAtual().toFloat());
  const QString hoje = rtl::DateToStr(DataHoraServidor());
  sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(ui::TObject* Sender) { TF_Single_Form5::FormShow(Sender); }

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(ui::TObject*) {
  // Set before every print, because the report object lives on with the window and would otherwise
  // keep a device chosen elsewhere.
  Relatorio->DeviceType = rpt::TDeviceType::dtPrinter;
  Relatorio->Print();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(rpt::TReport&) {
  // Copied at each print, so a value assigned to these public fields after FormCreate still
  // reaches the paper.
  pplbEmpresa->Caption = sEmpresaContabil;
  pplbPeriodo->Caption = sPeriodoContabil;
}
