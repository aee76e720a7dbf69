// Reading fields as the dataset moves and changes, and a query closed and opened again for every
// look: each read gives the current record's value, whatever was read before.
#include "fixture.h"

#include "platform/db/dataset.h"

using db::TDataSet;
using db::TQuery;
using rtl::Variant;

namespace {

class ReadsTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    q.SQL.Add("SELECT ID, NOME, VALOR FROM KOLVA_FIN.T ORDER BY ID");
    q.CachedUpdates = true;
    q.Open();
  }
  // The current record as "ID:NOME", read through the fields.
  QString now() { return q.FieldByName("ID").AsString() + ':' + q.FieldByName("NOME").AsString(); }
  TQuery q;
};

// Before each step a field is read (so the dataset knows the row being read), after it the fields
// must show the record the step left current.
TEST_F(ReadsTest, EveryStepShowsItsRecord) {
  struct Step {
    const char* what;
    std::function<void(TQuery&)> run;
    const char* shown;
  } steps[] = {
      {"Next", [](TQuery& t) { t.Next(); }, "2:bruno"},
      {"Next", [](TQuery& t) { t.Next(); }, "3:Carla"},
      {"Next at the end", [](TQuery& t) { t.Next(); }, "3:Carla"},
      {"Prior", [](TQuery& t) { t.Prior(); }, "2:bruno"},
      {"First", [](TQuery& t) { t.First(); }, "1:Ana"},
      {"Last", [](TQuery& t) { t.Last(); }, "3:Carla"},
      {"SetRecNo", [](TQuery& t) { t.SetRecNo(2); }, "2:bruno"},
      {"Locate", [](TQuery& t) { t.Locate("ID", {Variant(1)}); }, "1:Ana"},
      {"GotoBookmark", [](TQuery& t) { t.GotoBookmark(t.BookmarkAt(3)); }, "3:Carla"},
      {"Edit", [](TQuery& t) { t.Edit(); t.FieldByName("NOME").SetAsString("Cora"); }, "3:Cora"},
      {"Cancel", [](TQuery& t) { t.Cancel(); }, "3:Carla"},
      {"Post", [](TQuery& t) { t.Edit(); t.FieldByName("NOME").SetAsString("Cora"); t.Post(); }, "3:Cora"},
      {"Insert", [](TQuery& t) { t.Insert(); }, ":"},
      {"Cancel of the insert", [](TQuery& t) { t.Cancel(); }, "3:Cora"},
      {"CancelUpdates", [](TQuery& t) { t.CancelUpdates(); }, "3:Carla"},
      {"Delete", [](TQuery& t) { t.First(); t.Delete(); }, "2:bruno"},
      {"Filter", [](TQuery& t) {
         t.OnFilterRecord = [](TDataSet& ds) { return ds.FieldByName("ID").AsInteger() == 3; };
         t.SetFiltered(true);
       }, "3:Carla"},
      {"Filter off", [](TQuery& t) { t.SetFiltered(false); }, "2:bruno"},
      {"Close and Open", [](TQuery& t) { t.CancelUpdates(); t.Close(); t.Open(); t.Last(); }, "3:Carla"},
  };
  for (const Step& s : steps) {
    (void)now();
    s.run(q);
    EXPECT_EQ(now(), s.shown) << s.what;
  }
  // Refresh reads the rows again: a row changed meanwhile shows its new value.
  q.First();
  (void)now();
  exec("UPDATE KOLVA_FIN.T SET NOME = 'Alice' WHERE ID = 1");
  q.Refresh();
  EXPECT_EQ(now(), "1:Alice");
}

// Handlers and observers read the record of the moment: before a move the one left, after it the
// one reached, also when the same handler read the fields before.
TEST_F(ReadsTest, HandlersReadTheRecordOfTheMoment) {
  QStringList seen;
  q.BeforeScroll = [&](TDataSet&) { seen << "before " + now(); };
  q.AfterScroll = [&](TDataSet&) { seen << "after " + now(); };
  struct Watch : db::DataSetObserver {
    std::function<void()> f;
    void scrolled(TDataSet&) override { f(); }
  } watch;
  watch.f = [&] { seen << "told " + now(); };
  q.addObserver(&watch);
  q.Next();
  q.Locate("ID", {Variant(3)});
  q.removeObserver(&watch);
  q.BeforeScroll = nullptr;
  q.Prior();
  EXPECT_EQ(seen, QStringList({"before 1:Ana", "told 2:bruno", "after 2:bruno", "before 2:bruno",
                               "told 3:Carla", "after 3:Carla", "after 2:bruno"}));

  // A calculated field and a filter read the row being calculated or filtered, not the one browsed.
  TQuery c;
  c.SQL.Add("SELECT ID, NOME FROM KOLVA_FIN.T ORDER BY ID");
  c.AddField("ID");
  c.AddField("NOME");
  c.AddField("DOBRO", db::TFieldType::ftInteger, db::TFieldKind::fkCalculated);
  c.OnCalcFields = [](TDataSet& ds) { ds.FieldByName("DOBRO").SetAsInteger(ds.FieldByName("ID").AsInteger() * 2); };
  c.Open();
  c.Last();
  EXPECT_EQ(c.FieldByName("DOBRO").AsInteger(), 6);
  c.OnFilterRecord = [](TDataSet& ds) { return ds.FieldByName("NOME").AsString() != "bruno"; };
  c.SetFiltered(true);
  QStringList shown;
  for (c.First(); !c.Eof(); c.Next()) shown << c.FieldByName("NOME").AsString() + c.FieldByName("DOBRO").AsString();
  EXPECT_EQ(shown, QStringList({"Ana2", "Carla6"}));
}

// A query closed and opened again with another key, as a window looks up one row after another:
// each opening shows its own row, and what was read from the one before stays as it was read.
TEST_F(ReadsTest, QueryOpenedAgainForEveryLook) {
  TQuery look;
  look.SQL.Add("SELECT ID, NOME, VALOR FROM KOLVA_FIN.T WHERE ID = :ID");
  QStringList kept;
  for (int id : {1, 2, 3, 2, 9, 1}) {
    look.Close();
    look.ParamByName("ID").SetAsInteger(id);
    look.Open();
    kept << (look.IsEmpty() ? "none" : look.FieldByName("NOME").AsString() + '=' + look.FieldByName("VALOR").AsString());
  }
  EXPECT_EQ(kept, QStringList({"Ana=10,5", "bruno=20", "Carla=", "bruno=20", "none", "Ana=10,5"}));

  // Another text with other columns, then a text that fails: the query is closed and opens again.
  look.Close();
  look.SQL.Clear();
  look.SQL.Add("SELECT NOME, ID * 10 DEZ FROM KOLVA_FIN.T WHERE ID = :ID");
  look.ParamByName("ID").SetAsInteger(2);
  look.Open();
  EXPECT_EQ(look.FieldCount(), 2);
  EXPECT_EQ(look.FieldByName("DEZ").AsInteger(), 20);
  look.Close();
  look.SQL.Clear();
  look.SQL.Add("SELECT NOME FROM KOLVA_FIN.SEM_TABELA WHERE ID = :ID");
  EXPECT_THROW(look.Open(), rtl::EDatabaseError);
  EXPECT_FALSE(look.Active());
  look.SQL.Clear();
  look.SQL.Add("SELECT ID, NOME FROM KOLVA_FIN.T WHERE ID >= :ID ORDER BY ID");
  look.ParamByName("ID").SetAsInteger(2);
  look.Open();
  EXPECT_EQ(ids(look), QStringList({"2", "3"}));
}

// Large results, closed and opened again one after another and side by side (the room of a large
// result given up is taken again by the next one): each shows its own rows, in full.
TEST_F(ReadsTest, LargeResultsOpenedAgainKeepTheirOwnRows) {
  // 3 rows doubled 13 times: 24,576 rows
  for (int k = 0; k < 13; ++k)
    exec("INSERT INTO KOLVA_FIN.T (ID, NOME, VALOR) SELECT ID + (SELECT MAX(ID) FROM KOLVA_FIN.T), NOME, VALOR "
         "FROM KOLVA_FIN.T");
  const int n = 3 << 13;
  TQuery a, b;
  a.SQL.Add("SELECT ID, NOME, VALOR, DATA FROM KOLVA_FIN.T ORDER BY ID");
  b.SQL.Add("SELECT ID * 2 DOBRO, NOME FROM KOLVA_FIN.T ORDER BY ID DESC");
  // Both ends and one row in the middle of each.
  const auto ends = [](TQuery& q) {
    QStringList r;
    for (int at : {1, q.RecordCount() / 2, q.RecordCount()}) {
      q.SetRecNo(at);
      r << q.Fields(0).AsString() + ':' + q.Fields(1).AsString();
    }
    return r;
  };
  const QStringList deA = {"1:Ana", QString::number(n / 2) + ":Carla", QString::number(n) + ":Carla"};
  const QStringList deB = {QString::number(2 * n) + ":Carla", QString::number(n + 2) + ":Ana", "2:Ana"};
  for (int round = 0; round < 3; ++round) {
    a.Open();
    ASSERT_EQ(a.RecordCount(), n) << round;
    EXPECT_EQ(ends(a), deA) << round;
    if (round != 1) a.Close();   // the second round keeps it open while b reads
    b.Open();
    ASSERT_EQ(b.RecordCount(), n) << round;
    EXPECT_EQ(ends(b), deB) << round;
    if (a.Active()) EXPECT_EQ(ends(a), deA) << round;
    a.Close();
    b.Close();
  }
}

}  // namespace
