// Anonymous PL/SQL blocks run through the real engine on an in-memory database.
#include <gtest/gtest.h>

#include <memory>

#include "tests/common/test_engine.h"
#include "platform/db/adapter/plsql.h"
#include "platform/db/engine.h"
#include "platform/db/server.h"
#include "platform/rtl/exceptions.h"

using db::BoundParam;
using db::ResultSet;
using rtl::Variant;

namespace {

// Runs PL/SQL blocks through the engine and checks them by their out binds, their errors and the
// rows they leave behind. Tests send a block with exec, or with failure when it must raise, read
// the binds with out and look at the tables with scalar. gtest builds a new fixture for each test,
// so SetUp gives every one the same three titles, and most expected numbers are worked out from
// those rows. Where the two database backends need different preparation, kolvatest::kOnServer
// picks the branch.
class PlsqlBlock : public ::testing::Test {
 protected:
  // The CREATE statements have no DROP before them, so the engine opened here must not hold these
  // tables or the sequence yet.
  void SetUp() override {
    engine = kolvatest::OpenTestEngine();
    exec("CREATE TABLE TITULO (ID NUMBER(10) PRIMARY KEY, CODIGO NUMBER(10), VALOR NUMBER(12,2), SITUACAO VARCHAR2(1))");
    exec("CREATE TABLE VINCULO (ID NUMBER(10) PRIMARY KEY, ID_TITULO NUMBER(10), PEDIDO NUMBER(10))");
    // Starts at 1. The loop test gives its own link ID 100, so the first value drawn from the
    // sequence cannot collide with that primary key.
    exec("CREATE SEQUENCE SQ_VINCULO START WITH 1 INCREMENT BY 1");
    exec("INSERT INTO TITULO (ID, CODIGO, VALOR, SITUACAO) VALUES (1, 10, 100.5, 'A')");
    // Titles 2 and 3 share CODIGO 20 while title 1 alone has 10. Selecting by CODIGO therefore
    // gives one row for 10, two for 20 and none for 99, which the SELECT INTO, loop and cursor
    // tests depend on.
    exec("INSERT INTO TITULO (ID, CODIGO, VALOR, SITUACAO) VALUES (2, 20, 200, 'A')");
    // The different SITUACAO separates this title from title 2: a query for CODIGO 20 and SITUACAO
    // 'A' finds title 2, and with 'B' it finds this one.
    exec("INSERT INTO TITULO (ID, CODIGO, VALOR, SITUACAO) VALUES (3, 20, 300, 'B')");
  }

  ResultSet exec(const QString& sql, const std::vector<BoundParam>& params = {}) { return engine->execute(sql, params); }
  // Gives the first column of the first row. No rows yields an empty Variant, so a caller cannot
  // tell a missing row from a null value here; tests that care count rows instead.
  Variant scalar(const QString& sql) {
    const ResultSet rs = exec(sql);
    return rs.rows.empty() ? Variant() : rs.rows[0][0];
  }
  // Matches without regard to case, because a bind may be passed as CONTADOR and asked for as
  // contador.
  static Variant out(const ResultSet& rs, const QString& name) {
    for (const BoundParam& p : rs.outParams)
      if (p.name.compare(name, Qt::CaseInsensitive) == 0) return p.value;
    // ADD_FAILURE marks the test as failed but does not stop it, so a value must still be returned
    // and the checks after it run against a null.
    ADD_FAILURE() << "no out parameter " << name.toStdString();
    return Variant();
  }
  static BoundParam in(const char* name, Variant v) { return BoundParam{QString::fromLatin1(name), v, BoundParam::Dir::In}; }
  // An out bind starts as null, so one the block never assigns is expected to come back null; the
  // loop test checks this with :never.
  static BoundParam outp(const char* name) { return BoundParam{QString::fromLatin1(name), Variant(), BoundParam::Dir::Out}; }
  // The error of a block that must fail.
  rtl::EDatabaseError failure(const QString& block, const std::vector<BoundParam>& params = {}) {
    // Only EDatabaseError counts as the expected failure. An exception of another type leaves this
    // method and gtest reports it as a failure of the test.
    try {
      exec(block, params);
    } catch (const rtl::EDatabaseError& e) {
      // Returned by value, so the caller can go on reading the message and code after the handler
      // has ended.
      return e;
    }
    // A block that succeeds is a test failure in itself. The empty error returned next lets the
    // caller's own comparisons run and fail as well.
    ADD_FAILURE() << "block did not fail: " << block.toStdString();
    return rtl::EDatabaseError(QString());
  }

  std::unique_ptr<db::Engine> engine;
};

// Calls the classifier directly on text, with no block being run.
TEST_F(PlsqlBlock, RecognisesBlocksAfterBlanksAndComments) {
  EXPECT_TRUE(db::adapter::IsAnonymousBlock(" \n begin null; end;"));
  // Both comment styles and a line break come before the keyword, and DECLARE opens a block just
  // as BEGIN does.
  EXPECT_TRUE(db::adapter::IsAnonymousBlock("/* PRG #5123 */ -- x\n DECLARE v NUMBER; BEGIN NULL; END;"));
  // The keyword inside a string literal does not count; the statement starts with SELECT.
  EXPECT_FALSE(db::adapter::IsAnonymousBlock("SELECT 'BEGIN' FROM DUAL"));
  // BEGIN must be a whole word, so a longer identifier that starts with it is no block.
  EXPECT_FALSE(db::adapter::IsAnonymousBlock("BEGINNING"));
}

TEST_F(PlsqlBlock, QuotesAndCommentsDoNotEndStatements) {
  // END; or a semicolon appears in a line comment, a block comment, a quoted literal and a
  // q-quoted literal. Splitting the text at any of these would cut a statement short or end the
  // block early.
  const ResultSet rs = exec(QStringLiteral(
      "begin /* PRG #5123 */\n"
      "  -- a comment; END;\n"
      "  UPDATE TITULO SET SITUACAO = 'Z' /* END; */ WHERE ID = :id; -- trailing; remark\n"
      "  :r := 'a;b END; '' x' || q'[it's; END;]';\n"
      "end;"),
      {in("id", Variant(3)), outp("r")});
  // In the ordinary literal the doubled quote becomes one, while q'[...]' keeps its apostrophe as
  // written. The concatenation adds no space, hence x followed directly by it's.
  EXPECT_EQ(out(rs, "r").toString(), QStringLiteral("a;b END; ' xit's; END;"));
  EXPECT_EQ(scalar("SELECT SITUACAO FROM TITULO WHERE ID = 3").toString(), QStringLiteral("Z"));
}

// The shape of the invoice link: update each title's link, insert it when none was updated, commit.
TEST_F(PlsqlBlock, LoopWithUpdateOrInsertAndCommitEndsTheTransaction) {
  // Title 2 already has a link and title 3 has none, so a single run of the loop takes both paths:
  // an update for title 2, then an insert for title 3 because SQL%ROWCOUNT is 0.
  exec("INSERT INTO VINCULO (ID, ID_TITULO, PEDIDO) VALUES (100, 2, 0)");
  const QString block = QStringLiteral(
      "DECLARE\n"
      "  v_total NUMBER(12,2) := 0;\n"
      "  v_linhas INTEGER := 0;\n"
      "BEGIN\n"
      "  FOR r IN (SELECT t.ID, t.VALOR FROM TITULO t WHERE t.CODIGO = :codigo ORDER BY t.ID) LOOP\n"
      "    UPDATE VINCULO SET PEDIDO = decode(:pedido, 0, null, :pedido) WHERE ID_TITULO = r.id;\n"
      "    IF SQL%ROWCOUNT = 0 THEN\n"
      "      INSERT INTO VINCULO (ID, ID_TITULO, PEDIDO) VALUES (SQ_VINCULO.NEXTVAL, r.ID, :pedido);\n"
      "    END IF;\n"
      "    v_total := v_total + r.valor;\n"
      "    v_linhas := v_linhas + 1;\n"
      "  END LOOP;\n"
      "  :total := v_total;\n"
      "  :linhas := v_linhas;\n"
      "  COMMIT;\n"
      "END;");
  // The caller opens the transaction, so the COMMIT inside the block has to end a transaction the
  // block did not start.
  engine->startTransaction();
  // pedido is bound once although the block names it three times; binds go by name, not by
  // position.
  const ResultSet rs = exec(block, {in("codigo", Variant(20)), in("pedido", Variant(77)), outp("total"), outp("linhas")});
  EXPECT_FALSE(engine->inTransaction());
  engine->rollback();  // nothing left to undo
  // 200 for title 2 plus 300 for title 3.
  EXPECT_EQ(out(rs, "total").toFloat(), 500.0);
  EXPECT_EQ(out(rs, "linhas").toInt(), 2);
  EXPECT_EQ(rs.rowsAffected, 1);  // the last DML: the insert of title 3
  EXPECT_EQ(scalar("SELECT PEDIDO FROM VINCULO WHERE ID_TITULO = 2").toInt(), 77);
  EXPECT_EQ(scalar("SELECT PEDIDO FROM VINCULO WHERE ID_TITULO = 3").toInt(), 77);
  // The link seeded with ID 100 and the one inserted for title 3. A second link for title 2 would
  // make this 3.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VINCULO").toInt(), 2);
}

TEST_F(PlsqlBlock, CommitInsideTheBlockSurvivesALaterFailureRollbackUndoes) {
  // The caller's transaction ends at the COMMIT in the middle of the block. Title 1 is written
  // before it and title 2 after it, and the SELECT INTO that finds no row then makes the block
  // fail.
  engine->startTransaction();
  failure(QStringLiteral(
      "DECLARE v NUMBER;\n"
      "BEGIN\n"
      "  UPDATE TITULO SET SITUACAO = 'K' WHERE ID = 1;\n"
      "  COMMIT;\n"
      "  UPDATE TITULO SET SITUACAO = 'M' WHERE ID = 2;\n"
      "  SELECT ID INTO v FROM TITULO WHERE ID = 99;\n"
      "END;"));
  // The failing part after the COMMIT must not leave a transaction open behind the caller's back.
  EXPECT_FALSE(engine->inTransaction());
  EXPECT_EQ(scalar("SELECT SITUACAO FROM TITULO WHERE ID = 1").toString(), QStringLiteral("K"));
  // Back to the seeded 'A': the update to 'M' came after the COMMIT and is undone with the
  // failure.
  EXPECT_EQ(scalar("SELECT SITUACAO FROM TITULO WHERE ID = 2").toString(), QStringLiteral("A"));

  // The opposite case: a ROLLBACK inside the block also takes back what the caller wrote earlier
  // in the same transaction, so neither 'P' on title 3 nor 'Q' on title 2 remains.
  engine->startTransaction();
  exec("UPDATE TITULO SET SITUACAO = 'P' WHERE ID = 3");
  exec(QStringLiteral("BEGIN UPDATE TITULO SET SITUACAO = 'Q' WHERE ID = 2; ROLLBACK; END;"));
  EXPECT_FALSE(engine->inTransaction());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM TITULO WHERE SITUACAO IN ('P', 'Q')").toInt(), 0);
}

TEST_F(PlsqlBlock, SelectIntoReportsNoRowsAndTooManyRows) {
  // One block serves three outcomes by its bind: 99 matches no title, 20 matches two and 10
  // matches exactly one, whose ID is 1.
  const QString block = QStringLiteral("DECLARE v NUMBER; BEGIN SELECT ID INTO v FROM TITULO WHERE CODIGO = :c; :r := v; END;");
  const rtl::EDatabaseError none = failure(block, {in("c", Variant(99)), outp("r")});
  EXPECT_EQ(none.message(), QStringLiteral("ORA-01403: no data found"));
  // oraCode() carries the number without a sign, unlike SQLCODE inside a block, which is negative
  // for errors such as ORA-00001.
  EXPECT_EQ(none.oraCode(), 1403);
  const rtl::EDatabaseError many = failure(block, {in("c", Variant(20)), outp("r")});
  EXPECT_EQ(many.message(), QStringLiteral("ORA-01422: exact fetch returns more than requested number of rows"));
  EXPECT_EQ(many.oraCode(), 1422);
  EXPECT_EQ(out(exec(block, {in("c", Variant(10)), outp("r")}), "r").toInt(), 1);

  // Handled: the handler's value comes back; several targets at once.
  const ResultSet handled = exec(QStringLiteral(
      "DECLARE v_id NUMBER; v_sit VARCHAR2(1);\n"
      "BEGIN\n"
      "  BEGIN SELECT ID, SITUACAO INTO v_id, v_sit FROM TITULO WHERE ID = 99;\n"
      "  EXCEPTION WHEN NO_DATA_FOUND THEN v_id := -1; v_sit := 'N'; END;\n"
      "  SELECT VALOR INTO :valor FROM TITULO WHERE ID = 1;\n"
      "  :r := v_id || v_sit;\n"
      "END;"),
      {outp("r"), outp("valor")});
  // The inner handler sets -1 and 'N' and ends its own block normally, so the outer block goes on
  // to the next SELECT and the concatenation. The out binds are passed in another order than the
  // block uses them, which is fine since they match by name.
  EXPECT_EQ(out(handled, "r").toString(), QStringLiteral("-1N"));
  EXPECT_DOUBLE_EQ(out(handled, "valor").toFloat(), 100.5);
}

// No transaction is opened by the test, so undoing the UPDATE, which touches all three titles
// before the SELECT INTO fails, is up to the engine.
TEST_F(PlsqlBlock, FailedBlockLeavesNothingWritten) {
  failure(QStringLiteral(
      "DECLARE v NUMBER; BEGIN UPDATE TITULO SET SITUACAO = 'X'; SELECT ID INTO v FROM TITULO WHERE ID = 99; END;"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM TITULO WHERE SITUACAO = 'X'").toInt(), 0);
}

TEST_F(PlsqlBlock, IfElsifElse) {
  // The null test has to come first: a comparison with null is not true, so a null :v would
  // otherwise fall through both ELSIF branches and end as 'baixo'.
  const QString block = QStringLiteral(
      "BEGIN\n"
      "  IF :v IS NULL THEN :r := 'nulo';\n"
      "  ELSIF :v > 100 THEN :r := 'alto';\n"
      "  ELSIF :v BETWEEN 10 AND 100 THEN :r := 'medio';\n"
      "  ELSE :r := 'baixo';\n"
      "  END IF;\n"
      "END;");
  // The values sit on the edges: 100 is not greater than 100 but BETWEEN includes its upper bound,
  // so it gives 'medio', while 9.5 lies below the lower bound of 10 and reaches ELSE.
  const struct {
    Variant v;
    const char* expected;
  } cases[] = {{Variant(), "nulo"}, {Variant(500), "alto"}, {Variant(100), "medio"}, {Variant(9.5), "baixo"}};
  for (const auto& c : cases)
    EXPECT_EQ(out(exec(block, {in("v", c.v), outp("r")}), "r").toString(), QString::fromLatin1(c.expected))
        << c.v.toString().toStdString();
}

TEST_F(PlsqlBlock, OutAndInOutBindsComeBackTypedVariablesConvert) {
  // Declarations run in order before the body, so v_ok is computed while :contador is still 5 and
  // is true. Only then does the body add 1, and the IF lets the three typed values out.
  const ResultSet rs = exec(QStringLiteral(
      "DECLARE\n"
      "  v_valor NUMBER(12,2) := 10.005;\n"
      "  v_int INTEGER := 2.5;\n"
      "  v_ok BOOLEAN := :contador > 1;\n"
      "  v_cod CHAR(3) := 'A';\n"
      "  v_sit TITULO.SITUACAO%TYPE;\n"
      "BEGIN\n"
      "  :contador := :contador + 1;\n"
      "  IF v_ok AND NOT FALSE THEN\n"
      "    :valor := v_valor;\n"
      "    :inteiro := v_int;\n"
      "    :texto := v_cod || '|';\n"
      "  END IF;\n"
      "  v_sit := :entrada;\n"
      "  :entrada := 'mudou';\n"
      "END;"),
      {BoundParam{QStringLiteral("CONTADOR"), Variant(5), BoundParam::Dir::InOut}, outp("valor"), outp("inteiro"),
       outp("texto"), in("entrada", Variant("x"))});
  EXPECT_EQ(out(rs, "contador").toInt(), 6);
  // NUMBER(12,2) rounds 10.005 to 10.01 on assignment.
  EXPECT_DOUBLE_EQ(out(rs, "valor").toFloat(), 10.01);
  // INTEGER rounds 2.5 up to 3 rather than cutting it to 2.
  EXPECT_EQ(out(rs, "inteiro").toInt(), 3);
  // CHAR(3) pads 'A' with two blanks, which the bar placed after it makes visible.
  EXPECT_EQ(out(rs, "texto").toString(), QStringLiteral("A  |"));
  // Three out binds and the one in-out bind make four. The block does assign to :entrada, but that
  // value stays inside.
  EXPECT_EQ(rs.outParams.size(), 4u);  // the In bind is not reported

  // Dates stay dates through arithmetic, binds and text in the session's date format.
  const ResultSet d = exec(QStringLiteral(
      "DECLARE d DATE := TO_DATE('31/01/2025', 'DD/MM/YYYY'); s VARCHAR2(10);\n"
      "BEGIN d := d + 1; s := d; :r := 'Venc: ' || d || '/' || s; :amanha := d + 1; END;"),
      {outp("r"), outp("amanha")});
  // 31/01/2025 plus one day crosses into February. The text form dd/mm/yyyy is ten characters,
  // exactly what VARCHAR2(10) holds, so a longer session format would fail at the assignment to s.
  EXPECT_EQ(out(d, "r").toString(), QStringLiteral("Venc: 01/02/2025/01/02/2025"));
  // The type is checked as well as the value, since a date turned into text along the way could
  // still look right.
  EXPECT_EQ(out(d, "amanha").type(), Variant::Type::DateTime);
  EXPECT_EQ(out(d, "amanha").toDateTime(), rtl::EncodeDate(2025, 2, 2));

  const rtl::EDatabaseError e = failure(QStringLiteral("DECLARE s VARCHAR2(2); BEGIN s := 'abc'; END;"));
  EXPECT_EQ(e.message(), QStringLiteral("ORA-06502: PL/SQL: numeric or value error: character string buffer too small"));
  // Only :a is passed, so the missing :b must be an error and not be read as null.
  EXPECT_EQ(failure(QStringLiteral("BEGIN :a := :b; END;"), {outp("a")}).message(),
            QStringLiteral("ORA-01008: not all variables bound"));
}

TEST_F(PlsqlBlock, WhenOthersWithRaiseReRaisesAfterItsWork) {
  // Used by the second block, whose handler writes the start of the error text to it.
  exec("CREATE TABLE LOG_ERRO (TEXTO VARCHAR2(200))");
  const rtl::EDatabaseError e = failure(QStringLiteral(
      "BEGIN\n"
      "  INSERT INTO TITULO (ID, CODIGO) VALUES (1, 1);\n"  // duplicate key
      "EXCEPTION\n"
      "  WHEN OTHERS THEN\n"
      "    :msg := SQLERRM;\n"
      "    RAISE;\n"
      "END;"),
      {outp("msg")});
  // Only the start is compared, since the rest of a duplicate key message depends on the
  // constraint's name.
  EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-00001"))) << e.message().toStdString();
  EXPECT_EQ(e.oraCode(), 1);

  // Without RAISE the handler ends the block normally; the failed statement alone is undone.
  const ResultSet rs = exec(QStringLiteral(
      "DECLARE v_msg VARCHAR2(200);\n"
      "BEGIN\n"
      "  UPDATE TITULO SET SITUACAO = 'C' WHERE ID = 1;\n"
      "  INSERT INTO TITULO (ID, CODIGO) VALUES (2, 1);\n"
      "EXCEPTION\n"
      "  WHEN NO_DATA_FOUND OR TOO_MANY_ROWS THEN :r := 'errado';\n"
      "  WHEN OTHERS THEN v_msg := SUBSTR(SQLERRM, 1, 9); INSERT INTO LOG_ERRO (TEXTO) VALUES (v_msg); :r := SQLCODE;\n"
      "END;"),
      {outp("r")});
  // The third handler ran: SQLCODE is -1 for ORA-00001. Had the NO_DATA_FOUND OR TOO_MANY_ROWS
  // handler matched, the bind would hold 'errado'.
  EXPECT_EQ(out(rs, "r").toInt(), -1);
  // SUBSTR(SQLERRM, 1, 9) keeps exactly the nine characters of the error code. It goes through
  // v_msg because Oracle does not accept SQLERRM inside a SQL statement.
  EXPECT_EQ(scalar("SELECT TEXTO FROM LOG_ERRO").toString(), QStringLiteral("ORA-00001"));
  // The UPDATE before the failing INSERT survives, because the handler ended the block without
  // raising again.
  EXPECT_EQ(scalar("SELECT SITUACAO FROM TITULO WHERE ID = 1").toString(), QStringLiteral("C"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM TITULO").toInt(), 3);
}

TEST_F(PlsqlBlock, RaiseApplicationErrorCarriesOraclesText) {
  const rtl::EDatabaseError e = failure(
      QStringLiteral("BEGIN IF :id > 0 THEN RAISE_APPLICATION_ERROR(-20123, 'Título ' || :id || ' já baixado'); END IF; END;"),
      {in("id", Variant(7))});
  // The text after the code is the block's own, with :id turned into 7 by the concatenation and
  // the accented letters kept intact.
  EXPECT_EQ(e.message(), QStringLiteral("ORA-20123: Título 7 já baixado"));
  EXPECT_EQ(e.oraCode(), 20123);
  // Application errors must lie between -20999 and -20000. A number outside that range is itself
  // an error, ORA-21000, so the given -1 never becomes the code.
  EXPECT_EQ(failure(QStringLiteral("BEGIN RAISE_APPLICATION_ERROR(-1, 'x'); END;")).oraCode(), 21000);
  // Caught by an outer handler like any other error.
  const ResultSet rs = exec(QStringLiteral(
      "BEGIN BEGIN RAISE_APPLICATION_ERROR(-20001, 'interno'); END; EXCEPTION WHEN OTHERS THEN :m := SQLERRM; END;"),
      {outp("m")});
  EXPECT_EQ(out(rs, "m").toString(), QStringLiteral("ORA-20001: interno"));
}

TEST_F(PlsqlBlock, UnsupportedConstructsFailBeforeAnythingRuns) {
  // Each block also holds an UPDATE that would set 'X' on all titles. The count after the loop
  // proves that the refusal came before any statement ran, even where the UPDATE stands first.
  const struct {
    const char* block;
    const char* construct;
  } cases[] = {
      // the construct is named; the statement's text is not quoted
      {"BEGIN UPDATE TITULO SET SITUACAO = 'X'; EXECUTE IMMEDIATE 'DROP TABLE TITULO'; END;", "EXECUTE IMMEDIATE"},
      {"DECLARE TYPE t IS TABLE OF NUMBER; BEGIN UPDATE TITULO SET SITUACAO = 'X'; END;", "TYPE declaration"},
      {"BEGIN UPDATE TITULO SET SITUACAO = 'X'; <<fim>> NULL; END;", "label"},
      {"DECLARE CURSOR c IS SELECT ID FROM TITULO; BEGIN UPDATE TITULO SET SITUACAO = 'X'; OPEN c FOR SELECT 1 FROM DUAL; END;",
       "OPEN ... FOR"},
  };
  for (const auto& c : cases) {
    const rtl::EDatabaseError e = failure(QString::fromUtf8(c.block), {outp("x")});
    // Compared in full rather than by its start, so any statement text added to the message would
    // fail the test.
    EXPECT_EQ(e.message(), QStringLiteral("PLS-00103: unsupported construct: ") + QString::fromUtf8(c.construct));
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM TITULO WHERE SITUACAO = 'X'").toInt(), 0);
  // Syntax errors name the symbol; a SELECT without INTO is refused as Oracle refuses it.
  EXPECT_TRUE(failure(QStringLiteral("BEGIN NULL; END")).message().startsWith(QLatin1String("PLS-00103: Encountered the symbol")));
  // The query is valid SQL on its own, but inside a block its row needs a target.
  EXPECT_TRUE(failure(QStringLiteral("BEGIN SELECT 1 FROM DUAL; END;")).message().startsWith(QLatin1String("PLS-00428")));
}

TEST_F(PlsqlBlock, ProcedureCallsWithAndWithoutParentheses) {
  using db::server::ProcParam;
  // Counts the calls of marca. The embedded branch raises it in the callback, the server branch
  // fills it later from a table.
  int marks = 0;
  if (kolvatest::kOnServer) {
    // each mark a row of a table of its own
    kolvatest::ServerCode(*engine, R"(
      CREATE SCHEMA IF NOT EXISTS kolva_fin;
      CREATE TABLE kolva_fin.marcas (n integer);
      CREATE SCHEMA "kolva_fin$pkg_teste";
      CREATE PROCEDURE "kolva_fin$pkg_teste".marca() LANGUAGE sql AS $f$ INSERT INTO kolva_fin.marcas VALUES (1) $f$;
      CREATE PROCEDURE "kolva_fin$pkg_teste".dobra(p_valor numeric, OUT p_resultado numeric) LANGUAGE plpgsql AS $f$
      BEGIN
        p_resultado := p_valor * 2;
      END $f$;)");
  } else {
    // The callback holds marks by reference, so this procedure may be called only while the test
    // body is running.
    db::server::RegisterProcedure(engine->handle(), QStringLiteral("KOLVA_FIN.PKG_TESTE.MARCA"), {},
                                  [&](sqlite3*, std::vector<Variant>&) { ++marks; });
    // The argument vector follows the order of this parameter list: a[0] is P_VALOR, a[1] is the
    // slot where the callback leaves P_RESULTADO.
    db::server::RegisterProcedure(
        engine->handle(), QStringLiteral("KOLVA_FIN.PKG_TESTE.DOBRA"),
        {ProcParam{QStringLiteral("P_VALOR"), BoundParam::Dir::In, db::ColumnType::Float},
         ProcParam{QStringLiteral("P_RESULTADO"), BoundParam::Dir::Out, db::ColumnType::Float}},
        [](sqlite3*, std::vector<Variant>& a) { a[1] = Variant(a[0].toFloat() * 2); });
  }

  // marca is called once without parentheses and once with empty ones, in different letter case.
  // dobra then gets an expression and a variable as its out target, and next that variable and a
  // bind.
  const ResultSet rs = exec(QStringLiteral(
      "DECLARE v NUMBER;\n"
      "BEGIN\n"
      "  kolva_fin.pkg_teste.marca;\n"
      "  KOLVA_FIN.PKG_TESTE.MARCA();\n"
      "  kolva_fin.pkg_teste.dobra(:base + 1, v);\n"
      "  kolva_fin.pkg_teste.dobra(v, :dobro);\n"
      "END;"),
      {in("base", Variant(2)), outp("dobro")});
  // On the server each call left one row, so the row count takes the place of the counter.
  if (kolvatest::kOnServer) marks = static_cast<int>(scalar("SELECT COUNT(*) FROM KOLVA_FIN.MARCAS").toInt());
  EXPECT_EQ(marks, 2);
  // :base + 1 is 3, the first call doubles it into v as 6, and the second doubles 6 into :dobro.
  EXPECT_EQ(out(rs, "dobro").toFloat(), 12.0);

  // The name is looked up in a schema and package that do exist, so it is the missing procedure
  // that is reported.
  const rtl::EDatabaseError e = failure(QStringLiteral("BEGIN KOLVA_FIN.PKG_TESTE.NAO_EXISTE; END;"));
  EXPECT_TRUE(e.message().startsWith(QLatin1String("PLS-00201"))) << e.message().toStdString();
  // An unknown procedure is no error that a handler may hide.
  EXPECT_TRUE(failure(QStringLiteral("BEGIN KOLVA_FIN.PKG_TESTE.NAO_EXISTE(1); EXCEPTION WHEN OTHERS THEN NULL; END;"))
                  .message()
                  .startsWith(QLatin1String("PLS-00201")));
}

TEST_F(PlsqlBlock, ColumnsWinOverVariablesOfTheSameName) {
  // Both branches provide the same function, one argument divided by 100, so the block below needs
  // no change between the backends.
  if (kolvatest::kOnServer)
    kolvatest::ServerCode(*engine, R"(
      CREATE SCHEMA "kolva_fin$pkg_teste";
      CREATE FUNCTION "kolva_fin$pkg_teste".taxa(numeric) RETURNS numeric LANGUAGE sql AS $f$ SELECT $1 / 100 $f$;)");
  else
    db::server::RegisterFunction(engine->handle(), QStringLiteral("KOLVA_FIN.PKG_TESTE.TAXA"), 1, db::ColumnType::Float,
                                 [](sqlite3*, const std::vector<Variant>& a) { return Variant(a[0].toFloat() / 100); });
  const ResultSet rs = exec(QStringLiteral(
      "DECLARE\n"
      "  codigo NUMBER := 10;\n"   // a column of TITULO too: inside SQL the column wins
      "  v_codigo NUMBER := 20;\n"
      "  v_taxa NUMBER;\n"
      "  v_data DATE := TO_DATE('15/03/2025', 'DD/MM/YYYY');\n"
      "  n INTEGER;\n"
      "BEGIN\n"
      "  SELECT COUNT(*) INTO n FROM TITULO WHERE codigo = codigo;\n"
      "  :todos := n;\n"
      "  SELECT COUNT(*) INTO n FROM TITULO t WHERE t.CODIGO = v_codigo;\n"
      "  :vinte := n;\n"
      "  v_taxa := kolva_fin.pkg_teste.taxa(codigo * 5);\n"  // outside SQL the variable
      "  :taxa := v_taxa;\n"
      "  SELECT EXTRACT(MONTH FROM v_data) INTO :mes FROM DUAL;\n"  // FROM of EXTRACT names no table
      "  FOR r IN (SELECT ID, CODIGO codigo_alias FROM TITULO WHERE ID = 1) LOOP\n"
      "    UPDATE TITULO SET VALOR = r.codigo_alias WHERE ID = r.id;\n"
      "  END LOOP;\n"
      "END;"),
      {outp("todos"), outp("vinte"), outp("taxa"), outp("mes")});
  EXPECT_EQ(out(rs, "mes").toInt(), 3);
  // Both sides of codigo = codigo are the column, which equals itself in all three rows. Had the
  // variable, 10, been taken for one side, the count would be 1.
  EXPECT_EQ(out(rs, "todos").toInt(), 3);
  // v_codigo is no column name, so it resolves to the variable and matches titles 2 and 3.
  EXPECT_EQ(out(rs, "vinte").toInt(), 2);
  // Outside SQL the name means the variable: 10 * 5 is 50, and taxa divides it by 100.
  EXPECT_DOUBLE_EQ(out(rs, "taxa").toFloat(), 0.5);
  // The loop record's field takes the column's alias, codigo_alias, so VALOR goes from 100.5 to
  // title 1's CODIGO of 10.
  EXPECT_EQ(scalar("SELECT VALOR FROM TITULO WHERE ID = 1").toInt(), 10);
}

TEST_F(PlsqlBlock, NumericForLoopAndRowcountAttributes) {
  // The loop stores 10, 20 and 30 in ID_TITULO. The attributes refer to the latest statement, so
  // :n has to be read before the DELETE, which matches nothing and resets them.
  const ResultSet rs = exec(QStringLiteral(
      "BEGIN\n"
      "  FOR i IN 1 .. 3 LOOP INSERT INTO VINCULO (ID, ID_TITULO) VALUES (i, i * 10); END LOOP;\n"
      "  UPDATE VINCULO SET PEDIDO = 1 WHERE ID_TITULO > 10;\n"
      "  :n := SQL%ROWCOUNT;\n"
      "  IF SQL%FOUND THEN :f := 'S'; END IF;\n"
      "  DELETE VINCULO WHERE ID = 99;\n"
      "  IF SQL%NOTFOUND THEN :nf := 'S'; END IF;\n"
      "END;"),
      {outp("n"), outp("f"), outp("nf")});
  // Only 20 and 30 are greater than 10.
  EXPECT_EQ(out(rs, "n").toInt(), 2);
  EXPECT_EQ(out(rs, "f").toString(), QStringLiteral("S"));
  EXPECT_EQ(out(rs, "nf").toString(), QStringLiteral("S"));
  // The DELETE was the last DML and removed no row, so the two rows of the UPDATE before it do not
  // show here.
  EXPECT_EQ(rs.rowsAffected, 0);
  EXPECT_EQ(scalar("SELECT SUM(ID_TITULO) FROM VINCULO").toInt(), 60);
}

TEST_F(PlsqlBlock, WhileAndPlainLoopsWithExitAndContinue) {
  // In the first loop i is raised before CONTINUE; the other way round, an even i would skip the
  // increment and the loop would never end.
  const ResultSet rs = exec(QStringLiteral(
      "DECLARE i NUMBER := 0; s NUMBER := 0; n NUMBER := 0;\n"
      "BEGIN\n"
      "  WHILE i < 10 LOOP\n"
      "    i := i + 1;\n"
      "    CONTINUE WHEN MOD(i, 2) = 0;\n"
      "    s := s + i;\n"
      "  END LOOP;\n"
      "  LOOP\n"
      "    n := n + 1;\n"
      "    BEGIN\n"
      "      EXIT WHEN n >= 3;\n"  // an EXIT inside a block inside the loop ends the loop
      "    END;\n"
      "  END LOOP;\n"
      "  FOR k IN 1 .. 100 LOOP\n"
      "    EXIT WHEN k > 4;\n"
      "    :f := k;\n"
      "  END LOOP;\n"
      "  WHILE NULL LOOP :never := 1; END LOOP;\n"
      "  :s := s; :n := n;\n"
      "END;"),
      {outp("s"), outp("n"), outp("f"), outp("never")});
  // The even values are skipped, leaving 1 + 3 + 5 + 7 + 9.
  EXPECT_EQ(out(rs, "s").toInt(), 25);
  EXPECT_EQ(out(rs, "n").toInt(), 3);
  // At k = 5 the EXIT comes before the assignment, so the last value stored is 4.
  EXPECT_EQ(out(rs, "f").toInt(), 4);
  // A null WHILE condition counts as not true, so the body is never entered.
  EXPECT_TRUE(out(rs, "never").isNull());
  EXPECT_TRUE(failure(QStringLiteral("BEGIN EXIT; END;")).message().startsWith(QLatin1String("PLS-00376")));
}

TEST_F(PlsqlBlock, ExplicitCursorsWithParametersAndTheirAttributes) {
  // Shared by the working block and the failing ones below. p_situacao defaults to 'A', so a call
  // with just a code filters on that as well.
  const QString cursor = QStringLiteral(
      "  CURSOR c_titulos(p_codigo NUMBER, p_situacao VARCHAR2 := 'A') IS\n"
      "    SELECT ID, VALOR FROM TITULO WHERE CODIGO = p_codigo AND SITUACAO = p_situacao ORDER BY ID;\n");
  const ResultSet rs = exec(QStringLiteral("DECLARE\n") + cursor + QStringLiteral(
      "  v_id NUMBER; v_valor NUMBER; total NUMBER := 0; antes BOOLEAN;\n"
      "  r c_titulos%ROWTYPE;\n"
      "BEGIN\n"
      "  antes := c_titulos%ISOPEN;\n"
      "  OPEN c_titulos(20);\n"
      "  LOOP\n"
      "    FETCH c_titulos INTO v_id, v_valor;\n"
      "    EXIT WHEN c_titulos%NOTFOUND;\n"
      "    total := total + v_valor;\n"
      "  END LOOP;\n"
      "  :lidos := c_titulos%ROWCOUNT;\n"
      "  CLOSE c_titulos;\n"
      "  OPEN c_titulos(p_situacao => 'B', p_codigo => 20);\n"
      "  FETCH c_titulos INTO r;\n"
      "  IF c_titulos%FOUND AND c_titulos%ISOPEN THEN :b := r.ID || '/' || r.VALOR; END IF;\n"
      "  CLOSE c_titulos;\n"
      "  FOR t IN c_titulos(10) LOOP :um := t.VALOR; :n := c_titulos%ROWCOUNT; END LOOP;\n"
      "  :total := total;\n"
      "  IF NOT antes THEN :fechado := 'S'; END IF;\n"
      "END;"),
      {outp("lidos"), outp("b"), outp("um"), outp("n"), outp("total"), outp("fechado")});
  // For code 20 the default 'A' leaves title 2 alone. The last FETCH finds nothing and adds
  // nothing to %ROWCOUNT, which is read before CLOSE because reading it on a closed cursor raises
  // ORA-01001.
  EXPECT_EQ(out(rs, "lidos").toInt(), 1);
  // The named arguments are given in reverse order, and 'B' with 20 selects title 3.
  EXPECT_EQ(out(rs, "b").toString(), QStringLiteral("3/300"));
  // The FOR loop opens and closes the cursor itself, so it must be closed beforehand. With code 10
  // it reads title 1.
  EXPECT_DOUBLE_EQ(out(rs, "um").toFloat(), 100.5);
  EXPECT_EQ(out(rs, "n").toInt(), 1);
  EXPECT_EQ(out(rs, "total").toInt(), 200);
  // Unlike %ROWCOUNT, %ISOPEN may be asked of a closed cursor and was false before the first OPEN.
  EXPECT_EQ(out(rs, "fechado").toString(), QStringLiteral("S"));
  // a cursor read while closed, opened twice, given a wrong argument list
  const struct {
    const char* body;
    const char* error;
  } wrong[] = {
      {"FETCH c_titulos INTO v_id, v_valor;", "ORA-01001: invalid cursor"},
      {":x := c_titulos%ROWCOUNT;", "ORA-01001"},
      {"OPEN c_titulos(20); OPEN c_titulos(10);", "ORA-06511: PL/SQL: cursor already open"},
      {"OPEN c_titulos;", "PLS-00306"},
      {"OPEN c_titulos(20); FETCH c_titulos INTO v_id;", "ORA-00913"},
  };
  // Some of these blocks fail with the cursor left open, yet the last one can open it again: a
  // cursor's state belongs to one run of a block.
  for (const auto& w : wrong) {
    const rtl::EDatabaseError e = failure(QStringLiteral("DECLARE\n") + cursor +
                                              QStringLiteral("  v_id NUMBER; v_valor NUMBER;\nBEGIN ") +
                                              QString::fromUtf8(w.body) + QStringLiteral(" END;"),
                                          {outp("x")});
    EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(w.error))) << w.body << ": " << e.message().toStdString();
  }
}

TEST_F(PlsqlBlock, RowtypeRecordsTakeARowAndGiveTheirFields) {
  const ResultSet rs = exec(QStringLiteral(
      "DECLARE r TITULO%ROWTYPE;\n"
      "BEGIN\n"
      "  :antes := NVL(r.VALOR, -1);\n"
      "  SELECT * INTO r FROM TITULO WHERE ID = 1;\n"
      "  r.ID := 9;\n"
      "  r.SITUACAO := 'N';\n"
      "  INSERT INTO TITULO (ID, CODIGO, VALOR, SITUACAO) VALUES (r.ID, r.CODIGO, r.VALOR, r.SITUACAO);\n"
      "  :v := r.VALOR;\n"
      "END;"),
      {outp("antes"), outp("v")});
  // A record's fields are null until a row is read into it, so NVL gives -1.
  EXPECT_EQ(out(rs, "antes").toInt(), -1);
  EXPECT_DOUBLE_EQ(out(rs, "v").toFloat(), 100.5);
  // The new row takes CODIGO and VALOR from title 1, with the ID and SITUACAO the block put in the
  // record. VALOR reads 100,5 because the number is turned into text with a decimal comma.
  EXPECT_EQ(scalar("SELECT CODIGO || '/' || VALOR || '/' || SITUACAO FROM TITULO WHERE ID = 9").toString(),
            QStringLiteral("10/100,5/N"));
  // One selected column cannot fill the four fields of the record.
  EXPECT_TRUE(failure(QStringLiteral("DECLARE r TITULO%ROWTYPE; BEGIN SELECT ID INTO r FROM TITULO WHERE ID = 1; END;"))
                  .message()
                  .startsWith(QLatin1String("ORA-00947")));
  EXPECT_TRUE(failure(QStringLiteral("DECLARE r TITULO%ROWTYPE; BEGIN r.NADA := 1; END;"))
                  .message()
                  .startsWith(QLatin1String("PLS-00302")));
}

TEST_F(PlsqlBlock, UserDeclaredExceptions) {
  const ResultSet rs = exec(QStringLiteral(
      "DECLARE\n"
      "  e_saldo EXCEPTION;\n"
      "  e_app EXCEPTION;\n"
      "  PRAGMA EXCEPTION_INIT(e_app, -20010);\n"
      "BEGIN\n"
      "  BEGIN\n"
      "    RAISE e_saldo;\n"
      "  EXCEPTION\n"
      "    WHEN NO_DATA_FOUND THEN :a := 'errado';\n"
      "    WHEN e_saldo THEN :a := SQLCODE || ' ' || SQLERRM;\n"
      "  END;\n"
      "  BEGIN\n"
      "    RAISE_APPLICATION_ERROR(-20010, 'sem saldo');\n"
      "  EXCEPTION\n"
      "    WHEN e_app THEN :b := SQLERRM;\n"
      "  END;\n"
      "  BEGIN\n"
      "    BEGIN\n"
      "      RAISE e_saldo;\n"
      "    EXCEPTION WHEN e_app THEN NULL;\n"
      "    END;\n"
      "  EXCEPTION WHEN OTHERS THEN :c := SQLCODE;\n"
      "  END;\n"
      "  BEGIN\n"
      "    BEGIN RAISE e_saldo; EXCEPTION WHEN e_saldo THEN RAISE; END;\n"
      "  EXCEPTION WHEN e_saldo THEN :d := 'fora';\n"
      "  END;\n"
      "END;"),
      {outp("a"), outp("b"), outp("c"), outp("d")});
  // A user exception without a number has SQLCODE 1, and the NO_DATA_FOUND handler listed first
  // must not catch it.
  EXPECT_EQ(out(rs, "a").toString(), QStringLiteral("1 User-Defined Exception"));
  EXPECT_EQ(out(rs, "b").toString(), QStringLiteral("ORA-20010: sem saldo"));
  // The inner handler names another exception, so e_saldo passes through it to the outer WHEN
  // OTHERS.
  EXPECT_EQ(out(rs, "c").toInt(), 1);
  // A bare RAISE in the handler sends the same exception on, still recognised by its name one
  // block further out.
  EXPECT_EQ(out(rs, "d").toString(), QStringLiteral("fora"));
  // unhandled, it reaches the caller as Oracle's error and the block leaves nothing
  EXPECT_EQ(failure(QStringLiteral("DECLARE e EXCEPTION; BEGIN UPDATE TITULO SET SITUACAO = 'X'; RAISE e; END;")).message(),
            QStringLiteral("ORA-06510: PL/SQL: unhandled user-defined exception"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM TITULO WHERE SITUACAO = 'X'").toInt(), 0);
  EXPECT_TRUE(failure(QStringLiteral("BEGIN RAISE e_nada; END;")).message().startsWith(QLatin1String("PLS-00201")));
}

TEST_F(PlsqlBlock, SavepointsInsideABlock) {
  exec(QStringLiteral(
      "BEGIN\n"
      "  UPDATE TITULO SET SITUACAO = 'P' WHERE ID = 1;\n"
      "  SAVEPOINT antes_do_dois;\n"
      "  UPDATE TITULO SET SITUACAO = 'P' WHERE ID = 2;\n"
      "  ROLLBACK TO antes_do_dois;\n"
      "  UPDATE TITULO SET SITUACAO = 'Q' WHERE ID = 3;\n"
      "END;"));
  // Title 1 was written before the savepoint and stays 'P', title 2 is rolled back to 'A', and
  // title 3 is written afterwards as 'Q'.
  EXPECT_EQ(scalar("SELECT LISTAGG(SITUACAO) WITHIN GROUP (ORDER BY ID) FROM TITULO").toString(), QStringLiteral("PAQ"));
  // back to a savepoint the caller's transaction set before the block: the block goes on from there
  engine->startTransaction();
  exec("UPDATE TITULO SET SITUACAO = 'M' WHERE ID = 1");
  // Set between the updates of titles 1 and 2, so going back to it keeps the first and drops the
  // second.
  exec("SAVEPOINT fora");
  exec("UPDATE TITULO SET SITUACAO = 'M' WHERE ID = 2");
  exec(QStringLiteral("BEGIN UPDATE TITULO SET SITUACAO = 'M' WHERE ID = 3; ROLLBACK TO SAVEPOINT fora; "
                      "UPDATE TITULO SET VALOR = 1 WHERE ID = 3; END;"));
  // a block that fails after that takes back only what it did
  EXPECT_TRUE(failure(QStringLiteral("BEGIN UPDATE TITULO SET VALOR = 2 WHERE ID = 2; RAISE_APPLICATION_ERROR(-20001, 'x'); END;"))
                  .message()
                  .startsWith(QLatin1String("ORA-20001")));
  engine->commit();
  // Title 1 keeps the 'M' set before the savepoint. Title 2 returns to 'A', and its 200 shows that
  // the failed block's VALOR = 2 was undone. Title 3 goes back to the 'Q' of the first block, and
  // its VALOR of 1 was written after the rollback to the savepoint.
  EXPECT_EQ(scalar("SELECT LISTAGG(SITUACAO || VALOR, ' ') WITHIN GROUP (ORDER BY ID) FROM TITULO").toString(),
            QStringLiteral("M100,5 A200 Q1"));
}

// RETURNING INTO a block's variables and MERGE run where the database takes them (the server); the
// embedded engine names the construct, and no handler takes that for a failure of the block's own.
TEST_F(PlsqlBlock, ReturningIntoAndMergeInsideABlock) {
  const QString block = QStringLiteral(
      "DECLARE v NUMBER; c NUMBER;\n"
      "BEGIN\n"
      "  UPDATE TITULO SET VALOR = VALOR + 1 WHERE ID = 2 RETURNING VALOR, CODIGO INTO v, c;\n"
      "  MERGE INTO TITULO T USING (SELECT 3 ID FROM DUAL) S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET SITUACAO = 'R';\n"
      "  :v := v; :c := c; :n := SQL%ROWCOUNT;\n"
      "EXCEPTION WHEN OTHERS THEN :v := -1;\n"
      "END;");
  // The block has a WHEN OTHERS handler that would set :v to -1 and end normally; failure still
  // expects the error to get through.
  if (!kolvatest::kOnServer) {
    EXPECT_TRUE(failure(block, {outp("v"), outp("c"), outp("n")}).message().startsWith(QLatin1String("ORA-03001")));
    return;
  }
  const ResultSet rs = exec(block, {outp("v"), outp("c"), outp("n")});
  // 200 plus 1: RETURNING gives the value after the update. A result of -1 would mean the handler
  // had run.
  EXPECT_EQ(out(rs, "v").toInt(), 201);
  EXPECT_EQ(out(rs, "c").toInt(), 20);
  EXPECT_EQ(out(rs, "n").toInt(), 1);
  EXPECT_EQ(scalar("SELECT SITUACAO FROM TITULO WHERE ID = 3").toString(), QStringLiteral("R"));
}

}  // namespace
