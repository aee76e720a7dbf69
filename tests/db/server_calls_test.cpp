// Server code called from SQL and blocks: table functions read in FROM, and arguments passed by name
// to functions and procedures.
#include "fixture.h"
#include "platform/db/server.h"
#ifdef KOLVA_TEST_ON_POSTGRESQL
#include <QUrl>

#include "platform/db/pg/pg_engine.h"
#endif

using db::BoundParam;
using db::ColumnInfo;
using db::ColumnType;
using db::TFieldType;
using db::TQuery;
using db::server::ProcParam;
using rtl::EDatabaseError;
using rtl::EncodeDate;
using rtl::Variant;

namespace {

// Gives the tests one body of server code in two forms: SQL functions created on the server, or
// C++ functions registered on the SQLite handle. The tests reach it through read(), exec() and
// calls(), so the same expectations hold for both forms. A change to one form has to be made in
// the other as well.
class ServerCallsTest : public DbTest {
 protected:
  // DbTest::SetUp goes first because it opens the database that both branches then add their code
  // to.
  void SetUp() override {
    DbTest::SetUp();
    // A price table: for company P_EMPRESA, P_ITENS rows from the given date on (default: 3 rows);
    // the price of item n is n * 1.25 when the company is 1, else n * 2. Each call is recorded.
    if (kolvatest::kOnServer) {
      // A package becomes a schema of its own, named owner$package in lower case, and its
      // functions live in it. The call is recorded before the NULL check, but the raised exception
      // undoes that insert, so a refused call leaves no row here.
      kolvatest::ServerCode(database.engine(), R"(
        CREATE TABLE kolva.chamadas (n serial PRIMARY KEY, a0 numeric, a1 numeric, a2 numeric, d timestamp(0));
        CREATE SCHEMA "kolva_ven$pkg_tabela_preco";
        CREATE FUNCTION "kolva_ven$pkg_tabela_preco".ppl_tabela_preco(p_empresa numeric, p_data timestamp, p_itens numeric DEFAULT 3)
          RETURNS TABLE(codigo bigint, descricao varchar(40), preco numeric(15,2), vigencia timestamp(0)) LANGUAGE plpgsql AS $f$
        BEGIN
          INSERT INTO kolva.chamadas (a0, a2, d) VALUES (p_empresa, p_itens, p_data);
          IF p_empresa IS NULL THEN RAISE EXCEPTION 'ORA-20010: Empresa não informada'; END IF;
          RETURN QUERY SELECT CAST(k AS bigint), CAST('Item ' || k AS varchar(40)),
                              CAST(CASE WHEN p_empresa = 1 THEN k * 1.25 ELSE k * 2 END AS numeric(15,2)),
                              CAST(p_data + (k - 1) AS timestamp(0))
                         FROM generate_series(1, CAST(p_itens AS integer)) k;
        END $f$;)");
      // What follows registers on the SQLite handle, which the server form does not use.
      return;
    }
    sqlite3* h = database.Handle();
    // The order of the parameter list is the order of the argument vector: a[0] company, a[1]
    // date, a[2] number of rows. P_ITENS carries a default of 3, while P_DATA has none, so a call
    // without it is refused. The columns repeat those of the server's RETURNS TABLE, down to the
    // 15 and 2 of the price.
    db::server::RegisterTableFunction(
        h, "KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO",
        {ProcParam{"P_EMPRESA", BoundParam::Dir::In, ColumnType::Integer},
         ProcParam{"P_DATA", BoundParam::Dir::In, ColumnType::DateTime},
         ProcParam{"P_ITENS", BoundParam::Dir::In, ColumnType::Integer, Variant(3)}},
        {ColumnInfo{"CODIGO", ColumnType::Integer, 0, 10, 0}, ColumnInfo{"DESCRICAO", ColumnType::String, 40},
         ColumnInfo{"PRECO", ColumnType::Float, 0, 15, 2}, ColumnInfo{"VIGENCIA", ColumnType::DateTime}},
        [this](sqlite3*, const std::vector<Variant>& a) {
          // Recorded before the NULL check, so here a refused call stays in the list, unlike on
          // the server. Tests that count calls do so before they provoke errors.
          calls_.push_back(a);
          // The number is passed besides the text so that a caller can read it from oraCode()
          // without parsing the message.
          if (a[0].isNull()) throw EDatabaseError("ORA-20010: Empresa não informada", 20010);
          std::vector<std::vector<Variant>> rows;
          // A count of zero or less gives no rows. With company 1 and three rows from 30/03/2025,
          // the last one is item 3, at 3 * 1.25 = 3.75, on 01/04/2025.
          for (int64_t n = 1; n <= a[2].toInt(); ++n)
            rows.push_back({Variant(n), Variant(QString("Item %1").arg(n)),
                            Variant(a[0].toInt() == 1 ? n * 1.25 : n * 2.0),
                            Variant::fromDateTime(a[1].toFloat() + static_cast<double>(n - 1))});
          // Each row holds its cells in the order of the columns declared above.
          return rows;
        });
  }

  // The calls of the server code so far, each its arguments in the order of its parameters (on the
  // server, as its stand-ins record them: the first three numbers, then the date).
  std::vector<std::vector<Variant>> calls() {
    // The embedded form returns a copy, so a list taken earlier does not grow with later calls.
    if (!kolvatest::kOnServer) return calls_;
    std::vector<std::vector<Variant>> out;
    TQuery q;
    // N is a serial, so ordering by it gives the calls in the order they were made. The owner is
    // written out because LinkFixture switches the session to another user.
    q.SQL.Add("SELECT A0, A1, A2, D FROM KOLVA.CHAMADAS ORDER BY N");
    q.Open();
    // Rows have four cells here whatever code was called. For the price function index 1 is
    // therefore NULL and the date is at index 3, while the embedded form has the date at index 1.
    // Indexes 0 and 2 agree in both, and the tests keep to those for it.
    for (; !q.Eof(); q.Next()) out.push_back({q.Fields(0).Value(), q.Fields(1).Value(), q.Fields(2).Value(), q.Fields(3).Value()});
    return out;
  }
  // Empties both records, so a test can count from zero after earlier queries. On the server the
  // serial goes on counting, which leaves the order of later calls intact.
  void forgetCalls() {
    if (kolvatest::kOnServer) exec("DELETE FROM KOLVA.CHAMADAS");
    calls_.clear();
  }
  // Filled by the registered C++ functions through a captured reference or this; on the server it
  // stays empty and calls() reads the table instead.
  std::vector<std::vector<Variant>> calls_;

  // Rows as "a|b|c" texts.
  QStringList read(const QString& sql, const std::vector<std::pair<QString, Variant>>& params = {}) {
    // A new query for each call, so no parameter or result carries over from the one before.
    TQuery q;
    q.SQL.Add(sql);
    for (const auto& [n, v] : params) q.ParamByName(n).SetValue(v);
    q.Open();
    QStringList out;
    for (; !q.Eof(); q.Next()) {
      QStringList cells;
      // AsString writes decimals with a comma and a NULL as an empty text, so the cells 1, 1 and
      // 1.25 become "1|1|1,25".
      for (int c = 0; c < q.FieldCount(); ++c) cells << q.Fields(c).AsString();
      out << cells.join('|');
    }
    return out;
  }
};

// The types are checked on the fields themselves, since a column that came back as text could
// still print the expected values.
TEST_F(ServerCallsTest, TableFunctionRowsAreTypedColumns) {
  TQuery q;
  q.SQL.Add("SELECT PPL.* FROM TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(1, :DATA)) PPL");
  // Two days before the end of the month, so the third row falls on 01/04/2025 and shows that the
  // date is added to as a date.
  q.ParamByName("DATA").SetAsDateTime(EncodeDate(2025, 3, 30));
  q.Open();
  ASSERT_EQ(q.FieldCount(), 4);  // the parameters are no columns
  EXPECT_EQ(q.Fields(0).FieldName(), "CODIGO");
  EXPECT_EQ(q.Fields(0).DataType(), TFieldType::ftInteger);
  EXPECT_EQ(q.Fields(1).DataType(), TFieldType::ftString);
  EXPECT_EQ(q.Fields(2).DataType(), TFieldType::ftFloat);
  EXPECT_EQ(q.FieldByName("VIGENCIA").DataType(), TFieldType::ftDateTime);
  QStringList r;
  for (; !q.Eof(); q.Next()) r << q.Fields(0).AsString() + ":" + q.Fields(2).AsString() + ":" + q.Fields(3).AsString();
  EXPECT_EQ(r, (QStringList{"1:1,25:30/03/2025", "2:2,5:31/03/2025", "3:3,75:01/04/2025"}));
  // Reading the fields and walking the rows must not run the function again. The ASSERT also
  // guards the indexing on the next line.
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0][2].toInt(), 3);  // the default of the parameter left out
}

// In the first query company 2 gives prices 2, 4, 6 and 8, and the condition drops item 1. Item 4
// starts on 28/02/2024 + 3 = 02/03/2024, the year being a leap year, and the + 1 in the query
// makes it 03/03/2024. In the last one the prices 2, 4 and 6 times 5 are 10, 20 and 30, and of the
// values 10.5, 20 and NULL only the 20 of ID 2 matches.
TEST_F(ServerCallsTest, TableFunctionInExpressionsJoinsAndSubqueries) {
  // the columns keep their types through expressions, WHERE, ORDER BY and an inline view
  EXPECT_EQ(read("SELECT p.codigo, TO_CHAR(p.vigencia + 1, 'DD/MM/YYYY') d FROM "
                 "table(kolva_ven.pkg_tabela_preco.ppl_tabela_preco(2, DATE '2024-02-28', 4)) p "
                 "WHERE p.preco > 3 ORDER BY p.codigo DESC"),
            (QStringList{"4|03/03/2024", "3|02/03/2024", "2|01/03/2024"}));
  // 1.25 + 2.5 + 3.75 = 7.5. ULTIMA is computed in the view but not selected outside it.
  EXPECT_EQ(read("SELECT V.TOTAL FROM (SELECT SUM(P.PRECO) TOTAL, MAX(P.VIGENCIA) ULTIMA FROM "
                 "TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(1, SYSDATE)) P) V"),
            QStringList{"7,5"});
  // arguments from the rows of another table: one call per row
  forgetCalls();
  // The ID serves as both company and row count: ID 1 gives one item at 1.25, and ID 2 gives two
  // items at 2 and 4.
  EXPECT_EQ(read("SELECT T.ID, P.CODIGO, P.PRECO FROM KOLVA_FIN.T T, "
                 "TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(T.ID, T.DATA, T.ID)) P "
                 "WHERE T.ID <= 2 ORDER BY T.ID, P.CODIGO"),
            (QStringList{"1|1|1,25", "2|1|2", "2|2|4"}));
  // The table has a third row, so two calls also show that T.ID <= 2 is applied before the
  // function is called. The count relies on forgetCalls() above, as the earlier queries made calls
  // too.
  EXPECT_EQ(calls().size(), 2u);
  // in a scalar subquery and under EXISTS
  EXPECT_EQ(read("SELECT T.ID FROM KOLVA_FIN.T T WHERE EXISTS (SELECT 1 FROM "
                 "TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(2, SYSDATE)) P WHERE P.PRECO * 5 = T.VALOR) "
                 "ORDER BY T.ID"),
            QStringList{"2"});
}

TEST_F(ServerCallsTest, TableFunctionNamedArgumentsAndErrors) {
  // The names come in the reverse of the declared order and one value is a bind. The function must
  // still receive them by position in its own list, which the checks on indexes 0 and 2 confirm.
  EXPECT_EQ(read("SELECT COUNT(*) FROM TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO("
                 "p_itens => 5, p_data => SYSDATE, p_empresa => :E))",
                 {{"E", Variant(1)}}),
            QStringList{"5"});
  // Counted before the error cases, because the embedded form also records a call that ends in an
  // error.
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0][0].toInt(), 1);
  EXPECT_EQ(calls()[0][2].toInt(), 5);

  struct Case {
    const char* sql;
    const char* error;
  };
  // PLS-306 stands for arguments that do not fit the parameters (one missing, one too many, an
  // unknown name), PLS-312 for a positional argument after a named one, and PLS-703 for a
  // parameter given twice, here once by position and once by name.
  const Case cases[] = {
      // the function's own error reaches the caller with its code
      {"SELECT * FROM TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(NULL, SYSDATE))",
       "ORA-20010: Empresa não informada"},
      {"SELECT * FROM TABLE(KOLVA_VEN.PKG_TABELA_PRECO.NAO_EXISTE(1))", "ORA-00904"},
      {"SELECT * FROM TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(1))", "PLS-306"},  // P_DATA has no default
      {"SELECT * FROM TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(1, SYSDATE, 2, 3))", "PLS-306"},
      {"SELECT * FROM TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(1, p_outra => SYSDATE))", "PLS-306"},
      {"SELECT * FROM TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(p_empresa => 1, SYSDATE))", "PLS-312"},
      {"SELECT * FROM TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(1, SYSDATE, p_empresa => 2))", "PLS-703"},
  };
  for (const Case& c : cases) {
    // ErrorOf returns an empty text when nothing is thrown, so a statement that wrongly succeeds
    // fails the check below.
    QString err = ErrorOf([&] { read(c.sql); });
    EXPECT_TRUE(err.contains(c.error)) << c.sql << " -> " << err.toStdString();
  }
  // ErrorOf keeps just the message, so the numeric code needs a catch of its own.
  try {
    read("SELECT * FROM TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(NULL, SYSDATE))");
    // Reached when no exception came, which would otherwise pass unnoticed.
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.oraCode(), 20010);
  }
}

TEST_F(ServerCallsTest, TableFunctionReplacedAndInTheUsersSchema) {
  // 1..P_ATE, then replaced by P_ATE * 100
  if (kolvatest::kOnServer) {
    // For 4 this gives the rows 1, 2, 3 and 4, whose sum is the 10 expected below.
    kolvatest::ServerCode(database.engine(), R"(
      CREATE FUNCTION kolva.sequencia(p_ate numeric) RETURNS TABLE(n integer) LANGUAGE sql AS $f$
        SELECT CAST(k AS integer) FROM generate_series(1, CAST(p_ate AS integer)) k $f$;)");
  } else {
    ColumnInfo n{"N", ColumnType::Integer, 0, 10, 0};
    db::server::RegisterTableFunction(database.Handle(), "KOLVA.SEQUENCIA",
                                      {ProcParam{"P_ATE", BoundParam::Dir::In, ColumnType::Integer}}, {n},
                                      [](sqlite3*, const std::vector<Variant>& a) {
                                        std::vector<std::vector<Variant>> r;
                                        for (int64_t k = 1; k <= a[0].toInt(); ++k) r.push_back({Variant(k)});
                                        return r;
                                      });
  }
  // an unqualified name is the session user's (KOLVA); a query already run sees the new code
  EXPECT_EQ(read("SELECT SUM(N) FROM TABLE(SEQUENCIA(4))"), QStringList{"10"});
  // The text of the query stays the same before and after the replacement, so a result or a
  // prepared form kept from the first run would show as 10 instead of 400.
  if (kolvatest::kOnServer) {
    kolvatest::ServerCode(database.engine(), R"(
      CREATE OR REPLACE FUNCTION kolva.sequencia(p_ate numeric) RETURNS TABLE(n integer) LANGUAGE sql AS $f$
        SELECT CAST(p_ate * 100 AS integer) $f$;)");
  } else {
    ColumnInfo n{"N", ColumnType::Integer, 0, 10, 0};
    // The name is in lower case this time and must still replace the function registered in upper
    // case.
    db::server::RegisterTableFunction(database.Handle(), "kolva.sequencia",
                                      {ProcParam{"P_ATE", BoundParam::Dir::In, ColumnType::Integer}}, {n},
                                      [](sqlite3*, const std::vector<Variant>& a) {
                                        // One row with one cell: the outer braces are the list of
                                        // rows, the inner ones the row. For 4 the cell is 400.
                                        return std::vector<std::vector<Variant>>{{Variant(a[0].toInt() * 100)}};
                                      });
  }
  EXPECT_EQ(read("SELECT SUM(N) FROM TABLE(SEQUENCIA(4))"), QStringList{"400"});
  // other columns under the same name are refused, and the code in force stays
  if (kolvatest::kOnServer) {
    // PostgreSQL does not let CREATE OR REPLACE change the columns a function returns, and
    // ServerCode passes that on as an exception.
    EXPECT_THROW(kolvatest::ServerCode(database.engine(), R"(
      CREATE OR REPLACE FUNCTION kolva.sequencia(p_ate numeric) RETURNS TABLE(n integer, m integer) LANGUAGE sql AS $f$
        SELECT 1, 2 $f$;)"),
                 EDatabaseError);
  } else {
    ColumnInfo n{"N", ColumnType::Integer, 0, 10, 0};
    // Two columns against the one in force. The refusal has to come before anything is replaced,
    // as the body given here is null.
    EXPECT_THROW(db::server::RegisterTableFunction(database.Handle(), "KOLVA.SEQUENCIA", {}, {n, n}, nullptr), EDatabaseError);
  }
  // Still 4 * 100, so the refused definition left the earlier one working.
  EXPECT_EQ(read("SELECT SUM(N) FROM TABLE(SEQUENCIA(4))"), QStringList{"400"});
}

TEST_F(ServerCallsTest, NamedArgumentsOfServerFunctions) {
  // COMPOE: P_A * 100 + P_B, P_B defaults to 7; PADRAO: P_A, which defaults to 3
  if (kolvatest::kOnServer) {
    // The package KOLVA_FIN.PKG_CALC is the schema "kolva_fin$pkg_calc" here, and the defaults 7
    // and 3 match those registered in the other branch.
    kolvatest::ServerCode(database.engine(), R"(
      CREATE SCHEMA "kolva_fin$pkg_calc";
      CREATE FUNCTION "kolva_fin$pkg_calc".compoe(p_a numeric, p_b numeric DEFAULT 7) RETURNS numeric LANGUAGE sql AS $f$
        SELECT p_a * 100 + p_b $f$;
      CREATE FUNCTION "kolva_fin$pkg_calc".padrao(p_a numeric DEFAULT 3) RETURNS numeric LANGUAGE sql AS $f$ SELECT p_a $f$;)");
  } else {
    db::server::RegisterFunction(database.Handle(), "KOLVA_FIN.PKG_CALC.COMPOE",
                                 {ProcParam{"P_A", BoundParam::Dir::In, ColumnType::Integer},
                                  ProcParam{"P_B", BoundParam::Dir::In, ColumnType::Integer, Variant(7)}},
                                 ColumnType::Integer, [](sqlite3*, const std::vector<Variant>& a) {
                                   // Defaults are already filled in when the body runs: COMPOE(5)
                                   // arrives as 5 and 7 and gives 507.
                                   return Variant(a[0].toInt() * 100 + a[1].toInt());
                                 });
    db::server::RegisterFunction(database.Handle(), "KOLVA_FIN.PKG_CALC.PADRAO",
                                 {ProcParam{"P_A", BoundParam::Dir::In, ColumnType::Integer, Variant(3)}},
                                 ColumnType::Integer, [](sqlite3*, const std::vector<Variant>& a) { return a[0]; });
  }
  struct Case {
    const char* expr;
    const char* result;
  };
  // The last case nests a call as a named argument: the inner one gives 1 * 100 + 0 = 100, the
  // outer one 100 * 100 + 7 = 10007.
  const Case cases[] = {
      {"KOLVA_FIN.PKG_CALC.COMPOE(5, 2)", "502"},
      {"KOLVA_FIN.PKG_CALC.COMPOE(p_b => 2, p_a => 5)", "502"},
      {"kolva_fin.pkg_calc.compoe(5, P_B => 3)", "503"},
      {"KOLVA_FIN.PKG_CALC.COMPOE(5)", "507"},
      {"KOLVA_FIN.PKG_CALC.COMPOE(P_A => KOLVA_FIN.PKG_CALC.COMPOE(P_A => 1, P_B => 0))", "10007"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read(QString("SELECT %1 FROM DUAL").arg(c.expr)), QStringList{c.result}) << c.expr;
  // without parentheses: every parameter's default
  EXPECT_EQ(read("SELECT KOLVA_FIN.PKG_CALC.PADRAO, KOLVA_FIN.PKG_CALC.PADRAO(P_A => 4) FROM DUAL"),
            QStringList{"3|4"});
  // P_A has no default, so naming P_B alone does not make a complete call.
  EXPECT_TRUE(ErrorOf([&] { read("SELECT KOLVA_FIN.PKG_CALC.COMPOE(P_B => 1) FROM DUAL"); }).contains("PLS-306"));
  // in a block, a variable named as the parameter is still the parameter before "=>"
  db::ResultSet rs = database.engine().execute(
      "DECLARE p_a NUMBER := 4; p_b NUMBER := 1; v NUMBER; BEGIN "
      "v := KOLVA_FIN.PKG_CALC.COMPOE(p_b => p_a, p_a => p_b); "
      "SELECT KOLVA_FIN.PKG_CALC.COMPOE(p_a => p_a) + v INTO :R FROM DUAL; END;",
      {{"R", Variant(), BoundParam::Dir::Out}});
  ASSERT_EQ(rs.outParams.size(), 1u);
  // The block crosses the names on purpose. With p_a = 4 and p_b = 1, the first call gets P_A = 1
  // and P_B = 4 and gives 104. The second gets P_A = 4 and the default 7 and gives 407. Taking a
  // name before the arrow for the variable would change both.
  EXPECT_EQ(rs.outParams[0].value.toInt(), 407 + 104);
  // A built-in function has no such parameter names, so named arguments are refused there with the
  // same code.
  EXPECT_TRUE(ErrorOf([&] { read("SELECT NVL(P_X => 1, P_Y => 2) FROM DUAL"); }).contains("PLS-306"));
}

#ifdef KOLVA_TEST_ON_POSTGRESQL
// A connection reads the functions of a package together at the first use of one of them; a
// function another connection adds to that package afterwards is still found, with its parameters'
// names and defaults.
TEST_F(ServerCallsTest, FunctionAddedToAPackageByAnotherConnectionIsFound) {
  kolvatest::ServerCode(database.engine(), R"(
    CREATE SCHEMA "kolva_fin$pkg_novo";
    CREATE FUNCTION "kolva_fin$pkg_novo".um(p_a numeric DEFAULT 1) RETURNS numeric LANGUAGE sql AS $f$ SELECT p_a $f$;)");
  // This read has to come before the other connection adds its function: it makes this connection
  // read the package while UM is all it holds.
  EXPECT_EQ(read("SELECT KOLVA_FIN.PKG_NOVO.UM(P_A => 4), KOLVA_FIN.PKG_NOVO.UM FROM DUAL"), QStringList{"4|1"});
  // The server's address is taken over and its path replaced, so the second connection opens the
  // very database this test is using and not the one named in the address.
  QUrl other(kolvatest::ServerUri());
  other.setPath(QLatin1Char('/') +
                db::pg::QueryServer(database.engine(), QStringLiteral("SELECT current_database()")).rows.at(0).at(0).toString());
  {
    // The second connection lives just for this block and is closed before the first one looks for
    // the new function.
    std::unique_ptr<db::Engine> desk = db::pg::OpenServerEngine(other.toString());
    db::pg::RunServerScript(*desk, R"(
      CREATE FUNCTION "kolva_fin$pkg_novo".dois(p_a numeric, p_b numeric DEFAULT 2) RETURNS numeric LANGUAGE sql AS $f$
        SELECT p_a * 10 + p_b $f$;)");
  }
  // 5 * 10 + 3 = 53 with the names in reverse order, and 7 * 10 + 2 = 72 with the default. Both
  // need the parameters' names and defaults, not just the function's existence.
  EXPECT_EQ(read("SELECT KOLVA_FIN.PKG_NOVO.DOIS(P_B => 3, P_A => 5), KOLVA_FIN.PKG_NOVO.DOIS(7) FROM DUAL"), QStringList{"53|72"});
  // The new function's missing argument is reported like that of a function known from the start:
  // P_A has no default.
  EXPECT_TRUE(ErrorOf([&] { read("SELECT KOLVA_FIN.PKG_NOVO.DOIS(P_B => 1) FROM DUAL"); }).contains("PLS-306"));
  // and a procedure made there is called from a block by its name and parameters
  {
    std::unique_ptr<db::Engine> desk = db::pg::OpenServerEngine(other.toString());
    // The result parameter is INOUT, so its value comes back through the bind given for it, here 2
    // * 3 = 6.
    db::pg::RunServerScript(*desk, R"(
      CREATE PROCEDURE "kolva_fin$pkg_novo".tres(p_a numeric, INOUT p_r numeric DEFAULT NULL) LANGUAGE plpgsql AS $f$
        BEGIN p_r := p_a * 3; END $f$;)");
  }
  db::ResultSet rs = database.engine().execute("BEGIN KOLVA_FIN.PKG_NOVO.TRES(P_A => 2, P_R => :R); END;",
                                               {{"R", Variant(), BoundParam::Dir::Out}});
  ASSERT_EQ(rs.outParams.size(), 1u);
  EXPECT_EQ(rs.outParams[0].value.toInt(), 6);
}
#endif

TEST_F(ServerCallsTest, NamedArgumentsOfProceduresInBlocks) {
  // P_SEQUENCIAL in, P_VALOR in (default 0), P_SALDO out = P_VALOR * 2 (on the server IN OUT with a
  // default, since the server takes no OUT parameter after one with a default: a call must still give
  // it, as Oracle gives an IN OUT parameter no default)
  if (kolvatest::kOnServer) {
    kolvatest::ServerCode(database.engine(), R"(
      CREATE SCHEMA "kolva_fin$pkg_titulo_receber";
      CREATE PROCEDURE "kolva_fin$pkg_titulo_receber".baixa(p_sequencial_titulo_receber numeric, p_valor numeric DEFAULT 0,
                                                           INOUT p_saldo numeric DEFAULT NULL) LANGUAGE plpgsql AS $f$
      BEGIN
        INSERT INTO kolva.chamadas (a0, a1) VALUES (p_sequencial_titulo_receber, p_valor);
        p_saldo := p_valor * 2;
      END $f$;)");
  } else {
    // P_VALOR has a default and the OUT parameter has none, so a call may leave out the first but
    // not the second.
    db::server::RegisterProcedure(database.Handle(), "KOLVA_FIN.PKG_TITULO_RECEBER.BAIXA",
                                  {ProcParam{"P_SEQUENCIAL_TITULO_RECEBER", BoundParam::Dir::In, ColumnType::Integer},
                                   ProcParam{"P_VALOR", BoundParam::Dir::In, ColumnType::Float, Variant(0)},
                                   ProcParam{"P_SALDO", BoundParam::Dir::Out, ColumnType::Float}},
                                  [&](sqlite3*, std::vector<Variant>& a) {
                                    // The copy is taken before the result is written, so the
                                    // record shows the arguments as they came in.
                                    calls_.push_back(a);
                                    // A procedure gets its arguments by reference, and what it
                                    // leaves in the slot of an OUT parameter goes back to the
                                    // caller.
                                    a[2] = Variant(a[1].toFloat() * 2);
                                  });
  }
  db::Engine& engine = database.engine();
  // The values come back in this order: outParams[0] is R1 and outParams[1] is R2.
  std::vector<BoundParam> binds{{"R1", Variant(), BoundParam::Dir::Out}, {"R2", Variant(), BoundParam::Dir::Out}};
  // The first call names all its arguments out of order and sends the result through a local
  // variable to R1: 2.5 * 2 = 5. The second mixes one positional argument with a named OUT bind
  // and leaves out P_VALOR, so R2 is 0 * 2 = 0.
  db::ResultSet rs = engine.execute(
      "DECLARE v_saldo NUMBER; BEGIN "
      "kolva_fin.pkg_titulo_receber.baixa(p_saldo => v_saldo, p_sequencial_titulo_receber => 1, p_valor => 2.5); "
      ":R1 := v_saldo; "
      "KOLVA_FIN.PKG_TITULO_RECEBER.BAIXA(2, P_SALDO => :R2); END;",
      binds);
  // Kept in a variable because on the server each calls() runs a query.
  const auto got = calls();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0][0].toInt(), 1);
  EXPECT_DOUBLE_EQ(got[0][1].toFloat(), 2.5);
  EXPECT_EQ(got[1][0].toInt(), 2);
  EXPECT_DOUBLE_EQ(got[1][1].toFloat(), 0);  // the default
  ASSERT_EQ(rs.outParams.size(), 2u);
  EXPECT_DOUBLE_EQ(rs.outParams[0].value.toFloat(), 5);
  EXPECT_DOUBLE_EQ(rs.outParams[1].value.toFloat(), 0);

  struct Case {
    const char* block;
    const char* error;
  };
  // Errors raised from a block carry the code with five digits, PLS-00306, where a query gives
  // PLS-306. The two texts do not contain each other, so the cases of one kind cannot be copied to
  // the other unchanged.
  const Case cases[] = {
      {"BEGIN KOLVA_FIN.PKG_TITULO_RECEBER.BAIXA(P_OUTRO => 1); END;", "PLS-00306"},
      {"BEGIN KOLVA_FIN.PKG_TITULO_RECEBER.BAIXA(P_VALOR => 1); END;", "PLS-00306"},  // the key has no default
      {"BEGIN KOLVA_FIN.PKG_TITULO_RECEBER.BAIXA(3, 1); END;", "PLS-00306"},  // nor the OUT parameter
      {"BEGIN KOLVA_FIN.PKG_TITULO_RECEBER.BAIXA(P_VALOR => 1, 2); END;", "PLS-00312"},
      {"BEGIN KOLVA_FIN.PKG_TITULO_RECEBER.BAIXA(1, P_SEQUENCIAL_TITULO_RECEBER => 1); END;", "PLS-00703"},
      {"BEGIN KOLVA_FIN.PKG_NADA.P(P_X => 1); END;", "PLS-00201"},
  };
  for (const Case& c : cases) {
    QString err = ErrorOf([&] { engine.execute(c.block, {}); });
    EXPECT_TRUE(err.contains(c.error)) << c.block << " -> " << err.toStdString();
  }
  // The two calls are those of the block above. Arguments are checked before the procedure is
  // entered, so a refused call has no effect to undo.
  EXPECT_EQ(calls().size(), 2u);  // none of them ran
}

}  // namespace

namespace {

// Tables, a sequence, a procedure and a function at the link (the procedure records its calls), and
// a session user JOAO: unqualified names here are his, at the link the link's user's (KOLVA).
void LinkFixture(db::TDatabase& database, std::vector<std::vector<Variant>>& calls) {
  // PEDIDO exists three times, each with its own text in ORIGEM, so a single read tells which one
  // a name was resolved to. Owners are written out because the session user is not JOAO yet.
  for (const char* sql : {
           "CREATE TABLE KOLVA.PEDIDO@MASTER (ID NUMBER(10), ORIGEM VARCHAR2(20))",
           "INSERT INTO KOLVA.PEDIDO@MASTER VALUES (1, 'master kolva')",
           "CREATE TABLE JOAO.PEDIDO@MASTER (ID NUMBER(10), ORIGEM VARCHAR2(20))",
           "INSERT INTO JOAO.PEDIDO@MASTER VALUES (1, 'master joao')",
           "CREATE TABLE JOAO.PEDIDO (ID NUMBER(10), ORIGEM VARCHAR2(20))",
           "INSERT INTO JOAO.PEDIDO VALUES (1, 'local')",
           "CREATE TABLE PUBLIC.CLIENTE@MASTER (ID NUMBER(10), NOME VARCHAR2(20))",
           "INSERT INTO PUBLIC.CLIENTE@MASTER VALUES (1, 'publico')",
           "CREATE SEQUENCE KOLVA.SQ_PEDIDO@MASTER START WITH 50",
       }) {
    db::TQuery q;
    q.SQL.Add(sql);
    q.ExecSQL();
  }
  if (kolvatest::kOnServer) {
    // At the link the schema name starts with the link's name: "master$kolva" for the user's own
    // functions and "master$kolva$pkg_pedido" for the package.
    kolvatest::ServerCode(database.engine(), R"(
      CREATE SCHEMA "master$kolva$pkg_pedido";
      CREATE PROCEDURE "master$kolva$pkg_pedido".fatura(p_id numeric) LANGUAGE sql AS $f$
        INSERT INTO kolva.chamadas (a0) VALUES (p_id) $f$;
      CREATE FUNCTION "master$kolva".f_origem() RETURNS text LANGUAGE sql AS $f$ SELECT 'master' $f$;
      SET kolva.username = 'JOAO';)");
    db::TQuery q;
    q.SQL.Add("ALTER SESSION SET CURRENT_SCHEMA = JOAO");
    q.ExecSQL();
    return;
  }
  sqlite3* h = database.Handle();
  // The vector is captured by reference, so it must live as long as the procedure can be called;
  // the tests pass the fixture's own calls_.
  db::server::RegisterProcedure(h, "KOLVA.PKG_PEDIDO.FATURA@MASTER",
                                {ProcParam{"P_ID", BoundParam::Dir::In, ColumnType::Integer}},
                                [&calls](sqlite3*, std::vector<Variant>& a) { calls.push_back(a); });
  // The 0 takes the place of the parameter list: the function has no arguments, so it can be
  // written with or without parentheses.
  db::server::RegisterFunction(h, "KOLVA.F_ORIGEM@MASTER", 0, ColumnType::String,
                               [](sqlite3*, const std::vector<Variant>&) { return Variant(QString("master")); });
  // From here on an unqualified name without a link is looked up as JOAO's.
  db::server::SetSessionUser(h, "JOAO", 7);
}

TEST_F(ServerCallsTest, DatabaseLinkResolvesInItsOwnUser) {
  LinkFixture(database, calls_);
  EXPECT_EQ(read("SELECT ORIGEM FROM PEDIDO"), QStringList{"local"});
  // JOAO has a PEDIDO at the link too, with the text 'master joao'. Getting the other text shows
  // that the session user plays no part on that side.
  EXPECT_EQ(read("SELECT P.ORIGEM FROM PEDIDO@MASTER P WHERE P.ID = 1"), QStringList{"master kolva"});
  EXPECT_EQ(read("SELECT NOME FROM CLIENTE@MASTER"), QStringList{"publico"});  // then PUBLIC at that side
  // The first NEXTVAL gives the START WITH value, 50. The link's name follows NEXTVAL and not the
  // sequence.
  EXPECT_EQ(read("SELECT SQ_PEDIDO.NEXTVAL@MASTER, F_ORIGEM@MASTER FROM DUAL"), QStringList{"50|master"});
  EXPECT_EQ(read("SELECT KOLVA.F_ORIGEM@MASTER() FROM DUAL"), QStringList{"master"});
  // The package is named without its owner, so it too must be found through the link's user.
  exec("BEGIN PKG_PEDIDO.FATURA@MASTER(3); END;");
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0][0].toInt(), 3);
}

// The link's settings of the embedded database: its user, and a link without its connection.
TEST_F(ServerCallsTest, DatabaseLinkSettingsOfTheEmbeddedDatabase) {
  LinkFixture(database, calls_);
  sqlite3* h = database.Handle();
  // With JOAO as the link's user the same unqualified name now finds his table there. The link is
  // given in lower case and must match the MASTER of the statements.
  db::server::SetDatabaseLinkUser(h, "master", "JOAO");
  EXPECT_EQ(read("SELECT ORIGEM FROM PEDIDO@MASTER"), QStringList{"master joao"});
  // Put back because the last read of this test expects KOLVA's row again.
  db::server::SetDatabaseLinkUser(h, "MASTER", "KOLVA");

  // a link without its connection description: every use fails, the local side goes on
  db::server::SetDatabaseLinkAvailable(h, "MASTER", false);
  // One statement for each way of using the link: a table without and with its owner, a sequence,
  // an update and a procedure in a block.
  for (const char* sql : {"SELECT ORIGEM FROM PEDIDO@MASTER", "SELECT ORIGEM FROM KOLVA.PEDIDO@MASTER",
                          "SELECT SQ_PEDIDO.NEXTVAL@MASTER FROM DUAL", "UPDATE KOLVA.PEDIDO@MASTER SET ORIGEM = 'x'",
                          "BEGIN PKG_PEDIDO.FATURA@MASTER(4); END;"}) {
    EXPECT_TRUE(ErrorOf([&] { exec(sql); }).startsWith("ORA-02019: connection description for remote database not found"))
        << sql;
  }
  // The block failed before the procedure ran.
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(read("SELECT ORIGEM FROM PEDIDO"), QStringList{"local"});
  db::server::SetDatabaseLinkAvailable(h, "MASTER", true);
  // The row still has its old text, so the refused UPDATE changed nothing, and the link works
  // again without being set up anew.
  EXPECT_EQ(read("SELECT ORIGEM FROM PEDIDO@MASTER"), QStringList{"master kolva"});
}

}  // namespace
