// Figures of NUMBER handling, each against raw SQLite in the same run, on a table of six columns, five
// of them numbers: inserts, a 100,000-row walk, selects by key, and decimal sums and arithmetic. The
// engine's walk, selects and inserts on rows of four columns are bench_dbengine's; these are the same
// figures on rows made mostly of numbers.
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "platform/db/engine.h"
#include "bench/common/contra_sqlite.h"
#include "bench/common/curto.h"

namespace {

const char* const kColumns =
    "(ID NUMBER(10) PRIMARY KEY, EMPRESA NUMBER(5), NUMERO VARCHAR2(30), VENCIMENTO DATE, VALOR NUMBER(15,2), "
    "TAXA NUMBER(7,4))";

// Every value of a result, as the raw side reads them (a text by its size, the rest as numbers).
double ReadAll(const db::ResultSet& r) {
  double check = 0;
  for (const auto& row : r.rows)
    for (const auto& v : row) check += v.type() == rtl::Variant::Type::String ? v.toString().size() + 1 : v.toFloat();
  return check;
}

// The rows of the walk and of the selects by key (ID, NUMERO, VALOR, VENCIMENTO), each column by its type.
double ReadRows(const db::ResultSet& r) {
  double check = 0;
  for (const auto& row : r.rows)
    check += static_cast<double>(row[0].toInt()) + row[1].toString().size() + 1 + row[2].toFloat() + row[3].toDateTime();
  return check;
}

}  // namespace

int main() {
  const int rows = Tamanho(100000, 1000), inserts = Tamanho(10000, 100), looks = Tamanho(10000, 100);
  auto e = db::OpenEngine(":memory:");
  sqlite3* h = e->handle();
  e->execute(std::string("CREATE TABLE KOLVA_FIN.N ").append(kColumns).c_str(), {});
  // SQLite alone on a handle of its own, for the sums and the arithmetic: the engine's handle has SUM,
  // AVG and ROUND of its own (in decimal), so there the raw side would run the engine's functions
  sqlite3* plainDb = nullptr;
  sqlite3_open(":memory:", &plainDb);
  ExecutaCru(plainDb, std::string("CREATE TABLE N ") + kColumns);
  double check = 0;

  std::printf("NUMBER handling against SQLite alone, rows of six columns (best of 7 in turns, processor time):\n");
  auto rawFill = [&](sqlite3* db, sqlite3_stmt* s) {
    ExecutaCru(db, "BEGIN");
    for (int k = 1; k <= inserts; ++k) {
      const std::string n = std::to_string(k);
      sqlite3_bind_int64(s, 1, k);
      sqlite3_bind_int64(s, 2, 1);
      sqlite3_bind_text(s, 3, n.c_str(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(s, 4, 46000 + k % 365);
      sqlite3_bind_double(s, 5, k * 1.25);
      sqlite3_bind_double(s, 6, 0.0125);
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    ExecutaCru(db, "ROLLBACK");
  };
  {
    // SQLite's own cost on the adapter's table and on the plain one (the adapter's tables take no
    // store triggers unless native triggers write into them)
    Preparado adapted(h, "INSERT INTO \"KOLVA_FIN.N\" VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    Preparado plain(plainDb, "INSERT INTO N VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    Compara("10,000 raw inserts, the adapter's table against a plain one", [&] { rawFill(h, adapted); },
            [&] { rawFill(plainDb, plain); }, 0);
    // through the engine (translation cache, the store step in the statement)
    auto engine = [&] {
      e->startTransaction();
      for (int k = 1; k <= inserts; ++k)
        e->execute("INSERT INTO KOLVA_FIN.N (ID, EMPRESA, NUMERO, VENCIMENTO, VALOR, TAXA) VALUES (:ID, :EMP, :NUM, "
                   ":VENC, :VALOR, :TAXA)",
                   {{"ID", k}, {"EMP", 1}, {"NUM", QString::fromStdString(std::to_string(k))},
                    {"VENC", rtl::Variant::fromDateTime(46000 + k % 365)}, {"VALOR", k * 1.25}, {"TAXA", 0.0125}});
      e->rollback();
    };
    Compara("10,000 inserts through the engine", engine, [&] { rawFill(h, adapted); }, 2.0);
  }
  // 100,000 rows for the reads, written through the engine (each value as its column stores it) and
  // copied value by value into the plain table
  e->startTransaction();
  for (int k = 1; k <= rows; ++k)
    e->execute("INSERT INTO KOLVA_FIN.N (ID, EMPRESA, NUMERO, VENCIMENTO, VALOR, TAXA) VALUES (:ID, 1, :NUM, :VENC, "
               ":VALOR, 0.0125)",
               {{"ID", k}, {"NUM", QString::number(k)}, {"VENC", rtl::Variant::fromDateTime(46000 + k % 365)},
                {"VALOR", (k % 1000) * 0.01 + 1}});
  e->commit();
  {
    Preparado from(h, "SELECT * FROM \"KOLVA_FIN.N\"");
    Preparado to(plainDb, "INSERT INTO N VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    ExecutaCru(plainDb, "BEGIN");
    while (sqlite3_step(from) == SQLITE_ROW) {
      for (int c = 0; c < 6; ++c) sqlite3_bind_value(to, c + 1, sqlite3_column_value(from, c));
      sqlite3_step(to);
      sqlite3_reset(to);
    }
    ExecutaCru(plainDb, "COMMIT");
  }

  // A query through the engine, and raw on the plain handle's table.
  auto query = [&](const char* what, const char* sql, double goal) {
    const std::string text = sql;
    const size_t at = text.find("KOLVA_FIN.N");
    const std::string raw = text.substr(0, at) + "N" + text.substr(at + 11);
    Preparado s(plainDb, raw);
    Compara(what, [&] { check += ReadAll(e->execute(sql, {})); }, [&] { check += LeTudoCru(s); }, goal);
  };
  {
    Preparado walk(h, "SELECT ID, NUMERO, VALOR, VENCIMENTO FROM \"KOLVA_FIN.N\" ORDER BY ID");
    Compara("walking 100,000 rows",
            [&] { check += ReadRows(e->execute("SELECT ID, NUMERO, VALOR, VENCIMENTO FROM KOLVA_FIN.N ORDER BY ID", {})); },
            [&] { check += LeLinhasCru(walk); }, 1.3);
  }
  query("SUM and AVG of NUMBER(15,2) over 100,000 rows", "SELECT SUM(VALOR), AVG(VALOR) FROM KOLVA_FIN.N", 2.0);
  query("SUM of whole numbers over 100,000 rows", "SELECT SUM(ID) FROM KOLVA_FIN.N", 0);
  query("VALOR * TAXA + 1 over 100,000 rows", "SELECT VALOR * TAXA + 1 FROM KOLVA_FIN.N", 0);
  query("ROUND(VALOR * TAXA, 2) over 100,000 rows", "SELECT ROUND(VALOR * TAXA, 2) FROM KOLVA_FIN.N", 0);
  query("running SUM(VALOR) OVER (ORDER BY ID), 100,000 rows", "SELECT SUM(VALOR) OVER (ORDER BY ID) FROM KOLVA_FIN.N", 0);
  {
    Preparado byKey(h, "SELECT ID, NUMERO, VALOR, VENCIMENTO FROM \"KOLVA_FIN.N\" WHERE ID = ?1");
    auto engine = [&] {
      for (int k = 1; k <= looks; ++k)
        check += ReadRows(
            e->execute("SELECT ID, NUMERO, VALOR, VENCIMENTO FROM KOLVA_FIN.N WHERE ID = :ID", {{"ID", k * 7 % rows + 1}}));
    };
    auto raw = [&] {
      for (int k = 1; k <= looks; ++k) {
        sqlite3_bind_int64(byKey, 1, k * 7 % rows + 1);
        check += LeLinhasCru(byKey);
      }
    };
    Compara("10,000 selects by key", engine, raw, 1.5);
  }
  std::printf("  [check %.0f]\n", check);
  sqlite3_close(plainDb);
  return 0;
}
