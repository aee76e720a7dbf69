#pragma once
// A fresh in-memory ERP database with the database component "Data_Base" attached to it, and the
// window layer's test script: every message box and modal window must be announced by the test.
#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>

#include "erpdb/erpdb.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/seams.h"
#include "platform/ui/testkit.h"
#include "tests/common/erp_test_db.h"

// Readable texts in the failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class ErpFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureQApplication();
    handle = erpdb::Open();
  }
  void TearDown() override { erpdb::Close(handle); }
  // One value of a statement run on the handle.
  rtl::Variant one(const QString& sql) {
    db::TQuery q;
    q.SQL.Add(sql);
    q.Open();
    return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
  }
  sqlite3* handle = nullptr;
  ui::testkit::Script ui;
};

// With a database component of its own named "Data_Base" on the handle.
class DbFixture : public ErpUiTest {
 protected:
  void SetUp() override {
    ui::EnsureQApplication();
    ErpUiTest::SetUp();
  }
};
