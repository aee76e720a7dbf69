#pragma once
// The collection follow-up window TF_Acompanhamento_Titulo_Receber ("Acompanhamento de Cobrança"): one
// comment of a title with the date of its next follow-up, on the title window's comment dataset,
// which it saves in a transaction of its own.
#include "core/c_detailgrid.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

class TF_Acompanhamento_Titulo_Receber : public TF_DetailGrid5 {
 public:
  // ds: the title window's Ds_Comentario.
  TF_Acompanhamento_Titulo_Receber(ui::TComponent* AOwner, db::TDataSource* ds);
  ~TF_Acompanhamento_Titulo_Receber() override;

  ui::TLabel* Label1 = nullptr;                     // "Comentários"
  ui::TDBMemo* DBRichEdit1 = nullptr;               // COMENTARIO
  ui::TCheckBox* cbProxAcompanhamento = nullptr;    // "Próximo Acompanhamento em"
  ui::TDBDateEdit* DBEDATA_PROX_OCORRENCIA = nullptr;

  void FormShow(ui::TObject* Sender) override;
  void cbProxAcompanhamentoClick(ui::TObject* Sender);

 private:
  void LigaData(bool ligada);
};

extern TF_Acompanhamento_Titulo_Receber* F_Acompanhamento_Titulo_Receber;
