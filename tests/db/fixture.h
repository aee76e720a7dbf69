#pragma once
// A private in-memory database under the name "Data_Base" with one table of the ERP's schemas (in
// the programs that run the same tests on the server, KOLVA_TEST_ON_POSTGRESQL, a database of the
// test's own on the server named by KOLVA_TEST_POSTGRESQL).
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/qstring_print.h"
#include "tests/common/test_engine.h"  // on the server: every test skips without one
#ifdef KOLVA_TEST_ON_POSTGRESQL
#include "tests/common/pg_test_db.h"
#endif

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database.Name = QStringLiteral("Database1");
    database.SetDatabaseName(QStringLiteral("Data_Base"));
#ifdef KOLVA_TEST_ON_POSTGRESQL
    KOLVA_REQUIRE_POSTGRESQL();
    server = std::make_unique<kolvatest::PgTestDatabase>();
    database.Params.Add("DATABASE FILE=" + server->uri());
#endif
    database.Open();
    exec("CREATE TABLE KOLVA_FIN.T (ID NUMBER(10) NOT NULL PRIMARY KEY, NOME VARCHAR2(40), "
         "VALOR NUMBER(15,2), DATA DATE)");
    exec("INSERT INTO KOLVA_FIN.T (ID, NOME, VALOR, DATA) VALUES (1, 'Ana', 10.5, TO_DATE('01/02/2025', 'DD/MM/YYYY'))");
    exec("INSERT INTO KOLVA_FIN.T (ID, NOME, VALOR, DATA) VALUES (2, 'bruno', 20, TO_DATE('15/03/2025', 'DD/MM/YYYY'))");
    exec("INSERT INTO KOLVA_FIN.T (ID, NOME, VALOR, DATA) VALUES (3, 'Carla', NULL, NULL)");
  }

  long long exec(const QString& sql) {
    db::TQuery q;
    q.SQL.Add(sql);
    q.ExecSQL();
    return q.RowsAffected();
  }
  // The first column of the first row, or Null.
  rtl::Variant one(const QString& sql) {
    db::TQuery q;
    q.SQL.Add(sql);
    q.Open();
    return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
  }
  // The rows as "ID:NOME" texts, in order.
  QStringList rows(const QString& where = QString()) {
    db::TQuery q;
    q.SQL.Add("SELECT ID, NOME FROM KOLVA_FIN.T " + where + " ORDER BY ID");
    q.Open();
    QStringList r;
    for (; !q.Eof(); q.Next()) r << q.Fields(0).AsString() + ':' + q.Fields(1).AsString();
    return r;
  }
  static QStringList ids(db::TDataSet& ds) {
    QStringList r;
    auto b = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next()) r << ds.FieldByName("ID").AsString();
    if (ds.BookmarkValid(b)) ds.GotoBookmark(b);
    return r;
  }

#ifdef KOLVA_TEST_ON_POSTGRESQL
  std::unique_ptr<kolvatest::PgTestDatabase> server;  // goes after the database's connection
#endif
  db::TDatabase database;
};

// The message of the exception a statement throws ("" when none).
template <class F>
QString ErrorOf(F&& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return e.message();
  }
  return QString();
}
