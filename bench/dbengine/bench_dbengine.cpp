// Figures of the SQL engine: the first adaptation of typical statements, a 100,000-row query read
// through, and 10,000 parameterized writes in one transaction.
#include <chrono>
#include <cstdio>

#include "platform/db/adapter/state.h"
#include "platform/db/adapter/translate.h"
#include "platform/db/engine.h"
#include "platform/db/server.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
  auto e = db::OpenEngine(":memory:");
  db::server::RunScript(e->handle(),
                        "CREATE TABLE KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER NUMBER(10) PRIMARY KEY, "
                        "CODIGO_EMPRESA NUMBER(5), NUMERO_TITULO VARCHAR2(30), DATA_VENCIMENTO DATE, "
                        "DATA_BAIXA DATE, VALOR NUMBER(15,2), VALOR_RECEBIDO NUMBER(15,2), SITUACAO VARCHAR2(1));\n"
                        "CREATE SEQUENCE KOLVA_FIN.SQ_TITULO_RECEBER;\n");
  db::server::RegisterFunction(e->handle(), "KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO", 2, db::ColumnType::Float,
                               [](sqlite3*, const std::vector<rtl::Variant>& a) { return a[0]; });
  struct Stmt {
    const char* sql;
    const char* dateBinds;  // the binds that hold dates, as the engine passes them
  };
  const Stmt statements[] = {
      {"SELECT /*PRG #4049*/ KOLVA_FIN.SQ_TITULO_RECEBER.NEXTVAL SEQUENCIAL FROM DUAL", ""},
      {"SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, NVL(T.VALOR - T.VALOR_RECEBIDO, 0) VALOR_LIQUIDO, "
      "TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY') VENC FROM KOLVA_FIN.TITULO_RECEBER T "
      "WHERE T.CODIGO_EMPRESA = DECODE(:EMPRESA, 0, T.CODIGO_EMPRESA, :EMPRESA) AND T.DATA_BAIXA IS NULL "
      "ORDER BY T.DATA_VENCIMENTO", ""},
      {"UPDATE KOLVA_FIN.TITULO_RECEBER SET VALOR = :VALOR, SITUACAO = :SITUACAO WHERE SEQUENCIAL_TITULO_RECEBER = "
      ":OLD_SEQUENCIAL_TITULO_RECEBER", ""},
      {"INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, "
      "DATA_VENCIMENTO, VALOR) VALUES (:SEQ, :EMP, :NUM, :VENC, :VALOR)", ""},
      {"SELECT KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, TRUNC(SYSDATE)) VALOR_ABERTO "
      "FROM KOLVA_FIN.TITULO_RECEBER T WHERE ROWNUM = 1", ""},
      {"SELECT TO_CHAR(:DATA, 'DD/MM/YYYY') DIA, TRUNC(:DATA) + 30 VENC, COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER T "
      "WHERE T.DATA_VENCIMENTO BETWEEN :DATA AND ADD_MONTHS(:DATA, 1)", ",DATA,"},
  };
  auto* st = db::adapter::StateOf(e->handle());
  std::printf("Adapting a statement (first time, not cached):\n");
  for (const Stmt& s : statements) {
    std::string sql = s.sql, dates = s.dateBinds;
    db::adapter::TranslateUncached(st, sql, dates);  // warms the catalog, as the first statement on a table does
    const int n = 2000;
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < n; ++k) db::adapter::TranslateUncached(st, sql, dates);
    double us = secondsSince(t0) / n * 1e6;
    std::printf("  %6.2f us  %.60s...%s\n", us, s.sql, dates.empty() ? "" : " (date binds)");
  }

  // 100,000 rows
  {
    auto t0 = std::chrono::steady_clock::now();
    e->startTransaction();
    for (int k = 1; k <= 100000; ++k)
      e->execute("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, "
                 "DATA_VENCIMENTO, VALOR) VALUES (:SEQ, :EMP, :NUM, :VENC, :VALOR)",
                 {{"SEQ", k}, {"EMP", 1}, {"NUM", QString::number(k)}, {"VENC", rtl::Variant::fromDateTime(46000 + k % 365)},
                  {"VALOR", k * 1.25}});
    e->commit();
    std::printf("Filling 100,000 rows: %.3f s\n", secondsSince(t0));
    t0 = std::chrono::steady_clock::now();
    db::ResultSet r = e->execute(
        "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.DATA_VENCIMENTO, NVL(T.VALOR, 0) VALOR FROM "
        "KOLVA_FIN.TITULO_RECEBER T ORDER BY T.SEQUENCIAL_TITULO_RECEBER",
        {});
    double sum = 0;
    for (const auto& row : r.rows) sum += row[3].toFloat() + row[2].toDateTime();
    std::printf("Opening and walking a 100,000-row query: %.3f s (%zu rows, check %.0f)\n", secondsSince(t0),
                r.rows.size(), sum);
  }
  // 10,000 writes in one transaction
  {
    auto t0 = std::chrono::steady_clock::now();
    e->startTransaction();
    for (int k = 1; k <= 10000; ++k)
      e->execute("UPDATE KOLVA_FIN.TITULO_RECEBER SET VALOR = :VALOR, SITUACAO = :SITUACAO WHERE "
                 "SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER",
                 {{"VALOR", k * 2.5}, {"SITUACAO", "A"}, {"OLD_SEQUENCIAL_TITULO_RECEBER", k}});
    e->commit();
    std::printf("10,000 parameterized updates in one transaction: %.3f s\n", secondsSince(t0));
  }
  return 0;
}
