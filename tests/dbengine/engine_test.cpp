// The SQL engine on the embedded database: real Oracle statements on a private in-memory database.
#include <gtest/gtest.h>

#include "platform/db/engine.h"
#include "platform/db/server.h"
#include "platform/rtl/exceptions.h"

using db::BoundParam;
using db::ColumnType;
using db::ResultSet;
using rtl::Variant;

namespace {

class EngineTest : public ::testing::Test {
 protected:
  std::unique_ptr<db::Engine> e = db::OpenEngine(":memory:");

  ResultSet run(const QString& sql, std::vector<BoundParam> p = {}) { return e->execute(sql, p); }
  Variant one(const QString& sql, std::vector<BoundParam> p = {}) {
    ResultSet r = run(sql, std::move(p));
    EXPECT_EQ(r.rows.size(), 1u) << sql.toStdString();
    return r.rows.empty() ? Variant() : r.rows[0][0];
  }
  QString error(const QString& sql, std::vector<BoundParam> p = {}) {
    try {
      run(sql, std::move(p));
    } catch (const rtl::EDatabaseError& x) {
      return x.message();
    }
    return QStringLiteral("<no error>");
  }
};

TEST_F(EngineTest, Smoke) {
  run("CREATE TABLE KOLVA_FIN.CONTRATO (ID_CONTRATO NUMBER(10) NOT NULL PRIMARY KEY, DESCRICAO VARCHAR2(40), "
      "VALOR NUMBER(15,2), DATA DATE)");
  run("insert into kolva_fin.contrato (id_contrato, descricao, valor, data) values (1, 'um', 10.555, '15/12/2026')");
  ResultSet r = run("select c.id_contrato, descricao, valor, data, data + 1 amanha from Kolva_Fin.Contrato c");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.columns[0].name, "ID_CONTRATO");
  EXPECT_EQ(r.columns[0].type, ColumnType::Integer);
  EXPECT_EQ(r.columns[2].type, ColumnType::Float);
  EXPECT_EQ(r.columns[3].type, ColumnType::DateTime);
  EXPECT_EQ(r.columns[4].name, "AMANHA");
  EXPECT_EQ(r.columns[4].type, ColumnType::DateTime);
  EXPECT_DOUBLE_EQ(r.rows[0][2].toFloat(), 10.56);
}

}  // namespace
