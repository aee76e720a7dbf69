#pragma once
// TF_Preview ("Visualização"): shows a report with page navigation and zoom. The page box NumEdit1
// holds the focus and carries the navigation keys (Page Up/Down, Ctrl+Home/End, Home/End, arrows).
//
//   TF_Preview* f = ui::Create<TF_Preview>(this);
//   f->Execute(report);     // modal
//   delete f;
//
// rpt::TReport::Preview() reaches it through the preview handler that RegistraPreview installs.
#include "platform/report/viewer.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"

class TF_Preview : public ui::TForm {
 public:
  explicit TF_Preview(ui::TComponent* AOwner);

  rpt::TReportViewer* ppViewer1 = nullptr;
  ui::TLabel* L_Status = nullptr;
  ui::TPanel* Panel1 = nullptr;
  ui::TSpeedButton* B_Sair = nullptr;
  ui::TSpeedButton* B_Imprime = nullptr;
  ui::TSpeedButton* SpeedButton3 = nullptr;   // first page
  ui::TSpeedButton* SpeedButton4 = nullptr;   // previous page
  ui::TSpeedButton* SpeedButton5 = nullptr;   // next page
  ui::TSpeedButton* SpeedButton6 = nullptr;   // last page
  ui::TLabel* Label1 = nullptr;               // "Paginação"
  ui::TNumEdit* NumEdit1 = nullptr;
  ui::TLabel* Label2 = nullptr;               // "Zoom"
  ui::TComboBox* AdrockComboBox1 = nullptr;
  ui::TPopupMenu* PopupMenu1 = nullptr;
  ui::TMenuItem* Imprime1 = nullptr;
  ui::TMenuItem* IrParaPagina1 = nullptr;
  ui::TMenuItem* Zoom1 = nullptr;
  ui::TMenuItem* Sair1 = nullptr;

  // Attaches the report to the viewer and shows the window modally.
  void Execute(rpt::TReport& Report);
  bool Executed() const { return executed_; }

  void FormShow(ui::TObject* Sender) override;
  void NumEdit1Enter(ui::TObject* Sender);
  void NumEdit1Exit(ui::TObject* Sender);
  void NumEdit1KeyDown(ui::TObject* Sender, ui::Word& Key, ui::TShiftState Shift);
  void AdrockComboBox1Change(ui::TObject* Sender);

 private:
  bool executed_ = false;
};

// Installs TF_Preview as the preview of every report (idempotent).
void RegistraPreview();
