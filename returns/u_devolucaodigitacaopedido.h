#pragma once
// The returned-order entry TF_DevolucaoDigitacaoPedido ("Digitação Pedido"): the user completes the
// new order that a return creates for goods invoiced again (header, discounts, notes) and its items,
// taken over from the return window's returned items and priced against the price table.
//
// Its main dataset is the return wizard's Q_Pedido (F_DevolucaoMercadoriaAssistente->DS_Pedido): the
// wizard's new order step opens it with NovoRegistro; the return details viewer with AlteraRegistro,
// read-only. Save posts and applies without a transaction of its own (the wizard's step owns it);
// the items are written at once, each post or delete applied.
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "core/c_detailgrid.h"
#include "core/f_pesquisaglobal.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

class TF_DevolucaoMercadoriaAssistente;

// What the price function gives for an item and what the check of a unit price makes of it.
struct TPrecoItem {
  double preco_minimo = 0;
  double tabela_preco_base = 0;        // 0: no base table
  bool produto_base_informado = true;  // SEQUENCIAL_PRODUTO_BASE not null
  double preco_base = 0, preco_liberado = 0, preco_promocao = 0;
};
// Rounds to cents, ties to even.
double r2(double v);
// The value that refuses the unit price (shown in "Valor unitário não pode ser menor que ..."), none
// when the price stands. The missing product of a base table is the caller's check.
std::optional<double> RecusaPreco(const TPrecoItem& p, double unitario);

class TF_DevolucaoDigitacaoPedido : public TF_DetailGrid2 {
 public:
  explicit TF_DevolucaoDigitacaoPedido(ui::TComponent* AOwner);
  ~TF_DevolucaoDigitacaoPedido() override;

  // Public fields.
  int vFiltroCategoriaVenda = 0;
  QString vFiltro_digitacao_pedido;
  int especie_pagamento_cliente = 0;
  int tabela_preco_descentralizada = 0;
  int LimiteItensPedido = 0;
  int sequencial_linha = 0;
  bool efetivado = false;
  bool Historico_Pedido = false;
  double sequencial_titulo_historico = 0;   // the title shown by "&Devolução"
  bool consulta = false;                    // opened read-only (the details viewer): the close changes nothing

  TF_DevolucaoMercadoriaAssistente* Assistente() const;

  // Header.
  ui::TSpeedButton* b_devolucao = nullptr;
  ui::TPanel* Panel_Abaixo_DBedits = nullptr;
  ui::TPanel *Panel_Empresa = nullptr, *Panel_Secao = nullptr, *Panel_Categoria_Tabela_Condi_Esp = nullptr,
             *Panel_AgenteCliente = nullptr, *Panel_EquipeVenda = nullptr, *Panel_RegiaoVenda = nullptr, *Panel_Data = nullptr;
  ui::TDBEdit *DBEdit2 = nullptr, *DBEdit9 = nullptr, *DBEdit3 = nullptr, *DBEdit5 = nullptr, *DBEdit6 = nullptr,
              *DBEdit11 = nullptr, *DBEdit4 = nullptr, *DBEdit1 = nullptr, *dbEquipeVenda = nullptr, *DBEdit7 = nullptr;
  ui::TSpeedButton *SpeedButton1 = nullptr, *b_secao = nullptr, *B_Categoria = nullptr, *B_TabelaPreco = nullptr,
                   *B_CondicaoPagamento = nullptr, *B_EspeciePagamento = nullptr, *b_Cliente = nullptr,
                   *b_representante = nullptr, *b_EquipeVenda = nullptr, *SpeedButton2 = nullptr;
  ui::TSpeedButton* b_adiciona = nullptr;
  ui::TSpeedButton* b_Composicao = nullptr;
  ui::TDBText* DBTextNumeroPedido = nullptr;       // "Pedido"
  ui::TDBText* DBTextDataEmissao = nullptr;        // "Data"
  ui::TGroupBox* GroupSituacaoCliente = nullptr;   // "Situação do Cliente "
  ui::TCheckBox* CheckBox1 = nullptr;              // "Data Entrega"
  ui::TDBDateEdit* AdrockDBDateTimeEdit1 = nullptr;
  // Pages.
  ui::TPageControl* PageControl1 = nullptr;
  ui::TTabSheet *TabProdutos = nullptr, *TabObservacoes = nullptr, *TabDescontos = nullptr;
  ui::TDBGrid* DBGrid1 = nullptr;
  ui::TSpeedButton* SpeedButton4 = nullptr;        // deletes the current item
  ui::TDBText *DBTextValorTotal = nullptr, *DBTextPeso = nullptr;
  ui::TDBMemo *DBMemoObservacao = nullptr, *DBMemoObservacaoNota = nullptr;
  ui::TMemo* Memo1 = nullptr;                      // " Obs. Romaneio "
  ui::TDBSpinEdit *DBSpinDescontoPromocional = nullptr, *DBSpinDescontoEspecial = nullptr, *DBSpinDescontoFinanceiro = nullptr;
  ui::TLabel *LbDescontoPromocional = nullptr, *LbDescontoEspecial = nullptr, *LbDescontoFinanceiro = nullptr;

  // Datasets.
  db::TQuery* Q_VerificaPermissao = nullptr;
  db::TQuery* Q_Peso = nullptr;
  db::TDataSource* DSQ_Peso = nullptr;
  db::TQuery* Q_Entidade = nullptr;
  db::TQuery* Q_Cliente = nullptr;
  db::TQuery* Q_Credito_Cliente = nullptr;
  db::TDataSource* DsQ_Credito_Cliente = nullptr;
  db::TQuery* Q_Item_Pedido = nullptr;
  db::TUpdateSQL* UpdQ_Item_Pedido = nullptr;
  db::TDataSource* DSQ_Item_Pedido = nullptr;
  db::TQuery* Q_TipoComissao = nullptr;
  db::TQuery* Q_Composicao = nullptr;
  db::TQuery* Q_PPL_TABELA_PRECO = nullptr;

  // Handlers.
  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void B_NovoClick(ui::TObject* Sender) override;
  void B_GravaClick(ui::TObject* Sender) override;
  void b_devolucaoClick(ui::TObject* Sender);
  void CheckBox1Click(ui::TObject* Sender);
  void RegraDescontos();
  // Field exits (the lookups put the chosen value in and run them).
  void DBEdit2Exit(ui::TObject* Sender);   // company
  void DBEdit7Exit(ui::TObject* Sender);   // sales region
  void DBEdit1Exit(ui::TObject* Sender);   // representative
  void DBEdit4Exit(ui::TObject* Sender);   // client
  void DBEdit3Exit(ui::TObject* Sender);   // category
  void DBEdit5Exit(ui::TObject* Sender);   // price table
  void DBEdit6Exit(ui::TObject* Sender);   // payment condition
  void DBEdit11Exit(ui::TObject* Sender);  // payment species
  void DBEdit9Exit(ui::TObject* Sender);   // commercial section
  void dbEquipeVendaExit(ui::TObject* Sender);
  void Q_ClienteAfterOpen(db::TDataSet& DataSet);
  // The look-up list of a header field as the order stands: its SQL and the values bound to it.
  struct TListaPesquisa {
    QString sql;
    TValoresPesquisa valores;
  };
  TListaPesquisa ListaPesquisa(ui::TDBEdit* campo) const;
  // The user's VISUALIZAR_PEDIDOS (0 without a row).
  int Visualizar() const;

  // Items.
  void b_adicionaClick(ui::TObject* Sender);
  void b_ComposicaoClick(ui::TObject* Sender);
  void SpeedButton4Click(ui::TObject* Sender);
  void DBGrid1ColEnter(ui::TObject* Sender);
  void DBGrid1ColExit(ui::TColumn* Column);
  void DBGrid1KeyDown(ui::Word& Key);
  void Q_Item_PedidoAfterOpen(db::TDataSet& DataSet);
  void Q_Item_PedidoAfterInsert(db::TDataSet& DataSet);
  void Q_Item_PedidoBeforePost(db::TDataSet& DataSet);
  void Q_Item_PedidoAfterPost(db::TDataSet& DataSet);
  void Q_Item_PedidoAfterDelete(db::TDataSet& DataSet);
  void AbreItens();
  // Refuses (warning, silent abort) when adding `novos` items would take the order past the limit.
  void VerificaLimiteItens(int novos);

 private:
  db::TDataSet& Pedido() const;
  bool PedidoAlterado() const;
  void EditaPedido();
  void PostaPedido();
  void EditaItem();
  bool sair = false;
  bool vRepresentanteDigitando = false;
  double vCodigoRepresentanteConectado = 0;
  QString vTipoRepresentante;
  bool linkEscrito_ = false;
  std::vector<std::pair<ui::TDBText*, QString>> descricoes_;   // the order's texts beside their fields   // the link row to the return is written once per order
};

extern TF_DevolucaoDigitacaoPedido* F_DevolucaoDigitacaoPedido;
