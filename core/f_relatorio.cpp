// The listing reports' page.
#include "core/f_relatorio.h"

#include <QImage>

#include "core/f_preview.h"
#include "core/u_kolva.h"

// Lays out the common page of the listing reports: A4 portrait, a title band with logo and title,
// and a footer with issue time and page number. The constructor also makes sure the preview window
// is registered. The logo is loaded by CarregaLogotipo only when printing begins, and
// TF_Relatorio_Default5 triggers the same load from its title band as well.
TF_Relatorio_Default::TF_Relatorio_Default() {
  RegistraPreview();
  Name = QStringLiteral("F_Relatorio_Default");
  Page.PaperSize = rpt::TPaperSize::A4;
  Page.Orientation = rpt::TOrientation::Portrait;

  QRBand2 = TitleBand();
  QRBand2->Name = QStringLiteral("QRBand2");
  QRBand2->Height = 60;
  QRImage1 = QRBand2->AddImage(0, 0, 120, 56);
  QRImage1->Name = QStringLiteral("QRImage1");
  QRImage1->Stretch = true;
  QRLabel1 = QRBand2->AddLabel(QStringLiteral("Título do Relatório"), 130, 18);
  QRLabel1->Name = QStringLiteral("QRLabel1");
  QRLabel1->SetFontSize(14);
  QRLabel1->SetBold(true);

  QRBand4 = PageFooterBand();
  QRBand4->Name = QStringLiteral("QRBand4");
  QRBand4->Height = 22;
  QRBand4->Frame.DrawTop = true;
  QRLabel4 = QRBand4->AddLabel(QStringLiteral("Kolva - Sistema Financeiro"), 0, 4);
  QRLabel4->Name = QStringLiteral("QRLabel4");
  QRLabel4->SetFontSize(8);
  QRLabel5 = QRBand4->AddLabel(QStringLiteral("Emissão:"), 380, 4);
  QRLabel5->Name = QStringLiteral("QRLabel5");
  QRLabel5->SetFontSize(8);
  QRSysData1 = QRBand4->AddSysData(rpt::TSysDataType::sdDateTime, 430, 4);
  QRSysData1->Name = QStringLiteral("QRSysData1");
  QRSysData1->SetFontSize(8);
  QRLabel6 = QRBand4->AddLabel(QStringLiteral("Página:"), 610, 4);
  QRLabel6->Name = QStringLiteral("QRLabel6");
  QRLabel6->SetFontSize(8);
  QRSysData2 = QRBand4->AddSysData(rpt::TSysDataType::sdPageNumber, 655, 4);
  QRSysData2->Name = QStringLiteral("QRSysData2");
  QRSysData2->SetFontSize(8);

  BeforePrint = [this](rpt::TReport&) { CarregaLogotipo(); };
}

TF_Relatorio_Default::~TF_Relatorio_Default() = default;

void TF_Relatorio_Default::CarregaLogotipo() {
  // A hidden image returns before the flag is set, so a report that shows it later still gets its
  // logo.
  if (!QRImage1 || !QRImage1->Visible || logoCarregado_) return;
  // Set before the attempt, so a failed or empty load is not repeated, and the report prints
  // without it.
  logoCarregado_ = true;
  try {
    std::unique_ptr<QImage> logo = LogotipoEmpresa();
    if (logo && !logo->isNull()) QRImage1->Picture = *logo;
  } catch (...) {
    // the design-time picture stays
  }
}

TF_Relatorio_Default5::TF_Relatorio_Default5() {
  Name = QStringLiteral("F_Relatorio_Default5");
  // The base constructor has already created the band. Whichever hook fires first loads the logo;
  // the flag turns the other into a no-op.
  QRBand2->BeforePrint = [this](rpt::TReportBand&, bool&) { CarregaLogotipo(); };
}
