// Oracle constructs on the embedded database, statement by statement with the result Oracle gives:
// q'' literals, LISTAGG, the dictionary views, set operations in inline views, invalid dates, a
// SELECT without FROM, ROWNUM before the sort, and the constructs the adapter refuses by name.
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
         })
      e->execute(QString::fromUtf8(sql), {});
  }

  // The rows as "a|b;c|d" (NULL as "null", dates as yyyy-mm-dd[ hh:nn]), or the error's text.
  QString result(const QString& sql) {
    ResultSet r;
    try {
      r = e->execute(sql, {});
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

  std::unique_ptr<db::Engine> e = kolvatest::OpenTestEngine();
};

TEST_F(ConstructsTest, StatementsGiveOraclesResults) {
  struct Case {
    const char* sql;
    const char* expected;  // rows, or the start of the error's text
  };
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
      {"SELECT LISTAGG(NOME, ',') WITHIN GROUP (ORDER BY ORDEM) OVER (PARTITION BY GRUPO) FROM KOLVA_FIN.ITEM",
       "ORA-03001: unimplemented feature: LISTAGG as an analytic function (OVER)"},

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

      // refused by name on the embedded engine, without quoting the statement; the server runs them
      // (the hierarchy of these rows loops: item 1 of order 2 leads to group 2, whose item of order 1
      // leads back to group 1)
      {"MERGE INTO KOLVA_FIN.ITEM I USING DUAL ON (1 = 1) WHEN MATCHED THEN UPDATE SET NOME = 'z'",
       kolvatest::kOnServer ? "" : "ORA-03001: unimplemented feature: MERGE statement"},
      {"UPDATE KOLVA_FIN.ITEM SET NOME = 'y' RETURNING ORDEM INTO :O",
       kolvatest::kOnServer ? "ORA-01008: not all variables bound (:O)" : "ORA-03001: unimplemented feature: RETURNING INTO"},
      {"SELECT GRUPO FROM KOLVA_FIN.ITEM START WITH GRUPO = 1 CONNECT BY PRIOR ORDEM = GRUPO",
       kolvatest::kOnServer ? "ORA-01436: CONNECT BY loop in user data" : "ORA-03001: unimplemented feature: hierarchical query (CONNECT BY)"},
      {"BEGIN WHILE 1 = 0 LOOP NULL; END LOOP; END;", "PLS-00103: unsupported construct: WHILE loop"},
      {"BEGIN LOOP EXIT; END LOOP; END;", "PLS-00103: unsupported construct: LOOP"},
  };
  for (const Case& c : cases) {
    QString got = result(QString::fromUtf8(c.sql));
    QString want = QString::fromUtf8(c.expected);
    if (want.startsWith("ORA-") || want.startsWith("PLS-"))
      EXPECT_TRUE(got.startsWith(want)) << c.sql << "\n  got: " << got.toStdString();
    else
      EXPECT_EQ(got.toStdString(), want.toStdString()) << c.sql;
  }
  // the refused statements changed nothing; on the server the MERGE named every row
  EXPECT_EQ(result("SELECT COUNT(*) FROM KOLVA_FIN.ITEM WHERE NOME = 'z'"), kolvatest::kOnServer ? "7" : "0");
  EXPECT_EQ(result("SELECT COUNT(*) FROM KOLVA_FIN.ITEM WHERE NOME = 'y'"), "0");
  // the same literals in a block
  EXPECT_EQ(result("DECLARE v VARCHAR2(10) := nq'{a'b}' || N'c'; BEGIN "
                   "INSERT INTO KOLVA_FIN.ITEM (GRUPO, NOME) VALUES (9, v || q'<;>'); END;"),
            "");
  EXPECT_EQ(result("SELECT NOME FROM KOLVA_FIN.ITEM WHERE GRUPO = 9"), "a'bc;");
}

}  // namespace
