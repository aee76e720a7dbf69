// Figures of NUMBER handling, each against raw SQLite in the same run: raw and engine inserts into a
// table of NUMBER columns, a 100,000-row walk, a select by key, and decimal sums and arithmetic. The raw
// statements are prepared once, as the engine keeps its own prepared.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/db/engine.h"
#include "bench/common/curto.h"

namespace {

double seconds(const std::function<void()>& f) {
  double best = 1e9;
  for (int k = 0; k < Tamanho(3, 1); ++k) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, err);
    sqlite3_free(err);
  }
}

// Steps a prepared statement to its end, reading every column of every row.
double stepAll(sqlite3_stmt* s) {
  double check = 0;
  while (sqlite3_step(s) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
      if (sqlite3_column_type(s, c) == SQLITE_TEXT)
        check += sqlite3_column_bytes(s, c);
      else
        check += sqlite3_column_double(s, c);
    }
  sqlite3_reset(s);
  return check;
}

// The ratio beside its goal (0: no goal for that figure).
void report(const char* what, double engine, double raw, double goal = 0) {
  const double ratio = engine / raw;
  std::printf("  %-52s %9.3f ms  raw %9.3f ms  %5.2fx", what, engine * 1e3, raw * 1e3, ratio);
  if (goal > 0) std::printf("  (goal %.1fx)%s", goal, ratio <= goal ? "" : "  ** over the goal **");
  std::printf("\n");
}

const char* const kTable =
    "CREATE TABLE KOLVA_FIN.N (ID NUMBER(10) PRIMARY KEY, EMPRESA NUMBER(5), NUMERO VARCHAR2(30), "
    "VENCIMENTO DATE, VALOR NUMBER(15,2), TAXA NUMBER(7,4))";

}  // namespace

int main() {
  const int rows = Tamanho(100000, 1000), inserts = Tamanho(10000, 100), looks = Tamanho(10000, 100);
  auto e = db::OpenEngine(":memory:");
  sqlite3* h = e->handle();
  e->execute(kTable, {});
  // the same table for raw SQLite, on a handle of its own
  sqlite3* raw = nullptr;
  sqlite3_open(":memory:", &raw);
  exec(raw, "CREATE TABLE N (ID NUMBER(10) PRIMARY KEY, EMPRESA NUMBER(5), NUMERO VARCHAR2(30), VENCIMENTO DATE, "
            "VALOR NUMBER(15,2), TAXA NUMBER(7,4))");

  std::printf("NUMBER handling against raw SQLite (best of 3):\n");
  // Raw inserts into the adapter's table and into the plain one (the store step is in the adapter's own
  // INSERT; a table gets store triggers only when native triggers write into it).
  {
    auto fill = [&](sqlite3* db, const char* table) {
      return seconds([&] {
        exec(db, "BEGIN");
        std::string sql = std::string("INSERT INTO ") + table + " VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        for (int k = 1; k <= inserts; ++k) {
          sqlite3_bind_int(s, 1, k);
          sqlite3_bind_int(s, 2, 1);
          std::string n = std::to_string(k);
          sqlite3_bind_text(s, 3, n.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_double(s, 4, 46000 + k % 365);
          sqlite3_bind_double(s, 5, k * 1.25);
          sqlite3_bind_double(s, 6, 0.0125);
          sqlite3_step(s);
          sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        exec(db, "ROLLBACK");
      });
    };
    report("10,000 raw inserts into the adapter's table", fill(h, "\"KOLVA_FIN.N\""), fill(raw, "N"));
  }
  // 10,000 inserts through the engine (translation cache, the store step in the statement).
  {
    double engine = seconds([&] {
      e->startTransaction();
      for (int k = 1; k <= inserts; ++k)
        e->execute("INSERT INTO KOLVA_FIN.N (ID, EMPRESA, NUMERO, VENCIMENTO, VALOR, TAXA) VALUES (:ID, :EMP, :NUM, "
                   ":VENC, :VALOR, :TAXA)",
                   {{"ID", k}, {"EMP", 1}, {"NUM", QString::number(k)}, {"VENC", rtl::Variant::fromDateTime(46000 + k % 365)},
                    {"VALOR", k * 1.25}, {"TAXA", 0.0125}});
      e->rollback();
    });
    double rawTime = seconds([&] {
      exec(raw, "BEGIN");
      // Prepared once, as the engine keeps its statements.
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v3(raw, "INSERT INTO N VALUES (?1, ?2, ?3, ?4, ?5, ?6)", -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
      for (int k = 1; k <= inserts; ++k) {
        sqlite3_bind_int(s, 1, k);
        sqlite3_bind_int(s, 2, 1);
        std::string n = std::to_string(k);
        sqlite3_bind_text(s, 3, n.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 4, 46000 + k % 365);
        sqlite3_bind_double(s, 5, k * 1.25);
        sqlite3_bind_double(s, 6, 0.0125);
        sqlite3_step(s);
        sqlite3_reset(s);
      }
      sqlite3_finalize(s);
      exec(raw, "ROLLBACK");
    });
    report("10,000 inserts through the engine", engine, rawTime, 2.0);
  }
  // 100,000 rows for the reads
  e->startTransaction();
  for (int k = 1; k <= rows; ++k)
    e->execute("INSERT INTO KOLVA_FIN.N (ID, EMPRESA, NUMERO, VENCIMENTO, VALOR, TAXA) VALUES (:ID, 1, :NUM, :VENC, "
               ":VALOR, 0.0125)",
               {{"ID", k}, {"NUM", QString::number(k)}, {"VENC", rtl::Variant::fromDateTime(46000 + k % 365)},
                {"VALOR", (k % 1000) * 0.01 + 1}});
  e->commit();
  exec(raw, "BEGIN");
  exec(raw, ("WITH RECURSIVE C(K) AS (SELECT 1 UNION ALL SELECT K + 1 FROM C WHERE K < " + std::to_string(rows) + ") "
             "INSERT INTO N SELECT K, 1, CAST(K AS TEXT), 46000 + K % 365, (K % 1000) * 0.01 + 1, 0.0125 FROM C").c_str());
  exec(raw, "COMMIT");

  auto rawQuery = [&](const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, sql, -1, &s, nullptr);
    double t = seconds([&] { stepAll(s); });
    sqlite3_finalize(s);
    return t;
  };
  auto engineQuery = [&](const char* sql) { return seconds([&] { e->execute(sql, {}); }); };
  report("walk 100,000 rows",
         engineQuery("SELECT ID, NUMERO, VENCIMENTO, VALOR FROM KOLVA_FIN.N ORDER BY ID"),
         rawQuery("SELECT ID, NUMERO, VENCIMENTO, VALOR FROM N ORDER BY ID"), 1.3);
  report("SUM and AVG of NUMBER(15,2) over 100,000 rows",
         engineQuery("SELECT SUM(VALOR), AVG(VALOR) FROM KOLVA_FIN.N"), rawQuery("SELECT SUM(VALOR), AVG(VALOR) FROM N"),
         2.0);
  report("SUM of whole numbers over 100,000 rows", engineQuery("SELECT SUM(ID) FROM KOLVA_FIN.N"),
         rawQuery("SELECT SUM(ID) FROM N"));
  report("VALOR * TAXA + 1 over 100,000 rows", engineQuery("SELECT VALOR * TAXA + 1 FROM KOLVA_FIN.N"),
         rawQuery("SELECT VALOR * TAXA + 1 FROM N"));
  report("ROUND(VALOR * TAXA, 2) over 100,000 rows", engineQuery("SELECT ROUND(VALOR * TAXA, 2) FROM KOLVA_FIN.N"),
         rawQuery("SELECT ROUND(VALOR * TAXA, 2) FROM N"));
  report("running SUM(VALOR) OVER (ORDER BY ID), 100,000 rows",
         engineQuery("SELECT SUM(VALOR) OVER (ORDER BY ID) FROM KOLVA_FIN.N"),
         rawQuery("SELECT SUM(VALOR) OVER (ORDER BY ID) FROM N"));
  {
    double engine = seconds([&] {
      for (int k = 1; k <= looks; ++k)
        e->execute("SELECT NUMERO, VALOR FROM KOLVA_FIN.N WHERE ID = :ID", {{"ID", k * 7 % rows + 1}});
    });
    double rawTime = seconds([&] {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v3(raw, "SELECT NUMERO, VALOR FROM N WHERE ID = ?1", -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
      for (int k = 1; k <= looks; ++k) {
        sqlite3_bind_int(s, 1, k * 7 % rows + 1);
        stepAll(s);
      }
      sqlite3_finalize(s);
    });
    report("selects by key", engine, rawTime, 1.5);
  }
  sqlite3_close(raw);
  return 0;
}
