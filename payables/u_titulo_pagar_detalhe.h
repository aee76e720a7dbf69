#pragma once
// The title payable editor TF_Titulo_Pagar_Detalhe: edits the titles payable list's current row (every
// title control is bound to the list's DS_TituloPagar) on the detail base's save cycle. Its own
// cached datasets are the title's cost lines and payment-modality rows, which the cost and modality
// windows edit through the interface of janelas_titulo_pagar.h.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/c_detailgrid.h"
#include "payables/janelas_titulo_pagar.h"
#include "payables/u_titulo_pagar_habilitacao.h"
#include "platform/db/query.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/report/report.h"
#include "platform/ui/menus.h"

class TF_Titulo_Pagar;
class TF_Titulo_Pagar_Detalhe_Ocorrencia;
class TF_Titulo_Pagar_Detalhe_Anexos;
class TF_GerarParcelasContasPagar;

// The fields of a title that its updated value depends on (an unset date is empty).
struct ValoresTituloPagar {
  double valor = 0, abatimento = 0, multa = 0, mora_diaria = 0, valor_juros = 0, desconto = 0, desconto_diario = 0,
         taxa_boleto = 0;
  bool desconto_percentual = false;   // DESC_TIPO_DESCONTO "%"
  std::optional<rtl::TDateTime> data_baixa, data_vencimento_original, data_desconto;
};

// What the title would cost when paid on the day hoje: 0 once settled; else the value less the
// rebate, plus the fine and the daily interest when late (a due date on a weekend counts from the
// Monday when hoje is that Monday), plus the interest amount, less the discount up to its limit date
// and the daily discount for each day paid early (only one of the two when there is a rebate),
// plus the slip fee. A title without an original due date is never late and gets no daily discount.
double ValorAtualizadoTituloPagar(const ValoresTituloPagar& t, rtl::TDateTime hoje);

// A typed title number with its symbols made full stops and its accented vowels plain (other
// characters, the cedilla and ñ too, stay).
QString NumeroTituloLimpo(const QString& numero);

// The payment history's statement (parameters sequencial and HOJE; the direct payments' branch ends
// with the marker /*FILTRO*/).
QString SqlBaixaTituloPagar();

class TF_Titulo_Pagar_Detalhe : public TF_DetailGrid2 {
 public:
  TF_Titulo_Pagar_Detalhe(ui::TComponent* AOwner, TF_Titulo_Pagar* lista);
  ~TF_Titulo_Pagar_Detalhe() override;

  TF_Titulo_Pagar* Lista = nullptr;

  // Public fields.
  bool AtivaOuDesativa = false;
  bool v_nota_entrada_fechado = false;
  bool AdiantamentoFornecedorDetalhe = false;
  bool altera_distribuicao = false;
  int plano_contas_unificado = 0;
  int gerou_parcela = 0;
  QString numero;

  // Datasets.
  db::TQuery* Q_ValorAtualizado = nullptr;
  db::TQuery* Q_Baixa = nullptr;
  db::TDataSource* DSQ_Baixa = nullptr;
  db::TQuery* Q_Cotacao = nullptr;
  db::TQuery* Q_Custo_Titulo_Pagar = nullptr;
  db::TUpdateSQL* Upd_Custo_Titulo_Pagar = nullptr;
  db::TDataSource* DS_Custo_Titulo_Pagar = nullptr;
  db::TQuery* Q_Titulo_Modalidade = nullptr;
  db::TUpdateSQL* Upd_Titulo_Modalidade = nullptr;
  db::TDataSource* DS_Titulo_Modalidade = nullptr;
  db::TQuery* Q_Total_Modalidade = nullptr;
  db::TQuery* Q_Total = nullptr;
  db::TQuery* Q_Parametros = nullptr;
  db::TQuery* Q_Conversao = nullptr;

  // The sub-windows behind the interface (null when none is registered). The modality window is
  // made the first time anything needs it (JanelaModalidade), not with the editor: most openings
  // never show it, and its layout of every bank is the largest part of making the editor.
  std::unique_ptr<IJanelaDetalheTitulo> F_Titulo_Pagar_Detalhe_Custo;
  IJanelaDetalheTitulo* JanelaModalidade();
  // Whether the editor has a modality window to open (one is registered), made or not yet.
  static bool HaJanelaModalidade();
  // The instalment window of this editor, made at its first use (u_titulo_pagar_detalhe_parcelas.cpp).
  TF_GerarParcelasContasPagar& JanelaParcelas();

  // Header.
  ui::TPanel* Panel1 = nullptr;
  ui::TDBRadioGroup* RG_Origem = nullptr;
  ui::TDBEdit* DBEdit20 = nullptr;   // CODIGO_EMPRESA
  ui::TSpeedButton* b_Empresa = nullptr;
  ui::TDBEdit* DBEdit15 = nullptr;   // CODIGO_ESPECIE
  ui::TSpeedButton* B_Especie = nullptr;
  ui::TDBEdit* DBEdit1 = nullptr;    // NUMERO_TITULO
  ui::TDBEdit* DBEdit2 = nullptr;    // CODIGO_FORNECEDOR
  ui::TSpeedButton* b_Fornecedor = nullptr;
  ui::TDBEdit* DBEdit13 = nullptr;   // CODIGO_EMPRESA_LOCAL
  ui::TSpeedButton* B_Local = nullptr;
  ui::TDBEdit* DBEdit18 = nullptr;   // ID_CONTRATO
  ui::TDBEdit* dbdtDocumento = nullptr;
  // Tabs.
  ui::TPageControl* PageControl1 = nullptr;
  ui::TTabSheet *TabSheet1 = nullptr, *TabSheet2 = nullptr, *tbFavorecido = nullptr, *TabSheet4 = nullptr,
                *TabSheet3 = nullptr, *TabSheet5 = nullptr, *tabAnexos = nullptr, *TabSheet6 = nullptr,
                *TabSheet7 = nullptr, *tbs_Conversao = nullptr, *tabTitulosAdiantamento = nullptr,
                *tbHistoricoCancelamentoBaixa = nullptr, *tbsHistoricoAprovacao = nullptr;
  // "Documento".
  ui::TDBDateEdit* DBDateEdit1 = nullptr;   // DATA_EMISSAO
  ui::TDBDateEdit* DBDateEdit2 = nullptr;   // DATA_VENCIMENTO_ORIGINAL
  ui::TDBDateEdit* DBDateEdit3 = nullptr;   // DATA_VENCIMENTO
  ui::TDBEdit* DBEdit4 = nullptr;           // CODIGO_INDICE
  ui::TSpeedButton* b_indice = nullptr;
  ui::TRxDBCalcEdit* DBEdit7 = nullptr;     // VALOR
  ui::TRxDBCalcEdit* DBEdit8 = nullptr;     // MULTA
  ui::TRxDBCalcEdit* dbMultaPerc = nullptr; // JUROS_MULTA
  ui::TRxDBCalcEdit* DBEdit9 = nullptr;     // MORA_DIARIA
  ui::TRxDBCalcEdit* dbMoraPerc = nullptr;  // JUROS_MORA
  ui::TRxDBCalcEdit* DBEdit12 = nullptr;    // VALOR_JUROS
  ui::TRxDBCalcEdit* DBEdit14 = nullptr;    // DESPESAS
  ui::TRxDBCalcEdit* DBEdit16 = nullptr;    // DESCONTO_DIARIO
  ui::TRxDBCalcEdit* AdrockDBCalcEdit4 = nullptr;   // DESCONTO
  ui::TDBComboBox* DBComboBox1 = nullptr;   // DESC_TIPO_DESCONTO
  ui::TDBDateEdit* DBDateEdit4 = nullptr;   // DATA_DESCONTO
  ui::TDBEdit* DBEdit10 = nullptr;          // CODIGO_BANCO
  ui::TDBEdit* DBEdit11 = nullptr;          // NUMERO_TITULO_BANCO
  ui::TRxDBCalcEdit* dbEdtTaxaBoleto = nullptr;
  ui::TPanel* pnlFechamentoCambio = nullptr;
  ui::TDBDateEdit* DBDateFechamentoCambio = nullptr;
  ui::TRxDBCalcEdit* DBEditValorFechamentoCambio = nullptr;
  ui::TPageControl* PageObservacao = nullptr;
  ui::TTabSheet *tsObservacao = nullptr, *tsObservacaoPagEletronico = nullptr;
  ui::TDBMemo* edmObservacao = nullptr;
  ui::TDBMemo* edmObservacaoPagEletronico = nullptr;
  ui::TLabel* lbValorAtualizado = nullptr;  // the updated value's text
  ui::TLabel* lbCotacaoDia = nullptr;       // "Cotação Dia"
  ui::TDBText* DBTextCotacaoDia = nullptr;
  ui::TLabel* lbEmissao = nullptr;
  // "Histórico Pagamento".
  ui::TDBGrid* DBGridBaixa = nullptr;
  ui::TSpeedButton* b_imprimir = nullptr;
  ui::TLabel* lbMoedaNacional = nullptr;
  ui::TLabel* lbMoedaEstrangeira = nullptr;
  ui::TLabel* LbEstrangeira1 = nullptr;
  ui::TLabel* LbEstrangeira2 = nullptr;
  ui::TPanel* pnlCotacao = nullptr;
  ui::TPanel* pnlEstrangeira = nullptr;
  // "Modalidade Pagamento" (u_titulo_pagar_detalhe_grade_modalidade.cpp).
  ui::TDBGrid* DBGrid3 = nullptr;
  ui::TSpeedButton* SpeedButton1 = nullptr;   // "Ad&iciona"
  ui::TSpeedButton* SpeedButton2 = nullptr;   // "&Modifica"
  ui::TSpeedButton* SpeedButton3 = nullptr;   // "Excl&ui"
  ui::TPopupMenu* PopupMenu3 = nullptr;
  ui::TMenuItem *MenuItem1 = nullptr, *MenuItem2 = nullptr, *MenuItem3 = nullptr;
  ui::TLabel* lbValorCarteira = nullptr;      // the title's VALOR_CARTEIRA
  // "Favorecido": the payee edit and its button, enabled only while the title has no modality row.
  ui::TDBEdit* edtFavorecido = nullptr;
  ui::TSpeedButton* btnFavorecido = nullptr;
  // "Distribuição Financeira".
  // (u_titulo_pagar_detalhe_distribuicao.cpp)
  ui::TDBGrid* DBGrid2 = nullptr;
  ui::TSpeedButton* b_adiciona = nullptr;    // "A&diciona"
  ui::TSpeedButton* b_modifica = nullptr;    // "M&odifica"
  ui::TSpeedButton* b_exclui = nullptr;      // "E&xclui"
  ui::TLabel* lbValorTitulo = nullptr;       // "Valor Título"
  ui::TLabel* lbDistribuido = nullptr;       // "Distribuído"
  ui::TLabel* DBText12 = nullptr;            // "A Distribuir"
  db::TQuery* Q_Total_Custo = nullptr;
  db::TDataSource* DS_Total_Custo = nullptr;
  // The distribution by apportionment table (shown with the unified chart of accounts).
  ui::TPanel* Panel12 = nullptr;
  ui::TEdit* Edit2 = nullptr;                // the table's id
  ui::TSpeedButton* SpeedButton4 = nullptr;  // lookup
  ui::TSpeedButton* SpeedButton5 = nullptr;  // apply
  ui::TLabel* Label44 = nullptr;             // the table's description
  // Toolbar.
  ui::TSpeedButton* b_parcela = nullptr;

  // ---- The field rules (u_titulo_pagar_detalhe_campos.cpp) ----
  ui::TSpeedButton* b_Banco = nullptr;
  ui::TSpeedButton* B_Contrato = nullptr;
  ui::TSpeedButton* b_Matricula = nullptr;
  ui::TLabel* lbContrato = nullptr;
  ui::TLabel* lbDocumento = nullptr;
  ui::TLabel* lblCNPJ = nullptr;       // "CNPJ" or "CPF" of the payee
  int oldOrigem = -1;                  // the origin's item when the choice took the focus
  void b_EmpresaClick(ui::TObject* Sender);
  void B_LocalClick(ui::TObject* Sender);
  void B_EspecieClick(ui::TObject* Sender);
  void b_FornecedorClick(ui::TObject* Sender);
  void b_indiceClick(ui::TObject* Sender);
  void b_BancoClick(ui::TObject* Sender);
  void DBEdit20Exit(ui::TObject* Sender);
  void DBEdit13Exit(ui::TObject* Sender);
  void DBEdit15Exit(ui::TObject* Sender);
  void DBEdit2Exit(ui::TObject* Sender);
  void DBEdit10Exit(ui::TObject* Sender);
  void DBEdit1Exit(ui::TObject* Sender);
  void DBDateEdit2Exit(ui::TObject* Sender);
  void DBDateEdit3Exit(ui::TObject* Sender);
  void DBEdit7Exit(ui::TObject* Sender);
  void DBComboBox1Exit(ui::TObject* Sender);
  void dbEdtTaxaBoletoExit(ui::TObject* Sender);
  void RG_OrigemChange(ui::TObject* Sender);
  void RG_OrigemClick(ui::TObject* Sender);
  void RG_OrigemExit(ui::TObject* Sender);
  void btnFavorecidoClick(ui::TObject* Sender);
  void edtFavorecidoExit(ui::TObject* Sender);
  void B_ContratoClick(ui::TObject* Sender);
  void DBEdit18Exit(ui::TObject* Sender);
  void b_MatriculaClick(ui::TObject* Sender);
  // An allowed company, or the error "Empresa não permitida!" with the focus on edit.
  void Verifica_Empresa_Permitida(const rtl::Variant& empresa, ui::TControl* edit);
  // The local company of an invoice title comes from the user's collection place.
  void Verifica_Local_Cobranca();
  void EmpresaPorReplicacao();
  void habilita_origem_previsao();

  // ---- The enabling rules (u_titulo_pagar_detalhe_habilitacao.cpp) ----
  // The enabling when the window opens: reads the title's situation, fills a merchandise return's
  // title and applies the decision.
  void HabilitaAoMostrar();
  // Applies the enabling decision of the opening again, with the current AtivaOuDesativa.
  void AtivaDesativaControle();
  // Every control of the decision enabled again (on closing).
  void ReabilitaControles();
  std::vector<std::pair<ControleTitulo, std::vector<ui::TControl*>>> ControlesHabilitacao() const;
  SituacaoEditorTitulo situacao_habilitacao;   // as read when the window opened
  bool local_livre = true;                     // the user's collection place leaves the local company free
  // The title as the window showed it when it opened (the values it fills in included) and this
  // connection's write count then: a title only looked at is closed without writing or asking.
  std::vector<rtl::Variant> como_aberto;
  uint64_t escritas_ao_abrir = 0;
  bool SoOlhado();

  // Handlers.
  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void FormDestroy(ui::TObject* Sender) override;
  void B_NovoClick(ui::TObject* Sender) override;
  void B_GravaClick(ui::TObject* Sender) override;
  void PageControl1Change(ui::TObject* Sender);
  void b_parcelaClick(ui::TObject* Sender);
  void SpeedButton1Click(ui::TObject* Sender);
  void SpeedButton2Click(ui::TObject* Sender);
  void SpeedButton3Click(ui::TObject* Sender);
  void DBGrid3DblClick(ui::TObject* Sender);
  // The modality rows' events.
  void Q_Titulo_ModalidadeAfterOpen(db::TDataSet& DataSet);
  void Q_Titulo_ModalidadeAfterInsert(db::TDataSet& DataSet);
  void Q_Titulo_ModalidadeBeforePost(db::TDataSet& DataSet);
  // Whether the title may be written from here: opened for editing by a user with the right.
  bool TituloEditavel() const;
  // Posts the dataset, applies and clears its cached updates (no transaction) and puts it back into
  // editing; on an error it is put back into editing and the error goes on.
  void Gravar(db::TDataSet& DataSet);
  // In return mode: deletes the current row of a cached-updates dataset and applies the delete at
  // once (no transaction, the wizard's); on an error the row comes back and the error goes on.
  static void ExcluiNaDevolucao(db::TDataSet& DataSet);

  // Values.
  double Calcula_Valor_Atualizado();
  void Calcula_Valor_Liquido();
  // "Valor Atualizado" of "Documento": the database's updated value in the title's currency, in cents,
  // with the currency's symbol when it is not the national one; the value shown (null: none).
  rtl::Variant MostraValorAtualizado();
  // The title's currency is not the national one.
  bool MoedaEstrangeira();
  double Calcula_Baixas_Sem_Modalidade();
  QString Busca_Cifra_Moeda(const rtl::Variant& moeda);
  // The rate of a currency at the server's date: the national currency (or one without a row) 1;
  // a foreign one without a rate warns and aborts.
  double Busca_Cotacao_Moeda(const rtl::Variant& moeda);
  void Verifica_Fechamento_Cambio();
  void LegendasMoeda();
  void dbMultaPercExit(ui::TObject* Sender);
  void dbMoraPercExit(ui::TObject* Sender);
  void DBEdit12Exit(ui::TObject* Sender);
  void DBEdit9Exit(ui::TObject* Sender);
  void DBEdit16Exit(ui::TObject* Sender);
  void AdrockDBCalcEdit4Exit(ui::TObject* Sender);
  void DBEdit8Exit(ui::TObject* Sender);
  void DBEdit4Exit(ui::TObject* Sender);

  // Used by the list.
  void AjustaOrigem();          // the origin choice's items after edit and post
  void ReabreTotal();           // the advance totals of the current title
  // The cost lines (u_titulo_pagar_detalhe_distribuicao.cpp).
  void GeraCustoTituloPagar();     // the server's lines of an invoice title
  void Verifica_Rateio();          // the lines must add up to the value when the species demands it
  // The same check as the window closes: the title is stored by then, and the clerk is told so and
  // sent to the distribution to make the lines add up.
  void Verifica_Rateio(bool aoFechar);
  void Verifica_Permissao_Distribuicao(int tipo);   // 0 add, 1 change, 2 delete; else the silent abort
  void b_adicionaClick(ui::TObject* Sender);
  void b_modificaClick(ui::TObject* Sender);
  void b_excluiClick(ui::TObject* Sender);
  void SpeedButton4Click(ui::TObject* Sender);
  void Edit2Exit(ui::TObject* Sender);
  void SpeedButton5Click(ui::TObject* Sender);
  void Q_Custo_Titulo_PagarAfterOpen(db::TDataSet& DataSet);
  void Q_Custo_Titulo_PagarAfterInsert(db::TDataSet& DataSet);
  void Q_Custo_Titulo_PagarBeforePost(db::TDataSet& DataSet);
  void Q_Custo_Titulo_PagarAfterPost(db::TDataSet& DataSet);
  void Q_Custo_Titulo_PagarBeforeDelete(db::TDataSet& DataSet);
  void Q_Custo_Titulo_PagarAfterScroll(db::TDataSet& DataSet);
  void Q_Total_CustoAfterOpen(db::TDataSet& DataSet);
  // Run when the cost-sum check refuses (the instalment window forgets its new title there).
  std::function<void()> aoRecusarRateio;
  void desabilita_origem_avulso();

  // ---- "Ocorrências" (u_titulo_pagar_detalhe_ocorrencias.cpp) ----
  db::TQuery* Q_HistoricoOcorrencia = nullptr;
  db::TUpdateSQL* Upd_HistoricoOcorrencia = nullptr;
  db::TDataSource* DS_HistoricoOcorrencia = nullptr;
  ui::TDBGrid* DBGrid4 = nullptr;
  ui::TSpeedButton* b_add_ocorrencia = nullptr;
  ui::TSpeedButton* b_del_ocorrencia = nullptr;
  ui::TPopupMenu* PopupOcorrencia = nullptr;
  void b_add_ocorrenciaClick(ui::TObject* Sender);
  void b_del_ocorrenciaClick(ui::TObject* Sender);
  void DBGrid4CellClick(ui::TColumn* Column);
  void Q_HistoricoOcorrenciaAfterInsert(db::TDataSet& DataSet);
  void Q_HistoricoOcorrenciaBeforePost(db::TDataSet& DataSet);
  void Q_HistoricoOcorrenciaAfterPost(db::TDataSet& DataSet);
  void Q_HistoricoOcorrenciaBeforeDelete(db::TDataSet& DataSet);
  // Reads the title row again from the database after an occurrence changed it, leaves it in editing
  // with nothing pending and locks the header fields.
  void RecarregaTitulo();

  // ---- "Anexos" (u_titulo_pagar_detalhe_anexos.cpp) ----
  db::TQuery* Q_TituloPagarAnexos = nullptr;
  db::TUpdateSQL* UPD_TituloPagarAnexos = nullptr;
  db::TDataSource* DS_TituloPagarAnexos = nullptr;
  ui::TDBGrid* cxGridAnexosDBTV = nullptr;
  ui::TSpeedButton* B_AdicionaAnexos = nullptr;
  ui::TSpeedButton* B_ModificaAnexos = nullptr;
  ui::TSpeedButton* B_ExcluiAnexos = nullptr;
  ui::TPopupMenu* PopupAnexos = nullptr;
  void B_AdicionaAnexosClick(ui::TObject* Sender);
  void B_ModificaAnexosClick(ui::TObject* Sender);
  void B_ExcluiAnexosClick(ui::TObject* Sender);
  // A click on the file name of the current attachment: extracted and opened.
  void cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(ui::TObject* Sender);
  void Q_TituloPagarAnexosAfterInsert(db::TDataSet& DataSet);
  void Q_TituloPagarAnexosBeforePost(db::TDataSet& DataSet);
  void HabilitaBotoesAnexos();

  // ---- The history and related-document tabs (u_titulo_pagar_detalhe_historico.cpp) ----
  db::TQuery* Q_ConfigKolva = nullptr;
  db::TQuery* Q_Resumo = nullptr;
  db::TDataSource* DS_Resumo = nullptr;
  ui::TDBText* DBText11 = nullptr;   // the open value
  ui::TDBText *DBTextLiquidadoN = nullptr, *DBTextLiquidado1E = nullptr, *DBTextLiquidado2E = nullptr;
  ui::TLabel *lbValorOriginalHist = nullptr, *lbValorAtualizadoHist = nullptr, *lbLegenda = nullptr;
  db::TQuery* Q_NotaEntrada = nullptr;
  db::TDataSource* DS_NotaEntrada = nullptr;
  db::TQuery* Q_TipoBaixa = nullptr;
  db::TDataSource* DS_TipoBaixa = nullptr;
  db::TDataSource* DS_Total = nullptr;
  db::TQuery* Q_TitulosAdiantamento = nullptr;
  db::TDataSource* DS_TitulosAdiantamento = nullptr;
  db::TQuery* Q_ConversaoOrigem = nullptr;
  db::TDataSource* DS_ConversaoOrigem = nullptr;
  db::TQuery* Q_ConversaoDestino = nullptr;
  db::TDataSource* DS_ConversaoDestino = nullptr;
  db::TQuery* Q_HistoricoCancelamento = nullptr;
  db::TDataSource* DS_HistoricoCancelamento = nullptr;
  db::TQuery* Q_HistoricoAprovacao = nullptr;
  db::TDataSource* DS_HistoricoAprovacao = nullptr;
  ui::TPanel* p_Total = nullptr;
  ui::TGroupBox* GroupNotaEntrada = nullptr;
  ui::TGroupBox* GroupTipoBaixa = nullptr;
  ui::TDBGrid *DBGridNotaEntrada = nullptr, *DBGridTipoBaixa = nullptr, *DBGridTitulosAdiantamento = nullptr,
              *DBGridConversaoOrigem = nullptr, *DBGridConversaoDestino = nullptr, *DBGridHistoricoCancelamento = nullptr,
              *DBGridHistoricoAprovacao = nullptr;
  ui::TSpeedButton* SpeedButton6 = nullptr;          // "&Vencimentos"
  ui::TSpeedButton* B_AnexosNotaEntrada = nullptr;   // " &Anexos"
  ui::TPopupMenu* PopupHistorico = nullptr;
  ui::TMenuItem *Imprime1 = nullptr, *Vencimentos1 = nullptr;
  ui::TDBText* DBTextTotalPago = nullptr;  // "Total Pago" of the advance titles
  // The invoice tab for an advance title ("Compensação": totals, invoices on top, paid titles) or not.
  void LeiauteNotaEntrada(bool adiantamento);
  static QString SqlSaldoAdiantamento();
  void b_imprimirClick(ui::TObject* Sender);
  void SpeedButton6Click(ui::TObject* Sender);
  void B_AnexosNotaEntradaClick(ui::TObject* Sender);
  // The history panels for a title in a foreign currency (estrangeira) or not.
  void PaineisMoeda(bool estrangeira);
  // The payment history report, adjusted to the panels shown (built by b_imprimir).
  std::unique_ptr<rpt::TReport> RB_Relatorio;

 private:
  void MontaAbaOcorrencias();
  void MontaAbaAnexos();
  void MontaAbasHistorico();
  void AbreAbasHistorico();
  void MontaRelatorioHistorico();
  db::TDataSet& Titulo() const;
  bool Editando() const;
  void AbreDoTitulo(db::TQuery& q, const QString& parametro = QStringLiteral("SEQUENCIAL_TITULO_PAGAR"));
  void CriaModalidades();   // the modality datasets and the tab's controls
  void CriaDistribuicao();  // the cost datasets and the tab's controls
  void CriaCampos();        // the field rules' controls and handlers
  // Writes a looked-up value into the field and runs the edit's exit (nothing on a cancelled lookup).
  void Escolhe(ui::TControl* edit, const QString& campo, const rtl::Variant& valor, const std::function<void(ui::TObject*)>& saida);
  std::unique_ptr<IJanelaDetalheTitulo> modalidade_;
  void LiberaJanelaParcelas();
  TF_GerarParcelasContasPagar* parcelas_ = nullptr;
  // The invoice lock of the cost lines (a new or re-assigned line, or a deletion, when mudanca).
  void VerificaBloqueioNota(bool mudanca);
  // Runs a server block that ends in COMMIT; inside a merchandise return's transaction the block
  // runs without its COMMIT.
  void ExecutaBlocoServidor(const QString& corpo, const std::vector<std::pair<QString, rtl::Variant>>& params);
  void VerificaFavorecidoModalidade(db::TDataSet& m);
  QString sql_baixa;
  bool utilizaAcademico_ = false;
};

extern TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe;
