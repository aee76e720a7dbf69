#pragma once
// The contract list window as the host bridge opens it. This minimal list stands in until the
// contract list of the contracts area takes its place (same class and global names).
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class TF_Contrato : public ui::TForm {
 public:
  explicit TF_Contrato(ui::TComponent* AOwner);
  ~TF_Contrato() override;

  ui::TLabel* L_Aviso = nullptr;
  ui::TSpeedButton* B_Sair = nullptr;

  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void B_SairClick(ui::TObject* Sender);
};

// The contract list's global instance (created by ex_contrato).
extern TF_Contrato* F_Contrato;
