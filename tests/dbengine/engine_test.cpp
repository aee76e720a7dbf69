// The SQL engine on the embedded database: real Oracle statements on a private in-memory database.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDate>
#include <algorithm>
#include <stdexcept>

#include "tests/common/engine_calls.h"
#include "tests/common/test_engine.h"
#include "platform/db/engine.h"
#include "platform/db/origins.h"
#include "platform/db/script.h"
#include "platform/db/server.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

using db::BoundParam;
using db::ColumnType;
using db::ResultSet;
using rtl::Variant;

namespace {

class EngineTest : public ::testing::Test, protected kolvatest::EngineCalls {
 protected:
  EngineTest() { e = kolvatest::OpenTestEngine(); }

  // Makes the three rows that many tests do their sums on: row n has VALOR n * 10 and DATA on day
  // n of December 2026, so row 2 is 'dois', 20, 02/12/2026. Changing a value here changes counts
  // and totals far below. It may run once in a test, since the CREATE TABLE would fail the second
  // time.
  void contracts() {
    // The declarations matter as much as the rows: NUMBER(10) must come back as an Integer column,
    // NUMBER(15,2) as Float and VARCHAR2(40) with size 40, and the constraint's name is quoted in
    // the expected ORA-00001 text.
    run("CREATE TABLE KOLVA_FIN.CONTRATO (ID_CONTRATO NUMBER(10) NOT NULL, DESCRICAO VARCHAR2(40), "
        "VALOR NUMBER(15,2), DATA DATE, CONSTRAINT PK_CONTRATO PRIMARY KEY (ID_CONTRATO))");
    // TO_DATE without a format reads the text by the session's date format, day first, so 01/12 is
    // the first of December and not the twelfth of January.
    run("INSERT INTO KOLVA_FIN.CONTRATO VALUES (1, 'um', 10, TO_DATE('01/12/2026'))");
    run("INSERT INTO KOLVA_FIN.CONTRATO VALUES (2, 'dois', 20, TO_DATE('02/12/2026'))");
    run("INSERT INTO KOLVA_FIN.CONTRATO VALUES (3, 'tres', 30, TO_DATE('03/12/2026'))");
  }
};

TEST_F(EngineTest, ColumnsComeBackNamedAndTypedAsOracleGivesThem) {
  contracts();
  run("insert into kolva_fin.contrato (id_contrato, descricao, valor, data) values (4, 'quatro', 10.555, '15/12/2026')");
  // Mixes the ways a column can get its name: qualified, bare, with a plain alias, as an
  // expression without alias, and with a quoted alias. The table is also written in another case
  // than it was created in.
  ResultSet r = run(
      "select c.id_contrato, descricao, valor, data, data + 1 amanha, nvl(valor, 0), c.descricao \"Descrição\" "
      "from Kolva_Fin.Contrato c where id_contrato = 4");
  ASSERT_EQ(r.rows.size(), 1u);
  QStringList names;
  for (auto& c : r.columns) names << c.name;
  // Unquoted names come back in upper case, the quoted alias keeps its case and accent, and an
  // expression without alias is named by its own text in upper case without spaces: nvl(valor, 0)
  // becomes NVL(VALOR,0).
  EXPECT_EQ(names.join('|'), QString::fromUtf8("ID_CONTRATO|DESCRICAO|VALOR|DATA|AMANHA|NVL(VALOR,0)|Descrição"));
  EXPECT_EQ(r.columns[0].type, ColumnType::Integer);
  EXPECT_EQ(r.columns[1].type, ColumnType::String);
  EXPECT_EQ(r.columns[1].size, 40);
  EXPECT_EQ(r.columns[2].type, ColumnType::Float);
  EXPECT_EQ(r.columns[3].type, ColumnType::DateTime);
  // data + 1 is date arithmetic, so the result has to be typed as a date although a number takes
  // part in it.
  EXPECT_EQ(r.columns[4].type, ColumnType::DateTime);
  EXPECT_DOUBLE_EQ(r.rows[0][2].toFloat(), 10.56);  // NUMBER(15,2) rounds on store
  EXPECT_EQ(r.rows[0][3].type(), Variant::Type::DateTime);
  // The date was inserted as the plain text '15/12/2026', so a DateTime value here shows that the
  // store converted it to the column's type.
  EXPECT_DOUBLE_EQ(r.rows[0][3].toDateTime(), rtl::EncodeDate(2026, 12, 15));
  ResultSet star = run("SELECT * FROM KOLVA_FIN.CONTRATO WHERE ROWNUM = 1");
  EXPECT_EQ(star.columns[3].name, "DATA");
  EXPECT_EQ(star.columns[3].type, ColumnType::DateTime);
  // Through a star over inline views (the lists wrap their statements so), the views' computed
  // columns keep their types even when no row holds a value to tell them by.
  const char* envoltos[] = {
      "SELECT * FROM (SELECT C.*, (SELECT SUM(X.VALOR) FROM KOLVA_FIN.CONTRATO X WHERE X.ID_CONTRATO < 0) SOMA, "
      "DATA + 1 AMANHA, NULL NADA FROM KOLVA_FIN.CONTRATO C) WHERE ID_CONTRATO = 4",
      "SELECT * FROM (SELECT * FROM (SELECT C.*, (SELECT SUM(X.VALOR) FROM KOLVA_FIN.CONTRATO X WHERE X.ID_CONTRATO < 0) SOMA, "
      "DATA + 1 AMANHA, NULL NADA FROM KOLVA_FIN.CONTRATO C)) WHERE ID_CONTRATO = 4",
      "SELECT V.* FROM (SELECT C.*, (SELECT SUM(X.VALOR) FROM KOLVA_FIN.CONTRATO X WHERE X.ID_CONTRATO < 0) SOMA, "
      "DATA + 1 AMANHA, NULL NADA FROM KOLVA_FIN.CONTRATO C) V WHERE V.ID_CONTRATO = 4",
  };
  // The three statements wrap the same inner query once, twice and through an alias with V.*, so
  // one set of expectations serves them all. The trace names the wrapping that failed.
  for (const char* sql : envoltos) {
    SCOPED_TRACE(sql);
    ResultSet w = run(sql);
    ASSERT_EQ(w.rows.size(), 1u);
    QStringList nomes;
    for (auto& c : w.columns) nomes << c.name;
    // An ASSERT, because the checks below index the columns up to 6 and would read past the end if
    // the star expanded to fewer.
    ASSERT_EQ(nomes.join('|'), QStringLiteral("ID_CONTRATO|DESCRICAO|VALOR|DATA|SOMA|AMANHA|NADA"));
    EXPECT_EQ(w.columns[1].type, ColumnType::String);
    EXPECT_EQ(w.columns[2].type, ColumnType::Float);
    EXPECT_TRUE(w.rows[0][4].isNull());
    // The sum runs over X.ID_CONTRATO < 0, which matches no row, so its value is NULL and tells
    // nothing. Float can then come just from the declaration of VALOR as NUMBER(15,2), carried out
    // through the views.
    EXPECT_EQ(w.columns[4].type, ColumnType::Float);
    EXPECT_EQ(w.columns[5].type, ColumnType::DateTime);
    EXPECT_EQ(w.columns[6].type, ColumnType::String);   // a bare NULL is text, as the driver says
  }
}

// Every schema gets a table of the same name whose single row holds the schema's own name. A name
// resolved to the wrong schema therefore shows up as a wrong text and not merely as a missing
// table.
TEST_F(EngineTest, SchemasInAnyCaseAndTheUsersOwnSchema) {
  const char* schemas[] = {"KOLVA",    "KOLVA_FIN", "KOLVA_FIS", "KOLVA_VEN",  "KOLVA_MAT", "KOLVA_RH",
                           "KOLVA_GER", "KOLVA_PCP", "KOLVA_NFE", "KOLVA_ACAD", "KOLVA_PEC"};
  for (const char* s : schemas) {
    // The table is created under the lower-case schema name with t_x and filled through T_X, then
    // read through the upper-case schema name, so all three spellings have to reach one table.
    QString lower = QString(s).toLower();
    run("create table " + lower + ".t_x (id number(5), origem varchar2(20))");
    run("insert into " + lower + ".T_X values (1, '" + QString(s) + "')");
  }
  for (const char* s : schemas) EXPECT_EQ(one(QString("SELECT ORIGEM FROM %1.t_x").arg(s)).toString(), s);
  // unqualified names live in the session user's schema
  EXPECT_EQ(one("SELECT origem FROM t_x").toString(), "KOLVA");
  // Both branches bring the session to user KOLVA_FIN with uid 7, so the checks after them are
  // shared. On the server the user settings and the schema for unqualified names are separate and
  // both must be set; the embedded call covers both.
  if (kolvatest::kOnServer) {
    // the server's session: its settings, and the schema of unqualified names
    kolvatest::ServerCode(*e, "SET kolva.username = 'KOLVA_FIN'; SET kolva.uid = '7'");
    run("ALTER SESSION SET CURRENT_SCHEMA = KOLVA_FIN");
  } else {
    db::server::SetSessionUser(e->handle(), "kolva_fin", 7);
  }
  // The same text returned KOLVA a moment ago. An unqualified name has to follow the session's
  // present user and not an earlier reading of the statement.
  EXPECT_EQ(one("SELECT origem FROM t_x").toString(), "KOLVA_FIN");
  // The embedded session was given the user in lower case, and USER still reports it in upper
  // case.
  EXPECT_EQ(one("SELECT USER FROM DUAL").toString(), "KOLVA_FIN");
  EXPECT_EQ(one("SELECT UID CODIGO_USER FROM KOLVA.DUAL").toInt(), 7);
}

// The steps build on each other: row 1 is updated and deleted, then row 2 is deleted, which leaves
// 'tres' alone. That is why the last two queries can do without a WHERE and still have one answer.
TEST_F(EngineTest, DmlFormsOfTheErp) {
  contracts();
  EXPECT_EQ(run("UPDATE KOLVA_FIN.CONTRATO C SET C.VALOR = C.VALOR + 1 WHERE C.ID_CONTRATO = 1").rowsAffected, 1);
  EXPECT_EQ(one("SELECT VALOR FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1").toFloat(), 11);
  // Oracle allows DELETE without FROM, which SQLite's and PostgreSQL's grammars do not, so this
  // form has to be rewritten on the way. The next line covers FROM together with a table alias.
  EXPECT_EQ(run("DELETE KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1").rowsAffected, 1);
  EXPECT_EQ(run("DELETE FROM KOLVA_FIN.CONTRATO C WHERE C.ID_CONTRATO = 2").rowsAffected, 1);
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 1);
  // DUAL has one row and takes an UPDATE that changes nothing, so the affected count is 1 and not
  // 0.
  EXPECT_EQ(run("UPDATE DUAL SET DUMMY = DUMMY").rowsAffected, 1);
  // a table named by schema.table in the column references
  EXPECT_EQ(one("SELECT KOLVA_FIN.CONTRATO.DESCRICAO FROM KOLVA_FIN.CONTRATO").toString(), "tres");
  EXPECT_EQ(one("SELECT CONTRATO.DESCRICAO FROM KOLVA_FIN.CONTRATO").toString(), "tres");
}

TEST_F(EngineTest, MinusAndRownum) {
  contracts();
  // MINUS takes 2 out of {1, 2, 3} and leaves {1, 3}, so the second row is 3. ORDER BY 1 sorts the
  // combined result by position.
  ResultSet m = run("SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO MINUS SELECT 2 FROM DUAL ORDER BY 1");
  ASSERT_EQ(m.rows.size(), 2u);
  EXPECT_EQ(m.rows[1][0].toInt(), 3);
  EXPECT_EQ(run("SELECT * FROM KOLVA_FIN.CONTRATO WHERE ROWNUM = 1").rows.size(), 1u);
  // The row limit applies after the other condition: all three rows pass VALOR > 0 and the first
  // two of them are numbered 1 and 2.
  EXPECT_EQ(run("SELECT * FROM KOLVA_FIN.CONTRATO WHERE VALOR > 0 AND ROWNUM <= 2").rows.size(), 2u);
  EXPECT_EQ(run("SELECT * FROM KOLVA_FIN.CONTRATO WHERE ROWNUM < 3").rows.size(), 2u);
  // A row gets its number when it passes the condition. The first candidate is number 1, fails =
  // 2, and the next candidate is number 1 again, so no row is ever selected.
  EXPECT_EQ(run("SELECT * FROM KOLVA_FIN.CONTRATO WHERE ROWNUM = 2").rows.size(), 0u);
  // a bound count: the first rows whose numbers all pass it (a NULL or a count below 1: none)
  const struct {
    const char* sql;
    Variant n;
    // The expected counts follow from comparing whole row numbers with the bind as it is: 2.7 lets
    // 1 and 2 through <=, while < 2 lets only 1 through and < 2.5 lets 1 and 2. In the last entry
    // two limits stand together and the smaller one, 2, decides.
    size_t rows;
  } bound[] = {{"ROWNUM <= :N", 1, 1},   {"ROWNUM <= :N", 2.7, 2}, {"ROWNUM <= :N", -1, 0}, {"ROWNUM <= :N", Variant(), 0},
               {"ROWNUM < :N", 2, 1},    {"ROWNUM < :N", 2.5, 2},  {"ROWNUM < :N", 0, 0},   {"ROWNUM = :N", 1, 1},
               {"ROWNUM = :N", 2, 0},    {"ROWNUM = :N", Variant(), 0}, {"VALOR > 0 AND ROWNUM <= :N AND ROWNUM < 9", 2, 2}};
  for (const auto& b : bound)
    EXPECT_EQ(run(QStringLiteral("SELECT * FROM KOLVA_FIN.CONTRATO WHERE %1").arg(QLatin1String(b.sql)), {{"N", b.n}}).rows.size(),
              b.rows)
        << b.sql << " " << b.n.toString().toStdString();
  // numbered in an ordered sub-query, picked outside
  EXPECT_EQ(one("SELECT DESCRICAO FROM (SELECT ROWNUM RN, DESCRICAO FROM (SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO "
                "ORDER BY ID_CONTRATO DESC)) WHERE RN = 2")
                .toString(),
            "dois");
  // the first row of a correlated sub-select
  EXPECT_EQ(one("SELECT (SELECT X.DESCRICAO FROM KOLVA_FIN.CONTRATO X WHERE X.ID_CONTRATO >= D.N AND ROWNUM = 1) "
                "FROM (SELECT 3 N FROM DUAL) D")
                .toString(),
            "tres");
  // above 1 no row is ever numbered, so none is selected; below 1 every row is (the embedded engine
  // takes only a literal there)
  EXPECT_TRUE(run("SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO WHERE ROWNUM > 1").rows.empty());
  if (kolvatest::kOnServer) {
    // Number 1 is already above 0, so all three rows pass here, while >= 2 below turns away the
    // first candidate and with it every later one.
    EXPECT_EQ(run("SELECT * FROM KOLVA_FIN.CONTRATO WHERE ROWNUM > :N", {{"N", 0}}).rows.size(), 3u);
    EXPECT_EQ(run("SELECT * FROM KOLVA_FIN.CONTRATO WHERE ROWNUM >= :N", {{"N", 2}}).rows.size(), 0u);
  } else {
    // The embedded engine refuses a bound lower limit with an error that names ROWNUM, so a caller
    // is told about it and gets no wrong row count.
    EXPECT_TRUE(error("SELECT * FROM KOLVA_FIN.CONTRATO WHERE ROWNUM > :N").contains("ROWNUM"));
  }
}

// SQLite on its own takes the first row of a scalar subquery and drops the rest without a word.
// Oracle raises ORA-01427, so the engine has to notice the second row itself, in a select list as
// well as in an UPDATE.
TEST_F(EngineTest, ScalarSubqueryWithTwoRowsIsAnError) {
  contracts();
  EXPECT_EQ(error("SELECT (SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO) FROM DUAL"),
            "ORA-01427: single-row subquery returns more than one row");
  // The subquery gives 20 and 30, two values for one column. The following count finds VALOR = 10
  // still on row 1.
  EXPECT_EQ(error("UPDATE KOLVA_FIN.CONTRATO SET VALOR = (SELECT VALOR FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO > 1)"),
            "ORA-01427: single-row subquery returns more than one row");
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE VALOR = 10").toInt(), 1);  // nothing written
  // No row at all is not an error: the scalar subquery is then NULL.
  EXPECT_TRUE(one("SELECT (SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 9) FROM DUAL").isNull());
  // An aggregate without GROUP BY gives exactly one row, and a subquery under IN may give many, so
  // neither this nor the next query may trip the single-row rule.
  EXPECT_EQ(one("SELECT (SELECT MAX(VALOR) FROM KOLVA_FIN.CONTRATO) FROM DUAL").toFloat(), 30);
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO IN (SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO)")
                .toInt(),
            3);
}

TEST_F(EngineTest, SequencesAsObjects) {
  // With START WITH 10 INCREMENT BY 5 the first NEXTVAL is the start value itself, and the test
  // then goes on through 10, 15 and, inside the INSERT, 20.
  run("CREATE SEQUENCE KOLVA_FIN.SQ_CONTRATO START WITH 10 INCREMENT BY 5 NOCACHE");
  // CURRVAL has no value until the session has called NEXTVAL on the sequence, so this must come
  // before the first NEXTVAL to see ORA-08002.
  EXPECT_EQ(error("SELECT KOLVA_FIN.SQ_CONTRATO.CURRVAL FROM DUAL").left(9), "ORA-08002");
  EXPECT_EQ(one("SELECT KOLVA_FIN.SQ_CONTRATO.NEXTVAL SEQUENCIAL FROM DUAL").toInt(), 10);
  EXPECT_EQ(one("select kolva_fin.sq_contrato.nextval from kolva.dual").toInt(), 15);
  // CURRVAL repeats the last number without using one up, which is why the INSERT below gets 20.
  EXPECT_EQ(one("SELECT KOLVA_FIN.SQ_CONTRATO.CURRVAL FROM DUAL").toInt(), 15);
  contracts();
  run("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, DESCRICAO) VALUES (KOLVA_FIN.SQ_CONTRATO.NEXTVAL, 'seq')");
  EXPECT_EQ(one("SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO WHERE DESCRICAO = 'seq'").toInt(), 20);
  EXPECT_EQ(error("SELECT KOLVA_FIN.SQ_NADA.NEXTVAL FROM DUAL").toStdString(), "ORA-02289: sequence does not exist (KOLVA_FIN.SQ_NADA)");
  EXPECT_EQ(error("CREATE SEQUENCE KOLVA_FIN.SQ_CONTRATO").left(9), "ORA-00955");
  run("DROP SEQUENCE KOLVA_FIN.SQ_CONTRATO");
  // Once dropped, the sequence gives the same error as one that was never made, so nothing of it
  // may linger in the engine.
  EXPECT_EQ(error("SELECT KOLVA_FIN.SQ_CONTRATO.NEXTVAL FROM DUAL").left(9), "ORA-02289");
}

TEST_F(EngineTest, PseudoColumnsAndTheServerClock) {
  ResultSet r = run("SELECT SYSDATE Data FROM DUAL");
  // The alias was written as Data without quotes, so it comes back in upper case.
  EXPECT_EQ(r.columns[0].name, "DATA");
  EXPECT_EQ(r.columns[0].type, ColumnType::DateTime);
  // Date values count days, so 1.0 / 86400 * 2 is two seconds, the room left for the time between
  // the statement and the local clock's reading.
  EXPECT_NEAR(r.rows[0][0].toDateTime(), rtl::Now(), 1.0 / 86400 * 2);
  EXPECT_EQ(one("SELECT USER FROM DUAL").toString(), "KOLVA");
  // the embedded database's clock may run ahead of the local one (a server's is its own)
  if (kolvatest::kOnServer) return;
  // 0.125 of a day is three hours. The offset is set after the plain SYSDATE check above, since
  // from here on the two clocks differ.
  db::server::SetServerClockOffset(e->handle(), 0.125);
  EXPECT_NEAR(one("SELECT SYSDATE FROM DUAL").toDateTime(), rtl::Now() + 0.125, 1.0 / 86400 * 2);
}

// Both branches define the same functions with the same results, so the calls below are shared. A
// package function has three name parts: on the server KOLVA.PKG_KOLVA becomes the schema
// kolva$pkg_kolva, while the embedded engine registers the full dotted name.
TEST_F(EngineTest, ServerFunctionsByQualifiedNameWithOrWithoutParentheses) {
  if (kolvatest::kOnServer) {
    kolvatest::ServerCode(*e, R"(
      CREATE SCHEMA IF NOT EXISTS kolva_fin;
      CREATE SCHEMA "kolva$pkg_kolva";
      CREATE FUNCTION "kolva$pkg_kolva".get_empresa() RETURNS numeric LANGUAGE sql AS $f$ SELECT 5 $f$;
      CREATE SCHEMA "kolva_fin$pkg_titulo_receber";
      CREATE FUNCTION "kolva_fin$pkg_titulo_receber".valor_aberto(numeric) RETURNS numeric LANGUAGE sql AS $f$ SELECT $1 * 10 $f$;
      CREATE FUNCTION "kolva_fin$pkg_titulo_receber".valor_aberto(numeric, numeric) RETURNS numeric LANGUAGE sql AS $f$ SELECT $1 + $2 $f$;
      CREATE FUNCTION kolva.permissao_empresa(numeric) RETURNS numeric LANGUAGE sql AS $f$ SELECT CASE WHEN $1 = 1 THEN 1 ELSE 0 END $f$;
      CREATE FUNCTION kolva_fin.data_x() RETURNS timestamp LANGUAGE sql AS $f$ SELECT timestamp '2026-01-02' $f$;
      CREATE SCHEMA "kolva$pkg_erro";
      CREATE FUNCTION "kolva$pkg_erro".falha(VARIADIC a text[] DEFAULT '{}') RETURNS text LANGUAGE plpgsql AS $f$
      BEGIN
        RAISE EXCEPTION 'ORA-20001: Título inexistente';
      END $f$;)");
  } else {
    sqlite3* h = e->handle();
    // The name is registered in mixed case and called below in upper, lower and mixed case, with
    // empty parentheses and without any. All of them have to reach this function.
    db::server::RegisterFunction(h, "KOLVA.PKG_KOLVA.Get_Empresa", 0, ColumnType::Integer,
                                 [](sqlite3*, const std::vector<Variant>&) { return Variant(5); });
    // Registered twice under one name, with one and with two parameters. The count of arguments in
    // the call picks the function: (2) gives 2 * 10 = 20 and (2, 3) gives 2 + 3 = 5.
    db::server::RegisterFunction(h, "KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO", 1, ColumnType::Float,
                                 [](sqlite3*, const std::vector<Variant>& a) { return Variant(a[0].toFloat() * 10); });
    db::server::RegisterFunction(h, "KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO", 2, ColumnType::Float,
                                 [](sqlite3*, const std::vector<Variant>& a) { return Variant(a[0].toFloat() + a[1].toFloat()); });
    db::server::RegisterFunction(h, "KOLVA.PERMISSAO_EMPRESA", 1, ColumnType::Integer,
                                 [](sqlite3*, const std::vector<Variant>& a) { return Variant(a[0].toInt() == 1 ? 1 : 0); });
    // The ColumnType given at registration is what types the result column, so the select of
    // DATA_X further down comes back as DateTime.
    db::server::RegisterFunction(h, "KOLVA_FIN.DATA_X", 0, ColumnType::DateTime, [](sqlite3*, const std::vector<Variant>&) {
      return Variant::fromDateTime(rtl::EncodeDate(2026, 1, 2));
    });
    // A count of -1 stands for any number of arguments: the function is called below with one,
    // with two and with none. The server's version gets the same from VARIADIC with an empty
    // default.
    db::server::RegisterFunction(h, "KOLVA.PKG_ERRO.FALHA", -1, ColumnType::String, [](sqlite3*, const std::vector<Variant>&) -> Variant {
      // The exception leaves the callback, crosses the database library and must come out of run()
      // with both its text and its number 20001.
      throw rtl::EDatabaseError("ORA-20001: Título inexistente", 20001);
    });
  }
  EXPECT_EQ(one("select KOLVA.PKG_KOLVA.Get_Empresa EMPRESA from dual").toInt(), 5);
  EXPECT_EQ(one("SELECT kolva.pkg_kolva.get_empresa() FROM DUAL").toInt(), 5);
  // The bare package name stands inside NVL here, so the engine has to recognise it as a call
  // within an expression and not just as a whole select item.
  EXPECT_EQ(one("SELECT NVL(kolva.pkg_kolva.get_empresa, 0) FROM DUAL").toInt(), 5);
  EXPECT_EQ(one("SELECT KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(2) FROM DUAL").toFloat(), 20);
  EXPECT_EQ(one("SELECT KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(2, 3) FROM DUAL").toFloat(), 5);
  // The function's argument is a bind and the call stands in the WHERE clause: 1 gives 1, so
  // DUAL's single row is counted.
  EXPECT_EQ(one("SELECT COUNT(*) FROM DUAL WHERE KOLVA.PERMISSAO_EMPRESA(:E) = 1", {{"E", 1}}).toInt(), 1);
  ResultSet d = run("SELECT KOLVA_FIN.DATA_X D FROM DUAL");
  EXPECT_EQ(d.columns[0].type, ColumnType::DateTime);
  EXPECT_EQ(d.rows[0][0].toDateTime(), rtl::EncodeDate(2026, 1, 2));
  EXPECT_EQ(error("SELECT KOLVA.PKG_ERRO.FALHA('x') FROM DUAL"), QString::fromUtf8("ORA-20001: Título inexistente"));
  EXPECT_EQ(error("SELECT KOLVA.PKG_ERRO.FALHA('x', 'y') FROM DUAL"), QString::fromUtf8("ORA-20001: Título inexistente"));
  // error() gives just the message, so the Oracle number is looked at through the exception
  // itself. Without the ADD_FAILURE a statement that threw nothing would pass unnoticed.
  try {
    run("SELECT KOLVA.PKG_ERRO.FALHA FROM DUAL");
    ADD_FAILURE() << "the server function's error did not reach the caller";
  } catch (const rtl::EDatabaseError& x) {
    EXPECT_EQ(x.oraCode(), 20001);
  }
  // An unknown function is reported like an unknown column, with the whole dotted name inside one
  // pair of quotes.
  EXPECT_EQ(error("SELECT KOLVA.PKG_NADA.F(1) FROM DUAL"), "ORA-00904: \"KOLVA.PKG_NADA.F\": invalid identifier");
  // VALOR_ABERTO exists for one and two arguments, so three match neither. The wording differs
  // between the engines, and only the function's name is required in it.
  EXPECT_TRUE(error("SELECT KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(1, 2, 3) FROM DUAL").contains("VALOR_ABERTO"));
}

TEST_F(EngineTest, ASecondCopyOfTheCodeOnTheSameHandleSeesTheSameServer) {
  // The function, the user and the sequence are all set up through the first engine or its handle
  // before the second engine is attached, so the second can know of them only through the handle
  // they share.
  db::server::RegisterFunction(e->handle(), "KOLVA.F_DOBRO", 1, ColumnType::Integer,
                               [](sqlite3*, const std::vector<Variant>& a) { return Variant(a[0].toInt() * 2); });
  db::server::SetSessionUser(e->handle(), "JOAO", 42);
  run("CREATE SEQUENCE KOLVA.SQ_A");
  auto second = db::AttachEngine(e->handle());
  // One statement asks for all four at once: 21 doubled is 42, the user is JOAO, the uid is also
  // 42, and a new sequence starts at 1.
  ResultSet r = second->execute("SELECT KOLVA.F_DOBRO(21), USER, UID, KOLVA.SQ_A.NEXTVAL FROM DUAL", {});
  EXPECT_EQ(r.rows[0][0].toInt(), 42);
  EXPECT_EQ(r.rows[0][1].toString(), "JOAO");
  EXPECT_EQ(r.rows[0][2].toInt(), 42);
  // NEXTVAL was called through the second engine and CURRVAL is asked of the first. It succeeds
  // only because both count as one session.
  EXPECT_EQ(one("SELECT KOLVA.SQ_A.CURRVAL FROM DUAL").toInt(), 1);
  // The transaction also belongs to the connection: what one engine opens the other sees as open,
  // and the rollback ends it for both. Code holding two engines on a handle cannot give each a
  // transaction of its own.
  second->startTransaction();
  EXPECT_TRUE(e->inTransaction());
  second->rollback();
  EXPECT_FALSE(e->inTransaction());
}

TEST_F(EngineTest, ParametersByNameNumberAndRepeatedName) {
  contracts();
  EXPECT_EQ(one("SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = :1", {{"1", 2}}).toString(), "dois");
  // One bind serves both places of :ID. With 3 the conditions are ID_CONTRATO = 3 and VALOR = 30,
  // which are the same row, so the count is 1.
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = :ID OR VALOR = :ID * 10", {{"ID", 3}}).toInt(), 1);
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE DATA = :DATA",
                {{"DATA", Variant::fromDateTime(rtl::EncodeDate(2026, 12, 2))}})
                .toInt(),
            1);
  // The search value 0 is a number, so DECODE compares "00" as a number and finds it equal. The
  // result is then the row's own month, 12, and not the text "00".
  EXPECT_EQ(one("SELECT DECODE(:C, 0, TO_CHAR(DATA, 'MM'), :C) FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1",
                {{"C", "00"}})
                .toString(),
            "12");
  // text binds compared with DATE and NUMBER columns are converted as the server converts them
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE DATA = :DATA", {{"DATA", "02/12/2026"}}).toInt(), 1);
  EXPECT_EQ(one("SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = :1", {{"1", "2"}}).toString(), "dois");
  // The text "20,0" has a decimal comma, as the session writes numbers, and has to be converted to
  // 20 before it is compared.
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE VALOR = :V", {{"V", "20,0"}}).toInt(), 1);
  // Oracle treats the empty text as NULL. An empty bind must therefore be stored as NULL, or later
  // IS NULL conditions would miss the row.
  run("UPDATE KOLVA_FIN.CONTRATO SET DESCRICAO = :D WHERE ID_CONTRATO = 1", {{"D", ""}});
  EXPECT_TRUE(one("SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1").isNull());
  // Nothing in the statement tells the type of :D or :N, so the columns take theirs from the bound
  // values: a date and a number with decimals.
  ResultSet b = run("SELECT :D D, :N N FROM DUAL", {{"D", Variant::fromDateTime(46000)}, {"N", 2.5}});
  EXPECT_EQ(b.columns[0].type, ColumnType::DateTime);
  EXPECT_EQ(b.rows[0][0].type(), Variant::Type::DateTime);
  EXPECT_EQ(b.columns[1].type, ColumnType::Float);
  // A parameter without a value is refused by name. SQLite alone would read it as NULL and the
  // query would simply find no rows.
  EXPECT_EQ(error("SELECT * FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = :FALTA"),
            "ORA-01008: not all variables bound (:FALTA)");
}

TEST_F(EngineTest, ErrorsInOraclesWords) {
  contracts();
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO) VALUES (1)"),
            "ORA-00001: unique constraint (KOLVA_FIN.PK_CONTRATO) violated");
  // A has a UNIQUE without a name and the pair (B, C) an index with one. The message names the
  // index when it has a name, and table and column otherwise.
  run("CREATE TABLE KOLVA_FIN.SEM_NOME (A NUMBER(5) UNIQUE, B NUMBER(5), C NUMBER(5))");
  run("CREATE UNIQUE INDEX KOLVA_FIN.UK_SEM_NOME ON KOLVA_FIN.SEM_NOME (B, C)");
  run("INSERT INTO KOLVA_FIN.SEM_NOME VALUES (1, 1, 1)");
  // The values are picked so that one rule breaks at a time: (1, 2, 2) repeats only A, and (2, 1,
  // 1) on the next line repeats only the pair B, C.
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.SEM_NOME VALUES (1, 2, 2)"), "ORA-00001: unique constraint (KOLVA_FIN.SEM_NOME.A) violated");
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.SEM_NOME VALUES (2, 1, 1)"), "ORA-00001: unique constraint (KOLVA_FIN.UK_SEM_NOME) violated");
  // The key is left out of the column list, so it would be NULL. The message quotes schema, table
  // and column separately, unlike the unique constraint's text.
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.CONTRATO (DESCRICAO) VALUES ('x')"),
            "ORA-01400: cannot insert NULL into (\"KOLVA_FIN\".\"CONTRATO\".\"ID_CONTRATO\")");
  EXPECT_EQ(error("SELECT * FROM KOLVA_FIN.NADA"), "ORA-00942: table or view does not exist (KOLVA_FIN.NADA)");
  EXPECT_EQ(error("SELECT NADA FROM KOLVA_FIN.CONTRATO"), "ORA-00904: \"NADA\": invalid identifier");
  // The alias stays in the quoted name, just as the statement wrote it.
  EXPECT_EQ(error("SELECT C.NADA FROM KOLVA_FIN.CONTRATO C"), "ORA-00904: \"C.NADA\": invalid identifier");
  if (!kolvatest::kOnServer) {  // the server runs them (tests/pg)
    EXPECT_TRUE(error("SELECT 1 FROM DUAL CONNECT BY LEVEL < 3").startsWith("ORA-03001: unimplemented feature: hierarchical"));
    EXPECT_TRUE(error("MERGE INTO X USING Y ON (1=1)").contains("MERGE"));
  }
  // Oracle does not allow the (+) operator beside OR, and the refusal must come in its words
  // rather than as a syntax error at the parenthesis.
  EXPECT_EQ(error("SELECT 1 FROM KOLVA_FIN.CONTRATO A, DUAL B WHERE A.DESCRICAO = B.DUMMY(+) OR 1 = 1"),
            "ORA-01719: outer join operator (+) not allowed in operand of OR or IN");
  EXPECT_TRUE(error("SELECT 1 FROM DUAL WHERE").startsWith("ORA-00936"));
  EXPECT_TRUE(error("SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO)").startsWith("ORA-00933"));
  // NUMBER(15,2) keeps two of its 15 digits for decimals and leaves 13 before them. This number
  // has 17, so it is refused and not cut.
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, VALOR) VALUES (9, 12345678901234567)").left(9), "ORA-01438");
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, DATA) VALUES (9, '32/01/2026')").left(9), "ORA-01847");
  // The failed inserts above tried keys 1 and 9. The count is still 3, so none of them left a row.
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 3);
}

TEST_F(EngineTest, SetRoleIsAcceptedAndItsPasswordNeverShows) {
  // SHA-256 of the passwords, worked out apart (sha256sum).
  const QByteArray abc = "b834351195d5fb63cb57e501c3fee1b91548d3b9e59536181669577bb65b412b";
  EXPECT_NO_THROW(run("SET ROLE KOLVA_USER IDENTIFIED BY ABCDEFGHIJKLMNOPQRSTUVWXYZ123"));
  EXPECT_NO_THROW(run("set role kolva_user identified by \"Segredo\""));
  // not even a malformed one is parsed, so no error text can carry the password
  EXPECT_NO_THROW(run("SET ROLE KOLVA_USER IDENTIFIED BY SEGREDO123 ((( '"));
  // on a server a role is enabled only for a member of it (the test cluster's desk login is a
  // member of KOLVA_USER): one that does not exist is refused, saying what to do
  if (kolvatest::kOnServer) {
    // The server's refusal carries the GRANT to run, with the role in lower case as PostgreSQL
    // folds it, while the first words keep the name as it was written.
    const QString why = error("SET ROLE OUTRO_PAPEL");
    EXPECT_TRUE(why.startsWith(QStringLiteral("ORA-01924: role 'OUTRO_PAPEL' not granted or does not exist: o usuário"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("GRANT outro_papel TO"))) << why.toStdString();
    // What follows reads the session of the embedded database through its handle, which a server
    // does not have.
    return;
  }
  EXPECT_NO_THROW(run("SET ROLE OUTRO_PAPEL"));
  // what the embedded database's session keeps of them
  const std::vector<db::server::RoleSet> roles = db::server::SessionRoles(e->handle());
  // One entry for each of the four SET ROLE statements, the malformed one included, in the order
  // they ran. The loop below pairs them with the expected list by position.
  ASSERT_EQ(roles.size(), 4u);
  // The last entry has an empty digest because SET ROLE OUTRO_PAPEL gave no password at all.
  const struct {
    const char* role;
    QByteArray digest;
  } esperados[] = {
      {"KOLVA_USER", abc},
      {"KOLVA_USER", "0b428a60be553dd36d8fd6ad6ad67653c7747e8e87ad8fe7272b427e881e51c6"},
      {"KOLVA_USER", "493c5b6eac723581db6f4540138d54128701cd7da033c62df040315ca899c6c9"},
      {"OUTRO_PAPEL", {}},
  };
  for (size_t i = 0; i < roles.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(roles[i].role, QString::fromLatin1(esperados[i].role));
    EXPECT_EQ(roles[i].passwordSha256, esperados[i].digest);
  }
  // The session keeps no password in clear.
  for (const auto& r : roles)
    for (const char* senha : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ123", "Segredo", "SEGREDO123"})
      EXPECT_FALSE(r.role.contains(QLatin1String(senha)) || r.passwordSha256.contains(senha));
}

TEST_F(EngineTest, StoreConversionsOfDateAndNumberColumns) {
  // The same parameter name, DADOS, is sent as text to a NUMBER and to a DATE column below. The
  // target column alone decides how the text is read.
  run("CREATE TABLE KOLVA.CLAUSULA_IN (CHAVE NUMBER(5) NOT NULL, NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(100))");
  run("INSERT INTO KOLVA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )", {{"CHAVE", 0}, {"DADOS", "12,5"}});
  run("INSERT INTO KOLVA.CLAUSULA_IN ( CHAVE , DATA ) VALUES ( :CHAVE , :DADOS )", {{"CHAVE", 0}, {"DADOS", "05/03/2026"}});
  // The session's date format holds no time, yet a text with a time after the date is accepted and
  // keeps its 10:30. Cutting it to the day would make both dates equal.
  run("INSERT INTO KOLVA.CLAUSULA_IN ( CHAVE , DATA ) VALUES ( :CHAVE , :DADOS )",
      {{"CHAVE", 0}, {"DADOS", "05/03/2026 10:30:00"}});
  EXPECT_EQ(one("SELECT NUMERO FROM KOLVA.CLAUSULA_IN WHERE NUMERO IS NOT NULL").toFloat(), 12.5);
  ResultSet d = run("SELECT DATA FROM KOLVA.CLAUSULA_IN WHERE DATA IS NOT NULL ORDER BY DATA");
  ASSERT_EQ(d.rows.size(), 2u);
  EXPECT_EQ(d.rows[0][0].toDateTime(), rtl::EncodeDate(2026, 3, 5));
  EXPECT_DOUBLE_EQ(d.rows[1][0].toDateTime(), rtl::EncodeDate(2026, 3, 5) + rtl::EncodeTime(10, 30, 0));
  // This matches the row at midnight and not the one at 10:30 on the same day, since a date is
  // compared with its time. So one row moves to 06/03 and both counts below are 1.
  run("UPDATE KOLVA.CLAUSULA_IN SET DATA = '06/03/2026' WHERE DATA = TO_DATE('05/03/2026')");
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE DATA = TO_DATE('06/03/2026')").toInt(), 1);
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE DATA = '06/03/2026'").toInt(), 1);
  EXPECT_EQ(error("INSERT INTO KOLVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 'abc')").left(9), "ORA-01722");
  // a text is read in the session's date format, whatever it is
  run("ALTER SESSION SET NLS_DATE_FORMAT = 'MM/DD/YYYY'");
  run("INSERT INTO KOLVA.CLAUSULA_IN (CHAVE, DATA) VALUES (2, :DADOS)", {{"DADOS", "03/07/2026"}});
  run("INSERT INTO KOLVA.CLAUSULA_IN (CHAVE, DATA) VALUES (3, '03/07/2026 08:15:00')");
  // Read month first, 25 is no month, hence ORA-01843. Read day first the same text would have
  // been a good date.
  EXPECT_EQ(error("INSERT INTO KOLVA.CLAUSULA_IN (CHAVE, DATA) VALUES (4, '25/03/2026')").left(9), "ORA-01843");
  run("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'");
  // Under the month-first format '03/07/2026' was 7 March. The values are read back as dates, so
  // having set the format back beforehand does not change what they mean.
  ResultSet m = run("SELECT DATA FROM KOLVA.CLAUSULA_IN WHERE CHAVE IN (2, 3) ORDER BY CHAVE");
  ASSERT_EQ(m.rows.size(), 2u);
  EXPECT_EQ(m.rows[0][0].toDateTime(), rtl::EncodeDate(2026, 3, 7));
  EXPECT_DOUBLE_EQ(m.rows[1][0].toDateTime(), rtl::EncodeDate(2026, 3, 7) + rtl::EncodeTime(8, 15, 0));
}

// Every form of write converts what it stores: defaults, an INSERT without its column list, an
// INSERT of a query's rows, UPDATE of one column by an expression and of a list by a subquery.
TEST_F(EngineTest, EveryWriteFormTakesTheStoreStep) {
  // The defaults are written as texts on purpose: they too must pass through the conversion, the
  // rounding and the blank padding of CHAR(3) when a row leaves the columns out.
  run("CREATE TABLE KOLVA.FORMAS (ID NUMBER(5), V NUMBER(7,2) DEFAULT '1,005', D DATE DEFAULT '01/02/2025', "
      "S CHAR(3) DEFAULT 'x', T VARCHAR2(4))");
  run("INSERT INTO KOLVA.FORMAS (ID) VALUES (1)");
  run("INSERT INTO KOLVA.FORMAS VALUES (2, '2,555', '03/04/2025', 'ab', 'abcd')");
  // The row from the query has a computed key, 1 + 10 = 11, and 7,125 is first stored as 7.13. The
  // later division by 3 gives 2.3767 and is rounded again, to 2.38.
  run("INSERT INTO KOLVA.FORMAS (ID, V, D, S) SELECT ID + 10, '7,125', '05/06/2025', 'z' FROM KOLVA.FORMAS WHERE ID = 1");
  // One subquery fills two columns of different types, so each of its values must be converted by
  // the column it goes to: 9,994 becomes 9.99 and the text becomes a date.
  run("UPDATE KOLVA.FORMAS SET (V, D) = (SELECT '9,994', '07/08/2025' FROM DUAL) WHERE ID = 2");
  run("UPDATE KOLVA.FORMAS SET V = V / 3 WHERE ID = 11");
  const QString s = "ORA-12899: value too large for column \"KOLVA\".\"FORMAS\".\"S\" (actual: 4, maximum: 3)";
  EXPECT_EQ(error("UPDATE KOLVA.FORMAS SET (S, T) = (SELECT 'abcd', 'x' FROM DUAL) WHERE ID = 2"), s);
  // T of row 2 is 'abcd', already full at 4 characters, so the added 'e' makes 5. The length is
  // known only once the query's row has been worked out.
  EXPECT_EQ(error("INSERT INTO KOLVA.FORMAS (ID, T) SELECT 3, T || 'e' FROM KOLVA.FORMAS WHERE ID = 2"),
            "ORA-12899: value too large for column \"KOLVA\".\"FORMAS\".\"T\" (actual: 5, maximum: 4)");
  // The '|' after S makes the padding visible: 'x' in a CHAR(3) reads as "x  |".
  ResultSet r = run("SELECT ID, TO_CHAR(V), TO_CHAR(D, 'DD/MM/YYYY'), S || '|', T FROM KOLVA.FORMAS ORDER BY ID");
  QStringList rows;
  for (const auto& row : r.rows) {
    QStringList l;
    for (const auto& v : row) l << v.toString();
    rows << l.join(' ');
  }
  // T is NULL in rows 1 and 11, which turns into an empty text, so their lines end with the blank
  // put in by the join.
  EXPECT_EQ(rows.join('\n'), "1 1,01 01/02/2025 x  | \n2 9,99 07/08/2025 ab | abcd\n11 2,38 05/06/2025 z  | ");
}

// The rows of a result are views of one block of values: a row or the rows copied out of a result
// outlive it, and the rows can be reordered and changed in place.
TEST_F(EngineTest, RowsCopiedOutOfAResultOutliveIt) {
  contracts();
  const auto query = QStringLiteral("SELECT ID_CONTRATO, DESCRICAO FROM KOLVA_FIN.CONTRATO ORDER BY ID_CONTRATO");
  db::Row kept;
  db::Rows all;
  {
    // This result lives just inside the braces. After them, kept and all are what remains of it.
    ResultSet r = run(query);
    kept = r.rows[1];
    all = r.rows;
    // Sorting moves rows about within the result, so swapping two row views must carry their
    // values along and not leave them pointing at each other's places.
    std::stable_sort(r.rows.begin(), r.rows.end(), [](const auto& a, const auto& b) { return a[0].toInt() > b[0].toInt(); });
    // Row 0 is contract 3 after the sort. The copy in all was taken before, and it must still say
    // 'tres' further down, so a write through the result may not reach rows copied out of it.
    r.rows[0][1] = Variant("mudou");
    EXPECT_EQ(r.rows[0][0].toInt(), 3);
    EXPECT_EQ(r.rows[0][1].toString(), "mudou");
    EXPECT_EQ(r.rows[2][1].toString(), "um");
  }
  // The lambda returns a row by value out of a result that is destroyed at the end of the same
  // expression, the shortest life a result can have.
  auto third = [&] { return run(query).rows.at(2); };
  const db::Row t = third();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].toString(), "dois");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2][1].toString(), "tres");
  EXPECT_EQ(t.at(1).toString(), "tres");
  // The row has two columns, so at(2) is just past the end and must throw, as the standard
  // containers do.
  EXPECT_THROW(t.at(2), std::out_of_range);
}

// A result of many rows comes back whole and in order however its room grows: the statement's first
// run, a run that brings more rows than the last, and a run again.
TEST_F(EngineTest, LargeResultsComeBackWhole) {
  // Ten digits joined with themselves five times give 10^5 rows. Each table supplies one decimal
  // digit of K, so every number from 0 to 99999 comes up exactly once.
  run("CREATE TABLE KOLVA_FIN.DIGITO (D NUMBER(1))");
  for (int d = 0; d < 10; ++d) run("INSERT INTO KOLVA_FIN.DIGITO VALUES (:D)", {{"D", d}});
  run("CREATE TABLE KOLVA_FIN.NUMERO (K NUMBER(10), NOME VARCHAR2(20))");
  run("INSERT INTO KOLVA_FIN.NUMERO (K, NOME) SELECT A.D + 10 * B.D + 100 * C.D + 1000 * E.D + 10000 * F.D, 'n' || "
      "(A.D + 10 * B.D + 100 * C.D + 1000 * E.D + 10000 * F.D) FROM KOLVA_FIN.DIGITO A, KOLVA_FIN.DIGITO B, "
      "KOLVA_FIN.DIGITO C, KOLVA_FIN.DIGITO E, KOLVA_FIN.DIGITO F");
  // K starts at 0 without gaps, so K < :ATE returns exactly :ATE rows and row k holds the value k.
  // All the checks in both loops rest on that.
  const QString query = QStringLiteral("SELECT K, NOME, K / 2 METADE FROM KOLVA_FIN.NUMERO WHERE K < :ATE ORDER BY K");
  // 30000 is the first run, 100000 must outgrow the room the first one needed, the second 100000
  // repeats it, and 5 shows that a small result after a large one brings nothing left over.
  for (int upTo : {30000, 100000, 100000, 5}) {
    SCOPED_TRACE(upTo);
    ResultSet r = run(query, {{"ATE", upTo}});
    ASSERT_EQ(r.rows.size(), static_cast<size_t>(upTo));
    long long sum = 0;
    bool inOrder = true;
    for (size_t k = 0; k < r.rows.size(); ++k) {
      sum += r.rows[k][0].toInt();
      inOrder = inOrder && r.rows[k][0].toInt() == static_cast<long long>(k);
    }
    EXPECT_TRUE(inOrder);
    // 0 + 1 + ... + (n - 1) is n * (n - 1) / 2; for 5 rows that is 10. For 100000 rows it is
    // 4999950000, more than 32 bits hold, hence long long on both sides.
    EXPECT_EQ(sum, static_cast<long long>(upTo) * (upTo - 1) / 2);
    const db::Row& last = r.rows.back();
    EXPECT_EQ(last[1].toString(), QStringLiteral("n%1").arg(upTo - 1));
    EXPECT_DOUBLE_EQ(last[2].toFloat(), (upTo - 1) / 2.0);
  }
  // a query opened again fills the room of its last result; a row and a text kept from that result
  // keep their values
  ResultSet into;
  db::Row kept;
  rtl::Variant text;
  for (int upTo : {30000, 20000, 30000}) {
    SCOPED_TRACE(upTo);
    // executeInto gets the same result object each time, so the second and third runs write where
    // the earlier rows stood. The row count must follow the new run, down to 20000 and up again.
    e->executeInto(query, {{"ATE", upTo}}, into);
    ASSERT_EQ(into.rows.size(), static_cast<size_t>(upTo));
    EXPECT_EQ(into.rows[upTo - 1][1].toString(), QStringLiteral("n%1").arg(upTo - 1));
    EXPECT_EQ(into.rows[upTo / 2][0].toInt(), upTo / 2);
    // Empty on the first pass, when nothing has been kept yet. On later passes the kept row and
    // text must have outlived the refill just made.
    if (!kept.empty()) {
      EXPECT_EQ(kept[0].toInt(), 12345);
      EXPECT_EQ(kept[1].toString(), QStringLiteral("n12345"));
      EXPECT_EQ(text.toString(), QStringLiteral("n777"));
    }
    // The index has to stay below the smallest run, 20000. Replacing the kept values on every pass
    // means the next refill is measured against the result directly before it.
    kept = into.rows[12345];
    text = into.rows[777][1];
  }
}

// Where a result's columns come from, through views too: a view of three tables that the connection
// has not read yet, and a view of that view; an expression comes from nowhere.
TEST_F(EngineTest, ColumnsOfAViewAreTracedToTheirTables) {
  run("CREATE TABLE KOLVA_FIN.O_A (ID NUMBER(5), NOME VARCHAR2(10))");
  run("CREATE TABLE KOLVA_FIN.O_B (ID NUMBER(5), VALOR NUMBER(15,2))");
  run("CREATE TABLE KOLVA_FIN.O_C (ID NUMBER(5), DIA DATE)");
  // DOBRO is an expression over B.VALOR. Though it reads one column, it counts as having no
  // origin, because an edited value could not be written back to that column as it stands.
  run("CREATE VIEW KOLVA_FIN.V_O AS SELECT A.ID, A.NOME, B.VALOR, C.DIA, B.VALOR * 2 DOBRO FROM KOLVA_FIN.O_A A "
      "JOIN KOLVA_FIN.O_B B ON B.ID = A.ID JOIN KOLVA_FIN.O_C C ON C.ID = A.ID");
  run("CREATE VIEW KOLVA_FIN.V_O2 AS SELECT V.NOME, V.DIA, V.DOBRO FROM KOLVA_FIN.V_O V");
  run("INSERT INTO KOLVA_FIN.O_A VALUES (1, 'um')");
  run("INSERT INTO KOLVA_FIN.O_B VALUES (1, 10)");
  run("INSERT INTO KOLVA_FIN.O_C VALUES (1, TO_DATE('01/12/2026'))");
#ifdef KOLVA_TEST_ON_POSTGRESQL
  // LastOrigins works on a db::Engine. The server's test engine wraps one, so it has to be taken
  // out of the wrapper first.
  db::Engine& engine = static_cast<kolvatest::ServerTestEngine&>(*e).engine();
#else
  db::Engine& engine = *e;
#endif
  // Runs a statement and writes its origins as one line of table.column names, with "-" for a
  // column that comes from nowhere. If no origins are known the line is empty, which matches none
  // of the expectations.
  auto origins = [&](const char* sql) {
    EXPECT_EQ(engine.execute(QString::fromUtf8(sql), {}).rows.size(), 1u) << sql;
    QStringList out;
    // These are the origins of the engine's last statement, so nothing else may run on it between
    // the execute above and this line.
    const db::ColumnOrigins o = db::LastOrigins(engine);
    if (o)
      for (const db::ColumnOrigin& c : *o) out << (c.empty() ? QStringLiteral("-") : c.table + "." + c.column);
    return out.join(' ');
  };
  // Names are traced through the view to the tables under it, with their schema: NOME belongs to
  // O_A and VALOR to O_B, though the statement names just V_O.
  EXPECT_EQ(origins("SELECT ID, NOME, VALOR, DIA, DOBRO FROM KOLVA_FIN.V_O"),
            "KOLVA_FIN.O_A.ID KOLVA_FIN.O_A.NOME KOLVA_FIN.O_B.VALOR KOLVA_FIN.O_C.DIA -");
  // Two views deep the origins are still the tables. DOBRO stays without one when a second view
  // passes it on, and the literal 1 has none either.
  EXPECT_EQ(origins("SELECT DIA, NOME, DOBRO, 1 UM FROM KOLVA_FIN.V_O2"), "KOLVA_FIN.O_C.DIA KOLVA_FIN.O_A.NOME - -");
}

// Each value comes back as the library takes it, on either engine: its kind (a float for a NUMBER
// with decimals or without a precision, a whole number for a NUMBER(p), a date with its time, a
// text), every digit of a number (the double nearest it; beyond a double's digits the number's
// text), the empty text as NULL, texts with accents, long texts.
TEST_F(EngineTest, ValuesComeBackWithTheirKindAndEveryDigit) {
  run("CREATE TABLE KOLVA_FIN.VALOR (K NUMBER(3), N NUMBER, M NUMBER(15,2), I NUMBER(18), T VARCHAR2(400), D DATE)");
  struct Number {
    const char* literal;
    Variant expected;
  };
  // The list runs along the edge of what a double can hold. 0.30000000000000004 has 17 digits but
  // is the shortest text of one particular double, so it stays a Float; 123456789.123456789 has no
  // such double and comes back as text with a decimal comma. The whole number of 19 digits fits 64
  // bits and comes back as an Integer.
  const Number numbers[] = {
      {"0.1", 0.1},
      {"0.3", 0.3},
      {"4.35", 4.35},
      {"-19.99", -19.99},
      {"-1234.56", -1234.56},
      {"123456789012.345", 123456789012.345},
      {"999999999999999", 999999999999999.0},
      {"0.000001", 0.000001},
      {"0.00000000000000000001", 1e-20},
      {"-0.5", -0.5},
      {"100", 100.0},
      {"0", 0.0},
      {"1e-30", 1e-30},
      {"0.30000000000000004", 0.30000000000000004},
      {"123456789.123456789", QStringLiteral("123456789,123456789")},
      {"12345678901234567.5", QStringLiteral("12345678901234567,5")},
      {"-98765432109876543210.25", QStringLiteral("-98765432109876543210,25")},
      {"1234567890123456789", Variant(int64_t{1234567890123456789})},
  };
  int k = 0;
  // The numbers are written into the statement and not bound, so their digits must survive the
  // reading of the SQL text as well. A bound double would already have lost them.
  for (const Number& n : numbers) run(QStringLiteral("INSERT INTO KOLVA_FIN.VALOR (K, N) VALUES (%1, %2)").arg(++k).arg(n.literal));
  ResultSet r = run("SELECT N FROM KOLVA_FIN.VALOR ORDER BY K");
  ASSERT_EQ(r.rows.size(), std::size(numbers));
  for (size_t i = 0; i < std::size(numbers); ++i) {
    SCOPED_TRACE(numbers[i].literal);
    const Variant& v = r.rows[i][0];
    // The kind is asserted first, because it decides how the value is compared below.
    ASSERT_EQ(v.type(), numbers[i].expected.type());
    if (v.type() == Variant::Type::Float)
      EXPECT_EQ(v.toFloat(), numbers[i].expected.toFloat());   // the same double, not one near it
    else
      EXPECT_EQ(v.toString(), numbers[i].expected.toString());
  }

  run("DELETE FROM KOLVA_FIN.VALOR");
  const QString longText(300, QLatin1Char('x'));
  // The four rows are chosen by kind: ordinary values with a time of day, extremes with a
  // 300-character text and a date before 1899, all NULL, and zeros with a text that has blanks at
  // both ends.
  run("INSERT INTO KOLVA_FIN.VALOR (K, M, I, T, D) VALUES (1, -1234.56, -42, 'ação', TO_DATE('29/02/2024 13:45:30', 'DD/MM/YYYY HH24:MI:SS'))");
  run("INSERT INTO KOLVA_FIN.VALOR (K, M, I, T, D) VALUES (2, 0.01, 123456789012345678, :T, TO_DATE('01/06/1850', 'DD/MM/YYYY'))",
      {{"T", longText}});
  // The empty text is among the NULLs on purpose: it has to read back as NULL like the others.
  run("INSERT INTO KOLVA_FIN.VALOR (K, M, I, T, D) VALUES (3, NULL, NULL, '', NULL)");
  run("INSERT INTO KOLVA_FIN.VALOR (K, M, I, T, D) VALUES (4, 0, 0, ' abcdefghij ', TO_DATE('30/12/1899', 'DD/MM/YYYY'))");
  ResultSet w = run("SELECT M, I, T, D FROM KOLVA_FIN.VALOR ORDER BY K");
  ASSERT_EQ(w.rows.size(), 4u);
  EXPECT_EQ(w.columns[0].type, ColumnType::Float);
  EXPECT_EQ(w.columns[1].type, ColumnType::Integer);
  EXPECT_EQ(w.columns[3].type, ColumnType::DateTime);
  EXPECT_EQ(w.rows[0][0].type(), Variant::Type::Float);
  EXPECT_EQ(w.rows[0][0].toFloat(), -1234.56);
  EXPECT_EQ(w.rows[0][1].type(), Variant::Type::Integer);
  EXPECT_EQ(w.rows[0][1].toInt(), -42);
  EXPECT_EQ(w.rows[0][2].toString(), QString::fromUtf8("ação"));
  EXPECT_EQ(w.rows[0][3].type(), Variant::Type::DateTime);
  // 13:45:30 is 49530 seconds, or 0.57326 of a day, added to the whole number of the date.
  EXPECT_DOUBLE_EQ(w.rows[0][3].toDateTime(), rtl::EncodeDate(2024, 2, 29) + (13 * 3600 + 45 * 60 + 30) / 86400.0);
  EXPECT_EQ(w.rows[1][0].toFloat(), 0.01);
  // This number lies above 2^53, where a double can no longer tell neighbouring whole numbers
  // apart, so it shows that NUMBER(18) values do not pass through one.
  EXPECT_EQ(w.rows[1][1].toInt(), 123456789012345678);
  EXPECT_EQ(w.rows[1][2].toString(), longText);
  EXPECT_EQ(w.rows[1][3].toDateTime(), rtl::EncodeDate(1850, 6, 1));
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(w.rows[2][c].isNull()) << c;
  // A zero must keep the kind of its column: Float for NUMBER(15,2), Integer for NUMBER(18).
  EXPECT_EQ(w.rows[3][0].type(), Variant::Type::Float);
  EXPECT_EQ(w.rows[3][1].type(), Variant::Type::Integer);
  EXPECT_EQ(w.rows[3][2].toString(), QStringLiteral(" abcdefghij "));
  // 30/12/1899 is day 0 of the date count. Its value is 0.0, and it must not be mistaken for a
  // missing date.
  EXPECT_EQ(w.rows[3][3].toDateTime(), 0.0);
  // a text kept from a result is not overwritten by the texts of the next
  const Variant accents = w.rows[0][2];
  // Lets go of the old result before the next query runs, so the next one may use its memory. The
  // text copied out beforehand has to hold on to its own characters.
  w = ResultSet();
  ResultSet again = run("SELECT T FROM KOLVA_FIN.VALOR WHERE K = 4");
  EXPECT_EQ(accents.toString(), QString::fromUtf8("ação"));
  EXPECT_EQ(again.rows.at(0).at(0).toString(), QStringLiteral(" abcdefghij "));
}

// Texts beyond ASCII among plain ones in one result (they share the result's blocks of characters):
// each reads back as it was bound, also a character of two UTF-16 units, a leading byte order mark
// and a long text, and keeps its characters once its result is gone.
TEST_F(EngineTest, TextsBeyondAsciiReadBackAsBound) {
  run("CREATE TABLE KOLVA_FIN.NOME (K NUMBER(3), T VARCHAR2(400))");
  const QString textos[] = {QString::fromUtf8("Agência:  "), QStringLiteral("plain ascii text"), QString::fromUtf8("ação"),
                            QString::fromUtf8("clave \U0001D11E sol"), QString::fromUtf8("\uFEFFmarca"), QString::fromUtf8("Á"),
                            QString::fromUtf8("São João ").repeated(30), QStringLiteral("x")};
  int k = 0;
  // K counts from 1 in the order of the list, so ORDER BY K brings row i back beside textos[i].
  for (const QString& t : textos) run("INSERT INTO KOLVA_FIN.NOME (K, T) VALUES (:K, :T)", {{"K", ++k}, {"T", t}});
  Variant kept;
  {
    // The second column is computed in the database. Its added '!' comes after the trailing blanks
    // of the first text and after the last accented letter, so a text cut short or measured in the
    // wrong unit shows.
    ResultSet r = run("SELECT T, T || '!' FROM KOLVA_FIN.NOME ORDER BY K");
    ASSERT_EQ(r.rows.size(), std::size(textos));
    for (size_t i = 0; i < std::size(textos); ++i) {
      EXPECT_EQ(r.rows[i][0].toString(), textos[i]) << i;
      EXPECT_EQ(r.rows[i][1].toString(), textos[i] + QLatin1Char('!')) << i;
    }
    kept = r.rows[0][0];
  }
  // The same texts are fetched again in reverse order after the first result has gone, so other
  // characters are likely to be written wherever the kept text used to share room.
  run("SELECT T FROM KOLVA_FIN.NOME ORDER BY K DESC");
  EXPECT_EQ(kept.toString(), textos[0]);
}

// A date before 30/12/1899 with a time of day: the library counts its day back from 30/12/1899 and
// takes the time away (01/06/1850 10:00 = -18109.4167). Bound, stored, truncated, a day later and
// written as text, each date reads as the same moment on either engine; later dates and dates
// without a time are the control.
TEST_F(EngineTest, OldDatesWithATimeOfDayKeepTheirDayAndTime) {
  run("CREATE TABLE KOLVA_FIN.QUANDO (K NUMBER(3), D DATE)");
  struct Case {
    int y, m, d, hh, mi, ss;
    const char* nextDay;  // the same time a day later
  };
  // The cases lie on both sides of day 0 and at the ends of months. The one without a time is a
  // control, because adding and taking away nothing give the same number.
  const Case cases[] = {
      {1850, 6, 1, 10, 0, 0, "1850-06-02 10:00:00"},
      {1899, 12, 29, 6, 0, 0, "1899-12-30 06:00:00"},    // the day before the first: -1.25
      {1899, 12, 28, 23, 59, 59, "1899-12-29 23:59:59"},
      {1700, 2, 28, 0, 0, 1, "1700-03-01 00:00:01"},     // 1700 was no leap year
      {1600, 3, 1, 0, 0, 0, "1600-03-02 00:00:00"},      // no time: the same in any count
      {1899, 12, 30, 18, 0, 0, "1899-12-31 18:00:00"},
      {2024, 2, 29, 13, 45, 30, "2024-03-01 13:45:30"},
  };
  // Turns a date value into text to the second, and checks on the way that it came back as a date
  // and not as a number.
  const auto text = [](const Variant& v) {
    EXPECT_EQ(v.type(), Variant::Type::DateTime);
    return rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), v.toDateTime());
  };
  int k = 0;
  for (const Case& c : cases) {
    const QString moment = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", c.y, c.m, c.d, c.hh, c.mi, c.ss);
    SCOPED_TRACE(moment.toStdString());
    const rtl::TDateTime day = rtl::EncodeDate(c.y, c.m, c.d);
    const rtl::TDateTime time = rtl::EncodeTime(c.hh, c.mi, c.ss);
    // Before day 0 the time is subtracted: 29/12/1899 is -1, so 06:00 on it is -1.25. Adding it
    // would give -0.75, which reads as 18:00 on another day.
    const Variant bound = Variant::fromDateTime(day >= 0 ? day + time : day - time);
    // Makes sure the case itself is built right before the database sees it, so a later failure
    // can be put down to the engine.
    ASSERT_EQ(text(bound), moment);
    ++k;
    run("INSERT INTO KOLVA_FIN.QUANDO (K, D) VALUES (:K, :D)", {{"K", static_cast<int64_t>(k)}, {"D", bound}});
    EXPECT_EQ(text(run("SELECT :D FROM DUAL", {{"D", bound}}).rows.at(0).at(0)), moment);
    // Five readings of one stored date: as it is, without its time, a day later, as text, and from
    // text back to a date.
    ResultSet r = run(
        "SELECT D, TRUNC(D), D + 1, TO_CHAR(D, 'YYYY-MM-DD HH24:MI:SS'), "
        "TO_DATE(TO_CHAR(D, 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS') "
        "FROM KOLVA_FIN.QUANDO WHERE K = :K",
        {{"K", static_cast<int64_t>(k)}});
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(text(r.rows[0][0]), moment);
    // Beyond the same second this asks for the very same number, so that a date read and bound
    // again is equal to the stored one.
    EXPECT_EQ(r.rows[0][0].toDateTime(), bound.toDateTime());
    // Truncation must go towards zero in this count: -18109.4167 is 01/06/1850 and becomes -18109.
    // Rounding down would give -18110, the day before.
    EXPECT_EQ(text(r.rows[0][1]), moment.left(10) + QStringLiteral(" 00:00:00"));
    // The day must move on while the time stays. From 29/12/1899 06:00, or -1.25, the result
    // crosses to 30/12/1899, where the count changes its sign rule.
    EXPECT_EQ(text(r.rows[0][2]), QString::fromLatin1(c.nextDay));
    EXPECT_EQ(r.rows[0][3].toString(), moment);
    EXPECT_EQ(text(r.rows[0][4]), moment);
    // the stored value is found by the value the desk read and by the one it binds
    EXPECT_EQ(run("SELECT COUNT(*) FROM KOLVA_FIN.QUANDO WHERE D = :D", {{"D", r.rows[0][0]}}).rows.at(0).at(0).toInt(), 1);
    // Here the date comes from text inside the database, so all three ways in, by bind, by reading
    // back and by TO_DATE, must agree on equality.
    EXPECT_EQ(run("SELECT COUNT(*) FROM KOLVA_FIN.QUANDO WHERE D = TO_DATE(:T, 'YYYY-MM-DD HH24:MI:SS')", {{"T", moment}})
                  .rows.at(0).at(0).toInt(),
              1);
  }
}

TEST_F(EngineTest, DefaultsFromTheServer) {
  // SYSDATE and USER are not constants: they must be worked out when the row is inserted, for the
  // session that inserts it.
  run("CREATE TABLE KOLVA.LOG_X (ID NUMBER(5), QUANDO DATE DEFAULT SYSDATE, QUEM VARCHAR2(30) DEFAULT USER, "
      "N NUMBER(3) DEFAULT 0)");
  run("INSERT INTO KOLVA.LOG_X (ID) VALUES (1)");
  ResultSet r = run("SELECT QUANDO, QUEM, N FROM KOLVA.LOG_X");
  // Two seconds, counted in days, for the time between the INSERT and this line.
  EXPECT_NEAR(r.rows[0][0].toDateTime(), rtl::Now(), 2.0 / 86400);
  EXPECT_EQ(r.rows[0][1].toString(), "KOLVA");
  EXPECT_EQ(r.rows[0][2].toInt(), 0);
}

TEST_F(EngineTest, FailedStatementLeavesNothingWritten) {
  contracts();
  run("CREATE TABLE KOLVA_FIN.COPIA (ID NUMBER(10) PRIMARY KEY)");
  // 3 is the last key the copy below will bring. Sorted by 1, the statement writes 1 and 2 before
  // it meets the duplicate, so there is something to take back.
  run("INSERT INTO KOLVA_FIN.COPIA VALUES (3)");
  // outside a transaction
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.COPIA SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO ORDER BY 1").left(9), "ORA-00001");
  EXPECT_EQ(count("KOLVA_FIN.COPIA"), 1);
  // inside one: the statement goes, the transaction's earlier work stays
  e->startTransaction();
  // Earlier work of the same transaction, which must survive the failure of the next statement.
  run("INSERT INTO KOLVA_FIN.COPIA VALUES (10)");
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.COPIA SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO ORDER BY 1").left(9), "ORA-00001");
  EXPECT_TRUE(e->inTransaction());
  // 3 from before and 10 from this transaction. The 1 and 2 of the failed copy are gone, and the
  // transaction was left open for the caller to end.
  EXPECT_EQ(count("KOLVA_FIN.COPIA"), 2);
  e->commit();
  EXPECT_FALSE(e->inTransaction());
  EXPECT_EQ(count("KOLVA_FIN.COPIA"), 2);
}

TEST_F(EngineTest, TransactionsAndDdlThatCommitsFirst) {
  contracts();
  e->startTransaction();
  EXPECT_TRUE(e->inTransaction());
  run("DELETE KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1");
  e->rollback();
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 3);
  e->startTransaction();
  run("DELETE KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1");
  // In Oracle every DDL statement commits the open transaction first, and callers of this engine
  // depend on the same.
  run("CREATE TABLE KOLVA_FIN.OUTRA (X NUMBER)");  // commits the delete
  EXPECT_FALSE(e->inTransaction());
  // Comes too late for the delete, which was committed with the CREATE TABLE: two rows are left
  // and not three. A rollback with nothing open is accepted.
  e->rollback();
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 2);
  e->startTransaction();
  run("DELETE KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 2");
  // COMMIT sent as a statement has to do the same as commit() on the engine, including what
  // inTransaction() reports afterwards.
  run("COMMIT");
  EXPECT_FALSE(e->inTransaction());
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 1);
}

TEST_F(EngineTest, BlockWithCommitLeavesNoTransactionOpen) {
  contracts();
  e->startTransaction();
  // The transaction was opened through the engine and is ended from inside the block. If the
  // engine kept its own idea of the state, it would still report one as open.
  run("BEGIN DELETE KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1; COMMIT; END;");
  EXPECT_FALSE(e->inTransaction());
  e->rollback();
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 2);
  // a failing block leaves nothing of itself
  EXPECT_EQ(error("BEGIN DELETE KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 2; "
                  "RAISE_APPLICATION_ERROR(-20005, 'Falhou'); END;")
                .left(9),
            "ORA-20005");
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 2);
}

TEST_F(EngineTest, ProceduresWithOutParameters) {
  // Both versions add A and B into an OUT parameter. The embedded one gets all parameters in one
  // vector in the declared order, so R is a[2].
  if (kolvatest::kOnServer)
    kolvatest::ServerCode(*e, R"(
      CREATE SCHEMA "kolva$pkg_kolva";
      CREATE PROCEDURE "kolva$pkg_kolva".soma(a numeric, b numeric, OUT r numeric) LANGUAGE plpgsql AS $f$
      BEGIN
        r := a + b;
      END $f$;)");
  else
    db::server::RegisterProcedure(e->handle(), "KOLVA.PKG_KOLVA.SOMA",
                                  {{"A", BoundParam::Dir::In}, {"B", BoundParam::Dir::In}, {"R", BoundParam::Dir::Out}},
                                  [](sqlite3*, std::vector<Variant>& a) { a[2] = Variant(a[0].toInt() + a[1].toInt()); });
  // The OUT parameter goes in with an empty value to hold its place. Just the parameters that come
  // out are returned, hence one entry, 2 + 3 = 5.
  ResultSet r = e->callProcedure("kolva.pkg_kolva.soma", {{"A", 2}, {"B", 3}, {"R", Variant(), BoundParam::Dir::Out}});
  ASSERT_EQ(r.outParams.size(), 1u);
  EXPECT_EQ(r.outParams[0].value.toInt(), 5);
  EXPECT_THROW(e->callProcedure("KOLVA.NADA", {}), rtl::EDatabaseError);
}

TEST_F(EngineTest, TheDatabaseLinkIsASecondNameSpace) {
  run("CREATE TABLE KOLVA_FIN.BANCO (ID NUMBER(5), NOME VARCHAR2(20))");
  // A name with @MASTER is a table apart from the one without it. Both rows have ID 1 and differ
  // in the text, so a mix-up of the two is visible.
  run("CREATE TABLE KOLVA_FIN.BANCO@MASTER (ID NUMBER(5), NOME VARCHAR2(20))");
  run("INSERT INTO KOLVA_FIN.BANCO VALUES (1, 'local')");
  run("INSERT INTO KOLVA_FIN.BANCO@MASTER VALUES (1, 'master')");
  run("CREATE SEQUENCE KOLVA_FIN.SQ_B@MASTER START WITH 100");
  EXPECT_EQ(one("SELECT NOME FROM KOLVA_FIN.BANCO@MASTER B WHERE B.ID = 1").toString(), "master");
  EXPECT_EQ(one("SELECT NOME FROM KOLVA_FIN.BANCO").toString(), "local");
  // The link is written after NEXTVAL and not after the sequence's name as in the CREATE. It still
  // belongs to the sequence, which exists only on the MASTER side.
  EXPECT_EQ(one("SELECT KOLVA_FIN.SQ_B.NEXTVAL@MASTER FROM DUAL").toInt(), 100);
}

TEST_F(EngineTest, ScriptsOfStatementsAndBlocks) {
  // The script holds what makes cutting it into statements hard: a semicolon inside a text, a
  // comment at the start, and a block whose inner semicolons do not end it, closed by a slash on
  // its own line.
  db::server::RunScript(*e,
                        "-- demo\n"
                        "CREATE TABLE KOLVA.T_S (ID NUMBER(5), TXT VARCHAR2(10));\n"
                        "INSERT INTO KOLVA.T_S VALUES (1, 'a;b');\n"
                        "BEGIN\n"
                        "  INSERT INTO KOLVA.T_S VALUES (2, 'c');\n"
                        "  INSERT INTO KOLVA.T_S VALUES (3, 'd');\n"
                        "END;\n"
                        "/\n"
                        "CREATE VIEW KOLVA.V_S AS SELECT ID, TRUNC(SYSDATE) DIA FROM KOLVA.T_S;\n");
  // One row from the plain INSERT and two from the block. A cut at the semicolon in 'a;b' would
  // have broken the first.
  EXPECT_EQ(count("KOLVA.T_S"), 3);
  ResultSet v = run("SELECT DIA FROM KOLVA.V_S WHERE ID = 1");
  // DIA is computed in the view as TRUNC(SYSDATE), and its date type must come out through the
  // view.
  EXPECT_EQ(v.columns[0].type, ColumnType::DateTime);
}

TEST_F(EngineTest, JoinsCaseAndAnalytics) {
  contracts();
  run("CREATE TABLE KOLVA_FIN.PARCELA (ID_CONTRATO NUMBER(10), NUM NUMBER(3), VALOR NUMBER(15,2))");
  run("INSERT INTO KOLVA_FIN.PARCELA VALUES (1, 1, 5)");
  run("INSERT INTO KOLVA_FIN.PARCELA VALUES (1, 2, 5)");
  // Contract 1 has two instalments of 5, so its total is 10. Contracts 2 and 3 have none: the
  // outer join keeps them, NVL turns their NULL sum into 0, and COUNT(P.NUM) skips the NULL and
  // gives 'N'.
  ResultSet r = run(
      "SELECT C.ID_CONTRATO, NVL(SUM(P.VALOR), 0) TOTAL, CASE WHEN COUNT(P.NUM) > 0 THEN 'S' ELSE 'N' END TEM "
      "FROM KOLVA_FIN.CONTRATO C LEFT OUTER JOIN KOLVA_FIN.PARCELA P ON P.ID_CONTRATO = C.ID_CONTRATO "
      "GROUP BY C.ID_CONTRATO ORDER BY C.ID_CONTRATO");
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[0][1].toFloat(), 10);
  EXPECT_EQ(r.rows[1][2].toString(), "N");
  ResultSet w = run("SELECT NUM, ROW_NUMBER() OVER (PARTITION BY ID_CONTRATO ORDER BY NUM DESC) RN FROM KOLVA_FIN.PARCELA ORDER BY NUM");
  // Numbered from the highest NUM down, instalment 2 gets 1 and instalment 1 gets 2. The outer
  // ORDER BY NUM puts instalment 1 first, hence the 2 here.
  EXPECT_EQ(w.rows[0][1].toInt(), 2);
  // ORDER BY puts NULLs last, as Oracle does
  run("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO) VALUES (0)");
  ResultSet o = run("SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO ORDER BY VALOR");
  // Contract 0 has no VALOR. SQLite by itself sorts NULL before every value, so the engine must
  // ask for the other order.
  EXPECT_EQ(o.rows.back()[0].toInt(), 0);
}

}  // namespace

namespace {

// Statements as the library writes them, word for word.
TEST_F(EngineTest, StatementsOfTheLibrary) {
  run("CREATE TABLE kolva.kolva_session (name VARCHAR2(100), c_value VARCHAR2(4000), n_value NUMBER)");
  run("INSERT INTO kolva.kolva_session VALUES ('*BDE*LANGUAGE', '2', 2)");
  run("INSERT INTO kolva.kolva_session VALUES ('*BDE*DEFAULT COMPANY', '5', 1)");
  run("INSERT INTO kolva.kolva_session VALUES ('X*BDE*Y', '9', 0)");
  // In LIKE the asterisk is an ordinary character and just % stands for any text. So 'X*BDE*Y'
  // does not match, and by n_value the company's row comes first with '5'.
  ResultSet s = run("select * from kolva.kolva_session where name like '*BDE*%' order by n_value");
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.columns[1].name, "C_VALUE");
  EXPECT_EQ(s.rows[0][1].toString(), "5");
  EXPECT_EQ(run("delete kolva.kolva_session where name like '*BDE*%'").rowsAffected, 2);

  // The three rights return NULL, 1 and 0, so the query below sees NVL work on a missing value as
  // well as on real ones. Both branches give the same answers.
  if (kolvatest::kOnServer) {
    kolvatest::ServerCode(*e, R"(
      CREATE SCHEMA IF NOT EXISTS kolva_fin;
      CREATE SCHEMA "kolva$pkg_kolva";
      CREATE FUNCTION "kolva$pkg_kolva".get_no_insert() RETURNS numeric LANGUAGE sql AS $f$ SELECT CAST(NULL AS numeric) $f$;
      CREATE FUNCTION "kolva$pkg_kolva".get_no_update() RETURNS numeric LANGUAGE sql AS $f$ SELECT 1 $f$;
      CREATE FUNCTION "kolva$pkg_kolva".get_no_delete() RETURNS numeric LANGUAGE sql AS $f$ SELECT 0 $f$;
      CREATE FUNCTION kolva_fin.valor_indice(numeric, timestamp) RETURNS numeric LANGUAGE sql AS $f$ SELECT 5.25 $f$;)");
  } else {
    db::server::RegisterFunction(e->handle(), "kolva.pkg_kolva.get_NO_INSERT", 0, ColumnType::Integer,
                                 [](sqlite3*, const std::vector<Variant>&) { return Variant(); });
    db::server::RegisterFunction(e->handle(), "kolva.pkg_kolva.get_NO_UPDATE", 0, ColumnType::Integer,
                                 [](sqlite3*, const std::vector<Variant>&) { return Variant(1); });
    db::server::RegisterFunction(e->handle(), "kolva.pkg_kolva.get_NO_DELETE", 0, ColumnType::Integer,
                                 [](sqlite3*, const std::vector<Variant>&) { return Variant(0); });
    db::server::RegisterFunction(e->handle(), "kolva_fin.valor_indice", 2, ColumnType::Float,
                                 [](sqlite3*, const std::vector<Variant>&) { return Variant(5.25); });
  }
  ResultSet rights = run(
      "SELECT NVL(kolva.pkg_kolva.get_NO_INSERT,0) NO_INSERT, NVL(kolva.pkg_kolva.get_NO_UPDATE,0) NO_UPDATE, "
      "NVL(kolva.pkg_kolva.get_NO_DELETE,0) NO_DELETE from DUAL");
  EXPECT_EQ(rights.rows[0][0].toInt(), 0);
  EXPECT_EQ(rights.rows[0][1].toInt(), 1);

  // The server's clock is the local one here (no offset): today as the local calendar writes it.
  const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
  // FM drops the leading blanks of the number format, D is the session's decimal sign and the five
  // zeros force five decimals: 5.25 becomes 5,25000. The bind is named in upper case while the
  // statement writes it in lower case.
  EXPECT_EQ(one("SELECT trunc(sysdate) || ' - R$ ' || "
                "TO_CHAR(kolva_fin.valor_indice(:codigo_indice,TRUNC(SYSDATE)),'FM9999D00000') COTACAO FROM DUAL",
                {{"CODIGO_INDICE", 2}})
                .toString(),
            today + " - R$ 5,25000");

  run("CREATE TABLE KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER NUMBER(10), DATA_VENCIMENTO DATE, "
      "DATA_BAIXA DATE, CODIGO_CLIENTE NUMBER(10))");
  run("INSERT INTO KOLVA_FIN.TITULO_RECEBER VALUES (1, TO_DATE('10/05/2026'), NULL, 7)");
  run("INSERT INTO KOLVA_FIN.TITULO_RECEBER VALUES (2, TO_DATE('10/06/2026'), TO_DATE('11/06/2026'), 7)");
  // With MES "00" the DECODE matches 0 and the month is compared with itself, so both titles
  // count. With "06" it falls through to :MES as text, and one title is due in June.
  QString byMonth =
      "SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE 1 = 1 /* Clausula WHERE */ AND CODIGO_CLIENTE = :codigo "
      "AND TO_CHAR(Data_Vencimento, 'MM') = DECODE( :MES, 0, TO_CHAR(Data_Vencimento, 'MM'), :MES ) ";
  EXPECT_EQ(one(byMonth, {{"CODIGO", 7}, {"MES", "00"}}).toInt(), 2);
  EXPECT_EQ(one(byMonth, {{"CODIGO", 7}, {"MES", "06"}}).toInt(), 1);
  // The column is qualified by the table without its schema. Title 1 has no DATA_BAIXA, and a
  // comparison with NULL is not true, so one row is left.
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE TITULO_RECEBER.DATA_BAIXA > TO_DATE('01/01/1500')")
                .toInt(),
            1);
  // The format has dashes and the text slashes. Oracle lets one punctuation mark stand for another
  // here, so this has to be read as a date and not refused.
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE DATA_VENCIMENTO >= TO_DATE('01/01/1500', 'DD-MM-YYYY')")
                .toInt(),
            2);
  EXPECT_EQ(run("UPDATE KOLVA_FIN.TITULO_RECEBER SET DATA_BAIXA = NULL WHERE KOLVA_FIN.TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER = 2")
                .rowsAffected,
            1);
}

}  // namespace

namespace {

TEST_F(EngineTest, WrongColumnsAndValuesOfAnInsert) {
  contracts();
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, NADA) VALUES (9, 1)"), "ORA-00904: \"NADA\": invalid identifier");
  // Two columns with one value, and on the next line one column with two values: the engine has to
  // compare the two counts itself to pick between ORA-00947 and ORA-00913.
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, VALOR) VALUES (9)"), "ORA-00947: not enough values");
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO) VALUES (9, 1)"), "ORA-00913: too many values");
  // Without a column list the count is taken from the table, which has four columns.
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.CONTRATO VALUES (9, 1)"), "ORA-00947: not enough values");
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.NADA VALUES (9, 1)"), "ORA-00942: table or view does not exist (KOLVA_FIN.NADA)");
}

}  // namespace

namespace {

TEST_F(EngineTest, DdlOfTheStandIn) {
  run("CREATE TABLE KOLVA_FIN.T_D (ID NUMBER(5) NOT NULL, VALOR NUMBER(9,2), "
      "CONSTRAINT CK_T_D CHECK (VALOR >= 0))");
  run("INSERT INTO KOLVA_FIN.T_D (ID, VALOR) VALUES (1, 1.005)");
  run("UPDATE KOLVA_FIN.T_D SET VALOR = 2.344 WHERE ID = 1");
  // The update went through the same rounding as an insert does, 2.344 to 2.34.
  EXPECT_DOUBLE_EQ(one("SELECT VALOR FROM KOLVA_FIN.T_D").toFloat(), 2.34);
  EXPECT_EQ(error("UPDATE KOLVA_FIN.T_D SET VALOR = -1"), "ORA-02290: check constraint (KOLVA_FIN.CK_T_D) violated");
  // The same missing value has another number in an UPDATE, ORA-01407, than in an INSERT,
  // ORA-01400.
  EXPECT_EQ(error("UPDATE KOLVA_FIN.T_D SET ID = NULL"), "ORA-01407: cannot update (\"KOLVA_FIN\".\"T_D\".\"ID\") to NULL");
  run("ALTER TABLE KOLVA_FIN.T_D ADD (VENCIMENTO DATE, OBS VARCHAR2(200))");
  run("ALTER TABLE KOLVA_FIN.T_D ADD QTD NUMBER(3)");
  // Both columns were added after the table was made, one by ADD with a list in parentheses and
  // one without. They must convert like the first ones: the text becomes a date and 2.6 is rounded
  // to 3.
  run("UPDATE KOLVA_FIN.T_D SET VENCIMENTO = '10/10/2026', QTD = 2.6");
  ResultSet r = run("SELECT VENCIMENTO, QTD FROM KOLVA_FIN.T_D");
  EXPECT_EQ(r.columns[0].type, ColumnType::DateTime);
  EXPECT_EQ(r.rows[0][0].toDateTime(), rtl::EncodeDate(2026, 10, 10));
  EXPECT_EQ(r.rows[0][1].toInt(), 3);
  run("CREATE OR REPLACE VIEW KOLVA_FIN.V_T_D AS SELECT ID, VENCIMENTO + 1 DIA_SEGUINTE FROM KOLVA_FIN.T_D");
  // Replaces the view made one line above. The result below is 10 + 2 = 12 October; with the old
  // text still in use it would be the 11th.
  run("CREATE OR REPLACE VIEW KOLVA_FIN.V_T_D AS SELECT ID, VENCIMENTO + 2 DIA_SEGUINTE FROM KOLVA_FIN.T_D");
  ResultSet v = run("SELECT V.DIA_SEGUINTE FROM KOLVA_FIN.V_T_D V");
  EXPECT_EQ(v.columns[0].type, ColumnType::DateTime);
  EXPECT_EQ(v.rows[0][0].toDateTime(), rtl::EncodeDate(2026, 10, 12));
  run("TRUNCATE TABLE KOLVA_FIN.T_D");
  EXPECT_EQ(count("KOLVA_FIN.T_D"), 0);
  run("DROP TABLE KOLVA_FIN.T_D CASCADE CONSTRAINTS");
  EXPECT_EQ(error("DROP TABLE KOLVA_FIN.T_D").left(9), "ORA-00942");
  // No KOLVA_FIN.X was created, so both this and the GRANT have to be accepted although their
  // table is not there.
  EXPECT_NO_THROW(run("COMMENT ON TABLE KOLVA_FIN.X IS 'nada'"));
  EXPECT_NO_THROW(run("GRANT SELECT ON KOLVA_FIN.X TO PUBLIC"));
}

TEST_F(EngineTest, DeclaredReferencesHold) {
  run("CREATE TABLE KOLVA_FIN.PAI (ID NUMBER(5) PRIMARY KEY)");
  run("CREATE TABLE KOLVA_FIN.FILHO (ID NUMBER(5), ID_PAI NUMBER(5) REFERENCES KOLVA_FIN.PAI (ID))");
  run("INSERT INTO KOLVA_FIN.PAI VALUES (1)");
  run("INSERT INTO KOLVA_FIN.FILHO VALUES (1, 1)");
  // There is no parent 9, so the child is refused. The next line is the other direction: the
  // parent cannot go while a child refers to it.
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.FILHO VALUES (2, 9)").left(9), "ORA-02291");
  EXPECT_EQ(error("DELETE KOLVA_FIN.PAI").left(9), "ORA-02292");
  EXPECT_EQ(count("KOLVA_FIN.FILHO"), 1);
}

TEST_F(EngineTest, QueryShapes) {
  contracts();
  EXPECT_EQ(one("WITH C AS (SELECT ID_CONTRATO, VALOR FROM KOLVA_FIN.CONTRATO) SELECT SUM(VALOR) FROM C WHERE ID_CONTRATO > 1")
                .toFloat(),
            50);
  EXPECT_EQ(run("SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO INTERSECT SELECT 2 FROM DUAL").rows.size(), 1u);
  // For the contracts of 20 and 30 the inner query finds DUAL's row, so just the one of 10 is
  // left. The inner WHERE reads a column of the outer query.
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO C WHERE NOT EXISTS (SELECT 1 FROM DUAL WHERE C.VALOR > 15)").toInt(), 1);
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE DESCRICAO NOT IN ('um', 'dois')").toInt(), 1);
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE VALOR BETWEEN 15 AND 30").toInt(), 2);
  // The limits are texts compared with a DATE column, so they must be turned into dates. Both ends
  // belong to BETWEEN, which gives the contracts of 1 and 2 December.
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE DATA BETWEEN '01/12/2026' AND '02/12/2026'").toInt(), 2);
  ResultSet o = run("SELECT DESCRICAO \"Descrição\", VALOR * 2 DOBRO FROM KOLVA_FIN.CONTRATO ORDER BY DOBRO DESC");
  EXPECT_EQ(o.rows[0][0].toString(), "tres");
  // ROWNUM outside counts the rows after the inner ORDER BY has sorted them: 30 and 20 are taken,
  // so the second is 'dois'.
  ResultSet p = run("SELECT * FROM (SELECT DESCRICAO, VALOR FROM KOLVA_FIN.CONTRATO ORDER BY VALOR DESC) WHERE ROWNUM <= 2");
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(p.rows[1][0].toString(), "dois");
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO A, KOLVA_FIN.CONTRATO B WHERE A.ID_CONTRATO = B.ID_CONTRATO").toInt(), 3);
  EXPECT_EQ(one("SELECT COUNT(DISTINCT VALOR) FROM KOLVA_FIN.CONTRATO").toInt(), 3);
  EXPECT_EQ(one("SELECT MAX(DATA) FROM KOLVA_FIN.CONTRATO").type(), Variant::Type::DateTime);
  // A call takes one statement. A second one behind a semicolon is refused as a whole, and an
  // empty text has its own error on the next line.
  EXPECT_EQ(error("SELECT 1 FROM DUAL; SELECT 2 FROM DUAL").left(9), "ORA-00933");
  EXPECT_EQ(error("").left(9), "ORA-00900");
}

TEST_F(EngineTest, OraclesOuterJoinOperator) {
  contracts();
  run("CREATE TABLE KOLVA_FIN.PARCELA (ID_CONTRATO NUMBER(10), NUM NUMBER(3), TIPO VARCHAR2(1))");
  run("INSERT INTO KOLVA_FIN.PARCELA VALUES (1, 1, 'A')");
  run("INSERT INTO KOLVA_FIN.PARCELA VALUES (2, 1, 'B')");
  // P.TIPO (+) = 'A' belongs to the join and not to the filter. Contract 2 has an instalment of
  // type B only and so stays in the result with NULL; without the (+) it would drop out, and
  // contract 3 with it.
  ResultSet r = run(
      "SELECT C.ID_CONTRATO, P.NUM FROM KOLVA_FIN.PARCELA P, KOLVA_FIN.CONTRATO C "
      "WHERE P.ID_CONTRATO (+) = C.ID_CONTRATO AND P.TIPO (+) = 'A' AND C.VALOR > 0 ORDER BY C.ID_CONTRATO");
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[0][1].toInt(), 1);
  EXPECT_TRUE(r.rows[1][1].isNull());  // its instalment is of another kind
  EXPECT_TRUE(r.rows[2][1].isNull());
  // a column named alone belongs to the one FROM item that has it
  const char* from = "SELECT C.ID_CONTRATO, P.NUM FROM KOLVA_FIN.PARCELA P, KOLVA_FIN.CONTRATO C WHERE ";
  // The first entry finds TIPO in PARCELA alone and joins contract 2. ID_CONTRATO is in both
  // tables, so by itself it is ambiguous, and NADA is in neither.
  const struct {
    const char* where;
    const char* rows;  // or the error's first words
  } bare[] = {{"TIPO (+) = 'B' AND P.ID_CONTRATO (+) = C.ID_CONTRATO ORDER BY 1", "1|null;2|1;3|null"},
              {"C.ID_CONTRATO = P.ID_CONTRATO (+) AND NVL(NUM (+), 0) = 1 AND VALOR > 15 ORDER BY 1",
               // (the embedded engine takes (+) only on a column compared as it stands)
               kolvatest::kOnServer ? "2|1;3|null" : "ORA-03001: unimplemented feature: Oracle outer join operator (+) outside"},
              {"ID_CONTRATO (+) = C.ID_CONTRATO", "ORA-00918: column ambiguously defined"},
              {"NADA (+) = C.ID_CONTRATO", "ORA-00904: \"NADA\": invalid identifier"}};
  for (const auto& b : bare) {
    QString got;
    // Rows and errors both end up as one text, so the table above can expect either. The
    // comparison by beginning lets an entry give just the first words of an error.
    try {
      QStringList rows;
      for (const auto& row : run(QString::fromUtf8(from) + QString::fromUtf8(b.where)).rows)
        rows << row[0].toString() + "|" + (row[1].isNull() ? QStringLiteral("null") : row[1].toString());
      got = rows.join(';');
    } catch (const rtl::EDatabaseError& x) {
      got = x.message();
    }
    EXPECT_TRUE(got.startsWith(QString::fromUtf8(b.rows))) << b.where << "\n  got: " << got.toStdString();
  }
  // ROWNUM beside a parenthesized OR
  EXPECT_EQ(run("SELECT * FROM KOLVA_FIN.CONTRATO WHERE ROWNUM = 1 AND (VALOR = 10 OR VALOR = 20)").rows.size(), 1u);
}

TEST_F(EngineTest, OneTransactionAtATime) {
  e->startTransaction();
  EXPECT_THROW(e->startTransaction(), rtl::EDatabaseError);
  e->commit();
  EXPECT_THROW(e->commit(), rtl::EDatabaseError);  // nothing open: a commit that commits nothing is an error
  EXPECT_NO_THROW(e->rollback());
}

}  // namespace

namespace {

// Server code reads and writes the database itself, in the middle of the calling statement.
TEST_F(EngineTest, ServerCodeRunsStatementsOfItsOwn) {
  contracts();
  // Stays empty on a server. On the embedded database both callbacks below hold a copy, so the
  // attached engine they run their statements on lives as long as either of them does.
  std::shared_ptr<std::unique_ptr<db::Engine>> inner;
  if (kolvatest::kOnServer) {
    kolvatest::ServerCode(*e, R"(
      CREATE SCHEMA "kolva_fin$pkg_contrato";
      CREATE FUNCTION "kolva_fin$pkg_contrato".descricao(p_id numeric) RETURNS text LANGUAGE sql STABLE AS $f$
        SELECT descricao FROM kolva_fin.contrato WHERE id_contrato = p_id $f$;
      CREATE PROCEDURE "kolva_fin$pkg_contrato".baixa(p_id numeric) LANGUAGE plpgsql AS $f$
      BEGIN
        DELETE FROM kolva_fin.contrato WHERE id_contrato = p_id;
        IF p_id = 3 THEN RAISE EXCEPTION 'ORA-20010: Contrato bloqueado'; END IF;
      END $f$;)");
  } else {
    sqlite3* h = e->handle();
    inner = std::make_shared<std::unique_ptr<db::Engine>>(db::AttachEngine(h));
    db::server::RegisterFunction(h, "KOLVA_FIN.PKG_CONTRATO.DESCRICAO", 1, ColumnType::String,
                                 [inner](sqlite3*, const std::vector<Variant>& a) {
                                   // Reached once for each contract while the outer SELECT is
                                   // still stepping through the same table, so the inner statement
                                   // may not disturb the one that called it.
                                   return (*inner)
                                       ->execute("SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = :ID",
                                                 {{"ID", a[0]}})
                                       .rows.at(0)
                                       .at(0);
                                 });
    db::server::RegisterProcedure(h, "KOLVA_FIN.PKG_CONTRATO.BAIXA", {{"ID", BoundParam::Dir::In}},
                                  [inner](sqlite3*, std::vector<Variant>& a) {
                                    (*inner)->execute("DELETE KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = :ID", {{"ID", a[0]}});
                                    // The error is thrown after the delete, so contract 3 has
                                    // already been removed at that moment and the engine has to
                                    // bring it back.
                                    if (a[0].toInt() == 3) throw rtl::EDatabaseError("ORA-20010: Contrato bloqueado", 20010);
                                  });
  }
  ResultSet r = run("SELECT ID_CONTRATO, KOLVA_FIN.PKG_CONTRATO.DESCRICAO(ID_CONTRATO) D FROM KOLVA_FIN.CONTRATO ORDER BY 1");
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[2][1].toString(), "tres");
  // Contract 1 is not blocked, so its delete stays and two contracts are left.
  run("BEGIN KOLVA_FIN.PKG_CONTRATO.BAIXA(1); END;");
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 2);
  // the procedure's own delete goes with its failure
  EXPECT_EQ(error("BEGIN KOLVA_FIN.PKG_CONTRATO.BAIXA(2); KOLVA_FIN.PKG_CONTRATO.BAIXA(3); END;"),
            "ORA-20010: Contrato bloqueado");
  // BAIXA(2) had succeeded within the same block, and it is undone together with BAIXA(3). The
  // block succeeds or fails as a whole.
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 2);
  // The procedure called directly, without a block around it, must be undone in the same way and
  // leave no transaction open behind it.
  EXPECT_THROW(e->callProcedure("KOLVA_FIN.PKG_CONTRATO.BAIXA", {{"ID", 3}}), rtl::EDatabaseError);
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 2);
  EXPECT_FALSE(e->inTransaction());
}

}  // namespace

// Binds are typed by their values: a date bound to the same text makes it a date expression, a
// number keeps it a number (the cache tells the two apart).
TEST_F(EngineTest, DateBindsAreTypedAsDates) {
  const double day = rtl::EncodeDate(2026, 12, 15);
  const Variant d = Variant::fromDateTime(day);
  const Variant dt = Variant::fromDateTime(day + 0.4375);  // 10:30
  // The order of the cases matters. The same statement text comes with a date, then with a number
  // and then with a date again, so a reading kept from one kind of bind would give the next a
  // wrong type.
  struct Case {
    const char* sql;
    Variant bind;
    ColumnType type;
    Variant expected;
  } cases[] = {
      {"SELECT TO_CHAR(:d, 'DD/MM/YYYY') FROM DUAL", dt, ColumnType::String, "15/12/2026"},
      {"SELECT TO_CHAR(:d) FROM DUAL", d, ColumnType::String, "15/12/2026"},
      {"SELECT TO_CHAR(:d, 'DD/MM/YYYY HH24:MI') FROM DUAL", dt, ColumnType::String, "15/12/2026 10:30"},
      {"SELECT :d + 1 D FROM DUAL", d, ColumnType::DateTime, Variant::fromDateTime(day + 1)},
      {"SELECT :d - 1 D FROM DUAL", d, ColumnType::DateTime, Variant::fromDateTime(day - 1)},
      {"SELECT :d || 'x' FROM DUAL", d, ColumnType::String, "15/12/2026x"},
      {"SELECT TRUNC(:d) FROM DUAL", dt, ColumnType::DateTime, Variant::fromDateTime(day)},
      {"SELECT ADD_MONTHS(:d, 1) FROM DUAL", d, ColumnType::DateTime, Variant::fromDateTime(rtl::EncodeDate(2027, 1, 15))},
      {"SELECT LAST_DAY(:d) FROM DUAL", d, ColumnType::DateTime, Variant::fromDateTime(rtl::EncodeDate(2026, 12, 31))},
      {"SELECT NVL(:d, SYSDATE) FROM DUAL", d, ColumnType::DateTime, d},
      {"SELECT TO_DATE(:d) FROM DUAL", d, ColumnType::DateTime, d},  // the block runner's form
      // the same texts with a number bound stay numeric
      {"SELECT TO_CHAR(:d) FROM DUAL", Variant(5), ColumnType::String, "5"},
      {"SELECT :d + 1 D FROM DUAL", Variant(2.5), ColumnType::Float, 3.5},
      {"SELECT :d || 'x' FROM DUAL", Variant(7), ColumnType::String, "7x"},
      {"SELECT TRUNC(:d) FROM DUAL", Variant(2.75), ColumnType::Float, 2.0},
      // and a date again after the number: no stale cache entry
      {"SELECT :d + 1 D FROM DUAL", d, ColumnType::DateTime, Variant::fromDateTime(day + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sql) + " with " + c.bind.toString().toStdString());
    // The bind is named D while the statements write :d, since parameter names match in either
    // case.
    ResultSet r = run(c.sql, {{"D", c.bind}});
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.columns[0].type, c.type);
    const Variant& v = r.rows[0][0];
    // Texts are compared exactly. Dates and numbers get a tolerance of 1e-9, which as part of a
    // day is less than a tenth of a millisecond.
    if (c.type == ColumnType::String) {
      EXPECT_EQ(v.toString(), c.expected.toString());
    } else {
      EXPECT_EQ(v.type(), c.expected.type());
      EXPECT_NEAR(v.toFloat(), c.expected.toFloat(), 1e-9);
    }
  }
  // a date bind against a text literal converts the literal, and against a DATE column stays a date
  contracts();
  EXPECT_EQ(one("SELECT COUNT(*) FROM DUAL WHERE :d = '15/12/2026'", {{"D", d}}).toInt(), 1);
  // 15 December less 12 days is the 3rd. The comparison is strict, so contracts 1 and 2 count and
  // the one of the 3rd itself does not.
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE DATA < :d - 12", {{"d", d}}).toInt(), 2);
  // The parameter is given as ":1", with its colon, and still has to find its place in the
  // statement.
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE DATA < :1 - 12", {{":1", d}}).toInt(), 2);
}

// A value bound into a column is stored as the same value written in the statement is: the same
// rounding and refusals, the same stored value of the same type, whatever the kind of the bind.
TEST_F(EngineTest, BoundValuesAreStoredAsTheSameValuesWrittenOut) {
  run("CREATE TABLE KOLVA_FIN.GUARDA (ID NUMBER(5), A NUMBER(15,2), B NUMBER(5,2), C NUMBER(5), N VARCHAR2(5), "
      "S CHAR(3), D DATE)");
  const QString tooLong = "ORA-12899: value too large for column \"KOLVA_FIN\".\"GUARDA\".";
  struct Store {
    const char* column;
    Variant bound;
    const char* written;   // the same value in the statement's text
    QString expected;      // the value read back as text, or the start of the error
  };
  // Several values sit right at a limit: 999.995 looks as if it fits NUMBER(5,2) but rounds to
  // 1000.00 and is refused, 99999 is the largest NUMBER(5), and 'ações' has five characters but
  // seven bytes in UTF-8.
  const Store cases[] = {
      {"A", 10.25, "10.25", "10,25"},
      {"A", 10.555, "10.555", "10,56"},
      {"A", 7, "7", "7"},
      {"A", "12,345", "'12,345'", "12,35"},
      {"A", Variant(), "NULL", ""},
      {"B", 999.995, "999.995", "ORA-01438"},
      {"B", 1000, "1000", "ORA-01438"},
      {"C", 99999, "99999", "99999"},
      {"C", -99999, "-99999", "-99999"},
      {"C", 100000, "100000", "ORA-01438"},
      {"C", int64_t(1) << 60, "1152921504606846976", "ORA-01438"},
      {"C", 1.5, "1.5", "2"},
      {"N", "cinco", "'cinco'", "cinco"},
      {"N", QString::fromUtf8("ações"), "'ações'", QString::fromUtf8("ações")},
      {"N", "seis!!", "'seis!!'", tooLong + "\"N\" (actual: 6, maximum: 5)"},
      {"N", QString(), "''", ""},
      {"S", "AB", "'AB'", "AB "},
      {"S", "ABC", "'ABC'", "ABC"},
      {"S", "ABCD", "'ABCD'", tooLong + "\"S\" (actual: 4, maximum: 3)"},
      {"D", Variant::fromDateTime(rtl::EncodeDate(2026, 12, 15)), "TO_DATE('15/12/2026')", "15/12/2026"},
      {"D", "15/12/2026", "'15/12/2026'", "15/12/2026"},
  };
  int id = 0;
  for (const Store& c : cases) {
    const QString column = QString::fromUtf8(c.column);
    // Each case takes two keys, an odd one for the bound row and an even one for the written row,
    // so ORDER BY ID brings the bound value back first.
    const int byBind = ++id, byText = ++id;
    // error() runs the INSERT and gives its message, or "<no error>" when it went through. So this
    // line and the next also write the rows that are read back below.
    const QString bound = error("INSERT INTO KOLVA_FIN.GUARDA (ID, " + column + ") VALUES (:ID, :V)", {{"ID", byBind}, {"V", c.bound}});
    const QString written = error(QStringLiteral("INSERT INTO KOLVA_FIN.GUARDA (ID, %1) VALUES (%2, %3)")
                                      .arg(column)
                                      .arg(byText)
                                      .arg(QString::fromUtf8(c.written)));
    EXPECT_EQ(bound, written) << c.column << " = " << c.written;
    if (bound != "<no error>") {
      EXPECT_TRUE(bound.startsWith(c.expected)) << bound.toStdString();
      // Both inserts were refused, so there are no rows to read back for this case.
      continue;
    }
    const ResultSet r = run("SELECT " + column + " FROM KOLVA_FIN.GUARDA WHERE ID IN (:A, :B) ORDER BY ID", {{"A", byBind}, {"B", byText}});
    ASSERT_EQ(r.rows.size(), 2u) << c.column << " = " << c.written;
    EXPECT_EQ(r.rows[0][0].toString(), c.expected) << c.column << " = " << c.written;
    // Equal values are not enough: a number stored once as a whole number and once with decimals
    // would compare and print differently later.
    EXPECT_EQ(r.rows[0][0].type(), r.rows[1][0].type()) << c.column << " = " << c.written;
    EXPECT_EQ(r.rows[0][0], r.rows[1][0]) << c.column << " = " << c.written;
  }
  // an update stores as an insert does, and a value it would refuse is no error when no row is written
  run("UPDATE KOLVA_FIN.GUARDA SET A = :V WHERE ID = :ID", {{"V", 2.675}, {"ID", 1}});
  EXPECT_EQ(one("SELECT TO_CHAR(A) FROM KOLVA_FIN.GUARDA WHERE ID = 1").toString(), "2,68");
  EXPECT_EQ(error("UPDATE KOLVA_FIN.GUARDA SET N = :V WHERE ID = :ID", {{"V", "seis!!"}, {"ID", 1}}),
            tooLong + "\"N\" (actual: 6, maximum: 5)");
  // (the test server checks a bound text against its column before it looks for the rows)
  if (!kolvatest::kOnServer) {
    // No row has ID -1, so the text that is too long is not stored anywhere and must not raise an
    // error.
    EXPECT_EQ(run("UPDATE KOLVA_FIN.GUARDA SET N = :V WHERE ID = :ID", {{"V", "seis!!"}, {"ID", -1}}).rowsAffected, 0);
  }
  // a bind that is also compared sees the value as bound, not as its column would store it
  EXPECT_EQ(run("UPDATE KOLVA_FIN.GUARDA SET A = :V WHERE A = :V", {{"V", 2.675}}).rowsAffected, 0);
  // the same statement with its parameters given in another order each time
  const QString insert = "INSERT INTO KOLVA_FIN.GUARDA (ID, N, S) VALUES (:ID, :N, :S)";
  run(insert, {{"ID", 100}, {"N", "uno"}, {"S", "AAA"}});
  // The parameters come in another order than in the statement. If a prepared statement remembered
  // their places from the run before, N and S would change places here.
  run(insert, {{"ID", 101}, {"S", "BBB"}, {"N", "dos"}});
  run(insert, {{"S", "CCC"}, {"ID", 102}, {"N", "tre"}});
  run(insert, {{"ID", 103}, {"N", "cua"}, {"S", "DDD"}});
  // The 21 cases above used keys up to 42, so starting at 100 keeps their rows out.
  const ResultSet r = run("SELECT ID, N, S FROM KOLVA_FIN.GUARDA WHERE ID >= 100 ORDER BY ID");
  QStringList rows;
  for (const auto& row : r.rows) rows << row[0].toString() + " " + row[1].toString() + " " + row[2].toString();
  EXPECT_EQ(rows.join(", "), "100 uno AAA, 101 dos BBB, 102 tre CCC, 103 cua DDD");
}

// VARCHAR2(n) / CHAR(n): a longer text fails the whole statement with Oracle's message.
TEST_F(EngineTest, TextLongerThanItsColumnIsRefused) {
  run("CREATE TABLE KOLVA_FIN.CURTA (ID NUMBER(5) NOT NULL, NOME VARCHAR2(5), SIGLA CHAR(2), OBS CLOB)");
  // OBS is a CLOB and has no length of its own to exceed, so the longer text goes in.
  run("INSERT INTO KOLVA_FIN.CURTA VALUES (1, 'cinco', 'AB', 'livre de tamanho')");
  run("INSERT INTO KOLVA_FIN.CURTA (ID, NOME) VALUES (2, :N)", {{"N", QString::fromUtf8("ações")}});  // characters, not bytes
  const QString nome = "ORA-12899: value too large for column \"KOLVA_FIN\".\"CURTA\".\"NOME\" (actual: 6, maximum: 5)";
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.CURTA VALUES (3, 'seis!!', 'AB', NULL)"), nome);
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.CURTA (ID, NOME) VALUES (3, :N)", {{"N", "123456"}}), nome);
  EXPECT_EQ(error("UPDATE KOLVA_FIN.CURTA SET SIGLA = 'ABC' WHERE ID = 1"),
            "ORA-12899: value too large for column \"KOLVA_FIN\".\"CURTA\".\"SIGLA\" (actual: 3, maximum: 2)");
  // statement-level atomicity: one row too long takes back the rows written before it
  EXPECT_EQ(error("UPDATE KOLVA_FIN.CURTA SET NOME = SUBSTR(NOME, 1, 4) || 'xy' WHERE ID IN (1, 2)").left(9), "ORA-12899");
  // Row 1 is padded with nothing, stays at five characters and fits; row 2 gets one x and has six.
  // The failure thus comes after one row was written, and that row has to go as well.
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.CURTA (ID, NOME) SELECT ID + 10, NOME || LPAD('x', ID - 1, 'x') "
                  "FROM KOLVA_FIN.CURTA ORDER BY ID")
                .left(9),
            "ORA-12899");
  e->startTransaction();
  run("INSERT INTO KOLVA_FIN.CURTA (ID, NOME) VALUES (4, 'quat')");
  // Fails at length, while the row with ID 4 inserted before it in the transaction has to stay and
  // be committed.
  EXPECT_EQ(error("UPDATE KOLVA_FIN.CURTA SET NOME = NOME || '!!' WHERE ID >= 1").left(9), "ORA-12899");
  EXPECT_TRUE(e->inTransaction());
  e->commit();
  ResultSet r = run("SELECT ID, NOME, SIGLA FROM KOLVA_FIN.CURTA ORDER BY ID");
  // IDs 1, 2 and 4, with their first texts. Any row of the refused statements would show up here.
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[0][1].toString(), "cinco");
  EXPECT_EQ(r.rows[0][2].toString(), "AB");
  EXPECT_EQ(r.rows[1][1].toString(), QString::fromUtf8("ações"));
  EXPECT_EQ(r.rows[2][1].toString(), "quat");
  // a column added later is checked too; the user's own schema is named as such
  run("ALTER TABLE KOLVA_FIN.CURTA ADD (UF VARCHAR2(2))");
  EXPECT_EQ(error("UPDATE KOLVA_FIN.CURTA SET UF = 'SPX' WHERE ID = 1"),
            "ORA-12899: value too large for column \"KOLVA_FIN\".\"CURTA\".\"UF\" (actual: 3, maximum: 2)");
  run("CREATE TABLE PROPRIA (C VARCHAR2(1))");
  // The statement names no schema, and the message still has to give one: the session user's,
  // KOLVA.
  EXPECT_EQ(error("INSERT INTO PROPRIA VALUES ('ab')"),
            "ORA-12899: value too large for column \"KOLVA\".\"PROPRIA\".\"C\" (actual: 2, maximum: 1)");
}

// A key of one whole-number column is kept as the embedded database's row id: a NULL key, which
// SQLite would number, is refused as the server refuses it, by every way a row is written.
TEST_F(EngineTest, WholeNumberKeyRefusesNullAsTheServerDoes) {
  // D has a default and no value in the first insert below, so the 7 read at the end shows that
  // refusing NULL keys has not got in the way of ordinary defaults.
  run("CREATE TABLE KOLVA_FIN.CHAVE (ID NUMBER(10) PRIMARY KEY, N VARCHAR2(5), D NUMBER(5) DEFAULT 7)");
  run("CREATE TABLE KOLVA_FIN.CHAVE_DEF (ID NUMBER(10) DEFAULT 42, N VARCHAR2(5), CONSTRAINT PK_CHAVE_DEF PRIMARY KEY (ID))");
  run("INSERT INTO KOLVA_FIN.CHAVE (ID, N) VALUES (1, 'a')");
  const QString insertNull = "ORA-01400: cannot insert NULL into (\"KOLVA_FIN\".\"CHAVE\".\"ID\")";
  const QString updateNull = "ORA-01407: cannot update (\"KOLVA_FIN\".\"CHAVE\".\"ID\") to NULL";
  // The list covers the ways a key can be missing: left out, written as NULL, bound as NULL or as
  // an empty text, and coming from a query, for INSERT and for UPDATE. The last two entries are
  // keys that are present but wrong.
  struct Case {
    const char* sql;
    std::vector<BoundParam> binds;
    QString expected;
  } cases[] = {
      {"INSERT INTO KOLVA_FIN.CHAVE (N) VALUES ('b')", {}, insertNull},
      {"INSERT INTO KOLVA_FIN.CHAVE (ID, N) VALUES (NULL, 'b')", {}, insertNull},
      {"INSERT INTO KOLVA_FIN.CHAVE (ID, N) VALUES (:ID, :N)", {{"ID", Variant()}, {"N", "b"}}, insertNull},
      {"INSERT INTO KOLVA_FIN.CHAVE (ID, N) VALUES (:ID, :N)", {{"ID", ""}, {"N", "b"}}, insertNull},
      {"INSERT INTO KOLVA_FIN.CHAVE VALUES (NULL, 'b', 1)", {}, insertNull},
      {"INSERT INTO KOLVA_FIN.CHAVE (ID, N) SELECT NULL, 'b' FROM DUAL", {}, insertNull},
      {"INSERT INTO KOLVA_FIN.CHAVE (N) SELECT 'b' FROM DUAL", {}, insertNull},
      {"UPDATE KOLVA_FIN.CHAVE SET ID = NULL", {}, updateNull},
      {"UPDATE KOLVA_FIN.CHAVE SET ID = :ID", {{"ID", Variant()}}, updateNull},
      {"UPDATE KOLVA_FIN.CHAVE SET (ID, N) = (SELECT NULL, 'c' FROM DUAL)", {}, updateNull},
      {"INSERT INTO KOLVA_FIN.CHAVE (ID, N) VALUES ('x', 'b')", {}, "ORA-01722: invalid number"},
      {"INSERT INTO KOLVA_FIN.CHAVE (ID, N) VALUES (:ID, 'b')", {{"ID", 1}}, "ORA-00001: unique constraint (KOLVA_FIN.CHAVE.ID) violated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // Stays empty if the statement goes through, which matches none of the expected errors.
    QString got;
    try {
      e->execute(c.sql, c.binds);
    } catch (const rtl::EDatabaseError& x) {
      got = x.message();
    }
    EXPECT_EQ(got, c.expected);
  }
  // nothing of the refused writes stayed; what is whole or rounds to whole is written as before
  run("INSERT INTO KOLVA_FIN.CHAVE (ID, N) VALUES (2.5, 'b')");
  e->execute("INSERT INTO KOLVA_FIN.CHAVE (ID, N) VALUES (:ID, :N)", {{"ID", "4"}, {"N", "d"}});
  // Moves the row with key 1 to 11. Its other columns must go with it, as the 'a' and the 7 below
  // confirm.
  run("UPDATE KOLVA_FIN.CHAVE SET ID = ID + 10 WHERE ID = 1");
  ResultSet r = run("SELECT ID, N, D FROM KOLVA_FIN.CHAVE ORDER BY ID");
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[0][0].toInt(), 3);
  EXPECT_EQ(r.rows[1][0].toInt(), 4);
  EXPECT_EQ(r.rows[2][0].toInt(), 11);
  EXPECT_EQ(r.rows[2][1].toString(), "a");
  EXPECT_EQ(r.rows[2][2].toInt(), 7);
  EXPECT_EQ(r.columns[0].type, ColumnType::Integer);
  // a key left out takes its default
  run("INSERT INTO KOLVA_FIN.CHAVE_DEF (N) VALUES ('a')");
  // The query returns no row, so no row may be made out of the key's default either. A stray one
  // would fail here as a second 42.
  run("INSERT INTO KOLVA_FIN.CHAVE_DEF (N) SELECT 'b' FROM DUAL WHERE 1 = 0");
  EXPECT_EQ(run("SELECT ID FROM KOLVA_FIN.CHAVE_DEF").rows.at(0)[0].toInt(), 42);
  // The default gives 42 again, which the first insert has already used. The constraint has a name
  // here, so the message gives that and not the column.
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.CHAVE_DEF (N) VALUES ('b')"),
            "ORA-00001: unique constraint (KOLVA_FIN.PK_CHAVE_DEF) violated");
}

// The embedded database keeps such a key as the table's row id, with no index of its own; a table
// of a file made before, whose key has an index of its own, keeps working as it was.
TEST_F(EngineTest, WholeNumberKeyIsTheRowIdAndOlderTablesKeepTheirForm) {
  if (kolvatest::kOnServer) GTEST_SKIP() << "the embedded database's own storage";
  sqlite3* h = e->handle();
  // The three tables differ in what their keys allow: one whole-number column of 10 digits can be
  // the row id, a pair of columns cannot, and 20 digits are more than SQLite's 64-bit row id
  // holds.
  run("CREATE TABLE KOLVA_FIN.CHAVE (ID NUMBER(10) PRIMARY KEY, N VARCHAR2(5))");
  run("CREATE TABLE KOLVA_FIN.DUPLA (A NUMBER(10), B NUMBER(10), CONSTRAINT PK_DUPLA PRIMARY KEY (A, B))");
  run("CREATE TABLE KOLVA_FIN.LARGA (ID NUMBER(20) PRIMARY KEY)");
  // Asks SQLite directly, past the engine's translation, and hides the fixture's count() within
  // this test. If the statement cannot be prepared, the step on a null statement fails and the
  // result is -1, which no expectation accepts.
  auto count = [&](const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &s, nullptr);
    long long n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    return n;
  };
  // The engine keeps schema and table together as one SQLite table name with a dot in it, so that
  // is the name to look for in the catalog.
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'KOLVA_FIN.CHAVE'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'KOLVA_FIN.DUPLA'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'KOLVA_FIN.LARGA'"), 1);
  // a table as files made before keep it
  ASSERT_EQ(sqlite3_exec(h,
                         "CREATE TABLE \"KOLVA_FIN.VELHA\" (\"ID\" NUMBER(10) PRIMARY KEY, \"N\" VARCHAR2(5));"
                         "INSERT INTO \"__KOLVA_COLUMNS\" VALUES ('KOLVA_FIN.VELHA', 'ID', 'NUMBER', 10, 0, 0, 1), "
                         "('KOLVA_FIN.VELHA', 'N', 'VARCHAR2', 0, -1, 5, 2);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  e->execute("CREATE INDEX KOLVA_FIN.IX_VELHA ON KOLVA_FIN.VELHA (N)", {});
  run("INSERT INTO KOLVA_FIN.VELHA (ID, N) VALUES (5, 'a')");
  // The key changes from 5 to 6, so the separate key index and the index on N must both follow.
  // The duplicate below is looked for in the first, and the last query searches by N.
  run("UPDATE KOLVA_FIN.VELHA SET ID = 6 WHERE ID = 5");
  EXPECT_EQ(error("INSERT INTO KOLVA_FIN.VELHA (ID, N) VALUES (6, 'b')"),
            "ORA-00001: unique constraint (KOLVA_FIN.VELHA.ID) violated");
  EXPECT_EQ(run("SELECT ID FROM KOLVA_FIN.VELHA WHERE N = 'a'").rows.at(0)[0].toInt(), 6);
}
