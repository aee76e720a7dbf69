// NUMBER arithmetic is decimal and comparisons are typed as on the server: each case is an Oracle
// expression and the text Oracle gives for it (the session's decimal comma), worked out by hand.
#include <gtest/gtest.h>

#include "tests/common/test_engine.h"
#include "platform/db/adapter/decimal.h"
#include "platform/db/adapter/oraformat.h"
#include "platform/db/engine.h"
#include "platform/rtl/exceptions.h"

namespace {

using db::BoundParam;
using rtl::Variant;

// One table entry serves two uses: sql is either a bare expression or a whole statement, and the
// fromDual flag of expectCases tells which. The expected text is compared character by character,
// so ",3" and "0,3" are different results.
struct Case {
  const char* sql;
  const char* expected;  // the value as text; "<null>" for NULL; "ORA-nnnnn" for an error with that code
};

// Reduces the outcome of a statement to one string, so that a value, a NULL, an empty result and a
// database error can all be compared with the same expected text. A result without rows gives "<no
// row>", which is also how a successful INSERT shows here; NumberColumnsRoundOnStore relies on
// that. Exceptions other than EDatabaseError pass through to the test.
QString firstValue(db::Engine& e, const QString& sql, std::vector<BoundParam> binds = {}) {
  try {
    db::ResultSet r = e.execute(sql, binds);
    if (r.rows.empty()) return QStringLiteral("<no row>");
    // The first column of the first row alone is read, so a case whose query gives several rows or
    // columns checks nothing beyond it.
    const Variant& v = r.rows.at(0).at(0);
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
  } catch (const rtl::EDatabaseError& x) {
    // "ORA-" and five digits make nine characters: a message that starts "ORA-01722" is cut to
    // just that code, and its wording does not matter to the cases.
    return x.message().left(9);
  }
}

// Runs a table of cases on one engine, in order, so a case sees what the ones before it changed.
// EXPECT_EQ lets the loop go on after a mismatch, and the statement is added to the failure text
// to tell the cases apart.
void expectCases(db::Engine& e, const Case* begin, const Case* end, bool fromDual) {
  for (const Case* c = begin; c != end; ++c) {
    QString sql = QString::fromUtf8(c->sql);
    // The expression becomes the single column X of a one-row query. The alias is appended
    // straight after the text, so a case must be one complete expression without an alias of its
    // own.
    if (fromDual) sql = "SELECT " + sql + " X FROM DUAL";
    EXPECT_EQ(firstValue(e, sql).toStdString(), c->expected) << c->sql;
  }
}

// Expected quotients follow from 20 base-100 digits, that is, pairs of decimal digits around the
// point. 1 / 3 fills its first pair with 33 and gives 40 digits; 10 / 3 starts with the pair 03,
// so one place goes to a leading zero and 39 remain. Cutting there is visible later: 1 / 3 * 3 is
// a row of nines below 1, so FLOOR gives 0 and MOD by 1 gives the nines back. ROUND(2 / 3, 3) * 3
// is 0,667 * 3 = 2,001.
const Case kExpressions[] = {
    // sums and differences that binary floating point gets wrong
    {"CASE WHEN 0.1 + 0.2 = 0.3 THEN 'S' ELSE 'N' END", "S"},
    {"TO_CHAR(0.1 + 0.2)", ",3"},
    {"CASE WHEN 10.10 + 20.20 + 30.30 = 60.60 THEN 'S' ELSE 'N' END", "S"},
    {"TO_CHAR(10.10 + 20.20 + 30.30)", "60,6"},
    {"TO_CHAR(1 - 0.9)", ",1"},
    {"TO_CHAR(0.3 - 0.1)", ",2"},
    {"CASE WHEN 0.3 - 0.1 > 0.2 THEN 'S' ELSE 'N' END", "N"},
    {"TO_CHAR(1.1 * 3)", "3,3"},
    {"TO_CHAR(1.15 * 100)", "115"},
    {"TO_CHAR(4.35 * 100)", "435"},
    {"TO_CHAR(19.99 * 3)", "59,97"},
    {"TO_CHAR(123456789.12 * 100)", "12345678912"},
    {"TO_CHAR(0.000001 * 0.000001)", ",000000000001"},
    {"TO_CHAR('1,5' + 1)", "2,5"},
    {"'abc' + 1", "ORA-01722"},
    // division
    {"TO_CHAR(1 / 8)", ",125"},
    {"TO_CHAR(7 / 2)", "3,5"},
    {"TO_CHAR(-7 / 2)", "-3,5"},
    {"TO_CHAR(1 / 4 + 1 / 4)", ",5"},
    {"TO_CHAR(ROUND(2 / 3, 10))", ",6666666667"},
    {"TO_CHAR(ROUND(100 / 7, 15))", "14,285714285714286"},
    {"TO_CHAR(100 / 3, 'FM999D00')", "33,33"},
    {"CASE WHEN 1 / 4 * 4 = 1 THEN 'S' ELSE 'N' END", "S"},
    {"CASE WHEN 1 / 3 * 3 = 1 THEN 'S' ELSE 'N' END", "N"},
    // a quotient keeps the server's digits: 20 of base 100
    {"TO_CHAR(1 / 3)", ",3333333333333333333333333333333333333333"},
    {"TO_CHAR(2 / 3)", ",6666666666666666666666666666666666666667"},
    {"TO_CHAR(10 / 3)", "3,33333333333333333333333333333333333333"},
    {"TO_CHAR(1 / 3 * 3)", ",9999999999999999999999999999999999999999"},
    {"TO_CHAR(-(1 / 3))", "-,3333333333333333333333333333333333333333"},
    {"TO_CHAR(ROUND(1 / 3, 20))", ",33333333333333333333"},
    {"TO_CHAR(TRUNC(2 / 3, 25))", ",6666666666666666666666666"},
    {"TO_CHAR(ROUND(2 / 3, 3) * 3)", "2,001"},
    {"TO_CHAR(1 / 3, 'FM0D00000000000000000000')", "0,33333333333333333333"},
    {"CASE WHEN 1 / 3 = 0.3333333333333333 THEN 'S' ELSE 'N' END", "N"},
    {"CASE WHEN 1 / 3 * 3 < 1 THEN 'S' ELSE 'N' END", "S"},
    {"CASE WHEN 1 / 3 * 3 <> 1 THEN 'S' ELSE 'N' END", "S"},
    {"CASE WHEN 2 / 3 > 0.6666666666666666 THEN 'S' ELSE 'N' END", "S"},
    {"CASE WHEN 1 / 3 = 0.3333333333333333333333333333333333333333 THEN 'S' ELSE 'N' END", "S"},
    {"TO_CHAR(12345678901234567890 + 1)", "12345678901234567891"},
    {"TO_CHAR(0.12345678901234567890123 * 10)", "1,2345678901234567890123"},
    {"1 / 0", "ORA-01476"},
    {"0.5 / 0", "ORA-01476"},
    {"TO_CHAR(FLOOR(1 / 3 * 3))", "0"},
    {"TO_CHAR(CEIL(-1 / 3 * 3))", "0"},
    {"TO_CHAR(SIGN(1 / 3 * 3 - 1))", "-1"},
    {"TO_CHAR(MOD(1 / 3 * 3, 1))", ",9999999999999999999999999999999999999999"},
    {"CASE WHEN MOD(1 / 3 * 3, 1) < 1 THEN 'S' ELSE 'N' END", "S"},
    {"TO_CHAR(MOD(10.5, 3))", "1,5"},
    {"TO_CHAR(MOD(0.3, 0.1))", "0"},
    {"TO_CHAR(MOD(-7, 3))", "-1"},
    {"TO_CHAR(MOD(5, 0))", "5"},
    // ROUND and TRUNC on the decimal value (half away from zero)
    {"TO_CHAR(ROUND(1.005, 2))", "1,01"},
    {"TO_CHAR(ROUND(2.675, 2))", "2,68"},
    {"TO_CHAR(ROUND(-2.675, 2))", "-2,68"},
    {"TO_CHAR(ROUND(1.45, 1))", "1,5"},
    {"TO_CHAR(ROUND(0.285, 2))", ",29"},
    {"TO_CHAR(ROUND(2.5))", "3"},
    {"TO_CHAR(ROUND(-2.5))", "-3"},
    {"TO_CHAR(ROUND(1234.5678, -2))", "1200"},
    {"TO_CHAR(TRUNC(-2.789, 2))", "-2,78"},
    {"TO_CHAR(TRUNC(1299, -2))", "1200"},
    {"TO_CHAR(TRUNC(0.29 * 100))", "29"},
    {"TO_CHAR(1.005, 'FM990D00')", "1,01"},
    // no negative zero
    {"TO_CHAR(ROUND(-0.4))", "0"},
    {"TO_CHAR(TRUNC(-0.5))", "0"},
    {"TO_CHAR(0 * -1)", "0"},
    {"TO_CHAR(-(0.5 - 0.5))", "0"},
    // Oracle's text of a number without a format
    {"TO_CHAR(.5)", ",5"},
    {"TO_CHAR(-.5)", "-,5"},
    {"TO_CHAR(1e-5)", ",00001"},
    {"TO_CHAR(-1e-5)", "-,00001"},
    {"TO_CHAR(100)", "100"},
    {"TO_CHAR(1.5e25)", "15000000000000000000000000"},
    {"'R$ ' || 0.1", "R$ ,1"},
    {"'1/3 = ' || 1 / 3", "1/3 = ,3333333333333333333333333333333333333333"},
    {"TO_CHAR(1234567.891, 'FM9G999G990D00')", "1.234.567,89"},
    {"TO_CHAR(1.5e25, 'FM99999999999999999999999999')", "15000000000000000000000000"},
    // the ends of the NUMBER range
    {"TO_CHAR(2e125 * 10)", "ORA-01426"},
    {"TO_CHAR(9e125 + 9e125)", "ORA-01426"},
    {"TO_CHAR(-9e125 - 9e125)", "ORA-01426"},
    {"TO_CHAR(9e125 - 9e125 + 1)", "1"},
    {"TO_CHAR(1e-130 / 10)", "0"},
    // NULL goes through
    {"NVL(TO_CHAR(NULL + 1), 'nulo')", "nulo"},
    {"NVL(TO_CHAR(2 * NULL), 'nulo')", "nulo"},
    {"NVL(TO_CHAR(NULL / 0), 'nulo')", "nulo"},
    {"NVL(TO_CHAR(ROUND(NULL, 2)), 'nulo')", "nulo"},
    // dates stay dates
    {"TO_CHAR(TO_DATE('31/12/2026') + 1, 'DD/MM/YYYY')", "01/01/2027"},
    {"TO_CHAR(TO_DATE('01/03/2026') - TO_DATE('01/02/2026'))", "28"},
    {"TO_CHAR(TO_DATE('15/12/2026') + 0.5, 'DD/MM/YYYY HH24:MI')", "15/12/2026 12:00"},
    // a text compared with a number is converted to a number; a date with a number is refused
    {"CASE WHEN '007' = 7 THEN 'S' ELSE 'N' END", "S"},
    {"CASE WHEN 7 = '7,0' THEN 'S' ELSE 'N' END", "S"},
    {"CASE WHEN '10' > 9 THEN 'S' ELSE 'N' END", "S"},
    {"CASE WHEN '10' IN (9, 10) THEN 'S' ELSE 'N' END", "S"},
    {"CASE WHEN '10' BETWEEN 9 AND 11 THEN 'S' ELSE 'N' END", "S"},
    {"CASE WHEN 'abc' = 7 THEN 'S' ELSE 'N' END", "ORA-01722"},
    {"CASE WHEN SYSDATE > 1 THEN 'S' ELSE 'N' END", "ORA-00932"},
    {"CASE WHEN 46023 = TO_DATE('01/01/2026') THEN 'S' ELSE 'N' END", "ORA-00932"},
    // DECODE gives the type of its first result
    {"DECODE(2, 1, 'um', 2)", "2"},
    {"CASE WHEN DECODE(12, 0, '01', 12) = '12' THEN 'S' ELSE 'N' END", "S"},
};

// The cases share one engine, which works because they read DUAL and leave no data behind.
// Evaluation errors such as 1 / 0 are expected results here, so the session must stay usable after
// a failed statement for the next case to run.
TEST(DecimalNumbers, ExpressionsGiveOraclesResults) {
  auto e = kolvatest::OpenTestEngine();
  expectCases(*e, std::begin(kExpressions), std::end(kExpressions), true);
  // binds are read the same way
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(:A + :B) FROM DUAL", {{"A", 0.1}, {"B", 0.2}}).toStdString(), ",3");
  // The bound values are C++ doubles. In binary, 1.1 * 3 is 3.3000000000000003 and 0.1 + 0.2 is
  // 0.30000000000000004, so the short texts appear only if a bind enters the arithmetic by its
  // decimal form.
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(:A * 3) FROM DUAL", {{"A", 1.1}}).toStdString(), "3,3");
}

// Checks that aggregates and window functions add in decimal over many rows. With 1024 rows of
// 0.10 the sum is exactly 102.4, a total that repeated binary addition of 0.1 would not be sure to
// reach, and one case compares it for equality.
TEST(DecimalNumbers, MoneySumsOverManyRows) {
  auto e = kolvatest::OpenTestEngine();
  e->execute("CREATE TABLE KOLVA_FIN.M (ID NUMBER(10), V NUMBER(15,2), G NUMBER(2))", {});
  // The inserts share one transaction, and the commit has to come before the queries below it,
  // which expect the full set of rows.
  e->startTransaction();
  for (int k = 1; k <= 1024; ++k)
    e->execute("INSERT INTO KOLVA_FIN.M (ID, V, G) VALUES (:ID, 0.10, 1)", {{"ID", k}});
  // a group whose values cancel out
  e->execute("INSERT INTO KOLVA_FIN.M (ID, V, G) VALUES (2001, 0.1, 2)", {});
  // In binary, 0.1 + 0.2 - 0.3 leaves about 5.5e-17 instead of nothing. Group 2 therefore expects
  // the plain text "0" from SUM, from AVG and from the window sum.
  e->execute("INSERT INTO KOLVA_FIN.M (ID, V, G) VALUES (2002, 0.2, 2)", {});
  e->execute("INSERT INTO KOLVA_FIN.M (ID, V, G) VALUES (2003, -0.3, 2)", {});
  // Group 3 holds nothing but a NULL and group 9 has no rows. SUM over the first and AVG over the
  // second both have to give NULL, not 0.
  e->execute("INSERT INTO KOLVA_FIN.M (ID, V, G) VALUES (3001, NULL, 3)", {});
  e->commit();
  // The less direct figures: SUM(DISTINCT V) over positive values adds 0.1 and 0.2 once, giving
  // ,3. The average of IDs 1, 2001 and 2002 is 0.4 / 3, hence the long row of threes. The IDs 1 to
  // 1024 add up to 1024 * 1025 / 2 = 524800. The three-row window equals 0.3 on 1022 rows, because
  // the first two rows have sums of 0.1 and 0.2 while their window is still filling.
  const Case cases[] = {
      {"SELECT TO_CHAR(SUM(V)) FROM KOLVA_FIN.M WHERE G = 1", "102,4"},
      {"SELECT CASE WHEN SUM(V) = 102.4 THEN 'S' ELSE 'N' END FROM KOLVA_FIN.M WHERE G = 1", "S"},
      {"SELECT TO_CHAR(SUM(V), 'FM999G990D00') FROM KOLVA_FIN.M WHERE G = 1", "102,40"},
      {"SELECT TO_CHAR(AVG(V)) FROM KOLVA_FIN.M WHERE G = 1", ",1"},
      {"SELECT TO_CHAR(SUM(V * 3)) FROM KOLVA_FIN.M WHERE G = 1", "307,2"},
      {"SELECT TO_CHAR(SUM(V)) FROM KOLVA_FIN.M WHERE G = 2", "0"},
      {"SELECT TO_CHAR(AVG(V)) FROM KOLVA_FIN.M WHERE G = 2", "0"},
      {"SELECT TO_CHAR(SUM(V) OVER ()) FROM KOLVA_FIN.M WHERE G = 2", "0"},
      {"SELECT TO_CHAR(S) FROM (SELECT ID, SUM(V) OVER (ORDER BY ID) S FROM KOLVA_FIN.M WHERE G = 2) WHERE ID = 2002",
       ",3"},
      {"SELECT TO_CHAR(S) FROM (SELECT ID, SUM(V) OVER (PARTITION BY G) S FROM KOLVA_FIN.M) WHERE ID = 1024", "102,4"},
      {"SELECT TO_CHAR(SUM(DISTINCT V)) FROM KOLVA_FIN.M WHERE V > 0", ",3"},
      {"SELECT TO_CHAR(SUM(ID)) FROM KOLVA_FIN.M WHERE G = 1", "524800"},
      {"SELECT TO_CHAR(ID / 3) FROM KOLVA_FIN.M WHERE ID = 1", ",3333333333333333333333333333333333333333"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.M WHERE V * 3 = 0.3 AND G = 1", "1024"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.M WHERE V < ID / 3 AND ID = 1", "1"},
      {"SELECT TO_CHAR(ID) FROM KOLVA_FIN.M WHERE ID = 1023 + 1", "1024"},
      {"SELECT NVL(TO_CHAR(SUM(V)), 'nulo') FROM KOLVA_FIN.M WHERE G = 3", "nulo"},
      {"SELECT NVL(TO_CHAR(AVG(V)), 'nulo') FROM KOLVA_FIN.M WHERE G = 9", "nulo"},
      // an average is a quotient: Oracle's 40 digits, also as an analytic function and of DISTINCT values
      {"SELECT TO_CHAR(AVG(V)) FROM KOLVA_FIN.M WHERE ID IN (1, 2001, 2002)", ",1333333333333333333333333333333333333333"},
      {"SELECT TO_CHAR(A) FROM (SELECT ID, AVG(V) OVER (PARTITION BY G) A FROM KOLVA_FIN.M WHERE ID IN (1, 2, 2001, 2002)) "
       "WHERE ID = 2001",
       ",15"},
      {"SELECT TO_CHAR(A) FROM (SELECT ID, AVG(V) OVER () A FROM KOLVA_FIN.M WHERE ID IN (1, 2001, 2002)) WHERE ID = 1",
       ",1333333333333333333333333333333333333333"},
      {"SELECT TO_CHAR(AVG(DISTINCT V)) FROM KOLVA_FIN.M WHERE ID IN (1, 2, 2001, 2002, 2003)", "0"},
      {"SELECT TO_CHAR(AVG(ID)) FROM KOLVA_FIN.M WHERE ID IN (1, 2, 4)", "2,33333333333333333333333333333333333333"},
      {"SELECT TO_CHAR(COUNT(*)) FROM (SELECT SUM(V) OVER (ORDER BY ID ROWS BETWEEN 2 PRECEDING AND CURRENT ROW) S "
       "FROM KOLVA_FIN.M WHERE G = 1) WHERE S = 0.3",
       "1022"},
  };
  // These entries are complete statements, so they are not wrapped in a SELECT from DUAL.
  expectCases(*e, std::begin(cases), std::end(cases), false);
  // the running sum of 0.10 after 1,024 rows, and the total in the other numeric characters
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(S) FROM (SELECT ID, SUM(V) OVER (ORDER BY ID) S FROM KOLVA_FIN.M WHERE G = 1) "
                           "WHERE ID = 1024")
                .toStdString(),
            "102,4");
  // This changes the session for what follows on this engine. It has to stay after the cases
  // above, whose expected texts have the decimal comma.
  e->execute("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,'", {});
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(SUM(V)) FROM KOLVA_FIN.M WHERE G = 1").toStdString(), "102.4");
}

// A quotient by one is the dividend in its own form, and a number formatted again under the same
// model follows the session's numeric characters.
TEST(DecimalNumbers, QuotientsByOneAndFormatsMadeAgain) {
  auto e = kolvatest::OpenTestEngine();
  // V and U have no precision or scale, so storing rounds nothing and the quotient depends on the
  // values as written.
  e->execute("CREATE TABLE KOLVA_FIN.Q (ID NUMBER(10), V NUMBER, U NUMBER)", {});
  // Each string is the value list ID, V, U. Between them the dividends are whole, fractional,
  // negative and wider than 64 bits, and one divisor is written 1.0. The last row, 10 / 4, divides
  // by something other than one and gives 2,5 through the ordinary division.
  const char* rows[] = {"1, 2.5, 1", "2, 7, 1", "3, 100000000000000000000, 1", "4, -3.75, 1.0", "5, 0.1, 1",
                        "6, 12345678.9, 1", "7, 10, 4"};
  for (const char* r : rows) e->execute(QStringLiteral("INSERT INTO KOLVA_FIN.Q (ID, V, U) VALUES (%1)").arg(r), {});
  // The quotient is read twice: as a raw value turned to text by the Variant, and as text made by
  // TO_CHAR in the statement. ORDER BY ID keeps the rows in the order of the expected strings.
  db::ResultSet q = e->execute("SELECT V / U, TO_CHAR(V / U) FROM KOLVA_FIN.Q ORDER BY ID", {});
  QStringList texts, values;
  for (const auto& row : q.rows) {
    texts << row[1].toString();
    values << row[0].toString();
  }
  // The two expected strings differ in one place: TO_CHAR writes a tenth as ",1" without the zero,
  // while the value's own text is "0,1".
  EXPECT_EQ(texts.join(' ').toStdString(), "2,5 7 100000000000000000000 -3,75 ,1 12345678,9 2,5");
  EXPECT_EQ(values.join(' ').toStdString(), "2,5 7 100000000000000000000 -3,75 0,1 12345678,9 2,5");
  // The same statement text runs three times: twice under the comma, then once after the session's
  // characters are swapped. The second run must repeat the first, and the third must not reuse
  // separators from the earlier runs, so 12.345.678,90 becomes 12,345,678.90.
  const char* formatted = "SELECT TO_CHAR(V, 'FM999G999G990D00') FROM KOLVA_FIN.Q WHERE ID = 6";
  EXPECT_EQ(firstValue(*e, formatted).toStdString(), "12.345.678,90");
  EXPECT_EQ(firstValue(*e, formatted).toStdString(), "12.345.678,90");
  e->execute("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,'", {});
  EXPECT_EQ(firstValue(*e, formatted).toStdString(), "12,345,678.90");
}

// A quotient of two columns comes in the form and with the digits the whole decimal value of the
// same division gives (TO_CHAR(A / B) works on that value): a whole number as an integer, a double's
// shortest form as the double, else its 40 (or 39) digits rounded half away from zero, a tie at
// the first digit dropped included; far below one, every digit of the division.
TEST(DecimalNumbers, QuotientsOfColumnsAsTheirWholeValue) {
  auto e = kolvatest::OpenTestEngine();
  e->execute("CREATE TABLE KOLVA_FIN.QD (ID NUMBER(4), A NUMBER, B NUMBER)", {});
  // One division and what is expected of it. The operands are SQL literals kept as text, so a
  // number such as 9007199254740993, which is 2^53 + 1 and has no double, reaches the engine with
  // its digits intact.
  struct Quotient {
    const char *a, *b;
    const char* kind;  // how the embedded database keeps it: integer, real, or blob (its digits)
    const char* text;
  };
  // Short names for the storage kinds, to keep the table narrow.
  const char *I = "integer", *F = "real", *S = "blob";
  // The kind follows from the result, not from the operands: 0.3 / 0.1 is the integer 3, 10 / 4 is
  // the real 2,5, and 1 / 3 needs its digits. 10 / 2^58 has 41 significant digits ending in 25;
  // the 5 is dropped and the 2 before it goes up, so the text ends in 63. 1 / 2^58 is ten times
  // smaller, its first base-100 pair holds a single digit, and 39 digits remain; the dropped 25 is
  // below half and the text ends in 656.
  const Quotient cases[] = {
      {"1", "3", S, ",3333333333333333333333333333333333333333"},
      {"10", "3", S, "3,33333333333333333333333333333333333333"},
      {"-2", "3", S, "-,6666666666666666666666666666666666666667"},
      {"10", "4", F, "2,5"},
      {"1000", "8", I, "125"},
      {"10", "288230376151711744", S, ",00000000000000003469446951953614188823848962783813476563"},   // 10 / 2^58: a tie
      {"-10", "288230376151711744", S, "-,00000000000000003469446951953614188823848962783813476563"},
      {"1", "288230376151711744", S, ",00000000000000000346944695195361418882384896278381347656"},
      {"0.1", "3", S, ",0333333333333333333333333333333333333333"},
      {"1234567.89", "0.07", S, "17636684,14285714285714285714285714285714"},
      {"9007199254740993", "3", I, "3002399751580331"},
      {"123456789012345678", "0.5", I, "246913578024691356"},
      {"0", "5", I, "0"},
      {"5", "-1", I, "-5"},
      {"7", "0.001", I, "7000"},
      {"1", "7.5", S, ",1333333333333333333333333333333333333333"},
      {"2.5", "0.5", I, "5"},
      {"1", "1024", F, ",0009765625"},
      {"12345678901234567", "10", S, "1234567890123456,7"},   // no double's shortest form
      {"1", "0.3", S, "3,33333333333333333333333333333333333333"},
      {"0.3", "0.1", I, "3"},
  };
  // IDs count up from 1 in table order, so ordering by ID puts row k of the result beside
  // cases[k].
  int id = 0;
  for (const Quotient& q : cases)
    e->execute(QString("INSERT INTO KOLVA_FIN.QD (ID, A, B) VALUES (%1, %2, %3)").arg(++id).arg(q.a, q.b), {});
  // Q is a column computed in the inner query and formatted outside it, while the second TO_CHAR
  // takes the division directly. Both texts are held to the same expected value, so the two ways
  // cannot drift apart.
  const db::ResultSet r = e->execute(
      "SELECT TO_CHAR(Q), TO_CHAR(A / B) FROM (SELECT ID, A, B, A / B Q FROM KOLVA_FIN.QD) ORDER BY ID", {});
  // This has to be an ASSERT: the loop below indexes the rows without a bounds check, and a short
  // result would be read past its end.
  ASSERT_EQ(r.rows.size(), std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k) {
    const std::string what = std::string(cases[k].a) + " / " + cases[k].b;
    EXPECT_EQ(r.rows[k][0].toString().toStdString(), cases[k].text) << what;
    EXPECT_EQ(r.rows[k][1].toString().toStdString(), cases[k].text) << what;
  }
#ifndef KOLVA_TEST_ON_POSTGRESQL
  // TYPEOF tells how the embedded database stores the value, which the text cannot show: an
  // integer 3 and a real 3 could print alike. The PostgreSQL build leaves this part out and checks
  // the texts alone.
  const db::ResultSet kinds = e->execute("SELECT TYPEOF(A / B) FROM KOLVA_FIN.QD ORDER BY ID", {});
  for (size_t k = 0; k < std::size(cases); ++k)
    EXPECT_EQ(kinds.rows.at(k).at(0).toString().toStdString(), cases[k].kind) << cases[k].a << " / " << cases[k].b;
#endif
}

// ROUND and TRUNC of a column give the value and form they give on the whole decimal value of the
// same number (A + 0): half away from zero on its shortest decimal form (or on all its digits when
// the column keeps them), to places either side of the point, a whole result as an integer.
TEST(DecimalNumbers, RoundAndTruncOfColumnsAsTheirWholeValue) {
  auto e = kolvatest::OpenTestEngine();
  e->execute("CREATE TABLE KOLVA_FIN.RD (ID NUMBER(4), A NUMBER)", {});
  // A number, the places to keep, and the expected text and kind for both functions. A negative d
  // works to the left of the point: -2 turns 1234.5 into 1200.
  struct Rounded {
    const char* a;
    int d;
    const char *round, *roundKind, *trunc, *truncKind;  // the kinds as the embedded database keeps them
  };
  // The double written 2.675 is slightly below that value, so rounding its binary content would
  // give 2,67; rounding the shortest decimal form gives 2,68. The kind can change with the result:
  // 99.995 rounds to 100, an integer, but truncates to 99,99, a real. Truncating -0.0005 to three
  // places gives "0" without a sign. With 20 places, more than 0.3 has, the value stays as it is.
  const Rounded cases[] = {
      {"2.675", 2, "2,68", "real", "2,67", "real"},
      {"1.005", 2, "1,01", "real", "1", "integer"},
      {"-2.5", 0, "-3", "integer", "-2", "integer"},
      {"1234.5", -2, "1200", "integer", "1200", "integer"},
      {"0.045", 2, ",05", "real", ",04", "real"},
      {"99.995", 2, "100", "integer", "99,99", "real"},
      {"0.4", 0, "0", "integer", "0", "integer"},
      {"0.00001", 3, "0", "integer", "0", "integer"},
      {"0.0005", 3, ",001", "real", "0", "integer"},
      {"-0.0005", 3, "-,001", "real", "0", "integer"},
      {"123456.785", 2, "123456,79", "real", "123456,78", "real"},
      {"9007199254740993", -1, "9007199254740990", "integer", "9007199254740990", "integer"},
      {"12345678901234.5678", 3, "12345678901234,568", "real", "12345678901234,567", "blob"},   // kept by its digits
      {"-7.55", 1, "-7,6", "real", "-7,5", "real"},
      {"0.3", 20, ",3", "real", ",3", "real"},
  };
  int id = 0;
  for (const Rounded& c : cases) {
    // The row is written just before it is queried, and the WHERE text below selects it by the
    // same id.
    e->execute(QString("INSERT INTO KOLVA_FIN.RD (ID, A) VALUES (%1, %2)").arg(++id).arg(c.a), {});
    const QString where = QString(" FROM KOLVA_FIN.RD WHERE ID = %1").arg(id);
    // Adding 0 makes the argument a computed value instead of a bare column, so ROUND and TRUNC
    // are tested both on what the column stores and on the result of decimal arithmetic.
    const QString round = QString("ROUND(A, %1)").arg(c.d), wholeRound = QString("ROUND(A + 0, %1)").arg(c.d);
    const QString trunc = QString("TRUNC(A, %1)").arg(c.d), wholeTrunc = QString("TRUNC(A + 0, %1)").arg(c.d);
    // One row carries the four texts, in the order ROUND, ROUND of A + 0, TRUNC, TRUNC of A + 0;
    // the checks below read them by that position.
    const db::ResultSet r = e->execute(
        QString("SELECT TO_CHAR(%1), TO_CHAR(%2), TO_CHAR(%3), TO_CHAR(%4)").arg(round, wholeRound, trunc, wholeTrunc) + where, {});
    const std::string what = std::string(c.a) + ", " + std::to_string(c.d);
    EXPECT_EQ(r.rows.at(0).at(0).toString().toStdString(), c.round) << "ROUND " << what;
    EXPECT_EQ(r.rows.at(0).at(1).toString().toStdString(), c.round) << "ROUND whole " << what;
    EXPECT_EQ(r.rows.at(0).at(2).toString().toStdString(), c.trunc) << "TRUNC " << what;
    EXPECT_EQ(r.rows.at(0).at(3).toString().toStdString(), c.trunc) << "TRUNC whole " << what;
#ifndef KOLVA_TEST_ON_POSTGRESQL
    // Storage kinds are compared for both forms of ROUND and for TRUNC of the bare column. TRUNC
    // of A + 0 is held to its text alone.
    const db::ResultSet kinds =
        e->execute(QString("SELECT TYPEOF(%1), TYPEOF(%2), TYPEOF(%3)").arg(round, wholeRound, trunc) + where, {});
    EXPECT_EQ(kinds.rows.at(0).at(0).toString().toStdString(), c.roundKind) << "ROUND " << what;
    EXPECT_EQ(kinds.rows.at(0).at(1).toString().toStdString(), c.roundKind) << "ROUND whole " << what;
    EXPECT_EQ(kinds.rows.at(0).at(2).toString().toStdString(), c.truncKind) << "TRUNC " << what;
#endif
  }
}

// Checks the same arithmetic inside an anonymous block. A variable declared NUMBER(12,2) rounds to
// its scale both at its declaration (2.675 becomes 2,68) and at a later assignment (1.005 becomes
// 1,01), while a plain NUMBER keeps what is added to it.
TEST(DecimalNumbers, BlockVariablesAddAndRoundInDecimal) {
  auto e = kolvatest::OpenTestEngine();
  // The block gives back its results through binds of direction Out, which start as empty
  // Variants. The test 102.4 = v_total runs inside the block, so it checks the variable itself and
  // not the text made from it.
  db::ResultSet r = e->execute(
      "DECLARE\n"
      "  v_total NUMBER := 0;\n"
      "  v_valor NUMBER(12,2) := 2.675;\n"
      "  v_juros NUMBER(12,2);\n"
      "BEGIN\n"
      "  FOR i IN 1..1024 LOOP\n"
      "    v_total := v_total + 0.1;\n"
      "  END LOOP;\n"
      "  v_juros := 1.005;\n"
      "  :total := TO_CHAR(v_total);\n"
      "  :valor := TO_CHAR(v_valor);\n"
      "  :juros := TO_CHAR(v_juros);\n"
      "  IF v_total = 102.4 THEN :igual := 'S'; ELSE :igual := 'N'; END IF;\n"
      "END;",
      {{"total", Variant(), BoundParam::Dir::Out}, {"valor", Variant(), BoundParam::Dir::Out},
       {"juros", Variant(), BoundParam::Dir::Out}, {"igual", Variant(), BoundParam::Dir::Out}});
  QStringList got;
  // The joined text also pins the order of outParams and their names, which come back in upper
  // case although the binds were given in lower case.
  for (const BoundParam& p : r.outParams) got << p.name + "=" + p.value.toString();
  EXPECT_EQ(got.join(' ').toStdString(), "TOTAL=102,4 VALOR=2,68 JUROS=1,01 IGUAL=S");
}

// Checks that a value is first rounded to the column's scale and then held against its precision,
// and that INSERT and UPDATE agree on this.
TEST(DecimalNumbers, NumberColumnsRoundOnStore) {
  auto e = kolvatest::OpenTestEngine();
  e->execute("CREATE TABLE KOLVA_FIN.P (ID NUMBER(5), A NUMBER(15,2), B NUMBER(5,2), C NUMBER(5), D NUMBER, F FLOAT)", {});
  // The value is a fragment of SQL pasted into the INSERT, so it can be a literal, a calculation,
  // a quoted text with a decimal comma, or NULL.
  struct Store {
    const char* column;
    const char* value;
    const char* expected;  // TO_CHAR of the stored value, or the error's code
  };
  // The order of rounding and range check shows in NUMBER(5,2), whose largest value is 999.99.
  // 999.994 rounds down to it and is stored; 999.995 rounds up to 1000.00 and is refused, although
  // the value as written is below 1000. In NUMBER(5), 99999 fits and 100000 does not, and -0.4 is
  // stored as 0 without a sign.
  const Store cases[] = {
      {"A", "10.555", "10,56"},   {"A", "1.005", "1,01"},    {"A", "2.675", "2,68"},   {"A", "-2.675", "-2,68"},
      {"A", "0.1 + 0.2", ",3"},   {"A", "'12,345'", "12,35"}, {"A", "NULL", "<null>"}, {"B", "999.994", "999,99"},
      {"B", "999.995", "ORA-01438"}, {"B", "1000", "ORA-01438"}, {"B", "0.125", ",13"}, {"C", "99999", "99999"},
      {"C", "100000", "ORA-01438"}, {"C", "1.5", "2"},       {"C", "2.5", "3"},        {"C", "-0.4", "0"},
      {"D", "0.1", ",1"},         {"D", "'1,25'", "1,25"},   {"D", "1e-5", ",00001"},
      // a FLOAT is a decimal NUMBER too
      {"F", "0.1 + 0.2", ",3"},   {"F", "1 / 4", ",25"},
  };
  int id = 0;
  for (const Store& c : cases) {
    // The id goes up even when the insert is refused, so it equals the entry's position in the
    // table. The statements after the loop depend on this: 9, 10 and 13 are the refused entries, 1
    // is 10.555 and 11 is 0.125. Adding an entry before these moves the numbers.
    ++id;
    QString col = QString::fromUtf8(c.column);
    QString insert = QStringLiteral("INSERT INTO KOLVA_FIN.P (ID, %1) VALUES (%2, %3)").arg(col).arg(id).arg(c.value);
    QString got = firstValue(*e, insert);
    // "<no row>" means the INSERT went through, so the stored value is read back. Otherwise got
    // already holds the error code and is compared as it is.
    if (got == "<no row>") got = firstValue(*e, QStringLiteral("SELECT TO_CHAR(%1) FROM KOLVA_FIN.P WHERE ID = %2").arg(col).arg(id));
    EXPECT_EQ(got.toStdString(), c.expected) << c.column << " = " << c.value;
  }
  // a refused value leaves no row; an update rounds as an insert does
  EXPECT_EQ(firstValue(*e, "SELECT COUNT(*) FROM KOLVA_FIN.P WHERE ID IN (9, 10, 13)").toStdString(), "0");
  // The stored value is 10,56, already rounded, and 10.56 * 1.1 = 11.616, which the column rounds
  // to 11,62.
  e->execute("UPDATE KOLVA_FIN.P SET A = A * 1.1 WHERE ID = 1", {});
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(A) FROM KOLVA_FIN.P WHERE ID = 1").toStdString(), "11,62");
  // 0.13 * 10000 = 1300 is beyond NUMBER(5,2). The UPDATE fails as a whole and the row still holds
  // ,13 afterwards.
  EXPECT_EQ(firstValue(*e, "UPDATE KOLVA_FIN.P SET B = B * 10000 WHERE ID = 11").toStdString(), "ORA-01438");
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(B) FROM KOLVA_FIN.P WHERE ID = 11").toStdString(), ",13");
  // The FLOAT column holds 0.3 and 0.25 in two rows and NULL in the others, so the sum is 0.55 and
  // the total 0.6.
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(SUM(F) + 0.05) FROM KOLVA_FIN.P").toStdString(), ",6");
}

// Values that a double does not hold are kept whole: a quotient's 40 digits, a NUMBER(38,10) of 20
// digits, NUMBER(20,0) numbers beyond 64 bits, a sum beyond 10^16 with its cents.
TEST(DecimalNumbers, ValuesBeyondADoubleAreKeptWhole) {
  auto e = kolvatest::OpenTestEngine();
  e->execute("CREATE TABLE KOLVA_FIN.X (ID NUMBER(5), V NUMBER, W NUMBER(38,10), N NUMBER(20,0), M NUMBER(15,2))", {});
  // N is compared many times below, with values that share a double with their neighbours. The
  // index makes those lookups depend on the stored form as well, should the database use it to
  // answer them.
  e->execute("CREATE INDEX KOLVA_FIN.X_N ON KOLVA_FIN.X (N)", {});
  e->execute("INSERT INTO KOLVA_FIN.X (ID, V) VALUES (1, 100 / 3)", {});
  // Row 2 starts as a plain 0 and gets its quotient from the UPDATE that follows, so that way of
  // writing is covered beside INSERT ... VALUES and, further down, INSERT ... SELECT.
  e->execute("INSERT INTO KOLVA_FIN.X (ID, V) VALUES (2, 0)", {});
  e->execute("UPDATE KOLVA_FIN.X SET V = 1 / 3 WHERE ID = 2", {});
  e->execute("INSERT INTO KOLVA_FIN.X (ID, W) VALUES (3, 1234567890.1234567891)", {});
  e->execute("INSERT INTO KOLVA_FIN.X (ID, N) VALUES (4, 12345678901234567890)", {});
  e->execute("INSERT INTO KOLVA_FIN.X (ID, N) VALUES (5, 99999999999999999999)", {});
  // Both values are bound as text. 18446744073709551617 is 2^64 + 1, beyond an unsigned 64-bit
  // integer, and -0,0000000001 is one unit in the last decimal place of W, written with the
  // session's comma.
  e->execute("INSERT INTO KOLVA_FIN.X (ID, N, W) VALUES (6, :N, :W)",
             {{"N", QStringLiteral("18446744073709551617")}, {"W", QStringLiteral("-0,0000000001")}});
  // This is 2^63 - 1, the largest signed 64-bit integer. Adding 1 to it in a case below has to
  // give 9223372036854775808 and neither wrap round nor lose digits.
  e->execute("INSERT INTO KOLVA_FIN.X (ID, N) VALUES (7, 9223372036854775807)", {});
  e->execute("INSERT INTO KOLVA_FIN.X (ID, V) SELECT 9, 10 / 3 FROM DUAL UNION ALL SELECT 10, 100 / 3 FROM DUAL", {});
  // Truncation makes a lost digit visible. With V kept whole, V * 3 is 99.99... and TRUNC gives
  // 99,99; had 100 / 3 been stored as the double 33.333333333333336, the product would pass 100.
  // For equality, 12345678901234567890 and the number one above it share a double, yet the first
  // must be found and the second must not. V <> 1 / 3 counts rows 1, 9 and 10, since rows with a
  // NULL V do not qualify.
  const Case cases[] = {
      {"SELECT TO_CHAR(TRUNC(V * 3, 2)) FROM KOLVA_FIN.X WHERE ID = 1", "99,99"},
      {"SELECT TO_CHAR(V) FROM KOLVA_FIN.X WHERE ID = 1", "33,33333333333333333333333333333333333333"},
      {"SELECT TO_CHAR(ID) FROM KOLVA_FIN.X WHERE V = 1 / 3", "2"},
      // an interest of 10/3 % over 3 days on 1.000,00, the rate written by INSERT ... SELECT
      {"SELECT TO_CHAR(TRUNC(1000 * V / 100 * 3, 2)) FROM KOLVA_FIN.X WHERE ID = 9", "99,99"},
      {"SELECT TO_CHAR(TRUNC(V * 3, 2)) FROM KOLVA_FIN.X WHERE ID = 10", "99,99"},
      {"SELECT TO_CHAR(ID) FROM KOLVA_FIN.X WHERE 1 / 3 = V", "2"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.X WHERE V <> 1 / 3", "3"},
      {"SELECT TO_CHAR(ID) FROM KOLVA_FIN.X WHERE V > 0.3 AND V < 0.34", "2"},
      {"SELECT TO_CHAR(ID) FROM KOLVA_FIN.X WHERE V BETWEEN 33 AND 34 AND ID < 9", "1"},
      {"SELECT TO_CHAR(ID) FROM KOLVA_FIN.X WHERE V > 1 / 3 AND V < 34 AND ID < 9", "1"},
      {"SELECT TO_CHAR(W) FROM KOLVA_FIN.X WHERE ID = 3", "1234567890,1234567891"},
      {"SELECT TO_CHAR(W * 10) FROM KOLVA_FIN.X WHERE ID = 3", "12345678901,234567891"},
      {"SELECT TO_CHAR(ID) FROM KOLVA_FIN.X WHERE W = 1234567890.1234567891", "3"},
      {"SELECT TO_CHAR(W) FROM KOLVA_FIN.X WHERE ID = 6", "-,0000000001"},
      {"SELECT TO_CHAR(ID) FROM KOLVA_FIN.X WHERE N = 12345678901234567890", "4"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.X WHERE N = 12345678901234567891", "0"},
      {"SELECT TO_CHAR(ID) FROM KOLVA_FIN.X WHERE N IN (99999999999999999999, 1)", "5"},
      {"SELECT TO_CHAR(ID) FROM KOLVA_FIN.X WHERE N = 18446744073709551617", "6"},
      {"SELECT TO_CHAR(ID) FROM KOLVA_FIN.X WHERE N > 18446744073709551616 AND N < 18446744073709551618", "6"},
      {"SELECT TO_CHAR(N + 1) FROM KOLVA_FIN.X WHERE ID = 4", "12345678901234567891"},
      {"SELECT TO_CHAR(N + 1) FROM KOLVA_FIN.X WHERE ID = 7", "9223372036854775808"},
      {"SELECT N || '' FROM KOLVA_FIN.X WHERE ID = 5", "99999999999999999999"},
      {"SELECT TO_CHAR(MAX(ID)) FROM KOLVA_FIN.X WHERE N > 1000", "7"},
      {"INSERT INTO KOLVA_FIN.X (ID, N) VALUES (8, 123456789012345678901)", "ORA-01438"},
      // TO_NUMBER keeps every digit of the text
      {"SELECT TO_CHAR(TO_NUMBER('12345678901234567890,12')) FROM DUAL", "12345678901234567890,12"},
      {"SELECT TO_CHAR(TO_NUMBER('1.234.567.890.123.456.789,5', '9G999G999G999G999G999G999D9')) FROM DUAL",
       "1234567890123456789,5"},
      {"SELECT TO_CHAR(TO_NUMBER('0,1') + TO_NUMBER('0,2')) FROM DUAL", ",3"},
      {"SELECT TO_CHAR(TO_NUMBER('-,33333333333333333333') * 3) FROM DUAL", "-,99999999999999999999"},
      {"SELECT TO_CHAR(TO_NUMBER('1.234')) FROM DUAL", "ORA-01722"},
  };
  expectCases(*e, std::begin(cases), std::end(cases), false);
  // the values reach the caller whole, as the text of the number, and go back whole
  db::ResultSet r = e->execute("SELECT V, W, N FROM KOLVA_FIN.X WHERE ID IN (1, 3, 4) ORDER BY ID", {});
  // The rows are IDs 1, 3 and 4, and each has one of the three columns filled: V, W and N in that
  // order. The checks below walk this diagonal.
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows.at(0).at(0).toString().toStdString(), "33,33333333333333333333333333333333333333");
  EXPECT_EQ(r.rows.at(1).at(1).toString().toStdString(), "1234567890,1234567891");
  EXPECT_EQ(r.rows.at(2).at(2).toString().toStdString(), "12345678901234567890");
  // Asked for a double, the value gives a near one. Doubles of this size lie 2048 apart, so the
  // tolerance of 10000 allows for a few steps.
  EXPECT_NEAR(r.rows.at(2).at(2).toFloat(), 1.2345678901234567e19, 1e4);
  // The column type stays Integer although this value is beyond 64 bits, so a caller cannot take
  // the type as a promise that the number fits a machine integer.
  EXPECT_EQ(r.columns.at(2).type, db::ColumnType::Integer);
  // The Variant as it came from the result is used as a bind. The equality finds row 4 only if the
  // round trip keeps the twenty digits.
  Variant n = r.rows.at(2).at(2);
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(ID) FROM KOLVA_FIN.X WHERE N = :N", {{"N", n}}).toStdString(), "4");
  // Row 5 changes from 99999999999999999999 to 12345678901234567891. The later checks count on
  // this: ordered by N it now stands between rows 4 and 6, and MAX(N) is the value of row 6.
  e->execute("UPDATE KOLVA_FIN.X SET N = :N + 1 WHERE ID = 5", {{"N", n}});
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(N) FROM KOLVA_FIN.X WHERE ID = 5").toStdString(), "12345678901234567891");

  // kept values sort among the others by their value
  e->execute("CREATE TABLE KOLVA_FIN.O (ID NUMBER(5), V NUMBER)", {});
  // The values mix integers, short decimals, quotients and numbers beyond 64 bits, on both sides
  // of zero. The last one is a single unit below the seventh, a difference that a double cannot
  // show, so sorting by a rounded value could put IDs 13 and 7 in the wrong order. The IDs in the
  // expected strings are positions in this array.
  const char* values[] = {"1.25", "-1 / 3", "12345678901234567890", "0", "-0.5", "1 / 3", "-12345678901234567890",
                          "0.34", "-0.3", "5", "1.2", "NULL", "-12345678901234567891"};
  int id = 0;
  for (const char* v : values)
    e->execute(QStringLiteral("INSERT INTO KOLVA_FIN.O (ID, V) VALUES (%1, %2)").arg(++id).arg(v), {});
  // Returns the first column of the rows as one string, so a whole ordering is compared at once.
  // It holds the engine by reference and must not outlive it.
  auto order = [&](const char* sql) {
    QStringList ids;
    for (const auto& row : e->execute(QString::fromUtf8(sql), {}).rows) ids << row.at(0).toString();
    return ids.join(' ').toStdString();
  };
  // NULL, which is ID 12, comes last in ascending order and first in descending order, as Oracle
  // places it by default.
  EXPECT_EQ(order("SELECT ID FROM KOLVA_FIN.O ORDER BY V"), "13 7 5 2 9 4 6 8 11 1 10 3 12");
  EXPECT_EQ(order("SELECT ID FROM KOLVA_FIN.O ORDER BY V DESC"), "12 3 10 1 11 8 6 4 9 2 5 7 13");
  EXPECT_EQ(order("SELECT ID FROM KOLVA_FIN.X WHERE N IS NOT NULL ORDER BY N, ID"), "7 4 5 6");
  // and MIN and MAX take them by their value too (the database's own put them after every number)
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(MAX(V)) || ' ' || TO_CHAR(MIN(V)) FROM KOLVA_FIN.O").toStdString(),
            "12345678901234567890 -12345678901234567891");
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(MIN(V)) FROM KOLVA_FIN.O WHERE V > 0").toStdString(),
            ",3333333333333333333333333333333333333333");
  // Below 1 the largest value is 0.34, and doubling it gives 0.68. The aggregate thus takes a
  // computed value as well as a bare column.
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(MAX(V * 2)) FROM KOLVA_FIN.O WHERE V < 1").toStdString(), ",68");
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(MAX(N)) FROM KOLVA_FIN.X").toStdString(), "18446744073709551617");
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(ID) FROM KOLVA_FIN.O WHERE V = (SELECT MIN(V) FROM KOLVA_FIN.O)").toStdString(), "13");

  // a selected quotient and an average reach the caller whole; a value a double gives stays a double
  r = e->execute("SELECT 100 / 3, AVG(V), 0.1 + 0.2, V / 4 FROM KOLVA_FIN.X WHERE ID IN (1, 2) GROUP BY V ORDER BY V", {});
  // Grouping by V leaves one row for each of the two values, and ORDER BY V puts 1 / 3 (ID 2)
  // before 100 / 3 (ID 1). An average over a single value has to return that value with its
  // digits.
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows.at(0).at(0).toString().toStdString(), "33,33333333333333333333333333333333333333");
  EXPECT_EQ(r.rows.at(0).at(1).toString().toStdString(), "0,3333333333333333333333333333333333333333");
  // The comparison is exact on purpose: 0.1 + 0.2 added as doubles is 0.30000000000000004 and
  // would differ from the literal 0.3.
  EXPECT_EQ(r.rows.at(0).at(2).toFloat(), 0.3);
  EXPECT_EQ(r.rows.at(1).at(3).toString().toStdString(), "8,33333333333333333333333333333333333333");
  // A quotient passed on by a subquery stays whole: 33.33... / 4 is 8.33..., times 3 is 24.99...,
  // and TRUNC gives 24,99. A value rounded up on the way would give 25.
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(TRUNC(X * 3, 2)) FROM (SELECT V / 4 X FROM KOLVA_FIN.X WHERE ID = 1)")
                .toStdString(), "24,99");

  // a sum of money beyond 10^16 keeps its cents
  e->startTransaction();
  // 1001 * 9999999999999.99 is 10009999999999989.99, and the row of 0.03 brings it to
  // 10009999999999990.02. Above 2^53, about 9.007 * 10^15, neighbouring doubles are 2 apart and
  // have no room for cents. The IDs start at 100 and the small row has 99, so ID < 101 takes
  // exactly one of each: 10000000000000,02.
  for (int k = 0; k < 1001; ++k)
    e->execute("INSERT INTO KOLVA_FIN.X (ID, M) VALUES (:ID, :M)", {{"ID", 100 + k}, {"M", 9999999999999.99}});
  e->execute("INSERT INTO KOLVA_FIN.X (ID, M) VALUES (99, 0.03)", {});
  e->commit();
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(SUM(M)) FROM KOLVA_FIN.X").toStdString(), "10009999999999990,02");
  EXPECT_EQ(firstValue(*e, "SELECT SUM(M) FROM KOLVA_FIN.X").toStdString(), "10009999999999990,02");
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(SUM(M) - 10009999999999990) FROM KOLVA_FIN.X").toStdString(), ",02");
  EXPECT_EQ(firstValue(*e, "SELECT TO_CHAR(SUM(M)) FROM KOLVA_FIN.X WHERE ID < 101").toStdString(), "10000000000000,02");
}

// A sum goes from whole numbers to hundredths to decimals as its values ask, and loses no cent on
// the way: a value of three decimals after money values, whole numbers among them, hundredths past
// what a 64-bit integer holds, and a window that takes values away again.
TEST(DecimalNumbers, SumsChangeTheirFormWithoutLosingACent) {
  auto e = kolvatest::OpenTestEngine();
  // V is a plain NUMBER, so a value of three decimals is stored as written. In a column of scale
  // 2, 0.001 would be rounded away and the change of form would not be exercised.
  e->execute("CREATE TABLE KOLVA_FIN.S (ID NUMBER(10), V NUMBER, G NUMBER(2))", {});
  e->startTransaction();
  // Row order matters, since a sum changes form as values arrive. Group 1 goes from a whole number
  // to hundredths, back to a whole number, then to thousandths. Group 2 cancels before a whole
  // number follows. Group 3 moves from one decimal to two and then three. The IDs run from 1
  // across the groups: 1 to 6, 7 to 9 and 10 to 12.
  const struct {
    int g;
    const char* v;
  } linhas[] = {{1, "7"}, {1, "0.1"}, {1, "0.2"}, {1, "3"}, {1, "0.001"}, {1, "0.1"},
                {2, "12.34"}, {2, "-12.34"}, {2, "5"}, {3, "0.5"}, {3, "0.25"}, {3, "0.125"}};
  int id = 0;
  // The value is pasted in as an SQL literal, so its decimals come from the text, while the ID and
  // the group are bound.
  for (const auto& l : linhas)
    e->execute(QStringLiteral("INSERT INTO KOLVA_FIN.S (ID, V, G) VALUES (:ID, %1, :G)").arg(QLatin1StringView(l.v)),
               {{"ID", ++id}, {"G", l.g}});
  // One value is 999999999999999 hundredths, and 10000 of them make about 9.99999 * 10^18, above
  // 2^63, which is about 9.22 * 10^18. The sum is 99999999999999900, and the 0.03 added after the
  // loop must still show in it.
  for (int k = 0; k < 10000; ++k)  // more hundredths than 2^63
    e->execute("INSERT INTO KOLVA_FIN.S (ID, V, G) VALUES (:ID, 9999999999999.99, 4)", {{"ID", ++id}});
  e->execute("INSERT INTO KOLVA_FIN.S (ID, V, G) VALUES (:ID, 0.03, 4)", {{"ID", ++id}});
  e->commit();
  // Group 1 adds up to 10,401, and its first four rows to 10,3. The two-row windows check removal:
  // at ID 6 the window holds 0.001 and 0.1, giving ,101 after the larger values have left, and at
  // ID 8 it holds 12.34 and -12.34, giving a plain 0.
  const Case cases[] = {
      {"SELECT TO_CHAR(SUM(V)) FROM KOLVA_FIN.S WHERE G = 1", "10,401"},
      {"SELECT TO_CHAR(SUM(V)) FROM KOLVA_FIN.S WHERE G = 1 AND ID < 5", "10,3"},
      {"SELECT TO_CHAR(SUM(V)) FROM KOLVA_FIN.S WHERE G = 2", "5"},
      {"SELECT TO_CHAR(SUM(V)) FROM KOLVA_FIN.S WHERE G = 3", ",875"},
      {"SELECT TO_CHAR(AVG(V)) FROM KOLVA_FIN.S WHERE G = 1 AND ID < 5", "2,575"},
      {"SELECT TO_CHAR(SUM(V)) FROM KOLVA_FIN.S WHERE G = 4", "99999999999999900,03"},
      {"SELECT TO_CHAR(SUM(V) - 99999999999999900) FROM KOLVA_FIN.S WHERE G = 4", ",03"},
      {"SELECT TO_CHAR(S) FROM (SELECT ID, SUM(V) OVER (ORDER BY ID ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) S "
       "FROM KOLVA_FIN.S WHERE G = 1) WHERE ID = 6",
       ",101"},
      {"SELECT TO_CHAR(S) FROM (SELECT ID, SUM(V) OVER (ORDER BY ID ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) S "
       "FROM KOLVA_FIN.S WHERE G = 2) WHERE ID = 8",
       "0"},
  };
  expectCases(*e, std::begin(cases), std::end(cases), false);
  // the value the caller gets is the double nearest the sum
  EXPECT_EQ(e->execute("SELECT SUM(V) FROM KOLVA_FIN.S WHERE G = 1 AND ID < 5", {}).rows.at(0).at(0).toFloat(), 10.3);
}

// Checks which side is converted when types meet: text against a number compares as numbers, text
// against text stays text, CHAR ignores trailing blanks, and a date against a number is an error.
TEST(OracleComparisons, TextNumbersCharColumnsAndDates) {
  auto e = kolvatest::OpenTestEngine();
  e->execute("CREATE TABLE KOLVA_FIN.T (ID NUMBER(5), COD VARCHAR2(10), SIGLA CHAR(5), DATA DATE)", {});
  e->execute("INSERT INTO KOLVA_FIN.T VALUES (1, '007', 'AB', TO_DATE('10/06/2026'))", {});
  e->execute("INSERT INTO KOLVA_FIN.T VALUES (2, '12', 'XYZ', TO_DATE('15/12/2026'))", {});
  e->execute("INSERT INTO KOLVA_FIN.T VALUES (3, '5', NULL, TO_DATE('10/05/2026'))", {});
  // Several counts differ between the two readings. COD > 9 finds '12' as a number, but as text
  // '12' sorts before '9' and nothing would match. COD = 7 finds '007', while COD = '7' finds
  // nothing. SIGLA is filled with blanks to five characters, so 'AB' equals it with or without the
  // blanks. The date difference in days is 9 for row 1 and negative for row 3.
  const Case cases[] = {
      {"SELECT ID FROM KOLVA_FIN.T WHERE COD = 7", "1"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.T WHERE COD > 9", "1"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.T WHERE COD IN (5, 7)", "2"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.T WHERE COD BETWEEN 6 AND 12", "2"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.T WHERE COD = '7'", "0"},
      {"SELECT SIGLA || '|' FROM KOLVA_FIN.T WHERE ID = 1", "AB   |"},
      {"SELECT LENGTH(SIGLA) FROM KOLVA_FIN.T WHERE ID = 2", "5"},
      {"SELECT ID FROM KOLVA_FIN.T WHERE SIGLA = 'AB'", "1"},
      {"SELECT ID FROM KOLVA_FIN.T WHERE SIGLA = 'AB   '", "1"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.T WHERE SIGLA = 'AB    X'", "0"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.T WHERE SIGLA IS NULL", "1"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.T WHERE DATA = 1", "ORA-00932"},
      {"SELECT COUNT(*) FROM KOLVA_FIN.T WHERE DATA - TO_DATE('01/06/2026') > 5", "2"},
  };
  expectCases(*e, std::begin(cases), std::end(cases), false);
  // An UPDATE has to fill the CHAR column as the INSERT does: 'Q' is read back followed by four
  // blanks.
  e->execute("UPDATE KOLVA_FIN.T SET SIGLA = 'Q' WHERE ID = 2", {});
  EXPECT_EQ(firstValue(*e, "SELECT SIGLA || '|' FROM KOLVA_FIN.T WHERE ID = 2").toStdString(), "Q    |");
  // a bind that holds a number compares a text column as numbers too; a text bind compares as text
  EXPECT_EQ(firstValue(*e, "SELECT ID FROM KOLVA_FIN.T WHERE COD = :N", {{"N", 7}}).toStdString(), "1");
  EXPECT_EQ(firstValue(*e, "SELECT ID FROM KOLVA_FIN.T WHERE :N = COD", {{"N", 7.0}}).toStdString(), "1");
  EXPECT_EQ(firstValue(*e, "SELECT COUNT(*) FROM KOLVA_FIN.T WHERE COD IN (:A, :B)", {{"A", 5}, {"B", 7}}).toStdString(), "2");
  EXPECT_EQ(firstValue(*e, "SELECT COUNT(*) FROM KOLVA_FIN.T WHERE COD BETWEEN :A AND :B", {{"A", 6}, {"B", 12}}).toStdString(),
            "2");
  EXPECT_EQ(firstValue(*e, "SELECT COUNT(*) FROM KOLVA_FIN.T WHERE COD = :N", {{"N", "7"}}).toStdString(), "0");
  // From here on, comparing COD with a number meets a text that is no number and fails with
  // ORA-01722, so this row has to come after the numeric comparisons above. Its NULL date also
  // keeps it out of the month counts below.
  e->execute("INSERT INTO KOLVA_FIN.T VALUES (4, 'abc', 'C', NULL)", {});
  EXPECT_EQ(firstValue(*e, "SELECT COUNT(*) FROM KOLVA_FIN.T WHERE COD = 7").toStdString(), "ORA-01722");
  EXPECT_EQ(firstValue(*e, "SELECT COUNT(*) FROM KOLVA_FIN.T WHERE COD = :N", {{"N", 7}}).toStdString(), "ORA-01722");

  // the month filter of the settlement window, bound with a text or a number
  const QString byMonth =
      "SELECT COUNT(*) FROM KOLVA_FIN.T WHERE TO_CHAR(DATA, 'MM') = DECODE( :MES, 0, TO_CHAR(DATA, 'MM'), :MES ) ";
  // "00" matches the 0 in DECODE as a number, so the month is compared with itself and the three
  // rows with a date count; the NULL date does not. "06" falls through to the bind and selects
  // June. The number 12 becomes the text '12' and selects December.
  EXPECT_EQ(firstValue(*e, byMonth, {{"MES", "00"}}).toStdString(), "3");
  EXPECT_EQ(firstValue(*e, byMonth, {{"MES", "06"}}).toStdString(), "1");
  EXPECT_EQ(firstValue(*e, byMonth, {{"MES", 0}}).toStdString(), "3");
  EXPECT_EQ(firstValue(*e, byMonth, {{"MES", 12}}).toStdString(), "1");
  // a number 6 becomes the text '6', which is not '06'
  EXPECT_EQ(firstValue(*e, byMonth, {{"MES", 6}}).toStdString(), "0");
}

// A double under a number format gives what its decimal value gives: the digits of its shortest
// form rounded half away from zero, also where they no longer fit a machine word.
TEST(NumberFormat, DoubleAsItsDecimal) {
  db::adapter::Nls nls;
  nls.decimal = ',';
  nls.group = '.';
  // The values cover ties in both signs, results that round to zero, carries such as 99999.995,
  // and numbers too large for exact hundredths. 4.35 * 100 is calculated in C++ and gives
  // 434.99999999999994, so the formatter receives that double and not 435.
  const double values[] = {2.675, -2.675, 1.005, 0.5, -0.5, 0.004999, 0.005, -0.005, 1234567.891, 12.5, 0.1 + 0.2,
                           1e-7, 123456789012.345, 9.999999, 99999.995, 4.35 * 100, 1e17, 123456789012345678.0,
                           -0.0000001, 7.0};
  // The formats vary the number of decimals, grouping, fill mode, sign position and currency sign.
  // Some are too narrow for some values, and others ask for more digits than a double carries.
  const char* formats[] = {"FM9990D00000", "9990D00", "FM999G999G990D00", "999999", "FM0000", "S999D9", "99D99MI",
                           "FM9D999999999999999999", "FM99999999999999999999999", "$9999D99"};
  // Pairs each value with each format and compares the two routes: through a decimal made from the
  // double, and directly from the double. Nothing is expected beyond agreement.
  for (double v : values)
    for (const char* f : formats) {
      std::string asDecimal;
      std::string asDouble;
      try {
        asDecimal = db::adapter::FormatDecimal(db::adapter::DecimalOf(v), f, nls);
      } catch (...) {
        // A failure becomes a text of its own, so the pair still agrees when both routes refuse a
        // format, and differs when just one of them throws.
        asDecimal = "<error>";
      }
      try {
        asDouble = db::adapter::FormatNumber(v, f, nls);
      } catch (...) {
        asDouble = "<error>";
      }
      EXPECT_EQ(asDouble, asDecimal) << v << " " << f;
    }
  // Agreement alone would also hold if both routes were wrong in the same way, so a few results
  // are fixed as text: a tie that goes up, a negative tie that goes away from zero to -0,01, and a
  // value that needs no rounding.
  EXPECT_EQ(db::adapter::FormatNumber(2.675, "FM9990D00", nls), "2,68");
  EXPECT_EQ(db::adapter::FormatNumber(-0.005, "FM9990D00", nls), "-0,01");
  EXPECT_EQ(db::adapter::FormatNumber(1.23456, "FM9990D00000", nls), "1,23456");
}

}  // namespace
