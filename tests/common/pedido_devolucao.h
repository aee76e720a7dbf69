// The header of the demo's new order in the returned-order entry, as a clerk keys it for client 1.
#pragma once

#include <utility>

#include "platform/db/dataset.h"
#include "platform/rtl/variant.h"

namespace kolvatest {

inline void ChaveiaCabecalhoDoPedido(db::TDataSet& pedido) {
  const std::pair<const char*, rtl::Variant> cabecalho[] = {
      {"CODIGO_CLIENTE", 1}, {"CODIGO_ENTIDADE_CLIENTE", 111}, {"CODIGO_REPRESENTANTE", 1},
      {"CODIGO_ENTIDADE_REPRESENTANTE", 1}, {"SEQUENCIAL_SITUACAO_CLIENTE", 1}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 1},
      {"NUMERO_TABELA", 110}, {"CODIGO_CONDICAO_PAGAMENTO", 28}, {"ID_ESPECIE_COBRANCA", 1}, {"SEQUENCIAL_REGIAO_VENDA", 1}};
  for (const auto& [campo, valor] : cabecalho) pedido.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
}

}  // namespace kolvatest
