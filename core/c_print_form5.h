#pragma once
// TF_Print_Form5 ("Relatorio"): the base of the windows where the user sets a report's parameters
// and then views or prints it. A descendant overrides B_VisualizaClick / B_ImprimeClick; the base
// guards both buttons so that a second press while the first still runs does nothing.
//
//   class TF_MeuRelatorio : public TF_Print_Form5 {
//     void B_VisualizaClick(ui::TObject* Sender) override { Preview(Sender, rel); }
//   };
//
// It also exports: a query's rows to a spreadsheet file (exportar_excel2, exportar_excel) and a
// report to a PDF file (exportar_pdf); exportar_relatorio asks for the file and the format.
#include <QString>

#include "core/c_global_form.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "platform/ui/language.h"

class TF_Print_Form5 : public TF_Global_Form5 {
 public:
  explicit TF_Print_Form5(ui::TComponent* AOwner, const QString& name = QStringLiteral("F_Print_Form5"));

  ui::TSpeedButton* B_Visualiza = nullptr;   // "&Visualiza"
  ui::TSpeedButton* B_Imprime = nullptr;     // "&Imprime"
  ui::TSpeedButton* B_Exportar = nullptr;    // "E&xportar", hidden
  ui::TSpeedButton* B_Envia = nullptr;       // "&Envia", hidden
  ui::TSpeedButton* B_Sair = nullptr;        // "&Sair"
  ui::TPrintDialog PrintDialog1;
  ui::TsiLang* siLang_F_Print_Form5 = nullptr;

  // Free for descendants.
  db::TDataSet* MainTable = nullptr;
  rpt::TReport* ppRelatorio = nullptr;
  int QuantidadeColunas = 0;
  int forma_exportar = 0;
  QString caminho;

  // Creates the preview window, runs it on the report and releases it (also on error).
  void Preview(ui::TObject* Sender, rpt::TReport& Report);

  // The rows of the query to a spreadsheet file: sheet "Relatório", the fields' display names in the
  // first row, one row per record by the field's type: numbers and whole numbers as such (one of more
  // digits than a double keeps as the text of its digits), dates as the exact day, texts as texts
  // whatever they look like, Null as an empty cell. Any failure shows one information message.
  void exportar_excel2(db::TDataSet& Q_Registro, const QString& caminho);
  // The rows of the query to a workbook with columns widened to their texts (NumeroTotalColunas 0:
  // every field), each value by its field's type as above. Failures pass on to the error window.
  void exportar_excel(db::TDataSet& Q_Registro, const QString& caminho, int NumeroTotalColunas);
  // The report to a PDF file, without a print dialog.
  void exportar_pdf(rpt::TReport& ppRelatorio, const QString& caminho);
  // Opens the export dialog for the three values, modally.
  void exportar_relatorio(db::TDataSet* Q_Registro, rpt::TReport* ppRelatorio, int NumeroTotalColunas);

  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override {}
  void FormKeyPress(ui::TObject* Sender, QChar& Key) override;
  virtual void B_VisualizaClick(ui::TObject* Sender) {}
  virtual void B_ImprimeClick(ui::TObject* Sender) {}
  virtual void B_SairClick(ui::TObject* Sender);
  // For descendants (the base layout binds them to nothing).
  virtual void ToolButton6Click(ui::TObject* Sender);
  virtual void B_ConfiguraClick(ui::TObject* Sender);

  // Whether a guarded click is running.
  bool Clicado() const { return BotaoClicado; }

 private:
  void ExecutaVisualizaFilho(ui::TObject* Sender);
  void ExecutaImprimeFilho(ui::TObject* Sender);
  void ExecutaGuardado(ui::TNotifyEvent& evento, ui::TObject* Sender);
  bool BotaoClicado = false;
  ui::TNotifyEvent EventoVisualizaFilho;
  ui::TNotifyEvent EventoImprimeFilho;
};

// Opens a file in the spreadsheet program (the desktop's program for the file); when none can be
// started, a warning says so.
void AbrePlanilha(const QString& arquivo);

