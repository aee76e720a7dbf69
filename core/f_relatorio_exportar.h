#pragma once
// TF_RelatorioExportar ("Exportar"): asks for the target file and the format ("Excel" or "PDF") and
// exports the query (Excel) or the report (PDF, the name with ".pdf" appended) through a print base of
// its own.
#include "core/c_global_form.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

class TF_Print_Form5;

class TF_RelatorioExportar : public TF_Consult_Form5 {
 public:
  explicit TF_RelatorioExportar(ui::TComponent* AOwner);
  ~TF_RelatorioExportar() override;

  db::TDataSet* Q_Registro = nullptr;
  rpt::TReport* ppRelatorio = nullptr;
  int NumeroTotalColunas = 0;

  ui::TLabel* Label1 = nullptr;                  // "Caminho"
  ui::TEdit* caminho = nullptr;
  ui::TSpeedButton* b_arquivo = nullptr;
  ui::TSaveDialog SaveDialog1;
  ui::TLabel* Label2 = nullptr;                  // "Formato"
  ui::TComboBox* cxComboFormaExportar = nullptr;  // "Excel", "PDF"

  // The print base that performs the export (released with the dialog).
  TF_Print_Form5* Exportador() const { return exportador_; }

  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  virtual void b_arquivoClick(ui::TObject* Sender);
  void B_LocalizaClick(ui::TObject* Sender) override;

 private:
  TF_Print_Form5* exportador_ = nullptr;
};
