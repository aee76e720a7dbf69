// Locate on a dataset large enough for its index: every change of the rows or the view is seen by
// the next look (first match in display order, as a pass over the rows finds it).
#include "fixture.h"

using rtl::Variant;

namespace {

class LocateIndex : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    exec("CREATE TABLE KOLVA_FIN.L (ID NUMBER(10), NOME VARCHAR2(20), DIA DATE)");
    for (int k = 1; k <= 100; ++k)
      exec(QStringLiteral("INSERT INTO KOLVA_FIN.L (ID, NOME, DIA) VALUES (%1, 'Nome %1', TO_DATE('01/01/2025', "
                          "'DD/MM/YYYY') + %2)")
               .arg(k)
               .arg(k % 10));
    exec("INSERT INTO KOLVA_FIN.L (ID, NOME) VALUES (NULL, 'Sem id')");
    upd.InsertSQL.Add("INSERT INTO KOLVA_FIN.L (ID, NOME) VALUES (:ID, :NOME)");
    upd.ModifySQL.Add("UPDATE KOLVA_FIN.L SET ID = :ID, NOME = :NOME WHERE ID = :OLD_ID");
    upd.DeleteSQL.Add("DELETE FROM KOLVA_FIN.L WHERE ID = :OLD_ID");
    q.SQL.Add("SELECT ID, NOME, DIA FROM KOLVA_FIN.L ORDER BY ID NULLS FIRST");
    q.CachedUpdates = true;
    q.UpdateObject = &upd;
    q.Open();
  }
  // Where a look for the key ends: the current row's NOME, or "-" when not found.
  QString at(const QString& fields, const std::vector<Variant>& key, bool ci = false) {
    // twice: the second look goes through the index
    const bool first = q.Locate(fields, key, ci);
    const QString firstAt = first ? q.FieldByName("NOME").AsString() : QStringLiteral("-");
    const bool second = q.Locate(fields, key, ci);
    const QString secondAt = second ? q.FieldByName("NOME").AsString() : QStringLiteral("-");
    EXPECT_EQ(firstAt, secondAt) << fields.toStdString();
    return secondAt;
  }
  db::TUpdateSQL upd;
  db::TQuery q;
};

TEST_F(LocateIndex, FindsTheFirstMatchOfEachKind) {
  struct Case {
    const char* fields;
    std::vector<Variant> key;
    bool ci;
    const char* expected;
  } cases[] = {
      {"ID", {Variant(37)}, false, "Nome 37"},
      {"ID", {Variant(37.0)}, false, "Nome 37"},
      {"ID", {Variant(QStringLiteral("37"))}, false, "Nome 37"},
      {"ID", {Variant(101)}, false, "-"},
      {"ID", {Variant()}, false, "Sem id"},       // a NULL or empty key finds a NULL
      {"ID", {Variant(QString())}, false, "Sem id"},
      {"NOME", {Variant(QStringLiteral("nome 8"))}, false, "-"},
      {"NOME", {Variant(QStringLiteral("nome 8"))}, true, "Nome 8"},
      {"DIA", {Variant::fromDateTime(rtl::EncodeDate(2025, 1, 4))}, false, "Nome 3"},
      {"ID;NOME", {Variant(12), Variant(QStringLiteral("Nome 12"))}, false, "Nome 12"},
      {"ID;NOME", {Variant(12), Variant(QStringLiteral("Nome 13"))}, false, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    EXPECT_EQ(at(c.fields, c.key, c.ci), QString::fromUtf8(c.expected));
  }
}

TEST_F(LocateIndex, SeesEveryChangeOfTheRows) {
  ASSERT_EQ(at("ID", {Variant(70)}), "Nome 70");
  // an edited key earlier in the order is the first match now
  ASSERT_TRUE(q.Locate("ID", {Variant(5)}));
  q.Edit();
  q.FieldByName("ID").SetAsInteger(70);
  q.FieldByName("NOME").SetAsString("Era 5");
  q.Post();
  EXPECT_EQ(at("ID", {Variant(70)}), "Era 5");
  EXPECT_EQ(at("ID", {Variant(5)}), "-");
  // a deleted row is not found; an inserted one is, before the rows after it
  ASSERT_TRUE(q.Locate("ID", {Variant(20)}));
  q.Delete();
  EXPECT_EQ(at("ID", {Variant(20)}), "-");
  ASSERT_TRUE(q.Locate("ID", {Variant(2)}));
  q.Insert();
  q.FieldByName("ID").SetAsInteger(90);
  q.FieldByName("NOME").SetAsString("Nova 90");
  q.Post();
  EXPECT_EQ(at("ID", {Variant(90)}), "Nova 90");
  // a filter hides rows; lifting it shows them again
  q.OnFilterRecord = [](db::TDataSet& ds) { return ds.FieldByName("ID").AsInteger() % 2 == 0; };
  q.SetFiltered(true);
  EXPECT_EQ(at("ID", {Variant(33)}), "-");
  EXPECT_EQ(at("ID", {Variant(34)}), "Nome 34");
  q.SetFiltered(false);
  EXPECT_EQ(at("ID", {Variant(33)}), "Nome 33");
  // cancelling the cached changes brings back the rows as read
  q.CancelUpdates();
  EXPECT_EQ(at("ID", {Variant(5)}), "Nome 5");
  EXPECT_EQ(at("ID", {Variant(20)}), "Nome 20");
  EXPECT_EQ(at("ID", {Variant(90)}), "Nome 90");
  // and a query opened again reads the table anew
  q.Close();
  exec("UPDATE KOLVA_FIN.L SET NOME = 'Mudou' WHERE ID = 90");
  q.Open();
  EXPECT_EQ(at("ID", {Variant(90)}), "Mudou");
}

}  // namespace
