// Server functions of the contracts.
#include "erpdb/contratos.h"

#include <cmath>

#include "erpdb/dinheiro.h"
#include "erpdb/server_internal.h"
#include "platform/db/server.h"

namespace erpdb {

namespace {

using rtl::Variant;
using Args = std::vector<Variant>;

// The amount column of a title when it counts by the base date (Null base: always); 0 otherwise.
Variant valorAte(sqlite3* h, const QString& tabela, const QString& chave, const QString& coluna, const Variant& titulo,
                 const Variant& base) {
  if (titulo.isNull()) return Variant(0.0);
  // Table and column names go in as text, since SQL cannot bind them; only the title is a
  // parameter. Every table passed needs a DATA_BAIXA column.
  const auto rs = detail::Select(
      h, QStringLiteral("SELECT %1, DATA_BAIXA FROM %2 WHERE %3 = :K").arg(coluna, tabela, chave),
      {db::BoundParam{QStringLiteral("K"), titulo}});
  if (rs.rows.empty()) return Variant(0.0);
  const auto& r = rs.rows.front();
  // Whole days are compared: a title settled at 45000.75 still counts for base 45000.25, while one
  // settled at 45001.0 gives 0. A Null settlement date counts for any base.
  if (!base.isNull() && !r[1].isNull() && std::floor(r[1].toFloat()) > std::floor(base.toFloat())) return Variant(0.0);
  return detail::Dinheiro(detail::Dec(r[0]));
}

}  // namespace

void RegisterContratos(sqlite3* handle) {
  using db::ColumnType;
  using db::server::RegisterFunction;
  // The 2 is the argument count, so a[0], the title, and a[1], the base date, are both present.
  RegisterFunction(handle, QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO"), 2, ColumnType::Float,
                   [](sqlite3* h, const Args& a) {
                     return valorAte(h, QStringLiteral("KOLVA_FIN.TITULO_PAGAR"), QStringLiteral("SEQUENCIAL_TITULO_PAGAR"),
                                     QStringLiteral("VALOR_PAGO"), a[0], a[1]);
                   });
}

}  // namespace erpdb
