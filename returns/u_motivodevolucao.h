#pragma once
// The return reasons: the list TF_MotivoDevolucao (active or inactive reasons of
// KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA) and its detail window TF_MotivoDevolucaoDetalhe, which edits the
// list's current row. The list creates its detail window when it is created and releases it when
// it is destroyed. A reason is hidden rather than deleted by clearing "Ativo"; once saved with
// weight loss it keeps it.
//
//   ui::Application().CreateForm(F_MotivoDevolucao);
//   F_MotivoDevolucao->ShowModal();
#include <QString>

#include "core/c_detailgrid.h"
#include "core/c_entrygrid2.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

class TF_MotivoDevolucaoDetalhe;

class TF_MotivoDevolucao : public TF_EntryGrid2 {
 public:
  explicit TF_MotivoDevolucao(ui::TComponent* AOwner);
  ~TF_MotivoDevolucao() override;

  db::TQuery* Q_MotivoDevolucao = nullptr;   // MainTable
  // This list's own detail window (two lists open at once each keep theirs); the shared global
  // F_MotivoDevolucaoDetalhe names the one shown last.
  TF_MotivoDevolucaoDetalhe* Detalhe = nullptr;
  TF_MotivoDevolucaoDetalhe& Janela();   // that window, made the one the global names
  db::TUpdateSQL* Upd_MotivoDevolucao = nullptr;
  db::TDataSource* DS_MotivoDevolucao = nullptr;
  ui::TRadioGroup* rdgAtivos = nullptr;      // "Ativo" (1) / "Inativo" (0)
  ui::TDBGrid* DBGrid1 = nullptr;

  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void FormDestroy(ui::TObject* Sender) override;
  // Esc closes the list, as it closes the wizard's other windows.
  void FormKeyDown(ui::TObject* Sender, ui::Word& Key, ui::TShiftState Shift) override;
  void B_NovoClick(ui::TObject* Sender) override;
  void B_AlteraClick(ui::TObject* Sender) override;
  void B_ExcluiClick(ui::TObject* Sender) override;
  void rdgAtivosClick(ui::TObject* Sender);
  void Q_MotivoDevolucaoAfterInsert(db::TDataSet& DataSet);
  void Q_MotivoDevolucaoBeforePost(db::TDataSet& DataSet);

  // Reopens the list with the picked filter and focuses the grid.
  void Reabre();
  int Ativo() const { return rdgAtivos->ItemIndex() == 1 ? 0 : 1; }
};

class TF_MotivoDevolucaoDetalhe : public TF_DetailGrid2 {
 public:
  TF_MotivoDevolucaoDetalhe(ui::TComponent* AOwner, TF_MotivoDevolucao* lista);
  ~TF_MotivoDevolucaoDetalhe() override;

  TF_MotivoDevolucao* Lista = nullptr;
  db::TQuery* qrySetorOcorrenciaDevolucao = nullptr;
  db::TDataSource* dsSetorOcorrenciaDevolucao = nullptr;
  ui::TDBEdit* DBEditCodigo = nullptr;
  ui::TDBEdit* DBEdit1 = nullptr;
  ui::TDBCheckBox* ckbQuebraPeso = nullptr;
  ui::TDBCheckBox* ckbConfirmar = nullptr;
  ui::TDBLookupComboBox* cmbSetorOcorrenciaDevolucao = nullptr;
  ui::TDBCheckBox* ckbAtivo = nullptr;

  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
};

extern TF_MotivoDevolucao* F_MotivoDevolucao;
extern TF_MotivoDevolucaoDetalhe* F_MotivoDevolucaoDetalhe;
