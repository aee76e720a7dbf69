#pragma once
// The homologation divergence report: the values of a homologated slip configuration that differ
// from its key, as the session user's last guard runs left them, with the old and the new value.
// Never shown itself: a caller creates it, calls Pr_ImprimeDivergenciaHomologacao and frees it.
#include <memory>

#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

class TF_Rel_DivergenciaHomologacao : public TFilter {
 public:
  explicit TF_Rel_DivergenciaHomologacao(ui::TComponent* AOwner);
  db::TQuery* Q_DivergenciaHomologacaoBoleto = nullptr;
  std::unique_ptr<rpt::TReport> ppR_DivergenciaHomologacao;
  // Shows the report in a preview window and waits until it is closed.
  void Pr_ImprimeDivergenciaHomologacao();
};
