#pragma once
// The host's return window TF_DevolucaoMercadoria ("Devolução de Produtos"): the user picks the
// company and the returned order, the kind and extent of the return, and removes the items that did
// not come back. The window lends all of it to the return wizard through TDevolucaoMercadoriaHost;
// its one instance is F_DevolucaoMercadoria while it is open.
#include <QDialog>
#include <functional>

#include "platform/db/query.h"
#include "returns/devolucao_host.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

class TF_DevolucaoMercadoria : public QDialog, public TDevolucaoMercadoriaHost {
 public:
  explicit TF_DevolucaoMercadoria(QWidget* parent = nullptr);
  ~TF_DevolucaoMercadoria() override;

  // TDevolucaoMercadoriaHost
  int TipoDevolucao() const override;
  int Extensao() const override;
  bool QuebraPeso() const override;
  rtl::Variant Empresa() const override;
  db::TQuery* WorkItemPedido() const override { return const_cast<db::TQuery*>(&Q_WorkItemPedido); }
  void RemoveItem() override;
  db::TQuery* Parametros() const override { return const_cast<db::TQuery*>(&Q_Parametros); }
  db::TQuery* Pedido() const override { return const_cast<db::TQuery*>(&Q_Pedido); }
  db::TQuery* TotaisPedido() const override { return const_cast<db::TQuery*>(&Q_TotalPedido); }
  QString InstrucaoTitulo() const override;
  QString TitulosRecebimento() const override;
  QWidget* Janela() override { return this; }

  // Loads the returned order: its client, invoice, packing list, items, totals and the parameters
  // of the chosen company. False (with the reason in the status line) when there is no such order.
  bool CarregaPedido(double pedido);
  // "&Carregar" (and Enter in the order field): loads the typed order; when quantities or discounts
  // were typed (or items removed) since the order was loaded, asks first whether to lose them.
  void CarregaClick();

  // Controls.
  QComboBox* DBLookupComboBox1 = nullptr;      // company
  QLineEdit* edtPedido = nullptr;
  QPushButton* btnCarregaPedido = nullptr;
  QLabel* lblCliente = nullptr;
  QButtonGroup* AdrockRadioGroup1 = nullptr;   // return type 0-8
  QButtonGroup* AdrockRadioGroup2 = nullptr;   // extent 0-1
  QCheckBox* CheckBox1 = nullptr;              // "Quebra de Peso"
  QTableWidget* gridItens = nullptr;
  QPushButton* btnRemoveItem = nullptr;
  QPushButton* btnAssistente = nullptr;        // opens the return wizard (enabled when AbreAssistente is set)
  QLabel* situacao = nullptr;
  QLabel* lblValor = nullptr;                  // "Valor da devolução"
  // The grid's columns that the clerk types: the quantity to return and the discount granted.
  // Enter moves on from one to the next (the next row's quantity after a discount).
  static constexpr int kColunas = 8, kColProduto = 1, kColQuantidade = 4, kColDesconto = 5, kColCaixas = 6;

  // Opens the return wizard for this window, given the address of the variable that holds it (the
  // module's ex_devolucao_mercadoria, or the wizard itself where it is linked in). Without it the
  // "Assistente" button stays disabled.
  std::function<void(TDevolucaoMercadoriaHost* const*)> AbreAssistente;
  // Holds the wizard's connection in one transaction (inicio true) and ends the hold (inicio false),
  // keeping (mantem) or taking back everything written meanwhile; errors are raised. The module's
  // ex_segura_transacao in the host program, where the wizard writes on the module's connection;
  // when none is given, the window holds its own "Data_Base" (the wizard's, where it is linked in).
  std::function<void(bool inicio, bool mantem)> SeguraTransacao;
  void DefineAssistente(std::function<void(TDevolucaoMercadoriaHost* const*)> abre,
                        std::function<void(bool inicio, bool mantem)> segura = {});
  // "Assistente": the wizard for the loaded order, run inside one held transaction of the wizard's
  // connection that finishing commits and anything else takes back whole; afterwards the order is
  // read again and the status line tells how it ended. A return with nothing to take back (no item,
  // or an item that returns nothing) is refused before the wizard opens, with the reason in the
  // status line (a return of instructions only registers no item and is not checked).
  void AssistenteClick();
  // Why the return as it stands cannot be registered ("" when it can).
  QString RecusaDevolucao();
  // A typed quantity to return (more than zero, up to what the item can still return) or discount
  // (0 or more, in cents), read as numbers are typed on this desk (decimal comma, thousands dots, a
  // lone dot as the decimal point); a refused value stays as it was and the status line says why.
  // Only the row's own cells are shown again, so the cell the clerk moved on to keeps its editor.
  void ItemAlterado(QTableWidgetItem* item);
  // valor_devolucao from the items left: each item's value as an order reckons it (quantity x net
  // weight x unit price for units, quantity x unit price else) plus the discount granted.
  void CalculaValor();

  // Datasets on the host's "Data_Base".
  db::TQuery Q_Empresa, Q_WorkItemPedido, Q_Parametros, Q_Pedido, Q_TotalPedido, Q_InstrucaoTitulo;

 private:
  void MostraItens();
  void MostraLinha(int linha);   // the cells of one row, from the current record
  // Why a quantity of zero cannot be returned for an item with this discount ("" when it can): the
  // server takes back no item that returns nothing, unless a weight break grants a discount for it.
  QString RecusaZero(const QString& produto, double desconto) const;
  bool mostrando_ = false;
  bool digitado_ = false;   // something was typed or removed since the order was loaded
};

extern TF_DevolucaoMercadoria* F_DevolucaoMercadoria;
