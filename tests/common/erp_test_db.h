#pragma once
// A fresh in-memory ERP database with the component "Data_Base" attached to it, the window layer's
// test script, and two helpers to run a statement and read one value.
#include <gtest/gtest.h>

#include <memory>

#include "erpdb/erpdb.h"
#include "erpdb/sql_bases.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/testkit.h"

class ErpDbTest : public ui::testkit::UiTest {
 protected:
  void SetUp() override {
    handle = erpdb::Open();
    erpdb::RegisterBases(handle);
    database = std::make_unique<db::TDatabase>();
    database->SetDatabaseName(QStringLiteral("Data_Base"));
    database->SetHandle(handle);
  }
  void TearDown() override {
    database.reset();
    erpdb::Close(handle);
  }
  static void exec(const QString& sql) {
    db::TQuery q;
    q.SQL.Add(sql);
    q.ExecSQL();
  }
  static rtl::Variant one(const QString& sql) {
    db::TQuery q;
    q.SQL.Add(sql);
    q.Open();
    return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
  }

  sqlite3* handle = nullptr;
  std::unique_ptr<db::TDatabase> database;
};
