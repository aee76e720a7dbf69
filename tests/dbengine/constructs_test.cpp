// Oracle constructs on the embedded database, statement by statement with the result Oracle gives:
// q'' literals, LISTAGG, the dictionary views, set operations in inline views, invalid dates, a
// SELECT without FROM, ROWNUM before the sort, ROWID, and the constructs the adapter refuses by name.
#include <gtest/gtest.h>

#include <QStringList>

#include "tests/common/test_engine.h"
#include "platform/db/engine.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

using db::ColumnType;
using db::ResultSet;
using rtl::Variant;

namespace {

class ConstructsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sql : {
             "CREATE TABLE KOLVA_FIN.ITEM (GRUPO NUMBER(5) NOT NULL, NOME VARCHAR2(20), ORDEM NUMBER(5))",
             "INSERT INTO KOLVA_FIN.ITEM VALUES (1, 'b', 2)",
             "INSERT INTO KOLVA_FIN.ITEM VALUES (1, 'a', 1)",
             "INSERT INTO KOLVA_FIN.ITEM VALUES (1, 'c', 10)",
             "INSERT INTO KOLVA_FIN.ITEM VALUES (1, 'a', 4)",
             "INSERT INTO KOLVA_FIN.ITEM VALUES (2, 'x', 1)",
             "INSERT INTO KOLVA_FIN.ITEM VALUES (2, NULL, 2)",
             "INSERT INTO KOLVA_FIN.ITEM VALUES (3, NULL, 1)",
             "CREATE TABLE KOLVA_FIN.TITULO (ID NUMBER(10) NOT NULL, DATA_VENCIMENTO DATE, VALOR NUMBER(15,2))",
             "INSERT INTO KOLVA_FIN.TITULO VALUES (1, TO_DATE('10/03/2025', 'DD/MM/YYYY'), 5)",
             "CREATE TABLE KOLVA_FIN.CHEQUE (ID NUMBER(10), DATA DATE, UF CHAR(2))",
             "INSERT INTO KOLVA_FIN.CHEQUE VALUES (1, TO_DATE('05/03/2025 14:30', 'DD/MM/YYYY HH24:MI'), 'SP')",
             // scan order 3, 1, 5, 2, 4: not the order of the IDs
             "CREATE TABLE KOLVA_FIN.FILA (ID NUMBER(5), GRUPO NUMBER(5))",
             "INSERT INTO KOLVA_FIN.FILA VALUES (3, 1)",
             "INSERT INTO KOLVA_FIN.FILA VALUES (1, 1)",
             "INSERT INTO KOLVA_FIN.FILA VALUES (5, 2)",
             "INSERT INTO KOLVA_FIN.FILA VALUES (2, 2)",
             "INSERT INTO KOLVA_FIN.FILA VALUES (4, 2)",
             // a tree of accounts, inserted out of order (two roots: 1 and 7), and a ring 1 -> 2 -> 3 -> 1
             "CREATE TABLE KOLVA_FIN.CONTA (ID NUMBER(5), PAI NUMBER(5), NOME VARCHAR2(10))",
             "INSERT INTO KOLVA_FIN.CONTA VALUES (7, NULL, 'G')",
             "INSERT INTO KOLVA_FIN.CONTA VALUES (3, 1, 'C')",
             "INSERT INTO KOLVA_FIN.CONTA VALUES (5, 3, 'E')",
             "INSERT INTO KOLVA_FIN.CONTA VALUES (1, NULL, 'A')",
             "INSERT INTO KOLVA_FIN.CONTA VALUES (6, 3, 'F')",
             "INSERT INTO KOLVA_FIN.CONTA VALUES (2, 1, 'B')",
             "INSERT INTO KOLVA_FIN.CONTA VALUES (4, 2, 'D')",
             "CREATE TABLE KOLVA_FIN.ELO (ID NUMBER(5), PROX NUMBER(5))",
             "INSERT INTO KOLVA_FIN.ELO VALUES (2, 3)",
             "INSERT INTO KOLVA_FIN.ELO VALUES (1, 2)",
             "INSERT INTO KOLVA_FIN.ELO VALUES (3, 1)",
         })
      e->execute(QString::fromUtf8(sql), {});
  }

  // The rows as "a|b;c|d" (NULL as "null", dates as yyyy-mm-dd[ hh:nn]), or the error's text.
  QString result(const QString& sql, const std::vector<db::BoundParam>& params = {}) {
    ResultSet r;
    try {
      r = e->execute(sql, params);
    } catch (const rtl::EDatabaseError& x) {
      return x.message();
    }
    QStringList rows;
    for (const auto& row : r.rows) {
      QStringList cells;
      for (size_t c = 0; c < row.size(); ++c) {
        const Variant& v = row[c];
        if (v.isNull())
          cells << "null";
        else if (r.columns[c].type == ColumnType::DateTime)
          cells << rtl::FormatDateTime(v.toFloat() == static_cast<double>(static_cast<long long>(v.toFloat()))
                                           ? QStringLiteral("yyyy-mm-dd")
                                           : QStringLiteral("yyyy-mm-dd hh:nn"),
                                       v.toDateTime());
        else if (v.type() == Variant::Type::Float)
          cells << QString::number(v.toFloat(), 'g', 15);
        else
          cells << v.toString();
      }
      rows << cells.join('|');
    }
    return rows.join(';');
  }

  // The number of rows a statement wrote, or -1 with the error's text in `error`.
  long long written(const QString& sql, QString* error = nullptr) {
    try {
      return e->execute(sql, {}).rowsAffected;
    } catch (const rtl::EDatabaseError& x) {
      if (error) *error = x.message();
      return -1;
    }
  }

  // A write that must succeed: the rows it wrote.
  long long wrote(const char* sql) {
    QString error;
    const long long n = written(QString::fromUtf8(sql), &error);
    EXPECT_TRUE(error.isEmpty()) << sql << "\n  " << error.toStdString();
    return n;
  }
  // The first write of a construct the embedded engine refuses: false there, after checking the
  // refusal; true on the server, after checking the rows it wrote.
  bool runsHere(const char* sql, const char* refusal, long long rows) {
    QString error;
    const long long n = written(QString::fromUtf8(sql), &error);
    if (!kolvatest::kOnServer) {
      EXPECT_TRUE(error.startsWith(refusal)) << error.toStdString();
      return false;
    }
    EXPECT_EQ(n, rows) << sql << "\n  " << error.toStdString();
    return true;
  }

  std::unique_ptr<db::Engine> e = kolvatest::OpenTestEngine();
};

struct Case {
  const char* sql;
  const char* expected;  // rows, or the start of the error's text
};

// Runs each statement and compares what it gave with what Oracle gives.
#define EXPECT_CASES(cases)                                                                       \
  for (const Case& c : cases) {                                                                   \
    QString got = result(QString::fromUtf8(c.sql));                                               \
    QString want = QString::fromUtf8(c.expected);                                                 \
    if (want.startsWith("ORA-") || want.startsWith("PLS-"))                                       \
      EXPECT_TRUE(got.startsWith(want)) << c.sql << "\n  got: " << got.toStdString();             \
    else                                                                                          \
      EXPECT_EQ(got.toStdString(), want.toStdString()) << c.sql;                                  \
  }

// What the server gives; the embedded engine refuses the construct by name.
const char* OnServer(const char* rows, const char* refusal) { return kolvatest::kOnServer ? rows : refusal; }

TEST_F(ConstructsTest, StatementsGiveOraclesResults) {
  const char* rownumHere = "ORA-03001: unimplemented feature: ROWNUM in this position";
  const char* rownumRow = "ORA-03001: unimplemented feature: ROWNUM";
  const Case cases[] = {
      // q'' literals with every kind of delimiter; quotes inside stay as they are
      {"SELECT q'[it's]', Q'{a}b}', q'<x>', q'(y)', q'!a'b!', nq'#n#' FROM DUAL", "it's|a}b|x|y|a'b|n"},
      {"SELECT q'[a]]' || 'z' FROM DUAL", "a]z"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.ITEM WHERE NOME = q'[a]'", "2"},
      {"SELECT q'[never closed FROM DUAL", "ORA-01756"},

      // LISTAGG: order by number (10 after 4), DISTINCT, DESC, NULLs left out, NULL keys placed
      {"SELECT GRUPO, LISTAGG(NOME, ',') WITHIN GROUP (ORDER BY ORDEM) FROM KOLVA_FIN.ITEM GROUP BY GRUPO ORDER BY GRUPO",
       "1|a,b,a,c;2|x;3|null"},
      {"SELECT LISTAGG(DISTINCT NOME, ',') WITHIN GROUP (ORDER BY NOME) FROM KOLVA_FIN.ITEM WHERE GRUPO = 1", "a,b,c"},
      {"SELECT LISTAGG(NOME, ',') WITHIN GROUP (ORDER BY ORDEM DESC) FROM KOLVA_FIN.ITEM WHERE GRUPO = 1", "c,a,b,a"},
      {"SELECT LISTAGG(ORDEM, '-') WITHIN GROUP (ORDER BY ORDEM DESC) FROM KOLVA_FIN.ITEM WHERE GRUPO = 1", "10-4-2-1"},
      {"SELECT LISTAGG(NOME) WITHIN GROUP (ORDER BY NOME, ORDEM) FROM KOLVA_FIN.ITEM WHERE GRUPO = 1", "aabc"},
      {"SELECT LISTAGG(ORDEM, ',') WITHIN GROUP (ORDER BY NOME) FROM KOLVA_FIN.ITEM WHERE GRUPO = 2", "1,2"},
      {"SELECT LISTAGG(ORDEM, ',') WITHIN GROUP (ORDER BY NOME NULLS FIRST) FROM KOLVA_FIN.ITEM WHERE GRUPO = 2", "2,1"},
      {"SELECT LISTAGG(ORDEM, ',') WITHIN GROUP (ORDER BY NOME DESC) FROM KOLVA_FIN.ITEM WHERE GRUPO = 2", "2,1"},
      {"SELECT LISTAGG(DISTINCT NOME, '; ') WITHIN GROUP (ORDER BY NOME DESC) FROM KOLVA_FIN.ITEM", "x; c; b; a"},
      {"SELECT LISTAGG(T.DATA_VENCIMENTO, ',') WITHIN GROUP (ORDER BY T.ID) FROM KOLVA_FIN.TITULO T", "10/03/2025"},
      {"SELECT LISTAGG(RPAD('x', 1000, 'x'), ',') WITHIN GROUP (ORDER BY ORDEM) FROM KOLVA_FIN.ITEM", "ORA-01489"},

      // the dictionary views over the catalog; schemas are users
      {"SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE FROM ALL_TAB_COLUMNS "
       "WHERE OWNER = 'KOLVA_FIN' AND TABLE_NAME = 'ITEM' ORDER BY COLUMN_ID",
       "GRUPO|NUMBER|22|5|0|N;NOME|VARCHAR2|20|null|null|Y;ORDEM|NUMBER|22|5|0|Y"},
      {"SELECT COUNT(*) FROM SYS.ALL_TAB_COLUMNS WHERE OWNER = 'KOLVA_FIN' AND TABLE_NAME = 'TITULO' "
       "AND COLUMN_NAME = 'DATA_VENCIMENTO' AND DATA_TYPE = 'DATE'",
       "1"},
      {"SELECT COUNT(*) FROM ALL_TAB_COLUMNS WHERE OWNER = 'KOLVA_FIN' AND TABLE_NAME = 'ITEM' AND COLUMN_NAME = 'X'", "0"},
      {"SELECT DATA_TYPE, DATA_LENGTH FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = 'CHEQUE' AND COLUMN_NAME = 'UF'", "CHAR|2"},
      {"SELECT USERNAME FROM ALL_USERS WHERE USERNAME IN ('KOLVA', 'KOLVA_FIN', 'PUBLIC', 'NINGUEM') ORDER BY USERNAME",
       "KOLVA;KOLVA_FIN"},
      {"SELECT U.USERNAME, U.USER_ID FROM ALL_USERS U WHERE U.USERNAME = USER", "KOLVA|1"},
      {"SELECT I.NOME, U.USERNAME FROM KOLVA_FIN.ITEM I, ALL_USERS U WHERE U.USERNAME (+) = I.NOME AND I.GRUPO = 2 "
       "AND I.NOME IS NOT NULL",
       "x|null"},

      // "*" over a join: each column keeps its own type, also where two share a name
      {"SELECT * FROM KOLVA_FIN.CHEQUE C, KOLVA_FIN.TITULO T WHERE T.ID = C.ID", "1|2025-03-05 14:30|SP|1|2025-03-10|5"},
      {"SELECT T.*, C.* FROM KOLVA_FIN.TITULO T, KOLVA_FIN.CHEQUE C WHERE T.ID = C.ID",
       "1|2025-03-10|5|1|2025-03-05 14:30|SP"},
      {"SELECT * FROM KOLVA_FIN.CHEQUE C, (SELECT 7 DATA FROM DUAL) X", "1|2025-03-05 14:30|SP|7"},

      // a set operation in an inline view keeps the DATE of its columns, whichever branch types it
      {"SELECT V.* FROM (SELECT T.DATA_VENCIMENTO DATA FROM KOLVA_FIN.TITULO T UNION "
       "SELECT TRUNC(C.DATA) FROM KOLVA_FIN.CHEQUE C) V ORDER BY 1",
       "2025-03-05;2025-03-10"},
      {"SELECT * FROM (SELECT NULL DATA FROM DUAL UNION ALL SELECT C.DATA FROM KOLVA_FIN.CHEQUE C) ORDER BY 1",
       "2025-03-05 14:30;null"},
      {"SELECT V.DATA + 1 FROM (SELECT TRUNC(C.DATA) DATA FROM KOLVA_FIN.CHEQUE C MINUS "
       "SELECT T.DATA_VENCIMENTO FROM KOLVA_FIN.TITULO T) V",
       "2025-03-06"},

      // invalid dates
      {"SELECT TO_DATE('31/02/2024', 'DD/MM/YYYY') FROM DUAL", "ORA-01839: date not valid for month specified"},
      {"SELECT TO_DATE('29/02/2023', 'DD/MM/YYYY') FROM DUAL", "ORA-01839"},
      {"SELECT TO_DATE('29/02/2024', 'DD/MM/YYYY') FROM DUAL", "2024-02-29"},
      {"SELECT TO_DATE('32/01/2024', 'DD/MM/YYYY') FROM DUAL", "ORA-01847: day of month must be between 1 and last day"},
      {"SELECT TO_DATE('00/01/2024', 'DD/MM/YYYY') FROM DUAL", "ORA-01847"},
      {"SELECT TO_DATE('15/13/2024', 'DD/MM/YYYY') FROM DUAL", "ORA-01843: not a valid month"},
      {"SELECT TO_DATE('15/00/2024', 'DD/MM/YYYY') FROM DUAL", "ORA-01843"},

      // a SELECT needs its FROM
      {"SELECT 1", "ORA-00923: FROM keyword not found where expected"},
      {"SELECT SYSDATE WHERE 1 = 1", "ORA-00923"},
      {"SELECT (SELECT 1) FROM DUAL", "ORA-00923"},

      // ROWNUM numbers the rows FROM and WHERE give, before grouping and sorting
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE ROWNUM <= 2", "3;1"},
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE ROWNUM <= 2 ORDER BY ID DESC", "3;1"},
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE ROWNUM = 1 ORDER BY ID DESC", "3"},
      {"SELECT ID FROM KOLVA_FIN.FILA F WHERE F.GRUPO = 2 AND ROWNUM < 3 ORDER BY F.ID", "2;5"},
      {"SELECT MAX(ID), COUNT(*) FROM KOLVA_FIN.FILA WHERE ROWNUM <= 3", "5|3"},
      {"SELECT GRUPO, COUNT(*) FROM KOLVA_FIN.FILA WHERE ROWNUM <= 3 GROUP BY GRUPO ORDER BY GRUPO", "1|2;2|1"},
      {"SELECT DISTINCT GRUPO FROM KOLVA_FIN.FILA WHERE ROWNUM <= 2", "1"},
      {"SELECT ROWNUM, ID FROM KOLVA_FIN.FILA ORDER BY ID", "2|1;4|2;1|3;5|4;3|5"},
      {"SELECT A.ID, B.GRUPO FROM KOLVA_FIN.FILA A, KOLVA_FIN.FILA B WHERE B.ID = A.ID AND ROWNUM <= 2 ORDER BY A.ID",
       "1|1;3|1"},
      {"SELECT V.ID FROM (SELECT ID FROM KOLVA_FIN.FILA WHERE ROWNUM <= 3 ORDER BY ID) V WHERE ROWNUM <= 2", "1;3"},
      {"SELECT (SELECT MAX(F.ID) FROM KOLVA_FIN.FILA F WHERE F.GRUPO = I.GRUPO AND ROWNUM <= 1) FROM KOLVA_FIN.ITEM I "
       "WHERE I.ORDEM = 1 ORDER BY I.GRUPO",
       "3;5;null"},
      // ROWNUM against any value the same for every row: the first rows whose numbers all pass (the
      // embedded engine takes ROWNUM =, <, <= a value, written first, among the WHERE's top ANDs)
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE ROWNUM <= 1 + 1", "3;1"},
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE ROWNUM < (SELECT COUNT(*) FROM KOLVA_FIN.TITULO) + 2 ORDER BY ID DESC", "3;1"},
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE 3 > ROWNUM AND GRUPO = 2", OnServer("5;2", rownumHere)},
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE ROWNUM BETWEEN 1 AND 2", OnServer("3;1", rownumHere)},
      {"SELECT COUNT(*) FROM KOLVA_FIN.FILA WHERE ROWNUM BETWEEN 2 AND 3", OnServer("0", rownumHere)},
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE (GRUPO = 2 AND (ROWNUM <= 2))", OnServer("5;2", rownumHere)},
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE NOT ROWNUM > 2", OnServer("3;1", rownumHere)},
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE NOT (ROWNUM >= 2)", OnServer("3", rownumHere)},
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE ROWNUM <= 4 AND ROWNUM < 3 AND ROWNUM <= 3", "3;1"},
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE ROWNUM <> 3", OnServer("3;1", rownumHere)},
      {"SELECT COUNT(*) FROM KOLVA_FIN.FILA WHERE ROWNUM != 2.5", OnServer("5", rownumHere)},
      {"SELECT COUNT(*) FROM KOLVA_FIN.FILA WHERE ROWNUM > 0 AND ROWNUM >= 1", "5"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.FILA WHERE ROWNUM <= -1", "0"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.FILA WHERE ROWNUM <= NVL(NULL, 2) + 0", "2"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.FILA WHERE ROWNUM <= TO_NUMBER(NULL)", "0"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.FILA WHERE ROWNUM > LENGTH('ab') - 2", OnServer("5", rownumHere)},
      {"SELECT COUNT(*) FROM KOLVA_FIN.FILA WHERE ROWNUM = ABS(-1)", "1"},
      // ROWNUM in a condition that depends on the row: each row read is tried with the count kept so far
      // plus one, and only a kept row takes its number (the rows are read as 3, 1, 5, 2, 4)
      {"SELECT COUNT(*) FROM KOLVA_FIN.FILA WHERE ROWNUM <= 2 OR GRUPO = 2", OnServer("5", rownumRow)},
      {"SELECT COUNT(*) FROM KOLVA_FIN.FILA WHERE (ROWNUM <= 2 OR GRUPO = 2)", OnServer("5", rownumRow)},
      {"SELECT COUNT(*) FROM KOLVA_FIN.FILA WHERE ROWNUM <= GRUPO", OnServer("2", rownumRow)},
      {"SELECT ID, ROWNUM FROM KOLVA_FIN.FILA WHERE ROWNUM <= GRUPO", OnServer("3|1;5|2", rownumRow)},
      {"SELECT COUNT(*) FROM KOLVA_FIN.FILA WHERE MOD(ROWNUM, 2) = 0", OnServer("0", rownumRow)},
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE ROWNUM <= 1 OR GRUPO = 2", OnServer("3;5;2;4", rownumRow)},
      // sorted, grouped and limited after the walk; a NULL fails the row without taking a number
      {"SELECT ROWNUM, ID FROM KOLVA_FIN.FILA WHERE ROWNUM <= 1 OR GRUPO = 2 ORDER BY ID DESC", OnServer("2|5;4|4;1|3;3|2", rownumRow)},
      {"SELECT GRUPO, COUNT(*) FROM KOLVA_FIN.FILA WHERE ROWNUM <= 1 OR GRUPO = 2 GROUP BY GRUPO ORDER BY GRUPO", OnServer("1|1;2|3", rownumRow)},
      {"SELECT DISTINCT GRUPO FROM KOLVA_FIN.FILA WHERE ROWNUM + 1 < ID ORDER BY GRUPO", OnServer("1;2", rownumRow)},
      {"SELECT ID FROM (SELECT ID, NULLIF(GRUPO, 1) AS G FROM KOLVA_FIN.FILA) WHERE ROWNUM <= G", OnServer("5;2", rownumRow)},
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE ROWNUM <= NULLIF(GRUPO, 1) ORDER BY ID", OnServer("2;5", rownumRow)},
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE ROWNUM < 3 AND (ROWNUM = 1 OR GRUPO = 2)", OnServer("3;5", rownumRow)},
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE GRUPO = 2 AND ROWNUM IN (1, 3)", OnServer("5", rownumRow)},
      // in a subquery that reads the outer row, beside an inline view, and ROWNUM <= 2 OR 1 = 1 is no limit
      {"SELECT I.GRUPO, (SELECT COUNT(*) FROM KOLVA_FIN.FILA F WHERE F.GRUPO = I.GRUPO AND (ROWNUM <= 1 OR F.ID > 2)) "
       "FROM KOLVA_FIN.ITEM I WHERE I.ORDEM = 1 ORDER BY I.GRUPO",
       OnServer("1|1;2|2;3|0", rownumRow)},
      {"SELECT F.ID, V.G FROM KOLVA_FIN.FILA F, (SELECT 2 AS G, 'a' AS T FROM DUAL) V WHERE ROWNUM <= 1 OR F.GRUPO = V.G",
       OnServer("3|2;5|2;2|2;4|2", rownumRow)},
      {"SELECT COUNT(*) FROM KOLVA_FIN.FILA WHERE ROWNUM <= 2 OR 1 = 1", OnServer("5", rownumRow)},
      // the server does not lock rows read back this way; a DML names no rows by their number
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE ROWNUM <= GRUPO FOR UPDATE", rownumRow},
      {"DELETE FROM KOLVA_FIN.FILA WHERE (ROWNUM <= GRUPO OR ID = 0)", rownumRow},
      // FOR UPDATE as Oracle words it (what it locks: tests/pg), also after ROWNUM and a sort
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE GRUPO = 1 FOR UPDATE OF GRUPO", "3;1"},
      {"SELECT F.ID FROM KOLVA_FIN.FILA F, KOLVA_FIN.ITEM I WHERE I.GRUPO = F.GRUPO AND I.ORDEM = 10 "
       "ORDER BY F.ID FOR UPDATE OF F.GRUPO WAIT 3",
       "1;3"},
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE GRUPO = 1 FOR UPDATE SKIP LOCKED", "3;1"},
      {"SELECT ID FROM KOLVA_FIN.FILA WHERE ROWNUM <= 2 ORDER BY ID FOR UPDATE NOWAIT", "1;3"},

      // refused by name on the embedded engine, without quoting the statement; the server runs them
      // (the hierarchy of these rows loops: item 1 of order 2 leads to group 2, whose item of order 1
      // leads back to group 1)
      {"MERGE INTO KOLVA_FIN.ITEM I USING DUAL ON (1 = 1) WHEN MATCHED THEN UPDATE SET NOME = 'z'",
       kolvatest::kOnServer ? "" : "ORA-03001: unimplemented feature: MERGE statement"},
      {"UPDATE KOLVA_FIN.ITEM SET NOME = 'y' RETURNING ORDEM INTO :O",
       kolvatest::kOnServer ? "ORA-01008: not all variables bound (:O)" : "ORA-03001: unimplemented feature: RETURNING INTO"},
      {"SELECT GRUPO FROM KOLVA_FIN.ITEM START WITH GRUPO = 1 CONNECT BY PRIOR ORDEM = GRUPO",
       kolvatest::kOnServer ? "ORA-01436: CONNECT BY loop in user data" : "ORA-03001: unimplemented feature: hierarchical query (CONNECT BY)"},
      {"BEGIN WHILE 1 = 0 LOOP NULL; END LOOP; END;", ""},
      {"BEGIN LOOP EXIT; END LOOP; END;", ""},
  };
  EXPECT_CASES(cases);
  // binds in the conditions of the walk, each read where it stands
  if (kolvatest::kOnServer)
    EXPECT_EQ(result("SELECT ID FROM KOLVA_FIN.FILA WHERE ROWNUM <= :N OR GRUPO = :G ORDER BY ID", {{"N", 1}, {"G", 2}}), "2;3;4;5");
  // the refused statements changed nothing; on the server the MERGE named every row
  EXPECT_EQ(result("SELECT COUNT(*) FROM KOLVA_FIN.ITEM WHERE NOME = 'z'"), kolvatest::kOnServer ? "7" : "0");
  EXPECT_EQ(result("SELECT COUNT(*) FROM KOLVA_FIN.ITEM WHERE NOME = 'y'"), "0");
  // the same literals in a block
  EXPECT_EQ(result("DECLARE v VARCHAR2(10) := nq'{a'b}' || N'c'; BEGIN "
                   "INSERT INTO KOLVA_FIN.ITEM (GRUPO, NOME) VALUES (9, v || q'<;>'); END;"),
            "");
  EXPECT_EQ(result("SELECT NOME FROM KOLVA_FIN.ITEM WHERE GRUPO = 9"), "a'bc;");
}

// Hierarchies as Oracle walks them: depth first, siblings in the ORDER SIBLINGS BY order, the WHERE
// applied to the walked rows, loops an error unless NOCYCLE.
TEST_F(ConstructsTest, HierarchicalQueries) {
  // a table with a column of its own name
  for (const char* sql : {"CREATE TABLE KOLVA_FIN.NIVEL (NIVEL NUMBER(5), PAI NUMBER(5))", "INSERT INTO KOLVA_FIN.NIVEL VALUES (2, 1)",
                          "INSERT INTO KOLVA_FIN.NIVEL VALUES (1, NULL)"})
    e->execute(QString::fromUtf8(sql), {});
  const char* no = "ORA-03001: unimplemented feature: hierarchical query";
  const Case cases[] = {
      {"SELECT NIVEL, LEVEL FROM KOLVA_FIN.NIVEL START WITH PAI IS NULL CONNECT BY PRIOR NIVEL = PAI", OnServer("1|1;2|2", no)},
      {"SELECT NIVEL FROM KOLVA_FIN.NIVEL WHERE ROWNUM <= 5 ORDER BY NIVEL DESC", "2;1"},
      {"SELECT NOME, LEVEL, CONNECT_BY_ISLEAF, SYS_CONNECT_BY_PATH(NOME, '/'), CONNECT_BY_ROOT NOME FROM KOLVA_FIN.CONTA "
       "START WITH PAI IS NULL CONNECT BY PRIOR ID = PAI ORDER SIBLINGS BY NOME DESC",
       OnServer("G|1|1|/G|G;A|1|0|/A|A;C|2|0|/A/C|A;F|3|1|/A/C/F|A;E|3|1|/A/C/E|A;B|2|0|/A/B|A;D|3|1|/A/B/D|A", no)},
      {"SELECT ROWNUM, NOME, SYS_CONNECT_BY_PATH(ID, '.') FROM KOLVA_FIN.CONTA START WITH ID = 1 "
       "CONNECT BY PRIOR ID = PAI ORDER SIBLINGS BY NOME",
       OnServer("1|A|.1;2|B|.1.2;3|D|.1.2.4;4|C|.1.3;5|E|.1.3.5;6|F|.1.3.6", no)},
      // the WHERE filters the walked rows; an alias qualifies PRIOR and CONNECT_BY_ROOT
      {"SELECT C.NOME, CONNECT_BY_ROOT C.ID FROM KOLVA_FIN.CONTA C WHERE LEVEL > 1 AND CONNECT_BY_ISLEAF = 1 "
       "START WITH C.PAI IS NULL CONNECT BY PRIOR C.ID = C.PAI ORDER BY 1 DESC",
       OnServer("F|1;E|1;D|1", no)},
      {"SELECT CONNECT_BY_ROOT NOME, COUNT(*) FROM KOLVA_FIN.CONTA START WITH PAI IS NULL CONNECT BY PRIOR ID = PAI "
       "GROUP BY CONNECT_BY_ROOT NOME ORDER BY 1",
       OnServer("A|6;G|1", no)},
      {"SELECT LEVEL, CONNECT_BY_ISLEAF FROM DUAL CONNECT BY LEVEL <= 3", OnServer("1|0;2|0;3|1", no)},
      {"SELECT ROWNUM, LEVEL FROM DUAL CONNECT BY ROWNUM <= 3", OnServer("1|1;2|2;3|3", no)},
      // PRIOR in the select list: the parent's value; ROWNUM in the WHERE: the first rows of the walk
      {"SELECT NOME, PRIOR NOME FROM KOLVA_FIN.CONTA START WITH ID = 1 CONNECT BY PRIOR ID = PAI ORDER SIBLINGS BY NOME",
       OnServer("A|null;B|A;D|B;C|A;E|C;F|C", no)},
      {"SELECT NOME FROM KOLVA_FIN.CONTA WHERE ROWNUM <= 3 START WITH ID = 1 CONNECT BY PRIOR ID = PAI ORDER SIBLINGS BY NOME",
       OnServer("A;B;D", no)},
      {"SELECT COUNT(*) FROM KOLVA_FIN.CONTA WHERE ROWNUM <= 4 START WITH PAI IS NULL CONNECT BY PRIOR ID = PAI",
       OnServer("4", no)},
      // ROWNUM in the START WITH: the first rows (as the table gives them) that pass the rest of it; in
      // the CONNECT BY: the walk's rows in depth-first order, a root always (C's children cut: a leaf);
      // in the ORDER BY: the number in the walk
      {"SELECT NOME FROM KOLVA_FIN.CONTA START WITH PAI IS NOT NULL AND ROWNUM <= 2 CONNECT BY PRIOR ID = PAI",
       OnServer("C;E;F;E", no)},
      {"SELECT NOME, CONNECT_BY_ISLEAF FROM KOLVA_FIN.CONTA START WITH PAI IS NULL CONNECT BY PRIOR ID = PAI AND ROWNUM <= 4 "
       "ORDER SIBLINGS BY NOME",
       OnServer("A|0;B|0;D|1;C|1;G|1", no)},
      {"SELECT ROWNUM, NOME FROM KOLVA_FIN.CONTA START WITH ID = 3 CONNECT BY PRIOR ID = PAI ORDER BY ROWNUM DESC",
       OnServer("3|F;2|E;1|C", no)},
      {"SELECT NOME FROM KOLVA_FIN.CONTA START WITH ROWNUM = ID CONNECT BY PRIOR ID = PAI", no},
      // PRIOR and CONNECT_BY_ROOT of expressions: over the parent's (the root's) row; a root has no parent
      {"SELECT NOME, PRIOR (ID * 10), PRIOR LOWER(NOME), CONNECT_BY_ROOT NVL(PAI, 0) + 1 FROM KOLVA_FIN.CONTA "
       "START WITH ID = 3 CONNECT BY PRIOR ID = PAI",
       OnServer("C|null|null|2;E|30|c|2;F|30|c|2", no)},
      {"SELECT C.NOME FROM KOLVA_FIN.CONTA C START WITH C.ID = 1 CONNECT BY PRIOR (C.ID + 0) = C.PAI AND LEVEL <= 2 "
       "ORDER SIBLINGS BY C.NOME",
       OnServer("A;B;C", no)},
      // a loop: an error, or with NOCYCLE the walk stops before the row that closes it
      {"SELECT ID FROM KOLVA_FIN.ELO START WITH ID = 1 CONNECT BY PRIOR PROX = ID",
       OnServer("ORA-01436: CONNECT BY loop in user data", no)},
      {"SELECT ID, LEVEL, CONNECT_BY_ISCYCLE FROM KOLVA_FIN.ELO START WITH ID = 1 CONNECT BY NOCYCLE PRIOR PROX = ID",
       OnServer("1|1|0;2|2|0;3|3|1", no)},
      {"SELECT * FROM KOLVA_FIN.ELO START WITH ID = 3 CONNECT BY NOCYCLE PRIOR PROX = ID", OnServer("3|1;1|2;2|3", no)},
      // over a join: the join first (also the WHERE's join conditions), then the hierarchy, then the
      // rest of the WHERE (C, whose PROX is 1, walked but left out)
      {"SELECT C.NOME, E.PROX, CONNECT_BY_ROOT E.PROX FROM KOLVA_FIN.CONTA C, KOLVA_FIN.ELO E WHERE E.ID = C.ID AND E.PROX > 1 "
       "START WITH C.ID = 1 CONNECT BY PRIOR C.ID = C.PAI ORDER BY 1",
       OnServer("A|2|2;B|3|2", no)},
      {"SELECT LEVEL, C.NOME FROM KOLVA_FIN.CONTA C JOIN KOLVA_FIN.ELO E ON E.ID = C.ID START WITH C.PAI IS NULL "
       "CONNECT BY PRIOR C.ID = C.PAI ORDER SIBLINGS BY C.NOME DESC",
       OnServer("1|A;2|C;2|B", no)},
      // over inline views, with and without a name
      {"SELECT V.NOME, LEVEL, CONNECT_BY_ISLEAF FROM (SELECT ID, PAI, NOME FROM KOLVA_FIN.CONTA WHERE ID <> 5) V "
       "START WITH V.PAI IS NULL CONNECT BY PRIOR V.ID = V.PAI ORDER SIBLINGS BY V.NOME",
       OnServer("A|1|0;B|2|0;D|3|1;C|2|0;F|3|1;G|1|1", no)},
      {"SELECT X, PRIOR X, CONNECT_BY_ROOT X, SYS_CONNECT_BY_PATH(X, '/') FROM (SELECT ID, PAI, LOWER(NOME) X FROM KOLVA_FIN.CONTA) "
       "START WITH ID = 3 CONNECT BY PRIOR ID = PAI ORDER SIBLINGS BY X",
       OnServer("c|null|c|/c;e|c|c|/c/e;f|c|c|/c/f", no)},
      {"SELECT COUNT(*) FROM (SELECT ID, PAI FROM KOLVA_FIN.CONTA) V, KOLVA_FIN.ELO E WHERE E.ID = V.ID "
       "START WITH V.ID = 1 CONNECT BY PRIOR V.ID = V.PAI",
       OnServer("3", no)},
      // over inline views of SELECT *: their columns as the view gives them
      {"SELECT V.NOME, LEVEL FROM (SELECT * FROM KOLVA_FIN.CONTA) V START WITH V.PAI IS NULL CONNECT BY PRIOR V.ID = V.PAI "
       "ORDER SIBLINGS BY V.NOME",
       OnServer("A|1;B|2;D|3;C|2;E|3;F|3;G|1", no)},
      {"SELECT * FROM (SELECT C.*, 1 UM FROM KOLVA_FIN.CONTA C WHERE C.ID IN (1, 3, 5)) START WITH ID = 1 "
       "CONNECT BY PRIOR ID = PAI",
       OnServer("1|null|A|1;3|1|C|1;5|3|E|1", no)},
      // over a (+) join: the outer join first; the rest of the WHERE leaves out B, whose child is walked
      {"SELECT C.NOME, E.PROX FROM KOLVA_FIN.CONTA C, KOLVA_FIN.ELO E WHERE E.ID (+) = C.ID START WITH C.ID = 1 "
       "CONNECT BY PRIOR C.ID = C.PAI ORDER SIBLINGS BY C.NOME",
       OnServer("A|2;B|3;D|null;C|1;E|null;F|null", no)},
      {"SELECT C.NOME, E.PROX FROM KOLVA_FIN.CONTA C, KOLVA_FIN.ELO E WHERE C.ID = E.ID (+) AND NVL(E.PROX, 0) <> 3 "
       "START WITH C.ID = 1 CONNECT BY PRIOR C.ID = C.PAI ORDER SIBLINGS BY C.NOME",
       OnServer("A|2;D|null;C|1;E|null;F|null", no)},
      {"SELECT C.NOME FROM (KOLVA_FIN.CONTA C JOIN KOLVA_FIN.ELO E ON E.ID = C.ID) START WITH C.ID = 1 "
       "CONNECT BY PRIOR C.ID = C.PAI",
       OnServer("A;B;C", no)},
      // FOR UPDATE locks the rows walked (which: tests/pg), also of an outer join that found none
      {"SELECT NOME FROM KOLVA_FIN.CONTA START WITH ID = 3 CONNECT BY PRIOR ID = PAI FOR UPDATE", OnServer("C;E;F", no)},
      {"SELECT C.NOME, E.PROX FROM KOLVA_FIN.CONTA C, KOLVA_FIN.ELO E WHERE C.ID = E.ID (+) AND ROWNUM <= 3 "
       "START WITH C.ID = 1 CONNECT BY PRIOR C.ID = C.PAI ORDER SIBLINGS BY C.NOME FOR UPDATE OF C.NOME, E.PROX NOWAIT",
       OnServer("A|2;B|3;D|null", no)},
      {"SELECT COUNT(*) FROM KOLVA_FIN.CONTA START WITH ID = 3 CONNECT BY PRIOR ID = PAI FOR UPDATE",
       OnServer("ORA-01786: FOR UPDATE of this query expression is not allowed", no)},
      // over joins that merge columns (USING, NATURAL): the merged column named alone, "*" merged
      {"SELECT ID, NOME, PROX, LEVEL FROM KOLVA_FIN.CONTA JOIN KOLVA_FIN.ELO USING (ID) START WITH PAI IS NULL "
       "CONNECT BY PRIOR ID = PAI",
       OnServer("1|A|2|1;2|B|3|2;3|C|1|2", no)},
      {"SELECT * FROM KOLVA_FIN.CONTA JOIN KOLVA_FIN.ELO USING (ID) START WITH PAI IS NULL CONNECT BY PRIOR ID = PAI",
       OnServer("1|null|A|2;2|1|B|3;3|1|C|1", no)},
      {"SELECT * FROM KOLVA_FIN.CONTA NATURAL JOIN KOLVA_FIN.ELO START WITH ID = 3 CONNECT BY PRIOR ID = PAI",
       OnServer("3|1|C|1", no)},
      {"SELECT ID, PROX, CONNECT_BY_ROOT NOME FROM KOLVA_FIN.CONTA LEFT JOIN KOLVA_FIN.ELO USING (ID) START WITH ID = 1 "
       "CONNECT BY PRIOR ID = PAI ORDER SIBLINGS BY ID",
       OnServer("1|2|A;2|3|A;4|null|A;3|1|A;5|null|A;6|null|A", no)},
      {"SELECT ID FROM KOLVA_FIN.CONTA C JOIN KOLVA_FIN.ELO E USING (ID) START WITH ID = 1 CONNECT BY PRIOR NADA = PAI",
       OnServer("ORA-00904", no)},
  };
  EXPECT_CASES(cases);
}

// LISTAGG as an analytic function: each row gets its partition's whole list.
TEST_F(ConstructsTest, AnalyticListagg) {
  const char* no = "ORA-03001: unimplemented feature: LISTAGG as an analytic function (OVER)";
  const Case cases[] = {
      {"SELECT GRUPO, LISTAGG(NOME, ',') WITHIN GROUP (ORDER BY ORDEM) OVER (PARTITION BY GRUPO) FROM KOLVA_FIN.ITEM "
       "ORDER BY GRUPO, ORDEM",
       OnServer("1|a,b,a,c;1|a,b,a,c;1|a,b,a,c;1|a,b,a,c;2|x;2|x;3|null", no)},
      {"SELECT DISTINCT GRUPO, LISTAGG(DISTINCT NOME, '-') WITHIN GROUP (ORDER BY NOME DESC) OVER (PARTITION BY GRUPO) "
       "FROM KOLVA_FIN.ITEM ORDER BY GRUPO",
       OnServer("1|c-b-a;2|x;3|null", no)},
      {"SELECT DISTINCT LISTAGG(ORDEM, '+') WITHIN GROUP (ORDER BY ORDEM) OVER () FROM KOLVA_FIN.ITEM WHERE GRUPO = 1",
       OnServer("1+2+4+10", no)},
      {"SELECT LISTAGG(RPAD('x', 1000, 'x'), ',') WITHIN GROUP (ORDER BY ORDEM) OVER () FROM KOLVA_FIN.ITEM",
       OnServer("ORA-01489", no)},
  };
  EXPECT_CASES(cases);
}

// ROWNUM numbers the rows the joins give, before the sort and the grouping (which rows come first is
// the join's affair: the limits here are above the rows there are, or counted).
TEST_F(ConstructsTest, RownumBeforeTheSortOverJoins) {
  for (const char* sql : {"CREATE TABLE KOLVA_FIN.FILA@MASTER (ID NUMBER(5))", "INSERT INTO KOLVA_FIN.FILA@MASTER VALUES (8)",
                          "INSERT INTO KOLVA_FIN.FILA@MASTER VALUES (6)", "INSERT INTO KOLVA_FIN.FILA@MASTER VALUES (9)"})
    e->execute(QString::fromUtf8(sql), {});
  const char* no = "ORA-03001: unimplemented feature: ROWNUM";
  const Case cases[] = {
      {"SELECT COUNT(*) FROM KOLVA_FIN.FILA A JOIN KOLVA_FIN.FILA B ON B.GRUPO = A.GRUPO WHERE ROWNUM <= 3", "3"},
      {"SELECT A.GRUPO, COUNT(*) FROM KOLVA_FIN.FILA A INNER JOIN KOLVA_FIN.FILA B ON B.ID = A.ID WHERE ROWNUM <= 10 "
       "GROUP BY A.GRUPO ORDER BY 1",
       "1|2;2|3"},
      {"SELECT A.ID, B.UF FROM KOLVA_FIN.FILA A LEFT OUTER JOIN KOLVA_FIN.CHEQUE B ON B.ID = A.ID WHERE ROWNUM <= 10 "
       "ORDER BY A.ID",
       "1|SP;2|null;3|null;4|null;5|null"},
      {"SELECT A.ID, B.UF FROM KOLVA_FIN.FILA A, KOLVA_FIN.CHEQUE B WHERE B.ID (+) = A.ID AND ROWNUM <= 10 ORDER BY A.ID DESC",
       OnServer("5|null;4|null;3|null;2|null;1|SP", no)},
      {"SELECT V.ID FROM (SELECT ID FROM KOLVA_FIN.FILA) V JOIN KOLVA_FIN.FILA F ON F.ID = V.ID WHERE ROWNUM <= 10 "
       "ORDER BY V.ID DESC",
       OnServer("5;4;3;2;1", no)},
      {"SELECT * FROM KOLVA_FIN.TITULO T JOIN KOLVA_FIN.CHEQUE C ON C.ID = T.ID WHERE ROWNUM <= 5 ORDER BY T.ID",
       "1|2025-03-10|5|1|2025-03-05 14:30|SP"},
      // joins that merge columns: "*" and the column named alone as the join merges them
      {"SELECT * FROM KOLVA_FIN.FILA LEFT JOIN KOLVA_FIN.CHEQUE USING (ID) WHERE ROWNUM <= 10 ORDER BY ID DESC",
       "5|2|null|null;4|2|null|null;3|1|null|null;2|2|null|null;1|1|2025-03-05 14:30|SP"},
      {"SELECT ID, F.GRUPO FROM KOLVA_FIN.FILA F FULL JOIN KOLVA_FIN.CONTA C USING (ID) WHERE ROWNUM <= 20 ORDER BY ID DESC",
       "7|null;6|null;5|2;4|2;3|1;2|2;1|1"},
      {"SELECT GRUPO, COUNT(*) FROM KOLVA_FIN.FILA A NATURAL JOIN KOLVA_FIN.FILA B WHERE ROWNUM <= 10 GROUP BY GRUPO ORDER BY 1",
       "1|2;2|3"},
      // a bracketed join that begins the FROM
      {"SELECT COUNT(*), MAX(B.ID) FROM (KOLVA_FIN.FILA A JOIN KOLVA_FIN.FILA B ON B.ID = A.ID) WHERE ROWNUM <= 2 ORDER BY 1",
       "2|3"},
      // at the link, with and without an alias: the first rows of the scan (8, 6)
      {"SELECT COUNT(*), MAX(F.ID) FROM KOLVA_FIN.FILA@MASTER F WHERE ROWNUM <= 2 ORDER BY 1", "2|8"},
      {"SELECT MIN(ID) FROM KOLVA_FIN.FILA@MASTER WHERE ROWNUM <= 2", "6"},
  };
  EXPECT_CASES(cases);
}

// ROWID names a row: the rows of a table in the order they were written (the scan order), and the
// one row a ROWID read back names.
TEST_F(ConstructsTest, RowidNamesEachRowInTheOrderItWasWritten) {
  EXPECT_EQ(result("SELECT ID FROM KOLVA_FIN.FILA ORDER BY ROWID"), "3;1;5;2;4");
  EXPECT_EQ(result("SELECT F.ID FROM KOLVA_FIN.FILA F WHERE F.GRUPO = 2 ORDER BY F.ROWID DESC"), "4;2;5");
  const ResultSet r = e->execute("SELECT ROWID, ID FROM KOLVA_FIN.FILA WHERE ID = 5", {});
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.columns[0].name, "ROWID");
  EXPECT_EQ(e->execute("SELECT F.ROWID FROM KOLVA_FIN.FILA F", {}).columns[0].name, "ROWID");
  EXPECT_EQ(e->execute("DELETE FROM KOLVA_FIN.FILA WHERE ROWID = :R", {{"R", r.rows[0][0]}}).rowsAffected, 1);
  EXPECT_EQ(result("SELECT ID FROM KOLVA_FIN.FILA ORDER BY ROWID"), "3;1;2;4");
}

// MERGE ... UPDATE ... DELETE WHERE: of the rows the MERGE updates, those whose new values meet the
// condition go; rows it does not update stay, whatever their values.
TEST_F(ConstructsTest, MergeDeletesTheUpdatedRowsThatMeetItsCondition) {
  e->execute("CREATE TABLE KOLVA_FIN.SALDO (ID NUMBER(5), VALOR NUMBER(15,2))", {});
  for (int id : {1, 2, 3}) e->execute(QStringLiteral("INSERT INTO KOLVA_FIN.SALDO VALUES (%1, %2)").arg(id).arg(id * 10), {});
  if (!runsHere("MERGE INTO KOLVA_FIN.SALDO S USING (SELECT 1 ID, 10 PAGO FROM DUAL UNION ALL SELECT 2, 5 FROM DUAL UNION ALL "
                "SELECT 4, 7 FROM DUAL) P ON (S.ID = P.ID) "
                "WHEN MATCHED THEN UPDATE SET S.VALOR = S.VALOR - P.PAGO DELETE WHERE S.VALOR = 0 "
                "WHEN NOT MATCHED THEN INSERT (ID, VALOR) VALUES (P.ID, P.PAGO)",
                "ORA-03001: unimplemented feature: MERGE", 3))
    return;
  EXPECT_EQ(result("SELECT ID, VALOR FROM KOLVA_FIN.SALDO ORDER BY ID"), "2|15;3|30;4|7");
  // row 2 is not updated (its WHERE fails), so it stays although its value meets the DELETE's condition
  EXPECT_EQ(wrote("MERGE INTO KOLVA_FIN.SALDO USING (SELECT 2 ID, 0 PAGO FROM DUAL UNION ALL SELECT 3, 100 FROM DUAL) P "
                  "ON (SALDO.ID = P.ID) WHEN MATCHED THEN UPDATE SET VALOR = VALOR + P.PAGO WHERE P.PAGO > 0 "
                  "DELETE WHERE VALOR > 10"),
            1);
  EXPECT_EQ(result("SELECT ID, VALOR FROM KOLVA_FIN.SALDO ORDER BY ID"), "2|15;4|7");
}

// INSERT ALL and INSERT FIRST: each row of the subquery into every INTO whose WHEN holds (FIRST: the
// first WHEN only; ELSE: when none holds), NEXTVAL once per row of the subquery, all or nothing.
TEST_F(ConstructsTest, MultiTableInserts) {
  for (const char* sql : {"CREATE TABLE KOLVA_FIN.DESTINO_A (ID NUMBER(10), NOME VARCHAR2(20))",
                          "CREATE TABLE KOLVA_FIN.DESTINO_B (ID NUMBER(10), GRUPO NUMBER(5), NOME VARCHAR2(3))",
                          "CREATE SEQUENCE KOLVA_FIN.SQ_DESTINO START WITH 1 INCREMENT BY 1 NOCACHE"})
    e->execute(QString::fromUtf8(sql), {});
  if (!runsHere("INSERT ALL INTO KOLVA_FIN.DESTINO_A (ID, NOME) VALUES (KOLVA_FIN.SQ_DESTINO.NEXTVAL, NOME) "
                "INTO KOLVA_FIN.DESTINO_B VALUES (KOLVA_FIN.SQ_DESTINO.CURRVAL, GRUPO, NOME) "
                "SELECT GRUPO, NOME FROM KOLVA_FIN.ITEM WHERE GRUPO = 2",
                "ORA-03001: unimplemented feature: multi-table INSERT", 4))
    return;
  EXPECT_EQ(result("SELECT COUNT(*), COUNT(DISTINCT A.ID), MIN(A.ID), MAX(A.ID) FROM KOLVA_FIN.DESTINO_A A "
                   "JOIN KOLVA_FIN.DESTINO_B B ON B.ID = A.ID AND B.GRUPO = 2 AND NVL(B.NOME, '-') = NVL(A.NOME, '-')"),
            "2|2|1|2");
  EXPECT_EQ(result("SELECT KOLVA_FIN.SQ_DESTINO.NEXTVAL FROM DUAL"), "3");
  e->execute("DELETE FROM KOLVA_FIN.DESTINO_A", {});
  e->execute("DELETE FROM KOLVA_FIN.DESTINO_B", {});

  EXPECT_EQ(wrote("INSERT ALL WHEN ORDEM > 1 THEN INTO KOLVA_FIN.DESTINO_B (ID, GRUPO, NOME) VALUES (ORDEM, GRUPO, NOME) "
                  "WHEN NOME = 'a' THEN INTO KOLVA_FIN.DESTINO_B (ID, GRUPO, NOME) VALUES (ORDEM + 100, GRUPO, NOME) "
                  "ELSE INTO KOLVA_FIN.DESTINO_B (ID, GRUPO) VALUES (ORDEM + 200, GRUPO) "
                  "SELECT * FROM KOLVA_FIN.ITEM WHERE GRUPO IN (1, 3)"),
            6);
  EXPECT_EQ(result("SELECT ID, GRUPO, NOME FROM KOLVA_FIN.DESTINO_B ORDER BY ID"),
            "2|1|b;4|1|a;10|1|c;101|1|a;104|1|a;201|3|null");
  EXPECT_EQ(wrote("INSERT FIRST WHEN ORDEM > 1 THEN INTO KOLVA_FIN.DESTINO_A (ID, NOME) VALUES (ORDEM, NOME) "
                  "WHEN NOME = 'a' THEN INTO KOLVA_FIN.DESTINO_A (ID, NOME) VALUES (ORDEM + 100, NOME) "
                  "ELSE INTO KOLVA_FIN.DESTINO_A (ID) VALUES (ORDEM + 200) "
                  "SELECT ORDEM, NOME FROM KOLVA_FIN.ITEM WHERE GRUPO IN (1, 3)"),
            5);
  EXPECT_EQ(result("SELECT ID, NOME FROM KOLVA_FIN.DESTINO_A ORDER BY ID"), "2|b;4|a;10|c;101|a;201|null");

  // a refused value takes back what the other INTOs wrote
  QString error;
  EXPECT_EQ(written("INSERT ALL INTO KOLVA_FIN.DESTINO_A (ID) VALUES (1, 2) SELECT * FROM DUAL", &error), -1);
  EXPECT_TRUE(error.startsWith("ORA-00913")) << error.toStdString();
  EXPECT_EQ(written("INSERT ALL INTO KOLVA_FIN.DESTINO_B SELECT 1, 2 FROM DUAL", &error), -1);
  EXPECT_TRUE(error.startsWith("ORA-00947")) << error.toStdString();
  EXPECT_EQ(written("INSERT ALL INTO KOLVA_FIN.DESTINO_A (ID, NOME) VALUES (500, 'ok') "
                    "INTO KOLVA_FIN.DESTINO_B (ID, NOME) VALUES (500, 'longo') SELECT * FROM DUAL",
                    &error),
            -1);
  EXPECT_TRUE(error.startsWith("ORA-12899")) << error.toStdString();
  EXPECT_EQ(result("SELECT COUNT(*) FROM KOLVA_FIN.DESTINO_A WHERE ID = 500"), "0");
}

}  // namespace
