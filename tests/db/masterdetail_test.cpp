// Master/detail queries: a query whose data source is a master takes its parameters from the
// master's current row and follows it.
#include <memory>

#include "fixture.h"

using db::TDataSource;
using db::TQuery;
using rtl::Variant;

namespace {

class MasterDetailTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    exec("CREATE TABLE KOLVA_FIN.PARCELA (ID_T NUMBER(10) NOT NULL, NUM NUMBER(3) NOT NULL, VALOR NUMBER(15,2))");
    exec("INSERT INTO KOLVA_FIN.PARCELA VALUES (1, 1, 5)");
    exec("INSERT INTO KOLVA_FIN.PARCELA VALUES (1, 2, 5.5)");
    exec("INSERT INTO KOLVA_FIN.PARCELA VALUES (2, 1, 20)");
    master.Name = "Q_T";
    master.SQL.Add("SELECT ID, NOME FROM KOLVA_FIN.T ORDER BY ID");
    detail.Name = "Q_Parcela";
    detail.SQL.Add("SELECT NUM, VALOR FROM KOLVA_FIN.PARCELA WHERE ID_T = :ID AND NUM >= :MINIMO ORDER BY NUM");
    detail.ParamByName("MINIMO").SetAsInteger(1);
    detail.AfterOpen = [this](db::TDataSet&) { ++opens; };
    detail.SetDataSource(&source);
  }

  // The detail's rows as "NUM:VALOR" texts.
  QStringList parcels() {
    QStringList r;
    if (!detail.Active()) return {"closed"};
    for (int k = 1; k <= detail.RecordCount(); ++k)
      r << detail.ValueAt(k, 0).toString() + ":" + detail.ValueAt(k, 1).toString();
    return r;
  }

  TQuery master;
  TDataSource source{&master};
  TQuery detail;
  int opens = 0;
};

TEST_F(MasterDetailTest, ParametersComeFromTheMastersRowAndFollowIt) {
  master.Open();
  detail.Open();
  EXPECT_EQ(parcels(), (QStringList{"1:5", "2:5,5"}));
  EXPECT_EQ(detail.ParamByName("ID").Value.toInt(), 1);
  EXPECT_EQ(detail.ParamByName("MINIMO").Value.toInt(), 1);  // no such field in the master: its own value
  master.Next();
  EXPECT_EQ(parcels(), QStringList{"1:20"});
  master.Next();
  EXPECT_EQ(parcels(), QStringList{});
  master.First();
  EXPECT_EQ(parcels(), (QStringList{"1:5", "2:5,5"}));
  EXPECT_TRUE(master.Locate("ID", {Variant(2)}));
  EXPECT_EQ(parcels(), QStringList{"1:20"});
  EXPECT_EQ(opens, 5);  // once per move of the master
  // the detail's own parameters still count
  detail.ParamByName("MINIMO").SetAsInteger(2);
  master.First();
  EXPECT_EQ(parcels(), QStringList{"2:5,5"});
}

TEST_F(MasterDetailTest, EditingInsertingAndClosingTheMaster) {
  master.CachedUpdates = true;
  master.Open();
  detail.Open();
  opens = 0;
  // going into editing reopens it; changing a field's value does not
  master.Edit();
  EXPECT_EQ(opens, 1);
  master.FieldByName("NOME").SetAsString("Ana Maria");
  EXPECT_EQ(opens, 1);
  master.Post();
  EXPECT_EQ(parcels(), (QStringList{"1:5", "2:5,5"}));
  // a new master row has no key yet: no parcels; cancelling it comes back to the row
  master.Append();
  EXPECT_EQ(parcels(), QStringList{});
  master.Cancel();
  const QStringList byId[] = {{}, {"1:5", "2:5,5"}, {"1:20"}, {}};
  EXPECT_EQ(parcels(), byId[master.FieldByName("ID").AsInteger()]);
  master.First();
  EXPECT_EQ(parcels(), (QStringList{"1:5", "2:5,5"}));
  // a closed master leaves the detail as it is; opened again, the detail follows its first row
  master.Close();
  EXPECT_EQ(parcels(), (QStringList{"1:5", "2:5,5"}));
  master.SQL.Clear();
  master.SQL.Add("SELECT ID FROM KOLVA_FIN.T WHERE ID >= 2 ORDER BY ID");
  master.Open();
  EXPECT_EQ(parcels(), QStringList{"1:20"});
  // a closed detail stays closed
  detail.Close();
  master.Next();
  EXPECT_FALSE(detail.Active());
  // moves under DisableControls reach the detail once, when the controls come back
  detail.Open();
  master.First();
  opens = 0;
  master.DisableControls();
  master.Next();
  master.Prior();
  master.Next();
  EXPECT_EQ(opens, 0);
  master.EnableControls();
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(parcels(), QStringList{});  // ID 3
}

TEST_F(MasterDetailTest, ChainsCirclesAndLifetimes) {
  // a detail of the detail follows its row in turn
  TQuery total;
  total.SQL.Add("SELECT SUM(VALOR) S FROM KOLVA_FIN.PARCELA WHERE ID_T = :ID_T_ AND NUM <= :NUM");
  TDataSource detailSource{&detail};
  total.SetDataSource(&detailSource);
  detail.SQL.Clear();
  detail.SQL.Add("SELECT ID_T ID_T_, NUM, VALOR FROM KOLVA_FIN.PARCELA WHERE ID_T = :ID ORDER BY NUM");
  master.Open();
  detail.Open();
  total.Open();
  EXPECT_DOUBLE_EQ(total.FieldByName("S").AsFloat(), 5);
  detail.Next();
  EXPECT_DOUBLE_EQ(total.FieldByName("S").AsFloat(), 10.5);
  master.Next();
  EXPECT_DOUBLE_EQ(total.FieldByName("S").AsFloat(), 20);

  // a master chain that leads back is refused, and the link in force stays
  TDataSource totalSource{&total};
  EXPECT_EQ(ErrorOf([&] { master.SetDataSource(&totalSource); }), "Q_T: Circular datalinks are not allowed");
  TDataSource self{&detail};
  EXPECT_FALSE(ErrorOf([&] { detail.SetDataSource(&self); }).isEmpty());
  EXPECT_EQ(detail.DataSource(), &source);
  EXPECT_EQ(master.DataSource(), nullptr);

  // the data source may go first, or the query: neither leaves a dangling link
  {
    auto q = std::make_unique<TQuery>();
    q->SQL.Add("SELECT NUM FROM KOLVA_FIN.PARCELA WHERE ID_T = :ID");
    {
      TDataSource s{&master};
      q->SetDataSource(&s);
      q->Open();
    }
    EXPECT_EQ(q->DataSource(), nullptr);
    master.First();
    EXPECT_EQ(q->RecordCount(), 1);  // no longer follows
    TDataSource s2{&master};
    q->SetDataSource(&s2);
    q.reset();
    master.Next();
  }
  EXPECT_DOUBLE_EQ(total.FieldByName("S").AsFloat(), 20);
}

}  // namespace
