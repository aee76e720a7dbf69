// The title packages' value functions: open, updated, fine and interest amounts of titles
// receivable and payable, computed from the title's own row.
//
// Receivable: open = amount - abatement - received while unsettled (0 once settled; at a base
// date, settled only when settled by then); fine = MULTA and interest = days late x MORA_DIARIA
// once the base date is past the due date; updated = open + fine + interest + expenses - the
// discount while the base date is within the discount date.
// Payable: open = amount - paid while unsettled; updated = open + VALOR_JUROS past the due date.
#include <QtGlobal>
#include <cmath>

#include "erpdb/server_internal.h"
#include "platform/db/server.h"

namespace erpdb::detail {

namespace {

using db::ColumnType;
using rtl::Variant;
using Args = std::vector<Variant>;

struct Row {
  bool found = false;
  std::vector<Variant> v;
  double num(int i) const { return v[i].isNull() ? 0.0 : v[i].toFloat(); }
  bool null(int i) const { return v[i].isNull(); }
  double day(int i) const { return std::floor(v[i].toFloat()); }
};

Row read(sqlite3* h, const QString& sql, const Variant& key) {
  Row r;
  if (key.isNull()) return r;
  const auto rs = Select(h, sql, {db::BoundParam{QStringLiteral("K"), key}});
  if (rs.rows.empty()) return r;
  r.found = true;
  r.v = rs.rows.front();
  return r;
}

// Receivable columns: 0 VALOR, 1 ABATIMENTO, 2 VALOR_RECEBIDO, 3 DATA_BAIXA, 4 DATA_VENCIMENTO,
// 5 MULTA, 6 MORA_DIARIA, 7 DESPESAS, 8 DESCONTO, 9 DATA_DESCONTO.
Row receber(sqlite3* h, const Variant& key) {
  return read(h,
              QStringLiteral("SELECT VALOR, ABATIMENTO, VALOR_RECEBIDO, DATA_BAIXA, DATA_VENCIMENTO, MULTA, MORA_DIARIA, "
                             "DESPESAS, DESCONTO, DATA_DESCONTO FROM KOLVA_FIN.TITULO_RECEBER "
                             "WHERE SEQUENCIAL_TITULO_RECEBER = :K"),
              key);
}

double abertoReceber(const Row& r, const Variant& base) {
  if (!r.found) return 0;
  if (base.isNull()) return r.null(3) ? std::max(0.0, r.num(0) - r.num(1) - r.num(2)) : 0.0;
  if (!r.null(3) && r.day(3) <= std::floor(base.toFloat())) return 0;
  return std::max(0.0, r.num(0) - r.num(1));
}

double diasAtraso(const Row& r, const Variant& base) {
  if (!r.found || base.isNull() || r.null(4)) return 0;
  return std::max(0.0, std::floor(base.toFloat()) - r.day(4));
}

double multaReceber(const Row& r, const Variant& base) {
  return abertoReceber(r, base) > 0 && diasAtraso(r, base) > 0 ? r.num(5) : 0.0;
}

double moraReceber(const Row& r, const Variant& base) {
  return abertoReceber(r, base) > 0 ? diasAtraso(r, base) * r.num(6) : 0.0;
}

double atualizadoReceber(const Row& r, const Variant& base) {
  const double aberto = abertoReceber(r, base);
  if (aberto <= 0) return 0;
  double v = aberto + multaReceber(r, base) + moraReceber(r, base) + r.num(7);
  if (!r.null(9) && !base.isNull() && std::floor(base.toFloat()) <= r.day(9)) v -= r.num(8);
  return v;
}

// Payable columns: 0 VALOR, 1 VALOR_PAGO, 2 DATA_BAIXA, 3 DATA_VENCIMENTO, 4 VALOR_JUROS.
Row pagar(sqlite3* h, const Variant& key) {
  return read(h,
              QStringLiteral("SELECT VALOR, VALOR_PAGO, DATA_BAIXA, DATA_VENCIMENTO, VALOR_JUROS FROM KOLVA_FIN.TITULO_PAGAR "
                             "WHERE SEQUENCIAL_TITULO_PAGAR = :K"),
              key);
}

double abertoPagar(const Row& r, const Variant& base) {
  if (!r.found) return 0;
  if (base.isNull()) return r.null(2) ? std::max(0.0, r.num(0) - r.num(1)) : 0.0;
  if (!r.null(2) && r.day(2) <= std::floor(base.toFloat())) return 0;
  return std::max(0.0, r.num(0));
}

double atualizadoPagar(const Row& r, const Variant& base) {
  const double aberto = abertoPagar(r, base);
  if (aberto <= 0) return 0;
  const bool atrasado = !base.isNull() && !r.null(3) && std::floor(base.toFloat()) > r.day(3);
  return aberto + (atrasado ? r.num(4) : 0.0);
}

Variant money(double v) { return Variant(std::round(v * 100.0) / 100.0); }

}  // namespace

void RegisterTitulos(sqlite3* h) {
  using db::server::RegisterFunction;
  const QString rec = QStringLiteral("KOLVA_FIN.PKG_TITULO_RECEBER.");
  const QString pag = QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.");
  RegisterFunction(h, rec + "VALOR_ABERTO", 1, ColumnType::Float,
                   [](sqlite3* hh, const Args& a) { return money(abertoReceber(receber(hh, a[0]), Variant())); });
  RegisterFunction(h, rec + "VALOR_ABERTO", 2, ColumnType::Float,
                   [](sqlite3* hh, const Args& a) { return money(abertoReceber(receber(hh, a[0]), a[1])); });
  RegisterFunction(h, rec + "VALOR_ATUALIZADO", 2, ColumnType::Float,
                   [](sqlite3* hh, const Args& a) { return money(atualizadoReceber(receber(hh, a[0]), a[1])); });
  RegisterFunction(h, rec + "VALOR_MULTA", 2, ColumnType::Float,
                   [](sqlite3* hh, const Args& a) { return money(multaReceber(receber(hh, a[0]), a[1])); });
  RegisterFunction(h, rec + "VALOR_MORA", 2, ColumnType::Float,
                   [](sqlite3* hh, const Args& a) { return money(moraReceber(receber(hh, a[0]), a[1])); });
  RegisterFunction(h, pag + "VALOR_ABERTO", 1, ColumnType::Float,
                   [](sqlite3* hh, const Args& a) { return money(abertoPagar(pagar(hh, a[0]), Variant())); });
  RegisterFunction(h, pag + "VALOR_ABERTO", 2, ColumnType::Float,
                   [](sqlite3* hh, const Args& a) { return money(abertoPagar(pagar(hh, a[0]), a[1])); });
  RegisterFunction(h, pag + "VALOR_ATUALIZADO", 2, ColumnType::Float,
                   [](sqlite3* hh, const Args& a) { return money(atualizadoPagar(pagar(hh, a[0]), a[1])); });
}

}  // namespace erpdb::detail
