// ApplyUpdates in a transaction of its own whose commit the database refuses: the error reaches the
// caller, nothing is written, no transaction is left open, and the kept log can be applied again.
#include <sqlite3.h>

#include "fixture.h"

namespace {

class RefusedCommit : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // a reference checked only at commit (the database's own DDL)
    if (kolvatest::kOnServer) {
      kolvatest::ServerCode(database.engine(),
                            "CREATE TABLE kolva_fin.item (id numeric(10) PRIMARY KEY, "
                            "t numeric(10) REFERENCES kolva_fin.t (id) DEFERRABLE INITIALLY DEFERRED)");
    } else {
      ASSERT_EQ(sqlite3_exec(database.Handle(),
                             "CREATE TABLE \"KOLVA_FIN.ITEM\" (ID NUMBER(10) PRIMARY KEY, "
                             "T NUMBER(10) REFERENCES \"KOLVA_FIN.T\" (ID) DEFERRABLE INITIALLY DEFERRED)",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
    }
    upd.InsertSQL.Add("INSERT INTO KOLVA_FIN.ITEM (ID, T) VALUES (:ID, :T)");
    q.SQL.Add("SELECT ID, T FROM KOLVA_FIN.ITEM ORDER BY ID");
    q.CachedUpdates = true;
    q.UpdateObject = &upd;
    q.Open();
  }
  db::TUpdateSQL upd;
  db::TQuery q;
};

TEST_F(RefusedCommit, ApplyUpdatesRollsBackItsOwnTransaction) {
  for (int id : {1, 2}) {
    q.Append();
    q.FieldByName("ID").SetAsInteger(id);
    q.FieldByName("T").SetAsInteger(id == 1 ? 1 : 9);   // 9: no such parent row
    q.Post();
  }
  try {
    q.ApplyUpdates();
    ADD_FAILURE() << "the commit was not refused";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_TRUE(e.message().startsWith("ORA-02291")) << e.message().toStdString();
  }
  EXPECT_FALSE(database.InTransaction());
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.ITEM").toInt(), 0);
  // the host is not locked out, and the log applies again once the parent exists
  database.StartTransaction();
  exec("INSERT INTO KOLVA_FIN.T (ID, NOME) VALUES (9, 'Nove')");
  database.Commit();
  q.ApplyUpdates();
  q.CommitUpdates();
  EXPECT_FALSE(database.InTransaction());
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.ITEM").toInt(), 2);
}

}  // namespace
