#pragma once
// The ERP database of one test reached through the SQL engine on its handle: ErpEngineTest on a
// fresh in-memory database with the demo data, ErpSchemaTest on the schema alone with the one
// configuration row that the packages read.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "erpdb/erpdb.h"
#include "platform/db/engine.h"
#include "tests/common/test_engine.h"

#ifdef KOLVA_TEST_ON_POSTGRESQL
#include "erpdb/on_server.h"
#endif

namespace erptest {

#ifdef KOLVA_TEST_ON_POSTGRESQL
// On the test server: the ERP database (with or without the demo data) is built once for the
// program in a database of its own, and each test works on a copy of it.
template <bool DemoData>
const QString& ServerErpDatabase() {
  static kolvatest::PgTestDatabase base(kolvatest::Dono::Erp);
  static const bool built = [] {
    // built by the owner role, and closed again, so that the database can be copied
    erpdb::OpenServer(base.ownerUri(), DemoData);
    return true;
  }();
  (void)built;
  return base.name();
}
#endif

template <bool DemoData>
class EngineFixture : public ::testing::Test {
 protected:
#ifdef KOLVA_TEST_ON_POSTGRESQL
  void SetUp() override {
    KOLVA_REQUIRE_POSTGRESQL();
    copy = std::make_unique<kolvatest::PgTestDatabase>(ServerErpDatabase<DemoData>());
    engine = erpdb::OpenServer(copy->uri(), DemoData);
  }
  void TearDown() override {
    engine.reset();
    copy.reset();
  }
  std::unique_ptr<kolvatest::PgTestDatabase> copy;
#else
  void SetUp() override {
    handle = erpdb::Open(QStringLiteral(":memory:"), DemoData);
    engine = db::AttachEngine(handle);
  }
  void TearDown() override {
    engine.reset();
    erpdb::Close(handle);
  }
#endif

 public:
  db::ResultSet run(const QString& sql, const std::vector<db::BoundParam>& params = {}) { return engine->execute(sql, params); }
  // The first value of the statement's first row (null when it has no row).
  rtl::Variant one(const QString& sql, const std::vector<db::BoundParam>& params = {}) {
    const auto rs = run(sql, params);
    return rs.rows.empty() ? rtl::Variant() : rs.rows.front().front();
  }

  // The session's user and the companies it sees, on the engine's database.
  void setUser(const QString& user, long long uid) {
#ifdef KOLVA_TEST_ON_POSTGRESQL
    erpdb::SetUser(*engine, user, uid);
#else
    erpdb::SetUser(handle, user, uid);
#endif
  }
  void setCompany(const rtl::Variant& company) {
#ifdef KOLVA_TEST_ON_POSTGRESQL
    erpdb::SetCompany(*engine, company);
#else
    erpdb::SetCompany(handle, company);
#endif
  }
  void setRights(const rtl::Variant& noInsert, const rtl::Variant& noUpdate, const rtl::Variant& noDelete) {
#ifdef KOLVA_TEST_ON_POSTGRESQL
    erpdb::SetRights(*engine, noInsert, noUpdate, noDelete);
#else
    erpdb::SetRights(handle, noInsert, noUpdate, noDelete);
#endif
  }
  void setVisibleCompanies(const std::set<long long>& companies) {
#ifdef KOLVA_TEST_ON_POSTGRESQL
    erpdb::SetVisibleCompanies(*engine, companies);
#else
    erpdb::SessionOf(handle).visibleCompanies = companies;
#endif
  }

  // The text the clerk reads for a database error (the server's own function of it there).
  QString mensagemErro(const QString& raw) {
#ifdef KOLVA_TEST_ON_POSTGRESQL
    return one(QStringLiteral("SELECT KOLVA.PKG_ERRO.MENSAGEM_ERRO(:T) FROM DUAL"), {db::BoundParam{QStringLiteral("T"), rtl::Variant(raw)}})
        .toString();
#else
    return erpdb::MensagemErro(handle, raw);
#endif
  }

  sqlite3* handle = nullptr;
  std::unique_ptr<db::Engine> engine;
};

}  // namespace erptest

using ErpEngineTest = erptest::EngineFixture<true>;

class ErpSchemaTest : public erptest::EngineFixture<false> {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (!engine) return;
    run("INSERT INTO KOLVA.CONFIG_KOLVA (ID_CONFIG, NOME_SISTEMA, MOEDA_NACIONAL) VALUES (1, 'Kolva', 1)");
    // the company the cases' titles and contracts name
    run("INSERT INTO KOLVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Empresa de teste')");
  }
};
