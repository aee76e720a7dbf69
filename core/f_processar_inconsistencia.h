#pragma once
// TF_ProcessarContabilizacaoInconsistencia: the accounting inconsistencies that the on-line posting
// recorded in KOLVA_FIS.INCONSISTENCIA_CONTABILIZACAO, with their printed list.
#include <QString>
#include <memory>

#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/ui/dbgrid.h"

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
 public:
  explicit TF_ProcessarContabilizacaoInconsistencia(
      ui::TComponent* AOwner, const QString& name = QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));

  ui::TSpeedButton* B_Imprime = nullptr;   // "&Imprime"
  db::TQuery* Q_Inconsistencia = nullptr;
  db::TDataSource* DS_Inconsistencia = nullptr;
  ui::TDBGrid* DBGrid1 = nullptr;
  rpt::TReport* Relatorio = nullptr;       // "Relação Inconsistências Contabilização"
  rpt::TRLabel* pplbEmpresa = nullptr;
  rpt::TRLabel* pplbPeriodo = nullptr;

  QString sEmpresaContabil;   // the current company's name
  QString sPeriodoContabil;   // server date " a " server date

  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  virtual void B_ImprimeClick(ui::TObject* Sender);
  virtual void RelatorioBeforePrint(rpt::TReport& Sender);
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
