// Server packages of titles payable, contracts, materials, cost objects and accounting.
//
// KOLVA_FIN.PKG_TITULO_PAGAR (besides the open and updated values of titulos.cpp):
//   VALOR_ATUALIZADO(title)            the updated value at the server's date;
//   VALOR_PAGO(title)                  the amount paid (the title's VALOR_PAGO);
//   VALOR_LIQUIDADO(title, date [, currency])
//                                      what was settled up to the date: direct payments, invoice
//                                      payments, less reversals, in the currency asked (the
//                                      title's when none). Each counts the part of the title it
//                                      paid, its gross (its net when it has none): a fine or
//                                      interest paid on top settles nothing of the title, nor does
//                                      a discount leave any of it open. A payment in another
//                                      currency counts by its own rate (national into foreign:
//                                      divided by it; foreign into national: multiplied);
//   DATA_PAGAMENTO(title)              the day of the latest payment (null without one);
//   CONCATENA_NUMERO_TITULO, CONCATENA_DATA_EMISSAO, CONCATENA_DATA_VENCIMENTO,
//   CONCATENA_OBS_TITULO_RECIBO(supplier, date)
//                                      over the titles of the temporary key list 0 of the
//                                      supplier (or client), with a payment on the date when one
//                                      is given: their numbers, issue dates, due dates and
//                                      observations joined by ", " in the order of the numbers.
// KOLVA_FIN.VALOR_INDICE(index, date)  the index's value on the date: 1 for the national currency
//                                      (or no index); else the latest movement on or before the
//                                      day; null when there is none.
// KOLVA_FIN.DESCRICAO_TITULO(title)   who the title pays: the payee's name, else the client's, else
//                                      the supplier's; null for no title.
// KOLVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(occurrence)
//                                      0 when the occurrence is restricted to named users and the
//                                      session user is not one of them (or it does not exist).
// KOLVA_FIN.PROCURA_CONTA_EMPENHO(commitment, company, cost object)
//                                      the ledger account number (CONTA) of the commitment in the
//                                      company or in the company it is a branch of: the row of
//                                      the cost object first, else the one without.
// KOLVA_MAT.SITUACAO_FORNECEDOR(supplier)
//                                      "B" when the latest blocking row blocks it, else the
//                                      supplier's own SITUACAO ("A", "I"); null for none.
// KOLVA_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA(invoice)
//                                      the purchase orders delivered with the invoice, ", ".
// KOLVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(invoice, title, due date)
// KOLVA_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR(table, title)
//                                      replace the title's cost lines by the invoice's cost lines
//                                      (or the table's items) in proportion to the title's value,
//                                      rounded to cents; the last line takes the remainder.
#include <QStringList>
#include <cmath>

#include <map>
#include <tuple>
#include <memory>
#include <sqlite3.h>

#include "erpdb/erpdb.h"

#include "erpdb/dinheiro.h"
#include "erpdb/server_internal.h"
#include "platform/db/server.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

namespace erpdb::detail {

namespace {

using db::ColumnType;
using db::server::ProcParam;
using rtl::Variant;
using Args = std::vector<Variant>;
using P = db::BoundParam;

P bind(const char* name, const Variant& v) { return P{QString::fromLatin1(name), v}; }

Variant first(const db::ResultSet& rs) {
  if (rs.rows.empty() || rs.rows.front().empty()) return Variant();
  return rs.rows.front().front();
}

double num(const Variant& v) { return v.isNull() ? 0.0 : v.toFloat(); }
double today(sqlite3* h) { return std::floor(db::server::ServerNow(h)); }

Variant nationalCurrency(sqlite3* h) {
  return first(Select(h, QStringLiteral("SELECT MOEDA_NACIONAL FROM KOLVA.CONFIG_KOLVA"), {}));
}

Variant valorIndice(sqlite3* h, const Variant& indice, const Variant& data) {
  if (indice.isNull()) return Variant(1.0);
  const Variant nacional = nationalCurrency(h);
  if (!nacional.isNull() && nacional.toInt() == indice.toInt()) return Variant(1.0);
  const double dia = data.isNull() ? today(h) : std::floor(data.toFloat());
  return first(Select(h,
                      QStringLiteral("SELECT VALOR FROM KOLVA_FIN.MOVIMENTO_INDICE WHERE CODIGO_INDICE = :I AND DATA = "
                                     "(SELECT MAX(DATA) FROM KOLVA_FIN.MOVIMENTO_INDICE WHERE CODIGO_INDICE = :I AND DATA <= :D)"),
                      {bind("I", indice), bind("D", Variant::fromDateTime(dia + 0.99999))}));
}

// The national currency as the configuration row gives it, kept while the database is unchanged
// (the settled value of every title of a list asks for it); false when it cannot be read so.
struct MoedaNacional {
  Marca marca;
  Variant valor;
};
MoedaNacional& moedaNacional() {
  static MoedaNacional m;
  return m;
}

bool moedaNacionalGuardada(sqlite3* h, Variant& out) {
  MoedaNacional& m = moedaNacional();
  const Marca agora = Marca::De(h);
  if (!(m.marca == agora)) {
    std::vector<std::vector<Variant>> linhas;
    if (!LePreparada(h, "SELECT MOEDA_NACIONAL FROM \"KOLVA.CONFIG_KOLVA\"", {}, 0, linhas)) return false;
    m.valor = linhas.empty() ? Variant() : linhas.front().front();
    m.marca = agora;
  }
  out = m.valor;
  return true;
}

// The settled value of a title up to a day, in a currency. Two statements: the title's currency,
// the national one and the invoice payments and reversals up to the day, then the direct payments.
// The same two reads through statements prepared once per connection (a sum in decimal over the rows,
// as the engine's SUM gives it); false when they cannot read them.
// `colunas`, when given, takes the title's own columns that the open and updated values read (VALOR,
// VALOR_PAGO, DATA_BAIXA, DATA_VENCIMENTO, VALOR_JUROS, ABATIMENTO; empty when there is no such title).
bool leTituloPreparado(sqlite3* h, const Variant& titulo, const Variant& ate, db::ResultSet& t, db::ResultSet& pagos,
                       std::vector<Variant>* colunas = nullptr) {
  if (SoDecimal()) return false;
  std::vector<std::vector<Variant>> linhas, faturas, estornos, pagamentos;
  // The title's row also says which of the three kinds of settlement rows it has at all (from the
  // indexes of the title's key alone): most titles of a list have none, and each kind is read, up to
  // the day, only when there are some.
  Variant nacional;
  if (!moedaNacionalGuardada(h, nacional)) return false;
  // (the national currency goes in place of the NULL)
  if (!LePreparada(h, "SELECT T.CODIGO_INDICE, NULL, "
                      "EXISTS (SELECT 1 FROM \"KOLVA_FIN.PAGAMENTO_FATURA\" WHERE SEQUENCIAL_TITULO_PAGAR = ?1), "
                      "EXISTS (SELECT 1 FROM \"KOLVA_FIN.ESTORNO_PAGAMENTO_TITULO\" WHERE SEQUENCIAL_TITULO_PAGAR = ?1), "
                      "EXISTS (SELECT 1 FROM \"KOLVA_FIN.PAGAMENTO_TITULO\" WHERE SEQUENCIAL_TITULO_PAGAR = ?1), "
                      "T.VALOR, T.VALOR_PAGO, T.DATA_BAIXA, T.DATA_VENCIMENTO, T.VALOR_JUROS, T.ABATIMENTO "
                      "FROM \"KOLVA_FIN.TITULO_PAGAR\" T WHERE T.SEQUENCIAL_TITULO_PAGAR = ?1",
                   {titulo}, 0, linhas))
    return false;
  t = db::ResultSet{};
  pagos = db::ResultSet{};
  if (colunas) colunas->clear();
  if (linhas.empty()) return true;
  auto tem = [&](int coluna) { return linhas.front()[static_cast<size_t>(coluna)].toInt() != 0; };
  if ((tem(2) && !LePreparada(h, "SELECT COALESCE(VALOR_BRUTO, VALOR_LIQUIDO) FROM \"KOLVA_FIN.PAGAMENTO_FATURA\" WHERE SEQUENCIAL_TITULO_PAGAR = ?1 AND DATA <= ?2",
                              {titulo, ate}, 0, faturas)) ||
      (tem(3) && !LePreparada(h, "SELECT COALESCE(ET.VALOR_BRUTO, ET.VALOR_LIQUIDO) FROM \"KOLVA_FIN.ESTORNO_PAGAMENTO_TITULO\" ET, \"KOLVA_FIN.ESTORNO_PAGAMENTO\" E "
                                 "WHERE E.ID_ESTORNO_PAGAMENTO = ET.ID_ESTORNO_PAGAMENTO AND ET.SEQUENCIAL_TITULO_PAGAR = ?1 AND E.DATA_ESTORNO <= ?2",
                              {titulo, ate}, 0, estornos)) ||
      (tem(4) && !LePreparada(h, "SELECT COALESCE(VALOR_BRUTO, VALOR_LIQUIDO), MOEDA_PAGAMENTO, VALOR_COTACAO FROM \"KOLVA_FIN.PAGAMENTO_TITULO\" "
                                 "WHERE SEQUENCIAL_TITULO_PAGAR = ?1 AND DATA_PAGAMENTO <= ?2",
                              {titulo, ate}, 0, pagamentos)))
    return false;
  auto soma = [](const std::vector<std::vector<Variant>>& rs) {
    Decimal s = 0;
    bool algum = false;
    for (const auto& r : rs)
      if (!r[0].isNull()) {
        s += Dec(r[0]);
        algum = true;
      }
    return algum ? Variant(db::adapter::DecimalToDouble(s)) : Variant();
  };
  std::vector<Variant> linha = std::move(linhas.front());
  if (colunas) colunas->assign(linha.begin() + 5, linha.end());
  linha.resize(2);   // the index and the national currency
  linha[1] = nacional;
  linha.push_back(soma(faturas));
  linha.push_back(soma(estornos));
  t.rows.push_back(std::move(linha));
  for (auto& r : pagamentos) pagos.rows.push_back(std::move(r));
  return true;
}

db::ResultSet leTitulo(sqlite3* h, const Variant& titulo, const Variant& ate) {
  return Select(h,
                QStringLiteral("SELECT T.CODIGO_INDICE, (SELECT MOEDA_NACIONAL FROM KOLVA.CONFIG_KOLVA),\n"
                               "       (SELECT SUM(COALESCE(PF.VALOR_BRUTO, PF.VALOR_LIQUIDO)) FROM KOLVA_FIN.PAGAMENTO_FATURA PF WHERE PF.SEQUENCIAL_TITULO_PAGAR = :T AND PF.DATA <= :D),\n"
                               "       (SELECT SUM(COALESCE(ET.VALOR_BRUTO, ET.VALOR_LIQUIDO)) FROM KOLVA_FIN.ESTORNO_PAGAMENTO_TITULO ET, KOLVA_FIN.ESTORNO_PAGAMENTO E\n"
                               "         WHERE E.ID_ESTORNO_PAGAMENTO = ET.ID_ESTORNO_PAGAMENTO AND ET.SEQUENCIAL_TITULO_PAGAR = :T AND E.DATA_ESTORNO <= :D)\n"
                               "  FROM KOLVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :T"),
                {bind("T", titulo), bind("D", ate)});
}

db::ResultSet lePagamentos(sqlite3* h, const Variant& titulo, const Variant& ate) {
  return Select(h,
                            QStringLiteral("SELECT COALESCE(VALOR_BRUTO, VALOR_LIQUIDO), MOEDA_PAGAMENTO, VALOR_COTACAO FROM KOLVA_FIN.PAGAMENTO_TITULO "
                                   "WHERE SEQUENCIAL_TITULO_PAGAR = :T AND DATA_PAGAMENTO <= :D"),
                    {bind("T", titulo), bind("D", ate)});
}

// The two reads are kept for the last title and day while the database is unchanged: a row of the
// list asks for the settled, the open and the updated value of one title at one day.
struct LeituraLiquidado {
  Marca marca;
  Variant titulo;
  double ate = 0;
  db::ResultSet t, pagos;
};
LeituraLiquidado& ultimaLeitura() {
  static LeituraLiquidado l;
  return l;
}

void esqueceLeitura(sqlite3* h, void*) {
  if (ultimaLeitura().marca.handle == h) ultimaLeitura() = LeituraLiquidado{};
  if (moedaNacional().marca.handle == h) moedaNacional() = MoedaNacional{};
}

// The reads of the settled value of a title (not null) up to a day, kept for the last title and day.
const LeituraLiquidado& leituraLiquidado(sqlite3* h, const Variant& titulo, const Variant& data) {
  const Variant ate = Variant::fromDateTime((data.isNull() ? today(h) : std::floor(data.toFloat())) + 0.99999);
  LeituraLiquidado& ultima = ultimaLeitura();
  // The mark is taken before the reads: a write in between makes the next call read again.
  const Marca agora = Marca::De(h);
  if (!(ultima.marca == agora && !ultima.titulo.isNull() && ultima.titulo.toFloat() == titulo.toFloat() &&
        ultima.ate == ate.toFloat())) {
    ultima = LeituraLiquidado{};
    if (!leTituloPreparado(h, titulo, ate, ultima.t, ultima.pagos)) {
      ultima.t = leTitulo(h, titulo, ate);
      if (!ultima.t.rows.empty()) ultima.pagos = lePagamentos(h, titulo, ate);
    }
    ultima.marca = agora;
    ultima.titulo = titulo;
    ultima.ate = ate.toFloat();
  }
  return ultima;
}

// The same reads when they also give the title's own columns (one read of the title for both): true
// when they were read so, the reads then kept as above.
bool leituraLiquidadoComTitulo(sqlite3* h, const Variant& titulo, const Variant& data, std::vector<Variant>& colunas) {
  const Variant ate = Variant::fromDateTime((data.isNull() ? today(h) : std::floor(data.toFloat())) + 0.99999);
  LeituraLiquidado& ultima = ultimaLeitura();
  const Marca agora = Marca::De(h);
  ultima = LeituraLiquidado{};
  if (!leTituloPreparado(h, titulo, ate, ultima.t, ultima.pagos, &colunas)) {
    ultima = LeituraLiquidado{};
    return false;
  }
  ultima.marca = agora;
  ultima.titulo = titulo;
  ultima.ate = ate.toFloat();
  return true;
}

Decimal valorLiquidado(sqlite3* h, const Variant& titulo, const Variant& data, const Variant& moeda) {
  if (titulo.isNull()) return 0;
  const LeituraLiquidado& ultima = leituraLiquidado(h, titulo, data);
  const auto& t = ultima.t;
  const auto& pagos = ultima.pagos;
  if (t.rows.empty()) return 0;
  const auto& r0 = t.rows.front();
  const Variant indiceTitulo = r0[0];
  const Variant alvo = moeda.isNull() ? indiceTitulo : moeda;
  const Variant nacional = r0[1];
  auto mesma = [](const Variant& a, const Variant& b) { return (a.isNull() && b.isNull()) || (!a.isNull() && !b.isNull() && a.toInt() == b.toInt()); };
  Decimal total = 0;
  // Direct payments, each in its own currency at its own rate.
  for (const auto& r : pagos.rows) {
    const Variant moedaPagamento = r[1].isNull() ? indiceTitulo : r[1];
    const Decimal valor = Dec(r[0]), cotacao = Dec(r[2]);
    if (mesma(moedaPagamento, alvo)) total += valor;
    else if (cotacao > 0 && mesma(moedaPagamento, nacional)) total += valor / cotacao;   // national paid into a foreign amount
    else if (cotacao > 0 && mesma(alvo, nacional)) total += valor * cotacao;              // foreign paid, asked in national
  }
  // Invoice payments are in the title's currency; reversals take back what they reversed.
  if (mesma(alvo, indiceTitulo)) total += Dec(r0[2]) - Dec(r0[3]);
  return Centavos(total);
}

// The titles of the key list 0 of a supplier (or client), with a payment on the day when given.
db::ResultSet titulosRecibo(sqlite3* h, const Variant& fornecedor, const Variant& data, const QString& coluna) {
  QString sql = QStringLiteral(
                    "SELECT %1 FROM KOLVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR IN "
                    "(SELECT NUMERO FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 0) AND NVL(T.CODIGO_CLIENTE, T.CODIGO_FORNECEDOR) = :F")
                    .arg(coluna);
  std::vector<P> binds{bind("F", fornecedor)};
  if (!data.isNull()) {
    sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KOLVA_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR "
                          "AND TRUNC(P.DATA_PAGAMENTO) = TRUNC(:D))");
    binds.push_back(bind("D", data));
  }
  sql += QStringLiteral(" ORDER BY T.NUMERO_TITULO, T.SEQUENCIAL_TITULO_PAGAR");
  return Select(h, sql, binds);
}

Variant junta(const db::ResultSet& rs, bool datas, bool apara) {
  QStringList partes;
  for (const auto& r : rs.rows) {
    if (r.front().isNull()) continue;
    QString s = datas ? rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), r.front().toDateTime()) : r.front().toString();
    if (apara) s = s.trimmed();
    if (!s.isEmpty()) partes << s;
  }
  return partes.isEmpty() ? Variant() : Variant(partes.join(QStringLiteral(", ")));
}

// Replaces the cost lines of a title by lines given as (commitment, cost object, history, weight),
// each taking weight / total weight of the title's value; the last takes the remainder.
void substituiCustos(sqlite3* h, const Variant& titulo, const db::ResultSet& linhas) {
  const Variant valorTitulo =
      first(Select(h, QStringLiteral("SELECT VALOR FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T"), {bind("T", titulo)}));
  if (valorTitulo.isNull()) throw rtl::EDatabaseError(QStringLiteral("ORA-20001: Título a pagar não encontrado."), 20001);
  Decimal pesoTotal = 0;
  for (const auto& r : linhas.rows) pesoTotal += Dec(r[3]);
  Select(h, QStringLiteral("DELETE FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T"), {bind("T", titulo)});
  if (linhas.rows.empty() || pesoTotal == 0) return;
  const Decimal valor = Dec(valorTitulo);
  Decimal distribuido = 0;
  for (size_t i = 0; i < linhas.rows.size(); ++i) {
    const auto& r = linhas.rows[i];
    const Decimal parte = Centavos(i + 1 == linhas.rows.size() ? valor - distribuido : valor * Dec(r[3]) / pesoTotal);
    distribuido += parte;
    Select(h,
           QStringLiteral("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
                          "CODIGO_OBJETO_CUSTO, ID_HISTORICO, VALOR, ORIGEM) VALUES (KOLVA_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :T, :E, :O, :H, :V, :ORIGEM)"),
           {bind("T", titulo), bind("E", r[0]), bind("O", r[1]), bind("H", r[2]), bind("V", Dinheiro(parte)), bind("ORIGEM", r[4])});
  }
}

}  // namespace

Decimal ValorLiquidadoPagar(sqlite3* h, const Variant& titulo, const Variant& data, const Variant& moeda) {
  return valorLiquidado(h, titulo, data, moeda);
}

bool LeTituloPagarLiquidado(sqlite3* h, const Variant& titulo, const Variant& data, std::vector<Variant>& colunas) {
  if (titulo.isNull() || SoDecimal()) return false;
  return leituraLiquidadoComTitulo(h, titulo, data, colunas);
}

bool NadaLiquidadoPagar(sqlite3* h, const Variant& titulo, const Variant& data) {
  if (titulo.isNull()) return true;
  const LeituraLiquidado& l = leituraLiquidado(h, titulo, data);
  if (l.t.rows.empty()) return true;
  const auto& r0 = l.t.rows.front();
  return l.pagos.rows.empty() && r0[2].isNull() && r0[3].isNull();
}

void RegisterPagar(sqlite3* h) {
  using db::server::RegisterFunction;
  using db::server::RegisterProcedure;
  const QString pag = QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.");

  // The values already read are kept while the database is unchanged: a list calls this for the
  // same few indices and dates on every row.
  struct Indices {
    Marca marca;
    // by (index null, index, date null, date)
    std::map<std::tuple<bool, double, bool, double>, Variant> valores;
  };
  auto indices = std::make_shared<Indices>();
  db::server::OnClose(h, &esqueceLeitura, nullptr);
  RegisterFunction(h, QStringLiteral("KOLVA_FIN.VALOR_INDICE"), {ProcParam{QStringLiteral("P_CODIGO_INDICE")}, ProcParam{QStringLiteral("P_DATA")}},
                   ColumnType::Float, [indices](sqlite3* hh, const Args& a) {
                     const Marca agora = Marca::De(hh);
                     if (!(agora == indices->marca)) {
                       indices->valores.clear();
                       indices->marca = agora;
                     }
                     // only numbers (and nulls) are kept: a text argument is read every time
                     auto numero = [](const Variant& v) {
                       return v.type() == Variant::Type::Integer || v.type() == Variant::Type::Float ||
                              v.type() == Variant::Type::DateTime;
                     };
                     if ((!a[0].isNull() && !numero(a[0])) || (!a[1].isNull() && !numero(a[1]))) return valorIndice(hh, a[0], a[1]);
                     const std::tuple<bool, double, bool, double> chave{a[0].isNull(), a[0].isNull() ? 0.0 : a[0].toFloat(),
                                                                        a[1].isNull(), a[1].isNull() ? 0.0 : a[1].toFloat()};
                     auto it = indices->valores.find(chave);
                     if (it != indices->valores.end()) return it->second;
                     const Variant v = valorIndice(hh, a[0], a[1]);
                     indices->valores.emplace(chave, v);
                     return v;
                   });

  RegisterFunction(h, pag + "VALOR_ATUALIZADO", {ProcParam{QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR")}}, ColumnType::Float,
                   [](sqlite3* hh, const Args& a) {
                     return first(Select(hh, QStringLiteral("SELECT KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(:T, TRUNC(SYSDATE)) FROM DUAL"),
                                         {bind("T", a[0])}));
                   });
  RegisterFunction(h, pag + "VALOR_PAGO", {ProcParam{QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR")}}, ColumnType::Float,
                   [](sqlite3* hh, const Args& a) -> Variant {
                     if (a[0].isNull()) return Variant(0.0);
                     return Dinheiro(Dec(first(Select(
                         hh, QStringLiteral("SELECT VALOR_PAGO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T"),
                         {bind("T", a[0])}))));
                   });
  RegisterFunction(h, pag + "VALOR_LIQUIDADO",
                   {ProcParam{QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR")}, ProcParam{QStringLiteral("P_DATA")}}, ColumnType::Float,
                   [](sqlite3* hh, const Args& a) {
                     // a title with nothing settled up to the day (most titles of a list) settled 0
                     if (!SoDecimal() && NadaLiquidadoPagar(hh, a[0], a[1])) return Variant(0.0);
                     return Dinheiro(valorLiquidado(hh, a[0], a[1], Variant()));
                   });
  RegisterFunction(h, pag + "VALOR_LIQUIDADO",
                   {ProcParam{QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR")}, ProcParam{QStringLiteral("P_DATA")},
                    ProcParam{QStringLiteral("P_CODIGO_INDICE")}},
                   ColumnType::Float, [](sqlite3* hh, const Args& a) {
                     if (!SoDecimal() && NadaLiquidadoPagar(hh, a[0], a[1])) return Variant(0.0);
                     return Dinheiro(valorLiquidado(hh, a[0], a[1], a[2]));
                   });
  RegisterFunction(h, pag + "DATA_PAGAMENTO", {ProcParam{QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR")}}, ColumnType::DateTime,
                   [](sqlite3* hh, const Args& a) -> Variant {
                     if (a[0].isNull()) return Variant();
                     const Variant v = first(Select(
                         hh,
                         QStringLiteral("SELECT MAX(D) FROM (SELECT TRUNC(DATA_PAGAMENTO) D FROM KOLVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = :T "
                                "UNION ALL SELECT TRUNC(DATA) FROM KOLVA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = :T)"),
                         {bind("T", a[0])}));
                     return v.isNull() ? Variant() : Variant::fromDateTime(std::floor(v.toFloat()));
                   });
  struct Concatena {
    const char* nome;
    const char* coluna;
    bool datas, apara;
  };
  for (const Concatena& c : {Concatena{"CONCATENA_NUMERO_TITULO", "T.NUMERO_TITULO", false, false},
                             Concatena{"CONCATENA_DATA_EMISSAO", "T.DATA_EMISSAO", true, true},
                             Concatena{"CONCATENA_DATA_VENCIMENTO", "T.DATA_VENCIMENTO", true, false},
                             Concatena{"CONCATENA_OBS_TITULO_RECIBO", "T.OBSERVACAO", false, true}}) {
    const QString coluna = QString::fromLatin1(c.coluna);
    const bool datas = c.datas, apara = c.apara;
    RegisterFunction(h, pag + QString::fromLatin1(c.nome), {ProcParam{QStringLiteral("P_CODIGO_FORNECEDOR")}, ProcParam{QStringLiteral("P_DATA")}},
                     ColumnType::String,
                     [=](sqlite3* hh, const Args& a) { return junta(titulosRecibo(hh, a[0], a[1], coluna), datas, apara); });
  }

  RegisterFunction(h, QStringLiteral("KOLVA_FIN.DESCRICAO_TITULO"), {ProcParam{QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR")}}, ColumnType::String,
                   [](sqlite3* hh, const Args& a) -> Variant {
                     if (a[0].isNull()) return Variant();
                     return first(Select(hh,
                                         QStringLiteral("SELECT COALESCE(FAV.RAZAO_SOCIAL, L.RAZAO_SOCIAL, F.RAZAO_SOCIAL) FROM KOLVA_FIN.TITULO_PAGAR T "
                                                "LEFT OUTER JOIN KOLVA_MAT.FORNECEDOR FAV ON FAV.CODIGO_FORNECEDOR = T.CODIGO_FAVORECIDO "
                                                "LEFT OUTER JOIN KOLVA_FIN.CLIENTE L ON L.CODIGO_CLIENTE = T.CODIGO_CLIENTE "
                                                "LEFT OUTER JOIN KOLVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR "
                                                "WHERE T.SEQUENCIAL_TITULO_PAGAR = :T"),
                                         {bind("T", a[0])}));
                   });
  RegisterFunction(h, QStringLiteral("KOLVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO"), {ProcParam{QStringLiteral("P_ID_OCORRENCIA_PAGAR")}},
                   ColumnType::Integer, [](sqlite3* hh, const Args& a) -> Variant {
                     if (a[0].isNull()) return Variant(0);
                     const auto rs = Select(hh,
                                            QStringLiteral("SELECT O.UTILIZA_PERMISSAO_USUARIO, (SELECT COUNT(*) FROM KOLVA_FIN.OCORRENCIA_PAGAR_USUARIO U "
                                                   "WHERE U.ID_OCORRENCIA_PAGAR = O.ID_OCORRENCIA_PAGAR AND UPPER(U.USUARIO) = UPPER(TRIM(USER))) "
                                                   "FROM KOLVA_FIN.OCORRENCIA_PAGAR O WHERE O.ID_OCORRENCIA_PAGAR = :O"),
                                            {bind("O", a[0])});
                     if (rs.rows.empty()) return Variant(0);
                     const auto& r = rs.rows.front();
                     return Variant(num(r[0]) == 1 && num(r[1]) == 0 ? 0 : 1);
                   });

  RegisterFunction(h, QStringLiteral("KOLVA_FIN.PROCURA_CONTA_EMPENHO"),
                   {ProcParam{QStringLiteral("P_CODIGO_EMPENHO")}, ProcParam{QStringLiteral("P_CODIGO_EMPRESA")},
                    ProcParam{QStringLiteral("P_CODIGO_OBJETO_CUSTO")}},
                   ColumnType::String, [](sqlite3* hh, const Args& a) -> Variant {
                     if (a[0].isNull()) return Variant();
                     return first(Select(
                         hh,
                         QStringLiteral("SELECT C.CONTA FROM KOLVA_GER.EMPENHO_CONTA E, KOLVA_FIS.CONTA_CONTABIL C "
                                "WHERE C.CODIGO_CONTA_CONTABIL = E.CODIGO_CONTA_CONTABIL AND E.CODIGO_EMPENHO = :E "
                                "AND (E.CODIGO_EMPRESA = :EMP OR E.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA_FILIAL FROM KOLVA_FIS.FILIAL F "
                                "WHERE F.CODIGO_EMPRESA = :EMP)) "
                                "AND (E.CODIGO_OBJETO_CUSTO = :O OR E.CODIGO_OBJETO_CUSTO IS NULL) "
                                "ORDER BY CASE WHEN E.CODIGO_OBJETO_CUSTO IS NULL THEN 1 ELSE 0 END, "
                                "CASE WHEN E.CODIGO_EMPRESA = :EMP THEN 0 ELSE 1 END"),
                         {bind("E", a[0]), bind("EMP", a[1]), bind("O", a[2])}));
                   });

  RegisterFunction(h, QStringLiteral("KOLVA_MAT.SITUACAO_FORNECEDOR"), {ProcParam{QStringLiteral("P_CODIGO_FORNECEDOR")}}, ColumnType::String,
                   [](sqlite3* hh, const Args& a) -> Variant {
                     if (a[0].isNull()) return Variant();
                     const Variant situacao = first(Select(
                         hh, QStringLiteral("SELECT NVL(SITUACAO, 'A') FROM KOLVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :F"), {bind("F", a[0])}));
                     if (situacao.isNull()) return Variant();
                     const Variant ultimo = first(Select(hh,
                                                         QStringLiteral("SELECT TIPO FROM KOLVA_MAT.HISTORICO_BLOQUEIO_FORNECEDOR WHERE CODIGO_FORNECEDOR = :F "
                                                                "ORDER BY DATA DESC, SEQUENCIAL_HISTORICO_BLOQUEIO DESC"),
                                                         {bind("F", a[0])}));
                     return ultimo.toString() == QLatin1String("B") ? Variant(QStringLiteral("B")) : situacao;
                   });

  RegisterFunction(h, QStringLiteral("KOLVA_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA"),
                   {ProcParam{QStringLiteral("P_SEQUENCIAL_NOTA_ENTRADA")}}, ColumnType::String, [](sqlite3* hh, const Args& a) -> Variant {
                     if (a[0].isNull()) return Variant();
                     return junta(Select(hh,
                                         QStringLiteral("SELECT DISTINCT O.NUMERO_ORDEM_COMPRA FROM KOLVA_MAT.ORDEM_COMPRA O, KOLVA_MAT.ORDEM_COMPRA_ENTREGUE E "
                                                "WHERE E.SEQUENCIAL_ORDEM_COMPRA = O.SEQUENCIAL_ORDEM_COMPRA AND E.SEQUENCIAL_NOTA_ENTRADA = :N "
                                                "ORDER BY O.NUMERO_ORDEM_COMPRA"),
                                         {bind("N", a[0])}),
                                  false, true);
                   });

  RegisterProcedure(h, QStringLiteral("KOLVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR"),
                    {ProcParam{QStringLiteral("P_SEQUENCIAL_NOTA_ENTRADA")}, ProcParam{QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR")},
                     ProcParam{QStringLiteral("P_DATA_VENCIMENTO"), db::BoundParam::Dir::In, ColumnType::DateTime, Variant()}},
                    [](sqlite3* hh, std::vector<Variant>& a) {
                      if (a[0].isNull() || a[1].isNull()) return;
                      substituiCustos(hh, a[1],
                                      Select(hh,
                                             QStringLiteral("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, ID_HISTORICO, VALOR, 'M' "
                                                    "FROM KOLVA_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = :N "
                                                    "ORDER BY ID_NOTA_ENTRADA_CUSTO"),
                                             {bind("N", a[0])}));
                    });
  RegisterProcedure(h, QStringLiteral("KOLVA_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR"),
                    {ProcParam{QStringLiteral("P_ID_TABELA_RATEIO")}, ProcParam{QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR")}},
                    [](sqlite3* hh, std::vector<Variant>& a) {
                      if (a[0].isNull() || a[1].isNull()) return;
                      const auto itens = Select(hh,
                                                QStringLiteral("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, ID_HISTORICO, PERCENTUAL, NULL "
                                                       "FROM KOLVA_GER.TABELA_RATEIO_ITEM WHERE ID_TABELA_RATEIO = :R "
                                                       "ORDER BY ID_TABELA_RATEIO_ITEM"),
                                                {bind("R", a[0])});
                      if (itens.rows.empty())
                        throw rtl::EDatabaseError(QStringLiteral("ORA-20002: Tabela de rateio %1 sem itens.").arg(a[0].toString()), 20002);
                      substituiCustos(hh, a[1], itens);
                    });
}

}  // namespace erpdb::detail
