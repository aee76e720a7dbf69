// States, events in their order, editing, fields, calculated fields, filters and observers of a
// query on the embedded database.
#include "fixture.h"

using db::TDataSet;
using db::TDataSetState;
using db::TFieldKind;
using db::TFieldType;
using db::TQuery;
using rtl::EDatabaseError;
using rtl::Variant;

namespace {

// Tests the dataset's behaviour by logging event names. Handlers append to log as they run, and a
// test compares what take() returns with the order it expects.
class EventsTest : public DbTest {
 protected:
  // The query is left closed, so a test can look at the opening events or declare fields before
  // the first Open. The handlers are in place before that too, or BeforeOpen would go unlogged.
  void SetUp() override {
    DbTest::SetUp();
    q.Name = "Q_T";
    q.SQL.Add("SELECT ID, NOME, VALOR, DATA FROM KOLVA_FIN.T ORDER BY ID");
    q.CachedUpdates = true;
    // Builds a handler that logs one fixed name. It copies the pointer n, which stays valid
    // because a string literal lasts for the whole program.
    auto rec = [this](const char* n) { return [this, n](TDataSet&) { log << n; }; };
    q.BeforeOpen = rec("BeforeOpen");
    q.AfterOpen = rec("AfterOpen");
    q.BeforeClose = rec("BeforeClose");
    q.AfterClose = rec("AfterClose");
    q.BeforeInsert = rec("BeforeInsert");
    q.AfterInsert = rec("AfterInsert");
    // Logs like the others but also sets a default, so the tests can show that a value given here
    // reaches the new record without marking it as modified.
    q.OnNewRecord = [this](TDataSet& ds) {
      log << "OnNewRecord";
      ds.FieldByName("NOME").SetAsString("novo");
    };
    q.BeforeEdit = rec("BeforeEdit");
    q.AfterEdit = rec("AfterEdit");
    q.BeforePost = rec("BeforePost");
    q.AfterPost = rec("AfterPost");
    q.BeforeCancel = rec("BeforeCancel");
    q.AfterCancel = rec("AfterCancel");
    q.BeforeDelete = rec("BeforeDelete");
    q.AfterDelete = rec("AfterDelete");
    q.BeforeScroll = rec("BeforeScroll");
    q.AfterScroll = rec("AfterScroll");
  }
  // Hands over the log and empties it, so each comparison covers just the events since the
  // previous call. Called with its result unused, it drops the events of preparatory moves.
  QStringList take() {
    QStringList r = log;
    log.clear();
    return r;
  }
  TQuery q;
  QStringList log;
};

TEST_F(EventsTest, StatesAndEventOrder) {
  EXPECT_EQ(q.State(), TDataSetState::dsInactive);
  q.Open();
  EXPECT_EQ(take(), QStringList({"BeforeOpen", "AfterOpen", "AfterScroll"}));
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);

  q.Next();
  EXPECT_EQ(take(), QStringList({"BeforeScroll", "AfterScroll"}));
  q.Last();
  take();
  q.Next();   // nothing to move to
  EXPECT_EQ(take(), QStringList());

  q.First();
  q.Next();
  take();
  q.Insert();
  // The scroll pair encloses the new record: BeforeScroll comes after BeforeInsert, and
  // OnNewRecord runs before AfterInsert, so AfterInsert already finds the defaults in place.
  EXPECT_EQ(take(), QStringList({"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}));
  EXPECT_EQ(q.State(), TDataSetState::dsInsert);
  EXPECT_FALSE(q.Modified());   // what OnNewRecord sets is no change of the user's
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "novo");
  q.FieldByName("ID").SetAsInteger(10);
  EXPECT_TRUE(q.Modified());
  q.Post();
  EXPECT_EQ(take(), QStringList({"BeforePost", "AfterPost"}));
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(q.RecNo(), 2);   // inserted before the current record
  EXPECT_EQ(ids(q), QStringList({"1", "10", "2", "3"}));
  take();

  q.Edit();
  EXPECT_EQ(take(), QStringList({"BeforeEdit", "AfterEdit"}));
  EXPECT_EQ(q.State(), TDataSetState::dsEdit);
  q.Cancel();
  EXPECT_EQ(take(), QStringList({"BeforeCancel", "AfterCancel"}));

  // The current record is the one just inserted, ID 10 at position 2. Once it is gone, the record
  // after it, ID 2, moves up and becomes current.
  q.Delete();
  EXPECT_EQ(take(), QStringList({"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);

  // Append ignores the current position, unlike Insert: with 1, 2 and 3 left, the new record
  // becomes number 4.
  q.Append();
  take();
  q.FieldByName("ID").SetAsInteger(11);
  q.Post();
  EXPECT_EQ(q.RecNo(), 4);
  EXPECT_EQ(ids(q), QStringList({"1", "2", "3", "11"}));
  take();

  q.Close();
  EXPECT_EQ(take(), QStringList({"BeforeClose", "AfterClose"}));
  EXPECT_EQ(q.State(), TDataSetState::dsInactive);
}

TEST_F(EventsTest, MovingWhileEditingPostsOrCancels) {
  q.Open();
  q.Edit();
  q.FieldByName("NOME").SetAsString("Ana Maria");
  q.Next();   // modified: posted
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
  q.First();
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Ana Maria");

  // OnNewRecord has filled NOME, yet the record still counts as unmodified, so Last throws it away
  // instead of posting it and the count stays at 3.
  q.Insert();   // not modified by the user: cancelled by the move
  q.Last();
  EXPECT_EQ(q.RecordCount(), 3);

  // An aborting before-event stops the action.
  q.BeforeEdit = [](TDataSet&) { rtl::Abort(); };
  // The exception leaves BeforeEdit before the state changes, so it reaches the caller and the
  // dataset is still browsing.
  EXPECT_THROW(q.Edit(), rtl::EAbort);
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);

  // Post outside editing does nothing (no events, no move, no pending change); Edit on an empty
  // dataset inserts.
  take();
  const int recNo = q.RecNo();
  EXPECT_NO_THROW(q.Post());
  EXPECT_EQ(take(), QStringList());
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(q.RecNo(), recNo);
  EXPECT_EQ(q.RecordCount(), 3);
  TQuery e;
  e.SQL.Add("SELECT ID FROM KOLVA_FIN.T WHERE ID < 0");
  e.CachedUpdates = true;
  e.Open();
  e.Edit();
  EXPECT_EQ(e.State(), TDataSetState::dsInsert);
  e.Delete();   // deleting the record being inserted cancels it
  EXPECT_EQ(e.State(), TDataSetState::dsBrowse);
  // Cancelling the insert left no record at all, and here Delete raises an error instead of doing
  // nothing.
  EXPECT_EQ(ErrorOf([&] { e.Delete(); }), "Cannot perform this operation on an empty dataset");
}

TEST_F(EventsTest, FieldValuesOldValuesAndChecks) {
  q.Open();
  auto& nome = q.FieldByName("NOME");
  auto& valor = q.FieldByName("VALOR");
  auto& data = q.FieldByName("DATA");
  // Field errors begin with the dataset's Name, which SetUp set to Q_T.
  EXPECT_EQ(ErrorOf([&] { nome.SetAsString("x"); }), "Q_T: Dataset not in edit or insert mode");

  q.Edit();
  valor.SetAsString("12,5");
  EXPECT_EQ(valor.AsFloat(), 12.5);
  // The edit buffer and the value read are kept apart: after "12,5" is entered, NewValue gives
  // 12.5 while OldValue still gives 10.5.
  EXPECT_EQ(valor.OldValue().toFloat(), 10.5);
  EXPECT_EQ(valor.NewValue().toFloat(), 12.5);
  EXPECT_TRUE(valor.Modified());
  EXPECT_FALSE(nome.Modified());
  nome.SetAsString("");
  EXPECT_TRUE(nome.IsNull());          // an empty text is Null
  data.SetAsString("31/12/2024");
  EXPECT_EQ(data.AsDateTime(), rtl::EncodeDate(2024, 12, 31));
  data.SetAsString("");
  EXPECT_TRUE(data.IsNull());
  // The comma is the decimal separator, so "1.5" is refused rather than read as 1.5 or 15. A
  // failed conversion leaves the field as it was, at 12.5.
  EXPECT_THROW(valor.SetAsString("1.5"), rtl::EConvertError);
  EXPECT_EQ(valor.AsFloat(), 12.5);
  EXPECT_THROW(q.FieldByName("ID").SetAsString("abc"), rtl::EConvertError);

  // Validation runs before the value stays (it sees the new value); change after it.
  QStringList seen;
  // The field already holds the new value when this runs. Throwing rejects it: for -1 the handler
  // sees -1, the field goes back to 3 and OnChange is not called, so seen ends with "validate -1".
  valor.OnValidate = [&](db::TField& f) {
    seen << "validate " + f.AsString();
    if (f.AsFloat() < 0) throw EDatabaseError("Valor negativo");
  };
  valor.OnChange = [&](db::TField& f) { seen << "change " + f.AsString(); };
  valor.SetAsFloat(3);
  EXPECT_THROW(valor.SetAsFloat(-1), EDatabaseError);
  EXPECT_EQ(valor.AsFloat(), 3);
  EXPECT_EQ(seen, QStringList({"validate 3", "change 3", "validate -1"}));

  nome.ReadOnly = true;
  EXPECT_EQ(ErrorOf([&] { nome.SetAsString("y"); }), "Q_T: Field 'NOME' cannot be modified");
  nome.ReadOnly = false;
  nome.Required = true;
  // Required is checked at Post, not on assignment. NOME is Null since the empty text above, so
  // Post raises and stays in dsEdit, where the value can still be supplied and posted again.
  EXPECT_EQ(ErrorOf([&] { q.Post(); }), "Q_T: Field 'NOME' must have a value");
  EXPECT_EQ(q.State(), TDataSetState::dsEdit);
  nome.SetAsString("Ana");
  q.Post();
  EXPECT_EQ(valor.AsFloat(), 3);
  EXPECT_EQ(valor.OldValue().toFloat(), 10.5);   // as read, until the updates are committed
}

TEST_F(EventsTest, DeclaredCalculatedFieldsAndFilter) {
  // Declared before Open, so the query uses this field object for the VALOR column, with the
  // declared type, instead of making one. Columns that are not declared still get their fields.
  auto& valor = q.AddField("VALOR", TFieldType::ftCurrency);
  valor.DisplayFormat = "#,0.00;-#,0.00";
  q.AddField("DOBRO", TFieldType::ftFloat, TFieldKind::fkCalculated);
  q.OnCalcFields = [](TDataSet& ds) {
    EXPECT_EQ(ds.State(), TDataSetState::dsCalcFields);
    // AsFloat gives 0 for a Null, so without this test a record with no VALOR would be given a
    // DOBRO of 0.
    if (!ds.FieldByName("VALOR").IsNull())
      ds.FieldByName("DOBRO").SetAsFloat(ds.FieldByName("VALOR").AsFloat() * 2);
  };
  for (int round = 0; round < 2; ++round) {   // the declared fields keep their properties across reopening
    q.Open();
    // Four columns of the SELECT plus DOBRO. VALOR keeps its place in the SELECT, index 2, and the
    // calculated field follows the columns at index 4.
    ASSERT_EQ(q.FieldCount(), 5);
    EXPECT_EQ(q.Fields(2).FieldName(), "VALOR");
    EXPECT_EQ(&q.FieldByName("VALOR"), &valor);
    EXPECT_EQ(valor.DataType(), TFieldType::ftCurrency);
    EXPECT_EQ(q.Fields(4).FieldName(), "DOBRO");
    EXPECT_EQ(q.FieldByName("DOBRO").AsFloat(), 21);
    EXPECT_EQ(valor.DisplayText(), "10,50");
    q.Close();
  }
  q.Open();
  q.Edit();
  valor.SetAsFloat(1000);
  EXPECT_EQ(q.FieldByName("DOBRO").AsFloat(), 2000);   // recalculated while editing
  // A calculated field takes a value while OnCalcFields runs, in dsCalcFields; an assignment in
  // dsEdit is refused.
  EXPECT_THROW(q.FieldByName("DOBRO").SetAsFloat(1), EDatabaseError);
  q.Post();
  EXPECT_EQ(valor.DisplayText(), "1.000,00");

  // VALOR is 1000 in record 1 after the edit above. Record 3 drops out because its Null reads as
  // 0, which is not above 15.
  q.OnFilterRecord = [](TDataSet& ds) { return ds.FieldByName("VALOR").AsFloat() > 15; };
  q.SetFiltered(true);
  EXPECT_EQ(ids(q), QStringList({"1", "2"}));
  q.Locate("ID", {Variant(2)});
  q.Edit();
  valor.SetAsFloat(1);
  q.Post();   // no longer accepted: leaves the view
  EXPECT_EQ(ids(q), QStringList({"1"}));
  // The record that left the view was hidden, not deleted: without the filter it is counted again.
  q.SetFiltered(false);
  EXPECT_EQ(q.RecordCount(), 3);

  TQuery missing;
  missing.Name = "Q_M";
  missing.SQL.Add("SELECT ID FROM KOLVA_FIN.T");
  missing.AddField("CODIGO", TFieldType::ftInteger);
  // A declared data field needs a column in the result. Open fails and leaves the dataset
  // inactive, but the declaration itself remains.
  EXPECT_EQ(ErrorOf([&] { missing.Open(); }), "Q_M: Field 'CODIGO' not found");
  EXPECT_FALSE(missing.Active());
  EXPECT_NE(missing.FindField("CODIGO"), nullptr);
}

// Observer that writes down the notices it gets, in order, so that a test can check both which
// ones came and which did not.
struct Counter : db::DataSetObserver {
  QStringList seen;
  void activeChanged(TDataSet&) override { seen << "active"; }
  void dataSetChanged(TDataSet&) override { seen << "data"; }
  // A null field means the notice is not about one field; it is logged as "record " with nothing
  // after it.
  void recordChanged(TDataSet&, db::TField* f) override { seen << "record " + (f ? f->FieldName() : QString()); }
  void scrolled(TDataSet&) override { seen << "scroll"; }
  void stateChanged(TDataSet&) override { seen << "state"; }
};

TEST_F(EventsTest, ObserversDataSourceAndDisabledControls) {
  db::TDataSource ds(&q);
  Counter link;
  ds.addLink(&link);
  int dataChanges = 0, stateChanges = 0;
  ds.OnDataChange = [&](db::TDataSource&, db::TField*) { ++dataChanges; };
  ds.OnStateChange = [&](db::TDataSource&) { ++stateChanges; };
  q.Open();
  q.Next();
  // Opening reaches the link as a single active notice, with no state or scroll notice besides.
  // The data source raises each of its own two events once over the two calls.
  EXPECT_EQ(link.seen, QStringList({"active", "scroll"}));
  EXPECT_EQ(stateChanges, 1);
  EXPECT_EQ(dataChanges, 1);
  link.seen.clear();

  q.Edit();
  q.FieldByName("NOME").SetAsString("x");
  q.Post();
  // In order: state on entering edit, a record notice naming no field, one naming NOME when it is
  // set, then state and data from the post.
  EXPECT_EQ(link.seen, QStringList({"state", "record ", "record NOME", "state", "data"}));
  link.seen.clear();

  // Disabled: no notices, however much moves; one when enabled again (nested pairs count).
  q.DisableControls();
  q.DisableControls();
  for (q.First(); !q.Eof(); q.Next()) {
  }
  q.EnableControls();
  // One of the two DisableControls calls is still unmatched, so the notices are held back until
  // the second EnableControls.
  EXPECT_TRUE(q.ControlsDisabled());
  EXPECT_TRUE(link.seen.isEmpty());
  q.EnableControls();
  EXPECT_EQ(link.seen, QStringList({"data"}));
  link.seen.clear();
  q.DisableControls();
  q.EnableControls();   // nothing happened: nothing to tell
  EXPECT_TRUE(link.seen.isEmpty());

  // Events still run while controls are disabled.
  int scrolls = 0;
  q.AfterScroll = [&](TDataSet&) { ++scrolls; };
  q.DisableControls();
  q.First();
  q.Next();
  q.EnableControls();
  EXPECT_EQ(scrolls, 2);

  // Replacing the dataset tells the links; a destroyed dataset is forgotten.
  link.seen.clear();
  {
    TQuery other;
    // The link hears of the exchange although other was never opened. other is destroyed at the
    // end of this block while ds still refers to it.
    ds.SetDataSet(&other);
    EXPECT_EQ(link.seen, QStringList({"active"}));
  }
  EXPECT_EQ(ds.DataSet(), nullptr);
  // ds no longer follows q since SetDataSet, so this move adds nothing to seen, and neither did
  // the destruction of other.
  q.Next();
  EXPECT_EQ(link.seen, QStringList({"active"}));
}

}  // namespace
