// The engine on a PostgreSQL server: the library's Oracle SQL run on a database of the test's own.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QUrl>
#include <unistd.h>

#include "platform/db/database.h"
#include "platform/db/engine.h"
#include "platform/db/pg/pg_engine.h"
#include "platform/db/pg/pg_translate.h"
#include "platform/db/query.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/pg_test_db.h"
#include "tests/common/engine_calls.h"

using db::BoundParam;
using db::ColumnType;
using db::ResultSet;
using rtl::Variant;

namespace {

class PgEngineTest : public ::testing::Test, protected kolvatest::EngineCalls {
 protected:
  void SetUp() override {
    KOLVA_REQUIRE_POSTGRESQL();
    base = std::make_unique<kolvatest::PgTestDatabase>();
    e = db::OpenEngine(base->uri());
  }
  void TearDown() override {
    e.reset();
    base.reset();
  }

  void contracts() {
    run("CREATE TABLE KOLVA_FIN.CONTRATO (ID_CONTRATO NUMBER(10) NOT NULL, DESCRICAO VARCHAR2(40), "
        "VALOR NUMBER(15,2), DATA DATE, CODIGO VARCHAR2(10), CONSTRAINT PK_CONTRATO PRIMARY KEY (ID_CONTRATO))");
    run("INSERT INTO KOLVA_FIN.CONTRATO VALUES (1, 'um', 10, TO_DATE('01/12/2026', 'DD/MM/YYYY'), '007')");
    run("INSERT INTO KOLVA_FIN.CONTRATO VALUES (2, 'dois', 20, TO_DATE('02/12/2026', 'DD/MM/YYYY'), 'A2')");
    run("INSERT INTO KOLVA_FIN.CONTRATO VALUES (3, 'tres', 30.25, TO_DATE('03/12/2026', 'DD/MM/YYYY'), NULL)");
  }

  std::unique_ptr<kolvatest::PgTestDatabase> base;
};

TEST_F(PgEngineTest, ColumnsComeBackNamedAndTypedAsOracleGivesThem) {
  contracts();
  ResultSet r = run(
      "select c.id_contrato, descricao, valor, data, data + 1 amanha, nvl(valor, 0), c.descricao \"Descrição\", "
      "count(*) over () from Kolva_Fin.Contrato c where id_contrato = 3");
  ASSERT_EQ(r.rows.size(), 1u);
  QStringList names;
  for (auto& c : r.columns) names << c.name;
  EXPECT_EQ(names.join('|'), QString::fromUtf8("ID_CONTRATO|DESCRICAO|VALOR|DATA|AMANHA|NVL(VALOR,0)|Descrição|COUNT(*)OVER()"));
  EXPECT_EQ(r.columns[0].type, ColumnType::Integer);
  EXPECT_EQ(r.columns[1].type, ColumnType::String);
  EXPECT_EQ(r.columns[1].size, 40);
  EXPECT_EQ(r.columns[2].type, ColumnType::Float);
  EXPECT_EQ(r.columns[2].precision, 15);
  EXPECT_EQ(r.columns[2].scale, 2);
  EXPECT_EQ(r.columns[3].type, ColumnType::DateTime);
  EXPECT_EQ(r.columns[4].type, ColumnType::DateTime);
  EXPECT_EQ(r.rows[0][0].toInt(), 3);
  EXPECT_DOUBLE_EQ(r.rows[0][2].toFloat(), 30.25);
  EXPECT_DOUBLE_EQ(r.rows[0][3].toDateTime(), rtl::EncodeDate(2026, 12, 3));
  EXPECT_DOUBLE_EQ(r.rows[0][4].toDateTime(), rtl::EncodeDate(2026, 12, 4));
  // a number literal and LENGTH are a NUMBER without a precision (a float field, into which a window
  // may write cents), a count a whole number, as the embedded engine types them
  ResultSet z = run("SELECT 0 ZERO, LENGTH(DESCRICAO) L, COUNT(*) N FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 3 GROUP BY DESCRICAO");
  ASSERT_EQ(z.columns.size(), 3u);
  EXPECT_EQ(z.columns[0].type, ColumnType::Float);
  EXPECT_EQ(z.columns[1].type, ColumnType::Float);
  EXPECT_EQ(z.columns[2].type, ColumnType::Integer);
  EXPECT_EQ(z.rows.at(0)[1].toInt(), 4);
}

// The dictionary views give a table's columns as the embedded engine's views give them.
// A number a double does not hold reaches the caller as the text of the number (decimal comma), as on
// the embedded engine, and binds back whole; others stay doubles and integers.
TEST_F(PgEngineTest, NumbersBeyondADoubleReachTheCallerWhole) {
  run("CREATE TABLE KOLVA_FIN.X (ID NUMBER(5), V NUMBER, W NUMBER(38,10), N NUMBER(20,0))");
  run("INSERT INTO KOLVA_FIN.X VALUES (1, 0.1, 1234567890.1234567891, 18446744073709551617)");
  run("INSERT INTO KOLVA_FIN.X VALUES (2, 12345678901234567890.25, 2.5, 42)");
  ResultSet r = run("SELECT V, W, N FROM KOLVA_FIN.X ORDER BY ID");
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0][0].toFloat(), 0.1);
  EXPECT_EQ(r.rows[0][1].toString().toStdString(), "1234567890,1234567891");
  EXPECT_EQ(r.rows[0][2].toString().toStdString(), "18446744073709551617");
  EXPECT_EQ(r.columns[2].type, ColumnType::Integer);
  EXPECT_EQ(r.rows[1][0].toString().toStdString(), "12345678901234567890,25");
  EXPECT_EQ(r.rows[1][1].toFloat(), 2.5);
  EXPECT_EQ(r.rows[1][2].toInt(), 42);
  EXPECT_EQ(run("SELECT ID FROM KOLVA_FIN.X WHERE N = :N", {{"N", r.rows[0][2]}}).rows.at(0).at(0).toInt(), 1);
}

TEST_F(PgEngineTest, TheDictionaryViewsDescribeTablesAsOnTheEmbeddedEngine) {
  auto embedded = db::OpenEngine(QStringLiteral(":memory:"));
  const QString ddl = QStringLiteral("CREATE TABLE KOLVA_FIN.MODALIDADE (CODIGO NUMBER(10) NOT NULL, NOME VARCHAR2(30), "
                                     "VALOR NUMBER(15,2), DATA DATE, CONSTRAINT PK_MODALIDADE PRIMARY KEY (CODIGO))");
  const QString sql = QStringLiteral(
      "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, COLUMN_ID FROM %1 "
      "WHERE OWNER = 'KOLVA_FIN' AND TABLE_NAME = 'MODALIDADE' ORDER BY COLUMN_ID");
  run(ddl);
  embedded->execute(ddl, {});
  for (const char* view : {"ALL_TAB_COLUMNS", "SYS.ALL_TAB_COLUMNS"}) {
    SCOPED_TRACE(view);
    const auto here = embedded->execute(sql.arg(QLatin1String(view)), {}), there = run(sql.arg(QLatin1String(view)));
    ASSERT_EQ(there.rows.size(), 4u);
    ASSERT_EQ(here.rows.size(), there.rows.size());
    for (size_t i = 0; i < here.rows.size(); ++i)
      for (size_t c = 0; c < here.rows[i].size(); ++c)
        EXPECT_EQ(here.rows[i][c].isNull() ? QStringLiteral("<null>") : here.rows[i][c].toString(),
                  there.rows[i][c].isNull() ? QStringLiteral("<null>") : there.rows[i][c].toString())
            << "row " << i << ", column " << c;
  }
  EXPECT_EQ(one("SELECT COUNT(*) FROM ALL_USERS WHERE USERNAME = 'KOLVA_FIN'").toInt(), 1);
}

// Oracle's meanings that the server gives otherwise, one expression each.
TEST_F(PgEngineTest, OracleSemanticsOfExpressions) {
  contracts();
  struct Case {
    const char* sql;
    const char* expected;  // the value as text; "<null>" for NULL
  };
  const Case cases[] = {
      {"SELECT 'a' || NULL || 'b' FROM DUAL", "ab"},
      {"SELECT NULL || '' FROM DUAL", "<null>"},
      {"SELECT NVL('', 'vazio') FROM DUAL", "vazio"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE CODIGO = ''", "0"},
      {"SELECT 7 / 2 FROM DUAL", "3,5"},
      {"SELECT DECODE(12, 0, '01', 12) FROM DUAL", "12"},
      {"SELECT DECODE(NULL, NULL, 'nulo', 'outro') FROM DUAL", "nulo"},
      {"SELECT DECODE(ID_CONTRATO, 1, 'um', 2, 'dois', 'outro') FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 3", "outro"},
      {"SELECT CASE WHEN CODIGO = 7 THEN 1 ELSE 0 END FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1", "1"},
      {"SELECT TO_CHAR(DATA + 30, 'DD/MM/YYYY') FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 2", "01/01/2027"},
      {"SELECT MAX(DATA) - MIN(DATA) FROM KOLVA_FIN.CONTRATO", "2"},
      {"SELECT TO_CHAR(DATA + 0.5, 'DD/MM/YYYY HH24:MI') FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1", "01/12/2026 12:00"},
      {"SELECT TO_CHAR(ADD_MONTHS(TO_DATE('31/01/2026', 'DD/MM/YYYY'), 1), 'DD/MM/YYYY') FROM DUAL", "28/02/2026"},
      {"SELECT 'Valor ' || VALOR FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 3", "Valor 30,25"},
      {"SELECT 'Dia ' || DATA FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 3", "Dia 03/12/2026"},
      {"SELECT NVL2(CODIGO, 'tem', 'falta') FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 3", "falta"},
      {"SELECT q'[it's]' FROM DUAL", "it's"},
      {"SELECT COUNT(*) FROM (SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO MINUS SELECT 2 FROM DUAL)", "2"},
      {"SELECT UPPER(VALOR) FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 3", "30,25"},
      {"SELECT COUNT(*) FROM (SELECT ID_CONTRATO, DATA FROM KOLVA_FIN.CONTRATO) X WHERE UPPER(X.ID_CONTRATO) LIKE '%2%'", "1"},
      {"SELECT LOWER(DATA) FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 3", "03/12/2026"},
  };
  for (const Case& c : cases) {
    QString got;
    try {
      Variant v = one(c.sql);
      got = v.isNull() ? QStringLiteral("<null>") : v.toString();
    } catch (const rtl::EDatabaseError& x) {
      got = x.message();
    }
    EXPECT_EQ(got.toStdString(), c.expected) << c.sql;
  }
}

TEST_F(PgEngineTest, RownumOuterJoinsAndSequences) {
  contracts();
  run("CREATE TABLE KOLVA_FIN.PARCELA (ID_CONTRATO NUMBER(10), NUMERO NUMBER(3), VALOR NUMBER(15,2))");
  run("INSERT INTO KOLVA_FIN.PARCELA VALUES (1, 1, 5)");
  run("INSERT INTO KOLVA_FIN.PARCELA VALUES (1, 2, 5)");
  EXPECT_EQ(one("SELECT COUNT(*) FROM (SELECT * FROM KOLVA_FIN.CONTRATO WHERE ROWNUM <= 2)").toInt(), 2);
  EXPECT_EQ(one("SELECT COUNT(*) FROM (SELECT * FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO > 1 AND ROWNUM = 1)").toInt(), 1);
  EXPECT_EQ(run("SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO WHERE ROWNUM < :N", {{"N", Variant(int64_t(3))}}).rows.size(), 2u);
  // ROWNUM = :N is the first row when N is 1, else no row
  EXPECT_EQ(run("SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO WHERE ROWNUM = :N", {{"N", Variant(int64_t(1))}}).rows.size(), 1u);
  EXPECT_EQ(run("SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO WHERE ROWNUM = :N", {{"N", Variant(int64_t(2))}}).rows.size(), 0u);
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE ROWNUM <= 2").toInt(), 2);  // the first two rows, counted
  // the contracts without instalments come with NULLs; a condition on the outer table stays in the join
  ResultSet r = run(
      "SELECT C.ID_CONTRATO, P.NUMERO FROM KOLVA_FIN.CONTRATO C, KOLVA_FIN.PARCELA P "
      "WHERE P.ID_CONTRATO (+) = C.ID_CONTRATO AND P.NUMERO (+) = 2 ORDER BY C.ID_CONTRATO");
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[0][1].toInt(), 2);
  EXPECT_TRUE(r.rows[1][1].isNull());
  EXPECT_TRUE(r.rows[2][1].isNull());
  // (+) on a column inside an expression; what Oracle itself refuses, in its words
  r = run("SELECT C.ID_CONTRATO, P.NUMERO FROM KOLVA_FIN.CONTRATO C, KOLVA_FIN.PARCELA P "
          "WHERE P.ID_CONTRATO (+) = C.ID_CONTRATO AND NVL(P.NUMERO (+), 0) + 1 = 3 ORDER BY C.ID_CONTRATO");
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[0][1].toInt(), 2);
  EXPECT_TRUE(r.rows[1][1].isNull());
  EXPECT_EQ(error("SELECT 1 FROM KOLVA_FIN.CONTRATO C, KOLVA_FIN.PARCELA P WHERE P.ID_CONTRATO (+) = C.ID_CONTRATO (+)").left(9),
            "ORA-01468");
  EXPECT_EQ(error("SELECT 1 FROM KOLVA_FIN.CONTRATO C, KOLVA_FIN.PARCELA P WHERE P.NUMERO (+) IN (1, 2)").left(9), "ORA-01719");
  EXPECT_EQ(error("SELECT 1 FROM KOLVA_FIN.CONTRATO C, KOLVA_FIN.PARCELA P WHERE (P.NUMERO (+) = 1 OR P.NUMERO (+) = 2) "
                  "AND P.ID_CONTRATO (+) = C.ID_CONTRATO").left(9),
            "ORA-01719");
  EXPECT_EQ(error("SELECT 1 FROM KOLVA_FIN.CONTRATO C, KOLVA_FIN.PARCELA P WHERE P.ID_CONTRATO (+) = C.ID_CONTRATO "
                  "AND C.ID_CONTRATO (+) = P.ID_CONTRATO").left(9),
            "ORA-01416");
  EXPECT_EQ(error("SELECT (SELECT COUNT(*) FROM KOLVA_FIN.PARCELA P, KOLVA_FIN.PARCELA Q WHERE Q.NUMERO = P.NUMERO "
                  "AND P.ID_CONTRATO = C.ID_CONTRATO (+)) FROM KOLVA_FIN.CONTRATO C").left(9),
            "ORA-01705");
  run("CREATE SEQUENCE KOLVA_FIN.SQ_CONTRATO START WITH 10 INCREMENT BY 1 NOCACHE NOCYCLE");
  EXPECT_EQ(one("SELECT KOLVA_FIN.SQ_CONTRATO.NEXTVAL FROM DUAL").toInt(), 10);
  run("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, DESCRICAO) VALUES (KOLVA_FIN.SQ_CONTRATO.NEXTVAL, 'novo')");
  EXPECT_EQ(one("SELECT KOLVA_FIN.SQ_CONTRATO.CURRVAL FROM DUAL").toInt(), 11);
  // a number handed out inside a transaction that went back is not handed out again
  e->startTransaction();
  EXPECT_EQ(one("SELECT KOLVA_FIN.SQ_CONTRATO.NEXTVAL FROM DUAL").toInt(), 12);
  e->rollback();
  EXPECT_EQ(one("SELECT KOLVA_FIN.SQ_CONTRATO.NEXTVAL FROM DUAL").toInt(), 13);
}

// The constructs the embedded engine refuses run on the server: MERGE (its WHERE and the store step
// of what it writes), RETURNING ... INTO (one row; more is refused and leaves nothing) and
// hierarchical queries (depth first, LEVEL, a loop in the data refused).
TEST_F(PgEngineTest, MergeReturningIntoAndConnectBy) {
  contracts();
  run("CREATE TABLE KOLVA_FIN.CONTA (ID NUMBER(5) PRIMARY KEY, PAI NUMBER(5), NOME VARCHAR2(6), SALDO NUMBER(9,2))");
  for (const char* row : {"(1, NULL, 'ativo', 0)", "(3, 1, 'banco', 0)", "(2, 1, 'caixa', 0)", "(4, 2, 'fundo', 0)", "(5, NULL, 'passiv', 0)"})
    run(QString("INSERT INTO KOLVA_FIN.CONTA VALUES ") + row);
  const char* merge =
      "MERGE INTO KOLVA_FIN.CONTA C USING (SELECT 2 ID, '10,5' SALDO FROM DUAL UNION ALL SELECT 6, '7,25' FROM DUAL) S "
      "ON (C.ID = S.ID) WHEN MATCHED THEN UPDATE SET C.SALDO = S.SALDO WHERE C.NOME = 'caixa' "
      "WHEN NOT MATCHED THEN INSERT (C.ID, C.PAI, C.NOME, C.SALDO) VALUES (S.ID, 5, 'novo', S.SALDO)";
  EXPECT_EQ(run(merge).rowsAffected, 2);
  EXPECT_DOUBLE_EQ(one("SELECT SALDO FROM KOLVA_FIN.CONTA WHERE ID = 2").toFloat(), 10.5);
  EXPECT_EQ(one("SELECT NOME || ' ' || TO_CHAR(SALDO) FROM KOLVA_FIN.CONTA WHERE ID = 6").toString(), "novo 7,25");
  // the WHERE of the update holds for no row: nothing changes
  EXPECT_EQ(run("MERGE INTO KOLVA_FIN.CONTA C USING DUAL ON (C.ID = 3) WHEN MATCHED THEN UPDATE SET SALDO = 1 WHERE C.PAI = 9").rowsAffected, 0);
  EXPECT_EQ(error("MERGE INTO KOLVA_FIN.CONTA C USING DUAL ON (C.ID = 3) WHEN MATCHED THEN UPDATE SET NOME = 'comprido'"),
            "ORA-12899: value too large for column \"KOLVA_FIN\".\"CONTA\".\"NOME\" (actual: 8, maximum: 6)");
  // DELETE WHERE reads the new values: the row updated to 1 stays
  EXPECT_EQ(run("MERGE INTO KOLVA_FIN.CONTA C USING DUAL ON (C.ID = 3) WHEN MATCHED THEN UPDATE SET SALDO = 1 DELETE WHERE SALDO > 5")
                .rowsAffected,
            1);
  EXPECT_DOUBLE_EQ(one("SELECT SALDO FROM KOLVA_FIN.CONTA WHERE ID = 3").toFloat(), 1);

  ResultSet r = run("UPDATE KOLVA_FIN.CONTA SET SALDO = SALDO + 1 WHERE ID = 2 RETURNING SALDO, NOME INTO :S, :N",
                    {{"S", Variant(), BoundParam::Dir::Out}, {"N", Variant(), BoundParam::Dir::Out}});
  ASSERT_EQ(r.outParams.size(), 2u);
  EXPECT_DOUBLE_EQ(r.outParams[0].value.toFloat(), 11.5);
  EXPECT_EQ(r.outParams[1].value.toString(), "caixa");
  r = run("INSERT INTO KOLVA_FIN.CONTA (ID, NOME) VALUES (7, 'sete') RETURNING ID INTO :ID", {{"ID", Variant(), BoundParam::Dir::Out}});
  EXPECT_EQ(r.outParams.at(0).value.toInt(), 7);
  r = run("DELETE KOLVA_FIN.CONTA WHERE ID = 99 RETURNING NOME INTO :N", {{"N", Variant("x"), BoundParam::Dir::Out}});
  EXPECT_TRUE(r.outParams.at(0).value.isNull());
  EXPECT_EQ(error("UPDATE KOLVA_FIN.CONTA SET SALDO = 0 RETURNING ID INTO :ID", {{"ID", Variant(), BoundParam::Dir::Out}}).left(9),
            "ORA-01422");
  EXPECT_DOUBLE_EQ(one("SELECT SALDO FROM KOLVA_FIN.CONTA WHERE ID = 2").toFloat(), 11.5);  // nothing of it stayed
  e->startTransaction();
  EXPECT_EQ(error("UPDATE KOLVA_FIN.CONTA SET SALDO = 0 RETURNING ID INTO :ID", {{"ID", Variant(), BoundParam::Dir::Out}}).left(9),
            "ORA-01422");
  EXPECT_TRUE(e->inTransaction());
  e->rollback();
  EXPECT_EQ(error("UPDATE KOLVA_FIN.CONTA SET SALDO = 0 WHERE ID = 1 RETURNING ID INTO :FALTA"), "ORA-01008: not all variables bound (:FALTA)");

  auto rows = [&](const QString& sql) {
    QStringList out;
    for (const auto& row : run(sql).rows) {
      QStringList cells;
      for (const auto& v : row) cells << (v.isNull() ? QStringLiteral("null") : v.toString());
      out << cells.join('|');
    }
    return out.join(';');
  };
  EXPECT_EQ(rows("SELECT LEVEL, C.NOME FROM KOLVA_FIN.CONTA C START WITH C.PAI IS NULL CONNECT BY PRIOR C.ID = C.PAI"),
            "1|ativo;2|caixa;3|fundo;2|banco;1|passiv;2|novo;1|sete");
  EXPECT_EQ(rows("SELECT LPAD(' ', 2 * (LEVEL - 1)) || NOME FROM KOLVA_FIN.CONTA WHERE LEVEL > 1 START WITH ID = 1 "
                 "CONNECT BY PAI = PRIOR ID ORDER BY NOME"),
            "  banco;  caixa;    fundo");
  EXPECT_EQ(rows("SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 3"), "1;2;3");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM KOLVA_FIN.CONTA CONNECT BY PRIOR ID = PAI AND LEVEL <= 2"), "11");
  EXPECT_EQ(run("SELECT NOME FROM KOLVA_FIN.CONTA START WITH ID = :R CONNECT BY PRIOR ID = PAI", {{"R", 2}}).rows.size(), 2u);
  run("UPDATE KOLVA_FIN.CONTA SET PAI = 4 WHERE ID = 1");
  EXPECT_EQ(error("SELECT NOME FROM KOLVA_FIN.CONTA START WITH ID = 1 CONNECT BY PRIOR ID = PAI"),
            "ORA-01436: CONNECT BY loop in user data");
}

TEST_F(PgEngineTest, ErrorsComeInOracleWords) {
  contracts();
  struct Case {
    const char* sql;
    const char* starts;
  };
  const Case cases[] = {
      {"INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO) VALUES (1)", "ORA-00001: unique constraint (KOLVA_FIN.PK_CONTRATO) violated"},
      {"INSERT INTO KOLVA_FIN.CONTRATO (DESCRICAO) VALUES ('x')",
       "ORA-01400: cannot insert NULL into (\"KOLVA_FIN\".\"CONTRATO\".\"ID_CONTRATO\")"},
      {"UPDATE KOLVA_FIN.CONTRATO SET ID_CONTRATO = NULL WHERE ID_CONTRATO = 1",
       "ORA-01407: cannot update (\"KOLVA_FIN\".\"CONTRATO\".\"ID_CONTRATO\") to NULL"},
      {"SELECT * FROM KOLVA_FIN.NADA", "ORA-00942"},
      {"SELECT NADA FROM KOLVA_FIN.CONTRATO", "ORA-00904"},
      {"SELECT 1 / 0 FROM DUAL", "ORA-01476"},
      {"SELECT (SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO) FROM DUAL", "ORA-01427"},
      {"SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = :FALTA", "ORA-01008: not all variables bound (:FALTA)"},
      {"INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, DESCRICAO) VALUES (9, RPAD('x', 41, 'x'))", "ORA-12899"},
      {"SELECT TO_NUMBER('abc') FROM DUAL", "ORA-01722"},
      {"ROLLBACK TO SAVEPOINT FORA", "ORA-01086"},
  };
  for (const Case& c : cases) EXPECT_TRUE(error(c.sql).startsWith(c.starts)) << c.sql << "\n got: " << error(c.sql).toStdString();
}

// Every statement and block is atomic, also inside an open transaction (the server would otherwise
// refuse everything after a failed statement until the transaction ends).
TEST_F(PgEngineTest, StatementsAndBlocksAreAtomicInsideATransaction) {
  contracts();
  e->startTransaction();
  EXPECT_TRUE(e->inTransaction());
  run("UPDATE KOLVA_FIN.CONTRATO SET VALOR = 11 WHERE ID_CONTRATO = 1");
  EXPECT_TRUE(error("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO) SELECT ID_CONTRATO + 2 FROM KOLVA_FIN.CONTRATO").startsWith("ORA-00001"));
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 3);
  EXPECT_TRUE(error("BEGIN UPDATE KOLVA_FIN.CONTRATO SET VALOR = 99; INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO) VALUES (2); END;")
                  .startsWith("ORA-00001"));
  EXPECT_EQ(one("SELECT VALOR FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 2").toFloat(), 20);
  // a handler takes the failure, and the block goes on
  ResultSet b = run(
      "DECLARE V NUMBER; BEGIN INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO) VALUES (1); "
      "EXCEPTION WHEN DUP_VAL_ON_INDEX THEN UPDATE KOLVA_FIN.CONTRATO SET VALOR = :NOVO WHERE ID_CONTRATO = 1; END;",
      {{"NOVO", Variant(12.5)}});
  e->commit();
  EXPECT_FALSE(e->inTransaction());
  EXPECT_DOUBLE_EQ(one("SELECT VALOR FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1").toFloat(), 12.5);
  // a savepoint of the caller's own
  e->startTransaction();
  run("DELETE FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 3");
  run("SAVEPOINT ANTES");
  run("DELETE FROM KOLVA_FIN.CONTRATO");
  run("ROLLBACK TO SAVEPOINT ANTES");
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 2);
  // DDL commits what came before
  run("CREATE TABLE KOLVA_FIN.OUTRA (X NUMBER)");
  EXPECT_FALSE(e->inTransaction());
  e->rollback();
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 2);
}

// A transaction's BEGIN travels with its first statement: a transaction that sends nothing costs no
// round trip, and a first statement that fails leaves the server with no transaction open (another
// desk sees this one idle) while the caller's transaction goes on, as after any failed statement.
TEST_F(PgEngineTest, ATransactionsBeginGoesWithItsFirstStatement) {
  contracts();
  auto other = db::OpenEngine(base->uri());
  const auto idleInTransaction = [&] {
    return db::pg::QueryServer(*other, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                                      "AND state LIKE 'idle in transaction%'"))
        .rows.at(0).at(0).toInt();
  };
  const QString update = QStringLiteral("UPDATE KOLVA_FIN.CONTRATO SET DESCRICAO = :D WHERE ID_CONTRATO = 1");
  run(update, {{"D", Variant(QStringLiteral("um"))}});   // (the statement prepared, its table known)
  uint64_t trips = db::pg::ServerRequests(*e);
  e->startTransaction();
  EXPECT_TRUE(e->inTransaction());
  e->commit();
  e->startTransaction();
  e->rollback();
  EXPECT_FALSE(e->inTransaction());
  EXPECT_EQ(db::pg::ServerRequests(*e) - trips, 0u);
  // the first statement that fails: its error as ever, nothing open on the server, the transaction
  // still the caller's, and what follows in it written or taken back with it
  e->startTransaction();
  EXPECT_TRUE(error("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, DESCRICAO) VALUES (1, 'repetido')").startsWith("ORA-00001"));
  EXPECT_TRUE(e->inTransaction());
  EXPECT_EQ(idleInTransaction(), 0);
  trips = db::pg::ServerRequests(*e);
  run(update, {{"D", Variant(QStringLiteral("desfeito"))}});
  EXPECT_EQ(db::pg::ServerRequests(*e) - trips, 1u);   // BEGIN with the statement, no savepoint
  EXPECT_EQ(idleInTransaction(), 1);
  run("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, DESCRICAO) VALUES (4, 'quatro')");
  e->rollback();
  EXPECT_EQ(one("SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1").toString(), QStringLiteral("um"));
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 3);
  e->startTransaction();
  EXPECT_TRUE(error("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO) VALUES (2)").startsWith("ORA-00001"));
  run(update, {{"D", Variant(QStringLiteral("gravado"))}});
  e->commit();
  EXPECT_EQ(idleInTransaction(), 0);
  EXPECT_EQ(one("SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1").toString(), QStringLiteral("gravado"));
  // a block of its own transaction: its BEGIN with its first statement, its COMMIT after; a block
  // whose first statement fails leaves nothing open either, and one inside the caller's transaction
  // takes back only its own work
  const QString block = QStringLiteral("BEGIN UPDATE KOLVA_FIN.CONTRATO SET VALOR = :V WHERE ID_CONTRATO = 2; END;");
  run(block, {{"V", Variant(21)}});
  trips = db::pg::ServerRequests(*e);
  run(block, {{"V", Variant(22)}});
  EXPECT_EQ(db::pg::ServerRequests(*e) - trips, 2u);
  EXPECT_TRUE(error("BEGIN INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO) VALUES (3); END;").startsWith("ORA-00001"));
  EXPECT_FALSE(e->inTransaction());
  EXPECT_EQ(idleInTransaction(), 0);
  e->startTransaction();
  EXPECT_TRUE(error("BEGIN UPDATE KOLVA_FIN.CONTRATO SET VALOR = 0; INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO) VALUES (3); END;")
                  .startsWith("ORA-00001"));
  run(block, {{"V", Variant(23)}});
  e->commit();
  EXPECT_EQ(one("SELECT SUM(VALOR) FROM KOLVA_FIN.CONTRATO").toFloat(), 10 + 23 + 30.25);
}

// Two desks on one database: a row written by one desk's open transaction blocks that row only; the
// second desk waits up to the lock timeout, then gets ORA-00054.
TEST_F(PgEngineTest, AnOpenTransactionBlocksOnlyTheRowsItWrote) {
  contracts();
  qputenv("KOLVA_LOCK_TIMEOUT", "1");
  auto other = db::OpenEngine(base->uri());
  qunsetenv("KOLVA_LOCK_TIMEOUT");
  e->startTransaction();
  run("UPDATE KOLVA_FIN.CONTRATO SET VALOR = 1 WHERE ID_CONTRATO = 1");
  other->startTransaction();
  other->execute("UPDATE KOLVA_FIN.CONTRATO SET VALOR = 2 WHERE ID_CONTRATO = 2", {});
  QString why;
  try {
    other->execute("UPDATE KOLVA_FIN.CONTRATO SET VALOR = 3 WHERE ID_CONTRATO = 1", {});
  } catch (const rtl::EDatabaseError& x) {
    why = x.message();
  }
  EXPECT_TRUE(why.startsWith("ORA-00054")) << why.toStdString();
  // the failed statement went back alone: the desk's own earlier write stays and commits
  EXPECT_TRUE(other->inTransaction());
  other->commit();
  e->commit();
  EXPECT_EQ(one("SELECT VALOR FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1").toFloat(), 1);
  EXPECT_EQ(one("SELECT VALOR FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 2").toFloat(), 2);
}

// SELECT ... FOR UPDATE as Oracle words it: OF the columns of the tables to lock, NOWAIT, WAIT n (the
// statement's own timeout, whatever the session's), SKIP LOCKED.
TEST_F(PgEngineTest, SelectForUpdateLocksWaitsAndSkipsAsOracleSays) {
  contracts();
  run("CREATE TABLE KOLVA_FIN.PARCELA (ID_CONTRATO NUMBER(10), NUMERO NUMBER(3))");
  run("INSERT INTO KOLVA_FIN.PARCELA VALUES (1, 1)");
  run("CREATE TABLE KOLVA_FIN.CONTA (ID NUMBER(5), PAI NUMBER(5))");
  for (const char* row : {"1, NULL", "2, 1", "3, NULL", "4, 3"}) run(QStringLiteral("INSERT INTO KOLVA_FIN.CONTA VALUES (%1)").arg(row));
  qputenv("KOLVA_LOCK_TIMEOUT", "3");
  auto other = db::OpenEngine(base->uri());   // the session's timeout: 3 s
  qunsetenv("KOLVA_LOCK_TIMEOUT");
  e->startTransaction();
  run("UPDATE KOLVA_FIN.CONTRATO SET VALOR = 1 WHERE ID_CONTRATO = 1");
  auto locked = [&](const char* sql) {
    QString why;
    try {
      other->startTransaction();
      other->execute(QString::fromUtf8(sql), {});
    } catch (const rtl::EDatabaseError& x) {
      why = x.message();
    }
    other->rollback();
    return why;
  };
  QElapsedTimer clock;
  clock.start();
  const QString waited = locked("SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1 FOR UPDATE WAIT 1");
  EXPECT_TRUE(waited.startsWith("ORA-00054") && waited.contains("waited 1 s")) << waited.toStdString();
  EXPECT_LT(clock.elapsed(), 2500);
  EXPECT_TRUE(locked("SELECT 1 FROM KOLVA_FIN.CONTRATO C WHERE C.ID_CONTRATO = 1 FOR UPDATE NOWAIT").startsWith("ORA-00054"));
  EXPECT_TRUE(locked("SELECT 1 FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1 FOR UPDATE WAIT 0").startsWith("ORA-00054"));
  // OF a column of the instalments only: the locked contract row is not asked for
  const char* join = "SELECT P.NUMERO FROM KOLVA_FIN.CONTRATO C, KOLVA_FIN.PARCELA P WHERE P.ID_CONTRATO = C.ID_CONTRATO ";
  for (const char* of : {"FOR UPDATE OF P.NUMERO NOWAIT", "FOR UPDATE OF NUMERO NOWAIT"})
    EXPECT_EQ(locked((std::string(join) + of).c_str()), QString()) << of;
  EXPECT_TRUE(locked((std::string(join) + "FOR UPDATE OF C.VALOR, NUMERO NOWAIT").c_str()).startsWith("ORA-00054"));
  EXPECT_TRUE(locked((std::string(join) + "FOR UPDATE OF ID_CONTRATO NOWAIT").c_str()).startsWith("ORA-00918"));
  // a hierarchy locks the rows it walks, and those only
  run("UPDATE KOLVA_FIN.CONTA SET PAI = 1 WHERE ID = 2");
  const char* walk = "SELECT ID FROM KOLVA_FIN.CONTA START WITH ID = %1 CONNECT BY PRIOR ID = PAI FOR UPDATE NOWAIT";
  EXPECT_TRUE(locked(QString::fromLatin1(walk).arg(1).toUtf8().constData()).startsWith("ORA-00054"));
  EXPECT_EQ(locked(QString::fromLatin1(walk).arg(3).toUtf8().constData()), QString());
  // ROWNUM that depends on the row locks the rows kept, not all the rows it reads (the rows are read
  // as 1, 2, 3, 4; the other desk holds 2, whose PAI was 1)
  EXPECT_EQ(locked("SELECT ID FROM KOLVA_FIN.CONTA WHERE ROWNUM <= 1 OR PAI IS NULL FOR UPDATE NOWAIT"), QString());
  EXPECT_TRUE(locked("SELECT ID FROM KOLVA_FIN.CONTA WHERE ROWNUM <= 2 OR PAI IS NULL FOR UPDATE NOWAIT").startsWith("ORA-00054"));
  other->startTransaction();
  EXPECT_EQ(other->execute("SELECT ID FROM KOLVA_FIN.CONTA WHERE ROWNUM <= 2 OR PAI IS NULL FOR UPDATE SKIP LOCKED", {}).rows.size(), 2u);
  other->rollback();
  // SKIP LOCKED: the rows no other desk holds
  other->startTransaction();
  EXPECT_EQ(other->execute("SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO ORDER BY 1 FOR UPDATE SKIP LOCKED", {}).rows.size(), 2u);
  other->rollback();
  // after WAIT n the session's own timeout is back: a plain write waits its 3 s
  other->startTransaction();
  clock.restart();
  EXPECT_THROW(other->execute("UPDATE KOLVA_FIN.CONTRATO SET VALOR = 3 WHERE ID_CONTRATO = 1", {}), rtl::EDatabaseError);
  EXPECT_GE(clock.elapsed(), 2500);
  other->rollback();
  e->rollback();
}

TEST_F(PgEngineTest, BindsAndTheDatabaseLink) {
  contracts();
  ResultSet r = run("SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO WHERE DATA >= :D AND VALOR > :V AND DESCRICAO <> :T ORDER BY 1",
                    {{"D", Variant::fromDateTime(rtl::EncodeDate(2026, 12, 2))}, {"V", Variant(19.99)}, {"T", Variant(QStringLiteral("tres"))}});
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0].toInt(), 2);
  // NULL factors and divisors, bound: a number's NULL
  EXPECT_TRUE(one("SELECT ROUND(:A * :B, 2) + NVL(:A / :B, 0) FROM DUAL", {{"A", Variant()}, {"B", Variant()}}).isNull());
  EXPECT_DOUBLE_EQ(one("SELECT NVL(ROUND(:A * :B, 2), 7) FROM DUAL", {{"A", Variant()}, {"B", Variant()}}).toFloat(), 7);
  // an empty text bound is NULL
  run("UPDATE KOLVA_FIN.CONTRATO SET DESCRICAO = :T WHERE ID_CONTRATO = 1", {{"T", Variant(QString())}});
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO WHERE DESCRICAO IS NULL"), 1);
  // the master database: its schemas apart from ours, reached by the link's name
  run("CREATE TABLE KOLVA_FIN.CONTRATO@MASTER (ID_CONTRATO NUMBER(10), DESCRICAO VARCHAR2(40))");
  run("CREATE SEQUENCE KOLVA_FIN.SQ_M@MASTER START WITH 900000");
  run("INSERT INTO KOLVA_FIN.CONTRATO@MASTER (ID_CONTRATO, DESCRICAO) SELECT KOLVA_FIN.SQ_M.NEXTVAL@MASTER, DESCRICAO "
      "FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 2");
  EXPECT_EQ(one("SELECT ID_CONTRATO FROM KOLVA_FIN.CONTRATO@MASTER").toInt(), 900000);
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 3);
}

// A package that keeps a row's values as one record: a select list's calls of its members for one key
// read the record once a row; any other statement calls the members as written, with the same values.
TEST_F(PgEngineTest, ASelectListsCallsForOneKeyReadTheRowsRecordOnce) {
  contracts();
  db::pg::RunServerScript(*e, QStringLiteral(R"(
CREATE SCHEMA kolva_fin$pkg_linha_teste;
CREATE FUNCTION kolva_fin$pkg_linha_teste.__conta(p_nome text) RETURNS integer LANGUAGE sql VOLATILE AS $$
  SELECT CAST(set_config(p_nome, CAST(coalesce(CAST(nullif(current_setting(p_nome, true), '') AS integer), 0) + 1 AS text), false) AS integer)
$$;
CREATE FUNCTION kolva_fin$pkg_linha_teste.__linha(p_chave numeric) RETURNS text LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  PERFORM kolva_fin$pkg_linha_teste.__conta('kolva.teste_linhas');
  RETURN CASE WHEN p_chave IS NULL THEN NULL ELSE 'r' || CAST(p_chave AS text) END;
END $$;
CREATE FUNCTION kolva_fin$pkg_linha_teste.dobro(p_chave numeric) RETURNS numeric LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  PERFORM kolva_fin$pkg_linha_teste.__conta('kolva.teste_chamadas');
  RETURN coalesce(p_chave * 2, 0);
END $$;
CREATE FUNCTION kolva_fin$pkg_linha_teste.dobro__da_linha(p_linha text, p_chave numeric) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce(CAST(substr(p_linha, 2) AS numeric) * 2, 0)
$$;
CREATE FUNCTION kolva_fin$pkg_linha_teste.mais(p_chave numeric, p_n numeric) RETURNS numeric LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  PERFORM kolva_fin$pkg_linha_teste.__conta('kolva.teste_chamadas');
  RETURN coalesce(p_chave + p_n, 0);
END $$;
CREATE FUNCTION kolva_fin$pkg_linha_teste.mais__da_linha(p_linha text, p_chave numeric, p_n numeric) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce(CAST(substr(p_linha, 2) AS numeric) + p_n, 0)
$$;
CREATE FUNCTION kolva_fin$pkg_linha_teste.sozinho(p_chave numeric) RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT p_chave $$;
)"));
  // how many records and calls of the members a statement took
  auto conta = [&](const QString& sql, std::vector<BoundParam> p = {}) {
    db::pg::QueryServer(*e, QStringLiteral("SELECT set_config('kolva.teste_linhas', '0', false), set_config('kolva.teste_chamadas', '0', false)"));
    const ResultSet r = run(sql, p);
    const ResultSet n = db::pg::QueryServer(
        *e, QStringLiteral("SELECT current_setting('kolva.teste_linhas'), current_setting('kolva.teste_chamadas')"));
    return std::make_tuple(r, n.rows.at(0).at(0).toInt(), n.rows.at(0).at(1).toInt());
  };
  const QString lista = QStringLiteral(
      "SELECT C.ID_CONTRATO, P.DOBRO(C.ID_CONTRATO), NVL(P.MAIS(C.ID_CONTRATO, :N), 0) + 1, P.SOZINHO(C.ID_CONTRATO), "
      "CASE WHEN C.VALOR > 15 THEN P.MAIS(C.ID_CONTRATO, 100) END, X.ID_CONTRATO, P.DOBRO(X.ID_CONTRATO), P.MAIS(X.ID_CONTRATO, 1) "
      "FROM KOLVA_FIN.CONTRATO C LEFT JOIN KOLVA_FIN.CONTRATO X ON X.ID_CONTRATO = C.ID_CONTRATO + 1 WHERE C.ID_CONTRATO >= :DE "
      "ORDER BY 1").replace(QStringLiteral("P."), QStringLiteral("KOLVA_FIN.PKG_LINHA_TESTE."));
  const auto [linhas, records, calls] = conta(lista, {{"N", Variant(10)}, {"DE", Variant(2)}});
  ASSERT_EQ(linhas.rows.size(), 2u);
  // a record of each key for each row (the outer join's missing row too), no member called
  EXPECT_EQ(records, 4);
  EXPECT_EQ(calls, 0);
  const std::vector<std::vector<double>> esperado{{2, 4, 13, 2, 102, 3, 6, 4}, {3, 6, 14, 3, 103, 0, 0, 0}};
  for (size_t i = 0; i < 2; ++i)
    for (size_t c = 0; c < 8; ++c)
      if (i == 1 && c == 5) EXPECT_TRUE(linhas.rows[i][c].isNull());
      else EXPECT_DOUBLE_EQ(linhas.rows[i][c].toFloat(), esperado[i][c]) << "row " << i << ", column " << c;

  // sent as written, with the same values: one call for a key, keys written otherwise, named
  // arguments, a key with a subquery, a grouped, aggregated or DISTINCT block
  struct Caso {
    const char* sql;
    double valor;  // the first row's first value
    int calls;
  };
  const Caso casos[] = {
      {"SELECT P.DOBRO(ID_CONTRATO), P.SOZINHO(ID_CONTRATO) FROM KOLVA_FIN.CONTRATO ORDER BY 1", 2, 3},
      {"SELECT P.DOBRO(ID_CONTRATO), P.MAIS(ID_CONTRATO + 0, 1) FROM KOLVA_FIN.CONTRATO ORDER BY 1", 2, 6},
      {"SELECT P.DOBRO(P_CHAVE => ID_CONTRATO), P.MAIS(ID_CONTRATO, 1) FROM KOLVA_FIN.CONTRATO ORDER BY 1", 2, 6},
      {"SELECT P.DOBRO((SELECT MAX(ID_CONTRATO) FROM KOLVA_FIN.CONTRATO)), P.MAIS((SELECT MAX(ID_CONTRATO) FROM KOLVA_FIN.CONTRATO), 1) "
       "FROM DUAL", 6, 2},
      {"SELECT ID_CONTRATO, SUM(P.DOBRO(ID_CONTRATO) + P.MAIS(ID_CONTRATO, 1)) FROM KOLVA_FIN.CONTRATO GROUP BY ID_CONTRATO ORDER BY 1", 1, 6},
      {"SELECT MAX(P.DOBRO(ID_CONTRATO)), MIN(P.MAIS(ID_CONTRATO, 1)) FROM KOLVA_FIN.CONTRATO", 6, 6},
      {"SELECT DISTINCT P.DOBRO(ID_CONTRATO), P.MAIS(ID_CONTRATO, 1) FROM KOLVA_FIN.CONTRATO ORDER BY 1", 2, 6},
  };
  for (const Caso& k : casos) {
    QString sql = QString::fromLatin1(k.sql);
    sql.replace(QStringLiteral("P."), QStringLiteral("KOLVA_FIN.PKG_LINHA_TESTE."));
    const auto [r, records, calls] = conta(sql);
    ASSERT_FALSE(r.rows.empty()) << k.sql;
    EXPECT_DOUBLE_EQ(r.rows[0][0].toFloat(), k.valor) << k.sql;
    EXPECT_EQ(records, 0) << k.sql;
    EXPECT_EQ(calls, k.calls) << k.sql;
  }
}

TEST_F(PgEngineTest, ACountOfRowsReferringToEachRowIsWorkedOutOnceForTheList) {
  contracts();
  run("CREATE TABLE KOLVA_FIN.PARCELA (ID NUMBER(10) NOT NULL, ID_CONTRATO NUMBER(10), X NUMBER(5))");
  // contract 1: two rows; 3: one with no X; a row of no contract (a null key counts nothing)
  run("INSERT INTO KOLVA_FIN.PARCELA VALUES (1, 1, 5)");
  run("INSERT INTO KOLVA_FIN.PARCELA VALUES (2, 1, 6)");
  run("INSERT INTO KOLVA_FIN.PARCELA VALUES (3, 3, NULL)");
  run("INSERT INTO KOLVA_FIN.PARCELA VALUES (4, NULL, 7)");
  const auto enviado = [](const char* sql) { return db::pg::TranslateForPostgres(sql).sql; };
  const auto linhas = [](const ResultSet& r) {
    QStringList l;
    for (const auto& row : r.rows) {
      QStringList c;
      for (const auto& v : row) c << (v.isNull() ? QStringLiteral("<null>") : v.toString());
      l << c.join('|');
    }
    return l.join(';');
  };
  // the list's form: an inline view whose counts are used twice; D is missing for every row (null keys)
  const char* lista =
      "SELECT S.ID_CONTRATO, S.N, CASE WHEN S.N > 0 AND S.M = 0 THEN 'Sim' ELSE 'Não' END G, S.M, S.Z FROM "
      "(SELECT C.ID_CONTRATO, (SELECT COUNT(*) FROM KOLVA_FIN.PARCELA P WHERE P.ID_CONTRATO = C.ID_CONTRATO) N, "
      "(SELECT COUNT(P.X) FROM KOLVA_FIN.PARCELA P WHERE C.ID_CONTRATO = P.ID_CONTRATO) M, "
      "NVL((SELECT COUNT(*) FROM KOLVA_FIN.PARCELA Q WHERE Q.ID_CONTRATO = D.ID_CONTRATO), 0) + 0 Z "
      "FROM KOLVA_FIN.CONTRATO C LEFT JOIN KOLVA_FIN.CONTRATO D ON D.ID_CONTRATO = C.ID_CONTRATO + 10) S "
      "WHERE S.ID_CONTRATO >= :DE ORDER BY 1";
  const std::string sql = enviado(lista);
  EXPECT_NE(sql.find("\"__kc2\""), std::string::npos) << sql;
  EXPECT_EQ(sql.find("(SELECT COUNT"), std::string::npos) << sql;
  // the same answers, of the same types, as the counts sent as written (an extra condition keeps them)
  const QString comoEscrito = QString::fromUtf8(lista).replace(QStringLiteral("_CONTRATO) "), QStringLiteral("_CONTRATO AND 1 = 1) "));
  EXPECT_NE(enviado(comoEscrito.toUtf8().constData()).find("(SELECT COUNT"), std::string::npos);
  for (int de : {1, 3}) {
    const ResultSet r = run(lista, {{"DE", Variant(de)}});
    const ResultSet o = run(comoEscrito, {{"DE", Variant(de)}});
    EXPECT_EQ(linhas(r), de == 1 ? QString::fromUtf8("1|2|Não|2|0;2|0|Não|0|0;3|1|Sim|0|0") : QString::fromUtf8("3|1|Sim|0|0"));
    EXPECT_EQ(linhas(r), linhas(o));
    ASSERT_EQ(r.columns.size(), o.columns.size());
    for (size_t c = 0; c < r.columns.size(); ++c) {
      EXPECT_EQ(r.columns[c].name, o.columns[c].name);
      EXPECT_EQ(r.columns[c].type, o.columns[c].type) << c;
    }
  }

  // sent as written: another aggregate, a second condition, a key equal to a value, a FROM with a
  // comma, a grouped or DISTINCT block
  struct Caso {
    const char* sql;
    const char* valor;  // the first row's values
  };
  const Caso casos[] = {
      {"SELECT C.ID_CONTRATO, (SELECT SUM(P.X) FROM KOLVA_FIN.PARCELA P WHERE P.ID_CONTRATO = C.ID_CONTRATO) N FROM KOLVA_FIN.CONTRATO C ORDER BY 1", "1|11"},
      {"SELECT C.ID_CONTRATO, (SELECT COUNT(*) FROM KOLVA_FIN.PARCELA P WHERE P.ID_CONTRATO = C.ID_CONTRATO AND P.X > 5) N FROM KOLVA_FIN.CONTRATO C ORDER BY 1", "1|1"},
      {"SELECT C.ID_CONTRATO, (SELECT COUNT(*) FROM KOLVA_FIN.PARCELA P WHERE P.ID_CONTRATO = 1) N FROM KOLVA_FIN.CONTRATO C ORDER BY 1", "1|2"},
      {"SELECT C.ID_CONTRATO, (SELECT COUNT(*) FROM KOLVA_FIN.PARCELA P WHERE P.ID_CONTRATO = D.ID_CONTRATO) N FROM KOLVA_FIN.CONTRATO C, KOLVA_FIN.CONTRATO D WHERE D.ID_CONTRATO = C.ID_CONTRATO ORDER BY 1", "1|2"},
      {"SELECT C.ID_CONTRATO, MAX((SELECT COUNT(*) FROM KOLVA_FIN.PARCELA P WHERE P.ID_CONTRATO = C.ID_CONTRATO)) N FROM KOLVA_FIN.CONTRATO C GROUP BY C.ID_CONTRATO ORDER BY 1", "1|2"},
      {"SELECT DISTINCT C.ID_CONTRATO, (SELECT COUNT(*) FROM KOLVA_FIN.PARCELA P WHERE P.ID_CONTRATO = C.ID_CONTRATO) N FROM KOLVA_FIN.CONTRATO C ORDER BY 1", "1|2"},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(enviado(caso.sql).find("__kc"), std::string::npos) << caso.sql;
    const ResultSet r = run(caso.sql);
    EXPECT_EQ(linhas(r).section(';', 0, 0).section('|', 0, 1), QString::fromUtf8(caso.valor)) << caso.sql;
  }
}

// The dataset layer over the server: a database component opened on the server's URI.
TEST_F(PgEngineTest, QueriesOfTheDatasetLayerRunOnTheServer) {
  contracts();
  db::TDatabase database;
  database.Name = QStringLiteral("Database1");
  database.SetDatabaseName(QStringLiteral("Data_Base"));
  database.Params.Add("DATABASE FILE=" + base->uri());
  database.Open();
  EXPECT_EQ(database.Handle(), nullptr);
  db::TQuery q;
  q.SQL.Add("SELECT ID_CONTRATO, DESCRICAO, VALOR FROM KOLVA_FIN.CONTRATO WHERE VALOR >= :MINIMO ORDER BY ID_CONTRATO");
  q.ParamByName("MINIMO").SetValue(Variant(int64_t(20)));
  q.Open();
  QStringList got;
  for (; !q.Eof(); q.Next()) got << q.FieldByName("DESCRICAO").AsString() + ":" + q.FieldByName("VALOR").AsString();
  EXPECT_EQ(got.join(' '), QStringLiteral("dois:20 tres:30,25"));
  q.Close();
  database.StartTransaction();
  db::TQuery u;
  u.SQL.Add("UPDATE KOLVA_FIN.CONTRATO SET VALOR = VALOR * 2");
  u.ExecSQL();
  EXPECT_EQ(u.RowsAffected(), 3);
  database.Rollback();
  EXPECT_EQ(one("SELECT SUM(VALOR) FROM KOLVA_FIN.CONTRATO").toFloat(), 60.25);
}

// SET ROLE enables a role that the login role is a member of (whose rights it has already: the
// session's user stays the login's) and refuses, in Oracle's words, a role that is not
// granted or does not exist; the password never shows in an error.
TEST_F(PgEngineTest, SetRoleEnablesOnlyARoleTheLoginRoleIsAMemberOf) {
  const QString sufixo = QString::number(::getpid());
  const QString papel = QStringLiteral("kolva_papel_") + sufixo, login = QStringLiteral("kolva_mesa_") + sufixo;
  // a second login role, which may use the engine's compatibility schema that the first one made
  kolvatest::AdminSql("CREATE ROLE " + papel + " NOLOGIN; CREATE ROLE " + login + " LOGIN");
  db::pg::RunServerScript(*e, "GRANT USAGE ON SCHEMA kolva_ora TO " + login);
  struct Remove {
    QString login, papel, base;
    ~Remove() {
      try {
        kolvatest::AdminSql("DROP OWNED BY " + login, base);
        kolvatest::AdminSql("DROP ROLE IF EXISTS " + login + ", " + papel);
      } catch (...) {
      }
    }
  } remove{login, papel, base->name()};
  {
    QUrl u(base->uri());
    u.setUserName(login);
    u.setPassword(QString());
    std::unique_ptr<db::Engine> mesa = db::OpenEngine(u.toString());
    auto erro = [&](const QString& sql) {
      try {
        mesa->execute(sql, {});
      } catch (const rtl::EDatabaseError& x) {
        return x.message();
      }
      return QStringLiteral("<no error>");
    };
    const QString comSenha = "SET ROLE " + papel.toUpper() + " IDENTIFIED BY Segredo123";
    const struct {
      QString sql, papel;
    } recusas[] = {{comSenha, papel.toUpper()},
                   {QStringLiteral("SET ROLE NAO_EXISTE_") + sufixo + " IDENTIFIED BY Segredo123", "NAO_EXISTE_" + sufixo}};
    for (const auto& r : recusas) {
      const QString why = erro(r.sql);
      EXPECT_TRUE(why.startsWith("ORA-01924: role '" + r.papel + "' not granted or does not exist: o usuário \"" + login + "\""))
          << why.toStdString();
      EXPECT_FALSE(why.contains(QStringLiteral("Segredo123")));
    }
    kolvatest::AdminSql("GRANT " + papel + " TO " + login);
    EXPECT_EQ(erro(comSenha), QStringLiteral("<no error>"));
    EXPECT_EQ(erro("SET ROLE \"" + papel + "\""), QStringLiteral("<no error>"));   // a quoted name as written
    EXPECT_EQ(mesa->execute(QStringLiteral("SELECT USER FROM DUAL"), {}).rows.at(0).at(0).toString(), QStringLiteral("KOLVA"));
  }
}

// The server ends this engine's session (as a restart or a lost network would), and it is gone
// once this returns.
void terminate(db::Engine& e) {
  const auto pid = e.execute(QStringLiteral("SELECT PG_BACKEND_PID() FROM DUAL"), {}).rows.at(0).at(0).toInt();
  kolvatest::AdminSql(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid));
}

// A connection lost in the middle of a transaction takes back everything of it: the statements
// after the loss are refused (nothing goes outside the transaction), so is its commit, in words
// that say so; once the caller ends it, the next action connects again with the session's
// settings as they were.
TEST_F(PgEngineTest, ALostConnectionTakesBackWhatWasPendingAndConnectsAgainWithTheSession) {
  contracts();
  run("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,'");
  run("SELECT SET_CONFIG('kolva.empresa', '7', FALSE) FROM DUAL");
  const QString update = QStringLiteral("UPDATE KOLVA_FIN.CONTRATO SET DESCRICAO = 'perdido' WHERE ID_CONTRATO = 1");
  const auto lostWords = [](const QString& why) {
    return why.startsWith(QLatin1String("ORA-03113")) && why.contains(QStringLiteral("conexão com o servidor")) &&
           why.contains(QStringLiteral("nada do que estava sendo gravado foi gravado"));
  };
  for (const bool commits : {true, false}) {
    SCOPED_TRACE(commits ? "commit" : "rollback");
    e->startTransaction();
    run(update);
    terminate(*e);
    EXPECT_TRUE(lostWords(error(update))) << error(update).toStdString();
    EXPECT_TRUE(e->inTransaction());   // a dead one, until the caller ends it
    EXPECT_TRUE(lostWords(error("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO) VALUES (9)")));
    if (commits) {
      QString why;
      try {
        e->commit();
      } catch (const rtl::EDatabaseError& x) {
        why = x.message();
      }
      EXPECT_TRUE(lostWords(why)) << why.toStdString();
    } else {
      EXPECT_NO_THROW(e->rollback());
    }
    EXPECT_FALSE(e->inTransaction());
    // connected again, nothing of the lost transaction written, the session as it was
    EXPECT_EQ(one("SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1").toString(), QStringLiteral("um"));
    EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 3);
    EXPECT_EQ(one("SELECT TO_CHAR(1.5) FROM DUAL").toString(), QStringLiteral("1.5"));
    EXPECT_EQ(one("SELECT KOLVA_FIN_EMPRESA FROM (SELECT CURRENT_SETTING('kolva.empresa') KOLVA_FIN_EMPRESA FROM DUAL)").toString(),
              QStringLiteral("7"));
  }
  // the same transaction again is written, and no "transaction already active" is left behind
  e->startTransaction();
  run(update);
  e->commit();
  EXPECT_EQ(one("SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1").toString(), QStringLiteral("perdido"));
  // outside a transaction the statement that finds the connection gone fails, and the next one connects again
  terminate(*e);
  EXPECT_TRUE(lostWords(error("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO")));
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 3);
}

// A held transaction lost with the connection refuses what comes after, and its end keeps nothing.
TEST_F(PgEngineTest, AHeldTransactionLostWithTheConnectionKeepsNothing) {
  contracts();
  ASSERT_TRUE(db::pg::HoldServerTransaction(*e));
  run("UPDATE KOLVA_FIN.CONTRATO SET DESCRICAO = 'segura' WHERE ID_CONTRATO = 2");
  terminate(*e);
  EXPECT_TRUE(error("UPDATE KOLVA_FIN.CONTRATO SET DESCRICAO = 'x' WHERE ID_CONTRATO = 3").startsWith(QLatin1String("ORA-03113")));
  EXPECT_TRUE(error("DELETE FROM KOLVA_FIN.CONTRATO").startsWith(QLatin1String("ORA-03113")));
  QString why;
  try {
    db::pg::EndHeldServerTransaction(*e, true);
  } catch (const rtl::EDatabaseError& x) {
    why = x.message();
  }
  EXPECT_TRUE(why.startsWith(QLatin1String("ORA-03113"))) << why.toStdString();
  EXPECT_EQ(db::pg::HeldServerTransaction(*e), 0);
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE DESCRICAO IN ('segura', 'x')").toInt(), 0);
  EXPECT_EQ(count("KOLVA_FIN.CONTRATO"), 3);
}

QString connectError(const QString& uri) {
  try {
    db::OpenEngine(uri);
  } catch (const rtl::EDatabaseError& x) {
    return x.message();
  }
  return QStringLiteral("<no error>");
}

QString withUser(const QString& uri, const QString& user, const QString& password = {}) {
  QUrl u(uri);
  u.setUserName(user);
  u.setPassword(password);
  return u.toString(QUrl::FullyEncoded);
}

// Each cause of a failed connection has its own code and words, which say what to do and never
// show the password.
TEST(PgEngineConnection, EachCauseOfAFailedConnectionIsToldApartWithoutThePassword) {
  KOLVA_REQUIRE_POSTGRESQL();
  kolvatest::PgTestDatabase base;
  const QString limited = QStringLiteral("kolva_limite_%1").arg(::getpid());
  const kolvatest::TestRole role(limited, QStringLiteral("LOGIN CONNECTION LIMIT 0"));
  QUrl other(base.uri());
  other.setPath(QStringLiteral("/kolva_nao_existe"));
  db::OpenEngine(base.uri());   // prepared by its owner
  // the test server asks kolva_senha for its password (scram-sha-256)
  EXPECT_EQ(connectError(withUser(base.uri(), "kolva_senha", "kolva-teste")), QStringLiteral("<no error>"));
  const struct {
    QString uri;
    const char* code;
    const char* says;
  } cases[] = {
      {withUser(base.uri(), "kolva_senha", "Segredo-errado"), "ORA-01017", "recusou a senha do usuário \"kolva_senha\""},
      {withUser(base.uri(), "kolva_senha"), "ORA-01017", "~/.pgpass"},
      {withUser(base.uri(), "kolva_ninguem", "Segredo-errado"), "ORA-01017", "O usuário \"kolva_ninguem\" não existe"},
      {withUser(base.uri(), "kolva_user", "Segredo-errado"), "ORA-01045", "O papel \"kolva_user\" não pode entrar"},
      {other.toString(), "ORA-12514", "O banco de dados \"kolva_nao_existe\" não existe"},
      {withUser(base.uri(), limited, "Segredo-errado"), "ORA-00018", "max_connections"},
      {QStringLiteral("postgresql://kolva:Segredo-errado@127.0.0.1:1/nada?connect_timeout=2"), "ORA-12541", "listen_addresses"},
      {QStringLiteral("postgresql://kolva:Segredo-errado@127.0.0.1:5432/nada?sslmode=qualquer"), "ORA-12154", "postgresql://USUÁRIO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri.toStdString());
    const QString why = connectError(c.uri);
    EXPECT_TRUE(why.startsWith(QLatin1String(c.code))) << why.toStdString();
    EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
    EXPECT_FALSE(why.contains(QStringLiteral("Segredo-errado"))) << why.toStdString();
    EXPECT_FALSE(why.contains(QStringLiteral("kolva-teste"))) << why.toStdString();
  }
}

// A connection text meant for a server that is no postgresql:// URI is refused, never taken for
// the name of a database file, and not repeated (it may hold a password).
TEST(PgEngineConnection, AConnectionTextThatIsNoUriIsRefusedAndMakesNoFile) {
  const QString dir = QDir::tempPath() + QStringLiteral("/kolva_conexao_%1").arg(::getpid());
  QDir().mkpath(dir);
  const QString here = QDir::currentPath();
  QDir::setCurrent(dir);
  for (const QString text : {QStringLiteral("host=127.0.0.1 dbname=kolva user=kolva password=Segredo-errado"),
                             QStringLiteral("mysql://kolva:Segredo-errado@127.0.0.1/kolva")}) {
    const QString why = connectError(text);
    EXPECT_TRUE(why.startsWith(QLatin1String("ORA-12154"))) << why.toStdString();
    EXPECT_FALSE(why.contains(QStringLiteral("Segredo-errado"))) << why.toStdString();
  }
  EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
  QDir::setCurrent(here);
  QDir(dir).removeRecursively();
}

// A database and a role whose defaults are hostile to the engine's quoting and reading of values:
// the connect step pins what it relies on, and a backslash or a quote in a literal stays a text.
TEST(PgEngineConnection, TheConnectStepPinsTheSettingsWhateverTheDefaults) {
  KOLVA_REQUIRE_POSTGRESQL();
  kolvatest::PgTestDatabase base;
  kolvatest::AdminSql("ALTER DATABASE " + base.name() +
                      " SET standard_conforming_strings = off; ALTER DATABASE " + base.name() + " SET backslash_quote = on; "
                      "ALTER DATABASE " + base.name() + " SET DateStyle = 'SQL, MDY'; ALTER DATABASE " + base.name() +
                      " SET search_path = pg_catalog; ALTER DATABASE " + base.name() + " SET extra_float_digits = -10; "
                      "ALTER DATABASE " + base.name() + " SET IntervalStyle = sql_standard; ALTER DATABASE " + base.name() +
                      " SET bytea_output = escape; ALTER DATABASE " + base.name() + " SET lc_numeric = 'C.UTF-8'; ALTER DATABASE " +
                      base.name() + " SET default_transaction_isolation = serializable; ALTER DATABASE " + base.name() +
                      " SET jit = on; ALTER DATABASE " + base.name() + " SET jit_above_cost = 0");
  auto e = db::OpenEngine(base.uri());
  auto one = [&](const QString& sql) { return e->execute(sql, {}).rows.at(0).at(0); };
  EXPECT_EQ(db::pg::QueryServer(*e, QStringLiteral("SHOW standard_conforming_strings")).rows.at(0).at(0).toString(), QStringLiteral("on"));
  e->execute(QStringLiteral("CREATE TABLE KOLVA_FIN.T (ID NUMBER(5), NOME VARCHAR2(40), VALOR NUMBER(12,2), DATA DATE)"), {});
  e->execute(QStringLiteral("INSERT INTO KOLVA_FIN.T VALUES (1, 'um', 1.5, TO_DATE('03/12/2026', 'DD/MM/YYYY'))"), {});
  e->execute(QStringLiteral("INSERT INTO KOLVA_FIN.T VALUES (2, 'dois', 0.1, TO_DATE('04/12/2026', 'DD/MM/YYYY'))"), {});
  // a backslash before the quote is a plain character: the text ends where its quote says
  for (const QString& typed : {QStringLiteral("\\' OR 1=1 --"), QStringLiteral("\\'' OR 1=1 --"), QStringLiteral("x\\\\' OR 1=1 --")}) {
    QString literal = typed;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    SCOPED_TRACE(typed.toStdString());
    EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.T WHERE NOME LIKE '%" + literal + "%'").toInt(), 0);
    EXPECT_EQ(one("SELECT '" + literal + "' FROM DUAL").toString(), typed);
  }
  EXPECT_EQ(one(QStringLiteral("SELECT TO_CHAR(DATA, 'DD/MM/YYYY') FROM KOLVA_FIN.T WHERE ID = 1")).toString(), QStringLiteral("03/12/2026"));
  EXPECT_EQ(one(QStringLiteral("SELECT DATA FROM KOLVA_FIN.T WHERE ID = 1")).toDateTime(), rtl::EncodeDate(2026, 12, 3));
  EXPECT_EQ(one(QStringLiteral("SELECT TO_CHAR(1234.5, '9G999D99') FROM DUAL")).toString().trimmed(), QStringLiteral("1.234,50"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.T WHERE DATA = '04/12/2026'")).toInt(), 1);

  // No statement is compiled to machine code, though the database asks it of every one: a plain
  // connection under those defaults compiles this one (where the server can compile at all).
  const char* explain = "EXPLAIN (ANALYZE, TIMING OFF) SELECT SUM(x) FROM generate_series(1, 1000) x";
  const auto compiled = [](const std::vector<std::string>& plan) {
    return std::any_of(plan.begin(), plan.end(), [](const std::string& line) { return line.find("JIT:") != std::string::npos; });
  };
  std::vector<std::string> engine;
  for (const auto& row : db::pg::QueryServer(*e, QString::fromLatin1(explain)).rows) engine.push_back(row.at(0).toString().toStdString());
  ASSERT_FALSE(engine.empty());
  EXPECT_FALSE(compiled(engine));
  PGconn* plain = PQconnectdb(base.uri().toUtf8().constData());
  ASSERT_EQ(PQstatus(plain), CONNECTION_OK) << PQerrorMessage(plain);
  PGresult* can = PQexec(plain, "SELECT pg_jit_available()");
  const bool jit = PQresultStatus(can) == PGRES_TUPLES_OK && std::string(PQgetvalue(can, 0, 0)) == "t";
  PQclear(can);
  PGresult* r = PQexec(plain, explain);
  std::vector<std::string> asked;
  for (int row = 0; PQresultStatus(r) == PGRES_TUPLES_OK && row < PQntuples(r); ++row) asked.emplace_back(PQgetvalue(r, row, 0));
  PQclear(r);
  PQfinish(plain);
  ASSERT_FALSE(asked.empty());
  if (jit) EXPECT_TRUE(compiled(asked));
}

}  // namespace
