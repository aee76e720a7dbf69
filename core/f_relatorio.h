#pragma once
// The listing reports: TF_Relatorio_Default (classic) and TF_Relatorio_Default5 (second generation),
// A4 portrait, with the company's logo and the title on the title band and the system's name, the
// date and time of printing and the page number on the page footer. The listings TF_Listagem and
// TF_Listagem5 (core/f_listagem.h) add the column header and detail bands built from a grid.
#include "platform/report/report.h"

class TF_Relatorio_Default : public rpt::TReport {
 public:
  TF_Relatorio_Default();
  ~TF_Relatorio_Default() override;

  rpt::TReportBand* QRBand2 = nullptr;   // title band
  rpt::TRImage* QRImage1 = nullptr;      // the company logo, stretched
  rpt::TRLabel* QRLabel1 = nullptr;      // the title ("Título do Relatório")
  rpt::TReportBand* QRBand4 = nullptr;   // page footer
  rpt::TRLabel* QRLabel4 = nullptr;      // the system's name
  rpt::TRLabel* QRLabel5 = nullptr;      // "Emissão:"
  rpt::TRSysData* QRSysData1 = nullptr;  // date and time of printing
  rpt::TRLabel* QRLabel6 = nullptr;      // "Página:"
  rpt::TRSysData* QRSysData2 = nullptr;  // page number

  // The logo step, run before printing: the logo goes into QRImage1 once, when it is enabled.
  void CarregaLogotipo();
  bool LogotipoCarregado() const { return logoCarregado_; }

 protected:
  bool logoCarregado_ = false;
};

// Second generation: the same page; the logo step also runs before the title band prints.
class TF_Relatorio_Default5 : public TF_Relatorio_Default {
 public:
  TF_Relatorio_Default5();
};
