#pragma once
// The contract window TF_Contrato_Detalhe: edits the contract list's current row (its data controls
// are bound to the list's DS_Contrato) and lays itself out by the contract type ("FO", "CL", "DP",
// "CG", any other code like "DP"). The checks before posting live in the list's Q_ContratoBeforePost.
#include <QString>

#include "core/c_detailgrid.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

class TF_Contrato;

class TF_Contrato_Detalhe : public TF_DetailGrid2 {
 public:
  TF_Contrato_Detalhe(ui::TComponent* AOwner, TF_Contrato* lista);
  ~TF_Contrato_Detalhe() override;

  TF_Contrato* Lista = nullptr;   // the list in F_Contrato that created this window
  int plano_contas_unificado = 0;
  bool Validando = false, Replica = false;
  QString ColunaReplica;
  rtl::Variant ValorReplica;

  // Titles of the contract.
  db::TQuery* Q_Pagar = nullptr;
  db::TDataSource* DS_Pagar = nullptr;
  db::TQuery* Q_Receber = nullptr;
  db::TDataSource* DS_Receber = nullptr;
  db::TQuery* Q_CentroCusto = nullptr;

  // Header.
  ui::TDBEdit* DBEditContrato = nullptr;
  ui::TDBEdit* DBEdit1 = nullptr;           // ID_TIPO_CONTRATO
  ui::TSpeedButton* b_tipo = nullptr;
  ui::TDBEdit* DBEditDescricaoTipo = nullptr;
  ui::TDBEdit* DBENumeroContrato = nullptr;
  ui::TDBMemo* DBM_Observacao = nullptr;
  ui::TPageControl* pgCtrl = nullptr;
  ui::TTabSheet* Tab_Contrato = nullptr;
  ui::TTabSheet* Tab_Pagar = nullptr;
  ui::TTabSheet* Tab_Receber = nullptr;
  ui::TTabSheet* tab_capitalGiro = nullptr;
  ui::TTabSheet* TBS_Anexos = nullptr;
  // "Dados Contrato".
  ui::TDBEdit* DBEdit2 = nullptr;           // CODIGO_FORNECEDOR
  ui::TSpeedButton* b_fornecedor = nullptr;
  ui::TDBEdit* DBEditNomeFornecedor = nullptr;
  ui::TDBEdit* DBEdit3 = nullptr;           // CODIGO_CLIENTE
  ui::TSpeedButton* b_cliente = nullptr;
  ui::TDBEdit* DBEditNomeCliente = nullptr;
  ui::TDBDateEdit* DBEditData = nullptr;
  ui::TDBDateEdit* DBEditVencimento = nullptr;
  ui::TRxDBCalcEdit* DBEditValor = nullptr;
  ui::TDBMemo* DBMemoDescricao = nullptr;
  ui::TDBEdit* dbEdtMoeda = nullptr;        // CODIGO_INDICE
  ui::TSpeedButton* b_indice = nullptr;
  ui::TDBEdit* DBEditDescricaoIndice = nullptr;
  ui::TPanel* pnlFechamentoCambio = nullptr;
  ui::TDBDateEdit* DBEditDataCambio = nullptr;
  ui::TRxDBCalcEdit* DBEditValorCambio = nullptr;
  ui::TPanel* PnlGrupoCota = nullptr;
  ui::TDBEdit* DBEditGrupo = nullptr;
  ui::TDBEdit* DBEditCota = nullptr;
  ui::TDBDateEdit* DBEditContemplacao = nullptr;
  // Titles tabs.
  ui::TDBGrid* GridPagar = nullptr;
  ui::TDBGrid* GridReceber = nullptr;
  ui::TSpeedButton* b_add_pagar = nullptr;
  ui::TSpeedButton* b_modifica_pagar = nullptr;
  ui::TSpeedButton* b_exclui_pagar = nullptr;
  ui::TSpeedButton* b_ModEmpPagar = nullptr;
  ui::TSpeedButton* b_Imprimir_Pagar = nullptr;
  ui::TSpeedButton* b_add_receber = nullptr;
  ui::TSpeedButton* b_modifica_receber = nullptr;
  ui::TSpeedButton* b_exclui_receber = nullptr;
  ui::TSpeedButton* b_ModEmpReceb = nullptr;
  ui::TSpeedButton* b_Imprimir_Receber = nullptr;
  // Working capital (instalment count field of its tab).
  ui::TEdit* edtCapitalPrazo = nullptr;
  // Ledger account.
  ui::TPanel* PnlContaContabil = nullptr;
  ui::TDBEdit* DBEdit6 = nullptr;           // CONTA
  ui::TSpeedButton* b_conta_contabil = nullptr;
  ui::TDBEdit* DBEditDescricaoConta = nullptr;

  // Handlers.
  void FormShow(ui::TObject* Sender) override;
  void Verifica_Total() {}
  void b_tipoClick(ui::TObject* Sender);
  void DBEdit1Enter(ui::TObject* Sender);
  void DBEdit1Exit(ui::TObject* Sender);
  void b_fornecedorClick(ui::TObject* Sender);
  void DBEdit2Exit(ui::TObject* Sender);
  void b_clienteClick(ui::TObject* Sender);
  void DBEdit3Exit(ui::TObject* Sender);
  void b_indiceClick(ui::TObject* Sender);
  void dbEdtMoedaExit(ui::TObject* Sender);
  void b_conta_contabilClick(ui::TObject* Sender);
  void DBEdit6Exit(ui::TObject* Sender);

  // The exchange panel by the currency; the layout by type.
  void PainelCambio();
  void LayoutPorTipo(const QString& tipo);
  // Reopens the title queries for the list's current contract.
  void AbreTitulos();

 private:
  db::TDataSet& Contrato() const;
  int vMoedaNacional = 0;
  double vTipoOld = 0;
};

extern TF_Contrato_Detalhe* F_Contrato_Detalhe;

