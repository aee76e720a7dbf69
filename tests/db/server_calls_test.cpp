// Server code called from SQL and blocks: table functions read in FROM, and arguments passed by name
// to functions and procedures.
#include "fixture.h"
#include "platform/db/server.h"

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

class ServerCallsTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    sqlite3* h = database.Handle();
    // A price table: for company P_EMPRESA, P_ITENS rows from the given date on (default: 3 rows);
    // the price of item n is n * 1.25 when the company is 1, else n * 2.
    db::server::RegisterTableFunction(
        h, "KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO",
        {ProcParam{"P_EMPRESA", BoundParam::Dir::In, ColumnType::Integer},
         ProcParam{"P_DATA", BoundParam::Dir::In, ColumnType::DateTime},
         ProcParam{"P_ITENS", BoundParam::Dir::In, ColumnType::Integer, Variant(3)}},
        {ColumnInfo{"CODIGO", ColumnType::Integer, 0, 10, 0}, ColumnInfo{"DESCRICAO", ColumnType::String, 40},
         ColumnInfo{"PRECO", ColumnType::Float, 0, 15, 2}, ColumnInfo{"VIGENCIA", ColumnType::DateTime}},
        [this](sqlite3*, const std::vector<Variant>& a) {
          calls.push_back(a);
          if (a[0].isNull()) throw EDatabaseError("ORA-20010: Empresa não informada", 20010);
          std::vector<std::vector<Variant>> rows;
          for (int64_t n = 1; n <= a[2].toInt(); ++n)
            rows.push_back({Variant(n), Variant(QString("Item %1").arg(n)),
                            Variant(a[0].toInt() == 1 ? n * 1.25 : n * 2.0),
                            Variant::fromDateTime(a[1].toFloat() + static_cast<double>(n - 1))});
          return rows;
        });
  }
  std::vector<std::vector<Variant>> calls;

  // Rows as "a|b|c" texts.
  QStringList read(const QString& sql, const std::vector<std::pair<QString, Variant>>& params = {}) {
    TQuery q;
    q.SQL.Add(sql);
    for (const auto& [n, v] : params) q.ParamByName(n).SetValue(v);
    q.Open();
    QStringList out;
    for (; !q.Eof(); q.Next()) {
      QStringList cells;
      for (int c = 0; c < q.FieldCount(); ++c) cells << q.Fields(c).AsString();
      out << cells.join('|');
    }
    return out;
  }
};

TEST_F(ServerCallsTest, TableFunctionRowsAreTypedColumns) {
  TQuery q;
  q.SQL.Add("SELECT PPL.* FROM TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(1, :DATA)) PPL");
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
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0][2].toInt(), 3);  // the default of the parameter left out
}

TEST_F(ServerCallsTest, TableFunctionInExpressionsJoinsAndSubqueries) {
  // the columns keep their types through expressions, WHERE, ORDER BY and an inline view
  EXPECT_EQ(read("SELECT p.codigo, TO_CHAR(p.vigencia + 1, 'DD/MM/YYYY') d FROM "
                 "table(kolva_ven.pkg_tabela_preco.ppl_tabela_preco(2, DATE '2024-02-28', 4)) p "
                 "WHERE p.preco > 3 ORDER BY p.codigo DESC"),
            (QStringList{"4|03/03/2024", "3|02/03/2024", "2|01/03/2024"}));
  EXPECT_EQ(read("SELECT V.TOTAL FROM (SELECT SUM(P.PRECO) TOTAL, MAX(P.VIGENCIA) ULTIMA FROM "
                 "TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(1, SYSDATE)) P) V"),
            QStringList{"7,5"});
  // arguments from the rows of another table: one call per row
  calls.clear();
  EXPECT_EQ(read("SELECT T.ID, P.CODIGO, P.PRECO FROM KOLVA_FIN.T T, "
                 "TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(T.ID, T.DATA, T.ID)) P "
                 "WHERE T.ID <= 2 ORDER BY T.ID, P.CODIGO"),
            (QStringList{"1|1|1,25", "2|1|2", "2|2|4"}));
  EXPECT_EQ(calls.size(), 2u);
  // in a scalar subquery and under EXISTS
  EXPECT_EQ(read("SELECT T.ID FROM KOLVA_FIN.T T WHERE EXISTS (SELECT 1 FROM "
                 "TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(2, SYSDATE)) P WHERE P.PRECO * 5 = T.VALOR) "
                 "ORDER BY T.ID"),
            QStringList{"2"});
}

TEST_F(ServerCallsTest, TableFunctionNamedArgumentsAndErrors) {
  EXPECT_EQ(read("SELECT COUNT(*) FROM TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO("
                 "p_itens => 5, p_data => SYSDATE, p_empresa => :E))",
                 {{"E", Variant(1)}}),
            QStringList{"5"});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0][0].toInt(), 1);
  EXPECT_EQ(calls[0][2].toInt(), 5);

  struct Case {
    const char* sql;
    const char* error;
  };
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
    QString err = ErrorOf([&] { read(c.sql); });
    EXPECT_TRUE(err.contains(c.error)) << c.sql << " -> " << err.toStdString();
  }
  try {
    read("SELECT * FROM TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(NULL, SYSDATE))");
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.oraCode(), 20010);
  }
}

TEST_F(ServerCallsTest, TableFunctionReplacedAndInTheUsersSchema) {
  sqlite3* h = database.Handle();
  ColumnInfo n{"N", ColumnType::Integer, 0, 10, 0};
  db::server::RegisterTableFunction(h, "KOLVA.SEQUENCIA", {ProcParam{"P_ATE", BoundParam::Dir::In, ColumnType::Integer}},
                                    {n}, [](sqlite3*, const std::vector<Variant>& a) {
                                      std::vector<std::vector<Variant>> r;
                                      for (int64_t k = 1; k <= a[0].toInt(); ++k) r.push_back({Variant(k)});
                                      return r;
                                    });
  // an unqualified name is the session user's (KOLVA); a query already run sees the new registration
  EXPECT_EQ(read("SELECT SUM(N) FROM TABLE(SEQUENCIA(4))"), QStringList{"10"});
  db::server::RegisterTableFunction(h, "kolva.sequencia", {ProcParam{"P_ATE", BoundParam::Dir::In, ColumnType::Integer}},
                                    {n}, [](sqlite3*, const std::vector<Variant>& a) {
                                      return std::vector<std::vector<Variant>>{{Variant(a[0].toInt() * 100)}};
                                    });
  EXPECT_EQ(read("SELECT SUM(N) FROM TABLE(SEQUENCIA(4))"), QStringList{"400"});
  // other columns under the same name are refused, and the registration in force stays
  EXPECT_THROW(db::server::RegisterTableFunction(h, "KOLVA.SEQUENCIA", {}, {n, n}, nullptr), EDatabaseError);
  EXPECT_EQ(read("SELECT SUM(N) FROM TABLE(SEQUENCIA(4))"), QStringList{"400"});
}

TEST_F(ServerCallsTest, NamedArgumentsOfServerFunctions) {
  sqlite3* h = database.Handle();
  // P_A * 100 + P_B, P_B defaults to 7
  db::server::RegisterFunction(h, "KOLVA_FIN.PKG_CALC.COMPOE",
                               {ProcParam{"P_A", BoundParam::Dir::In, ColumnType::Integer},
                                ProcParam{"P_B", BoundParam::Dir::In, ColumnType::Integer, Variant(7)}},
                               ColumnType::Integer, [](sqlite3*, const std::vector<Variant>& a) {
                                 return Variant(a[0].toInt() * 100 + a[1].toInt());
                               });
  struct Case {
    const char* expr;
    const char* result;
  };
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
  db::server::RegisterFunction(h, "KOLVA_FIN.PKG_CALC.PADRAO",
                               {ProcParam{"P_A", BoundParam::Dir::In, ColumnType::Integer, Variant(3)}},
                               ColumnType::Integer, [](sqlite3*, const std::vector<Variant>& a) { return a[0]; });
  EXPECT_EQ(read("SELECT KOLVA_FIN.PKG_CALC.PADRAO, KOLVA_FIN.PKG_CALC.PADRAO(P_A => 4) FROM DUAL"),
            QStringList{"3|4"});
  EXPECT_TRUE(ErrorOf([&] { read("SELECT KOLVA_FIN.PKG_CALC.COMPOE(P_B => 1) FROM DUAL"); }).contains("PLS-306"));
  // in a block, a variable named as the parameter is still the parameter before "=>"
  db::ResultSet rs = database.engine().execute(
      "DECLARE p_a NUMBER := 4; p_b NUMBER := 1; v NUMBER; BEGIN "
      "v := KOLVA_FIN.PKG_CALC.COMPOE(p_b => p_a, p_a => p_b); "
      "SELECT KOLVA_FIN.PKG_CALC.COMPOE(p_a => p_a) + v INTO :R FROM DUAL; END;",
      {{"R", Variant(), BoundParam::Dir::Out}});
  ASSERT_EQ(rs.outParams.size(), 1u);
  EXPECT_EQ(rs.outParams[0].value.toInt(), 407 + 104);
  EXPECT_TRUE(ErrorOf([&] { read("SELECT NVL(P_X => 1, P_Y => 2) FROM DUAL"); }).contains("PLS-306"));
}

TEST_F(ServerCallsTest, NamedArgumentsOfProceduresInBlocks) {
  sqlite3* h = database.Handle();
  std::vector<std::vector<Variant>> got;
  // P_SEQUENCIAL in, P_VALOR in (default 0), P_SALDO out = P_VALOR * 2
  db::server::RegisterProcedure(h, "KOLVA_FIN.PKG_TITULO_RECEBER.BAIXA",
                                {ProcParam{"P_SEQUENCIAL_TITULO_RECEBER", BoundParam::Dir::In, ColumnType::Integer},
                                 ProcParam{"P_VALOR", BoundParam::Dir::In, ColumnType::Float, Variant(0)},
                                 ProcParam{"P_SALDO", BoundParam::Dir::Out, ColumnType::Float}},
                                [&](sqlite3*, std::vector<Variant>& a) {
                                  got.push_back(a);
                                  a[2] = Variant(a[1].toFloat() * 2);
                                });
  db::Engine& engine = database.engine();
  std::vector<BoundParam> binds{{"R1", Variant(), BoundParam::Dir::Out}, {"R2", Variant(), BoundParam::Dir::Out}};
  db::ResultSet rs = engine.execute(
      "DECLARE v_saldo NUMBER; BEGIN "
      "kolva_fin.pkg_titulo_receber.baixa(p_saldo => v_saldo, p_sequencial_titulo_receber => 1, p_valor => 2.5); "
      ":R1 := v_saldo; "
      "KOLVA_FIN.PKG_TITULO_RECEBER.BAIXA(2, P_SALDO => :R2); END;",
      binds);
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
  const Case cases[] = {
      {"BEGIN KOLVA_FIN.PKG_TITULO_RECEBER.BAIXA(P_OUTRO => 1); END;", "PLS-00306"},
      {"BEGIN KOLVA_FIN.PKG_TITULO_RECEBER.BAIXA(P_VALOR => 1); END;", "PLS-00306"},  // the key has no default
      {"BEGIN KOLVA_FIN.PKG_TITULO_RECEBER.BAIXA(P_VALOR => 1, 2); END;", "PLS-00312"},
      {"BEGIN KOLVA_FIN.PKG_TITULO_RECEBER.BAIXA(1, P_SEQUENCIAL_TITULO_RECEBER => 1); END;", "PLS-00703"},
      {"BEGIN KOLVA_FIN.PKG_NADA.P(P_X => 1); END;", "PLS-00201"},
  };
  for (const Case& c : cases) {
    QString err = ErrorOf([&] { engine.execute(c.block, {}); });
    EXPECT_TRUE(err.contains(c.error)) << c.block << " -> " << err.toStdString();
  }
  EXPECT_EQ(got.size(), 2u);  // none of them ran
}

}  // namespace

namespace {

TEST_F(ServerCallsTest, DatabaseLinkResolvesInItsOwnUserAndCanFail) {
  sqlite3* h = database.Handle();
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
       })
    exec(sql);
  std::vector<Variant> faturados;
  db::server::RegisterProcedure(h, "KOLVA.PKG_PEDIDO.FATURA@MASTER",
                                {ProcParam{"P_ID", BoundParam::Dir::In, ColumnType::Integer}},
                                [&](sqlite3*, std::vector<Variant>& a) { faturados.push_back(a[0]); });
  db::server::RegisterFunction(h, "KOLVA.F_ORIGEM@MASTER", 0, ColumnType::String,
                               [](sqlite3*, const std::vector<Variant>&) { return Variant(QString("master")); });
  // the session user is JOAO: unqualified names here are his, at the link the link's user's (KOLVA)
  db::server::SetSessionUser(h, "JOAO", 7);
  EXPECT_EQ(read("SELECT ORIGEM FROM PEDIDO"), QStringList{"local"});
  EXPECT_EQ(read("SELECT P.ORIGEM FROM PEDIDO@MASTER P WHERE P.ID = 1"), QStringList{"master kolva"});
  EXPECT_EQ(read("SELECT NOME FROM CLIENTE@MASTER"), QStringList{"publico"});  // then PUBLIC at that side
  EXPECT_EQ(read("SELECT SQ_PEDIDO.NEXTVAL@MASTER, F_ORIGEM@MASTER FROM DUAL"), QStringList{"50|master"});
  exec("BEGIN PKG_PEDIDO.FATURA@MASTER(3); END;");
  ASSERT_EQ(faturados.size(), 1u);
  EXPECT_EQ(faturados[0].toInt(), 3);
  // the link's user is a setting of the link
  db::server::SetDatabaseLinkUser(h, "master", "JOAO");
  EXPECT_EQ(read("SELECT ORIGEM FROM PEDIDO@MASTER"), QStringList{"master joao"});
  db::server::SetDatabaseLinkUser(h, "MASTER", "KOLVA");

  // a link without its connection description: every use fails, the local side goes on
  db::server::SetDatabaseLinkAvailable(h, "MASTER", false);
  for (const char* sql : {"SELECT ORIGEM FROM PEDIDO@MASTER", "SELECT ORIGEM FROM KOLVA.PEDIDO@MASTER",
                          "SELECT SQ_PEDIDO.NEXTVAL@MASTER FROM DUAL", "UPDATE KOLVA.PEDIDO@MASTER SET ORIGEM = 'x'",
                          "BEGIN PKG_PEDIDO.FATURA@MASTER(4); END;"}) {
    EXPECT_TRUE(ErrorOf([&] { exec(sql); }).startsWith("ORA-02019: connection description for remote database not found"))
        << sql;
  }
  EXPECT_EQ(faturados.size(), 1u);
  EXPECT_EQ(read("SELECT ORIGEM FROM PEDIDO"), QStringList{"local"});
  db::server::SetDatabaseLinkAvailable(h, "MASTER", true);
  EXPECT_EQ(read("SELECT ORIGEM FROM PEDIDO@MASTER"), QStringList{"master kolva"});
}

}  // namespace
