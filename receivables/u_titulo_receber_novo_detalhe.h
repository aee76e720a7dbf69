#pragma once
// The title receivable window TF_Titulo_Receber_Novo_Detalhe: shows the titles receivable list's
// current row (its data controls are bound to the list's DS_Titulo_Receber) and decides which fields
// may be changed in which situation. The row's statements and checks belong to the list.
//
// The tabs of the window that other parts of the system fill (instructions, slips, history,
// comments, observations) are created empty here; each registers what it needs through the hooks:
//
//   TitulosReceberHooks().AoMostrar.push_back([](TF_Titulo_Receber_Novo_Detalhe& w) { ... });
#include <optional>
#include <QString>
#include <functional>
#include <vector>

#include "core/c_detailgrid.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/menus.h"

class TF_Titulo_Receber_Novo;
class TF_Titulo_Receber_Novo_Detalhe;

// What the tabs built elsewhere hang on the window.
struct TTitulosReceberHooks {
  using Passo = std::function<void(TF_Titulo_Receber_Novo_Detalhe&)>;
  std::vector<Passo> AoCriar;       // after the window's creation (the tab's controls)
  std::vector<Passo> AoMostrar;     // during the show, where the tabs' queries are reopened
  std::vector<Passo> AoGravar;      // before the save cycle (the tabs' own rows)
  std::vector<Passo> AoFechar;      // when the window closes
};
TTitulosReceberHooks& TitulosReceberHooks();

class TF_Titulo_Receber_Novo_Detalhe : public TF_DetailGrid2 {
 public:
  TF_Titulo_Receber_Novo_Detalhe(ui::TComponent* AOwner, TF_Titulo_Receber_Novo* lista);
  ~TF_Titulo_Receber_Novo_Detalhe() override;

  TF_Titulo_Receber_Novo* Lista = nullptr;

  // Public fields.
  int plano_contas_unificado = 0;
  int nUtilizaEmpresaLocal = 0;
  double mora = 0, multa = 0;
  double old_banco = 0, new_banco = 0, old_conta = 0, new_conta = 0;
  int gerou_parcela = 0;
  int gerou_abatimento_integral = 0;
  QString numero;
  bool ImpressaoBoletoPelaTelaTituloReceber = false;
  bool vErroHomologacao = false;
  bool vMostrouTelaImpressaoBoleto = false;

  // Queries.
  db::TQuery* Q_Documento = nullptr;
  db::TQuery* Q_Parametros = nullptr;
  db::TQuery* Q_Parametro = nullptr;
  db::TQuery* Q_ParametrosVenda = nullptr;
  db::TQuery* Q_ContaContabil = nullptr;
  db::TQuery* Q_Moeda = nullptr;                  // the title's currency
  db::TQuery* Q_ConfigKolva = nullptr;            // the title's first two non-national receipt currencies
  db::TQuery* Q_Resumo = nullptr;                 // the amounts received, per currency
  db::TDataSource* DS_Resumo = nullptr;
  db::TQuery* Q_Cotacao = nullptr;                // the title's exchange rates and converted amounts
  db::TDataSource* DS_Conversao = nullptr;
  db::TDataSource* DS_Documento = nullptr;

  // Tool bar.
  ui::TSpeedButton* B_EnviarAprovacao = nullptr;
  ui::TSpeedButton* b_parcela = nullptr;

  // Header.
  ui::TPanel* Panel_Cabecalho = nullptr;
  ui::TDBEdit* DBEdit1 = nullptr;    // NUMERO_TITULO
  ui::TDBEdit* DBEdit2 = nullptr;    // CODIGO_CLIENTE
  ui::TSpeedButton* b_cliente = nullptr;
  ui::TDBEdit* DBEditNomeCliente = nullptr;
  ui::TLabel* lblCNPJ = nullptr;
  ui::TLabel* lblEmpenho = nullptr;
  ui::TDBEdit* DBEdit3 = nullptr;    // CODIGO_EMPENHO
  ui::TSpeedButton* b_empenho = nullptr;
  ui::TDBEdit* DBEditDescricaoEmpenho = nullptr;
  ui::TDBEdit* DBEdit27 = nullptr;   // CODIGO_BANCO
  ui::TSpeedButton* b_banco = nullptr;
  ui::TDBEdit* DBEditNomeBanco = nullptr;
  ui::TDBEdit* DBEdit30 = nullptr;   // CODIGO_EMPRESA
  ui::TSpeedButton* b_empresa = nullptr;
  ui::TDBEdit* DBEditNomeEmpresa = nullptr;
  ui::TDBEdit* DBEdit12 = nullptr;   // CODIGO_ESPECIE
  ui::TSpeedButton* B_Especie = nullptr;
  ui::TDBEdit* DBEdit16 = nullptr;   // CODIGO_REPRESENTANTE
  ui::TSpeedButton* b_representante = nullptr;
  ui::TDBEdit* DBEditNomeRepresentante = nullptr;
  ui::TDBEdit* DBEdit8 = nullptr;    // ID_ESPECIE_COBRANCA
  ui::TSpeedButton* b_Especie_Cobranca = nullptr;
  ui::TDBEdit* DBEditDescricaoEspecieCobranca = nullptr;
  ui::TDBEdit* DBEdit11 = nullptr;   // CODIGO_EMPRESA_LOCAL
  ui::TSpeedButton* b_Local = nullptr;
  ui::TDBEdit* DBEditNomeLocal = nullptr;
  ui::TDBEdit* DBEdit14 = nullptr;   // CODIGO_CLIENTE_EMITENTE
  ui::TSpeedButton* b_emitente = nullptr;
  ui::TDBEdit* DBEditNomeEmitente = nullptr;
  ui::TLabel* lblObjetoCusto = nullptr;
  ui::TDBEdit* DBEdit15 = nullptr;   // CODIGO_OBJETO_CUSTO
  ui::TSpeedButton* b_objeto_custo = nullptr;
  ui::TDBEdit* DBEditDescricaoObjetoCusto = nullptr;
  ui::TLabel* lblContaCorrente = nullptr;
  ui::TDBEdit* DBEdit17 = nullptr;   // NUMERO_CONTA
  ui::TSpeedButton* b_conta_corrente = nullptr;
  ui::TDBEdit* DBEditNomeConta = nullptr;
  ui::TDBEdit* edtCedente = nullptr; // CODIGO_CEDENTE
  ui::TSpeedButton* btnCedente = nullptr;
  ui::TDBEdit* DBEditNomeCedente = nullptr;
  ui::TDBRadioGroup* AdrockDBRadioGroup1 = nullptr;   // ORIGEM
  ui::TDBEdit* DBEditChave = nullptr;
  ui::TLabel* lblDocumentoOrigem = nullptr;
  ui::TDBEdit* DBEditDocumentoOrigem = nullptr;
  ui::TPanel* Panel8 = nullptr;      // correspondent bank and account
  ui::TPanel* pnlSituacaoAprovacao = nullptr;
  ui::TLabel* lblAprovacao = nullptr;
  ui::TDBEdit* DBEditSituacaoAprovacao = nullptr;

  // Tabs.
  ui::TPageControl* PageControl1 = nullptr;
  ui::TTabSheet *TabSheet1 = nullptr, *TabSheet5 = nullptr, *TabBoleto = nullptr, *TabSheet4 = nullptr,
                *TabSheet2 = nullptr, *TabConversao = nullptr, *TabSerasa = nullptr, *TabSheet7 = nullptr,
                *TabSheet3 = nullptr, *TabSheet6 = nullptr, *TabSheet8 = nullptr, *TabSheet9 = nullptr;
  // "Documento".
  ui::TLabel* lblEmissao = nullptr;
  ui::TDBDateEdit* DBDateEdit1 = nullptr;             // DATA_EMISSAO
  ui::TDBDateEdit* AdrockDBDateTimeEdit2 = nullptr;   // DATA_VENCIMENTO_ORIGINAL
  ui::TDBDateEdit* DBDateEdit3 = nullptr;             // DATA_VENCIMENTO
  ui::TRxDBCalcEdit* DBEdit4 = nullptr;               // VALOR
  ui::TRxDBCalcEdit* DBEditMulta = nullptr;           // MULTA
  ui::TRxDBCalcEdit* DBEditMora = nullptr;            // MORA_DIARIA
  ui::TRxDBCalcEdit* DBEditDesconto = nullptr;        // DESCONTO
  ui::TDBDateEdit* DBDateDesconto = nullptr;          // DATA_DESCONTO
  ui::TRxDBCalcEdit* DBEditDespesas = nullptr;        // DESPESAS
  ui::TDBEdit* DBEditAbatimento = nullptr;            // ABATIMENTO (display)
  ui::TDBEdit* DBEditNumeroBanco = nullptr;           // NUMERO_TITULO_BANCO
  ui::TDBEdit* dbEdtMoeda = nullptr;                  // CODIGO_INDICE
  ui::TSpeedButton* b_indice = nullptr;
  ui::TDBEdit* DBEditDescricaoIndice = nullptr;
  ui::TDBEdit* DBEditValorAtualizado = nullptr;
  ui::TLabel* lblCotacaoDia = nullptr;
  // Tab "Histórico Recebimento": the title's values and the amounts received per currency.
  ui::TPanel* Panel4 = nullptr;
  ui::TPanel* pMoedaNacional = nullptr;
  ui::TPanel* pCotacao = nullptr;
  ui::TPanel* pMoedaEstrangeira = nullptr;
  ui::TLabel* LbLiquidadoN = nullptr;
  ui::TLabel* LbEstrangeira1 = nullptr;
  ui::TLabel* LbEstrangeira2 = nullptr;
  ui::TLabel* LbEmAberto = nullptr;
  ui::TDBEdit* DBEditLiquidadoN = nullptr;
  ui::TDBEdit* DBEditLiquidadoE1 = nullptr;
  ui::TDBEdit* DBEditLiquidadoE2 = nullptr;
  ui::TDBEdit* DBEditEmAberto = nullptr;
  ui::TDBEdit* DBEditLiquidadoDolar = nullptr;
  ui::TDBEdit* DBEditCotacaoDia = nullptr;
  ui::TDBEdit* DBEditCotacaoEmissao = nullptr;
  ui::TDBMemo* DBMemoObservacao = nullptr;
  ui::TDBEdit* DBEditNotaSaida = nullptr;
  ui::TDBEdit* DBEditEspecieNota = nullptr;
  ui::TDBEdit* DBEditSerieNota = nullptr;
  ui::TPanel* pnlFechamentoCambio = nullptr;
  ui::TDBDateEdit* DBEditDataCambio = nullptr;
  ui::TRxDBCalcEdit* DBEditValorCambio = nullptr;
  ui::TPanel* pnlMoedaNacional = nullptr;             // the value in the national currency
  ui::TLabel* lblCifraNacional1 = nullptr;
  ui::TLabel* lblCifraNacional2 = nullptr;
  ui::TDBEdit* DBEditValorConvertido = nullptr;
  ui::TDBEdit* DBEditValorCambioTitulo = nullptr;
  // "Lucros e Perdas".
  ui::TDBDateEdit* DBEditDataLucroPerda = nullptr;
  ui::TDBEdit* DBEditIndiceLucroPerda = nullptr;
  ui::TRxDBCalcEdit* DBEditValorLucroPerda = nullptr;

  // Tab "Histórico Recebimento": the settlements of the title from its five sources (bank and cash,
  // cheques, invoices, invoices awaiting approval, and the title's own settlement without receipts).
  db::TQuery* Q_Baixa = nullptr;
  db::TDataSource* DSQ_Baixa = nullptr;
  ui::TDBGrid* DBGrid1 = nullptr;
  void Q_BaixaCalcFields(db::TDataSet& DataSet);
  // What the title received, worked out once for each opening of Q_Baixa (every row shows it).
  std::optional<double> recebidoDaBaixa_;
  void DBGrid1TitleClick(ui::TColumn* Column);
  void AbreBaixas(const rtl::Variant& chave);
  // Tab "Negociação": the bordero that negotiated the title.
  db::TQuery* Q_Bordero = nullptr;
  db::TDataSource* DS_Bordero = nullptr;
  ui::TRadioButton* rbBanco = nullptr;
  ui::TRadioButton* rbFactoring = nullptr;
  ui::TCheckBox* cbRetornadoCarteira = nullptr;
  void Q_BorderoAfterOpen(db::TDataSet& DataSet);
  void AbreBordero();
  // Tab "Conversão": the conversions the title took part in, their origins and one's destinations.
  db::TQuery* Q_Conversao = nullptr;
  db::TQuery* Q_Origem = nullptr;
  db::TDataSource* DS_Origem = nullptr;
  db::TQuery* Q_Destino = nullptr;
  db::TDataSource* DS_Destino = nullptr;
  ui::TGroupBox* gbOrigem = nullptr;
  ui::TGroupBox* gbDestino = nullptr;
  ui::TDBGrid* grdOrigem = nullptr;
  ui::TDBGrid* grdDestino = nullptr;
  void Q_OrigemAfterOpen(db::TDataSet& DataSet);
  void Q_DestinoAfterOpen(db::TDataSet& DataSet);
  void AbreConversoes();
  // Tab "Comissão": the agents' commission rows of the list's current title (they follow it), and
  // the titles a conversion moved the commission to.
  db::TQuery* Q_Comissao = nullptr;
  db::TDataSource* DS_Comissao = nullptr;
  ui::TDBGrid* grdComissao = nullptr;
  db::TQuery* Q_Comissao_Transferida = nullptr;
  ui::TPanel* Pnl_ComissaoConversao = nullptr;
  ui::TLabel* Lbl_TituloConversao = nullptr;
  void Q_ComissaoAfterOpen(db::TDataSet& DataSet);
  void Q_Comissao_TransferidaBeforeOpen(db::TDataSet& DataSet);
  void AbreComissaoTransferida();
  void RecolhePainelComissao();
  // Tab "Hist. Cancelamento Baixa": the cancelled settlements of the list's current title.
  db::TQuery* Q_HistCancelamentoBaixa = nullptr;
  db::TDataSource* DS_HistCancelamentoBaixa = nullptr;
  ui::TDBGrid* grdHistCancelamentoBaixa = nullptr;
  void Q_HistCancelamentoBaixaAfterOpen(db::TDataSet& DataSet);

  // Tab "Instruções": the title's collection instructions, edited through the instruction window.
  db::TQuery* Q_Instrucao = nullptr;
  db::TUpdateSQL* Upd_Instrucao = nullptr;
  db::TDataSource* DSQ_Instrucao_Titulo = nullptr;
  ui::TDBGrid* DBGrid2 = nullptr;
  ui::TSpeedButton* b_add_instrucao = nullptr;
  ui::TSpeedButton* b_mod_Instrucao = nullptr;
  ui::TSpeedButton* b_del_instrucao = nullptr;
  ui::TPopupMenu* PopupMenu3 = nullptr;
  ui::TMenuItem* Adiciona2 = nullptr;
  ui::TMenuItem* Exclui2 = nullptr;
  void b_add_instrucaoClick(ui::TObject* Sender);
  void b_mod_InstrucaoClick(ui::TObject* Sender);
  void b_del_instrucaoClick(ui::TObject* Sender);
  void DBGrid2DblCick(ui::TObject* Sender);
  void Q_InstrucaoAfterScroll();
  void Q_InstrucaoBeforePost();
  void Q_InstrucaoBeforeDelete();
  void AbreInstrucoes();
  // Reads the title afresh into the list's row without writing the title (inside the instruction
  // window's transaction).
  void AtualizaLinhaTituloReceber();
  void AtualizaTituloReceber() { AtualizaLinhaTituloReceber(); }

  // Tab "Comentários": the collection follow-up, written through the follow-up window.
  db::TQuery* Q_Comentario = nullptr;
  db::TUpdateSQL* Upd_Comentario = nullptr;
  db::TDataSource* Ds_Comentario = nullptr;
  db::TQuery* QParametroVenda = nullptr;
  ui::TDBGrid* DBGrid4 = nullptr;
  ui::TSpeedButton* b_add_adiciona = nullptr;
  ui::TSpeedButton* b_Mod_Comentario = nullptr;
  ui::TSpeedButton* b_Del_comentario = nullptr;
  void b_add_adicionaClick(ui::TObject* Sender);
  void b_Mod_ComentarioClick(ui::TObject* Sender);
  void b_exclui_comentarioClick(ui::TObject* Sender);
  void AbreComentarios();

  // Tab "Observações": rows of day, invoice number, series and value, edited in the grid.
  db::TQuery* Q_Observacao = nullptr;
  db::TUpdateSQL* Upd_Observacao = nullptr;
  db::TDataSource* DS_Observacao = nullptr;
  ui::TDBGrid* DBGrid3 = nullptr;
  ui::TSpeedButton* b_add_pagar = nullptr;
  ui::TSpeedButton* b_modifica_pagar = nullptr;
  ui::TSpeedButton* b_exclui_pagar = nullptr;
  void b_add_pagarClick(ui::TObject* Sender);
  void b_modifica_pagarClick(ui::TObject* Sender);
  void b_exclui_pagarClick(ui::TObject* Sender);
  void AbreObservacoes();
  // The title's Save posts the observation rows (the save's commit hook applies them).
  void GravaObservacoes();

  // Tab "Boleto": the title's issued slips and the slip operations.
  db::TQuery* qryTituloReceberBoleto = nullptr;
  db::TUpdateSQL* updTituloReceberBoleto = nullptr;
  db::TDataSource* dsTituloReceberBoleto = nullptr;
  db::TQuery* Q_InstrucaoValor = nullptr;
  db::TQuery* Q_VerficaConversao = nullptr;
  db::TQuery* Q_RetiradaBanco = nullptr;
  ui::TDBGrid* grdBoleto = nullptr;
  ui::TPanel* pnlBoletoBotao = nullptr;
  ui::TSpeedButton* btnVisualizaBoleto = nullptr;
  ui::TSpeedButton* btnEnvia = nullptr;
  ui::TSpeedButton* btnNovoBoleto = nullptr;
  ui::TSpeedButton* btnComplementar = nullptr;
  ui::TSpeedButton* btnSubstituirBoleto = nullptr;
  void btnVisualizaBoletoClick(ui::TObject* Sender);
  void btnEnviaClick(ui::TObject* Sender);
  void btnNovoBoletoClick(ui::TObject* Sender);
  void btnComplementarClick(ui::TObject* Sender);
  void btnSubstituirBoletoClick(ui::TObject* Sender);
  // The justification of the current slip row in a read-only memo over the grid.
  void MostraJustificativaBoleto();
  // The invoice of the title must be authorised before its slip is shown or issued.
  void VerificaSituacaoNota(double chave);
  void AbreBoletos();
  // The five slip buttons by the title's species, invoice and origin, then the authorisation lock.
  void HabilitaBotoesBoleto();

  // Tab "Serasa/PEFIN": the negative-credit item of the title and the slip of that item.
  db::TQuery* Q_OrigemSerasa = nullptr;
  db::TDataSource* DS_OrigemSerasa = nullptr;
  db::TQuery* Q_BoletoSerasa = nullptr;
  db::TUpdateSQL* Upd_BoletoSerasa = nullptr;
  db::TDataSource* DS_BoletoSerasa = nullptr;
  ui::TDBGrid* grdOrigemSerasa = nullptr;
  ui::TDBGrid* grdBoletoSerasa = nullptr;
  ui::TSpeedButton* btnVisualizaBoletoSerasa = nullptr;
  void AbreSerasa();
  void btnVisualizaBoletoSerasaClick(ui::TObject* Sender);

  // Window events and buttons.
  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void FormActivate(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void B_NovoClick(ui::TObject* Sender) override;
  void B_GravaClick(ui::TObject* Sender) override;
  void B_SairClick(ui::TObject* Sender) override;
  void B_EnviarAprovacaoClick(ui::TObject* Sender);
  void b_parcelaClick(ui::TObject* Sender);
  void AdrockDBRadioGroup1Change(ui::TObject* Sender);
  void AdrockDBDateTimeEdit2Exit(ui::TObject* Sender);

  // Shared routines.
  void HabilitaEdicaoTitulo(bool habilitar);
  bool ExisteInstrucaoCampo(const QString& letra);
  void HabilitaDesconto(bool habilitar);
  void HabilitaEmpresaLocal(bool habilitar);
  void AjustaDataDesconto();
  void FocaPrimeiroCampo();
  void DesabilitaComponentes();
  void ConfiguraAprovacao();
  void PintaSituacaoAprovacao();
  // The fields by state, origin and the user's right (the show's enabling step).
  void HabilitaCamposPorSituacao();
  // Reopens the queries that follow the list's row (commission, cancellation history).
  void AbreHistoricos();
  void AbreResumo(const rtl::Variant& chave);
  void MostraPaineisMoeda(bool estrangeira);
  void CifrasResumo();
  void Q_CotacaoBeforeOpen();
  void PageControl1Change(ui::TObject* Sender);
  void AbreParametro(const rtl::Variant& codigo_empresa);

  // Lookups and exits.
  void b_clienteClick(ui::TObject* Sender);
  void btnCedenteClick(ui::TObject* Sender);
  void b_emitenteClick(ui::TObject* Sender);
  void b_representanteClick(ui::TObject* Sender);
  void b_empresaClick(ui::TObject* Sender);
  void b_LocalClick(ui::TObject* Sender);
  void B_EspecieClick(ui::TObject* Sender);
  void b_Especie_CobrancaClick(ui::TObject* Sender);
  void b_bancoClick(ui::TObject* Sender);
  void b_conta_correnteClick(ui::TObject* Sender);
  void b_empenhoClick(ui::TObject* Sender);
  void b_objeto_custoClick(ui::TObject* Sender);
  void b_indiceClick(ui::TObject* Sender);
  void DBEdit2Exit(ui::TObject* Sender);      // client
  void edtCedenteExit(ui::TObject* Sender);
  void DBEdit14Exit(ui::TObject* Sender);     // emitter
  void DBEdit16Exit(ui::TObject* Sender);     // agent
  void DBEdit30Exit(ui::TObject* Sender);     // company
  void DBEdit11Exit(ui::TObject* Sender);     // local company
  void DBEdit12Exit(ui::TObject* Sender);     // title species
  void DBEditIndiceLucroPerdaExit(ui::TObject* Sender);   // gain-or-loss index
  void DBEdit8Exit(ui::TObject* Sender);      // collection species
  void DBEdit27Enter(ui::TObject* Sender);    // bank
  void DBEdit27Exit(ui::TObject* Sender);
  void DBEdit17Exit(ui::TObject* Sender);     // account number
  void DBEdit3Exit(ui::TObject* Sender);      // commitment / ledger account
  void DBEdit15Exit(ui::TObject* Sender);     // cost object
  void dbEdtMoedaExit(ui::TObject* Sender);   // index
  void DBEdit4Exit(ui::TObject* Sender);      // value
  void ValidaContaCorrente();
  void verifica_conta_contabil(const rtl::Variant& codigo_empenho);
  rtl::Variant pesquisaContaCorrente(const QString& colunaRetorno);
  void LimpaConta();
  bool BuscarDadosConta(const rtl::Variant& sequencial_conta_corrente);
  // The currency panels by the title's index.
  void PaineisMoeda();

  // Whether the window works inside a merchandise return (the return wizard commits).
  static bool EmDevolucao();

 private:
  db::TDataSet& Titulo() const;
  bool Editando() const;
  bool UsuarioAlteraTitulo();
  void CriaAbasLinhas();
  void CriaAbaBoleto();
  void CriaAbaSerasa();
  void CriaAbasHistorico();
  void HabilitaBotoesAutorizacao();
  void EmiteBoleto();
  void PercorreBoletosLista();
  void AtualizaAposComplemento();
  bool TemHistorico();
  bool VerificaBoletoASubstituir();
  bool PesquisarConta = false;
  double OldCodBanco = 0, NewCodBanco = 0;
};

extern TF_Titulo_Receber_Novo_Detalhe* F_Titulo_Receber_Novo_Detalhe;

// The value of the fine and of the daily interest of a title by its collection species' percentages,
// under the configuration values "CALCULO_MORA" / "CALCULO_MULTA" (only "METODO_C" counts).
// The origins a receivable title may have, as its "Origem" choice offers them (with "Mensalidades"
// where the academic module is in use).
void OrigensDoTitulo(ui::TRadioGroupCtl& grupo);

double MoraPorMetodo(double valor, double percentual, const QString& calculoMora);
double MultaPorMetodo(double valor, double percentual, const QString& calculoMulta);
