// The ERP database on a PostgreSQL server: built from the same scripts as the embedded one, it holds
// the same rows and views, and its triggers and packages give the same results for the same steps.
// Every case runs on both engines; the server's database is built once for the program and each
// case's writes are rolled back.
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

#include "erpdb/erpdb.h"
#include "erpdb/on_server.h"
#include "platform/db/pg/pg_engine.h"
#include "platform/db/engine.h"
#include "platform/db/held.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/pg_test_db.h"

namespace {

using erpdb::SessionOf;
using rtl::Variant;

kolvatest::PgTestDatabase* database = nullptr;
db::Engine* server = nullptr;
QString buildError;   // why the server's database could not be built (every case fails with it)
std::vector<std::pair<int, int>> buildSteps;   // what the first build told of its progress

class ErpOnServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (kolvatest::ServerUri().isEmpty()) return;
    try {
      // built by the owner role, used by a desk's login role
      database = new kolvatest::PgTestDatabase(kolvatest::Dono::Erp);
      erpdb::OpenServer(database->ownerUri(), true, [](int done, int total) { buildSteps.emplace_back(done, total); });
      server = erpdb::OpenServer(database->uri()).release();
    } catch (const rtl::EDatabaseError& e) {
      buildError = e.message();
    } catch (const std::exception& e) {
      buildError = QString::fromUtf8(e.what());
    }
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
    delete database;
    database = nullptr;
  }
  void SetUp() override {
    KOLVA_REQUIRE_POSTGRESQL();
    ASSERT_NE(server, nullptr) << buildError.toStdString();
    handle = erpdb::Open();
    embedded = db::AttachEngine(handle);
  }
  void TearDown() override {
    if (server && server->inTransaction()) server->rollback();
    embedded.reset();
    if (handle) erpdb::Close(handle);
  }

  // Runs the same steps on each engine (on the server inside a transaction that TearDown rolls back).
  void onBoth(const std::function<void(db::Engine&, const char*)>& steps) {
    steps(*embedded, "embedded");
    server->startTransaction();
    steps(*server, "server");
  }

  static Variant one(db::Engine& e, const QString& sql, const std::vector<db::BoundParam>& params = {}) {
    const auto rs = e.execute(sql, params);
    return rs.rows.empty() || rs.rows.front().empty() ? Variant() : rs.rows.front().front();
  }

  sqlite3* handle = nullptr;
  std::unique_ptr<db::Engine> embedded;
};

// The tables and views the embedded build made (the server's own work objects and the dictionary
// views, which list each engine's own objects, aside).
QStringList objectsOf(sqlite3* h) {
  QStringList out;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h,
                     "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') AND name LIKE '%.%' "
                     "AND instr(name, '.__') = 0 AND name <> 'KOLVA.ERPDB_SCRIPT' AND name NOT LIKE 'SYS.%' ORDER BY name",
                     -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    // "MASTER:KOLVA.X" is a table of the master database, reached as KOLVA.X@MASTER
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    out << (name.contains(':') ? name.section(':', 1) + '@' + name.section(':', 0, 0) : name);
  }
  sqlite3_finalize(st);
  return out;
}

// The first build tells its progress script by script, up to its total; a build with nothing to do
// tells nothing.
TEST_F(ErpOnServer, TheBuildTellsItsProgressAndARebuildNothing) {
  ASSERT_GT(buildSteps.size(), 10u);
  const int total = buildSteps.front().second;
  for (size_t i = 0; i < buildSteps.size(); ++i) {
    EXPECT_EQ(buildSteps[i].first, static_cast<int>(i) + 1);
    EXPECT_EQ(buildSteps[i].second, total);
  }
  EXPECT_EQ(buildSteps.back().first, total);
  int again = 0;
  erpdb::OpenServer(database->ownerUri(), true, [&](int, int) { ++again; });
  EXPECT_EQ(again, 0);
}

TEST_F(ErpOnServer, HoldsTheSameRowsInEveryTableAndViewAndABuildAgainAddsNothing) {
  const QStringList objects = objectsOf(handle);
  ASSERT_GT(objects.size(), 100);
  QStringList differ;
  for (const QString& name : objects) {
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + name;
    long long here = one(*embedded, sql).toInt(), there = -1;
    try {
      there = one(*server, sql).toInt();
    } catch (const rtl::EDatabaseError& e) {
      differ << name + ": " + e.message();
      continue;
    }
    if (here != there) differ << QStringLiteral("%1: %2 embedded, %3 on the server").arg(name).arg(here).arg(there);
  }
  EXPECT_TRUE(differ.isEmpty()) << differ.join('\n').toStdString();

  const long long scripts = one(*server, "SELECT COUNT(*) FROM KOLVA.ERPDB_SCRIPT").toInt();
  erpdb::BuildOnServer(*server);
  EXPECT_EQ(one(*server, "SELECT COUNT(*) FROM KOLVA.ERPDB_SCRIPT").toInt(), scripts);
  EXPECT_EQ(one(*server, "SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER").toInt(),
            one(*embedded, "SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER").toInt());
}

// A title follows its receipts: partly received stays open, fully received is settled on the day of
// its latest receipt by the session user, and with its receipts deleted it is open again, each
// deletion written to the cancellation history; a settled title refuses a further receipt.
TEST_F(ErpOnServer, ATitleIsSettledByItsReceiptsAndOpenAgainWithoutThem) {
  onBoth([](db::Engine& e, const char* where) {
    SCOPED_TRACE(where);
    const Variant titulo = one(e,
                               "SELECT MIN(SEQUENCIAL_TITULO_RECEBER) FROM KOLVA_FIN.TITULO_RECEBER T WHERE DATA_BAIXA IS NULL "
                               "AND VALOR > 100 AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.RECEBIMENTO_TITULO R "
                               "WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)");
    ASSERT_FALSE(titulo.isNull());
    const std::vector<db::BoundParam> k{{QStringLiteral("T"), titulo}};
    const double valor = one(e, "SELECT VALOR - NVL(ABATIMENTO, 0) - NVL(VALOR_RECEBIDO, 0) FROM KOLVA_FIN.TITULO_RECEBER "
                                "WHERE SEQUENCIAL_TITULO_RECEBER = :T", k).toFloat();
    const long long historico = one(e, "SELECT COUNT(*) FROM KOLVA_FIN.HISTORICO_CANCELAMENTO_LIQUIDA").toInt();
    const QString insert = QStringLiteral(
        "INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, "
        "VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, MOEDA_RECEBIMENTO) "
        "VALUES (:D, :T, 1, :V, :V, 0, 0, 0, 0, TRUNC(SYSDATE) - :D, 1)");
    e.execute(insert, {{QStringLiteral("T"), titulo}, {QStringLiteral("V"), Variant(100.0)}, {QStringLiteral("D"), Variant(5)}});
    const QString estado = QStringLiteral(
        "SELECT VALOR_RECEBIDO, NVL(TRUNC(SYSDATE) - TRUNC(DATA_BAIXA), -1), NVL(USUARIO_BAIXA, '-'), "
        "KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(SEQUENCIAL_TITULO_RECEBER) "
        "FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T");
    auto row = e.execute(estado, k).rows.at(0);
    EXPECT_DOUBLE_EQ(row[0].toFloat(), 100.0);
    EXPECT_EQ(row[1].toInt(), -1);
    EXPECT_NEAR(row[3].toFloat(), valor - 100.0, 0.001);

    e.execute(insert, {{QStringLiteral("T"), titulo}, {QStringLiteral("V"), Variant(valor - 100.0)}, {QStringLiteral("D"), Variant(2)}});
    row = e.execute(estado, k).rows.at(0);
    EXPECT_NEAR(row[0].toFloat(), valor, 0.001);
    EXPECT_EQ(row[1].toInt(), 2);
    EXPECT_EQ(row[2].toString(), one(e, "SELECT USER FROM DUAL").toString());
    EXPECT_DOUBLE_EQ(row[3].toFloat(), 0.0);
    EXPECT_EQ(one(e, "SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :T AND DATA_CRIACAO IS NOT NULL", k)
                  .toInt(), 2);
    // a settled title takes no further receipt (another desk settled it since this one read it)
    try {
      e.execute(insert, {{QStringLiteral("T"), titulo}, {QStringLiteral("V"), Variant(1.0)}, {QStringLiteral("D"), Variant(1)}});
      ADD_FAILURE() << "a second settlement was written";
    } catch (const rtl::EDatabaseError& x) {
      EXPECT_TRUE(x.message().contains(QStringLiteral("ORA-20090"))) << x.message().toStdString();
    }

    e.execute("DELETE FROM KOLVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :T", k);
    row = e.execute(estado, k).rows.at(0);
    EXPECT_DOUBLE_EQ(row[0].toFloat(), 0.0);
    EXPECT_EQ(row[1].toInt(), -1);
    EXPECT_EQ(one(e, "SELECT COUNT(*) FROM KOLVA_FIN.HISTORICO_CANCELAMENTO_LIQUIDA").toInt(), historico + 2);
  });
}

// A contract instalment gets its key and a title payable that follows its amortisation, and takes
// the open title with it when deleted.
TEST_F(ErpOnServer, AContractInstalmentKeepsItsTitlePayable) {
  onBoth([](db::Engine& e, const char* where) {
    SCOPED_TRACE(where);
    e.execute(QStringLiteral("INSERT INTO KOLVA_FIN.CONTRATO_PARCELAS (ID_CONTRATO, NUMERO_PARCELA, DATA_VENCIMENTO, VALOR_AMORTIZACAO, VALOR_JUROS, "
              "VALOR_PARCELA, LIQUIDACAO_AMORTIZACAO, LIQUIDACAO_JUROS) VALUES (7, '7', TRUNC(SYSDATE) + 30, 2500.555, 10.1, 2500, 0, 0)"), {});
    const auto rs = e.execute(QStringLiteral("SELECT P.ID_CONTRATO_PARCELAS, T.SEQUENCIAL_TITULO_PAGAR, T.VALOR, T.NUMERO_TITULO, T.ORIGEM, "
                              "TRUNC(T.DATA_VENCIMENTO) - TRUNC(SYSDATE) FROM KOLVA_FIN.CONTRATO_PARCELAS P, KOLVA_FIN.TITULO_PAGAR T "
                              "WHERE T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR AND P.ID_CONTRATO = 7 AND P.NUMERO_PARCELA = 7"), {});
    ASSERT_EQ(rs.rows.size(), 1u);
    const auto& r = rs.rows[0];
    EXPECT_FALSE(r[0].isNull());
    EXPECT_DOUBLE_EQ(r[2].toFloat(), 2500.56);
    EXPECT_TRUE(r[3].toString().endsWith(QStringLiteral("7-7"))) << r[3].toString().toStdString();
    EXPECT_EQ(r[4].toString(), QStringLiteral("T"));
    EXPECT_EQ(r[5].toInt(), 30);
    const std::vector<db::BoundParam> k{db::BoundParam{QStringLiteral("P"), Variant(r[0])}};
    const std::vector<db::BoundParam> t{db::BoundParam{QStringLiteral("T"), Variant(r[1])}};
    e.execute("UPDATE KOLVA_FIN.CONTRATO_PARCELAS SET VALOR_AMORTIZACAO = 3000 WHERE ID_CONTRATO_PARCELAS = :P", k);
    EXPECT_DOUBLE_EQ(one(e, "SELECT VALOR FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T", t).toFloat(), 3000.0);
    e.execute("DELETE FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO_PARCELAS = :P", k);
    EXPECT_EQ(one(e, "SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T", t).toInt(), 0);
  });
}

// An occurrence that changes its title applies the change (a due date in either layout, a rebate
// with a decimal comma, nothing for a complement that is no date) and takes it back when deleted.
TEST_F(ErpOnServer, AnOccurrenceChangesItsTitleAndDeletingItTakesTheChangeBack) {
  onBoth([](db::Engine& e, const char* where) {
    SCOPED_TRACE(where);
    const Variant titulo = one(e, "SELECT MIN(SEQUENCIAL_TITULO_PAGAR) FROM KOLVA_FIN.TITULO_PAGAR WHERE DATA_BAIXA IS NULL");
    const std::vector<db::BoundParam> k{{QStringLiteral("T"), titulo}};
    const QString estado = QStringLiteral(
        "SELECT TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY'), NVL(ABATIMENTO, 0) FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T");
    const auto antes = e.execute(estado, k).rows.at(0);
    struct Caso {
      int id;
      int ocorrencia;
      const char* complemento;
      const char* vencimento;   // nullptr: unchanged
      double abatimento;        // added
    };
    const Caso casos[] = {{900001, 1, "31/12/2031", "31/12/2031", 0},
                          {900002, 1, "01022032", "01/02/2032", 0},
                          {900003, 1, "31/02/2032", "01/02/2032", 0},
                          {900004, 4, "1.250,50", "01/02/2032", 1250.50}};
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.complemento);
      e.execute("INSERT INTO KOLVA_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR, DATA, "
                "USUARIO, COMPLEMENTO) VALUES (:I, :O, :T, SYSDATE, USER, :C)",
                {{QStringLiteral("I"), Variant(c.id)}, {QStringLiteral("O"), Variant(c.ocorrencia)}, {QStringLiteral("T"), titulo},
                 {QStringLiteral("C"), Variant(QString::fromUtf8(c.complemento))}});
      const auto agora = e.execute(estado, k).rows.at(0);
      EXPECT_EQ(agora[0].toString(), QString::fromUtf8(c.vencimento));
      EXPECT_NEAR(agora[1].toFloat(), antes[1].toFloat() + c.abatimento, 0.001);
    }
    e.execute(QStringLiteral("DELETE FROM KOLVA_FIN.HISTORICO_OCORRENCIA WHERE ID_HISTORICO_OCORRENCIA = 900004"), {});
    e.execute(QStringLiteral("DELETE FROM KOLVA_FIN.HISTORICO_OCORRENCIA WHERE ID_HISTORICO_OCORRENCIA = 900003"), {});
    e.execute(QStringLiteral("DELETE FROM KOLVA_FIN.HISTORICO_OCORRENCIA WHERE ID_HISTORICO_OCORRENCIA = 900002"), {});
    e.execute(QStringLiteral("DELETE FROM KOLVA_FIN.HISTORICO_OCORRENCIA WHERE ID_HISTORICO_OCORRENCIA = 900001"), {});
    const auto depois = e.execute(estado, k).rows.at(0);
    EXPECT_EQ(depois[0].toString(), antes[0].toString());
    EXPECT_NEAR(depois[1].toFloat(), antes[1].toFloat(), 0.001);
  });
}

// The value functions of the receivable package give, for every demo title, the same amounts on
// both engines: open, received, settled and cancelled with every receipt, and open, received,
// updated, fine and interest at base dates before and after the due dates.
TEST_F(ErpOnServer, TheReceivablePackageGivesTheSameAmountsOnBothEngines) {
  const QString sql = QStringLiteral(
      "SELECT SEQUENCIAL_TITULO_RECEBER, P.VALOR_ABERTO(SEQUENCIAL_TITULO_RECEBER), P.VALOR_RECEBIDO(SEQUENCIAL_TITULO_RECEBER), "
      "P.VALOR_LIQUIDADO(SEQUENCIAL_TITULO_RECEBER), P.VALOR_CANCELADO(SEQUENCIAL_TITULO_RECEBER), "
      "P.VALOR_ABERTO(SEQUENCIAL_TITULO_RECEBER, TRUNC(SYSDATE) + :D), P.VALOR_RECEBIDO(SEQUENCIAL_TITULO_RECEBER, TRUNC(SYSDATE) + :D), "
      "P.VALOR_ATUALIZADO(SEQUENCIAL_TITULO_RECEBER, TRUNC(SYSDATE) + :D), P.VALOR_MULTA(SEQUENCIAL_TITULO_RECEBER, TRUNC(SYSDATE) + :D), "
      "P.VALOR_MORA(SEQUENCIAL_TITULO_RECEBER, TRUNC(SYSDATE) + :D), KOLVA_FIN.VALOR_RECEBIDO(SEQUENCIAL_TITULO_RECEBER) "
      "FROM KOLVA_FIN.TITULO_RECEBER ORDER BY SEQUENCIAL_TITULO_RECEBER");
  QString packaged = sql;
  packaged.replace(QStringLiteral("P.VALOR_"), QStringLiteral("KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_"));
  int compared = 0;
  for (int dias : {-40, 0, 45}) {
    const std::vector<db::BoundParam> d{{QStringLiteral("D"), Variant(dias)}};
    const auto here = embedded->execute(packaged, d), there = server->execute(packaged, d);
    ASSERT_EQ(here.rows.size(), there.rows.size());
    ASSERT_GT(here.rows.size(), 10u);
    for (size_t i = 0; i < here.rows.size(); ++i)
      for (size_t c = 1; c < here.rows[i].size(); ++c) {
        EXPECT_NEAR(here.rows[i][c].toFloat(), there.rows[i][c].toFloat(), 0.001)
            << "title " << here.rows[i][0].toInt() << ", column " << c << ", base date today " << dias;
        ++compared;
      }
  }
  EXPECT_GT(compared, 300);
}

// The session's company and visible companies: set by the package's procedure or by the host, read
// by the package and by the view of permitted companies.
TEST_F(ErpOnServer, TheSessionsCompanyAndVisibleCompaniesOnTheServer) {
  EXPECT_EQ(one(*server, "SELECT KOLVA.PKG_KOLVA.GET_EMPRESA() FROM DUAL").toInt(), 1);
  // a package function without arguments may be called without parentheses, as the library does
  EXPECT_EQ(one(*server, "SELECT kolva.pkg_kolva.get_NO_UPDATE, KOLVA.PKG_KOLVA.Get_Empresa FROM DUAL").toInt(), 0);
  server->execute("BEGIN KOLVA.PKG_KOLVA.SET_EMPRESA(2); END;", {});
  EXPECT_EQ(one(*server, "SELECT KOLVA.PKG_KOLVA.GET_EMPRESA() FROM DUAL").toInt(), 2);
  erpdb::SetCompany(*server, Variant(1));
  EXPECT_EQ(one(*server, "SELECT KOLVA.PKG_KOLVA.GET_EMPRESA() FROM DUAL").toInt(), 1);
  erpdb::SetRights(*server, Variant(0), Variant(1), Variant(0));
  EXPECT_EQ(one(*server, "SELECT KOLVA.PKG_KOLVA.GET_NO_UPDATE() FROM DUAL").toInt(), 1);
  erpdb::SetRights(*server, Variant(0), Variant(0), Variant(0));

  const long long todas = one(*server, "SELECT COUNT(*) FROM KOLVA_FIS.EMPRESA").toInt();
  EXPECT_EQ(one(*server, "SELECT COUNT(*) FROM KOLVA.EMPRESAS_PERMITIDAS").toInt(), todas);
  erpdb::SetVisibleCompanies(*server, std::set<long long>{1});
  EXPECT_EQ(one(*server, "SELECT COUNT(*) FROM KOLVA.EMPRESAS_PERMITIDAS").toInt(), 1);
  EXPECT_EQ(one(*server, "SELECT KOLVA.PERMISSAO_EMPRESA(2) FROM DUAL").toInt(), 0);
  erpdb::SetVisibleCompanies(*server, std::set<long long>{});
  EXPECT_EQ(one(*server, "SELECT COUNT(*) FROM KOLVA.EMPRESAS_PERMITIDAS").toInt(), 0);
  erpdb::SetVisibleCompanies(*server, std::nullopt);
  EXPECT_EQ(one(*server, "SELECT COUNT(*) FROM KOLVA.EMPRESAS_PERMITIDAS").toInt(), todas);
}

// Compares every value of a statement's rows on both engines (numbers to the thousandth, the rest as
// text), for each set of binds.
void sameOnBoth(db::Engine& a, db::Engine& b, const QString& sql, const std::vector<std::vector<db::BoundParam>>& bindSets,
                size_t minRows) {
  for (const auto& binds : bindSets) {
    const auto here = a.execute(sql, binds), there = b.execute(sql, binds);
    ASSERT_EQ(here.rows.size(), there.rows.size());
    ASSERT_GE(here.rows.size(), minRows);
    for (size_t i = 0; i < here.rows.size(); ++i)
      for (size_t c = 0; c < here.rows[i].size(); ++c) {
        const Variant &x = here.rows[i][c], &y = there.rows[i][c];
        const bool number = x.type() == Variant::Type::Integer || x.type() == Variant::Type::Float;
        if (number && !y.isNull())
          EXPECT_NEAR(x.toFloat(), y.toFloat(), 0.001) << "row " << i << ", column " << c;
        else
          EXPECT_EQ(x.isNull() ? QStringLiteral("<null>") : x.toString(), y.isNull() ? QStringLiteral("<null>") : y.toString())
              << "row " << i << ", column " << c;
      }
  }
}

// The payable package's values for every demo title, at base dates before and after the due
// dates, in the title's and in the national currency; an index's value on those dates.
TEST_F(ErpOnServer, ThePayablePackageGivesTheSameAmountsOnBothEngines) {
  std::vector<std::vector<db::BoundParam>> dias;
  for (int d : {-60, 0, 45}) dias.push_back({db::BoundParam{QStringLiteral("D"), Variant(d)}});
  sameOnBoth(*embedded, *server,
             QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR, P.VALOR_ABERTO(SEQUENCIAL_TITULO_PAGAR), P.VALOR_PAGO(SEQUENCIAL_TITULO_PAGAR), "
                            "P.VALOR_ABERTO(SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE) + :D), "
                            "P.VALOR_ATUALIZADO(SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE) + :D), "
                            "P.VALOR_LIQUIDADO(SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE) + :D), "
                            "P.VALOR_LIQUIDADO(SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE) + :D, (SELECT MOEDA_NACIONAL FROM KOLVA.CONFIG_KOLVA)), "
                            "NVL(TRUNC(SYSDATE) - P.DATA_PAGAMENTO(SEQUENCIAL_TITULO_PAGAR), -1), "
                            "KOLVA_FIN.VALOR_INDICE(CODIGO_INDICE, TRUNC(SYSDATE) + :D) "
                            "FROM KOLVA_FIN.TITULO_PAGAR ORDER BY SEQUENCIAL_TITULO_PAGAR")
                 .replace(QStringLiteral("P.VALOR_"), QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_"))
                 .replace(QStringLiteral("P.DATA_"), QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.DATA_")),
             dias, 10);
  sameOnBoth(*embedded, *server,
             QStringLiteral("SELECT CODIGO_CONTA_CONTABIL, KOLVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CODIGO_CONTA_CONTABIL) "
                            "FROM KOLVA_FIS.CONTA_CONTABIL ORDER BY CODIGO_CONTA_CONTABIL"),
             {{}}, 2);
}

// The document texts and the error texts of the KOLVA packages, for a table of inputs.
TEST_F(ErpOnServer, DocumentAndErrorTextsAreTheSameOnBothEngines) {
  const char* documentos[][3] = {{"12.345.678/0001-95", "J", "SP"}, {"1234567000195", "J", "MG"}, {"123456789012345", "J", "PR"},
                                 {"123.456.789-09", "F", "SC"},     {"1234567890", "F", "RS"},   {"12345678X", "F", "RJ"},
                                 {"isento", "J", "SP"},             {"sem números", "F", "BA"},  {"110042490114", "J", "SP"},
                                 {"0623079040081", "J", "MG"},      {"1234567890", "J", "RS"},   {"123456789", "J", "SC"}};
  std::vector<std::vector<db::BoundParam>> docs;
  for (const auto& d : documentos)
    docs.push_back({db::BoundParam{QStringLiteral("X"), Variant(QString::fromUtf8(d[0]))},
                    db::BoundParam{QStringLiteral("T"), Variant(QString::fromUtf8(d[1]))},
                    db::BoundParam{QStringLiteral("U"), Variant(QString::fromUtf8(d[2]))}});
  sameOnBoth(*embedded, *server,
             QStringLiteral("SELECT KOLVA.SO_NUMERO(:X), KOLVA.FORMATA_CNPJ(:X), KOLVA.FORMATA_CPF(:X), "
                            "KOLVA.FORMATA_RG_INSCRICAO(:X, :T, :U) FROM DUAL"),
             docs, 1);
  EXPECT_EQ(one(*server, "SELECT KOLVA.FORMATA_CNPJ('1234567000195') FROM DUAL").toString(), QStringLiteral("01.234.567/0001-95"));

  const QString constraint = one(*embedded, "SELECT MIN(NOME_CONSTRAINT) FROM KOLVA.MENSAGEM_ERRO").toString();
  ASSERT_FALSE(constraint.isEmpty());
  const QString erros[] = {QStringLiteral("ORA-20005: Título já baixado.\nORA-06512: at line 3"),
                           QStringLiteral("ORA-00001: unique constraint (KOLVA_FIN.%1) violated").arg(constraint),
                           QStringLiteral("ORA-00001: unique constraint (KOLVA_FIN.SEM_TEXTO) violated"),
                           QStringLiteral("ORA-02292: integrity constraint (X.Y) violated - child record found"),
                           QStringLiteral("ORA-02291: integrity constraint (X.Y) violated - parent key not found"),
                           QStringLiteral("ORA-01400: cannot insert NULL into (\"KOLVA_FIN\".\"TITULO_PAGAR\".\"VALOR\")"),
                           QStringLiteral("ORA-01407: cannot update to NULL"),
                           QStringLiteral("ORA-12899: value too large for column"),
                           QStringLiteral("ORA-01722: invalid number"),
                           QStringLiteral("ORA-00054: resource busy"),
                           QStringLiteral("ORA-00942: table or view does not exist"),
                           QStringLiteral("  uma falha sem código  ")};
  std::vector<std::vector<db::BoundParam>> textos;
  for (const QString& e : erros) textos.push_back({db::BoundParam{QStringLiteral("E"), Variant(e)}});
  sameOnBoth(*embedded, *server, QStringLiteral("SELECT KOLVA.PKG_ERRO.MENSAGEM_ERRO(:E) FROM DUAL"), textos, 1);
}


// The message of the error a statement raises ("" when it runs).
QString errorOf(db::Engine& e, const QString& sql, const std::vector<db::BoundParam>& binds = {}) {
  try {
    e.execute(sql, binds);
  } catch (const rtl::EDatabaseError& x) {
    return x.message().section(QLatin1Char('\n'), 0, 0);
  }
  return QString();
}

db::BoundParam param(const char* name, const Variant& v) { return db::BoundParam{QString::fromLatin1(name), v}; }

// The reading functions of the receivable, collection and cheque packages, for every demo title,
// kind, account and cheque and for a table of inputs (the session user on a kind's list or not,
// separators and formats of a title number, the banks' widths of a beneficiary code, due dates on
// each day of a week).
TEST_F(ErpOnServer, TheReceivablePackagesReadTheSameOnBothEngines) {
  // a settlement kind restricted to another user, and one to the session's
  for (db::Engine* e : {embedded.get(), server}) {
    if (e == server) server->startTransaction();
    e->execute("INSERT INTO KOLVA_FIN.TIPO_BAIXA_USUARIO (CODIGO_TIPO_BAIXA, USUARIO) VALUES (1, 'OUTRO')", {});
    e->execute("INSERT INTO KOLVA_FIN.TIPO_BAIXA_USUARIO (CODIGO_TIPO_BAIXA, USUARIO) VALUES (2, 'kolva')", {});
    e->execute("INSERT INTO KOLVA_FIN.INSTRUCAO_COBRANCA_USUARIO (CODIGO_INSTRUCAO_COBRANCA, USUARIO) VALUES (2, 'OUTRO')", {});
  }
  const QString r = QStringLiteral("KOLVA_FIN.PKG_TITULO_RECEBER.");
  sameOnBoth(*embedded, *server,
             QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER, %1POSSUI_RETIRADA_BANCO(SEQUENCIAL_TITULO_RECEBER), "
                            "%1CODIGO_TRANSACAO(SEQUENCIAL_TITULO_RECEBER, 'N'), %1CODIGO_TRANSACAO(SEQUENCIAL_TITULO_RECEBER, 'V'), "
                            "KOLVA_FIN.DESCRICAO_TITULO_RECEBER(SEQUENCIAL_TITULO_RECEBER), KOLVA_FIN.PARCELA(SEQUENCIAL_TITULO_RECEBER), "
                            "KOLVA_FIN.CARTEIRA_ATUAL(SEQUENCIAL_TITULO_RECEBER), "
                            "KOLVA_FIN.VALOR_TITULO_LUCRO_PERDA(SEQUENCIAL_TITULO_RECEBER, TRUNC(SYSDATE)), "
                            "KOLVA_FIN.DESCRICAO_REPRESENTANTE(CODIGO_REPRESENTANTE), "
                            "KOLVA_FIN.PKG_CLIENTE.PEDIDOS_PENDENTES(CODIGO_CLIENTE, CODIGO_EMPRESA, NULL) "
                            "FROM KOLVA_FIN.TITULO_RECEBER ORDER BY SEQUENCIAL_TITULO_RECEBER")
                 .arg(r),
             {{}}, 10);
  sameOnBoth(*embedded, *server,
             QStringLiteral("SELECT B.CODIGO_TIPO_BAIXA, C.SEQUENCIAL_CONTA_CORRENTE, KOLVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(B.CODIGO_TIPO_BAIXA), "
                            "KOLVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_CONTA_CORRENTE(B.CODIGO_TIPO_BAIXA, C.SEQUENCIAL_CONTA_CORRENTE) "
                            "FROM KOLVA_FIN.TIPO_BAIXA B, KOLVA_FIN.CONTA_CORRENTE C ORDER BY 1, 2"),
             {{}}, 4);
  sameOnBoth(*embedded, *server,
             QStringLiteral("SELECT CODIGO_INSTRUCAO_COBRANCA, KOLVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(CODIGO_INSTRUCAO_COBRANCA), "
                            "KOLVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(NULL), KOLVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_CONTA_CORRENTE(1, NULL) "
                            "FROM KOLVA_FIN.INSTRUCAO_COBRANCA ORDER BY 1"),
             {{}}, 3);
  EXPECT_EQ(one(*server, "SELECT KOLVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(2) + 10 * KOLVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(1) FROM DUAL")
                .toInt(), 1);
  // instruction kinds the session may not give
  SessionOf(handle).deniedInstructions = {1, 3};
  erpdb::SetDeniedInstructions(*server, {1, 3});
  sameOnBoth(*embedded, *server,
             QStringLiteral("SELECT CODIGO_INSTRUCAO_COBRANCA, KOLVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(CODIGO_INSTRUCAO_COBRANCA) "
                            "FROM KOLVA_FIN.INSTRUCAO_COBRANCA ORDER BY 1"),
             {{}}, 3);
  EXPECT_EQ(one(*server, "SELECT KOLVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(3) FROM DUAL").toInt(), 0);
  erpdb::SetDeniedInstructions(*server, {});
  EXPECT_EQ(one(*server, "SELECT KOLVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(3) FROM DUAL").toInt(), 1);
  std::vector<std::vector<db::BoundParam>> dias;
  for (int d : {-10, 0, 26, 31, 50, 100}) dias.push_back({param("D", Variant(d))});
  sameOnBoth(*embedded, *server,
             QStringLiteral("SELECT SEQUENCIAL_CHEQUE_PRE, KOLVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(SEQUENCIAL_CHEQUE_PRE), "
                            "KOLVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(SEQUENCIAL_CHEQUE_PRE, TRUNC(SYSDATE) + :D), "
                            "TO_CHAR(KOLVA_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(1, TRUNC(SYSDATE) + :D + SEQUENCIAL_CHEQUE_PRE + 0.5), 'DD/MM/YYYY') "
                            "FROM KOLVA_FIN.CHEQUE_PRE UNION ALL SELECT -1, KOLVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(-1), 0, "
                            "TO_CHAR(KOLVA_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(1, NULL), 'DD/MM/YYYY') FROM DUAL ORDER BY 1"),
             dias, 5);

  struct Numero {
    Variant parcela;
    const char *separador, *formato;
  };
  const Numero numeros[] = {{Variant(3), "", ""},      {Variant(12), "/", "000"}, {Variant(7), "", "0"},
                            {Variant(123), "-", "00"}, {Variant(), "/", "00"},    {Variant(2), ".", ""}};
  std::vector<std::vector<db::BoundParam>> formatos;
  for (const Numero& n : numeros)
    formatos.push_back({param("P", n.parcela), param("S", Variant(QString::fromLatin1(n.separador))),
                        param("F", Variant(QString::fromLatin1(n.formato)))});
  sameOnBoth(*embedded, *server,
             QStringLiteral("SELECT CODIGO_EMPRESA, %1FORMATANUMEROTITULORECEBER(CODIGO_EMPRESA, ' NF123 ', :P, :S, :F) "
                            "FROM KOLVA_FIN.PARAMETROS UNION ALL SELECT -1, %1FORMATANUMEROTITULORECEBER(-1, 'NF9', :P, :S, :F) FROM DUAL "
                            "ORDER BY 1")
                 .arg(r),
             formatos, 2);
  const char* cedentes[][2] = {{"237", "12.345-6"}, {"341", "1234"}, {"756", "12345678"}, {"104", ""}, {"999", "0012"}, {"1", "9"}};
  std::vector<std::vector<db::BoundParam>> codigos;
  for (const auto& c : cedentes)
    codigos.push_back({param("B", Variant(static_cast<int64_t>(QString::fromLatin1(c[0]).toLongLong()))), param("C", Variant(QString::fromLatin1(c[1])))});
  sameOnBoth(*embedded, *server, QStringLiteral("SELECT KOLVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(:B, :C) FROM DUAL"), codigos, 1);
  EXPECT_EQ(one(*server, "SELECT KOLVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(341, '12-3') FROM DUAL").toString(), QStringLiteral("000123"));
}

// The writing procedures of the receivable packages on both engines: an our-number is given once,
// from the bank's or the account's counter; a complementary title takes the open value of its source,
// which the conversion settles, and undoing it opens the source again; deleting a cheque opens the
// titles it paid and is refused for one in custody; a credit-bureau item gets one slip title.
TEST_F(ErpOnServer, TheReceivableProceduresWriteTheSameOnBothEngines) {
  onBoth([](db::Engine& e, const char* where) {
    SCOPED_TRACE(where);
    const QString r = QStringLiteral("KOLVA_FIN.PKG_TITULO_RECEBER.");
    // our-number: the bank's counter or the account's, never below the account's first number
    const Variant titulo = one(e, "SELECT MIN(SEQUENCIAL_TITULO_RECEBER) FROM KOLVA_FIN.TITULO_RECEBER WHERE DATA_BAIXA IS NULL "
                                  "AND CODIGO_BANCO IS NOT NULL");
    ASSERT_FALSE(titulo.isNull());
    const std::vector<db::BoundParam> t{param("T", titulo)};
    const Variant banco = one(e, "SELECT CODIGO_BANCO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T", t);
    const Variant conta = one(e, "SELECT NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE) FROM KOLVA_FIN.TITULO_RECEBER T, "
                                 "KOLVA_FIN.BANCO B WHERE B.CODIGO_BANCO = T.CODIGO_BANCO AND T.SEQUENCIAL_TITULO_RECEBER = :T", t);
    struct Caso {
      const char* numeracao;
      int contador, inicio, esperado;
    };
    for (const Caso& c : {Caso{"B", 41, 1, 42}, Caso{"C", 7, 1, 8}, Caso{"C", 7, 500, 500}}) {
      SCOPED_TRACE(c.numeracao);
      e.execute("UPDATE KOLVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '.' WHERE SEQUENCIAL_TITULO_RECEBER = :T", t);
      e.execute("UPDATE KOLVA_FIN.BANCO SET TIPO_NUMERACAO_BOLETO = :N, NUMERO_BOLETO = :V WHERE CODIGO_BANCO = :B",
                {param("N", Variant(c.numeracao)), param("V", Variant(c.contador)), param("B", banco)});
      e.execute("UPDATE KOLVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = :V, NOSSO_NUMERO_INI = :I WHERE SEQUENCIAL_CONTA_CORRENTE = :C",
                {param("V", Variant(c.contador)), param("I", Variant(c.inicio)), param("C", conta)});
      e.execute("BEGIN " + r + "GERANOSSONUMERO(:T); " + r + "GERANOSSONUMERO(:T); END;", t);
      EXPECT_EQ(one(e, "SELECT NUMERO_TITULO_BANCO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T", t).toString(),
                QString::number(c.esperado));
      const QString contador = c.numeracao[0] == 'B' ? QStringLiteral("SELECT NUMERO_BOLETO FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO = :B")
                                                     : QStringLiteral("SELECT NUMERO_BOLETO FROM KOLVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :B");
      EXPECT_EQ(one(e, contador, {param("B", c.numeracao[0] == 'B' ? banco : conta)}).toInt(), c.esperado);
    }
    EXPECT_EQ(errorOf(e, "BEGIN " + r + "GERANOSSONUMERO(-5); END;"), QStringLiteral("ORA-20001: Título a receber -5 não encontrado."));

    // a complementary title for the open value; the conversion settles the source; undone, it is open again
    const double aberto = one(e, "SELECT " + r + "VALOR_ABERTO(:T, TRUNC(SYSDATE)) FROM DUAL", t).toFloat();
    ASSERT_GT(aberto, 0);
    const long long titulos = one(e, "SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER").toInt();
    e.execute("BEGIN " + r + "GERA_TITULO_COMPLEMENTAR(:T, 'COMPL-1', NULL, NULL, NULL, NULL, TRUNC(SYSDATE) + 10, 'C', 'VA'); END;", t);
    const auto novo = e.execute("SELECT N.VALOR, N.ORIGEM, TRUNC(N.DATA_VENCIMENTO) - TRUNC(SYSDATE), N.NUMERO_TITULO_BANCO, "
                                "NVL(TRUNC(SYSDATE) - TRUNC(O.DATA_BAIXA), -1), " + r + "VALOR_ABERTO(O.SEQUENCIAL_TITULO_RECEBER) "
                                "FROM KOLVA_FIN.TITULO_RECEBER N, KOLVA_FIN.TITULO_RECEBER O "
                                "WHERE N.NUMERO_TITULO = 'COMPL-1' AND O.SEQUENCIAL_TITULO_RECEBER = :T", t).rows;
    ASSERT_EQ(novo.size(), 1u);
    EXPECT_NEAR(novo[0][0].toFloat(), aberto, 0.001);
    EXPECT_EQ(novo[0][1].toString(), QStringLiteral("O"));
    EXPECT_EQ(novo[0][2].toInt(), 10);
    EXPECT_EQ(novo[0][3].toString(), QStringLiteral("."));
    EXPECT_EQ(novo[0][4].toInt(), 0);
    EXPECT_DOUBLE_EQ(novo[0][5].toFloat(), 0.0);
    EXPECT_EQ(errorOf(e, "BEGIN " + r + "GERA_TITULO_COMPLEMENTAR(:T, 'COMPL-2', NULL, NULL, NULL, NULL, NULL, 'C', 'VA'); END;", t),
              QStringLiteral("ORA-20001: O título %1 já está liquidado.").arg(titulo.toString()));
    e.execute("BEGIN " + r + "EXCLUI_TITULO_COMPLEMENTAR(:T); END;", t);
    EXPECT_EQ(one(e, "SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER").toInt(), titulos);
    EXPECT_NEAR(one(e, "SELECT " + r + "VALOR_ABERTO(:T, TRUNC(SYSDATE)) FROM DUAL", t).toFloat(), aberto, 0.001);

    // a cheque that paid a title: deleted, the title is open again; one in custody stays
    const Variant pago = one(e, "SELECT MIN(R.SEQUENCIAL_TITULO_RECEBER) FROM KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE R, "
                                "KOLVA_FIN.LINK_RECEBIMENTO_CHEQUE L WHERE L.ID_RECEBIMENTO_TITULO_CHEQUE = R.ID_RECEBIMENTO_TITULO_CHEQUE "
                                "AND L.SEQUENCIAL_CHEQUE_PRE = 20");
    ASSERT_FALSE(pago.isNull());
    const std::vector<db::BoundParam> p{param("T", pago)};
    const double antes = one(e, "SELECT " + r + "VALOR_ABERTO(:T) FROM DUAL", p).toFloat();
    e.execute("BEGIN KOLVA_FIN.PKG_CHEQUE_PRE.EXCLUIR(20); END;", {});
    EXPECT_NEAR(one(e, "SELECT " + r + "VALOR_ABERTO(:T) FROM DUAL", p).toFloat(), antes + 600, 0.001);
    EXPECT_EQ(one(e, "SELECT COUNT(*) FROM KOLVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 20").toInt(), 0);
    EXPECT_EQ(errorOf(e, "BEGIN KOLVA_FIN.PKG_CHEQUE_PRE.EXCLUIR(1); END;"),
              QStringLiteral("ORA-20001: O cheque 1 está em custódia e não pode ser excluído."));
    EXPECT_EQ(one(e, "SELECT COUNT(*) FROM KOLVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 1").toInt(), 1);

    // a cheque receipt cancelled on its own takes its links to the cheques with it
    const Variant recibo = one(e, "SELECT MIN(L.ID_RECEBIMENTO_TITULO_CHEQUE) FROM KOLVA_FIN.LINK_RECEBIMENTO_CHEQUE L");
    ASSERT_FALSE(recibo.isNull());
    e.execute("DELETE FROM KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE WHERE ID_RECEBIMENTO_TITULO_CHEQUE = :R", {param("R", recibo)});
    EXPECT_EQ(one(e, "SELECT COUNT(*) FROM KOLVA_FIN.LINK_RECEBIMENTO_CHEQUE WHERE ID_RECEBIMENTO_TITULO_CHEQUE = :R", {param("R", recibo)})
                  .toInt(), 0);

    // a credit-bureau item's slip title, made once
    e.execute("INSERT INTO KOLVA_FIN.SERASA_PEFIN_ITEM (ID_SERASA_PEFIN_ITEM, CODIGO_EMPRESA, CODIGO_CLIENTE, DATA_VENCIMENTO, VALOR_BOLETO) "
              "VALUES (9001, 1, 1, TRUNC(SYSDATE) + 5, 321.45)", {});
    const Variant boleto = one(e, "SELECT KOLVA_FIN.PKG_SERASA_PEFIN_ITEM.GERA_BOLETO_PEFIN(9001) FROM DUAL");
    ASSERT_FALSE(boleto.isNull());
    EXPECT_EQ(one(e, "SELECT KOLVA_FIN.PKG_SERASA_PEFIN_ITEM.GERA_BOLETO_PEFIN(9001) FROM DUAL").toInt(), boleto.toInt());
    const auto b = e.execute("SELECT NUMERO_TITULO, VALOR, ORIGEM, TRUNC(DATA_EMISSAO) - TRUNC(SYSDATE) FROM KOLVA_FIN.TITULO_RECEBER "
                             "WHERE SEQUENCIAL_TITULO_RECEBER = :B", {param("B", boleto)}).rows;
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0][0].toString(), QStringLiteral("PEFIN-9001"));
    EXPECT_DOUBLE_EQ(b[0][1].toFloat(), 321.45);
    EXPECT_EQ(b[0][2].toString(), QStringLiteral("D"));
    EXPECT_EQ(b[0][3].toInt(), 0);
    EXPECT_EQ(errorOf(e, "SELECT KOLVA_FIN.PKG_SERASA_PEFIN_ITEM.GERA_BOLETO_PEFIN(9002) FROM DUAL"),
              QStringLiteral("ORA-20001: Item 9002 da negativação não encontrado."));
  });
}

// The reading functions of the payable, materials and cost packages for every demo title, supplier,
// commitment, occurrence and invoice: the receipt texts over the key list of the titles (with and
// without a payment day), who a title pays, a supplier's state, a commitment's ledger account, the
// right to an occurrence, the orders of an invoice and what was paid counting by a base date.
TEST_F(ErpOnServer, ThePayablePackagesReadTheSameOnBothEngines) {
  for (db::Engine* e : {embedded.get(), server}) {
    if (e == server) server->startTransaction();
    e->execute("DELETE FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 0", {});
    e->execute("INSERT INTO KOLVA.CLAUSULA_IN (CHAVE, NUMERO) SELECT 0, SEQUENCIAL_TITULO_PAGAR FROM KOLVA_FIN.TITULO_PAGAR", {});
  }
  const QString p = QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.");
  std::vector<std::vector<db::BoundParam>> dias;
  for (int d : {-30, 0, -3}) dias.push_back({param("D", Variant(d))});
  sameOnBoth(*embedded, *server,
             QStringLiteral("SELECT F.CODIGO_FORNECEDOR, %1CONCATENA_NUMERO_TITULO(F.CODIGO_FORNECEDOR, TRUNC(SYSDATE) + :D), "
                            "%1CONCATENA_DATA_EMISSAO(F.CODIGO_FORNECEDOR, TRUNC(SYSDATE) + :D), "
                            "%1CONCATENA_DATA_VENCIMENTO(F.CODIGO_FORNECEDOR, TRUNC(SYSDATE) + :D), "
                            "%1CONCATENA_OBS_TITULO_RECIBO(F.CODIGO_FORNECEDOR, TRUNC(SYSDATE) + :D), "
                            "%1CONCATENA_NUMERO_TITULO(F.CODIGO_FORNECEDOR, NULL), %1CONCATENA_DATA_VENCIMENTO(F.CODIGO_FORNECEDOR, NULL), "
                            "KOLVA_MAT.SITUACAO_FORNECEDOR(F.CODIGO_FORNECEDOR) FROM KOLVA_MAT.FORNECEDOR F "
                            "UNION ALL SELECT -1, NULL, NULL, NULL, NULL, NULL, NULL, KOLVA_MAT.SITUACAO_FORNECEDOR(-1) FROM DUAL ORDER BY 1")
                 .arg(p),
             dias, 3);
  EXPECT_FALSE(one(*server, "SELECT MAX(" + p + "CONCATENA_NUMERO_TITULO(CODIGO_FORNECEDOR, NULL)) FROM KOLVA_MAT.FORNECEDOR").isNull());
  sameOnBoth(*embedded, *server,
             QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR, KOLVA_FIN.DESCRICAO_TITULO(SEQUENCIAL_TITULO_PAGAR), "
                            "%1VALOR_PAGO(SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE) + :D), %1VALOR_PAGO(SEQUENCIAL_TITULO_PAGAR, NULL), "
                            "KOLVA_FIN.PROCURA_CONTA_EMPENHO(CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO), "
                            "KOLVA_FIN.PROCURA_CONTA_EMPENHO(CODIGO_EMPENHO, CODIGO_EMPRESA, NULL) "
                            "FROM KOLVA_FIN.TITULO_PAGAR ORDER BY 1")
                 .arg(p),
             dias, 10);
  sameOnBoth(*embedded, *server,
             QStringLiteral("SELECT E.CODIGO_EMPENHO, M.CODIGO_EMPRESA, O.CODIGO_OBJETO_CUSTO, "
                            "KOLVA_FIN.PROCURA_CONTA_EMPENHO(E.CODIGO_EMPENHO, M.CODIGO_EMPRESA, O.CODIGO_OBJETO_CUSTO) "
                            "FROM KOLVA_GER.EMPENHO E, KOLVA_FIS.EMPRESA M, KOLVA_GER.OBJETO_CUSTO O ORDER BY 1, 2, 3"),
             {{}}, 4);
  sameOnBoth(*embedded, *server,
             QStringLiteral("SELECT ID_OCORRENCIA_PAGAR, KOLVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(ID_OCORRENCIA_PAGAR) "
                            "FROM KOLVA_FIN.OCORRENCIA_PAGAR UNION ALL SELECT -1, KOLVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(-1) FROM DUAL "
                            "ORDER BY 1"),
             {{}}, 3);
  sameOnBoth(*embedded, *server,
             QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA, KOLVA_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA(SEQUENCIAL_NOTA_ENTRADA) "
                            "FROM KOLVA_MAT.NOTA_ENTRADA ORDER BY 1"),
             {{}}, 2);
}

// The cost lines of a title payable from an invoice's cost lines or a cost-sharing table's items:
// in proportion to the title's value, in cents, the last line taking the remainder; refused for an
// unknown title and for a table without items, leaving the lines as they were.
TEST_F(ErpOnServer, TheCostLinesOfATitlePayableAreReplacedTheSameOnBothEngines) {
  onBoth([](db::Engine& e, const char* where) {
    SCOPED_TRACE(where);
    const Variant titulo = one(e, "SELECT MIN(SEQUENCIAL_TITULO_PAGAR) FROM KOLVA_FIN.TITULO_PAGAR WHERE DATA_BAIXA IS NULL");
    const std::vector<db::BoundParam> t{param("T", titulo)};
    e.execute("UPDATE KOLVA_FIN.TITULO_PAGAR SET VALOR = 1000.01 WHERE SEQUENCIAL_TITULO_PAGAR = :T", t);
    const QString linhas = QStringLiteral(
        "SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, ID_HISTORICO, VALOR, NVL(ORIGEM, '-') FROM KOLVA_FIN.CUSTO_TITULO_PAGAR "
        "WHERE SEQUENCIAL_TITULO_PAGAR = :T ORDER BY ID_CUSTO_TITULO_PAGAR");
    // invoice 3000: 6000 and 3000, two thirds and one third
    e.execute("BEGIN KOLVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(3000, :T, NULL); END;", t);
    auto rs = e.execute(linhas, t).rows;
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_DOUBLE_EQ(rs[0][3].toFloat(), 666.67);
    EXPECT_DOUBLE_EQ(rs[1][3].toFloat(), 333.34);
    EXPECT_EQ(rs[0][1].toInt(), 4);
    EXPECT_EQ(rs[1][1].toInt(), 5);
    EXPECT_EQ(rs[1][4].toString(), QStringLiteral("M"));
    // a table's items take their percentages
    const auto itens = e.execute("SELECT PERCENTUAL FROM KOLVA_GER.TABELA_RATEIO_ITEM WHERE ID_TABELA_RATEIO = 1 ORDER BY ID_TABELA_RATEIO_ITEM", {}).rows;
    ASSERT_GE(itens.size(), 2u);
    e.execute("BEGIN KOLVA_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR(1, :T); END;", t);
    rs = e.execute(linhas, t).rows;
    ASSERT_EQ(rs.size(), itens.size());
    double soma = 0, pesos = 0;
    for (const auto& i : itens) pesos += i[0].toFloat();
    for (size_t k = 0; k < rs.size(); ++k) {
      soma += rs[k][3].toFloat();
      if (k + 1 < rs.size()) {
        EXPECT_NEAR(rs[k][3].toFloat(), 1000.01 * itens[k][0].toFloat() / pesos, 0.005);
      }
      EXPECT_EQ(rs[k][4].toString(), QStringLiteral("-"));
    }
    EXPECT_NEAR(soma, 1000.01, 1e-6);
    // refusals leave the lines as they were
    e.execute("INSERT INTO KOLVA_GER.TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO, CODIGO_EMPRESA, ATIVO) VALUES (99, 'VAZIA', 1, 1)", {});
    EXPECT_EQ(errorOf(e, "BEGIN KOLVA_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR(99, :T); END;", t),
              QStringLiteral("ORA-20002: Tabela de rateio 99 sem itens."));
    EXPECT_EQ(errorOf(e, "BEGIN KOLVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(3000, -7, NULL); END;"),
              QStringLiteral("ORA-20001: Título a pagar não encontrado."));
    EXPECT_EQ(e.execute(linhas, t).rows.size(), itens.size());
  });
}

// The sales packages on both engines: a return and its products (added to earlier returns of the
// product), its instruction, and the same refusals with the same texts; the packed boxes setting
// their item's quantities and moving their reception checks; the replication switch; the prices of
// a table; the invoices of an order; the accounting inconsistencies kept until written or dropped.
TEST_F(ErpOnServer, TheSalesPackagesGiveTheSameOnBothEngines) {
  std::vector<QStringList> recusas;
  onBoth([&](db::Engine& e, const char* where) {
    SCOPED_TRACE(where);
    std::vector<db::BoundParam> saida{db::BoundParam{QStringLiteral("ID"), Variant(), db::BoundParam::Dir::Out}};
    const auto rs = e.execute("BEGIN KOLVA_VEN.PKG_DEVOLUCAO_PEDIDO.INCLUI_DEVOLUCAO(5002, NULL, 1, 'R', NULL, :ID); END;", saida);
    ASSERT_EQ(rs.outParams.size(), 1u);
    const Variant id = rs.outParams[0].value;
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(one(e, "SELECT TIPO_DEVOLUCAO || USUARIO FROM KOLVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = :ID", {param("ID", id)})
                  .toString(), QStringLiteral("RKOLVA"));
    const QString item = QStringLiteral("BEGIN kolva_ven.pkg_devolucao_pedido.atualiza_pedido(:ID, 5002, 1, :PRODUTO, :TIPO, :DESCONTO, :QTD, NULL); END;");
    auto produto = [&](int prod, const char* tipo, double desconto, double quantidade) {
      return std::vector<db::BoundParam>{param("ID", id), param("PRODUTO", Variant(prod)), param("TIPO", Variant(tipo)),
                                         param("DESCONTO", Variant(desconto)), param("QTD", Variant(quantidade))};
    };
    e.execute(item, produto(1, "R", 10.5, 1));
    e.execute(item, produto(1, "r", 4.25, 0.5));
    e.execute(item, produto(1, "Q", 2, 0));
    const auto it = e.execute("SELECT QUANTIDADE_DEVOLVIDA, DESCONTO, TIPO_DEVOLUCAO FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50021", {})
                        .rows.at(0);
    EXPECT_DOUBLE_EQ(it[0].toFloat(), 1.5);
    EXPECT_DOUBLE_EQ(it[1].toFloat(), 16.75);
    EXPECT_EQ(it[2].toString(), QStringLiteral("Q"));
    e.execute("BEGIN kolva_ven.pkg_devolucao_pedido.relaciona_instrucao(:ID, 77); kolva_ven.pkg_devolucao_pedido.relaciona_instrucao(0, 78); END;",
              {param("ID", id)});
    EXPECT_EQ(one(e, "SELECT SUM(SEQUENCIAL_INSTRUCAO_RECEBER) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO WHERE ID_DEVOLUCAO_PEDIDO IN (:ID, 0)",
                  {param("ID", id)}).toInt(), 77);
    const long long itens = one(e, "SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_ITEM").toInt();
    QStringList textos;
    for (const auto& binds : {produto(2, "D", 0, 1), produto(1, "X", 0, 1), produto(1, "D", -1, 1), produto(1, "D", 0, 0),
                              produto(1, "D", 0, 1000.25)})
      textos << errorOf(e, item, binds);
    textos << errorOf(e, item, {param("ID", Variant(-3)), param("PRODUTO", Variant(1)), param("TIPO", Variant("D")),
                                param("DESCONTO", Variant(0)), param("QTD", Variant(1))});
    for (const char* chamada : {"INCLUI_DEVOLUCAO(99999, NULL, 1, 'D', NULL, :ID)", "INCLUI_DEVOLUCAO(5002, NULL, 1, 'O', 0, :ID)",
                                "RELACIONA_INSTRUCAO(-3, 5); :ID := 0", "RELACIONA_INSTRUCAO(6001, NULL); :ID := 0"})
      textos << errorOf(e, QStringLiteral("BEGIN KOLVA_VEN.PKG_DEVOLUCAO_PEDIDO.%1; END;").arg(QLatin1String(chamada)), saida);
    for (const QString& t : textos) EXPECT_TRUE(t.startsWith(QLatin1String("ORA-201"))) << t.toStdString();
    EXPECT_EQ(one(e, "SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_ITEM").toInt(), itens);
    recusas.push_back(textos);

    // packed boxes: the item follows its boxes; a box's reception checks follow it
    const Variant caixa = one(e, "SELECT MIN(ID_ITEM_PEDIDO_LOTE) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE");
    const Variant doItem = one(e, "SELECT SEQUENCIAL_ITEM_PEDIDO FROM KOLVA_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = :B",
                               {param("B", caixa)});
    e.execute("UPDATE KOLVA_VEN.ITEM_PEDIDO SET QUANTIDADE_EXPEDIDO = 0, QUANTIDADE_PESO = 0 WHERE SEQUENCIAL_ITEM_PEDIDO = :I",
              {param("I", doItem)});
    e.execute("BEGIN KOLVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO(:I); END;", {param("I", doItem)});
    const auto soma = e.execute("SELECT SUM(NVL(QUANTIDADE, 1)), SUM(PESO) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO = :I",
                                {param("I", doItem)}).rows.at(0);
    const auto agora = e.execute("SELECT QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO, QUANTIDADE_FATURAR FROM KOLVA_VEN.ITEM_PEDIDO "
                                 "WHERE SEQUENCIAL_ITEM_PEDIDO = :I", {param("I", doItem)}).rows.at(0);
    EXPECT_DOUBLE_EQ(agora[0].toFloat(), soma[0].toFloat());
    EXPECT_NEAR(agora[1].toFloat(), soma[1].toFloat(), 1e-9);
    EXPECT_DOUBLE_EQ(agora[2].toFloat(), soma[0].toFloat());
    e.execute("INSERT INTO KOLVA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, SEQUENCIAL_PEDIDO, NUMERO_CAIXA) "
              "SELECT 9001, 5003, NUMERO_CAIXA FROM KOLVA_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = :B", {param("B", caixa)});
    e.execute("BEGIN KOLVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO(:B); END;", {param("B", caixa)});
    EXPECT_EQ(one(e, "SELECT C.SEQUENCIAL_PEDIDO - I.SEQUENCIAL_PEDIDO + 10 * (C.ID_ITEM_PEDIDO_LOTE - :B) FROM KOLVA_VEN.CONSISTENCIA_ITEM_RECEPCAO C, "
                     "KOLVA_VEN.ITEM_PEDIDO I WHERE C.ID_CONSISTENCIA_ITEM_RECEPCAO = 9001 AND I.SEQUENCIAL_ITEM_PEDIDO = :I",
                  {param("B", caixa), param("I", doItem)}).toInt(), 0);
    EXPECT_EQ(errorOf(e, "BEGIN KOLVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO(-4); END;"),
              QStringLiteral("ORA-20110: Caixa -4 não encontrada."));

    // the replication switch is a row while it is on
    e.execute("BEGIN KOLVA.PKG_RPL.ENABLE_REPLICATION_MODE; END;", {});
    EXPECT_EQ(one(e, "SELECT COUNT(*) FROM KOLVA.MODO_REPLICACAO WHERE USUARIO = USER").toInt(), 1);
    e.execute("BEGIN KOLVA.PKG_RPL.DISABLE_REPLICATION_MODE; END;", {});
    EXPECT_EQ(one(e, "SELECT COUNT(*) FROM KOLVA.MODO_REPLICACAO").toInt(), 0);
    // and at the master database, called from a block as the export of shipped products calls it
    e.execute("BEGIN KOLVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER; END;", {});
    EXPECT_EQ(one(e, "SELECT COUNT(*) FROM KOLVA.MODO_REPLICACAO@MASTER").toInt(), 1);
    EXPECT_EQ(one(e, "SELECT COUNT(*) FROM KOLVA.MODO_REPLICACAO").toInt(), 0);
    e.execute("BEGIN PKG_RPL.DISABLE_REPLICATION_MODE@MASTER; END;", {});
    EXPECT_EQ(one(e, "SELECT COUNT(*) FROM KOLVA.MODO_REPLICACAO@MASTER").toInt(), 0);

    // inconsistencies wait until written, or are dropped
    const long long gravadas = one(e, "SELECT COUNT(*) FROM KOLVA_FIS.INCONSISTENCIA_CONTABILIZACAO").toInt();
    const QString adiciona = QStringLiteral("KOLVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ADICIONA_INCONSISTENCIA(1, TRUNC(SYSDATE), :C, 'NF', '12', 'sem conta');");
    e.execute("BEGIN " + adiciona + " " + adiciona + " KOLVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA; "
              "KOLVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA; END;", {param("C", Variant("TR-1"))});
    EXPECT_EQ(one(e, "SELECT COUNT(*) FROM KOLVA_FIS.INCONSISTENCIA_CONTABILIZACAO").toInt(), gravadas + 2);
    e.execute("BEGIN " + adiciona + " KOLVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA; "
              "KOLVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA; END;", {param("C", Variant("TR-2"))});
    EXPECT_EQ(one(e, "SELECT COUNT(*) FROM KOLVA_FIS.INCONSISTENCIA_CONTABILIZACAO WHERE CHAVE = 'TR-2'").toInt(), 0);
  });
  ASSERT_EQ(recusas.size(), 2u);
  EXPECT_EQ(recusas[0].join('\n').toStdString(), recusas[1].join('\n').toStdString());

  sameOnBoth(*embedded, *server,
             QStringLiteral("SELECT P.SEQUENCIAL_PEDIDO, KOLVA_VEN.NOTAS_PEDIDO(P.SEQUENCIAL_PEDIDO), I.SEQUENCIAL_PRODUTO, "
                            "KOLVA_VEN.PKG_TABELA_PRECO.VALOR_UNITARIO_TABELA(T.SEQUENCIAL_TABELA_PRECO, I.SEQUENCIAL_PRODUTO, 0, 0, 0, 0), "
                            "KOLVA_MAT.COMPOSICAO_VIRTUAL(R.CODIGO_MATERIAL) FROM KOLVA_VEN.PEDIDO P, KOLVA_VEN.ITEM_PEDIDO I, "
                            "KOLVA_VEN.TABELA_PRECO T, KOLVA_VEN.PRODUTO R WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO "
                            "AND R.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO ORDER BY 1, 3, T.SEQUENCIAL_TABELA_PRECO"),
             {{}}, 4);
  sameOnBoth(*embedded, *server,
             QStringLiteral("SELECT CODIGO_MATERIAL, KOLVA_MAT.COMPOSICAO_VIRTUAL@MASTER(CODIGO_MATERIAL) FROM KOLVA_VEN.PRODUTO@MASTER ORDER BY 1"),
             {{}}, 1);
  std::vector<std::vector<db::BoundParam>> precos;
  for (int t : {10, 11, 12})
    for (int p : {1, 2, 4}) precos.push_back({param("T", Variant(t)), param("P", Variant(p))});
  // the table function read in TABLE(...) as the return's order typing reads it
  const QString ppl = QStringLiteral("SELECT PPL.* FROM TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(:T, :P, 1, 1, 2, SYSDATE, 0, 1, 1, "
                                     "NULL, NULL, 40)) PPL");
  size_t linhas = 0;
  for (const auto& binds : precos) {
    const auto here = embedded->execute(ppl, binds);
    const auto there = server->execute(ppl, binds);
    ASSERT_EQ(here.rows.size(), there.rows.size());
    linhas += here.rows.size();
    for (size_t i = 0; i < here.rows.size(); ++i) {
      ASSERT_EQ(here.rows[i].size(), there.rows[i].size());
      for (size_t c = 0; c < here.rows[i].size(); ++c)
        EXPECT_EQ(here.rows[i][c].isNull() ? QStringLiteral("<null>") : QString::number(here.rows[i][c].toFloat()),
                  there.rows[i][c].isNull() ? QStringLiteral("<null>") : QString::number(there.rows[i][c].toFloat()))
            << "column " << c;
    }
  }
  EXPECT_GE(linhas, 3u);
}

const char* kPagamento =
    "INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, CODIGO_TIPO_BAIXA, DATA_PAGAMENTO, "
    "VALOR_BRUTO, VALOR_LIQUIDO, MOEDA_PAGAMENTO) VALUES (KOLVA_FIN.SQ_PAGAMENTO_TITULO.NEXTVAL, :T, 1, TRUNC(SYSDATE), :V, :V, :M)";

// A title payable of 1,000.00 in the national currency without payments, for the payment checks.
Variant tituloParaPagar(db::Engine& e) {
  const auto rs = e.execute(
      "SELECT MIN(SEQUENCIAL_TITULO_PAGAR) FROM KOLVA_FIN.TITULO_PAGAR T WHERE DATA_BAIXA IS NULL AND NOT EXISTS "
         "(SELECT 1 FROM KOLVA_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) AND NOT EXISTS "
         "(SELECT 1 FROM KOLVA_FIN.PAGAMENTO_FATURA F WHERE F.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)", {});
  const Variant titulo = rs.rows.at(0).at(0);
  e.execute("UPDATE KOLVA_FIN.TITULO_PAGAR SET VALOR = 1000, ABATIMENTO = 0, CODIGO_INDICE = 1 WHERE SEQUENCIAL_TITULO_PAGAR = :T",
            {param("T", titulo)});
  return titulo;
}

// A payment of a title payable is written only for what is still open in the title's currency: its
// direct and invoice payments less the reversals; a payment in another currency is not checked.
TEST_F(ErpOnServer, APaymentIsWrittenOnlyForWhatIsStillOpen) {
  onBoth([](db::Engine& e, const char* where) {
    SCOPED_TRACE(where);
    const Variant titulo = tituloParaPagar(e);
    ASSERT_FALSE(titulo.isNull());
    const QString fatura = QStringLiteral(
        "INSERT INTO KOLVA_FIN.PAGAMENTO_FATURA (SEQUENCIAL_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, "
        "VALOR_LIQUIDO) VALUES (KOLVA_FIN.SQ_PAGAMENTO_FATURA.NEXTVAL, :T, 1, TRUNC(SYSDATE), :V, :V)");
    struct Passo {
      const char* oque;
      double valor;
      int moeda;    // 0: the fatura table
      bool aceito;
    };
    const Passo passos[] = {{"direto", 600, 1, true},     {"fatura", 400.01, 0, false}, {"fatura", 400, 0, true},
                            {"direto", 0.01, 1, false},   {"outra moeda", 50, 2, true}, {"estorno", 100, 1, true},
                            {"direto", 100.01, 1, false}, {"direto", 100, 1, true},     {"fatura", 0.01, 0, false}};
    for (const Passo& p : passos) {
      SCOPED_TRACE(p.oque + std::string(" ") + std::to_string(p.valor));
      if (std::string(p.oque) == "estorno") {
        e.execute("INSERT INTO KOLVA_FIN.ESTORNO_PAGAMENTO (ID_ESTORNO_PAGAMENTO, DATA_ESTORNO) VALUES (9001, TRUNC(SYSDATE))", {});
        e.execute("INSERT INTO KOLVA_FIN.ESTORNO_PAGAMENTO_TITULO (ID_ESTORNO_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, VALOR_BRUTO, VALOR_LIQUIDO) "
                  "VALUES (9001, :T, :V, :V)", {param("T", titulo), param("V", Variant(p.valor))});
        continue;
      }
      const QString erro = p.moeda == 0 ? errorOf(e, fatura, {param("T", titulo), param("V", Variant(p.valor))})
                                        : errorOf(e, kPagamento, {param("T", titulo), param("V", Variant(p.valor)), param("M", Variant(p.moeda))});
      if (p.aceito)
        EXPECT_EQ(erro, QString());
      else
        EXPECT_TRUE(erro.startsWith(QStringLiteral("ORA-20091: Título a pagar já liquidado"))) << erro.toStdString();
    }
  });
}

// The value functions keep what they read for the later calls of a statement (a list asks for
// several values of each row): a value read again after this desk's own write, after another desk's
// commit or after a change of the configuration is the fresh one, never the one kept.
TEST_F(ErpOnServer, AValueReadAgainAfterAWriteOrAnotherDesksCommitIsTheFreshOne) {
  const Variant receber = one(*server,
                              "SELECT MIN(SEQUENCIAL_TITULO_RECEBER) FROM KOLVA_FIN.TITULO_RECEBER T WHERE DATA_BAIXA IS NULL "
                              "AND VALOR > 100 AND CODIGO_INDICE = 1 AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.RECEBIMENTO_TITULO R "
                              "WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)");
  ASSERT_FALSE(receber.isNull());
  const Variant pagar = one(*server,
                           "SELECT MIN(SEQUENCIAL_TITULO_PAGAR) FROM KOLVA_FIN.TITULO_PAGAR T WHERE DATA_BAIXA IS NULL AND CODIGO_INDICE = 1 "
                           "AND VALOR - NVL(ABATIMENTO, 0) > 100 AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.PAGAMENTO_TITULO P "
                           "WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)");
  ASSERT_FALSE(pagar.isNull());
  const Variant historico = one(*server, "SELECT NVL(MAX(ID_HISTORICO_CANCELAMENTO), 0) FROM KOLVA_FIN.HISTORICO_CANCELAMENTO_LIQUIDA");
  const std::vector<db::BoundParam> r{param("T", receber)}, p{param("T", pagar)};
  const QString valores = QStringLiteral(
      "SELECT KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:T), KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(:T), "
      "KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO(:T), KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:T) FROM DUAL");
  const QString aPagar = QStringLiteral(
      "SELECT KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(:T, TRUNC(SYSDATE)), KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(:T, TRUNC(SYSDATE), 1), "
      "KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(:T, TRUNC(SYSDATE)) FROM DUAL");
  const QString recebe = QStringLiteral(
      "INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, "
      "VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, MOEDA_RECEBIMENTO) "
      "VALUES (:M, :T, 1, :V, :V, 0, 0, 0, 0, TRUNC(SYSDATE), 1)");
  auto linha = [&](const QString& sql, const std::vector<db::BoundParam>& k) { return server->execute(sql, k).rows.at(0); };
  const auto antes = linha(valores, r);
  EXPECT_DOUBLE_EQ(antes[0].toFloat(), antes[3].toFloat());
  const double aberto = antes[0].toFloat(), aPagarAntes = linha(aPagar, p)[0].toFloat();
  ASSERT_GT(aberto, 100.0);

  // another desk receives 100.00 and pays 10.00, and commits
  auto outra = db::pg::OpenServerEngine(database->uri());
  outra->execute(recebe, {param("M", Variant(9101)), param("T", receber), param("V", Variant(100.0))});
  outra->execute(kPagamento, {param("T", pagar), param("V", Variant(10.0)), param("M", Variant(1))});
  auto depois = linha(valores, r);
  EXPECT_NEAR(depois[0].toFloat(), aberto - 100.0, 0.001);
  EXPECT_NEAR(depois[2].toFloat(), antes[2].toFloat() + 100.0, 0.001);
  EXPECT_NEAR(depois[3].toFloat(), aberto - 100.0, 0.001);
  auto pago = linha(aPagar, p);
  EXPECT_NEAR(pago[0].toFloat(), aPagarAntes - 10.0, 0.001);
  EXPECT_NEAR(pago[1].toFloat(), 10.0, 0.001);

  // this desk, in a transaction: read, receive 50.00 itself, read again
  server->startTransaction();
  EXPECT_NEAR(linha(valores, r)[0].toFloat(), aberto - 100.0, 0.001);
  server->execute(recebe, {param("M", Variant(9102)), param("T", receber), param("V", Variant(50.0))});
  depois = linha(valores, r);
  EXPECT_NEAR(depois[0].toFloat(), aberto - 150.0, 0.001);
  EXPECT_NEAR(depois[3].toFloat(), aberto - 150.0, 0.001);
  server->rollback();
  EXPECT_NEAR(linha(valores, r)[0].toFloat(), aberto - 100.0, 0.001);

  // a title another desk adds beside one just read (its neighbour by key: the values of both are
  // read together) and one that desk settles there: each is read with what was committed
  const int bloco = receber.toInt() / 32 * 32;
  int livre = -1;
  for (int k = bloco; k < bloco + 32 && livre < 0; ++k)
    if (one(*server, "SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :K", {param("K", Variant(k))})
            .toInt() == 0)
      livre = k;
  ASSERT_GE(livre, 0);
  const std::vector<db::BoundParam> novo{param("T", Variant(livre))};
  EXPECT_NEAR(linha(valores, r)[0].toFloat(), aberto - 100.0, 0.001);
  EXPECT_DOUBLE_EQ(linha(valores, novo)[0].toFloat(), 0.0);
  EXPECT_NEAR(linha(valores, r)[0].toFloat(), aberto - 100.0, 0.001);
  outra->execute("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
                 "CODIGO_CLIENTE, CODIGO_EMPENHO, SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, CODIGO_INDICE, DATA_EMISSAO, "
                 "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, VALOR_RECEBIDO, ORIGEM, MANUAL) "
                 "SELECT :T, 'VIZINHO', CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, CODIGO_EMPENHO, SEQUENCIAL_ESPECIE_TITULO, "
                 "ID_ESPECIE_COBRANCA, 1, TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, TRUNC(SYSDATE) + 30, 321.5, 0, 'D', 1 "
                 "FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :R",
                 {param("T", Variant(livre)), param("R", receber)});
  EXPECT_NEAR(linha(valores, r)[0].toFloat(), aberto - 100.0, 0.001);
  EXPECT_NEAR(linha(valores, novo)[0].toFloat(), 321.5, 0.001);
  outra->execute(recebe, {param("M", Variant(9103)), param("T", Variant(livre)), param("V", Variant(21.5))});
  EXPECT_NEAR(linha(valores, r)[0].toFloat(), aberto - 100.0, 0.001);
  EXPECT_NEAR(linha(valores, novo)[0].toFloat(), 300.0, 0.001);
  EXPECT_NEAR(linha(valores, novo)[2].toFloat(), 21.5, 0.001);
  outra->execute("DELETE FROM KOLVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :T", novo);
  outra->execute("DELETE FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T", novo);
  EXPECT_DOUBLE_EQ(linha(valores, novo)[0].toFloat(), 0.0);

  // the national currency another desk changes: the rate of the former one is read afresh
  const QString cotacao = QStringLiteral("SELECT KOLVA_FIN.VALOR_INDICE(1, TRUNC(SYSDATE)), KOLVA_FIN.VALOR_INDICE(1, TRUNC(SYSDATE)) FROM DUAL");
  EXPECT_DOUBLE_EQ(linha(cotacao, {})[1].toFloat(), 1.0);
  const Variant nacional = one(*outra, "SELECT MOEDA_NACIONAL FROM KOLVA.CONFIG_KOLVA");
  outra->execute("UPDATE KOLVA.CONFIG_KOLVA SET MOEDA_NACIONAL = 2", {});
  const auto mudou = linha(cotacao, {});
  outra->execute("UPDATE KOLVA.CONFIG_KOLVA SET MOEDA_NACIONAL = :M", {param("M", nacional)});
  EXPECT_NE(mudou[0], Variant(1.0));
  EXPECT_EQ(mudou[0], mudou[1]);
  EXPECT_DOUBLE_EQ(linha(cotacao, {})[0].toFloat(), 1.0);

  // a foreign currency's rate of the day, recorded by another desk and by this desk in its
  // transaction: the rate read again is the new one
  const QString dolar = QStringLiteral("SELECT KOLVA_FIN.VALOR_INDICE(2, TRUNC(SYSDATE)), KOLVA_FIN.VALOR_INDICE(2, TRUNC(SYSDATE)) FROM DUAL");
  const QString registra =
      QStringLiteral("INSERT INTO KOLVA_FIN.MOVIMENTO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, TRUNC(SYSDATE) + :H / 24, :V)");
  const auto dia = linha(dolar, {});
  EXPECT_EQ(dia[0], dia[1]);
  outra->execute(registra, {param("H", Variant(20)), param("V", Variant(9.8765))});
  auto agora = linha(dolar, {});
  EXPECT_DOUBLE_EQ(agora[0].toFloat(), 9.8765);
  EXPECT_DOUBLE_EQ(agora[1].toFloat(), 9.8765);
  server->startTransaction();
  EXPECT_DOUBLE_EQ(linha(dolar, {})[0].toFloat(), 9.8765);
  server->execute(registra, {param("H", Variant(22)), param("V", Variant(4.321))});
  agora = linha(dolar, {});
  EXPECT_DOUBLE_EQ(agora[0].toFloat(), 4.321);
  EXPECT_DOUBLE_EQ(agora[1].toFloat(), 4.321);
  server->rollback();
  outra->execute("DELETE FROM KOLVA_FIN.MOVIMENTO_INDICE WHERE CODIGO_INDICE = 2 AND DATA = TRUNC(SYSDATE) + 20 / 24", {});
  EXPECT_EQ(linha(dolar, {}), dia);

  outra->execute("DELETE FROM KOLVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :T", {param("T", receber)});
  outra->execute("DELETE FROM KOLVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = :T", {param("T", pagar)});
  outra->execute("DELETE FROM KOLVA_FIN.HISTORICO_CANCELAMENTO_LIQUIDA WHERE ID_HISTORICO_CANCELAMENTO > :H", {param("H", historico)});
  EXPECT_NEAR(linha(valores, r)[0].toFloat(), aberto, 0.001);
  EXPECT_NEAR(linha(aPagar, p)[0].toFloat(), aPagarAntes, 0.001);
}

// Two desks in two processes write one statement each at once: the first in a transaction it keeps
// open for `segura` ms (then commits), the second once the first has written, with a lock timeout of
// `espera` ms. Gives what the second desk was told ("" when it wrote).
QString duasMesas(const QString& sql, const std::vector<db::BoundParam>& primeira, const std::vector<db::BoundParam>& segunda,
                  int segura, int espera) {
  int pronto[2], sai[2];
  if (pipe(pronto) != 0 || pipe(sai) != 0) return QStringLiteral("pipe");
  const pid_t desk = fork();
  if (desk == 0) {
    int codigo = 0;
    try {
      auto outra = db::pg::OpenServerEngine(database->uri());
      outra->startTransaction();
      outra->execute(sql, primeira);
      (void)!write(pronto[1], "p", 1);
      pollfd f{sai[0], POLLIN, 0};
      poll(&f, 1, segura);
      outra->commit();
    } catch (...) {
      codigo = 1;
    }
    _exit(codigo);
  }
  char b = 0;
  QString erro = QStringLiteral("the first desk did not write");
  if (desk > 0 && read(pronto[0], &b, 1) == 1) {
    server->execute(QStringLiteral("SELECT set_config('lock_timeout', '%1', FALSE) FROM DUAL").arg(espera), {});
    erro = errorOf(*server, sql, segunda);
    server->execute("SELECT set_config('lock_timeout', '5000', FALSE) FROM DUAL", {});
    if (server->inTransaction()) server->rollback();
  }
  (void)!write(sai[1], "s", 1);
  int status = -1;
  if (desk > 0) waitpid(desk, &status, 0);
  for (int fd : {pronto[0], pronto[1], sai[0], sai[1]}) close(fd);
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) erro += QStringLiteral(" (the first desk failed)");
  return erro;
}

// Two desks pay one title payable, or receive one title receivable, at once. The second desk's check
// waits for the first desk's transaction and then sees its payment or receipt, so the title is never
// settled twice; with the first desk's transaction still open past the lock timeout, the second
// gets ORA-00054. Either way only the first desk's row is written.
TEST_F(ErpOnServer, ASecondDeskWaitsForTheFirstOnesSettlementAndIsRefused) {
  // the desks commit: what they change is put back at the end
  const auto antes = server->execute("SELECT SEQUENCIAL_TITULO_PAGAR, VALOR, ABATIMENTO, CODIGO_INDICE FROM KOLVA_FIN.TITULO_PAGAR "
                                     "WHERE SEQUENCIAL_TITULO_PAGAR = (SELECT MIN(SEQUENCIAL_TITULO_PAGAR) FROM KOLVA_FIN.TITULO_PAGAR "
                                     "WHERE DATA_BAIXA IS NULL)", {}).rows;
  const Variant pagar = tituloParaPagar(*server);
  ASSERT_EQ(antes.size(), 1u);
  ASSERT_EQ(antes[0][0].toInt(), pagar.toInt());
  const Variant receber = one(*server, "SELECT MIN(SEQUENCIAL_TITULO_RECEBER) FROM KOLVA_FIN.TITULO_RECEBER T WHERE DATA_BAIXA IS NULL "
                                       "AND VALOR > 100 AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.__RECEBIMENTOS R "
                                       "WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)");
  ASSERT_FALSE(receber.isNull());
  const Variant aberto = one(*server, "SELECT KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:T) FROM DUAL", {param("T", receber)});
  const Variant historico = one(*server, "SELECT NVL(MAX(ID_HISTORICO_CANCELAMENTO), 0) FROM KOLVA_FIN.HISTORICO_CANCELAMENTO_LIQUIDA");
  if (server->inTransaction()) server->commit();
  const QString recebimento = QStringLiteral(
      "INSERT INTO KOLVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, "
      "ACRESCIMO2, DESCONTO1, DESCONTO2, DATA) VALUES (:T, 3, :V, :V, 0, 0, 0, 0, TRUNC(SYSDATE))");
  struct Caso {
    const char* lado;
    int segura, espera;
    const char* erro;
  };
  for (const Caso& c : {Caso{"pagar", 600, 20000, "ORA-20091"}, Caso{"pagar", 20000, 300, "ORA-00054"},
                        Caso{"receber", 600, 20000, "ORA-20090"}, Caso{"receber", 20000, 300, "ORA-00054"}}) {
    SCOPED_TRACE(std::string(c.lado) + " " + c.erro);
    const bool aPagar = std::string(c.lado) == "pagar";
    const Variant titulo = aPagar ? pagar : receber;
    const double total = aPagar ? 1000.0 : aberto.toFloat();
    const QString limpa = aPagar ? QStringLiteral("DELETE FROM KOLVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = :T")
                                 : QStringLiteral("DELETE FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = :T");
    server->execute(limpa, {param("T", titulo)});
    if (server->inTransaction()) server->commit();
    const QString erro =
        aPagar ? duasMesas(kPagamento, {param("T", titulo), param("V", Variant(total)), param("M", Variant(1))},
                           {param("T", titulo), param("V", Variant(1.0)), param("M", Variant(1))}, c.segura, c.espera)
               : duasMesas(recebimento, {param("T", titulo), param("V", Variant(total))}, {param("T", titulo), param("V", Variant(1.0))},
                           c.segura, c.espera);
    EXPECT_TRUE(erro.startsWith(QLatin1String(c.erro))) << erro.toStdString();
    const QString soma = aPagar ? QStringLiteral("SELECT NVL(SUM(VALOR_BRUTO), 0) FROM KOLVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = :T")
                                : QStringLiteral("SELECT NVL(SUM(VALOR_BRUTO), 0) FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = :T");
    EXPECT_NEAR(one(*server, soma, {param("T", titulo)}).toFloat(), total, 1e-9);
    server->execute(limpa, {param("T", titulo)});
  }
  server->execute("UPDATE KOLVA_FIN.TITULO_PAGAR SET VALOR = :V, ABATIMENTO = :A, CODIGO_INDICE = :I WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                  {param("V", antes[0][1]), param("A", antes[0][2]), param("I", antes[0][3]), param("T", pagar)});
  server->execute("DELETE FROM KOLVA_FIN.HISTORICO_CANCELAMENTO_LIQUIDA WHERE ID_HISTORICO_CANCELAMENTO > :H", {param("H", historico)});
  if (server->inTransaction()) server->commit();
}

// Forms of the windows' statements that the server reads otherwise than the embedded engine,
// giving the same rows on both: a number trimmed as text, month and day names in the language a
// TO_CHAR names, a UNION ALL column that is NULL in its first two branches and a date after them, a
// subquery in a join's condition, and NULL binds the server cannot type by themselves (the row
// check before a write compares DECODE(:X, NULL, 0, :X) and TRUNC(:X) of values read as NULL).
TEST_F(ErpOnServer, TheWindowsStatementsReadTheSameOnBothEngines) {
  struct Caso {
    const char* sql;
    std::vector<std::vector<db::BoundParam>> binds;
    size_t linhas;
  };
  const Variant dia = Variant::fromDateTime(rtl::EncodeDate(2026, 3, 1));
  const std::vector<Caso> casos = {
      {"SELECT '(' || TRIM(CODIGO_BANCO) || ') ' || TRIM(NOME) FROM KOLVA_FIN.BANCO ORDER BY CODIGO_BANCO", {{}}, 5},
      {"SELECT TO_CHAR(DATA_VENCIMENTO, 'DD \"de\" MONTH \"de\" YYYY', 'NLS_DATE_LANGUAGE=PORTUGUESE'), "
       "TO_CHAR(DATA_VENCIMENTO, 'Day, dd Mon', 'NLS_DATE_LANGUAGE = PORTUGUESE'), "
       "TO_CHAR(DATA_VENCIMENTO, 'fmmonth', 'NLS_DATE_LANGUAGE=PORTUGUESE'), "
       "TO_CHAR(DATA_VENCIMENTO, 'Month DY', 'NLS_DATE_LANGUAGE=AMERICAN') "
       "FROM KOLVA_FIN.TITULO_PAGAR ORDER BY SEQUENCIAL_TITULO_PAGAR",
       {{}}, 20},
      {"SELECT NULL DATA_PAGAMENTO, NULL VALOR, 1 ORIGEM FROM DUAL UNION ALL SELECT NULL, NULL, 2 FROM DUAL "
       "UNION ALL SELECT T.DATA_VENCIMENTO, T.VALOR, 3 FROM KOLVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = 2003 "
       "UNION ALL SELECT NULL, NULL, 4 FROM DUAL ORDER BY 3",
       {{}}, 4},
      {"SELECT B.CODIGO_BANCO, A.CODIGO_AGENCIA FROM KOLVA_FIN.BANCO B LEFT OUTER JOIN KOLVA_FIN.AGENCIA A "
       "ON A.SEQUENCIAL_AGENCIA = (SELECT MIN(X.SEQUENCIAL_AGENCIA) FROM KOLVA_FIN.AGENCIA X WHERE X.CODIGO_BANCO = B.CODIGO_BANCO) "
       "ORDER BY B.CODIGO_BANCO",
       {{}}, 5},
      {"SELECT GREATEST(DECODE(VALOR, DECODE(:X, NULL, 0, :X), 1, 0), DECODE(VALOR, :X, 1, 0)), "
       "DECODE(DATA_VENCIMENTO, TRUNC(:DIA), 1, 0), TRUNC(:DIA) FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2003",
       {{param("X", Variant()), param("DIA", Variant())}, {param("X", Variant(5.5)), param("DIA", dia)}}, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sql);
    sameOnBoth(*embedded, *server, QString::fromUtf8(c.sql), c.binds, c.linhas);
  }
  // the session user's number: the embedded session's, the login role's on the server
  for (db::Engine* e : {embedded.get(), server}) EXPECT_GT(one(*e, "SELECT UID FROM DUAL").toInt(), 0);
}

// A held transaction (as the return wizard keeps one): the steps of a transaction run inside it and
// rolled back are gone, those committed inside it stay until the held one ends, which keeps or drops
// them all; a statement that fails inside it goes back alone; a block's COMMIT keeps its place in it,
// and a block's ROLLBACK takes back only what that block did so far.
TEST_F(ErpOnServer, AHeldTransactionKeepsOrDropsEveryStepOnBothEngines) {
  const QString conta = QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO BETWEEN 901 AND 906");
  const QString novo = QStringLiteral("INSERT INTO KOLVA_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (:B, 'TESTE')");
  for (db::Engine* e : {embedded.get(), server}) {
    SCOPED_TRACE(e == server ? "server" : "embedded");
    if (e->inTransaction()) e->rollback();
    for (const bool mantem : {false, true}) {
      db::HoldTransaction(*e);
      EXPECT_TRUE(db::Held(*e));
      EXPECT_FALSE(e->inTransaction());
      e->execute(novo, {param("B", Variant(901))});
      e->startTransaction();
      EXPECT_TRUE(e->inTransaction());
      e->execute(novo, {param("B", Variant(902))});
      e->rollback();
      EXPECT_FALSE(e->inTransaction());
      e->startTransaction();
      e->execute(novo, {param("B", Variant(903))});
      EXPECT_FALSE(errorOf(*e, novo, {param("B", Variant(903))}).isEmpty());   // the same key again
      e->commit();
      EXPECT_EQ(one(*e, conta).toInt(), 2);
      e->execute("BEGIN INSERT INTO KOLVA_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (904, 'TESTE'); COMMIT; END;", {});
      e->execute("BEGIN INSERT INTO KOLVA_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (905, 'TESTE'); ROLLBACK; "
                 "INSERT INTO KOLVA_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (906, 'TESTE'); END;", {});
      EXPECT_TRUE(db::Held(*e));
      EXPECT_FALSE(e->inTransaction());
      EXPECT_EQ(one(*e, "SELECT COUNT(*) FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO IN (904, 906)").toInt(), 2);
      EXPECT_EQ(one(*e, conta).toInt(), 4);
      EXPECT_THROW(db::HoldTransaction(*e), rtl::EDatabaseError);
      db::EndHeld(*e, mantem);
      EXPECT_FALSE(db::Held(*e));
      EXPECT_EQ(one(*e, conta).toInt(), mantem ? 4 : 0);
    }
    e->execute("DELETE FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO BETWEEN 901 AND 906", {});
    if (e->inTransaction()) e->commit();
    EXPECT_EQ(one(*e, conta).toInt(), 0);
  }
}

// A desk's login role does everything the module does on the books, and nothing that changes the
// schema, its triggers or its server code: every table of the ERP database refuses DROP, ALTER,
// TRUNCATE and DISABLE TRIGGER.
TEST_F(ErpOnServer, ADeskWritesTheBooksButNeverChangesTheirSchemaOrTriggers) {
  const auto tables = db::pg::QueryServer(
      *server, QStringLiteral("SELECT n.nspname || '.' || c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                              "ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'p') AND n.nspname NOT LIKE 'pg\\_%' "
                              "AND n.nspname <> 'information_schema' ORDER BY 1"));
  ASSERT_GT(tables.rows.size(), 50u);
  auto refused = [&](const QString& sql) {
    try {
      db::pg::RunServerScript(*server, sql);
    } catch (const rtl::EDatabaseError& x) {
      return x.oraCode() == 1031 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << sql.toStdString() << ": " << x.message().toStdString();
    }
    return ::testing::AssertionFailure() << sql.toStdString() << " was run";
  };
  bool seenGuard = false;
  for (const auto& row : tables.rows) {
    const QString table = QLatin1Char('"') + row.at(0).toString().replace(QLatin1Char('.'), QStringLiteral("\".\"")) + QLatin1Char('"');
    seenGuard = seenGuard || row.at(0).toString() == QLatin1String("kolva_fin.recebimento_fatura");
    for (const QString& sql : {"DROP TABLE " + table + " CASCADE", "ALTER TABLE " + table + " ADD COLUMN kolva_x integer",
                               "TRUNCATE " + table, "ALTER TABLE " + table + " DISABLE TRIGGER USER"})
      EXPECT_TRUE(refused(sql));
  }
  EXPECT_TRUE(seenGuard);
  // nor new objects in its schemas, nor other code in place of a package's
  EXPECT_TRUE(refused(QStringLiteral("CREATE TABLE kolva_fin.kolva_x (n integer)")));
  EXPECT_TRUE(refused(QStringLiteral("CREATE SCHEMA kolva_x")));
  EXPECT_TRUE(refused(QStringLiteral("CREATE OR REPLACE FUNCTION kolva$pkg_kolva.get_empresa() RETURNS numeric LANGUAGE sql AS 'SELECT 99'")));
  EXPECT_TRUE(refused(QStringLiteral("INSERT INTO kolva.erpdb_script (nome) VALUES ('x')")));
  // what the module does: its reads and writes, sequences and packages
  server->startTransaction();
  EXPECT_EQ(server->execute(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET OBSERVACAO = 'MESA' WHERE ROWNUM = 1"), {}).rowsAffected, 1);
  EXPECT_GT(server->execute(QStringLiteral("SELECT KOLVA_FIN.SQ_WORK_RECEBIMENTO.NEXTVAL FROM DUAL"), {}).rows.at(0).at(0).toInt(), 0);
  EXPECT_NO_THROW(server->execute(QStringLiteral("SELECT KOLVA.PKG_KOLVA.GET_EMPRESA FROM DUAL"), {}));
  EXPECT_NO_THROW(server->execute(QStringLiteral("DELETE FROM PUBLIC.WORK_RECEBIMENTO WHERE ID_LIQUIDACAO = -1"), {}));
  server->rollback();
}

// A login that is no member of kolva_user is told so, in the words the README gives; a desk's login
// on a database that nobody built yet is told which role must build it.
TEST_F(ErpOnServer, ALoginOutsideTheRoleAndADeskOnAnEmptyDatabaseAreToldWhatToDo) {
  const QString stranger = QStringLiteral("kolva_estranho_%1").arg(::getpid());
  const kolvatest::TestRole role(stranger, QStringLiteral("LOGIN"));
  QUrl outside(database->uri());
  outside.setUserName(stranger);
  auto failure = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const rtl::EDatabaseError& x) {
      return x.message();
    }
    return QStringLiteral("<no error>");
  };
  for (const QString& why : {failure([&] { erpdb::OpenServer(outside.toString()); }),
                             failure([&] { db::OpenEngine(outside.toString())->execute(QStringLiteral("SET ROLE KOLVA_USER IDENTIFIED BY x"), {}); })}) {
    EXPECT_TRUE(why.startsWith(QLatin1String("ORA-01924: role 'KOLVA_USER' not granted or does not exist"))) << why.toStdString();
    EXPECT_TRUE(why.contains("\"" + stranger + "\"")) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("GRANT kolva_user TO"))) << why.toStdString();
  }
  kolvatest::PgTestDatabase empty(kolvatest::Dono::Erp);
  const QString owner = QUrl(kolvatest::OwnerServerUri()).userName();
  const QString why = failure([&] { erpdb::OpenServer(empty.uri()); });
  EXPECT_TRUE(why.startsWith(QLatin1String("ORA-01031"))) << why.toStdString();
  EXPECT_TRUE(why.contains("papel dono do banco de dados, \"" + owner + "\"")) << why.toStdString();
  // the owner builds it, and then the desk opens it
  EXPECT_EQ(failure([&] { erpdb::OpenServer(empty.ownerUri(), false); }), QStringLiteral("<no error>"));
  EXPECT_EQ(failure([&] { erpdb::OpenServer(empty.uri(), false); }), QStringLiteral("<no error>"));
}


// A database built by an earlier version of the program keeps that version's server code until the
// owner starts the new one: a desk's login is refused meanwhile (naming the owner), and the owner's
// start runs again every server script whose text changed (never one that runs once), both for a
// record of the scripts by name alone and for one with another text's digest.
TEST_F(ErpOnServer, ServerCodeOfAnEarlierVersionIsReplacedByTheOwnersStartAndRefusedToADesk) {
  kolvatest::PgTestDatabase earlier(kolvatest::Dono::Erp);
  erpdb::OpenServer(earlier.ownerUri(), false);
  const QString owner = QUrl(kolvatest::OwnerServerUri()).userName();
  const QString rate = QStringLiteral("SELECT KOLVA_FIN.VALOR_INDICE(NULL, SYSDATE) FROM DUAL");
  auto refusal = [&] {
    try {
      erpdb::OpenServer(earlier.uri(), false);
    } catch (const rtl::EDatabaseError& x) {
      return x.message();
    }
    return QStringLiteral("<no error>");
  };
  const struct {
    const char* how;
    QString record;   // how the earlier version left the record of its scripts
  } cases[] = {
      {"recorded by name", QStringLiteral("ALTER TABLE kolva.erpdb_script DROP COLUMN digest")},
      {"recorded with another text", QStringLiteral("UPDATE kolva.erpdb_script SET digest = 'x' WHERE nome = 'server/40_pacotes_kolva_pagar.sql'")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    {
      auto old = db::pg::OpenServerEngine(earlier.ownerUri());
      db::pg::RunServerScript(*old, QStringLiteral("CREATE OR REPLACE FUNCTION kolva_fin.valor_indice(p_codigo_indice numeric, p_data timestamp) "
                                                   "RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT 999 $$"));
    }
    kolvatest::AdminSql(c.record, earlier.name());
    const QString why = refusal();
    EXPECT_TRUE(why.startsWith(QLatin1String("ORA-01031"))) << why.toStdString();
    EXPECT_TRUE(why.contains("papel dono do banco de dados, \"" + owner + "\"")) << why.toStdString();
    EXPECT_EQ(one(*db::pg::OpenServerEngine(earlier.ownerUri()), rate).toInt(), 999) << "a desk's login changed nothing";

    auto started = erpdb::OpenServer(earlier.ownerUri(), false);
    EXPECT_EQ(one(*started, rate).toInt(), 1);
    EXPECT_EQ(refusal(), QStringLiteral("<no error>"));
  }
}

}  // namespace
