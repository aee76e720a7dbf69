// Native SQLite triggers below the adapter (the way the ERP database gives the effects the library
// leaves to the server): they run inside the statement's savepoint, next to the adapter's own store
// triggers, may call server functions and the adapter's built-ins, and a refusal in Oracle's words
// takes the whole statement back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/db/engine.h"
#include "platform/db/server.h"
#include "platform/rtl/exceptions.h"

namespace {

class NativeTriggers : public ::testing::Test {
 protected:
  void SetUp() override {
    e = db::OpenEngine(":memory:");
    run("CREATE TABLE KOLVA_FIN.TITULO (SEQUENCIAL NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2) NOT NULL, "
        "VALOR_RECEBIDO NUMBER(15,2) DEFAULT 0, SITUACAO VARCHAR2(1) DEFAULT 'A', DATA_BAIXA DATE)");
    run("CREATE TABLE KOLVA_FIN.RECEBIMENTO (SEQUENCIAL NUMBER(10) PRIMARY KEY, TITULO NUMBER(10) NOT NULL, "
        "VALOR NUMBER(15,2) NOT NULL, DATA DATE)");
    run("CREATE SEQUENCE KOLVA_FIN.SQ_RECEBIMENTO START WITH 100");
    // a server function, as erpdb registers them
    db::server::RegisterFunction(e->handle(), "KOLVA_FIN.PKG_TITULO.SITUACAO", 2, db::ColumnType::String,
                                 [](sqlite3*, const std::vector<rtl::Variant>& a) {
                                   return rtl::Variant(a[1].toFloat() + 0.005 >= a[0].toFloat() ? "B" : "P");
                                 });
    native(R"(
      -- the key the database supplies
      CREATE TRIGGER "KOLVA_FIN.RECEBIMENTO_CHAVE" AFTER INSERT ON "KOLVA_FIN.RECEBIMENTO" WHEN NEW.SEQUENCIAL IS NULL
      BEGIN
        UPDATE "KOLVA_FIN.RECEBIMENTO" SET SEQUENCIAL = __KNEXTVAL('KOLVA_FIN.SQ_RECEBIMENTO') WHERE rowid = NEW.rowid;
      END;
      -- the title settled by its receipt rows
      CREATE TRIGGER "KOLVA_FIN.RECEBIMENTO_BAIXA" AFTER INSERT ON "KOLVA_FIN.RECEBIMENTO"
      BEGIN
        SELECT RAISE(ABORT, 'ORA-20010: Título já baixado')
          WHERE (SELECT SITUACAO FROM "KOLVA_FIN.TITULO" WHERE SEQUENCIAL = NEW.TITULO) = 'B';
        UPDATE "KOLVA_FIN.TITULO"
           SET VALOR_RECEBIDO = VALOR_RECEBIDO + __KNUMFIX(NEW.VALOR, 15, 2),
               SITUACAO = "KOLVA_FIN.PKG_TITULO.SITUACAO"(VALOR, VALOR_RECEBIDO + __KNUMFIX(NEW.VALOR, 15, 2)),
               DATA_BAIXA = __KDATEFIX(NEW.DATA)
         WHERE SEQUENCIAL = NEW.TITULO;
      END;)");
    run("INSERT INTO KOLVA_FIN.TITULO (SEQUENCIAL, VALOR) VALUES (1, 100)");
  }
  db::ResultSet run(const QString& sql, const std::vector<db::BoundParam>& p = {}) { return e->execute(sql, p); }
  void native(const char* sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(e->handle(), sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    db::server::GuardWritesBelow(e->handle());
  }
  long long storeTriggers(const char* table) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(e->handle(), "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 AND name LIKE '\\_\\_KT\\_%' ESCAPE '\\'",
                       -1, &s, nullptr);
    sqlite3_bind_text(s, 1, table, -1, SQLITE_STATIC);
    long long n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    return n;
  }
  QString titulo() {
    const auto r = run("SELECT VALOR_RECEBIDO, SITUACAO, TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY') FROM KOLVA_FIN.TITULO");
    const auto& row = r.rows.at(0);
    return row[0].toString() + '|' + row[1].toString() + '|' + row[2].toString();
  }
  QString error(const QString& sql) {
    try {
      run(sql);
    } catch (const rtl::EDatabaseError& x) {
      return x.message();
    }
    return QStringLiteral("<no error>");
  }
  std::unique_ptr<db::Engine> e;
};

TEST_F(NativeTriggers, SupplyTheKeyAndSettleTheTitle) {
  // a bound number and date, then a text in the session's formats (converted by the adapter)
  db::ResultSet r = run("INSERT INTO KOLVA_FIN.RECEBIMENTO (TITULO, VALOR, DATA) VALUES (1, :V, :D)",
                        {{"V", 40.004}, {"D", rtl::Variant::fromDateTime(45688)}});   // 31/01/2025
  EXPECT_EQ(r.rowsAffected, 1);
  EXPECT_EQ(titulo(), "40|P|31/01/2025");
  run("INSERT INTO KOLVA_FIN.RECEBIMENTO (TITULO, VALOR, DATA) VALUES (1, '59,996', '05/02/2025')");
  EXPECT_EQ(titulo(), "100|B|05/02/2025");
  const auto keys = run("SELECT SEQUENCIAL, VALOR FROM KOLVA_FIN.RECEBIMENTO ORDER BY SEQUENCIAL");
  ASSERT_EQ(keys.rows.size(), 2u);
  EXPECT_EQ(keys.rows[0][0].toInt(), 100);
  EXPECT_EQ(keys.rows[1][0].toInt(), 101);
  EXPECT_EQ(keys.rows[1][1].toString(), "60");   // stored rounded to NUMBER(15,2)
}

TEST_F(NativeTriggers, RefusalTakesTheWholeStatementBack) {
  run("INSERT INTO KOLVA_FIN.RECEBIMENTO (TITULO, VALOR) VALUES (1, 100)");
  for (bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction);
    if (inTransaction) e->startTransaction();
    try {
      // two rows: the first is written, the trigger refuses it, nothing of the statement stays
      run("INSERT INTO KOLVA_FIN.RECEBIMENTO (TITULO, VALOR) SELECT 1, 5 FROM DUAL UNION ALL SELECT 1, 6 FROM DUAL");
      ADD_FAILURE() << "the trigger did not refuse";
    } catch (const rtl::EDatabaseError& x) {
      EXPECT_EQ(x.message(), QString::fromUtf8("ORA-20010: Título já baixado"));
      EXPECT_EQ(x.oraCode(), 20010);
    }
    EXPECT_EQ(e->inTransaction(), inTransaction);
    if (inTransaction) e->commit();
    EXPECT_EQ(run("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO").rows.at(0).at(0).toInt(), 1);
    EXPECT_EQ(titulo(), "100|B|");
  }
}

// What a native trigger writes into an adapter table is converted and checked as the adapter's own
// writes are: a text date is stored as a date, a text too long is refused naming the column and takes
// the statement back. Tables that no native trigger writes into carry no store triggers at all.
TEST_F(NativeTriggers, WritesBelowTheAdapterTakeTheStoreStep) {
  native(R"(
      CREATE TRIGGER "KOLVA_FIN.RECEBIMENTO_DATA" AFTER UPDATE OF DATA ON "KOLVA_FIN.RECEBIMENTO"
      BEGIN
        UPDATE "KOLVA_FIN.TITULO" SET DATA_BAIXA = '10/02/2025',
               SITUACAO = CASE WHEN NEW.VALOR > 50 THEN 'GRANDE' ELSE SITUACAO END
         WHERE SEQUENCIAL = NEW.TITULO;
      END;)");
  run("INSERT INTO KOLVA_FIN.RECEBIMENTO (TITULO, VALOR) VALUES (1, 10)");
  run("INSERT INTO KOLVA_FIN.RECEBIMENTO (TITULO, VALOR) VALUES (1, 60)");
  run("UPDATE KOLVA_FIN.RECEBIMENTO SET DATA = '09/02/2025' WHERE VALOR = 10");
  EXPECT_EQ(titulo(), "70|P|10/02/2025");
  EXPECT_EQ(error("UPDATE KOLVA_FIN.RECEBIMENTO SET DATA = '11/02/2025'"),
            "ORA-12899: value too large for column \"KOLVA_FIN\".\"TITULO\".\"SITUACAO\" (actual: 6, maximum: 1)");
  EXPECT_EQ(run("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO WHERE DATA IS NOT NULL").rows.at(0).at(0).toInt(), 1);
  EXPECT_GT(storeTriggers("KOLVA_FIN.TITULO"), 0);
  run("CREATE TABLE KOLVA_FIN.LIVRE (ID NUMBER(10), NOME VARCHAR2(5), DATA DATE)");
  EXPECT_EQ(storeTriggers("KOLVA_FIN.LIVRE"), 0);
}

// The adapter's own DDL on a table keeps the native triggers (it drops and makes only its own).
TEST_F(NativeTriggers, SurviveTheAdaptersDdl) {
  run("ALTER TABLE KOLVA_FIN.RECEBIMENTO ADD (OBSERVACAO VARCHAR2(10), DESCONTO NUMBER(15,2))");
  run("INSERT INTO KOLVA_FIN.RECEBIMENTO (TITULO, VALOR, DESCONTO) VALUES (1, 10, '1,234')");
  EXPECT_EQ(titulo(), "10|P|");
  const auto r = run("SELECT SEQUENCIAL, DESCONTO FROM KOLVA_FIN.RECEBIMENTO");
  EXPECT_EQ(r.rows.at(0).at(0).toInt(), 100);
  EXPECT_EQ(r.rows.at(0).at(1).toString(), "1,23");
}

}  // namespace
