#pragma once
// For the programs built with KOLVA_TEST_ON_POSTGRESQL: the ERP database with the demo data, built
// once on the test server for the program (and its connection closed, so that each test can work on
// a copy of it); every test is skipped without a server.
#include <gtest/gtest.h>

#include <memory>

#include "erpdb/on_server.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/pg_test_db.h"

namespace erptest {

class ServerErpBase : public ::testing::Environment {
 public:
  void SetUp() override {
    if (kolvatest::ServerUri().isEmpty()) GTEST_SKIP() << "KOLVA_TEST_POSTGRESQL is not set";
    try {
      // built by the owner role; the tests work on copies of it as a desk
      base = std::make_unique<kolvatest::PgTestDatabase>(kolvatest::Dono::Erp);
      erpdb::OpenServer(base->ownerUri());
    } catch (const rtl::EDatabaseError& e) {
      error = e.message();
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
  }
  void TearDown() override { base.reset(); }
  static inline std::unique_ptr<kolvatest::PgTestDatabase> base;
  static inline QString error;   // why it could not be built (every test fails with it)
};
inline const bool kServerErpBase = [] {
  ::testing::AddGlobalTestEnvironment(new ServerErpBase);
  return true;
}();

}  // namespace erptest
