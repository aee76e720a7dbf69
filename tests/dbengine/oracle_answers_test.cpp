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
