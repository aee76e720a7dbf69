#pragma once
// The calls an engine test makes on its engine `e`: a statement's rows, its single value, a table's
// row count, and the text of the error a statement gives.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/db/engine.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/qstring_print.h"

namespace kolvatest {

class EngineCalls {
 protected:
  db::ResultSet run(const QString& sql, std::vector<db::BoundParam> p = {}) { return e->execute(sql, p); }
  rtl::Variant one(const QString& sql, std::vector<db::BoundParam> p = {}) {
    db::ResultSet r = run(sql, std::move(p));
    EXPECT_EQ(r.rows.size(), 1u) << sql.toStdString();
    return r.rows.empty() ? rtl::Variant() : r.rows[0][0];
  }
  long long count(const QString& table) { return one("SELECT COUNT(*) FROM " + table).toInt(); }
  QString error(const QString& sql, std::vector<db::BoundParam> p = {}) {
    try {
      run(sql, std::move(p));
    } catch (const rtl::EDatabaseError& x) {
      return x.message();
    }
    return QStringLiteral("<no error>");
  }

  std::unique_ptr<db::Engine> e;
};

}  // namespace kolvatest
