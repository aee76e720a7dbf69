// Two connections on one ERP database file: the host's, and one the database component opens
// itself. Both get the ERP's server packages, each with a session of its own, and a writer on one
// waits for the other.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include "erpdb/erpdb.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/server.h"
#include "platform/rtl/exceptions.h"

namespace {

class TwoConnections : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    file = dir.filePath(QStringLiteral("erp.db"));
    host = erpdb::Open(file, /*withDemoData=*/false);
    own.SetDatabaseName(QStringLiteral("Own_Base"));
    own.Params.Add("DATABASE FILE=" + file);
  }
  void TearDown() override {
    own.Close();
    erpdb::Close(host);
    qunsetenv("KOLVA_LOCK_TIMEOUT");
  }
  void exec(const QString& sql) {
    db::TQuery q;
    q.DatabaseName = own.DatabaseName();
    q.SQL.Add(sql);
    q.ExecSQL();
  }
  rtl::Variant one(const QString& sql) {
    db::TQuery q;
    q.DatabaseName = own.DatabaseName();
    q.SQL.Add(sql);
    q.Open();
    return q.Fields(0).Value();
  }
  QTemporaryDir dir;
  QString file;
  sqlite3* host = nullptr;
  db::TDatabase own;
};

TEST_F(TwoConnections, OwnConnectionReachesTheServerPackages) {
  for (int round = 0; round < 2; ++round) {   // also after the component closed and opened again
    SCOPED_TRACE(round);
    own.Open();
    ASSERT_NE(own.Handle(), host);
    exec("BEGIN KOLVA.SET_NLS_PARAMETERS; END;");
    exec("BEGIN KOLVA.PKG_KOLVA.SET_EMPRESA(7); END;");
    EXPECT_EQ(one("SELECT KOLVA.PKG_KOLVA.GET_EMPRESA FROM DUAL").toInt(), 7);
    // each connection has a session of its own, as on the server
    EXPECT_EQ(erpdb::SessionOf(own.Handle()).setNlsCalls, 1);
    EXPECT_EQ(erpdb::SessionOf(host).setNlsCalls, 0);
    EXPECT_EQ(erpdb::SessionOf(host).company.toInt(), 1);
    own.Close();
  }
}

TEST_F(TwoConnections, AnotherDatabaseGetsNoServer) {
  const QString other = dir.filePath(QStringLiteral("outro.db"));
  auto e = db::OpenEngine(other);
  e->execute("CREATE TABLE KOLVA.X (A NUMBER(1))", {});
  e.reset();
  own.Close();
  own.Params.Clear();
  own.Params.Add("DATABASE FILE=" + other);
  own.Open();
  try {
    exec("BEGIN KOLVA.SET_NLS_PARAMETERS; END;");
    ADD_FAILURE() << "a database of another kind reached the ERP's packages";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_TRUE(e.message().startsWith("PLS-00201")) << e.message().toStdString();
  }
}

// The host writes in a transaction; the component's writer and its NEXTVAL wait the lock timeout
// and fail with ORA-00054, then go through once the host commits.
TEST_F(TwoConnections, WriterOnTheOtherConnectionWaitsThenFails) {
  qputenv("KOLVA_LOCK_TIMEOUT", "0.2");
  own.Open();
  auto hostEngine = db::AttachEngine(host);
  hostEngine->execute("CREATE TABLE KOLVA_FIN.TESTE_CONEXAO (ID NUMBER(10) PRIMARY KEY)", {});
  hostEngine->execute("CREATE SEQUENCE KOLVA_FIN.SQ_TESTE_CONEXAO", {});
  hostEngine->startTransaction();
  hostEngine->execute("INSERT INTO KOLVA_FIN.TESTE_CONEXAO (ID) VALUES (KOLVA_FIN.SQ_TESTE_CONEXAO.NEXTVAL)", {});
  for (const char* sql : {"INSERT INTO KOLVA_FIN.TESTE_CONEXAO (ID) VALUES (KOLVA_FIN.SQ_TESTE_CONEXAO.NEXTVAL)",
                          "SELECT KOLVA_FIN.SQ_TESTE_CONEXAO.NEXTVAL FROM DUAL"}) {
    SCOPED_TRACE(sql);
    try {
      exec(sql);
      ADD_FAILURE() << "did not wait for the host";
    } catch (const rtl::EDatabaseError& e) {
      EXPECT_TRUE(e.message().startsWith("ORA-00054")) << e.message().toStdString();
      EXPECT_EQ(e.oraCode(), 54);
    }
    EXPECT_FALSE(own.InTransaction());
  }
  hostEngine->commit();
  exec("INSERT INTO KOLVA_FIN.TESTE_CONEXAO (ID) VALUES (KOLVA_FIN.SQ_TESTE_CONEXAO.NEXTVAL)");
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.TESTE_CONEXAO").toInt(), 2);
  EXPECT_EQ(one("SELECT MAX(ID) FROM KOLVA_FIN.TESTE_CONEXAO").toInt(), 2);
}

}  // namespace
