// Oracle's own answers, on either engine: each statement of a table and the value Oracle gives for
// it (or the error it raises), with dates by each ROUND/TRUNC unit at its boundaries, GREATEST and
// LEAST typed by their first argument, TO_CHAR too narrow for its number, INSTR positions, casts of
// function results, month and day names of the session's language, LIKE without an escape
// character and LIKE on numbers and dates, and the functions of the text, number and pattern
// families.
#include <gtest/gtest.h>

#include "platform/db/engine.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/test_engine.h"

namespace {

struct Case {
  const char* expr;
  const char* oracle;  // the value as text (decimal comma, dates dd/mm/yyyy), "<null>", or "ORA-nnnnn" raised
};

QString answer(db::Engine& e, const char* expr) {
  try {
    const db::ResultSet r = e.execute(QStringLiteral("SELECT %1 X FROM DUAL").arg(QString::fromUtf8(expr)), {});
    const rtl::Variant& v = r.rows.at(0).at(0);
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
  } catch (const rtl::EDatabaseError& x) {
    return x.message();
  }
}

void expectOracle(db::Engine& e, const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    const QString got = answer(e, c->expr);
    const QString want = QString::fromUtf8(c->oracle);
    if (want.startsWith(QStringLiteral("ORA-")))
      EXPECT_TRUE(got.startsWith(want)) << c->expr << " gave " << got.toStdString() << ", Oracle " << c->oracle;
    else
      EXPECT_EQ(got.toStdString(), c->oracle) << c->expr;
  }
}

#define EXPECT_ORACLE(e, cases) expectOracle(e, std::begin(cases), std::end(cases))

// 22/08/2003 is a Friday; its week began on Sunday 17/08 (Monday 18/08 for ISO), the year's weeks on
// Wednesdays (1 January), August's on Fridays.
const Case kDateUnits[] = {
    {"TRUNC(TO_DATE('22/08/2003'), 'Q')", "01/07/2003"},
    {"ROUND(TO_DATE('22/08/2003'), 'Q')", "01/10/2003"},
    {"ROUND(TO_DATE('15/08/2003'), 'Q')", "01/07/2003"},
    {"ROUND(TO_DATE('16/08/2003'), 'Q')", "01/10/2003"},
    {"ROUND(TO_DATE('31/07/2003'), 'Q')", "01/07/2003"},
    {"ROUND(TO_DATE('15/03/2003'), 'MM')", "01/03/2003"},
    {"ROUND(TO_DATE('16/03/2003'), 'MONTH')", "01/04/2003"},
    {"ROUND(TO_DATE('30/06/2003'), 'YYYY')", "01/01/2003"},
    {"ROUND(TO_DATE('01/07/2003'), 'YEAR')", "01/01/2004"},
    {"ROUND(TO_DATE('22/08/2003 11:59', 'DD/MM/YYYY HH24:MI'))", "22/08/2003"},
    {"ROUND(TO_DATE('22/08/2003 12:00', 'DD/MM/YYYY HH24:MI'))", "23/08/2003"},
    {"TRUNC(TO_DATE('22/08/2003'), 'DAY')", "17/08/2003"},
    {"TRUNC(TO_DATE('22/08/2003'), 'D')", "17/08/2003"},
    {"ROUND(TO_DATE('22/08/2003'), 'DAY')", "24/08/2003"},
    {"ROUND(TO_DATE('20/08/2003'), 'D')", "17/08/2003"},
    {"ROUND(TO_DATE('20/08/2003 12:00', 'DD/MM/YYYY HH24:MI'), 'DY')", "24/08/2003"},
    {"TRUNC(TO_DATE('22/08/2003'), 'IW')", "18/08/2003"},
    {"ROUND(TO_DATE('22/08/2003'), 'IW')", "25/08/2003"},
    {"ROUND(TO_DATE('21/08/2003'), 'IW')", "18/08/2003"},
    {"TRUNC(TO_DATE('22/08/2003'), 'WW')", "20/08/2003"},
    {"ROUND(TO_DATE('22/08/2003'), 'WW')", "20/08/2003"},
    {"ROUND(TO_DATE('24/08/2003'), 'WW')", "27/08/2003"},
    {"TRUNC(TO_DATE('21/08/2003'), 'W')", "15/08/2003"},
    {"TRUNC(TO_DATE('22/08/2003'), 'W')", "22/08/2003"},
    {"ROUND(TO_DATE('19/08/2003'), 'W')", "22/08/2003"},
    {"ROUND(TO_DATE('17/08/2003'), 'W')", "15/08/2003"},
    {"TRUNC(TO_DATE('22/08/2003'), 'CC')", "01/01/2001"},
    {"TRUNC(TO_DATE('22/08/2003'), 'XX')", "ORA-01899"},
};

TEST(OracleAnswers, DatesByEachRoundAndTruncUnit) {
  auto e = kolvatest::OpenTestEngine();
  EXPECT_ORACLE(*e, kDateUnits);
}

const Case kTyping[] = {
    // the first argument types the result, and the others are converted to it
    {"GREATEST('2', 10)", "2"},
    {"LEAST('10', 9)", "10"},
    {"GREATEST(10, '9')", "10"},
    {"LEAST(2, '10')", "2"},
    {"GREATEST('b', 'a', 'c')", "c"},
    // a number too wide for its format: one '#' for each character of the format and its sign
    {"TO_CHAR(12345, 'FM999')", "####"},
    {"TO_CHAR(12345, '999')", "####"},
    {"TO_CHAR(-1234, 'FM999')", "####"},
    {"TO_CHAR(1234.5, 'FM99D9')", "#####"},
    {"TO_CHAR(123, 'FM999')", "123"},
    // a year before Christ is written without a sign
    {"TO_CHAR(TO_DATE('01/01/0001') - 1, 'DD/MM/YYYY')", "31/12/0001"},
    // INSTR from a position: 0 finds nothing, a negative one searches backwards from the end
    {"INSTR('ab;cdx', ';', 0)", "0"},
    {"INSTR('ab;cdx', ';', 1)", "3"},
    {"INSTR('ab;cd;x', ';', 4)", "6"},
    {"INSTR('ab;cd;x', ';', -1)", "6"},
    {"INSTR('ab;cd;x', ';', -4)", "3"},
    {"INSTR('ab;cd;x', ';', 1, 3)", "0"},
    {"INSTR('ab;cd', ';', 10)", "0"},
    // the results of functions of numbers cast to NUMBER(p,s)
    {"CAST(SQRT(2) AS NUMBER(10,8))", "1,41421356"},
    {"CAST(EXP(1) AS NUMBER(10,8))", "2,71828183"},
    {"CAST(LN(10) AS NUMBER(10,8))", "2,30258509"},
    {"CAST(SINH(1) AS NUMBER(10,8))", "1,17520119"},
    {"CAST(COSH(1) AS NUMBER(10,8))", "1,54308063"},
    {"CAST(TANH(1) AS NUMBER(10,8))", "0,76159416"},
};

TEST(OracleAnswers, TypingOfResultsAndNumberFormats) {
  auto e = kolvatest::OpenTestEngine();
  EXPECT_ORACLE(*e, kTyping);
}

// The session speaks Portuguese: the names of months and days are read and written in it, and the
// English ones are no names.
const Case kNames[] = {
    {"TO_CHAR(TO_DATE('15-FEV-2026', 'DD-MON-YYYY'), 'DD/MM/YYYY')", "15/02/2026"},
    {"TO_CHAR(TO_DATE('15-MARÇO-2026', 'DD-MONTH-YYYY'), 'DD/MM/YYYY')", "15/03/2026"},
    {"TO_DATE('15-FEB-2026', 'DD-MON-YYYY')", "ORA-01843"},
    {"TO_DATE('15-APRIL-2026', 'DD-MONTH-YYYY')", "ORA-01843"},
    {"TO_DATE('15-DEC-2026', 'DD-MON-YYYY')", "ORA-01843"},
    {"NEXT_DAY(TO_DATE('22/08/2003'), 'TERÇA-FEIRA')", "26/08/2003"},
    {"NEXT_DAY(TO_DATE('22/08/2003'), 'SEX')", "29/08/2003"},
    {"NEXT_DAY(TO_DATE('22/08/2003'), 'DOMINGO')", "24/08/2003"},
    {"TO_CHAR(NEXT_DAY(TO_DATE('22/08/2003 10:30', 'DD/MM/YYYY HH24:MI'), 'SEG'), 'DD/MM/YYYY HH24:MI')", "25/08/2003 10:30"},
    {"NEXT_DAY(TO_DATE('22/08/2003'), 'TUESDAY')", "ORA-01846"},
    {"TO_CHAR(TO_DATE('26/08/2003'), 'FMDay')", "Terça-feira"},
    {"TO_CHAR(TO_DATE('DOM 15/03/2026', 'DY DD/MM/YYYY'), 'DD/MM/YYYY')", "15/03/2026"},
    {"TO_CHAR(TO_DATE('DOMINGO 15/03/2026', 'DAY DD/MM/YYYY'), 'DD/MM/YYYY')", "15/03/2026"},
    {"TO_DATE('SUNDAY 15/03/2026', 'DAY DD/MM/YYYY')", "ORA-01846"},
};

TEST(OracleAnswers, NamesOfMonthsAndDaysInTheSessionsLanguage) {
  auto e = kolvatest::OpenTestEngine();
  EXPECT_ORACLE(*e, kNames);
}

// LIKE has no escape character unless ESCAPE names one; a number or a date is matched by its text.
const Case kLike[] = {
    {R"(CASE WHEN 'ab\' LIKE '%\' THEN 1 ELSE 0 END)", "1"},
    {R"(CASE WHEN 'a\b' LIKE '%\' THEN 1 ELSE 0 END)", "0"},
    {R"(CASE WHEN 'a%' LIKE 'a\%' THEN 1 ELSE 0 END)", "0"},
    {R"(CASE WHEN 'a\xyz' LIKE 'a\%' THEN 1 ELSE 0 END)", "1"},
    {R"(CASE WHEN 'a%' LIKE 'a\%' ESCAPE '\' THEN 1 ELSE 0 END)", "1"},
    {R"(CASE WHEN 'ab' LIKE 'a\%' ESCAPE '\' THEN 1 ELSE 0 END)", "0"},
    {R"(CASE WHEN 'ab' NOT LIKE '%\' THEN 1 ELSE 0 END)", "1"},
    {"CASE WHEN 12.5 LIKE '12,%' THEN 1 ELSE 0 END", "1"},
    {"CASE WHEN 125 NOT LIKE '%3%' THEN 1 ELSE 0 END", "1"},
    {"CASE WHEN TO_DATE('05/03/2024') LIKE '05/03%' THEN 1 ELSE 0 END", "1"},
    {"CASE WHEN UPPER(TO_DATE('05/03/2024')) = '05/03/2024' THEN 1 ELSE 0 END", "1"},
    {"SUBSTR(TO_DATE('05/03/2024'), 4)", "03/2024"},
};

TEST(OracleAnswers, LikeWithoutAnEscapeCharacterAndOnNumbersAndDates) {
  auto e = kolvatest::OpenTestEngine();
  EXPECT_ORACLE(*e, kLike);
}

const Case kFunctions[] = {
    {"CONCAT('a', NULL)", "a"},
    {"CONCAT(NULL, NULL)", "<null>"},
    {"CONCAT('n', 1.5)", "n1,5"},
    {"CONCAT(CONCAT('a', 'b'), 'c')", "abc"},
    {"LENGTHB('ação')", "6"},
    {"SUBSTRB('ação', 1, 3)", "aç"},
    {"SUBSTRB('abcdef', 2, 3)", "bcd"},
    {"CASE WHEN LNNVL(1 = 2) THEN 1 ELSE 0 END", "1"},
    {"CASE WHEN LNNVL(1 = 1) THEN 1 ELSE 0 END", "0"},
    {"CASE WHEN LNNVL(NULL = 1) THEN 1 ELSE 0 END", "1"},
    {"BITAND(6, 3)", "2"},
    {"BITAND(12, 10)", "8"},
    {"NANVL(5, 0)", "5"},
    {"NANVL(NULL, 0)", "<null>"},
    {"REMAINDER(10, 3)", "1"},
    {"REMAINDER(11, 3)", "-1"},
    {"REMAINDER(11.5, 2)", "-0,5"},
    {"REGEXP_SUBSTR('ab12cd345', '[0-9]+')", "12"},
    {"REGEXP_SUBSTR('ab12cd345', '[0-9]+', 1, 2)", "345"},
    {"REGEXP_SUBSTR('ab12', 'x')", "<null>"},
    {"REGEXP_INSTR('ab12cd', '[0-9]')", "3"},
    {"REGEXP_INSTR('ab12cd', '[0-9]+', 1, 1, 1)", "5"},
    {"REGEXP_REPLACE('a1b22', '[0-9]', '#')", "a#b##"},
    {R"(REGEXP_REPLACE('joao silva', '(\w+) (\w+)', '\2, \1'))", "silva, joao"},
    {"REGEXP_COUNT('a1b2c3', '[0-9]')", "3"},
    {"CASE WHEN REGEXP_LIKE('Abc', '^a', 'i') THEN 1 ELSE 0 END", "1"},
    {"CASE WHEN REGEXP_LIKE('Abc', '^a') THEN 1 ELSE 0 END", "0"},
    {"TO_CHAR(TIMESTAMP '2024-03-05 10:20:30', 'DD/MM/YYYY HH24:MI:SS')", "05/03/2024 10:20:30"},
    {"TO_CHAR(TIMESTAMP '2024-03-05 10:20:30' + 1, 'DD/MM/YYYY')", "06/03/2024"},
};

TEST(OracleAnswers, FunctionsOfTheTextNumberAndPatternFamilies) {
  auto e = kolvatest::OpenTestEngine();
  EXPECT_ORACLE(*e, kFunctions);
}

TEST(OracleAnswers, MedianOfAGroup) {
  auto e = kolvatest::OpenTestEngine();
  e->execute("CREATE TABLE T_MEDIANA (G NUMBER(2), V NUMBER(10,2))", {});
  for (const char* row : {"1, 1", "1, 2", "1, 3", "1, 4", "2, 5", "2, 1", "2, 3", "2, NULL", "3, NULL"})
    e->execute(QStringLiteral("INSERT INTO T_MEDIANA VALUES (%1)").arg(row), {});
  const db::ResultSet r = e->execute("SELECT G, MEDIAN(V) FROM T_MEDIANA GROUP BY G ORDER BY G", {});
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[0][1].toString(), "2,5");
  EXPECT_EQ(r.rows[1][1].toString(), "3");
  EXPECT_TRUE(r.rows[2][1].isNull());
}

// An expression without an alias is named by its text without blanks, cut at 30 characters.
TEST(OracleAnswers, ExpressionColumnsAreNamedByTheirTextCutAt30Characters) {
  auto e = kolvatest::OpenTestEngine();
  const db::ResultSet r = e->execute("SELECT NVL(NULL, 123456789) + 123456789 + 123456789 + 1, 1 + 2 FROM DUAL", {});
  ASSERT_EQ(r.columns.size(), 2u);
  EXPECT_EQ(r.columns[0].name, "NVL(NULL,123456789)+123456789+");
  EXPECT_EQ(r.columns[1].name, "1+2");
}

// A statement that Oracle refuses is refused in Oracle's words.
TEST(OracleAnswers, AnUnclosedBracketIsAMissingRightParenthesis) {
  auto e = kolvatest::OpenTestEngine();
  try {
    e->execute("SELECT (1 + 2 FROM DUAL", {});
    ADD_FAILURE() << "the statement ran";
  } catch (const rtl::EDatabaseError& x) {
    EXPECT_TRUE(x.message().startsWith("ORA-00907")) << x.message().toStdString();
  }
}

}  // namespace

#ifndef KOLVA_TEST_ON_POSTGRESQL
namespace {

// Oracle's functions that the embedded engine does not give are refused naming the function.
TEST(OracleAnswers, FunctionsTheEmbeddedEngineLacksAreRefusedByName) {
  auto e = kolvatest::OpenTestEngine();
  for (const char* f : {"STDDEV(1)", "TO_TIMESTAMP('2024-03-05', 'YYYY-MM-DD')", "SYS_GUID()", "SOUNDEX('a')"}) {
    const QString name = QString::fromLatin1(f).section(QLatin1Char('('), 0, 0);
    EXPECT_EQ(answer(*e, f), "ORA-03001: unimplemented feature: function " + name) << f;
  }
}

}  // namespace
#endif

namespace {

// A number without a precision (a literal, LENGTH, INSTR, a quotient, a function of numbers) comes
// back as the same kind of value on either engine.
TEST(OracleAnswers, NumbersWithoutAPrecisionComeBackAlike) {
  auto e = kolvatest::OpenTestEngine();
  const db::ResultSet r =
      e->execute("SELECT 1 A, LENGTH('abc') B, INSTR('abc', 'b') C, 7 / 2 D, SQRT(4) E, ABS(-3) F, 2 * 3 G FROM DUAL", {});
  ASSERT_EQ(r.rows.size(), 1u);
  const char* values[] = {"1", "3", "2", "3,5", "2", "3", "6"};
  ASSERT_EQ(r.columns.size(), std::size(values));
  for (size_t k = 0; k < r.columns.size(); ++k) {
    EXPECT_EQ(r.columns[k].type, db::ColumnType::Float) << r.columns[k].name.toStdString();
    EXPECT_EQ(r.rows[0][k].type(), rtl::Variant::Type::Float) << r.columns[k].name.toStdString();
    EXPECT_EQ(r.rows[0][k].toString().toStdString(), values[k]) << r.columns[k].name.toStdString();
  }
}

}  // namespace

namespace {

// The answer of a statement over one row of a table of the test's own.
QString rowAnswer(db::Engine& e, const char* expr, const char* table) {
  try {
    const db::ResultSet r = e.execute(QStringLiteral("SELECT %1 X FROM %2").arg(QString::fromUtf8(expr), QString::fromUtf8(table)), {});
    const rtl::Variant& v = r.rows.at(0).at(0);
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
  } catch (const rtl::EDatabaseError& x) {
    return x.message();
  }
}

void expectOracleOver(db::Engine& e, const char* table, const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    const QString got = rowAnswer(e, c->expr, table);
    const QString want = QString::fromUtf8(c->oracle);
    if (want.startsWith(QStringLiteral("ORA-")))
      EXPECT_TRUE(got.startsWith(want)) << c->expr << " gave " << got.toStdString() << ", Oracle " << c->oracle;
    else
      EXPECT_EQ(got.toStdString(), c->oracle) << c->expr;
  }
}

// GREATEST and LEAST of columns: the first argument's type decides how the others compare and what
// the result is, also when the first is a column (the text '2' is greater than 10 as a text).
const Case kGreatestOfColumns[] = {
    {"GREATEST(S, 10)", "2"},
    {"LEAST(S, 10)", "10"},
    {"LEAST(S, '10')", "10"},
    {"GREATEST(UPPER(S), 10)", "2"},
    {"GREATEST(C, 10)", "5  "},
    {"GREATEST(N, S)", "10"},
    {"LEAST(N, S)", "2"},
    {"LEAST(S, N)", "10"},
    {"GREATEST(N, '9')", "10"},
    {"GREATEST(N, 9.5, 11)", "11"},
    {"GREATEST(LENGTH(S), K)", "2,5"},
    {"LEAST(LENGTH(S), '0,5')", "0,5"},
    {"GREATEST(N, NULL)", "<null>"},
    {"GREATEST(S, NULL)", "<null>"},
    {"GREATEST(N, 'x')", "ORA-01722"},
    {"TO_CHAR(GREATEST(D, '01/01/2025'), 'DD/MM/YYYY')", "01/01/2025"},
    {"TO_CHAR(LEAST(D, '01/01/2025'), 'DD/MM/YYYY')", "05/03/2024"},
    {"TO_CHAR(GREATEST(D, D + 1), 'DD/MM/YYYY')", "06/03/2024"},
    {"GREATEST(D, 5)", "ORA-00932"},
    {"GREATEST(N, D)", "ORA-00932"},
};

TEST(OracleAnswers, GreatestAndLeastOfColumnsAreTypedByTheFirst) {
  auto e = kolvatest::OpenTestEngine();
  e->execute("CREATE TABLE T_MAIOR (S VARCHAR2(10), N NUMBER(10,2), D DATE, C CHAR(3), K NUMBER)", {});
  e->execute("INSERT INTO T_MAIOR VALUES ('2', 10, TO_DATE('05/03/2024'), '5', 2.5)", {});
  expectOracleOver(*e, "T_MAIOR", std::begin(kGreatestOfColumns), std::end(kGreatestOfColumns));
}

// Oracle's numbers are decimal: whole numbers written in a statement add and multiply beyond 32 and
// 64 bits, and what their arithmetic gives still serves as a position, a length or a count of days.
const Case kWholeArithmetic[] = {
    {"1234567890 + 1234567890 + 1234567890", "3703703670"},
    {"2147483647 + 1", "2147483648"},
    {"-2147483647 - 10", "-2147483657"},
    {"1234567890 * 1234567890", "1524157875019052100"},
    {"1234567890 * 1234567890 * 1234567890", "1881676371789154860897069000"},
    {"9999999999 * 9999999999", "99999999980000000001"},
    {"LENGTH('abc') * 1000000000", "3000000000"},
    {"NVL(NULL, 1) + 2147483647", "2147483648"},
    {"DECODE(1, 1, 2147483647 + 1, 0)", "2147483648"},
    {"CASE WHEN 1 = 1 THEN 1 ELSE 0 END + 1", "2"},
    {"7 / 2", "3,5"},
    {"SUBSTR('abcdef', 1 + 1, 2 * 1)", "bc"},
    {"SUBSTR('ab;cd', INSTR('ab;cd', ';') + 1)", "cd"},
    {"LPAD('a', 2 + 1, '*')", "**a"},
    {"INSTR('ab;cd;x', ';', 1 + 1, 1 + 1)", "6"},
    {"ROUND(2.555, 1 + 1)", "2,56"},
    {"TRUNC(2.555, 3 - 1)", "2,55"},
    {"MOD(7 + 1, 3)", "2"},
    {"CHR(64 + 1)", "A"},
    {"TO_CHAR(ADD_MONTHS(TO_DATE('31/01/2024'), 1 + 1), 'DD/MM/YYYY')", "31/03/2024"},
    {"TO_CHAR(TO_DATE('01/01/2024') + 1 + 1, 'DD/MM/YYYY')", "03/01/2024"},
    {"TO_CHAR(1 + TO_DATE('01/01/2024'), 'DD/MM/YYYY')", "02/01/2024"},
    {"TO_CHAR(TO_DATE('01/01/2024') - 1/24, 'DD/MM/YYYY HH24:MI')", "31/12/2023 23:00"},
};

TEST(OracleAnswers, ArithmeticOfWholeNumbersIsDecimal) {
  auto e = kolvatest::OpenTestEngine();
  EXPECT_ORACLE(*e, kWholeArithmetic);
  // a sum of whole numbers in a row limit and in a hierarchy's level
  const db::ResultSet r = e->execute(
      "SELECT A FROM (SELECT 1 A FROM DUAL UNION ALL SELECT 2 FROM DUAL UNION ALL SELECT 3 FROM DUAL) WHERE ROWNUM <= 1 + 1", {});
  EXPECT_EQ(r.rows.size(), 2u);
}

// Positions, lengths, counts of months and places given by a NUMBER column (its whole part, as Oracle
// takes it).
const Case kNumberPositions[] = {
    {"INSTR(S, 'd', K)", "5"},
    {"INSTR(S, 'd', K, K - 1)", "5"},
    {"INSTR(S, 'd', F)", "5"},
    {"INSTR(S, ';', K - 2)", "0"},
    {"TO_CHAR(ADD_MONTHS(D, K), 'DD/MM/YYYY')", "31/03/2024"},
    {"TO_CHAR(ADD_MONTHS(D, -K), 'DD/MM/YYYY')", "30/11/2023"},
    {"TO_CHAR(ADD_MONTHS(D, F - 1), 'DD/MM/YYYY')", "29/02/2024"},
    {"ROUND(1.2345, K)", "1,23"},
    {"TRUNC(1.2345, K)", "1,23"},
    {"ROUND(12345, -K)", "12300"},
    {"TRUNC(15.79, F - 1)", "15,7"},
    {"CHR(K + 63)", "A"},
    {"SUBSTRB(S, K, K)", "bc"},
    {"BITAND(K, 3)", "2"},
    {"REGEXP_SUBSTR(S, '[a-z]+', 1, K)", "def"},
    {"REGEXP_SUBSTR(S, '[a-z]+', K)", "bc"},
    {"REGEXP_INSTR(S, '[a-z]+', 1, K)", "5"},
    {"REGEXP_COUNT(S, '[a-z]', K)", "5"},
    {"REGEXP_REPLACE(S, '[a-z]', 'x', 1, K)", "axc;def"},
    {"SUBSTR(S, K, K)", "bc"},
    {"SUBSTR(UPPER(S), K)", "BC;DEF"},
    {"SUBSTR(UPPER(S), INSTR(S, ';') + 1, K)", "DE"},
    {"SUBSTR(UPPER(S), -K)", "EF"},
    {"LPAD(S, K * 5, '*')", "***abc;def"},
};

TEST(OracleAnswers, PositionsAndCountsGivenByNumberColumns) {
  auto e = kolvatest::OpenTestEngine();
  e->execute("CREATE TABLE T_POSICAO (K NUMBER, F NUMBER(5,2), S VARCHAR2(20), D DATE)", {});
  e->execute("INSERT INTO T_POSICAO VALUES (2, 2.7, 'abc;def', TO_DATE('31/01/2024'))", {});
  expectOracleOver(*e, "T_POSICAO", std::begin(kNumberPositions), std::end(kNumberPositions));
}

// UID is the number of the session's user, as the list of users gives it, on either engine.
TEST(OracleAnswers, UidIsTheNumberOfTheSessionsUser) {
  auto e = kolvatest::OpenTestEngine();
  const db::ResultSet r = e->execute(
      "SELECT UID, (SELECT COUNT(*) FROM ALL_USERS WHERE USERNAME = USER AND USER_ID = UID) FROM DUAL", {});
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.columns[0].type, db::ColumnType::Float);
  EXPECT_EQ(r.rows[0][0].toString(), "1");
  EXPECT_EQ(r.rows[0][1].toString(), "1");
}

}  // namespace

namespace {

// Number and date formats, joins of numbers and dates, and functions of numbers outside their
// domain: Oracle's answer, or a refusal naming the element not given.
const Case kFormatsAndDomains[] = {
    // the sign takes the place in front of the first character written
    {"'[' || TO_CHAR(5, '999') || ']'", "[   5]"},
    {"'[' || TO_CHAR(-5, '999') || ']'", "[  -5]"},
    {"'[' || TO_CHAR(-5, '0999') || ']'", "[-0005]"},
    {"'[' || TO_CHAR(-1234.567, '9G999D99') || ']'", "[-1.234,57]"},
    {"'[' || TO_CHAR(-5, 'FM999') || ']'", "[-5]"},
    {"'[' || TO_CHAR(1234.5, '$9,999.99') || ']'", "[ $1,234.50]"},
    {"'[' || TO_CHAR(-1234.5, '$9,999.99') || ']'", "[-$1,234.50]"},
    {"'[' || TO_CHAR(1234.5, 'FM$9,999.99') || ']'", "[$1,234.5]"},
    {"'[' || TO_CHAR(12, 'RN') || ']'", "[            XII]"},
    {"TO_CHAR(1999, 'FMrn')", "mcmxcix"},
    {"TO_CHAR(0, 'RN')", "###############"},
    {"TO_CHAR(255, 'XX')", "ORA-03001: unimplemented feature: number format element X"},
    {"TO_CHAR(1234.5, '9.99EEEE')", "ORA-03001: unimplemented feature: number format element EEEE"},
    {"TO_CHAR(1234.5, 'L9G999D99')", "ORA-03001: unimplemented feature: number format element L"},
    {"TO_CHAR(12.3, '99V9')", "ORA-03001: unimplemented feature: number format element V"},
    // seconds since midnight in five digits; the year in words is not written
    {"TO_CHAR(TO_DATE('05/03/2024 01:00', 'DD/MM/YYYY HH24:MI'), 'SSSSS')", "03600"},
    {"TO_CHAR(TO_DATE('05/03/2024 01:00', 'DD/MM/YYYY HH24:MI'), 'FMSSSSS')", "3600"},
    {"TO_CHAR(TO_DATE('05/03/2024'), 'YEAR')", "ORA-03001: unimplemented feature: date format element YEAR"},
    {"TO_CHAR(TO_DATE('05/03/2024'), 'DL')", "ORA-01821"},
    // numbers and dates joined without a text between them
    {"1 || 2", "12"},
    {"1.5 || 2", "1,52"},
    {"TO_DATE('05/03/2024') || 1", "05/03/20241"},
    // outside a function's domain
    {"SQRT(-1)", "ORA-01428"},
    {"LN(0)", "ORA-01428"},
    {"LN(-1)", "ORA-01428"},
    {"LOG(10, 0)", "ORA-01428"},
    {"POWER(-8, 1/3)", "ORA-01428"},
    {"SQRT(0)", "0"},
    {"LOG(2, 8)", "3"},
    {"POWER(-2, 3)", "-8"},
};

TEST(OracleAnswers, NumberAndDateFormatsJoinsAndDomains) {
  auto e = kolvatest::OpenTestEngine();
  EXPECT_ORACLE(*e, kFormatsAndDomains);
  e->execute("CREATE TABLE T_JUNTA (V NUMBER(10,2), K NUMBER, D DATE)", {});
  e->execute("INSERT INTO T_JUNTA VALUES (1.5, 2, TO_DATE('05/03/2024'))", {});
  const db::ResultSet r = e->execute("SELECT V || 1.5, K || 2, D || K, K || D, V || '-' || V FROM T_JUNTA", {});
  ASSERT_EQ(r.rows.size(), 1u);
  const char* joined[] = {"1,51,5", "22", "05/03/20242", "205/03/2024", "1,5-1,5"};
  for (size_t k = 0; k < std::size(joined); ++k) EXPECT_EQ(r.rows[0][k].toString(), joined[k]) << k;
}

}  // namespace
