// The title packages' value functions: open, updated, received, settled, cancelled, fine and
// interest amounts of titles receivable, and open and updated amounts of titles payable, computed
// from the title's own row and its receipt rows.
//
// Receivable (amounts in the title's currency; a base date counts by the day):
// - received at a date: the gross amounts of the receipt rows dated up to it (bank or cash, invoice,
//   cheque); a title without receipt rows counts its VALOR_RECEBIDO, once its settlement date is
//   reached when it has one;
// - open = amount - abatement - received, never below 0, and 0 once the title is settled (at a base
//   date: settled on or before it);
// - fine and interest only for an open title past its due date. Where the configuration value
//   CALCULO_MULTA is "METODO_C" the stored MULTA is the amount, otherwise a percentage of the open
//   amount; where CALCULO_MORA is "METODO_C" the stored MORA_DIARIA is a daily percentage of the open
//   amount, otherwise the daily amount; interest runs for the days late;
// - updated = open + fine + interest + expenses - the discount (DESCONTO percent of the open amount)
//   while the base date is within the discount date;
// - settled (VALOR_LIQUIDADO) = the net amounts of the receipt rows up to the date (VALOR_RECEBIDO
//   without receipt rows); cancelled = the gross amounts of the receipts of a cancellation kind.
// The one-argument forms take the server's date as the base date, except VALOR_ABERTO and
// VALOR_RECEBIDO, which take every receipt whatever its date.
// Payable: open = amount - rebate - paid while unsettled (at a base date: what was settled up to
// that day); updated = open + VALOR_JUROS past the due date.
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>

#include "erpdb/dinheiro.h"
#include "erpdb/server_internal.h"
#include "platform/db/server.h"
#include "platform/rtl/exceptions.h"

namespace erpdb::detail {

namespace {

using db::ColumnType;
using rtl::Variant;
using Args = std::vector<Variant>;
using P = db::BoundParam;

struct Row {
  bool found = false;
  std::vector<Variant> v;
  Decimal num(int i) const { return Dec(v[i]); }
  bool null(int i) const { return v[i].isNull(); }
  double day(int i) const { return std::floor(v[i].toFloat()); }
};

// One row by its key: through the prepared statement `preparado` (the embedded database's own SQL)
// when it can read it, else through the engine's statement `sql`.
Row read(sqlite3* h, const QString& sql, const Variant& key, const char* preparado = nullptr) {
  Row r;
  if (key.isNull()) return r;
  std::vector<std::vector<Variant>> linhas;
  if (preparado && !SoDecimal() && LePreparada(h, preparado, {key}, 0, linhas)) {
    r.found = !linhas.empty();
    if (r.found) r.v = std::move(linhas.front());
    return r;
  }
  const auto rs = Select(h, sql, {P{QStringLiteral("K"), key}});
  if (rs.rows.empty()) return r;
  r.found = true;
  r.v = rs.rows.front();
  return r;
}

// A receivable title with what the functions need.
struct Receber {
  Row t;            // 0 VALOR, 1 ABATIMENTO, 2 VALOR_RECEBIDO, 3 DATA_BAIXA, 4 DATA_VENCIMENTO,
                    // 5 MULTA, 6 MORA_DIARIA, 7 DESPESAS, 8 DESCONTO, 9 DATA_DESCONTO
  struct Recebimento {
    Decimal bruto, liquido;
    double dia;
    bool cancelamento;
    Variant brutoLido, liquidoLido;   // as read
  };
  std::vector<Recebimento> recebimentos;
  bool multaValor = false;   // CALCULO_MULTA "METODO_C": MULTA is an amount
  bool moraPercentual = false;   // CALCULO_MORA "METODO_C": MORA_DIARIA is a percentage
  // The same amounts in whole cents and the rates in millionths, when every one of them is such a
  // number (then the values are computed in integers, with the same results).
  bool inteiro = false;
  int64_t valor = 0, abatimento = 0, valorRecebido = 0, despesas = 0;   // cents
  int64_t taxaMulta = 0, taxaMora = 0, taxaDesconto = 0;                // millionths
  struct RecebimentoInteiro {
    int64_t bruto, liquido;   // cents
  };
  std::vector<RecebimentoInteiro> inteiros;
};

// Amounts up to this many units of their scale are computed in integers (products of three stay far
// within 128 bits).
constexpr int64_t kLimiteInteiro = 1000000000000000LL;   // 10^15

// A number read from the database as a whole count of 10^-casas (Null is 0); false when it has more
// decimals, is too large or is no integer or double.
bool Escalado(const Variant& v, int casas, int64_t& out) {
  static const int64_t potencia[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
                                     10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL,
                                     100000000000000LL, 1000000000000000LL};
  int64_t m = 0;
  int e = 0;
  switch (v.type()) {
    case Variant::Type::Null: out = 0; return true;
    case Variant::Type::Integer:
    case Variant::Type::Boolean: m = v.toInt(); break;
    case Variant::Type::Float:
      if (!db::adapter::mantissaOf(v.toFloat(), m, e)) return false;
      break;
    default: return false;
  }
  const int p = e + casas;
  if (p < 0 || p > 15) return false;
  if (m > kLimiteInteiro / potencia[p] || m < -kLimiteInteiro / potencia[p]) return false;
  out = m * potencia[p];
  return true;
}

// n / d rounded half away from zero, as the server rounds (d > 0).
int64_t Arredonda(__int128 n, __int128 d) {
  __int128 q = n / d, r = n % d;
  if (r < 0) r = -r;
  if (2 * r >= d) q += n < 0 ? -1 : 1;
  return static_cast<int64_t>(q);
}

// The integer amounts of a title read with its receipts.
void Inteiros(Receber& r) {
  r.inteiro = false;
  r.inteiros.clear();
  if (!r.t.found) return;
  const std::vector<Variant>& v = r.t.v;
  if (!Escalado(v[0], 2, r.valor) || !Escalado(v[1], 2, r.abatimento) || !Escalado(v[2], 2, r.valorRecebido) ||
      !Escalado(v[7], 2, r.despesas) || !Escalado(v[5], 6, r.taxaMulta) || !Escalado(v[6], 6, r.taxaMora) ||
      !Escalado(v[8], 6, r.taxaDesconto))
    return;
  r.inteiros.reserve(r.recebimentos.size());
  for (const auto& x : r.recebimentos) {
    int64_t b = 0, l = 0;
    if (!Escalado(x.brutoLido, 2, b) || !Escalado(x.liquidoLido, 2, l)) {
      r.inteiros.clear();
      return;
    }
    r.inteiros.push_back({b, l});
  }
  r.inteiro = true;
}


struct Metodos {
  Marca marca;
  bool multaValor = false, moraPercentual = false;
};
Metodos& metodos() {
  static Metodos m;
  return m;
}

// The title's row and its receipts as the server reads them for every row of a list, through
// statements prepared once per connection (the engine's statements when those cannot read them).
// The title's row also says whether it has receipts at all: most titles of a list have none, and their
// receipts are read only when there are some.
const char* const kTituloPreparado =
    "SELECT VALOR, ABATIMENTO, VALOR_RECEBIDO, DATA_BAIXA, DATA_VENCIMENTO, MULTA, MORA_DIARIA, DESPESAS, DESCONTO, "
    "DATA_DESCONTO, EXISTS (SELECT 1 FROM \"KOLVA_FIN.RECEBIMENTO_TITULO\" R WHERE R.SEQUENCIAL_TITULO_RECEBER = ?1) "
    "OR EXISTS (SELECT 1 FROM \"KOLVA_FIN.RECEBIMENTO_FATURA\" R WHERE R.SEQUENCIAL_TITULO_RECEBER = ?1) "
    "OR EXISTS (SELECT 1 FROM \"KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE\" R WHERE R.SEQUENCIAL_TITULO_RECEBER = ?1) "
    "FROM \"KOLVA_FIN.TITULO_RECEBER\" WHERE SEQUENCIAL_TITULO_RECEBER = ?1";
const char* const kRecebimentosPreparado =
    "SELECT 1, R.VALOR_BRUTO, R.VALOR_LIQUIDO, R.DATA, B.TIPO FROM \"KOLVA_FIN.RECEBIMENTO_TITULO\" R "
    "LEFT JOIN \"KOLVA_FIN.TIPO_BAIXA\" B ON B.CODIGO_TIPO_BAIXA = R.CODIGO_TIPO_BAIXA WHERE R.SEQUENCIAL_TITULO_RECEBER = ?1 "
    "UNION ALL SELECT 2, R.VALOR_BRUTO, R.VALOR_LIQUIDO, R.DATA, B.TIPO FROM \"KOLVA_FIN.RECEBIMENTO_FATURA\" R "
    "LEFT JOIN \"KOLVA_FIN.TIPO_BAIXA\" B ON B.CODIGO_TIPO_BAIXA = R.CODIGO_TIPO_BAIXA WHERE R.SEQUENCIAL_TITULO_RECEBER = ?1 "
    "UNION ALL SELECT 3, R.VALOR_BRUTO, R.VALOR_LIQUIDO, R.DATA, B.TIPO FROM \"KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE\" R "
    "LEFT JOIN \"KOLVA_FIN.TIPO_BAIXA\" B ON B.CODIGO_TIPO_BAIXA = R.CODIGO_TIPO_BAIXA WHERE R.SEQUENCIAL_TITULO_RECEBER = ?1";

// Reads the title and its receipts through the prepared statements: 1 found, 0 not found, -1 when the
// engine's statements must read them.
int lePreparado(sqlite3* h, const Variant& key, Receber& r) {
  std::vector<std::vector<Variant>> linhas;
  if (!LePreparada(h, kTituloPreparado, {key}, 0, linhas)) return -1;
  if (linhas.empty()) return 0;
  r.t.found = true;
  r.t.v = std::move(linhas.front());
  const bool recebimentos = r.t.v.back().toInt() != 0;
  r.t.v.pop_back();
  if (!recebimentos) return 1;
  if (!LePreparada(h, kRecebimentosPreparado, {key}, 1u << 4, linhas)) return -1;
  std::stable_sort(linhas.begin(), linhas.end(), [](const auto& a, const auto& b) { return a[0].toInt() < b[0].toInt(); });
  for (const auto& row : linhas)
    r.recebimentos.push_back({Dec(row[1]), Dec(row[2]), row[3].isNull() ? 0.0 : std::floor(row[3].toFloat()),
                              row[4].toString() == QStringLiteral("N"), row[1], row[2]});
  return 1;
}

Receber receber(sqlite3* h, const Variant& key) {
  Receber r;
  if (key.isNull()) return r;
  const int lido = SoDecimal() ? -1 : lePreparado(h, key, r);
  if (lido == 0) return Receber{};
  if (lido < 0) {
    r = Receber{};
    r.t = read(h,
               QStringLiteral("SELECT VALOR, ABATIMENTO, VALOR_RECEBIDO, DATA_BAIXA, DATA_VENCIMENTO, MULTA, MORA_DIARIA, "
                              "DESPESAS, DESCONTO, DATA_DESCONTO FROM KOLVA_FIN.TITULO_RECEBER "
                              "WHERE SEQUENCIAL_TITULO_RECEBER = :K"),
               key);
    if (!r.t.found) return r;
    // The receipts of the three tables in one statement, in the order of the tables.
    const QString parte = QStringLiteral(
        "SELECT %2 ORDEM, R.VALOR_BRUTO, R.VALOR_LIQUIDO, R.DATA, B.TIPO FROM %1 R, KOLVA_FIN.TIPO_BAIXA B "
        "WHERE B.CODIGO_TIPO_BAIXA (+) = R.CODIGO_TIPO_BAIXA AND R.SEQUENCIAL_TITULO_RECEBER = :K");
    static const QString uniao = parte.arg(QStringLiteral("KOLVA_FIN.RECEBIMENTO_TITULO"), QStringLiteral("1")) +
                                 QStringLiteral(" UNION ALL ") +
                                 parte.arg(QStringLiteral("KOLVA_FIN.RECEBIMENTO_FATURA"), QStringLiteral("2")) +
                                 QStringLiteral(" UNION ALL ") +
                                 parte.arg(QStringLiteral("KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE"), QStringLiteral("3"));
    auto rs = Select(h, uniao, {P{QStringLiteral("K"), key}});
    std::stable_sort(rs.rows.begin(), rs.rows.end(),
                     [](const auto& a, const auto& b) { return a[0].toInt() < b[0].toInt(); });
    for (const auto& row : rs.rows) {   // after the order column
      r.recebimentos.push_back({Dec(row[1]), Dec(row[2]),
                                row[3].isNull() ? 0.0 : std::floor(row[3].toFloat()),
                                row[4].toString() == QStringLiteral("N"), row[1], row[2]});
    }
  }
  // The two calculation methods, read again only after the database changed (forgotten
  // when the connection closes).
  Metodos& m = metodos();
  const Marca agora = Marca::De(h);
  if (!(m.marca == agora)) {
    m.multaValor = configuracao(h, "CALCULO_MULTA") == QStringLiteral("METODO_C");
    m.moraPercentual = configuracao(h, "CALCULO_MORA") == QStringLiteral("METODO_C");
    m.marca = agora;
  }
  r.multaValor = m.multaValor;
  r.moraPercentual = m.moraPercentual;
  Inteiros(r);
  return r;
}

// The title last read, kept while the database is unchanged: one row of a list calls several
// value functions for the same title, and each would read the title and its receipts again.
struct UltimoReceber {
  Marca marca;
  Variant chave;
  Receber r;
};
UltimoReceber& ultimoReceber() {
  static UltimoReceber u;
  return u;
}

// The reference holds until the next call: the value functions read it and call no other.
const Receber& receberGuardado(sqlite3* h, const Variant& key) {
  UltimoReceber& u = ultimoReceber();
  // The mark is taken before the read: a write in between makes the next call read again.
  const Marca agora = Marca::De(h);
  if (u.marca == agora && !key.isNull() && !u.chave.isNull() && u.chave.toFloat() == key.toFloat())
    return u.r;
  u.r = receber(h, key);
  u.marca = agora;
  u.chave = key;
  return u.r;
}

void esqueceReceber(sqlite3* h, void*) {
  if (ultimoReceber().marca.handle == h) ultimoReceber() = UltimoReceber{};
  if (metodos().marca.handle == h) metodos() = Metodos{};
}

double hoje(sqlite3* h) { return std::floor(db::server::ServerNow(h)); }

bool semData(const Variant& base) { return base.isNull(); }
double dia(const Variant& base) { return std::floor(base.toFloat()); }

// Received (gross) up to the base date; every receipt when there is no base date.
Decimal recebido(const Receber& r, const Variant& base) {
  if (!r.t.found) return 0;
  if (r.recebimentos.empty()) {
    if (semData(base) || r.t.null(3)) return r.t.num(2);
    return r.t.day(3) <= dia(base) ? r.t.num(2) : Decimal(0);
  }
  Decimal s = 0;
  for (const auto& x : r.recebimentos)
    if (semData(base) || x.dia <= dia(base)) s += x.bruto;
  return s;
}

Decimal liquidado(const Receber& r, const Variant& base) {
  if (!r.t.found) return 0;
  if (r.recebimentos.empty()) return recebido(r, base);
  Decimal s = 0;
  for (const auto& x : r.recebimentos)
    if (semData(base) || x.dia <= dia(base)) s += x.liquido;
  return s;
}

Decimal cancelado(const Receber& r) {
  Decimal s = 0;
  for (const auto& x : r.recebimentos)
    if (x.cancelamento) s += x.bruto;
  return s;
}

Decimal aberto(const Receber& r, const Variant& base) {
  if (!r.t.found) return 0;
  if (!r.t.null(3) && (semData(base) || r.t.day(3) <= dia(base))) return 0;
  return std::max(Decimal(0), r.t.num(0) - r.t.num(1) - recebido(r, base));
}

double diasAtraso(const Receber& r, const Variant& base) {
  if (!r.t.found || semData(base) || r.t.null(4)) return 0;
  return std::max(0.0, dia(base) - r.t.day(4));
}

// Fine and interest as the server computes them: each the exact product, rounded to cents once
// (the fine, the interest of the days late, and the discount each as its own amount).
Decimal multa(const Receber& r, const Variant& base) {
  const Decimal a = aberto(r, base);
  if (a <= 0 || diasAtraso(r, base) <= 0) return 0;
  return Centavos(r.multaValor ? r.t.num(5) : a * r.t.num(5) / 100);
}

Decimal mora(const Receber& r, const Variant& base) {
  const Decimal a = aberto(r, base);
  if (a <= 0) return 0;
  const Decimal porDia = r.moraPercentual ? a * r.t.num(6) / 100 : r.t.num(6);
  return Centavos(Decimal(static_cast<int64_t>(diasAtraso(r, base))) * porDia);
}

Decimal atualizado(const Receber& r, const Variant& base) {
  const Decimal a = aberto(r, base);
  if (a <= 0) return 0;
  Decimal v = a + multa(r, base) + mora(r, base) + r.t.num(7);
  if (!r.t.null(9) && !semData(base) && dia(base) <= r.t.day(9)) v -= Centavos(a * r.t.num(8) / 100);
  return std::max(Decimal(0), v);
}

// The same rules in whole cents (titles whose amounts are all cents and whose rates have at most six
// decimals): the exact products rounded half away from zero once, as above.
int64_t recebidoC(const Receber& r, const Variant& base) {
  if (r.recebimentos.empty()) {
    if (semData(base) || r.t.null(3)) return r.valorRecebido;
    return r.t.day(3) <= dia(base) ? r.valorRecebido : 0;
  }
  int64_t s = 0;
  for (size_t i = 0; i < r.recebimentos.size(); ++i)
    if (semData(base) || r.recebimentos[i].dia <= dia(base)) s += r.inteiros[i].bruto;
  return s;
}

int64_t liquidadoC(const Receber& r, const Variant& base) {
  if (r.recebimentos.empty()) return recebidoC(r, base);
  int64_t s = 0;
  for (size_t i = 0; i < r.recebimentos.size(); ++i)
    if (semData(base) || r.recebimentos[i].dia <= dia(base)) s += r.inteiros[i].liquido;
  return s;
}

int64_t canceladoC(const Receber& r) {
  int64_t s = 0;
  for (size_t i = 0; i < r.recebimentos.size(); ++i)
    if (r.recebimentos[i].cancelamento) s += r.inteiros[i].bruto;
  return s;
}

int64_t abertoC(const Receber& r, const Variant& base) {
  if (!r.t.null(3) && (semData(base) || r.t.day(3) <= dia(base))) return 0;
  return std::max<int64_t>(0, r.valor - r.abatimento - recebidoC(r, base));
}

int64_t multaC(const Receber& r, const Variant& base) {
  const int64_t a = abertoC(r, base);
  if (a <= 0 || diasAtraso(r, base) <= 0) return 0;
  // an amount in millionths to cents; a percentage of the cents: cents x millionths / 10^8
  return r.multaValor ? Arredonda(r.taxaMulta, 10000) : Arredonda(static_cast<__int128>(a) * r.taxaMulta, 100000000);
}

int64_t moraC(const Receber& r, const Variant& base) {
  const int64_t a = abertoC(r, base);
  if (a <= 0) return 0;
  const __int128 dias = static_cast<int64_t>(diasAtraso(r, base));
  return r.moraPercentual ? Arredonda(dias * a * r.taxaMora, 100000000) : Arredonda(dias * r.taxaMora, 10000);
}

int64_t atualizadoC(const Receber& r, const Variant& base) {
  const int64_t a = abertoC(r, base);
  if (a <= 0) return 0;
  int64_t v = a + multaC(r, base) + moraC(r, base) + r.despesas;
  if (!r.t.null(9) && !semData(base) && dia(base) <= r.t.day(9))
    v -= Arredonda(static_cast<__int128>(a) * r.taxaDesconto, 100000000);
  return std::max<int64_t>(0, v);
}

// Payable columns: 0 VALOR, 1 VALOR_PAGO, 2 DATA_BAIXA, 3 DATA_VENCIMENTO, 4 VALOR_JUROS, 5 ABATIMENTO;
// the key itself is kept in `chave` for the payments up to a base date.
struct Pagar : Row {
  Variant chave;
};
// The title payable last read, kept while the database is unchanged: a row of the list asks for
// the open and the updated value of the same title.
struct UltimoPagar {
  Marca marca;
  Pagar p;
};
UltimoPagar& ultimoPagar() {
  static UltimoPagar u;
  return u;
}

// The title (kept as the last one read) by its key.
const Pagar& pagar(sqlite3* h, const Variant& key) {
  UltimoPagar& u = ultimoPagar();
  const Marca agora = Marca::De(h);
  if (u.marca == agora && !key.isNull() && !u.p.chave.isNull() && u.p.chave.toFloat() == key.toFloat()) return u.p;
  Pagar p;
  static_cast<Row&>(p) = read(h,
                              QStringLiteral("SELECT VALOR, VALOR_PAGO, DATA_BAIXA, DATA_VENCIMENTO, VALOR_JUROS, ABATIMENTO "
                                             "FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :K"),
                              key,
                              "SELECT VALOR, VALOR_PAGO, DATA_BAIXA, DATA_VENCIMENTO, VALOR_JUROS, ABATIMENTO "
                              "FROM \"KOLVA_FIN.TITULO_PAGAR\" WHERE SEQUENCIAL_TITULO_PAGAR = ?1");
  p.chave = key;
  u.marca = Marca::De(h);
  u.p = std::move(p);
  return u.p;
}

// The title for a value at a base date (not null): read once with what it settled up to that day,
// which the open value asks for next. The title already kept is handed back as it is: the values
// of one row of a list ask for it several times.
const Pagar& pagarAte(sqlite3* h, const Variant& key, const Variant& base) {
  UltimoPagar& u = ultimoPagar();
  const Marca agora = Marca::De(h);
  if (!key.isNull() && u.marca == agora && !u.p.chave.isNull() && u.p.chave.toFloat() == key.toFloat()) return u.p;
  if (base.isNull() || key.isNull()) return pagar(h, key);
  Pagar p;
  if (!LeTituloPagarLiquidado(h, key, base, p.v)) return pagar(h, key);
  p.found = !p.v.empty();
  p.chave = key;
  u.marca = agora;
  u.p = std::move(p);
  return u.p;
}

void esquecePagar(sqlite3* h, void*) {
  if (ultimoPagar().marca.handle == h) ultimoPagar() = UltimoPagar{};
}

// Open = amount - rebate - paid while unsettled; at a base date: 0 when settled by then, else less
// what was settled up to that day (payments, invoice payments, less reversals).
Decimal abertoPagar(sqlite3* h, const Pagar& r, const Variant& base) {
  if (!r.found) return 0;
  if (base.isNull()) return r.null(2) ? std::max(Decimal(0), r.num(0) - r.num(5) - r.num(1)) : Decimal(0);
  if (!r.null(2) && r.day(2) <= std::floor(base.toFloat())) return 0;
  return std::max(Decimal(0), r.num(0) - r.num(5) - ValorLiquidadoPagar(h, r.chave, base, Variant()));
}

Decimal atualizadoPagar(sqlite3* h, const Pagar& r, const Variant& base) {
  const Decimal aberto = abertoPagar(h, r, base);
  if (aberto <= 0) return 0;
  const bool atrasado = !base.isNull() && !r.null(3) && std::floor(base.toFloat()) > r.day(3);
  return atrasado ? aberto + r.num(4) : aberto;
}

// The same two values in whole cents, the same results, when the title's amounts are whole cents and
// (at a base date) nothing of it was settled up to that day, as for most titles of a list: false
// otherwise, and the decimal rules above give the value.
bool abertoPagarC(sqlite3* h, const Pagar& r, const Variant& base, int64_t& out) {
  if (SoDecimal()) return false;
  out = 0;
  if (!r.found) return true;
  int64_t valor = 0, abatimento = 0, pago = 0;
  if (!Escalado(r.v[0], 2, valor) || !Escalado(r.v[5], 2, abatimento)) return false;
  if (base.isNull()) {
    if (!r.null(2)) return true;
    if (!Escalado(r.v[1], 2, pago)) return false;
    out = std::max<int64_t>(0, valor - abatimento - pago);
    return true;
  }
  if (!r.null(2) && r.day(2) <= std::floor(base.toFloat())) return true;
  if (!NadaLiquidadoPagar(h, r.chave, base)) return false;
  out = std::max<int64_t>(0, valor - abatimento);
  return true;
}

bool atualizadoPagarC(sqlite3* h, const Pagar& r, const Variant& base, int64_t& out) {
  if (!abertoPagarC(h, r, base, out)) return false;
  if (out <= 0) {
    out = 0;
    return true;
  }
  const bool atrasado = !base.isNull() && !r.null(3) && std::floor(base.toFloat()) > r.day(3);
  int64_t juros = 0;
  if (atrasado && !Escalado(r.v[4], 2, juros)) return false;
  out += juros;
  return true;
}

using ValorPagar = Decimal (*)(sqlite3*, const Pagar&, const Variant&);
using ValorPagarC = bool (*)(sqlite3*, const Pagar&, const Variant&, int64_t&);
Variant valorPagar(sqlite3* h, const Pagar& r, ValorPagar f, ValorPagarC c, const Variant& base) {
  int64_t centavos = 0;
  if (c(h, r, base, centavos)) return Variant(static_cast<double>(centavos) / 100.0);
  return Dinheiro(f(h, r, base));
}

Variant money(const Decimal& v) { return Dinheiro(v); }

using Valor = Decimal (*)(const Receber&, const Variant&);
using ValorCentavos = int64_t (*)(const Receber&, const Variant&);

// A value of a title as the function hands it back: from the cents when the title has them.
Variant valorDe(const Receber& r, Valor f, ValorCentavos c, const Variant& base) {
  if (r.inteiro && !SoDecimal()) return Variant(static_cast<double>(c(r, base)) / 100.0);
  return money(f(r, base));
}

// Registers a receivable value function in its one-argument form (the base date given by `base1`),
// its two-argument form (title, base date) and, when `tres`, its three-argument form (title, base
// date, currency: the amounts are kept in the title's own currency).
void registraReceber(sqlite3* h, const QString& nome, Valor f, ValorCentavos c, bool baseHoje, bool tres) {
  using db::server::RegisterFunction;
  RegisterFunction(h, nome, 1, ColumnType::Float, [f, c, baseHoje](sqlite3* hh, const Args& a) {
    return valorDe(receberGuardado(hh, a[0]), f, c, baseHoje ? Variant(hoje(hh)) : Variant());
  });
  RegisterFunction(h, nome, 2, ColumnType::Float,
                   [f, c](sqlite3* hh, const Args& a) { return valorDe(receberGuardado(hh, a[0]), f, c, a[1]); });
  if (tres)
    RegisterFunction(h, nome, 3, ColumnType::Float,
                     [f, c](sqlite3* hh, const Args& a) { return valorDe(receberGuardado(hh, a[0]), f, c, a[1]); });
}

}  // namespace

bool& SoDecimal() {
  static bool so = false;
  return so;
}

Decimal ValorAbertoReceber(sqlite3* h, const Variant& titulo, const Variant& base) {
  return Centavos(aberto(receber(h, titulo), base));
}

void RegisterTitulos(sqlite3* h) {
  using db::server::RegisterFunction;
  db::server::OnClose(h, &esqueceReceber, nullptr);
  db::server::OnClose(h, &esquecePagar, nullptr);
  const QString rec = QStringLiteral("KOLVA_FIN.PKG_TITULO_RECEBER.");
  const QString pag = QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.");
  registraReceber(h, rec + "VALOR_ABERTO", aberto, abertoC, false, true);
  registraReceber(h, rec + "VALOR_RECEBIDO", recebido, recebidoC, false, true);
  registraReceber(h, rec + "VALOR_LIQUIDADO", liquidado, liquidadoC, false, true);
  registraReceber(h, rec + "VALOR_ATUALIZADO", atualizado, atualizadoC, true, true);
  registraReceber(h, rec + "VALOR_MULTA", multa, multaC, true, false);
  registraReceber(h, rec + "VALOR_MORA", mora, moraC, true, false);
  RegisterFunction(h, rec + "VALOR_CANCELADO", 1, ColumnType::Float, [](sqlite3* hh, const Args& a) {
    const Receber& r = receberGuardado(hh, a[0]);
    return r.inteiro && !SoDecimal() ? Variant(static_cast<double>(canceladoC(r)) / 100.0) : money(cancelado(r));
  });
  // The received value of a title, every receipt counted.
  RegisterFunction(h, QStringLiteral("KOLVA_FIN.VALOR_RECEBIDO"), 1, ColumnType::Float,
                   [](sqlite3* hh, const Args& a) { return valorDe(receberGuardado(hh, a[0]), recebido, recebidoC, Variant()); });
  RegisterFunction(h, pag + "VALOR_ABERTO", 1, ColumnType::Float, [](sqlite3* hh, const Args& a) {
    return valorPagar(hh, pagar(hh, a[0]), abertoPagar, abertoPagarC, Variant());
  });
  RegisterFunction(h, pag + "VALOR_ABERTO", 2, ColumnType::Float,
                   [](sqlite3* hh, const Args& a) { return valorPagar(hh, pagarAte(hh, a[0], a[1]), abertoPagar, abertoPagarC, a[1]); });
  RegisterFunction(h, pag + "VALOR_ATUALIZADO", 2, ColumnType::Float, [](sqlite3* hh, const Args& a) {
    return valorPagar(hh, pagarAte(hh, a[0], a[1]), atualizadoPagar, atualizadoPagarC, a[1]);
  });
}

// The configuration value of a column of KOLVA.CONFIG_KOLVA, upper case ("" when it cannot be read).
QString configuracao(sqlite3* h, const char* coluna) {
  try {
    const auto rs = Select(h, QStringLiteral("SELECT UPPER(%1) FROM KOLVA.CONFIG_KOLVA").arg(QLatin1String(coluna)), {});
    if (!rs.rows.empty() && !rs.rows.front().empty()) return rs.rows.front().front().toString().trimmed();
  } catch (const rtl::EDatabaseError&) {
  }
  return QString();
}

}  // namespace erpdb::detail
