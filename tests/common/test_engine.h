#pragma once
// The engine a database-layer test runs on: a private in-memory embedded database, or, in the test
// programs built to run the same tests on the server (KOLVA_TEST_ON_POSTGRESQL), a database of the
// test's own on the server named by KOLVA_TEST_POSTGRESQL, dropped when the engine goes.
#include <QTemporaryDir>
#include <memory>

#include "platform/db/engine.h"
#include "platform/db/pg/pg_engine.h"
#include "tests/common/qstring_print.h"

#ifdef KOLVA_TEST_ON_POSTGRESQL
#include <gtest/gtest.h>

#include "tests/common/pg_test_db.h"
#endif

namespace kolvatest {

#ifdef KOLVA_TEST_ON_POSTGRESQL
// An engine that owns the database it works on.
class ServerTestEngine final : public db::Engine {
 public:
  ServerTestEngine() : base_(std::make_unique<PgTestDatabase>()), e_(db::OpenEngine(base_->uri())) {}
  ~ServerTestEngine() override {
    e_.reset();
    base_.reset();
  }
  db::ResultSet execute(const QString& sql, const std::vector<db::BoundParam>& params) override { return e_->execute(sql, params); }
  void executeInto(const QString& sql, const std::vector<db::BoundParam>& params, db::ResultSet& into) override {
    e_->executeInto(sql, params, into);
  }
  db::ResultSet callProcedure(const QString& name, const std::vector<db::BoundParam>& params) override {
    return e_->callProcedure(name, params);
  }
  void startTransaction() override { e_->startTransaction(); }
  void commit() override { e_->commit(); }
  void rollback() override { e_->rollback(); }
  bool inTransaction() const override { return e_->inTransaction(); }
  sqlite3* handle() const override { return e_->handle(); }
  const QString& uri() const { return base_->uri(); }
  db::Engine& engine() { return *e_; }

 private:
  std::unique_ptr<PgTestDatabase> base_;
  std::unique_ptr<db::Engine> e_;
};

// Without a test server, every test of the program skips.
class SkipWithoutServer : public ::testing::Environment {
 public:
  void SetUp() override {
    if (ServerUri().isEmpty()) GTEST_SKIP() << "KOLVA_TEST_POSTGRESQL is not set";
  }
};
inline const bool kSkipWithoutServer = [] {
  ::testing::AddGlobalTestEnvironment(new SkipWithoutServer);
  return true;
}();

constexpr bool kOnServer = true;
inline std::unique_ptr<db::Engine> OpenTestEngine() {
  if (ServerUri().isEmpty()) throw std::runtime_error("KOLVA_TEST_POSTGRESQL is not set");
  return std::make_unique<ServerTestEngine>();
}
#else
constexpr bool kOnServer = false;
inline std::unique_ptr<db::Engine> OpenTestEngine() { return db::OpenEngine(QStringLiteral(":memory:")); }
#endif

// PostgreSQL's own SQL on the server's database of `e`: the PL/pgSQL stand-ins of the server code
// that the same test registers in C++ on the embedded database.
inline void ServerCode(db::Engine& e, const QString& sql) {
#ifdef KOLVA_TEST_ON_POSTGRESQL
  if (auto* own = dynamic_cast<ServerTestEngine*>(&e)) return db::pg::RunServerScript(own->engine(), sql);
#endif
  db::pg::RunServerScript(e, sql);
}

// A database that several engines of one test open by its name (db::OpenEngine): a file in a
// folder of the test's own, or a database of the test's own on the test server.
class SharedTestDatabase {
 public:
#ifdef KOLVA_TEST_ON_POSTGRESQL
  SharedTestDatabase() : where_(base_.uri()) {}
#else
  SharedTestDatabase() : where_(dir_.filePath(QStringLiteral("base.db"))) {}
#endif
  const QString& where() const { return where_; }

 private:
#ifdef KOLVA_TEST_ON_POSTGRESQL
  PgTestDatabase base_;
#else
  QTemporaryDir dir_;
#endif
  QString where_;
};

// The "DATABASE FILE" of a database component that a test opens on a database of its own: empty
// (a private in-memory embedded database), or the URI of a database of the test's own on the test
// server, dropped when this goes.
class OwnTestDatabase {
 public:
#ifdef KOLVA_TEST_ON_POSTGRESQL
  QString where() const { return base_.uri(); }

 private:
  PgTestDatabase base_;
#else
  QString where() const { return {}; }
#endif
};

}  // namespace kolvatest
