#pragma once
// The ERP database of one test reached through the SQL engine on its handle: ErpEngineTest on a
// fresh in-memory database with the demo data, ErpSchemaTest on the schema alone with the one
// configuration row that the packages read.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "erpdb/erpdb.h"
#include "platform/db/engine.h"

namespace erptest {

template <bool DemoData>
class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    handle = erpdb::Open(QStringLiteral(":memory:"), DemoData);
    engine = db::AttachEngine(handle);
  }
  void TearDown() override {
    engine.reset();
    erpdb::Close(handle);
  }

 public:
  db::ResultSet run(const QString& sql, const std::vector<db::BoundParam>& params = {}) { return engine->execute(sql, params); }
  // The first value of the statement's first row (null when it has no row).
  rtl::Variant one(const QString& sql, const std::vector<db::BoundParam>& params = {}) {
    const auto rs = run(sql, params);
    return rs.rows.empty() ? rtl::Variant() : rs.rows.front().front();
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
    run("INSERT INTO KOLVA.CONFIG_KOLVA (ID_CONFIG, NOME_SISTEMA, MOEDA_NACIONAL) VALUES (1, 'Kolva', 1)");
    // the company the cases' titles and contracts name
    run("INSERT INTO KOLVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Empresa de teste')");
  }
};
