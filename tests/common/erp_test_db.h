#pragma once
// The fixtures of the tests that run on a fresh in-memory ERP database (erpdb::Open) with the
// component "Data_Base" attached to it, and the helpers they share.
//
//   ErpTest        no window layer script (a plain GoogleTest fixture);
//   ErpUiTest      with the window layer's test script: every message box and modal window must be
//                  announced by the test;
//   ErpWindowTest  ErpUiTest with company 1 current, as the business windows run;
//   ErpDbTest      ErpUiTest with the server side of the base windows registered on the handle.
//
// A fixture that adds steps of its own calls the base's SetUp first and its TearDown last, and frees
// its windows (CloseWindow) before the database goes.
//
// In the programs built with KOLVA_TEST_ON_POSTGRESQL the same fixtures run on the test server named
// by KOLVA_TEST_POSTGRESQL: the ERP database is built there once for the program, each test works on
// a copy of it through "Data_Base" connected by the copy's URI (handle stays null), and without a
// server every test is skipped.
#include <gtest/gtest.h>

#include <memory>

#include "erpdb/erpdb.h"
#include "erpdb/sql_bases.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/testkit.h"

#include "tests/common/como_dono.h"
#ifdef KOLVA_TEST_ON_POSTGRESQL
#include "erpdb/on_server.h"
#include "tests/common/server_erp_base.h"
#endif

namespace erptest {

// Runs one statement on "Data_Base".
inline void exec(const QString& sql) {
  db::TQuery q;
  q.SQL.SetText(sql);
  q.ExecSQL();
}

// The first value of a statement's first row (null when it has no row).
inline rtl::Variant one(const QString& sql) {
  db::TQuery q;
  q.SQL.SetText(sql);
  q.Open();
  return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
}

// A number the statement answers, such as a COUNT(*).
inline long long count(const QString& sql) { return one(sql).toInt(); }

// Frees a window held in its global (which is left null), and first takes it out of the main
// window's place when it holds that.
template <class T>
void CloseWindow(T*& window) {
  if (!window) return;
  if (ui::Application().MainForm() == window) ui::Application().SetMainForm(nullptr);
  ui::FreeAndNil(window);
}

// The database of one test on the fixture Base; Company, when not 0, is made the current company.
template <class Base, int Company = 0>
class ErpFixture : public Base {
 protected:
#ifdef KOLVA_TEST_ON_POSTGRESQL
  void SetUp() override {
    ASSERT_NE(ServerErpBase::base, nullptr);
    ASSERT_TRUE(ServerErpBase::error.isEmpty()) << ServerErpBase::error.toStdString();
    copy = std::make_unique<kolvatest::PgTestDatabase>(ServerErpBase::base->name());
    database = std::make_unique<db::TDatabase>();
    database->SetDatabaseName(QStringLiteral("Data_Base"));
    database->Params.SetValues(QStringLiteral("DATABASE FILE"), copy->uri());
    database->Open();
    if constexpr (Company != 0) erpdb::SetCompany(database->engine(), rtl::Variant(Company));
  }
  void TearDown() override {
    database.reset();
    copy.reset();
  }
  std::unique_ptr<kolvatest::PgTestDatabase> copy;
#else
  void SetUp() override {
    handle = erpdb::Open();
    database = std::make_unique<db::TDatabase>();
    database->SetDatabaseName(QStringLiteral("Data_Base"));
    database->SetHandle(handle);
    if constexpr (Company != 0) erpdb::SetCompany(handle, rtl::Variant(Company));
  }
  void TearDown() override {
    database.reset();
    erpdb::Close(handle);
  }
#endif
  // The session of the test's connection (user and uid, rights, current company), on either engine.
  void setUser(const QString& user, long long uid) {
#ifdef KOLVA_TEST_ON_POSTGRESQL
    erpdb::SetUser(database->engine(), user, uid);
#else
    erpdb::SetUser(handle, user, uid);
#endif
  }
  void setRights(const rtl::Variant& noInsert, const rtl::Variant& noUpdate, const rtl::Variant& noDelete) {
#ifdef KOLVA_TEST_ON_POSTGRESQL
    erpdb::SetRights(database->engine(), noInsert, noUpdate, noDelete);
#else
    erpdb::SetRights(handle, noInsert, noUpdate, noDelete);
#endif
  }
  void setCompany(const rtl::Variant& company) {
#ifdef KOLVA_TEST_ON_POSTGRESQL
    erpdb::SetCompany(database->engine(), company);
#else
    erpdb::SetCompany(handle, company);
#endif
  }
  // A table or column of the test's own: on the server the ERP database owner's (como_dono.h).
  void ddl(const QString& sql) { kolvatest::DdlDoDono(database->engine(), sql); }
  static void exec(const QString& sql) { erptest::exec(sql); }
  static rtl::Variant one(const QString& sql) { return erptest::one(sql); }
  static long long count(const QString& sql) { return erptest::count(sql); }

  sqlite3* handle = nullptr;
  std::unique_ptr<db::TDatabase> database;
};

}  // namespace erptest

using ErpTest = erptest::ErpFixture<::testing::Test>;
using ErpUiTest = erptest::ErpFixture<ui::testkit::UiTest>;
using ErpWindowTest = erptest::ErpFixture<ui::testkit::UiTest, 1>;

class ErpDbTest : public ErpUiTest {
 protected:
  void SetUp() override {
    ErpUiTest::SetUp();
#ifndef KOLVA_TEST_ON_POSTGRESQL
    erpdb::RegisterBases(handle);   // on the server the package is in the ERP database
#endif
  }
};
