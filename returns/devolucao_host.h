#pragma once
// What the host's return window ("Devolução de Produtos") lends to the return wizard: the user's
// choices, the returned items, the company's collection parameters, the order and its totals, the
// titles query whose text the instruction and settlement windows copy, and the fields in which the
// wizard reports the registered return. The host's window implements this interface and keeps its
// one instance in its global F_DevolucaoMercadoria.
#include <QString>

#include "platform/db/query.h"
#include "platform/rtl/variant.h"

class QWidget;

class TDevolucaoMercadoriaHost {
 public:
  virtual ~TDevolucaoMercadoriaHost() = default;

  // The return type (AdrockRadioGroup1, 0 "Devolução" to 8 "Devolução com Abatimento Outra Venda"),
  // the extent (AdrockRadioGroup2, 0 "Parcial", 1 "Integral"), "Quebra de Peso" (CheckBox1) and the
  // company of the return (DBLookupComboBox1).
  virtual int TipoDevolucao() const = 0;
  virtual int Extensao() const = 0;
  virtual bool QuebraPeso() const = 0;
  virtual rtl::Variant Empresa() const = 0;
  // The returned items, one row a product (Q_WorkItemPedido), and the action that takes the current
  // one out.
  virtual db::TQuery* WorkItemPedido() const = 0;
  virtual void RemoveItem() = 0;
  // The company's collection parameters, one row (Q_Parametros).
  virtual db::TQuery* Parametros() const = 0;
  // The returned order (with COMPOSICAO, "O" an over-price composition) and its totals.
  virtual db::TQuery* Pedido() const = 0;
  virtual db::TQuery* TotaisPedido() const = 0;
  // The open titles receivable of an order (Q_InstrucaoTitulo, parameter SEQUENCIAL_PEDIDO), for the
  // instruction window; the settlement window's form with the parameters codigo, empresa, local,
  // mes and data_base. Both end in a condition to which AND lines can be appended.
  virtual QString InstrucaoTitulo() const = 0;
  virtual QString TitulosRecebimento() const = 0;
  // The window itself, on which the wizard opens centred (none: the wizard opens centred on the screen).
  virtual QWidget* Janela() { return nullptr; }

  double sequencial_pedido = 0;       // the returned order
  double sequencial_nota_saida = 0;   // the returned invoice
  double pedido_agrupado = 0;         // 1 when invoiced inside a grouped distribution
  double cliente_devolucao = 0, valor_devolucao = 0, codigo_cliente = 0;
  double sequencial_transportadora = 0;
  QString placa_veiculo, numero_lacre;
  // Written by the wizard.
  bool concluido = false;
  double id_devolucao_pedido = 0;
  int assistente_ativo = 0;
};
