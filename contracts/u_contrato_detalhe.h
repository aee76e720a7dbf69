#pragma once
// The contract window TF_Contrato_Detalhe: edits the contract list's current row (its data controls
// are bound to the list's DS_Contrato) and lays itself out by the contract type ("FO", "CL", "DP",
// "CG", any other code like "DP"). The checks before posting live in the list's Q_ContratoBeforePost.
#include <QString>
#include <functional>
#include <memory>

#include "core/c_detailgrid.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

namespace rpt {
class TReport;
class TReportBand;
}  // namespace rpt

class TF_Contrato;
class TF_Contrato_Detalhe;

// The titles receivable windows sit above the contracts: they install here how the contract window
// adds a title receivable to the contract and changes one of its titles (through the hidden titles
// receivable list). Nothing installed: the two buttons stay disabled.
struct TTitulosReceberContrato {
  std::function<void(TF_Contrato_Detalhe&)> Adiciona;
  std::function<void(TF_Contrato_Detalhe&, double sequencial_titulo_receber)> Modifica;
};
TTitulosReceberContrato& TitulosReceberContrato();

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
  // The printing of a tab's titles: the titles of the temporary key list 0 (the rows the tab's grid
  // shows) at the list's base date, and the cost rows of one title payable that have a cost object.
  db::TQuery* Q_PagarRel = nullptr;
  db::TQuery* Q_ReceberRel = nullptr;
  db::TQuery* Q_CentroCustoRel = nullptr;
  std::unique_ptr<rpt::TReport> ReportPagar;     // "Títulos à Pagar", each title with its cost rows
  std::unique_ptr<rpt::TReport> ReportReceber;   // "Títulos à Receber"
  // The titles tabs' buttons.
  void b_add_pagarClick(ui::TObject* Sender);
  void b_modifica_pagarClick(ui::TObject* Sender);
  void b_add_receberClick(ui::TObject* Sender);
  void b_modifica_receberClick(ui::TObject* Sender);
  void b_Imprimir_PagarClick(ui::TObject* Sender);
  void b_Imprimir_ReceberClick(ui::TObject* Sender);
  void ReportPagarBeforePrint(rpt::TReport& Report);
  void ReportReceberBeforePrint(rpt::TReport& Report);
  void ppDetailBand3BeforePrint(rpt::TReportBand& Band, bool& PrintBand);
  // Saves a contract still being inserted and puts it back into editing.
  void GravaContratoNovo();
  // The title ordinal of a new title payable: the number of the contract's titles payable plus one.
  int ProximoTituloPagar();
  // Reopens the titles tabs and takes the contract row back as the window's row.
  void VoltaDosTitulos();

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
  // Working capital: bank, account, dates, gross value, term and the financial product.
  ui::TPanel* pnlCapitalGiro = nullptr;
  ui::TDBEdit* edtBanco = nullptr;            // CAPITAL_CODIGO_BANCO
  ui::TSpeedButton* b_banco = nullptr;
  ui::TDBText* lblDescBanco = nullptr;        // CAPITAL_NOME_BANCO
  ui::TDBEdit* edtContaCorrente = nullptr;    // CAPITAL_NUMERO_CONTA
  ui::TSpeedButton* b_conta_corrente = nullptr;
  ui::TDBText* lblContaCorrente = nullptr;    // CAPITAL_NOME_CONTA_CORRENTE
  ui::TDBDateEdit* edtDataEmissao = nullptr;  // DATA
  ui::TDBEdit* NumEditProdutoFinanceiro = nullptr;   // ID_PRODUTO_FINANCEIRO
  ui::TSpeedButton* BtnBuscaProdutoFinanceiro = nullptr;
  ui::TLabel* LabelProdutoFinanceiro = nullptr;
  ui::TDBDateEdit* edtDataCredito = nullptr;  // CAPITAL_DATA_CREDITO
  ui::TDBDateEdit* DTEDT_VencimentoParcela = nullptr;   // VENCIMENTO_1A_PARCELA
  ui::TRxDBCalcEdit* edtValorbruto = nullptr; // VALOR
  ui::TSpinEdit* edtPrazo = nullptr;          // copied into CAPITAL_PRAZO
  ui::TDBText* lblPercentualCDI = nullptr;
  ui::TDBText* lblSpread = nullptr;
  ui::TDBText* lblValorFace = nullptr;
  ui::TDBText* lblTotalValorPago = nullptr;
  ui::TDBText* lblTotalValorPagoJuros = nullptr;
  ui::TDBText* lblTotalValorPagoGeral = nullptr;
  ui::TDBText* lblTotalValorPendente = nullptr;
  ui::TDBText* lblTotalJurosApropriar = nullptr;
  ui::TDBText* lblTotalValorPendenteGeral = nullptr;
  db::TQuery* Q_Conta = nullptr;
  db::TQuery* Q_ProdutoFinanceiro = nullptr;
  double vCapitalCodigoBancoOld = 0, vCapitalContaCorrenteOld = 0;
  rtl::TDateTime vDataOld = 0;
  bool PesquisarConta = false;

  // The instalment schedule of a working-capital contract.
  ui::TGroupBox* gbParcelas = nullptr;
  db::TQuery* Q_PagarCapital = nullptr;
  db::TDataSource* ds_PagarCapital = nullptr;
  db::TUpdateSQL* ups_PagarCapital = nullptr;
  db::TQuery* Q_CamposFormula = nullptr;
  ui::TcxGrid* cxGridDBBTV = nullptr;
  ui::TSpeedButton* btnGeraParcela = nullptr;
  ui::TSpeedButton* btnModificaParcelas = nullptr;
  ui::TSpeedButton* btnExcluirParcelas = nullptr;
  // Attachments: files kept in the database with an observation each.
  db::TQuery* Q_Anexos = nullptr;
  db::TDataSource* DS_Anexos = nullptr;
  db::TUpdateSQL* UPD_Anexos = nullptr;
  ui::TcxGrid* CXG_AnexosDBTV = nullptr;
  ui::TSpeedButton* B_AddAnexo = nullptr;
  ui::TSpeedButton* B_ModAnexo = nullptr;
  ui::TSpeedButton* B_ExcluiAnexo = nullptr;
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

  // Working capital.
  void b_bancoClick(ui::TObject* Sender);
  void edtBancoEnter(ui::TObject* Sender);
  void edtBancoExit(ui::TObject* Sender);
  void b_conta_correnteClick(ui::TObject* Sender);
  void edtContaCorrenteEnter(ui::TObject* Sender);
  void edtContaCorrenteChange(ui::TObject* Sender);
  void edtContaCorrenteExit(ui::TObject* Sender);
  void edtDataEmissaoEnter(ui::TObject* Sender);
  void edtDataEmissaoExit(ui::TObject* Sender);
  void NumEditProdutoFinanceiroExit(ui::TObject* Sender);
  void BtnBuscaProdutoFinanceiroClick(ui::TObject* Sender);
  void atualizaProdutoFinanceiro();
  void LimpaCamposProdutoFinanceiro();
  bool ValidaPrenchimentoCamposProdutoFinanceiro();
  void RecalculaCapital();

  // The schedule.
  void btnGeraParcelaClick(ui::TObject* Sender);
  void btnModificaParcelasClick(ui::TObject* Sender);
  void cxGridDBBTVDblClick(ui::TObject* Sender);
  void btnExcluirParcelasClick(ui::TObject* Sender);
  void Q_PagarCapitalAfterOpen(db::TDataSet& DataSet);
  void AtribuirTotais();
  void HabilitaParcelas(bool vazio);
  void AbreParcelas();
  // Rounds to 2 decimals with halves away from zero, as the schedule's amortisations are.
  static double ArredondaParcela(double valor);

  // Attachments.
  void B_AddAnexoClick(ui::TObject* Sender);
  void B_ModAnexoClick(ui::TObject* Sender);
  void B_ExcluiAnexoClick(ui::TObject* Sender);
  void CXG_AnexosDBTVNomeArquivoPropertiesStartClick(ui::TObject* Sender);
  void Q_AnexosBeforeOpen(db::TDataSet& DataSet);
  void Q_AnexosAfterInsert(db::TDataSet& DataSet);
  void AbreAnexos();

  // Re-assignment of the commitment and cost object of the contract's titles.
  void b_ModEmpPagarClick(ui::TObject* Sender);
  void b_ModEmpRecebClick(ui::TObject* Sender);

  // The exchange panel by the currency; the layout by type.
  void PainelCambio();
  void LayoutPorTipo(const QString& tipo);
  // Reopens the title queries for the list's current contract.
  void AbreTitulos();
  // The base's delete operation on the list's current contract, which takes the contract's
  // attachments and instalment rows with it in the same transaction.
  void ExcluiContrato(db::TQuery* contratos);

 private:
  void CriaCapitalGiro();
  void CriaParcelas();
  void CriaAnexos();
  void CriaImpressaoTitulos();
  // Fills the temporary key list 0 with the titles the grid shows, reopens the report query and
  // previews the report.
  void ImprimeTitulos(ui::TDBGrid& grid, const QString& chave, db::TQuery& consulta, db::TQuery& relatorio, rpt::TReport& report);
  void GeraParcelas();
  bool ValidaCamposGeracao();
  bool ValidaTipoContratoGeracao();
  void ValidaExclusaoParcelas();
  // The contract's stored instalments that have their title payable (those the schedule shows).
  int ParcelasGravadas() const;
  // The workbook of one interest pass (names, labels and the formula's variables laid out once).
  struct PlanilhaJuros;
  void PreparaPlanilha(PlanilhaJuros& planilha);
  double AvaliaPlanilha(PlanilhaJuros& planilha, int& k);
  void AbreProduto(double banco, double conta, rtl::TDateTime data, double produto);
  bool Editando() const;
  db::TDataSet& Contrato() const;
  // Inside the delete's transaction: refuses a contract that has titles by now, deletes the rest.
  void ExcluiDependentes(const rtl::Variant& contrato);
  int vMoedaNacional = 0;
  double vTipoOld = 0;
  rtl::Variant contratoExcluido;   // the contract being deleted (null otherwise)
};

extern TF_Contrato_Detalhe* F_Contrato_Detalhe;

