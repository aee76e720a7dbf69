#pragma once
// The return wizard TF_DevolucaoMercadoriaAssistente ("Assistente - Devolução Mercadoria"): leads the
// user through the consequences of a merchandise return, one page of a tabless notebook at a time:
// the reason, the registration against the returned order, collection instructions or the write-off
// of the order's titles, a new order for goods invoiced again with the transfer of its boxes, a new
// title receivable, a title payable, or an instruction that grants a rebate on another sale.
//
// It works for the host's return window (TDevolucaoMercadoriaHost, global F_DevolucaoMercadoria):
// it reads the user's choices and the returned items there and writes back the key of the registered
// return and whether the user finished.
//
// Transactions: every step that writes is one transaction of the wizard on the shared connection.
// The wizard starts it before it runs the step (or opens the step's window, which in return mode
// applies without committing), commits it when the step ends normally and rolls it back when the
// step fails, so a step is written whole or not at all. The host's return window runs the whole
// wizard inside a held transaction of the connection (the steps' transactions are savepoints of
// it): finishing keeps everything, a cancel takes everything back (see docs/layers/returns.md).
#include <QString>
#include <array>
#include <functional>

#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class TDevolucaoMercadoriaHost;
class TF_DevolucaoDigitacaoPedido;

class TF_DevolucaoMercadoriaAssistente : public ui::TForm {
 public:
  explicit TF_DevolucaoMercadoriaAssistente(ui::TComponent* AOwner);
  ~TF_DevolucaoMercadoriaAssistente() override;

  static constexpr int kPaginas = 12;

  // Public fields.
  double pedido = 0;                        // the new order of page 4
  double sequencial_pedido_abatimento = 0;  // the other sale's order of page 10
  bool titulo_devolucao = false;            // true while the title receivable step runs
  bool atualiza_item = false;               // the returned order was updated on page 0
  double gerou_titulo = 0;                  // the title payable created by the wizard
  QString tipo_devolucao;                   // the return type code sent to the server

  // The return window the wizard works for (F_DevolucaoMercadoria unless a caller sets another).
  TDevolucaoMercadoriaHost* Host() const;
  TDevolucaoMercadoriaHost* host = nullptr;

  // Datasets: the new order (see the returned-order record below), the registration and the checks.
  db::TQuery* Q_Pedido = nullptr;
  db::TUpdateSQL* UPD_Pedido = nullptr;
  db::TDataSource* DS_Pedido = nullptr;
  db::TQuery* I_OcorrenciaPedido = nullptr;
  db::TStoredProc StoredProc1;
  db::TQuery* Q_PedidoAgrupado = nullptr;
  db::TQuery* Q_Verifica_Categoria = nullptr;
  db::TQuery* Q_ValidaPedido = nullptr;

  // Pages and their bottom buttons (Avancar is the Next or the finish button of a page; page 6 has
  // no Back).
  ui::TPageControl* Notebook1 = nullptr;
  std::array<ui::TTabSheet*, kPaginas> Pagina{};
  std::array<ui::TSpeedButton*, kPaginas> Cancelar{}, Voltar{}, Avancar{};
  // Action buttons.
  ui::TSpeedButton* B_GerarPedido = nullptr;   // page 0 "&Atualiza Pedido Devolvido"
  ui::TSpeedButton* B_Instrucao = nullptr;     // page 1
  ui::TSpeedButton* SpeedButton6 = nullptr;    // page 2 (integral)
  ui::TSpeedButton* B_BaixaTitulo = nullptr;   // page 3
  ui::TSpeedButton* b_Pedido = nullptr;        // page 4 "&Gerar Pedido"
  ui::TSpeedButton* B_Instrucao5 = nullptr;    // page 5
  ui::TEdit* Edit_Motivo = nullptr;            // page 6
  ui::TSpeedButton* b_motivo = nullptr;
  ui::TLabel* Lb_Motivo = nullptr;
  ui::TSpeedButton* b_cadastro_motivo = nullptr;
  ui::TSpeedButton* b_TituloReceber = nullptr; // page 7
  ui::TSpeedButton* b_ExpProdutos = nullptr;   // page 8
  ui::TSpeedButton* b_ExpManual = nullptr;
  ui::TSpeedButton* B_Instrucao9 = nullptr;    // page 9
  ui::TSpeedButton* b_TituloPagar = nullptr;
  ui::TEdit* Edit_PedidoAbatimento = nullptr;  // page 10
  ui::TSpeedButton* b_pedido_abatimento = nullptr;
  ui::TRadioGroup* RadioGroup1 = nullptr;      // page 11: "Instrução", "Título a Pagar"

  int PaginaAtual() const { return Notebook1->ActivePageIndex(); }
  void MostraPagina(int i);

  // Handlers.
  void FormShow(ui::TObject* Sender) override;
  void AvancarClick(int pagina);
  void VoltarClick(int pagina);
  void CancelarClick(int pagina);
  void Edit_MotivoExit(ui::TObject* Sender);
  void b_motivoClick(ui::TObject* Sender);
  void b_cadastro_motivoClick(ui::TObject* Sender);
  void Edit_PedidoAbatimentoExit(ui::TObject* Sender);
  void b_pedido_abatimentoClick(ui::TObject* Sender);
  void Conclui();

  // The steps.
  void B_GerarPedidoClick(ui::TObject* Sender);   // return registration
  void B_InstrucaoClick(ui::TObject* Sender);     // instruction (pages 1, 5, 9)
  void SpeedButton6Click(ui::TObject* Sender);    // integral instruction (page 2)
  void B_BaixaTituloClick(ui::TObject* Sender);   // write-off
  void b_PedidoClick(ui::TObject* Sender);        // new order
  void b_TituloReceberClick(ui::TObject* Sender); // title receivable
  void b_ExpProdutosClick(ui::TObject* Sender);   // box transfer
  void b_ExpManualClick(ui::TObject* Sender);     // manual export
  // Title payable (page 0's Next for type 7, page 9's "&Título Pagar", page 11's Next); the page it
  // runs from decides the buttons it sets afterwards.
  void TituloPagar(int pagina);

  // The return type code: "Q" with weight break, else by type: 1 "R", 3 and 4 "B", 8 "O", else "D".
  static QString TipoDevolucaoCodigo(int tipo, bool quebraPeso);
  // The column of the return window's parameters that gives the instruction preset ("" for none).
  static QString ColunaInstrucao(int tipo, int extensao, bool quebraPeso);
  // The integral instruction's preset column.
  static QString ColunaInstrucaoIntegral(int tipo, int extensao);

  // The returned-order record: after insert (defaults and key) and before post (the checks).
  void Q_PedidoAfterInsert(db::TDataSet& DataSet);
  void Q_PedidoBeforePost(db::TDataSet& DataSet);
  void Q_PedidoAfterOpen(db::TDataSet& DataSet);
  // The entry that edits Q_Pedido (set by the entry while it is open; its public fields take part in
  // the checks).
  TF_DevolucaoDigitacaoPedido* entrada = nullptr;
  // The sequence of a company's order keys (KOLVA_VEN.PARAMETROS.SQ_PEDIDO, else Kolva_Ven.SQ_Pedido).
  static QString SequenciaPedido(const rtl::Variant& empresa);

 private:
  // Runs a step inside a transaction of the wizard (see above); nested calls join the running one.
  void Transacao(const std::function<void()>& passo);
  double PedidoAgrupado();   // the first distribution order of a grouped order (0 when none)
  int Tipo() const;
  int Extensao() const;
  int v_controla_numeracao_pedido = 0;
};

extern TF_DevolucaoMercadoriaAssistente* F_DevolucaoMercadoriaAssistente;

// Opens the wizard for a return window: creates it into F_DevolucaoMercadoriaAssistente, shows it
// modally and releases it.
void AbreAssistenteDevolucao(TDevolucaoMercadoriaHost* janela);
