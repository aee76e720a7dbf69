// The database component and queries on the embedded database: connection, parameters, navigation,
// transactions and the stored-procedure object.
#include <QTemporaryDir>

#include "fixture.h"
#include "platform/db/server.h"
#include "platform/rtl/format.h"

using db::TDatabase;
using db::TFieldType;
using db::TQuery;
using rtl::EDatabaseError;
using rtl::EncodeDate;
using rtl::Variant;

namespace {

// The queries in these tests that set no DatabaseName work on the fixture's database; reaching
// another component takes its registered name, which is found without regard to letter case.
TEST_F(DbTest, DatabaseRegistryParamsAndConnections) {
  EXPECT_EQ(TDatabase::Find("data_base"), &database);
  EXPECT_EQ(TDatabase::Find("DATA_BASE"), &database);
  EXPECT_EQ(TDatabase::Find("other"), nullptr);
  EXPECT_TRUE(database.Connected());
  EXPECT_EQ(database.Handle() != nullptr, !kolvatest::kOnServer);   // a server's connection has no embedded handle

  // Parameters change only while not connected.
  EXPECT_THROW(database.Params.Add("LANGUAGE=2"), EDatabaseError);
  // Both refused changes must leave the list untouched, which the count below confirms.
  EXPECT_THROW(database.Params.SetText("X=1"), EDatabaseError);
  EXPECT_EQ(database.Params.Count(), kolvatest::kOnServer ? 1 : 0);   // on the server: the DATABASE FILE naming it

  // Closing closes its datasets.
  TQuery q;
  q.SQL.Add("SELECT * FROM KOLVA_FIN.T");
  q.Open();
  // Counts the open datasets, not the query objects: it falls to 0 when Close closes q, although q
  // itself still exists.
  EXPECT_EQ(database.DataSetCount(), 1);
  database.Close();
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(database.DataSetCount(), 0);
  database.Params.Add("LANGUAGE=2");
  EXPECT_EQ(database.Params.Values("language"), "2");
  // Opening a query does not connect its database; with the component closed, it raises instead.
  EXPECT_THROW(q.Open(), EDatabaseError);   // not connected
  EXPECT_THROW(database.engine(), EDatabaseError);

  TQuery lost;
  lost.DatabaseName = "NoSuchBase";
  lost.SQL.Add("SELECT 1 FROM DUAL");
  // The name is looked up when the query opens. Assigning an unknown one raises nothing by itself.
  EXPECT_EQ(ErrorOf([&] { lost.Open(); }), "Database 'NoSuchBase' not found");
}

// Parameters read from the database itself, on the connection being opened, are the list its
// connect step reads; a reading that fails leaves the component closed with its parameters as they
// were.
TEST_F(DbTest, ParametersReadOnTheNewConnectionComeBeforeItsConnectStep) {
  QTemporaryDir dir;
  const QString file = "DATABASE FILE=" + dir.filePath("base.db");
  TDatabase own;
  own.SetDatabaseName("FileBase");
  own.Params.Add(file);
  // This first opening only prepares the file: it stores the row LANGUAGE=3 that the reader below
  // turns into a parameter.
  own.Open();
  {
    TQuery q;
    q.DatabaseName = "FileBase";
    q.SQL.Add("CREATE TABLE KOLVA.P (LINHA VARCHAR2(20))");
    q.ExecSQL();
    q.SQL.SetText("INSERT INTO KOLVA.P (LINHA) VALUES ('LANGUAGE=3')");
    q.ExecSQL();
  }
  own.Close();
  int connects = 0;
  QString seen;
  // Takes LANGUAGE from the list as it stands at the connect step, so seen tells whether the rows
  // read from the database were already in it.
  own.AfterConnect = [&](TDatabase& d) {
    ++connects;
    seen = d.Params.Values("LANGUAGE");
  };
  // The reader runs while the connection is already usable, so a query finds it under its name.
  // The text returned replaces the whole list, one parameter a line, which is why the file entry
  // has to be given again: here LANGUAGE=3 and the DATABASE FILE line.
  own.OpenReadingParams([&] {
    TQuery q;
    q.DatabaseName = "FileBase";
    q.SQL.Add("SELECT LINHA FROM KOLVA.P");
    q.Open();
    return q.Fields(0).AsString() + "\n" + file;
  });
  EXPECT_TRUE(own.Connected());
  EXPECT_EQ(connects, 1);
  EXPECT_EQ(seen, "3");
  EXPECT_THROW(own.Params.Add("X=1"), EDatabaseError);   // fixed again once connected
  own.Close();

  // The reader's exception reaches the caller. The connection does not stay open, the connect step
  // does not run, so connects is still 1, and the two parameters of the last good opening remain.
  EXPECT_THROW(own.OpenReadingParams([]() -> QString { throw EDatabaseError("the rows could not be read"); }), EDatabaseError);
  EXPECT_FALSE(own.Connected());
  EXPECT_EQ(connects, 1);
  EXPECT_EQ(own.Params.Values("LANGUAGE"), "3");
  EXPECT_EQ(own.Params.Count(), 2);
}

// Contrasts a connection the component opens, and so owns, with one it is merely handed through
// SetHandle.
TEST_F(DbTest, OwnFileConnectionRunsAfterConnectAdoptedHandleDoesNot) {
  QTemporaryDir dir;
  TDatabase own;
  own.SetDatabaseName("FileBase");
  own.Params.Add("DATABASE FILE=" + dir.filePath("base.db"));
  int connects = 0;
  own.AfterConnect = [&](TDatabase&) { ++connects; };
  own.Open();
  EXPECT_EQ(connects, 1);
  {
    TQuery q;
    q.DatabaseName = "FileBase";
    q.SQL.Add("CREATE TABLE KOLVA.X (ID NUMBER(5))");
    q.ExecSQL();
    q.SQL.SetText("INSERT INTO KOLVA.X (ID) VALUES (7)");
    q.ExecSQL();
  }
  own.Close();
  own.Open();
  // The connect step runs at each opening, not once per component. The table written before Close
  // is still in the file.
  EXPECT_EQ(connects, 2);

  // A second component adopting the same handle sees the same data and runs no connect step.
  TDatabase adopted;
  adopted.SetDatabaseName("Adopted");
  adopted.AfterConnect = [&](TDatabase&) { ++connects; };
  // Setting a handle connects the component at once, with no call to Open.
  adopted.SetHandle(own.Handle());
  EXPECT_EQ(connects, 2);
  EXPECT_TRUE(adopted.Connected());
  TQuery q;
  q.DatabaseName = "adopted";
  q.SQL.Add("SELECT ID FROM KOLVA.X");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsInteger(), 7);
  // A transaction of the handle's owner is not the adopter's to end: detaching leaves it open.
  own.StartTransaction();
  // The adopter did not start this transaction but reports it, since both components share one
  // connection.
  EXPECT_TRUE(adopted.InTransaction());
  adopted.SetHandle(nullptr);
  EXPECT_TRUE(own.InTransaction());
  own.Commit();
  adopted.SetHandle(own.Handle());
  // Detaching closed the query along with its component, so it has to be opened again after the
  // handle is set.
  q.Open();
  // Detaching leaves the handle to its owner.
  adopted.SetHandle(nullptr);
  EXPECT_FALSE(adopted.Connected());
  EXPECT_FALSE(q.Active());
  TQuery again;
  again.DatabaseName = "FileBase";
  again.SQL.Add("SELECT COUNT(*) FROM KOLVA.X");
  again.Open();
  // The owner can still read its row after the adopter let go, so detaching did not close the
  // connection.
  EXPECT_EQ(again.Fields(0).AsInteger(), 1);
}

// The query is declared outside the block and thus lives longer than the component it reads
// through. It may name the database before that exists, as the name is resolved at Open.
TEST_F(DbTest, QueriesOutliveTheirDatabaseComponent) {
  TQuery q;
  q.DatabaseName = "Curta";
  q.SQL.Add("SELECT 1 UM FROM DUAL");
  {
    TDatabase shortLived;
    shortLived.SetDatabaseName("Curta");
#ifdef KOLVA_TEST_ON_POSTGRESQL
    // On the server the component opens a connection of its own to the same server; in the
    // embedded build it adopts the fixture's handle instead.
    shortLived.Params.Add("DATABASE FILE=" + server->uri());
    shortLived.Open();
#else
    shortLived.SetHandle(database.Handle());
#endif
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
  }
  // The component's destructor closed the query and took the name out of the registry, so a later
  // Open fails on the lookup and does not follow a dangling pointer.
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(TDatabase::Find("curta"), nullptr);
  EXPECT_EQ(ErrorOf([&] { q.Open(); }), "Database 'Curta' not found");
  EXPECT_TRUE(database.Connected());   // the adopted handle was left alone
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.T").toInt(), 3);
}

// Field names come out in upper case even though the statement is written in lower case, and
// lookups accept either.
TEST_F(DbTest, OpenBuildsTypedUpperCaseFields) {
  TQuery q;
  q.Name = "Q_T";
  q.SQL.Add("select id, nome, valor, data, trunc(data) dia, add_months(data, 1) mes,");
  q.SQL.Add("       nvl(data, sysdate) quando from kolva_fin.t order by id");
  q.Open();
  ASSERT_EQ(q.FieldCount(), 7);
  QStringList names;
  for (int i = 0; i < q.FieldCount(); ++i) names << q.Fields(i).FieldName();
  EXPECT_EQ(names, QStringList({"ID", "NOME", "VALOR", "DATA", "DIA", "MES", "QUANDO"}));
  EXPECT_EQ(q.FieldByName("id").DataType(), TFieldType::ftInteger);
  EXPECT_EQ(q.FieldByName("Nome").DataType(), TFieldType::ftString);
  EXPECT_EQ(q.FieldByName("VALOR").DataType(), TFieldType::ftFloat);
  // Three of these four are expressions, not plain columns, and must still be typed as dates:
  // TRUNC, ADD_MONTHS and NVL with SYSDATE.
  for (const char* d : {"DATA", "DIA", "MES", "QUANDO"}) EXPECT_EQ(q.FieldByName(d).DataType(), TFieldType::ftDateTime) << d;
  EXPECT_EQ(q.FieldByName("DATA").AsString(), "01/02/2025");
  // One month after 1 February 2025; the text form above is day first.
  EXPECT_EQ(q.FieldByName("MES").AsDateTime(), EncodeDate(2025, 3, 1));
  EXPECT_EQ(q.FieldByName("VALOR").AsString(), "10,5");
  q.FieldByName("VALOR").DisplayFormat = ",0.00";
  // The leading comma in the format asks for thousands grouping. The text uses the local
  // separators, so 10.5 shows as "10,50".
  EXPECT_EQ(q.FieldByName("VALOR").DisplayText(), "10,50");
  q.FieldByName("DATA").DisplayFormat = "yyyymmdd";
  EXPECT_EQ(q.FieldByName("DATA").DisplayText(), "20250201");
  EXPECT_EQ(ErrorOf([&] { q.FieldByName("NADA"); }), "Q_T: Field 'NADA' not found");
  TQuery pair;
  // Pairs each row with the one after it, so the first record joins ID 1 with ID 2. The second ID
  // column gets a suffix, since two fields of one name could not be told apart.
  pair.SQL.Add("SELECT A.ID, B.ID, B.NOME FROM KOLVA_FIN.T A JOIN KOLVA_FIN.T B ON B.ID = A.ID + 1 ORDER BY A.ID");
  pair.Open();
  EXPECT_EQ(pair.Fields(1).FieldName(), "ID_1");   // a second column of the same name
  EXPECT_EQ(pair.FieldByName("ID_1").AsInteger(), 2);
  q.Last();
  EXPECT_TRUE(q.FieldByName("VALOR").IsNull());
  // A Null gives 0 as a number but an empty display text, so IsNull has to be asked to tell it
  // from a real zero.
  EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 0);
  EXPECT_EQ(q.FieldByName("VALOR").DisplayText(), "");
}

// A query opened again with the same columns keeps its fields (a window holds them) with what the
// window set on them; other columns give fields of their own. Names are found without letter case,
// accented letters too.
TEST_F(DbTest, ReopenKeepsFieldsAndFindsNamesWithoutCase) {
  TQuery q;
  q.SQL.Add("SELECT ID, NOME, VALOR FROM KOLVA_FIN.T WHERE ID >= :DE ORDER BY ID");
  q.ParamByName("DE").SetAsInteger(1);
  q.Open();
  // Kept across the reopening below to show that the field is the same object, not an equal new
  // one.
  db::TField* valor = &q.FieldByName("VALOR");
  valor->DisplayFormat = "0.000";
  q.Close();
  q.ParamByName("DE").SetAsInteger(2);
  q.Open();
  // A different parameter value changes the rows but not the columns, so the pointer taken earlier
  // still names the query's field and its DisplayFormat is intact.
  EXPECT_EQ(&q.FieldByName("valor"), valor);
  EXPECT_EQ(valor->DisplayFormat, "0.000");
  EXPECT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);
  q.Close();
  q.SQL.Clear();
  q.SQL.Add("SELECT NOME, ID, NOME \"DESCRIÇÃO\" FROM KOLVA_FIN.T ORDER BY ID");
  q.Open();
  ASSERT_EQ(q.FieldCount(), 3);
  EXPECT_EQ(q.Fields(0).FieldName(), "NOME");
  EXPECT_EQ(q.FieldByName("id").Index(), 1);
  // With the new columns VALOR is no longer a field of the query, so a pointer kept from the
  // earlier opening must not be used from here on.
  EXPECT_EQ(q.FindField("VALOR"), nullptr);
  EXPECT_EQ(q.FindField("descrição"), &q.Fields(2));
  EXPECT_EQ(q.FindField("DESCRIÇÃO"), &q.Fields(2));
  // Case is ignored but accents count: DESCRICAO is a different name from DESCRIÇÃO.
  EXPECT_EQ(q.FindField("DESCRICAO"), nullptr);
}

TEST_F(DbTest, NavigationBookmarksLocateLookup) {
  TQuery q;
  q.SQL.Add("SELECT ID, NOME, VALOR FROM KOLVA_FIN.T ORDER BY ID");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 3);
  EXPECT_TRUE(q.Bof());
  EXPECT_FALSE(q.Eof());
  EXPECT_EQ(q.RecNo(), 1);
  EXPECT_EQ(ids(q), QStringList({"1", "2", "3"}));

  q.First();
  q.Next();
  q.Next();
  EXPECT_FALSE(q.Eof());
  // Standing on the last row is not yet Eof; it takes a move that fails. That is what lets a loop
  // on !Eof() handle the last row, and the backward loop below relies on Bof in the same way.
  q.Next();   // past the last row: Eof, still on it
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 3);
  QStringList back;
  for (q.Last(); !q.Bof(); q.Prior()) back << q.FieldByName("ID").AsString();
  EXPECT_EQ(back, QStringList({"3", "2", "1"}));
  q.First();
  // Returns the rows really moved, with their sign: from record 1 of 3, a request for 5 gets 2.
  // The step of -1 after it ends on record 2.
  EXPECT_EQ(q.MoveBy(5), 2);
  EXPECT_EQ(q.MoveBy(-1), -1);
  EXPECT_EQ(q.RecNo(), 2);
  q.SetRecNo(3);
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 3);

  // Rows read without moving.
  int scrolls = 0;
  q.AfterScroll = [&](db::TDataSet&) { ++scrolls; };
  // Row numbers start at 1, like RecNo, and column indexes at 0. A row past the end gives Null,
  // and a bookmark asked for row 0 is 0; neither raises.
  EXPECT_EQ(q.ValueAt(1, 1).toString(), "Ana");
  EXPECT_EQ(q.ValueAt(3, 0).toInt(), 3);
  EXPECT_TRUE(q.ValueAt(4, 0).isNull());
  EXPECT_EQ(q.BookmarkAt(3), q.GetBookmark());
  EXPECT_EQ(q.BookmarkAt(0), 0);
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(q.RecNo(), 3);
  // The handler holds a reference to scrolls, which goes out of scope before q does.
  q.AfterScroll = nullptr;

  auto mark = q.GetBookmark();
  q.First();
  q.GotoBookmark(mark);
  EXPECT_EQ(q.RecNo(), 3);

  EXPECT_TRUE(q.Locate("NOME", {Variant("BRUNO")}, true));
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);
  // A search that finds nothing leaves the current record where it was, here on ID 2.
  EXPECT_FALSE(q.Locate("NOME", {Variant("BRUNO")}));   // letter case counts by default
  EXPECT_EQ(q.RecNo(), 2);
  // The last argument allows a partial match: "Car" finds Carla. Field names are separated by
  // semicolons when there are several, with one key for each in the same order.
  EXPECT_TRUE(q.Locate("nome", {Variant("Car")}, false, true));
  EXPECT_EQ(q.RecNo(), 3);
  EXPECT_TRUE(q.Locate("ID;NOME", {Variant(1), Variant("Ana")}));
  EXPECT_TRUE(q.Locate("VALOR", {Variant()}));   // Null finds Null
  EXPECT_EQ(q.RecNo(), 3);
  EXPECT_TRUE(q.Locate("ID", {Variant("2")}));   // the key converted to the field's type
  EXPECT_EQ(q.Lookup("ID", {Variant(1)}, "NOME").toString(), "Ana");
  EXPECT_TRUE(q.Lookup("ID", {Variant(9)}, "NOME").isNull());
  // The last Locate stopped on ID 2, and neither the Lookup that found a row nor the one that
  // returned Null changed that.
  EXPECT_EQ(q.RecNo(), 2);   // Lookup does not move

  q.Close();
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.RecordCount(), 0);
  // A closed dataset reports Eof and no records, so a loop over it simply does not run, but an
  // explicit move raises.
  EXPECT_THROW(q.Next(), EDatabaseError);

  TQuery empty;
  empty.SQL.Add("SELECT ID FROM KOLVA_FIN.T WHERE ID < 0");
  empty.Open();
  EXPECT_TRUE(empty.IsEmpty());
  // With no rows both ends are reached at once, RecNo is 0 and reading a field gives Null.
  EXPECT_TRUE(empty.Eof() && empty.Bof());
  EXPECT_EQ(empty.RecNo(), 0);
  EXPECT_TRUE(empty.Fields(0).IsNull());
}

TEST(Params, NamesFoundInStatementText) {
  // Each case pairs a text with the names expected, in order of first appearance and in their
  // first spelling; a repeat in other letter case adds none. Literals, quoted names and comments
  // are skipped, a doubled quote stays inside its literal, and in q'[...]' a lone apostrophe does
  // not end it. A double colon, := and a colon followed by a space are no parameters, and an
  // unclosed quote runs to the end of the text.
  const std::pair<const char*, QStringList> cases[] = {
      {"SELECT * FROM T WHERE A = :a AND B = :B AND C = :A", {"a", "B"}},
      {"WHERE X = :1 AND Y = :2 OR Z = :1", {"1", "2"}},
      {"WHERE NOME = 'it''s :nao' AND ID = :SIM", {"SIM"}},
      {"SELECT \":nao\" FROM T -- :nao\nWHERE /* :nao\n :nao */ A = :SIM", {"SIM"}},
      {"WHERE A = ::DUPLO AND TO_CHAR(D, 'HH24:MI:SS') = :HORA", {"HORA"}},
      {"BEGIN V := :ENTRADA; :SAIDA := V; END;", {"ENTRADA", "SAIDA"}},
      {"WHERE A=:COD_1 AND B=:X$Y", {"COD_1", "X$Y"}},
      {"WHERE A = : B AND C = 'sem fim", {}},
      {"WHERE NOME = q'[d'água :nao]' AND X = nQ'{:nao}' AND ID = :SIM", {"SIM"}},
  };
  for (const auto& [sql, names] : cases) EXPECT_EQ(db::TParams::Names(sql), names) << sql;
}

TEST_F(DbTest, ParametersByNameNumberAndRepetition) {
  TQuery q;
  q.SQL.Add("SELECT ID FROM KOLVA_FIN.T /*PRG #3564*/");
  q.SQL.Add("WHERE (VALOR >= :valor OR ID = :Id OR ID = :ID + 1)");
  q.SQL.Add("  AND NOME <> ':nao' -- :comentario");
  q.SQL.Add("  /*X(R) AND ID = ::ID X(R)*/ AND ID <> :1");
  q.SQL.Add("ORDER BY ID");
  // Six colons look like names but three count: :ID shares the parameter of :Id, and the ones in
  // the literal and the comments are passed over.
  ASSERT_EQ(q.Params().Count(), 3);
  EXPECT_EQ(q.Params()[0].Name, "valor");
  EXPECT_EQ(q.Params()[1].Name, "Id");
  EXPECT_EQ(q.Params()[2].Name, "1");
  q.ParamByName("VALOR").SetAsFloat(15);
  q.ParamByName("id").SetAsInteger(1);
  q.ParamByName("1").SetAsInteger(2);
  EXPECT_EQ(ErrorOf([&] { q.ParamByName("NOME"); }), "Parameter 'NOME' not found");
  q.Open();
  EXPECT_EQ(ids(q), QStringList({"1"}));   // 1 by :ID, 2 by VALOR and :ID + 1 but excluded by :1
  q.Close();

  // Changing the text closes the query, re-reads the names and keeps the values of the names that remain.
  q.Open();
  // Index 3 is the fourth line, so :1 leaves the statement and :outro comes in.
  q.SQL.Set(3, "  AND ID <> :outro");
  EXPECT_FALSE(q.Active());
  ASSERT_EQ(q.Params().Count(), 3);
  EXPECT_EQ(q.ParamByName("ID").AsInteger(), 1);
  EXPECT_EQ(q.Params().FindParam("1"), nullptr);
  q.ParamByName("OUTRO").SetAsInteger(1);
  q.Open();
  // ID still has its value 1 and valor its 15, so rows 1 and 2 match as before; this time :outro
  // excludes row 1.
  EXPECT_EQ(ids(q), QStringList({"2"}));

  // An SQL list replaced as a whole is re-read too.
  q.Close();
  q.SQL = rtl::TStringList(QStringList{"SELECT ID FROM KOLVA_FIN.T WHERE DATA = :DIA"});
  ASSERT_EQ(q.Params().Count(), 1);
  q.ParamByName("dia").SetAsDateTime(EncodeDate(2025, 3, 15));
  q.Open();
  EXPECT_EQ(ids(q), QStringList({"2"}));

  // Typed binds: a date given as text, an empty text as Null.
  q.Close();
  // The type tells the query to convert the text before binding. Read day first, 01/02/2025 is 1
  // February, the date in row 1.
  q.ParamByName("DIA").DataType = TFieldType::ftDateTime;
  q.ParamByName("DIA").Value = Variant("01/02/2025");
  q.Open();
  EXPECT_EQ(ids(q), QStringList({"1"}));
  TQuery n;
  n.SQL.Add("SELECT COUNT(*) FROM KOLVA_FIN.T WHERE NVL(:NOME, 'vazio') = 'vazio'");
  // The empty text is bound as Null, so NVL yields 'vazio' for each row and the three rows are
  // counted.
  n.ParamByName("NOME").SetAsString("");
  n.Open();
  EXPECT_EQ(n.Fields(0).AsInteger(), 3);
}

TEST_F(DbTest, ExecSqlRowsAffectedAndTransactions) {
  TQuery q;
  // VALOR is Null in row 3, and Null plus a number is Null; NVL makes it 0 + 1 = 1, as checked
  // below.
  q.SQL.Add("UPDATE KOLVA_FIN.T SET VALOR = NVL(VALOR, 0) + :MAIS WHERE ID >= :DE");
  q.ParamByName("MAIS").SetAsFloat(1);
  q.ParamByName("DE").SetAsInteger(2);
  q.ExecSQL();
  EXPECT_EQ(q.RowsAffected(), 2);
  EXPECT_EQ(one("SELECT VALOR FROM KOLVA_FIN.T WHERE ID = 3").toFloat(), 1);

  // A statement run outside a transaction leaves none open behind it.
  EXPECT_FALSE(database.InTransaction());
  database.StartTransaction();
  EXPECT_TRUE(database.InTransaction());
  // Transactions do not nest. The refused call leaves the first one open, as the Rollback below
  // still undoes the delete.
  EXPECT_THROW(database.StartTransaction(), EDatabaseError);
  exec("DELETE FROM KOLVA_FIN.T WHERE ID = 1");
  database.Rollback();
  EXPECT_FALSE(database.InTransaction());
  EXPECT_EQ(rows().size(), 3);

  database.StartTransaction();
  exec("DELETE FROM KOLVA_FIN.T WHERE ID = 1");
  database.Commit();
  EXPECT_EQ(rows(), QStringList({"2:bruno", "3:Carla"}));
  // Nothing open: nothing to do, and the committed delete stays.
  EXPECT_NO_THROW(database.Commit());
  EXPECT_NO_THROW(database.Rollback());
  EXPECT_FALSE(database.InTransaction());
  EXPECT_EQ(rows(), QStringList({"2:bruno", "3:Carla"}));

  // A COMMIT inside a block ends the transaction, and InTransaction says so.
  database.StartTransaction();
  exec("BEGIN INSERT INTO KOLVA_FIN.T (ID, NOME) VALUES (9, 'Zé'); COMMIT; END;");
  // The state has to follow the connection, since the component's own Commit was never called
  // here.
  EXPECT_FALSE(database.InTransaction());
  EXPECT_EQ(rows("WHERE ID = 9"), QStringList({"9:Zé"}));

  // Errors come as the server reports them.
  QString err = ErrorOf([&] { exec("INSERT INTO KOLVA_FIN.T (ID) VALUES (2)"); });
  EXPECT_TRUE(err.startsWith("ORA-00001")) << err.toStdString();
  TQuery bad;
  bad.SQL.Add("SELECT * FROM KOLVA_FIN.NAO_EXISTE");
  err = ErrorOf([&] { bad.Open(); });
  EXPECT_TRUE(err.startsWith("ORA-00942")) << err.toStdString();
  EXPECT_FALSE(bad.Active());
  // A query whose Open failed must not stay listed among the database's open datasets.
  EXPECT_EQ(database.DataSetCount(), 0);
  TQuery none;
  EXPECT_EQ(ErrorOf([&] { none.Open(); }), "No SQL statement available");
}

TEST_F(DbTest, RefreshRereadsAndKeepsTheRowBlobsRoundTrip) {
  TQuery q;
  q.SQL.Add("SELECT ID, NOME FROM KOLVA_FIN.T ORDER BY ID");
  q.Open();
  q.Locate("ID", {Variant(2)});
  // Written through another query while q keeps the rows it had read. The new ID 0 sorts first, so
  // ID 2 moves from the second place to the third.
  exec("INSERT INTO KOLVA_FIN.T (ID, NOME) VALUES (0, 'Zero')");
  exec("UPDATE KOLVA_FIN.T SET NOME = 'Bruno' WHERE ID = 2");
  // Marks ID as the key before refreshing, because the old row number would now point at ID 1.
  q.FieldByName("ID").ProviderFlags.pfInKey = true;
  int opens = 0;
  q.AfterOpen = [&](db::TDataSet&) { ++opens; };
  q.Refresh();
  // Refresh is not a reopening to the outside: AfterOpen does not run.
  EXPECT_EQ(opens, 0);
  EXPECT_EQ(q.RecordCount(), 4);
  EXPECT_EQ(q.RecNo(), 3);   // still on the row with ID 2, now third
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Bruno");

  exec("CREATE TABLE KOLVA_FIN.ANEXO (ID NUMBER(10), CONTEUDO BLOB)");
  // The length is given because the bytes begin with a zero, where a plain C string would end. The
  // 7 takes in the literal's closing zero as well, so a zero at either end has to survive the
  // round trip.
  const QByteArray bytes("\x00\x01PDF\xff", 7);
  TQuery ins;
  ins.SQL.Add("INSERT INTO KOLVA_FIN.ANEXO (ID, CONTEUDO) VALUES (1, :CONTEUDO)");
  ins.ParamByName("CONTEUDO").SetAsBlob(bytes);
  ins.ExecSQL();
  TQuery sel;
  sel.SQL.Add("SELECT CONTEUDO FROM KOLVA_FIN.ANEXO");
  sel.Open();
  EXPECT_EQ(sel.Fields(0).DataType(), TFieldType::ftBlob);
  EXPECT_EQ(sel.Fields(0).Value().toBlob(), bytes);
}

TEST_F(DbTest, StoredProcedureInAndOutParameters) {
  // Sets up the same procedure for whichever database the tests run on: as PL/pgSQL on the server,
  // or as a C++ function registered on the embedded handle. The part after the branch is shared,
  // so both must give the same result and the same error text.
  if (kolvatest::kOnServer)
    kolvatest::ServerCode(database.engine(), R"(
      CREATE SCHEMA "kolva_fin$pkg_teste";
      CREATE PROCEDURE "kolva_fin$pkg_teste".dobra(p_valor numeric, p_texto text, OUT p_resultado numeric) LANGUAGE plpgsql AS $f$
      BEGIN
        IF p_texto = 'erro' THEN RAISE EXCEPTION 'ORA-20001: texto inválido'; END IF;
        p_resultado := p_valor * 2;
      END $f$;)");
  else
    db::server::RegisterProcedure(
        database.Handle(), "KOLVA_FIN.PKG_TESTE.DOBRA",
        {{"P_VALOR", db::BoundParam::Dir::In, db::ColumnType::Float},
         {"P_TEXTO", db::BoundParam::Dir::In, db::ColumnType::String},
         {"P_RESULTADO", db::BoundParam::Dir::Out, db::ColumnType::Float}},
        [](sqlite3*, std::vector<Variant>& args) {
          // args follows the order of the declared parameters, so index 2 is P_RESULTADO, and what
          // is stored there goes back to the caller. On the error path it is not set.
          if (args[1].toString() == "erro") throw EDatabaseError("ORA-20001: texto inválido", 20001);
          args[2] = Variant(args[0].toFloat() * 2);
        });
  db::TStoredProc sp;
  sp.StoredProcName = "kolva_fin.pkg_teste.dobra";
  // The parameter list is built by hand, in the procedure's order. The two inputs work with the
  // default ParamType; the result has to be marked as output.
  sp.Params.resize(3);
  sp.Params[0].Name = "P_VALOR";
  sp.Params[1].Name = "P_TEXTO";
  sp.Params[2].Name = "P_RESULTADO";
  sp.Params[2].ParamType = db::TParamType::ptOutput;
  sp.ParamByName("p_valor").SetAsFloat(21);
  sp.ParamByName("P_TEXTO").SetAsString("ok");
  sp.ExecProc();
  // 21 doubled, read from the output parameter by name after the call.
  EXPECT_EQ(sp.ParamByName("P_RESULTADO").AsFloat(), 42);
  // P_VALOR keeps its 21 between calls, so changing this one parameter is enough to run the
  // procedure again and reach its error.
  sp.ParamByName("P_TEXTO").SetAsString("erro");
  EXPECT_EQ(ErrorOf([&] { sp.ExecProc(); }), "ORA-20001: texto inválido");
  EXPECT_THROW(sp.ParamByName("X"), EDatabaseError);
}

}  // namespace
