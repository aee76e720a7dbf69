// Oracle's built-ins with Oracle's semantics, one expression per case, evaluated on the engine.
#include <gtest/gtest.h>

#include "tests/common/test_engine.h"
#include "platform/db/engine.h"
#include "platform/rtl/exceptions.h"

namespace {

// Runs SQL expressions on a test engine and compares what comes back with fixed texts, error codes
// or column types. Tests of a single expression go through eval, which wraps it in a one-row
// SELECT and turns the value into text. Tests that need stored rows create a table first and query
// it directly, and a failing expression arrives as an rtl::EDatabaseError. Each test opens its own
// engine, so its tables and session settings are set up inside that test, before the queries that
// depend on them.
struct Case {
  // SQL text pasted unchanged into a SELECT list, so quotes and doubled arguments must already be
  // valid SQL; the source bytes are read as UTF-8.
  const char* expr;
  // For an expression that must fail, this holds "error: " followed by the whole database message,
  // not just its code.
  const char* expected;  // the value as text (decimal comma, dates dd/mm/yyyy); "<null>" for NULL
};

// Expects the statement to give at least one row with one column. A null gets its own marker
// because its plain text could not be told from an empty one. Database errors pass through to the
// caller, which decides whether they are expected.
QString eval(db::Engine& e, const QString& expr) {
  db::ResultSet r = e.execute("SELECT " + expr + " X FROM DUAL", {});
  const rtl::Variant& v = r.rows.at(0).at(0);
  return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

// Several rows separate close rules. TRUNC(0.29 * 100) must be 29 and ROUND(2.675, 2) must be
// 2,68, which plain binary doubles would miss. 'x' || 1 + 2 groups from the left, so it tries to
// add 2 to 'x1' and fails. MONTHS_BETWEEN counts whole months plus days over 31: 15/02 against
// 01/01 is 1 + 14/31 = 1,4516..., while two month ends, 31/03 and 28/02, give exactly 1.
// DECODE('00', 0, ...) matches because the comparison is numeric.
const Case kCases[] = {
    // NULL handling and DECODE
    {"NVL(NULL, 1)", "1"},
    {"NVL('', 'x')", "x"},
    {"NVL2(NULL, 'a', 'b')", "b"},
    {"NVL2(0, 'a', 'b')", "a"},
    {"DECODE('00', 0, 'zero', 'outro')", "zero"},
    {"DECODE('05', 0, 'zero', 'outro')", "outro"},
    {"DECODE(NULL, NULL, 'nulo', 'x')", "nulo"},
    {"DECODE('A', 'B', 1)", "<null>"},
    {"DECODE(2, 1, 'um', 2, 'dois', 'outro')", "dois"},
    {"CASE WHEN '' IS NULL THEN 1 ELSE 0 END", "1"},
    {"LENGTH('')", "<null>"},
    {"'a' || NULL || 'b'", "ab"},
    {"NULL || NULL", "<null>"},
    {"'n' || 1.5", "n1,5"},
    {"'v' || 10", "v10"},
    {"CASE WHEN 'abc' LIKE 'A%' THEN 1 ELSE 0 END", "0"},
    {"CASE WHEN 'abc' LIKE 'a%' THEN 1 ELSE 0 END", "1"},
    // numbers
    {"TRUNC(12.789, 1)", "12,7"},
    {"TRUNC(-12.7)", "-12"},
    {"TRUNC(0.29 * 100)", "29"},
    {"ROUND(2.675, 2)", "2,68"},
    {"ROUND(1234.5, -2)", "1200"},
    {"ROUND(-2.5)", "-3"},
    {"MOD(10, 3)", "1"},
    {"MOD(5, 0)", "5"},
    {"7 / 2", "3,5"},
    {"(1 + 2) * 3 / 2", "4,5"},
    {"NULL / 2", "<null>"},
    {"10 - 2 - 3", "5"},
    {"'x' || 1 + 2", "error: ORA-01722: invalid number"},
    {"GREATEST(1, 3, 2)", "3"},
    {"LEAST('b', 'a', 'c')", "a"},
    {"GREATEST(1, NULL)", "<null>"},
    {"TO_NUMBER('12,5')", "12,5"},
    {"TO_NUMBER('1.234,56', '9G999D99')", "1234,56"},
    {"TO_CHAR(1.5)", "1,5"},
    {"TO_CHAR(0.25)", ",25"},
    {"TO_CHAR(7, '09')", " 07"},
    {"TO_CHAR(7, 'FM09')", "07"},
    {"TO_CHAR(1234.5, 'FM9G999G990D00')", "1.234,50"},
    {"TO_CHAR(0.5, '9990D00000')", "    0,50000"},
    {"TO_CHAR(12.3, 'FM9999D00000')", "12,30000"},
    {"TO_CHAR(-5.5, 'FM990D0')", "-5,5"},
    {"TO_CHAR(123, '99')", "###"},
    // text
    {"LPAD('7', 3, '0')", "007"},
    {"LPAD(5, 4, '0')", "0005"},
    {"LPAD('abcd', 2)", "ab"},
    {"RPAD('a', 4, 'xy')", "axyx"},
    {"LTRIM('xxabc', 'x')", "abc"},
    {"RTRIM('abc  ')", "abc"},
    {"TRIM('  a  ')", "a"},
    {"TRIM(LEADING '0' FROM '0070')", "70"},
    {"TRIM(BOTH 'x' FROM 'xaxx')", "a"},
    {"INSTR('a,b,c', ',', 1, 2)", "4"},
    {"INSTR('a,b,c', ',', -1)", "4"},
    {"INSTR('a,b,c', ',', -1, 2)", "2"},
    {"INSTR('abc', 'z')", "0"},
    {"SUBSTR('abcdef', -3)", "def"},
    {"SUBSTR('abcdef', -3, 2)", "de"},
    {"SUBSTR('abcdef', 0, 2)", "ab"},
    {"SUBSTR('abc', 2, 0)", "<null>"},
    {"SUBSTR('abc', 2, -1)", "<null>"},
    {"SUBSTR('abc', 5)", "<null>"},
    {"UPPER('ação é')", "AÇÃO É"},
    {"LOWER('ÉÇÃ')", "éçã"},
    {"REPLACE('a-b-c', '-')", "abc"},
    {"REPLACE('a-b', '-', '+')", "a+b"},
    {"REPLACE('1.234/5-6', '.', '')", "1234/5-6"},   // the empty text is a null: the search string goes
    {"REPLACE(REPLACE('1.2/3', '.', NULL), '/', '')", "123"},
    {"REPLACE('a-b', NULL, 'x')", "a-b"},
    {"REPLACE('a-b', '', '')", "a-b"},
    {"REPLACE(NULL, '-', 'x')", "<null>"},
    // dates
    {"TO_DATE('15/12/2026') - TO_DATE('10/12/2026')", "5"},
    {"TO_DATE('15/12/2026') + 1", "16/12/2026"},
    {"TRUNC(TO_DATE('15/12/2026 13:45', 'DD/MM/YYYY HH24:MI'))", "15/12/2026"},
    {"TRUNC(TO_DATE('15/12/2026'), 'MM')", "01/12/2026"},
    {"TRUNC(TO_DATE('15/12/2026'), 'YYYY')", "01/01/2026"},
    {"ROUND(TO_DATE('15/12/2026 13:00', 'DD/MM/YYYY HH24:MI'))", "16/12/2026"},
    {"ADD_MONTHS(TO_DATE('31/01/2026'), 1)", "28/02/2026"},
    {"ADD_MONTHS(TO_DATE('28/02/2026'), 1)", "31/03/2026"},
    {"ADD_MONTHS(TO_DATE('15/01/2026'), -2)", "15/11/2025"},
    {"LAST_DAY(TO_DATE('10/02/2024'))", "29/02/2024"},
    {"TO_CHAR(TO_DATE('15/12/2026 13:45:10', 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS')", "15/12/2026 13:45:10"},
    {"TO_CHAR(TO_DATE('05/03/2026'), 'FMDD \"de\" Month \"de\" YYYY')", "5 de Março de 2026"},
    {"TO_CHAR(TO_DATE('05/03/2026'), 'MONTH')", "MARÇO    "},   // the session's language, Portuguese
    {"TO_CHAR(TO_DATE('05/09/2026'), 'Month/YYYY')", "Setembro /2026"},
    {"TO_CHAR(TO_DATE('05/03/2026'), 'MONTH', 'NLS_DATE_LANGUAGE=AMERICAN')", "MARCH    "},
    {"TO_CHAR(TO_DATE('05/03/2026'), 'fmMONTH', 'NLS_DATE_LANGUAGE=PORTUGUESE')", "MARÇO"},
    {"TO_CHAR(TO_DATE('05/03/2026'), 'Mon/RRRR')", "Mar/2026"},
    {"TO_CHAR(TO_DATE('05/03/26', 'DD/MM/RRRR'), 'YYYY')", "2026"},
    {"TO_CHAR(TO_DATE('05/03/80', 'DD/MM/RR'), 'YYYY')", "1980"},
    {"TO_CHAR(TO_DATE('05/03/2026'), 'MM')", "03"},
    {"TO_CHAR(TO_DATE('05/03/2026'), 'DY')", "QUI"},
    {"TO_CHAR(TO_DATE('01/01/1500', 'DD-MM-YYYY'), 'DD/MM/YYYY')", "01/01/1500"},
    {"TO_CHAR(TO_DATE('15-MAR-2026', 'DD-MON-YYYY', 'NLS_DATE_LANGUAGE=AMERICAN'), 'DD/MM/YYYY')", "15/03/2026"},
    {"TO_CHAR(TO_DATE('15/12/2026'))", "15/12/2026"},
    {"TRUNC(TO_DATE('15/12/2026')) || ' - R$'", "15/12/2026 - R$"},
    {"EXTRACT(YEAR FROM TO_DATE('15/12/2026'))", "2026"},
    {"MONTHS_BETWEEN(TO_DATE('31/03/2026'), TO_DATE('28/02/2026'))", "1"},
    {"TO_CHAR(MONTHS_BETWEEN(TO_DATE('15/02/2026'), TO_DATE('01/01/2026')))", "1,4516129032258065"},
    {"TO_CHAR(MONTHS_BETWEEN(TO_DATE('01/01/2026'), TO_DATE('15/02/2026 12:00', 'DD/MM/YYYY HH24:MI')))", "-1,467741935483871"},
};

// One engine serves the whole table, and the expectations do not stop the loop, so one run reports
// every differing case with its expression.
TEST(OracleBuiltins, GiveOraclesResults) {
  auto e = kolvatest::OpenTestEngine();
  for (const Case& c : kCases) {
    QString got;
    // Catching inside the loop lets a case expect an error and keeps an unexpected one from hiding
    // the cases after it. Other exception types are not caught here and end the test.
    try {
      got = eval(*e, QString::fromUtf8(c.expr));
    } catch (const rtl::EDatabaseError& x) {
      // The prefix keeps a failure from being mistaken for an expression that returned the same
      // words as a value.
      got = "error: " + x.message();
    }
    // Converting to std::string makes this a comparison of UTF-8 contents; accented results depend
    // on both sides having that encoding.
    EXPECT_EQ(got.toStdString(), c.expected) << c.expr;
  }
}

TEST(OracleBuiltins, BadConversionsFailWithOraclesErrors) {
  auto e = kolvatest::OpenTestEngine();
  // Pairs an expression with the start of its message. 31/02 and 32/01 need different codes: the
  // first day exists in some months, the second in none.
  const std::pair<const char*, const char*> bad[] = {
      {"TO_DATE('31/02/2026')", "ORA-01839"},  // a day the month does not have
      {"TO_DATE('29/02/2026')", "ORA-01839"},
      {"TO_DATE('32/01/2026')", "ORA-01847"},  // no month has it
      {"TO_DATE('00/01/2026')", "ORA-01847"},
      {"TO_DATE('15/13/2026')", "ORA-01843"},
      {"TO_DATE('15/12/2026 10:00')", "ORA-01830"},
      {"TO_NUMBER('abc')", "ORA-01722"},
      {"1 / 0", "ORA-01476"},
      {"TO_CHAR(5, '9D9D9')", "ORA-01481"},
  };
  for (const auto& [expr, code] : bad) {
    try {
      eval(*e, expr);
      // Reached only when eval returned normally. It records the failure without throwing, so the
      // remaining expressions still run.
      ADD_FAILURE() << expr << " did not fail";
    } catch (const rtl::EDatabaseError& x) {
      // Only the leading code is compared, leaving the wording after it free to differ.
      EXPECT_TRUE(x.message().startsWith(code)) << expr << ": " << x.message().toStdString();
    }
  }
}

TEST(OracleBuiltins, DateExpressionsReportDateColumns) {
  auto e = kolvatest::OpenTestEngine();
  // The first ten columns must be dates, each reached by another route: a plain call, a nested
  // function, a conditional, day arithmetic. The eleventh, DIF, subtracts two dates and so is a
  // number of days. The checks below go by position, so a new column must keep that order.
  db::ResultSet r = e->execute(
      "SELECT SYSDATE, TRUNC(SYSDATE) HOJE, TO_DATE('01/02/2026') D, ADD_MONTHS(SYSDATE, 1), LAST_DAY(SYSDATE), "
      "NVL(NULL, SYSDATE) N, GREATEST(SYSDATE, SYSDATE - 1) G, DECODE(1, 1, SYSDATE) DD, "
      "CASE WHEN 1 = 1 THEN SYSDATE END C, SYSDATE - 1 ONTEM, SYSDATE - SYSDATE DIF FROM DUAL",
      {});
  // Stops the test on a wrong count, since the lines below index up to column 10.
  ASSERT_EQ(r.columns.size(), 11u);
  for (size_t k = 0; k < 10; ++k) EXPECT_EQ(r.columns[k].type, db::ColumnType::DateTime) << k;
  EXPECT_NE(r.columns[10].type, db::ColumnType::DateTime);
  EXPECT_EQ(r.columns[0].name, "SYSDATE");
  // An expression without an alias is named by its own text with the blank after the comma
  // removed: the query says (SYSDATE, 1), the name (SYSDATE,1).
  EXPECT_EQ(r.columns[3].name, "ADD_MONTHS(SYSDATE,1)");
  // Checks the value itself as well, since the declared column type and the type held in the row
  // could disagree.
  EXPECT_EQ(r.rows[0][2].type(), rtl::Variant::Type::DateTime);
}

// Ten date formats in one statement over rows of different dates (more formats than are kept read):
// every element, padded and under FM, names in the format's letter case, quoted and unquoted text,
// a year below 1000; and on the embedded database a format with a letter that is no element fails
// every time alike.
TEST(OracleBuiltins, DateFormatsRowByRow) {
  auto e = kolvatest::OpenTestEngine();
  e->execute("CREATE TABLE T_DIA (ID NUMBER(2), D DATE)", {});
  e->execute("INSERT INTO T_DIA VALUES (1, TO_DATE('05/03/2026 14:07:09', 'DD/MM/YYYY HH24:MI:SS'))", {});
  e->execute("INSERT INTO T_DIA VALUES (2, TO_DATE('31/12/0999', 'DD/MM/YYYY'))", {});
  e->execute("INSERT INTO T_DIA VALUES (3, TO_DATE('01/01/2024 23:59:59', 'DD/MM/YYYY HH24:MI:SS'))", {});
  // FM switches padding off from where it stands: for 5 March, "DDD FMDDD" gives 064 and then 64.
  // "YYYY\"abc" leaves its quote open on purpose, and the rest still counts as literal text.
  const char* formats[] = {"DD/MM/YYYY", "DDD FMDDD WW IW Q D", "J", "HH12:MI:SS AM hh24\"h\"mi",
                           "Day, DD \"de\" fmMonth", "Dy dd-Mon-yy", "YYYY\"abc", "FMDD/MM/YYYY", "YYY-YY-Y RRRR", "MONTH|DAY|"};
  // One line per row in ID order, one entry per format in the order above. A format added there
  // needs an entry in each line, because a missing one becomes a null pointer in the comparison.
  // The year 0999 row also covers a week edge: 31 December is in week 53 by WW but week 1 by IW.
  const char* expected[][std::size(formats)] = {
      {"05/03/2026", "064 64 10 10 1 5", "2461105", "02:07:09 PM 14h07", "Quinta-feira , 05 de Março", "Qui 05-Mar-26",
       "2026abc", "5/3/2026", "026-26-6 2026", "MARÇO    |QUINTA-FEIRA |"},
      {"31/12/0999", "365 365 53 1 4 3", "2086302", "12:00:00 AM 00h00", "Terça-feira  , 31 de Dezembro", "Ter 31-Dez-99",
       "0999abc", "31/12/999", "999-99-9 0999", "DEZEMBRO |TERÇA-FEIRA  |"},
      {"01/01/2024", "001 1 1 1 1 2", "2460311", "11:59:59 PM 23h59", "Segunda-feira, 01 de Janeiro", "Seg 01-Jan-24",
       "2024abc", "1/1/2024", "024-24-4 2024", "JANEIRO  |SEGUNDA-FEIRA|"},
  };
  QStringList columns;
  // Each format becomes its own column, so all of them are evaluated for one row before the next.
  // A format must not contain a single quote, which would end the SQL literal.
  for (const char* f : formats) columns << QString("TO_CHAR(D, '%1')").arg(QString::fromUtf8(f));
  const db::ResultSet r = e->execute("SELECT " + columns.join(", ") + " FROM T_DIA ORDER BY ID", {});
  // Guards the indexing of expected below.
  ASSERT_EQ(r.rows.size(), std::size(expected));
  for (size_t row = 0; row < r.rows.size(); ++row)
    for (size_t k = 0; k < std::size(formats); ++k)
      EXPECT_EQ(r.rows[row].at(k).toString().toStdString(), expected[row][k]) << formats[k] << " row " << row + 1;
#ifndef KOLVA_TEST_ON_POSTGRESQL
  // The same statement runs twice, so a failure that showed only on the first reading of the
  // format would be caught in the second round.
  for (int round = 0; round < 2; ++round) {
    try {
      e->execute("SELECT TO_CHAR(D, 'DD/MM/YYYX') FROM T_DIA", {});
      ADD_FAILURE() << "a format with X did not fail";
    } catch (const rtl::EDatabaseError& x) {
      EXPECT_TRUE(x.message().startsWith("ORA-01821")) << x.message().toStdString();
    }
  }
#endif
}

TEST(OracleBuiltins, SessionLanguageSwitchesMonthNames) {
  auto e = kolvatest::OpenTestEngine();
  EXPECT_EQ(eval(*e, "TO_CHAR(TO_DATE('05/03/2026'), 'FMMonth')"), QString::fromUtf8("Março"));
  // The setting must come after the first check, which relies on the Portuguese default. The
  // expression is then repeated letter for letter, so a result or format remembered from before
  // the switch would show up as Março.
  e->execute("ALTER SESSION SET NLS_DATE_LANGUAGE = 'AMERICAN'", {});
  EXPECT_EQ(eval(*e, "TO_CHAR(TO_DATE('05/03/2026'), 'FMMonth')"), "March");
}

}  // namespace

namespace {

// Number format models on values that show the rounding, grouping and sign rules.
TEST(OracleBuiltins, NumberFormatModels) {
  auto e = kolvatest::OpenTestEngine();
  // G and D print the session's separators, a point and a comma, while a literal point in '99.99'
  // stays a point. Without FM a place is kept for the sign, hence the blank before 12.50 and the
  // minus in -1.234,50. A 0 forces a digit where 9 does not: 0.5 under 'FM9999D99' is ,5.
  const std::pair<const char*, const char*> cases[] = {
      {"TO_CHAR(1234567.891, 'FM999G999G990D00')", "1.234.567,89"},
      {"TO_CHAR(0, 'FM990D00')", "0,00"},
      {"TO_CHAR(0.5, 'FM9999D99')", ",5"},
      {"TO_CHAR(-1234.5, '9G999D00')", "-1.234,50"},
      {"TO_CHAR(5, 'FM00000')", "00005"},
      {"TO_CHAR(12.5, '99.99')", " 12.50"},
      {"TO_CHAR(2.675, 'FM0D00')", "2,68"},
  };
  for (const auto& [expr, expected] : cases) EXPECT_EQ(eval(*e, expr).toStdString(), expected) << expr;
}

}  // namespace

namespace {

// A fraction of a day added to a date keeps its hours, also when the fraction is a quotient whose
// digits no double holds (1/24, 14.5/24), in a query and in an UPDATE of a DATE column.
TEST(OracleBuiltins, DatePlusAFractionOfADayKeepsItsTime) {
  auto e = kolvatest::OpenTestEngine();
  e->execute("CREATE TABLE T_HORA (D DATE)", {});
  e->execute("INSERT INTO T_HORA VALUES (TO_DATE('05/03/2026', 'DD/MM/YYYY'))", {});
  // Stores 14:30, as 14.5 / 24 of a day is 14 and a half hours. The expected times below all start
  // from this value, except the one that truncates D.
  e->execute("UPDATE T_HORA SET D = D + 14.5 / 24", {});
  // The plain D row reads back what the UPDATE stored; the others add to it in the query. Adding
  // 14.5 / 24 again makes 29 hours, hence 05:00 on the next day, and 1 / 3 is 8 hours, giving
  // 22:30. A quotient held slightly low and cut to whole seconds would show as 15:29:59 instead of
  // 15:30:00.
  const std::pair<const char*, const char*> cases[] = {
      {"D", "05/03/2026 14:30:00"},
      {"D + 1 / 24", "05/03/2026 15:30:00"},
      {"D - 1 / 24", "05/03/2026 13:30:00"},
      {"D + (14.5 / 24)", "06/03/2026 05:00:00"},
      {"1 / 3 + D", "05/03/2026 22:30:00"},
      {"D + 3 / 24", "05/03/2026 17:30:00"},
      {"D + 0.25", "05/03/2026 20:30:00"},
      {"D + 90 / 1440", "05/03/2026 16:00:00"},
      {"TRUNC(D) + 1 / 86400", "05/03/2026 00:00:01"},
  };
  for (const auto& [expr, want] : cases) {
    // Queries the table directly because eval selects from DUAL, and spells out the time so that a
    // lost second is visible.
    db::ResultSet r =
        e->execute(QString("SELECT TO_CHAR(%1, 'DD/MM/YYYY HH24:MI:SS') FROM T_HORA").arg(expr), {});
    EXPECT_EQ(r.rows.at(0).at(0).toString().toStdString(), want) << expr;
  }
}

}  // namespace

namespace {

// A DECODE of a text column by text codes into texts (a code into its caption) gives, row by row,
// the value and type the same DECODE gives on the column's text made anew: a null, a code in another
// case or with a blank, a code that reads as a number, a chosen column that is null.
TEST(OracleBuiltins, DecodeOfATextColumnByItsCodes) {
  auto e = kolvatest::OpenTestEngine();
  e->execute("CREATE TABLE T_CODIGO (ID NUMBER(4), C VARCHAR2(3), N VARCHAR2(10), M VARCHAR2(10))", {});
  // These are SQL literals with their quotes, so NULL can stand among them as a real null. Their
  // order fixes the IDs, 1 to 8, and with them the captions checked at the end.
  const char* codigos[] = {"'FO'", "'CL'", "'DP'", "NULL", "'fo'", "'FO '", "'5'", "'X'"};
  int id = 0;
  for (const char* c : codigos) {
    ++id;
    // Both %1 marks take the ID, so the second row is (2, 'CL', NULL, 'm2'). N is null on even
    // IDs, which lets a matched code choose a null column.
    e->execute(QString("INSERT INTO T_CODIGO VALUES (%1, %2, %3, 'm%1')").arg(id).arg(c, id % 2 ? "'n'" : "NULL"), {});
  }
  // The second form must give null for row 2, where CL matches and N is null, and not fall back to
  // T.M. The third has no default, so unmatched codes give null; in the fourth a match itself
  // gives null.
  const char* formas[] = {
      "DECODE(%1, 'FO', 'Pagar', 'CL', 'Receber', 'DP', 'Despesas', 'Outros')",
      "DECODE(%1, 'FO', T.N, 'DP', T.N, 'CL', T.N, T.M)",
      "DECODE(%1, 'CL', 'Receber')",
      "DECODE(%1, 'FO', NULL, 'Sim')",
      "DECODE(%1, '5', 'cinco', 'X', 'xis', 'outro')",
  };
  for (const char* forma : formas) {
    // The same DECODE is built twice, once on the bare column and once on a concatenation, so that
    // the second works on computed text.
    const QString coluna = QString::fromLatin1(forma).arg("T.C"), texto = QString::fromLatin1(forma).arg("(T.C || '')");
    // Both versions sit in one statement and are compared within the same row. Filling both marks
    // in one arg call keeps the inserted SQL from being searched for further marks.
    const db::ResultSet r = e->execute(QString("SELECT ID, %1, %2 FROM T_CODIGO T ORDER BY ID").arg(coluna, texto), {});
    ASSERT_EQ(r.rows.size(), std::size(codigos)) << forma;
    for (const auto& linha : r.rows) {
      // The type is checked besides the text, since a number and a text can print alike.
      EXPECT_EQ(linha[1].type(), linha[2].type()) << forma << " row " << linha[0].toInt();
      EXPECT_EQ(linha[1].toString(), linha[2].toString()) << forma << " row " << linha[0].toInt();
    }
  }
  // The loop above only shows that two versions agree, and they could be wrong together. This pins
  // the actual captions.
  const db::ResultSet r = e->execute("SELECT DECODE(T.C, 'FO', 'Pagar', 'CL', 'Receber', 'Outros') FROM T_CODIGO T ORDER BY ID", {});
  // Only the exact codes in rows 1 and 2 find a caption; the null, 'fo' and 'FO ' with its
  // trailing blank all take the default.
  const char* legendas[] = {"Pagar", "Receber", "Outros", "Outros", "Outros", "Outros", "Outros", "Outros"};
  for (size_t k = 0; k < std::size(legendas); ++k) EXPECT_EQ(r.rows.at(k).at(0).toString(), legendas[k]) << k;
}

}  // namespace
