// Figures of the SQL engine: the first adaptation of typical statements, a 100,000-row query read
// through, and 10,000 parameterized writes in one transaction.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "platform/db/adapter/state.h"
#include "platform/db/adapter/translate.h"
#include "platform/db/engine.h"
#include "platform/db/server.h"
#include "bench/common/curto.h"

namespace {

const int kLinhas = Tamanho(100000, 1000);

double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The best of a few runs (seconds).
double best(int runs, const std::function<void()>& f) {
  double b = 1e9;
  for (int k = 0; k < runs; ++k) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    b = std::min(b, secondsSince(t0));
  }
  return b;
}

// The same work through the engine and straight on SQLite, in one run: the engine's cost as a
// multiple of SQLite's own.
void againstRawSqlite() {
  auto e = db::OpenEngine(":memory:");
  sqlite3* h = e->handle();
  e->execute("CREATE TABLE KOLVA_FIN.R (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER(15,2), DATA DATE)", {});
  // a plain table of the same shape for SQLite alone (no store triggers)
  sqlite3_exec(h, "CREATE TABLE RAW (ID INTEGER PRIMARY KEY, NOME TEXT, VALOR REAL, DATA REAL)", nullptr, nullptr, nullptr);
  const int n = Tamanho(10000, 100);
  int round = 0;
  // SQLite alone, on a plain table and on the adapter's table (its key is an index of its own)
  const char* rawTable = "RAW";
  auto rawInserts = [&] {
    ++round;
    sqlite3_exec(h, (std::string("DELETE FROM ") + rawTable).c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, (std::string("INSERT INTO ") + rawTable + " (ID, NOME, VALOR, DATA) VALUES (?1, ?2, ?3, ?4)").c_str(),
                       -1, &s, nullptr);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    for (int k = 1; k <= n; ++k) {
      const std::string nome = "Nome " + std::to_string(k);
      sqlite3_bind_int64(s, 1, k);
      sqlite3_bind_text(s, 2, nome.c_str(), static_cast<int>(nome.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(s, 3, k * 1.25);
      sqlite3_bind_double(s, 4, 46000 + k % 365);
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(s);
  };
  auto engineInserts = [&] {
    e->execute("DELETE FROM KOLVA_FIN.R", {});
    e->startTransaction();
    for (int k = 1; k <= n; ++k)
      e->execute("INSERT INTO KOLVA_FIN.R (ID, NOME, VALOR, DATA) VALUES (:ID, :NOME, :VALOR, :DATA)",
                 {{"ID", k}, {"NOME", QStringLiteral("Nome %1").arg(k)}, {"VALOR", k * 1.25},
                  {"DATA", rtl::Variant::fromDateTime(46000 + k % 365)}});
    e->commit();
  };
  const double rawIns = best(3, rawInserts);
  rawTable = "\"KOLVA_FIN.R\"";
  const double rawTriggered = best(3, rawInserts);
  const double engIns = best(3, engineInserts);
  // 100,000 rows for the walk
  sqlite3_exec(h, "DELETE FROM RAW; DELETE FROM \"KOLVA_FIN.R\"", nullptr, nullptr, nullptr);
  sqlite3_exec(h,
               ("WITH RECURSIVE C(K) AS (SELECT 1 UNION ALL SELECT K + 1 FROM C WHERE K < " + std::to_string(kLinhas) + ") "
                "INSERT INTO RAW SELECT K, 'Nome ' || K, K * 1.25, 46000 + K % 365 FROM C;"
                "INSERT INTO \"KOLVA_FIN.R\" SELECT * FROM RAW").c_str(),
               nullptr, nullptr, nullptr);
  double check = 0;
  auto rawWalk = [&] {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "SELECT ID, NOME, VALOR, DATA FROM \"KOLVA_FIN.R\" ORDER BY ID", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      check += static_cast<double>(sqlite3_column_int64(s, 0)) + sqlite3_column_bytes(s, 1) +
               sqlite3_column_double(s, 2) + sqlite3_column_double(s, 3);
      (void)sqlite3_column_text(s, 1);
    }
    sqlite3_finalize(s);
  };
  auto engineWalk = [&] {
    db::ResultSet r = e->execute("SELECT ID, NOME, VALOR, DATA FROM KOLVA_FIN.R ORDER BY ID", {});
    for (const auto& row : r.rows)
      check += static_cast<double>(row[0].toInt()) + row[1].toString().size() + row[2].toFloat() + row[3].toDateTime();
  };
  const double rawW = best(3, rawWalk), engW = best(3, engineWalk);
  const int keys = Tamanho(20000, 200);
  auto rawByKey = [&] {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "SELECT ID, NOME, VALOR, DATA FROM \"KOLVA_FIN.R\" WHERE ID = ?1", -1, &s, nullptr);
    for (int k = 1; k <= keys; ++k) {
      sqlite3_bind_int64(s, 1, (k * 7919) % kLinhas + 1);
      while (sqlite3_step(s) == SQLITE_ROW)
        check += sqlite3_column_double(s, 2) + sqlite3_column_bytes(s, 1) + (sqlite3_column_text(s, 1) ? 1 : 0);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
  };
  auto engineByKey = [&] {
    for (int k = 1; k <= keys; ++k) {
      db::ResultSet r = e->execute("SELECT ID, NOME, VALOR, DATA FROM KOLVA_FIN.R WHERE ID = :ID",
                                   {{"ID", (k * 7919) % kLinhas + 1}});
      for (const auto& row : r.rows) check += row[2].toFloat() + row[1].toString().size() + 1;
    }
  };
  const double rawK = best(3, rawByKey), engK = best(3, engineByKey);
  std::printf("Against SQLite alone (best of 3, same run):\n");
  std::printf("  10,000 inserts in one transaction: engine %.1f ms, SQLite %.1f ms: %.1fx (target 3x); SQLite on the "
              "adapter's table %.1f ms: %.1fx\n",
              engIns * 1e3, rawIns * 1e3, engIns / rawIns, rawTriggered * 1e3, engIns / rawTriggered);
  std::printf("  walking 100,000 rows:              engine %.1f ms, SQLite %.1f ms: %.1fx (target 1.5x)\n", engW * 1e3,
              rawW * 1e3, engW / rawW);
  std::printf("  20,000 selects by key:             engine %.1f ms, SQLite %.1f ms: %.1fx (target 2x)\n", engK * 1e3,
              rawK * 1e3, engK / rawK);
  std::printf("  [check %.0f, %d rounds]\n", check, round);
}

}  // namespace

int main() {
  againstRawSqlite();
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
    for (int k = 1; k <= kLinhas; ++k)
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
    for (int k = 1; k <= Tamanho(10000, 100); ++k)
      e->execute("UPDATE KOLVA_FIN.TITULO_RECEBER SET VALOR = :VALOR, SITUACAO = :SITUACAO WHERE "
                 "SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER",
                 {{"VALOR", k * 2.5}, {"SITUACAO", "A"}, {"OLD_SEQUENCIAL_TITULO_RECEBER", k}});
    e->commit();
    std::printf("10,000 parameterized updates in one transaction: %.3f s\n", secondsSince(t0));
  }
  return 0;
}
