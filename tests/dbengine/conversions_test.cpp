// Oracle's conversions and comparisons that the adapter gives the embedded database: CAST and
// TO_NUMBER under the session's NLS (decimal comma), literal texts compared blank-padded, ROWNUM
// above 1, and a broken reference named in its error.
#include <gtest/gtest.h>

#include "platform/db/engine.h"
#include "platform/db/script.h"
#include "platform/db/server.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/test_engine.h"

namespace {

using db::BoundParam;
using rtl::Variant;

// The first value of the statement as text ("<null>", "<no row>"), or the error's whole message.
std::string valueOf(db::Engine& e, const QString& sql, std::vector<BoundParam> binds = {}) {
  try {
    db::ResultSet r = e.execute(sql, binds);
    if (r.rows.empty()) return "<no row>";
    const Variant& v = r.rows.at(0).at(0);
    return v.isNull() ? "<null>" : v.toString().toStdString();
  } catch (const rtl::EDatabaseError& x) {
    return x.message().toStdString();
  }
}

struct Case {
  const char* expr;
  const char* expected;   // the value, or the start of the error's message
};

TEST(OracleConversions, CastToNumberAndLiteralComparisons) {
  auto e = kolvatest::OpenTestEngine();
  const Case cases[] = {
      // CAST to NUMBER reads text as TO_NUMBER does; NUMBER(p,s) rounds to its scale
      {"TO_CHAR(CAST('12,5' AS NUMBER))", "12,5"},
      {"CAST('abc' AS NUMBER)", "ORA-01722"},
      {"CAST('1.234' AS NUMBER)", "ORA-01722"},
      {"TO_CHAR(CAST(2.675 AS NUMBER(10,2)))", "2,68"},
      {"TO_CHAR(CAST(-2.675 AS NUMBER(10,2)))", "-2,68"},
      {"TO_CHAR(CAST('12,5' AS NUMBER(3)))", "13"},
      {"CAST(1234 AS NUMBER(3))", "ORA-01438"},
      {"TO_CHAR(CAST(1/4 AS NUMBER))", ",25"},
      // CAST to text writes numbers and dates as TO_CHAR does; a longer text is refused
      {"CAST(12.5 AS VARCHAR2(10))", "12,5"},
      {"CAST(12.5 AS VARCHAR2(3))", "ORA-25137"},
      {"CAST('abcd' AS VARCHAR2(3))", "ORA-25137"},
      {"CAST('ab' AS CHAR(4)) || '|'", "ab  |"},
      {"CAST(TO_DATE('05/03/2026', 'DD/MM/YYYY') AS VARCHAR2(20))", "05/03/2026"},
      {"CAST(NULL AS VARCHAR2(10))", "<null>"},
      // only the session's decimal character marks the decimals
      {"TO_NUMBER('1.234')", "ORA-01722"},
      {"TO_CHAR(TO_NUMBER('1,234'))", "1,234"},
      {"TO_CHAR(TO_NUMBER(' -7,5 '))", "-7,5"},
      {"TO_CHAR(TO_NUMBER('1.234,5', '9G999D9'))", "1234,5"},
      // two literals compare blank-padded
      {"CASE WHEN 'a ' = 'a' THEN 1 ELSE 0 END", "1"},
      {"CASE WHEN 'a' <> 'a   ' THEN 1 ELSE 0 END", "0"},
      {"CASE WHEN 'a' < 'a ' THEN 1 ELSE 0 END", "0"},
      {"CASE WHEN 'a ' = 'b' THEN 1 ELSE 0 END", "0"},
  };
  for (const Case& c : cases) {
    const std::string got = valueOf(*e, QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(c.expr)));
    const std::string expected = c.expected;
    EXPECT_EQ(expected.rfind("ORA-", 0) == 0 ? got.substr(0, expected.size()) : got, expected) << c.expr << " gave " << got;
  }
  // a VARCHAR2 value keeps its blanks: it is not padded against a literal
  e->execute("CREATE TABLE KOLVA.T (ID NUMBER(5), TEXTO VARCHAR2(10))", {});
  for (int k = 1; k <= 3; ++k) e->execute(QStringLiteral("INSERT INTO KOLVA.T VALUES (%1, 'a ')").arg(k), {});
  EXPECT_EQ(valueOf(*e, "SELECT COUNT(*) FROM KOLVA.T WHERE TEXTO = 'a'"), "0");
  EXPECT_EQ(valueOf(*e, "SELECT COUNT(*) FROM KOLVA.T WHERE TEXTO = 'a '"), "3");
  // ROWNUM numbers the rows kept, so above 1 nothing is ever kept
  const std::pair<const char*, const char*> rownum[] = {
      {"ROWNUM > 1", "<no row>"}, {"ROWNUM >= 2", "<no row>"}, {"ROWNUM > 0", "1"}, {"ROWNUM >= 1", "1"}, {"ROWNUM = 2", "<no row>"}};
  for (const auto& [cond, expected] : rownum)
    EXPECT_EQ(valueOf(*e, QStringLiteral("SELECT ID FROM KOLVA.T WHERE %1 ORDER BY ID").arg(QLatin1String(cond))), expected) << cond;
  EXPECT_EQ(valueOf(*e, "SELECT COUNT(*) FROM KOLVA.T WHERE ROWNUM > 1"), "0");
}

// A delete or update that leaves children without their parent, and a child written without one,
// fail with the reference's name as the server gives it; the statement alone is taken back.
TEST(OracleConversions, BrokenReferencesAreNamed) {
  auto e = kolvatest::OpenTestEngine();
  e->execute("CREATE TABLE KOLVA_FIN.PAI (ID NUMBER(5) PRIMARY KEY)", {});
  e->execute("CREATE TABLE KOLVA_FIN.FILHO (ID NUMBER(5) PRIMARY KEY, ID_PAI NUMBER(5), "
             "CONSTRAINT FK_FILHO_PAI FOREIGN KEY (ID_PAI) REFERENCES KOLVA_FIN.PAI (ID))",
             {});
  e->execute("CREATE TABLE KOLVA_FIN.NETO (ID NUMBER(5) PRIMARY KEY, ID_PAI NUMBER(5) REFERENCES KOLVA_FIN.PAI (ID))", {});
  e->execute("INSERT INTO KOLVA_FIN.PAI VALUES (1)", {});
  e->execute("INSERT INTO KOLVA_FIN.PAI VALUES (2)", {});
  e->execute("INSERT INTO KOLVA_FIN.FILHO VALUES (10, 1)", {});
  e->execute("INSERT INTO KOLVA_FIN.NETO VALUES (20, 2)", {});
  e->startTransaction();
  e->execute("INSERT INTO KOLVA_FIN.PAI VALUES (3)", {});
  EXPECT_EQ(valueOf(*e, "DELETE FROM KOLVA_FIN.PAI WHERE ID = 1"),
            "ORA-02292: integrity constraint (KOLVA_FIN.FK_FILHO_PAI) violated - child record found");
  EXPECT_EQ(valueOf(*e, "UPDATE KOLVA_FIN.PAI SET ID = 5 WHERE ID = 1"),
            "ORA-02292: integrity constraint (KOLVA_FIN.FK_FILHO_PAI) violated - child record found");
  EXPECT_EQ(valueOf(*e, "INSERT INTO KOLVA_FIN.FILHO VALUES (11, 99)"),
            "ORA-02291: integrity constraint (KOLVA_FIN.FK_FILHO_PAI) violated - parent key not found");
  EXPECT_EQ(valueOf(*e, "DELETE FROM KOLVA_FIN.PAI WHERE ID = :ID", {{"ID", Variant(2)}}),
            "ORA-02292: integrity constraint (KOLVA_FIN.NETO.ID_PAI) violated - child record found");
  // each failed alone: the transaction and its first row stay
  EXPECT_TRUE(e->inTransaction());
  e->commit();
  EXPECT_EQ(valueOf(*e, "SELECT COUNT(*) FROM KOLVA_FIN.PAI"), "3");
  EXPECT_EQ(valueOf(*e, "SELECT COUNT(*) FROM KOLVA_FIN.FILHO"), "1");
  EXPECT_EQ(valueOf(*e, "DELETE FROM KOLVA_FIN.PAI WHERE ID = 3"), "<no row>");
}

// A reference added to a table that exists already: refused when the parent's columns are no key, or
// when a row breaks it (unless NOVALIDATE, which keeps the rows there); in force from then on for
// every connection and after a new opening, with its delete rule and its name in the errors.
TEST(OracleConversions, ReferencesAddedToExistingTables) {
  const kolvatest::SharedTestDatabase base;
  const QString& path = base.where();
  {
    auto e = db::OpenEngine(path);
    e->execute("CREATE TABLE KOLVA_FIN.PAI (ID NUMBER(5), NOME VARCHAR2(10), CONSTRAINT PK_PAI PRIMARY KEY (ID))", {});
    e->execute("CREATE TABLE KOLVA_FIN.FILHO (ID NUMBER(5) PRIMARY KEY, ID_PAI NUMBER(5))", {});
    e->execute("CREATE TABLE KOLVA_FIN.ITEM (ID NUMBER(5) PRIMARY KEY, ID_PAI NUMBER(5))", {});
    for (const char* sql : {"INSERT INTO KOLVA_FIN.PAI VALUES (1, 'um')", "INSERT INTO KOLVA_FIN.PAI VALUES (2, 'dois')",
                            "INSERT INTO KOLVA_FIN.FILHO VALUES (10, 1)", "INSERT INTO KOLVA_FIN.FILHO VALUES (11, 9)",
                            "INSERT INTO KOLVA_FIN.FILHO VALUES (12, NULL)", "INSERT INTO KOLVA_FIN.ITEM VALUES (20, 2)"})
      e->execute(sql, {});
    const Case refused[] = {
        {"ALTER TABLE KOLVA_FIN.FILHO ADD CONSTRAINT FK_FILHO_NOME FOREIGN KEY (ID_PAI) REFERENCES KOLVA_FIN.PAI (NOME)",
         "ORA-02270: no matching unique or primary key for this column-list"},
        {"ALTER TABLE KOLVA_FIN.FILHO ADD CONSTRAINT FK_FILHO_PAI FOREIGN KEY (ID_PAI) REFERENCES KOLVA_FIN.PAI (ID)",
         "ORA-02298: cannot validate (KOLVA_FIN.FK_FILHO_PAI) - parent keys not found"},
        {"ALTER TABLE KOLVA_FIN.FILHO ADD CONSTRAINT FK_FILHO_X FOREIGN KEY (ID_PAI) REFERENCES KOLVA_FIN.NADA (ID)",
         "ORA-00942"},
    };
    for (const Case& c : refused) EXPECT_EQ(valueOf(*e, c.expr).rfind(c.expected, 0), 0u) << c.expr << ": " << valueOf(*e, c.expr);
    // a refused reference left nothing behind: the broken row can still be written
    EXPECT_EQ(valueOf(*e, "INSERT INTO KOLVA_FIN.FILHO VALUES (13, 8)"), "<no row>");
    e->execute("ALTER TABLE KOLVA_FIN.FILHO ADD CONSTRAINT FK_FILHO_PAI FOREIGN KEY (ID_PAI) REFERENCES KOLVA_FIN.PAI (ID) "
               "ENABLE NOVALIDATE",
               {});
    e->execute("ALTER TABLE KOLVA_FIN.ITEM ADD CONSTRAINT FK_ITEM_PAI FOREIGN KEY (ID_PAI) REFERENCES KOLVA_FIN.PAI "
               "ON DELETE CASCADE",
               {});
    EXPECT_EQ(valueOf(*e, "ALTER TABLE KOLVA_FIN.ITEM ADD CONSTRAINT FK_ITEM_PAI FOREIGN KEY (ID_PAI) REFERENCES KOLVA_FIN.PAI")
                  .rfind("ORA-02264", 0),
              0u);
    // a second connection on the file sees them at once
    auto other = db::OpenEngine(path);
    EXPECT_EQ(valueOf(*other, "INSERT INTO KOLVA_FIN.FILHO VALUES (14, 7)"),
              "ORA-02291: integrity constraint (KOLVA_FIN.FK_FILHO_PAI) violated - parent key not found");
  }
  auto e = db::OpenEngine(path);
  EXPECT_EQ(valueOf(*e, "SELECT COUNT(*) FROM KOLVA_FIN.FILHO WHERE ID IN (11, 13)"), "2");   // kept (NOVALIDATE)
  EXPECT_EQ(valueOf(*e, "DELETE FROM KOLVA_FIN.PAI WHERE ID = 1"),
            "ORA-02292: integrity constraint (KOLVA_FIN.FK_FILHO_PAI) violated - child record found");
  EXPECT_EQ(valueOf(*e, "INSERT INTO KOLVA_FIN.ITEM VALUES (21, 5)"),
            "ORA-02291: integrity constraint (KOLVA_FIN.FK_ITEM_PAI) violated - parent key not found");
  EXPECT_EQ(valueOf(*e, "DELETE FROM KOLVA_FIN.PAI WHERE ID = 2"), "<no row>");
  EXPECT_EQ(valueOf(*e, "SELECT COUNT(*) FROM KOLVA_FIN.ITEM"), "0");   // went with its parent
  EXPECT_EQ(valueOf(*e, "SELECT COUNT(*) FROM KOLVA_FIN.FILHO"), "4");
}

// A script that adds several references to one table, as the ERP database's scripts do: run as one
// transaction (the embedded database's scripts), a write of the same script that breaks one is
// refused and the whole script with it; once a script is done every reference holds on this
// connection and on another one.
TEST(OracleConversions, ReferencesAddedByAScriptHoldAtOnce) {
  const kolvatest::SharedTestDatabase base;
  const QString& path = base.where();
  auto e = db::OpenEngine(path);
  const QString script = QStringLiteral(
      "CREATE TABLE KOLVA_FIN.PAI2 (ID NUMBER(5) PRIMARY KEY);\n"
      "CREATE TABLE KOLVA_FIN.MAE2 (ID NUMBER(5) PRIMARY KEY);\n"
      "CREATE TABLE KOLVA_FIN.FILHO2 (ID NUMBER(5) PRIMARY KEY, ID_PAI NUMBER(5), ID_MAE NUMBER(5));\n"
      "INSERT INTO KOLVA_FIN.PAI2 VALUES (1);\n"
      "INSERT INTO KOLVA_FIN.MAE2 VALUES (1);\n"
      "ALTER TABLE KOLVA_FIN.FILHO2 ADD CONSTRAINT FK_FILHO2_PAI FOREIGN KEY (ID_PAI) REFERENCES KOLVA_FIN.PAI2 (ID);\n"
      "ALTER TABLE KOLVA_FIN.FILHO2 ADD CONSTRAINT FK_FILHO2_MAE FOREIGN KEY (ID_MAE) REFERENCES KOLVA_FIN.MAE2 (ID);\n"
      "INSERT INTO KOLVA_FIN.FILHO2 VALUES (10, 1, 1);\n");
  if (e->handle()) {
    try {
      db::server::RunScriptAtomically(e->handle(), script + QStringLiteral("INSERT INTO KOLVA_FIN.FILHO2 VALUES (11, 1, 9);\n"), {});
      ADD_FAILURE() << "a write that breaks a reference just added went through";
    } catch (const rtl::EDatabaseError& err) {
      EXPECT_EQ(err.message().toStdString().rfind("ORA-02291: integrity constraint (KOLVA_FIN.FK_FILHO2_MAE) violated", 0), 0u)
          << err.message().toStdString();
    }
    EXPECT_EQ(valueOf(*e, "SELECT COUNT(*) FROM KOLVA_FIN.FILHO2").rfind("ORA-00942", 0), 0u);   // nothing of it stayed
    db::server::RunScriptAtomically(e->handle(), script, {});
  } else {
    db::server::RunScript(*e, script);
  }
  auto other = db::OpenEngine(path);
  for (db::Engine* c : {e.get(), other.get()}) {
    EXPECT_EQ(valueOf(*c, "INSERT INTO KOLVA_FIN.FILHO2 VALUES (12, 9, 1)"),
              "ORA-02291: integrity constraint (KOLVA_FIN.FK_FILHO2_PAI) violated - parent key not found");
    EXPECT_EQ(valueOf(*c, "INSERT INTO KOLVA_FIN.FILHO2 VALUES (13, 1, 9)"),
              "ORA-02291: integrity constraint (KOLVA_FIN.FK_FILHO2_MAE) violated - parent key not found");
    EXPECT_EQ(valueOf(*c, "DELETE FROM KOLVA_FIN.MAE2 WHERE ID = 1"),
              "ORA-02292: integrity constraint (KOLVA_FIN.FK_FILHO2_MAE) violated - child record found");
  }
  EXPECT_EQ(valueOf(*other, "SELECT COUNT(*) FROM KOLVA_FIN.FILHO2"), "1");
}

// Columns added to tables that have rows and table constraints, in a script and alone: the rows there
// read the defaults, the next statements of the script write and read them, another connection sees
// them, and the table's key and references hold.
TEST(OracleConversions, ColumnsAddedByAScriptStandAtOnce) {
  const kolvatest::SharedTestDatabase base;
  const QString& path = base.where();
  auto e = db::OpenEngine(path);
  db::server::RunScript(*e, QStringLiteral(
      "CREATE TABLE KOLVA_FIN.PAI3 (ID NUMBER(5) PRIMARY KEY);\n"
      "CREATE TABLE KOLVA_FIN.FILHO3 (ID NUMBER(5), ID_PAI NUMBER(5), NOME VARCHAR2(10), CONSTRAINT PK_FILHO3 PRIMARY KEY (ID), "
      "CONSTRAINT FK_FILHO3_PAI FOREIGN KEY (ID_PAI) REFERENCES KOLVA_FIN.PAI3 (ID));\n"
      "INSERT INTO KOLVA_FIN.PAI3 VALUES (1);\n"
      "INSERT INTO KOLVA_FIN.FILHO3 VALUES (10, 1, 'dez');\n"));
  const QString script = QStringLiteral(
      "ALTER TABLE KOLVA_FIN.FILHO3 ADD (VALOR NUMBER(15,2) DEFAULT 0, SIGLA VARCHAR2(3) DEFAULT 'AB', DATA DATE);\n"
      "ALTER TABLE KOLVA_FIN.FILHO3 ADD QUANTIDADE NUMBER(5) DEFAULT -1;\n"
      "INSERT INTO KOLVA_FIN.FILHO3 (ID, ID_PAI, NOME, VALOR, SIGLA, QUANTIDADE) VALUES (11, 1, 'onze', 2.345, 'XY', 3);\n");
  if (e->handle())
    db::server::RunScriptAtomically(e->handle(), script, {});
  else
    db::server::RunScript(*e, script);
  auto other = db::OpenEngine(path);
  for (db::Engine* c : {e.get(), other.get()}) {
    EXPECT_EQ(valueOf(*c, "SELECT VALOR || '/' || SIGLA || '/' || NVL(TO_CHAR(DATA), '-') || '/' || QUANTIDADE FROM KOLVA_FIN.FILHO3 WHERE ID = 10"),
              "0/AB/-/-1");
    EXPECT_EQ(valueOf(*c, "SELECT VALOR || '/' || SIGLA || '/' || QUANTIDADE FROM KOLVA_FIN.FILHO3 WHERE ID = 11"), "2,35/XY/3");
    EXPECT_EQ(valueOf(*c, "INSERT INTO KOLVA_FIN.FILHO3 (ID, ID_PAI) VALUES (10, 1)"),
              "ORA-00001: unique constraint (KOLVA_FIN.PK_FILHO3) violated");
    EXPECT_EQ(valueOf(*c, "INSERT INTO KOLVA_FIN.FILHO3 (ID, ID_PAI) VALUES (12, 9)"),
              "ORA-02291: integrity constraint (KOLVA_FIN.FK_FILHO3_PAI) violated - parent key not found");
    EXPECT_EQ(valueOf(*c, "INSERT INTO KOLVA_FIN.FILHO3 (ID, SIGLA) VALUES (13, 'ABCD')"),
              "ORA-12899: value too large for column \"KOLVA_FIN\".\"FILHO3\".\"SIGLA\" (actual: 4, maximum: 3)");
  }
  // a column that is there already is refused, and nothing of the statement stays
  EXPECT_EQ(valueOf(*e, "ALTER TABLE KOLVA_FIN.FILHO3 ADD (EXTRA NUMBER(5), VALOR NUMBER(5))").rfind("ORA-", 0), 0u);
  EXPECT_EQ(valueOf(*other, "SELECT COUNT(*) FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = 'FILHO3'"), "7");
}

}  // namespace
