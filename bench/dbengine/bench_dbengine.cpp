// Figures of the SQL engine: inserts, a 100,000-row walk and selects by key against SQLite alone,
// the first adaptation of typical statements, and 10,000 parameterized writes in one transaction.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/db/adapter/state.h"
#include "platform/db/adapter/translate.h"
#include "platform/db/engine.h"
#include "platform/db/server.h"
#include "bench/common/contra_sqlite.h"
#include "bench/common/curto.h"

namespace {

// Sizes both large tables, R and TITULO_RECEBER, and is also the modulus that keeps the looked-up
// keys within the rows that exist.
const int kLinhas = Tamanho(100000, 1000);

// Reads the steady clock, so a change of the system's time during a run cannot distort the figure.
double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The same work through the engine and on the plainest SQLite (bench/common/contra_sqlite.h): the
// engine's cost as a multiple of SQLite's own.
void againstRawSqlite() {
  auto e = db::OpenEngine(":memory:");
  // The engine's own SQLite handle, used to empty and fill the table without going through
  // execute. On it the table is one quoted name with the dot inside, "KOLVA_FIN.R".
  sqlite3* h = e->handle();
  BaseCrua crua({"R"});
  e->execute("CREATE TABLE KOLVA_FIN.R (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER(15,2), DATA DATE)", {});
  const int n = Tamanho(10000, 100), keys = Tamanho(10000, 100);
  // Both sides add what they read to this, and it is printed at the end, so the reads have a
  // visible result and cannot be optimized away.
  double check = 0;
  std::printf("Against SQLite alone (best of 7 in turns, processor time, same run):\n");
  {
    Preparado ins(crua, "INSERT INTO R (ID, NOME, VALOR, DATA) VALUES (?1, ?2, ?3, ?4)");
    auto rawInserts = [&] {
      // One transaction around all rows, as on the engine's side. Without it each step would
      // commit by itself and the two sides would not be doing the same work.
      ExecutaCru(crua, "BEGIN");
      for (int k = 1; k <= n; ++k) {
        const std::string nome = "Nome " + std::to_string(k);
        sqlite3_bind_int64(ins, 1, k);
        // SQLITE_TRANSIENT makes SQLite keep its own copy: a binding survives sqlite3_reset, while
        // nome is gone at the end of the iteration.
        sqlite3_bind_text(ins, 2, nome.c_str(), static_cast<int>(nome.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 3, k * 1.25);
        // Dates are day numbers that repeat every 365 rows: k = 364 gives 46364, k = 365 gives
        // 46000 again. The engine's side builds its dates from the same expression.
        sqlite3_bind_double(ins, 4, 46000 + k % 365);
        sqlite3_step(ins);
        // A stepped statement must be reset before it can be bound again. The old bindings stay,
        // but the next row overwrites all four.
        sqlite3_reset(ins);
      }
      ExecutaCru(crua, "COMMIT");
    };
    // the statement's text and its bind names made once, as a query keeps its text and parameters
    // (the raw side prepares once); each row's values made as the row comes, on both sides
    const QString insert = QStringLiteral("INSERT INTO KOLVA_FIN.R (ID, NOME, VALOR, DATA) VALUES (:ID, :NOME, :VALOR, :DATA)");
    const QString id = QStringLiteral("ID"), nome = QStringLiteral("NOME"), valor = QStringLiteral("VALOR"),
                  data = QStringLiteral("DATA");
    auto engineInserts = [&] {
      e->startTransaction();
      for (int k = 1; k <= n; ++k)
        e->execute(insert, {{id, k}, {nome, QString::fromStdString("Nome " + std::to_string(k))}, {valor, k * 1.25},
                            {data, rtl::Variant::fromDateTime(46000 + k % 365)}});
      e->commit();
    };
    // The last function empties both tables. Every run inserts the IDs 1 to n again, so rows left
    // by an earlier run would collide on the engine table's primary key.
    Compara("10,000 inserts in one transaction", engineInserts, rawInserts, 2.0,
            [&] {
              ExecutaCru(h, "DELETE FROM \"KOLVA_FIN.R\"");
              ExecutaCru(crua, "DELETE FROM R");
            });
  }
  // 100,000 rows for the walk and the looks by key
  ExecutaCru(h, "DELETE FROM \"KOLVA_FIN.R\"");
  // C counts from 1 and stops once K reaches kLinhas, so the IDs have no gaps, which the selects
  // by key rely on. Row 1000 becomes 'Nome 1000', 1250 and 46270 (1000 % 365 is 270). The table
  // must be empty first, since these IDs overlap those of the inserts.
  ExecutaCru(h, "WITH RECURSIVE C(K) AS (SELECT 1 UNION ALL SELECT K + 1 FROM C WHERE K < " + std::to_string(kLinhas) +
                    ") INSERT INTO \"KOLVA_FIN.R\" SELECT K, 'Nome ' || K, K * 1.25, 46000 + K % 365 FROM C");
  // Has to follow the fill, so that both sides read the same rows.
  crua.Copia(h, "KOLVA_FIN.R", "R");
  {
    Preparado walk(crua, "SELECT ID, NOME, VALOR, DATA FROM R ORDER BY ID");
    auto rawWalk = [&] { check += LeLinhasCru(walk); };
    // Reads each column through its own type, so the conversions count in the engine's time. Row 1
    // adds 1 + 6 ("Nome 1") + 1 + 1.25 + 46001 = 46010.25.
    auto engineWalk = [&] {
      db::ResultSet r = e->execute("SELECT ID, NOME, VALOR, DATA FROM KOLVA_FIN.R ORDER BY ID", {});
      for (const auto& row : r.rows)
        check += static_cast<double>(row[0].toInt()) + row[1].toString().size() + 1 + row[2].toFloat() + row[3].toDateTime();
    };
    Compara("walking 100,000 rows", engineWalk, rawWalk, 1.3);
  }
  {
    Preparado byKey(crua, "SELECT ID, NOME, VALOR, DATA FROM R WHERE ID = ?1");
    auto rawByKey = [&] {
      for (int k = 1; k <= keys; ++k) {
        // Spreads the lookups over the table instead of taking neighbouring rows: k = 1 asks for
        // 7920 and, with 100,000 rows, k = 13 for 2948. The + 1 moves the remainder from
        // 0..kLinhas-1 to the IDs 1..kLinhas. 7919 shares no factor with 100,000 or 1,000, so keys
        // do not repeat before kLinhas lookups.
        sqlite3_bind_int64(byKey, 1, (k * 7919) % kLinhas + 1);
        check += LeLinhasCru(byKey);
      }
    };
    // (the text and the bind's name made once, as for the inserts)
    const QString select = QStringLiteral("SELECT ID, NOME, VALOR, DATA FROM KOLVA_FIN.R WHERE ID = :ID");
    const QString id = QStringLiteral("ID");
    auto engineByKey = [&] {
      for (int k = 1; k <= keys; ++k) {
        // The same key formula as the raw side, so both fetch the same rows in the same order.
        db::ResultSet r = e->execute(select, {{id, (k * 7919) % kLinhas + 1}});
        for (const auto& row : r.rows)
          check += static_cast<double>(row[0].toInt()) + row[1].toString().size() + 1 + row[2].toFloat() + row[3].toDateTime();
      }
    };
    Compara("10,000 selects by key", engineByKey, rawByKey, 1.5);
  }
  std::printf("  [check %.0f]\n", check);
}

}  // namespace

int main() {
  againstRawSqlite();
  auto e = db::OpenEngine(":memory:");
  // The table and the sequence must exist before the statements below are adapted, and the table
  // before the fill.
  db::server::RunScript(e->handle(),
                        "CREATE TABLE KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER NUMBER(10) PRIMARY KEY, "
                        "CODIGO_EMPRESA NUMBER(5), NUMERO_TITULO VARCHAR2(30), DATA_VENCIMENTO DATE, "
                        "DATA_BAIXA DATE, VALOR NUMBER(15,2), VALOR_RECEBIDO NUMBER(15,2), SITUACAO VARCHAR2(1));\n"
                        "CREATE SEQUENCE KOLVA_FIN.SQ_TITULO_RECEBER;\n");
  // Declared with two arguments, as the fifth statement calls it; the body just hands back the
  // first.
  db::server::RegisterFunction(e->handle(), "KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO", 2, db::ColumnType::Float,
                               [](sqlite3*, const std::vector<rtl::Variant>& a) { return a[0]; });
  // Holds plain pointers, which is enough because the texts are literals that live as long as the
  // program. Names in dateBinds have a comma on both sides, as in ",DATA,"; an empty text means no
  // date binds.
  struct Stmt {
    const char* sql;
    const char* dateBinds;  // the binds that hold dates, as the engine passes them
  };
  // Each statement exercises different constructs: a sequence, NVL and DECODE with a repeated
  // bind, a plain update and insert, a packaged function with ROWNUM, and date arithmetic on a
  // bind.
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
    // Copied into strings before the clock starts, so that the copying is not measured.
    std::string sql = s.sql, dates = s.dateBinds;
    db::adapter::TranslateUncached(st, sql, dates);  // warms the catalog, as the first statement on a table does
    const int n = 2000;
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < n; ++k) db::adapter::TranslateUncached(st, sql, dates);
    // The mean over n rounds in microseconds: 0.03 s for 2000 rounds is 15 us.
    double us = secondsSince(t0) / n * 1e6;
    std::printf("  %6.2f us  %.60s...%s\n", us, s.sql, dates.empty() ? "" : " (date binds)");
  }

  // 100,000 rows
  {
    // The time covers building the parameters and the commit as well as the inserts.
    auto t0 = std::chrono::steady_clock::now();
    e->startTransaction();
    for (int k = 1; k <= kLinhas; ++k)
      e->execute("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, "
                 "DATA_VENCIMENTO, VALOR) VALUES (:SEQ, :EMP, :NUM, :VENC, :VALOR)",
                 {{"SEQ", k}, {"EMP", 1}, {"NUM", QString::number(k)}, {"VENC", rtl::Variant::fromDateTime(46000 + k % 365)},
                  {"VALOR", k * 1.25}});
    e->commit();
    std::printf("Filling 100,000 rows: %.3f s\n", secondsSince(t0));
    // Restarted so that the fill stays out of the query's time, which takes in both execute and
    // the walk over its rows.
    t0 = std::chrono::steady_clock::now();
    db::ResultSet r = e->execute(
        "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.DATA_VENCIMENTO, NVL(T.VALOR, 0) VALOR FROM "
        "KOLVA_FIN.TITULO_RECEBER T ORDER BY T.SEQUENCIAL_TITULO_RECEBER",
        {});
    double sum = 0;
    // Columns go by their position in the SELECT: 3 is the NVL of VALOR, 2 is DATA_VENCIMENTO.
    for (const auto& row : r.rows) sum += row[3].toFloat() + row[2].toDateTime();
    std::printf("Opening and walking a 100,000-row query: %.3f s (%zu rows, check %.0f)\n", secondsSince(t0),
                r.rows.size(), sum);
  }
  // 10,000 writes in one transaction
  {
    auto t0 = std::chrono::steady_clock::now();
    e->startTransaction();
    // Keys run up from 1 and stay within the rows filled above, so each update finds its one row
    // by primary key.
    for (int k = 1; k <= Tamanho(10000, 100); ++k)
      e->execute("UPDATE KOLVA_FIN.TITULO_RECEBER SET VALOR = :VALOR, SITUACAO = :SITUACAO WHERE "
                 "SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER",
                 {{"VALOR", k * 2.5}, {"SITUACAO", "A"}, {"OLD_SEQUENCIAL_TITULO_RECEBER", k}});
    // Committed before the time is read, so the figure includes the cost of the commit.
    e->commit();
    std::printf("10,000 parameterized updates in one transaction: %.3f s\n", secondsSince(t0));
  }
  return 0;
}
