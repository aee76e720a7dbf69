#pragma once
// The inconsistency list TF_Titulo_Receber_Inconsistencias ("Detalhes Inconsistência"): why the last
// slip attempt of the titles receivable list's current title failed, one row per problem, read-only.
//
//   auto* f = ui::Create<TF_Titulo_Receber_Inconsistencias>(this);   // into F_Titulo_Receber_Inconsistencias
//   f->ShowModal();
#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/dbgrid.h"

class TF_Titulo_Receber_Inconsistencias : public TCF_DetailGrid7 {
 public:
  explicit TF_Titulo_Receber_Inconsistencias(ui::TComponent* AOwner);
  ~TF_Titulo_Receber_Inconsistencias() override;

  db::TQuery* Q_Inconsistencias = nullptr;
  db::TDataSource* DS_Inconsistencias = nullptr;
  ui::TDBGrid* grdInconsistencias = nullptr;

  void FormShow(ui::TObject* Sender) override;
};

extern TF_Titulo_Receber_Inconsistencias* F_Titulo_Receber_Inconsistencias;
