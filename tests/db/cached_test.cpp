// Cached updates through update objects on the embedded database: the save cycle inside a
// transaction, a failure that rolls back and a retry that writes once, cancelling, read-only queries.
#include "fixture.h"
#include "platform/db/own_writes.h"
#include "platform/db/save_check.h"
#ifdef KOLVA_TEST_ON_POSTGRESQL
#include "platform/db/pg/pg_engine.h"
#else
#include <sqlite3.h>

#include "platform/db/server.h"
#endif

using db::TDataSet;
using db::TDataSetState;
using db::TQuery;
using db::TUpdateKind;
using db::TUpdateSQL;
using db::TUpdateStatus;
using rtl::EDatabaseError;
using rtl::Variant;

namespace {

class CachedTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    upd.Name = "Upd_T";
    upd.InsertSQL.Add("INSERT INTO KOLVA_FIN.T (ID, NOME, VALOR, DATA) VALUES (:ID, :NOME, :VALOR, :DATA)");
    upd.ModifySQL.Add("UPDATE KOLVA_FIN.T SET ID = :ID, NOME = :NOME, VALOR = :VALOR, DATA = :DATA");
    upd.ModifySQL.Add("WHERE ID = :OLD_ID");
    upd.DeleteSQL.Add("DELETE KOLVA_FIN.T WHERE ID = :OLD_ID");
    q.Name = "Q_T";
    q.SQL.Add("SELECT ID, NOME, VALOR, DATA FROM KOLVA_FIN.T ORDER BY ID");
    q.CachedUpdates = true;
    q.UpdateObject = &upd;
    q.Open();
  }
  void add(int id, const QString& nome) {
    q.Append();
    q.FieldByName("ID").SetAsInteger(id);
    q.FieldByName("NOME").SetAsString(nome);
    q.Post();
  }
  // The save cycle of a detail window: post, apply, commit, then clear the log; roll back on error.
  void save() {
    if (!database.InTransaction()) database.StartTransaction();
    try {
      q.Post();
      q.ApplyUpdates();
      database.Commit();
    } catch (...) {
      if (database.InTransaction()) database.Rollback();
      q.Edit();
      throw;
    }
    q.CommitUpdates();
  }
  TUpdateSQL upd;
  TQuery q;
};

TEST_F(CachedTest, PostedChangesWaitForApplyAndCommit) {
  add(4, "Dora");
  q.Locate("ID", {Variant(2)});
  q.Edit();
  q.FieldByName("NOME").SetAsString("Bruno");
  q.Post();
  q.Locate("ID", {Variant(3)});
  q.Delete();
  EXPECT_TRUE(q.UpdatesPending());
  EXPECT_EQ(rows(), QStringList({"1:Ana", "2:bruno", "3:Carla"}));   // nothing written yet
  q.Locate("ID", {Variant(4)});
  EXPECT_EQ(q.UpdateStatus(), TUpdateStatus::usInserted);
  EXPECT_TRUE(q.FieldByName("ID").OldValue().isNull());
  q.Locate("ID", {Variant(2)});
  EXPECT_EQ(q.UpdateStatus(), TUpdateStatus::usModified);
  EXPECT_EQ(q.FieldByName("NOME").OldValue().toString(), "bruno");
  q.Locate("ID", {Variant(1)});
  EXPECT_EQ(q.UpdateStatus(), TUpdateStatus::usUnmodified);

  database.StartTransaction();
  q.ApplyUpdates();
  EXPECT_TRUE(database.InTransaction());
  EXPECT_EQ(rows(), QStringList({"1:Ana", "2:Bruno", "4:Dora"}));
  EXPECT_TRUE(q.UpdatesPending());   // the log stays until CommitUpdates
  database.Commit();
  q.CommitUpdates();
  EXPECT_FALSE(q.UpdatesPending());
  q.Locate("ID", {Variant(2)});
  EXPECT_EQ(q.UpdateStatus(), TUpdateStatus::usUnmodified);
  EXPECT_EQ(q.FieldByName("NOME").OldValue().toString(), "Bruno");
  q.ApplyUpdates();   // nothing left to write
  EXPECT_EQ(rows(), QStringList({"1:Ana", "2:Bruno", "4:Dora"}));
}

TEST_F(CachedTest, FailedSaveRollsBackAndRetryWritesOnce) {
  add(10, "Dez");
  q.Append();
  q.FieldByName("ID").SetAsInteger(1);   // the key of Ana: ORA-00001 when applied
  q.FieldByName("NOME").SetAsString("Dup");
  QString err = ErrorOf([&] { save(); });
  EXPECT_TRUE(err.startsWith("ORA-00001")) << err.toStdString();
  EXPECT_FALSE(database.InTransaction());
  EXPECT_EQ(q.State(), TDataSetState::dsEdit);   // back in editing, the log intact
  EXPECT_TRUE(q.UpdatesPending());
  EXPECT_EQ(rows(), QStringList({"1:Ana", "2:bruno", "3:Carla"}));   // the row 10 was rolled back too

  q.FieldByName("ID").SetAsInteger(11);
  save();
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(rows(), QStringList({"1:Ana", "2:bruno", "3:Carla", "10:Dez", "11:Dup"}));
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.T WHERE ID = 10").toInt(), 1);
}

TEST_F(CachedTest, ApplyOutsideTransactionIsAtomic) {
  add(20, "Vinte");
  add(2, "Dup");
  EXPECT_THROW(q.ApplyUpdates(), EDatabaseError);
  EXPECT_FALSE(database.InTransaction());
  EXPECT_EQ(rows("WHERE ID = 20"), QStringList());   // nothing half-written
  q.Last();
  q.Edit();
  q.FieldByName("ID").SetAsInteger(21);
  q.ApplyUpdates();   // posts the edit first, then writes both in a transaction of its own
  EXPECT_FALSE(database.InTransaction());
  EXPECT_EQ(rows("WHERE ID >= 20"), QStringList({"20:Vinte", "21:Dup"}));
}

TEST_F(CachedTest, CancelUpdatesRestoresRowsAsRead) {
  q.Edit();
  q.FieldByName("NOME").SetAsString("Outra");
  q.Post();
  q.Next();
  q.Delete();
  add(30, "Trinta");
  EXPECT_EQ(ids(q), QStringList({"1", "3", "30"}));
  q.Insert();
  q.FieldByName("ID").SetAsInteger(31);
  q.CancelUpdates();   // also cancels the record being inserted
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(ids(q), QStringList({"1", "2", "3"}));
  q.First();
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Ana");
  q.ApplyUpdates();
  EXPECT_EQ(rows(), QStringList({"1:Ana", "2:bruno", "3:Carla"}));
}

TEST_F(CachedTest, AddedRecordsAndUpdateObjectsFollowTheirDataset) {
  // A record appended and cancelled leaves nothing: the next one starts empty.
  q.Append();
  q.FieldByName("ID").SetAsInteger(40);
  q.FieldByName("NOME").SetAsString("Cancelado");
  q.Cancel();
  q.Append();
  EXPECT_TRUE(q.FieldByName("ID").IsNull());
  EXPECT_TRUE(q.FieldByName("NOME").IsNull());
  q.Cancel();
  // Many rows added keep their values while more are added after them.
  QStringList expected;
  for (int id = 41; id <= 60; ++id) {
    add(id, QStringLiteral("Linha %1").arg(id));
    expected << QStringLiteral("%1:Linha %1").arg(id);
  }
  q.ApplyUpdates();
  q.CommitUpdates();
  EXPECT_EQ(rows("WHERE ID > 40"), expected);
  EXPECT_EQ(ids(q).mid(3, 2), QStringList({"41", "42"}));
  // The same update object on the query opened with its columns in another order, then on another
  // query: each binds its own fields.
  q.Close();
  q.SQL.SetText("SELECT NOME, DATA, VALOR, ID FROM KOLVA_FIN.T ORDER BY ID");
  q.Open();
  add(61, "Sessenta e um");
  q.ApplyUpdates();
  q.CommitUpdates();
  TQuery other;
  other.SQL.Add("SELECT DATA, VALOR, NOME, ID FROM KOLVA_FIN.T");
  other.CachedUpdates = true;
  other.UpdateObject = &upd;
  other.Open();
  other.Append();
  other.FieldByName("ID").SetAsInteger(62);
  other.FieldByName("NOME").SetAsString("Sessenta e dois");
  other.Post();
  other.ApplyUpdates();
  other.CommitUpdates();
  EXPECT_EQ(rows("WHERE ID > 60"), QStringList({"61:Sessenta e um", "62:Sessenta e dois"}));
}

TEST_F(CachedTest, UpdateObjectSwappedAndOnUpdateRecord) {
  // A refresh of the row from the database: the modify statement swapped for one that writes nothing.
  const QString saved = upd.ModifySQL.Text();
  upd.ModifySQL.SetText("UPDATE DUAL SET DUMMY = DUMMY");
  q.Edit();
  q.FieldByName("NOME").SetAsString("Só na tela");
  q.ApplyUpdates();
  q.CommitUpdates();
  upd.ModifySQL.SetText(saved);
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Só na tela");
  EXPECT_EQ(rows("WHERE ID = 1"), QStringList({"1:Ana"}));

  // OnUpdateRecord takes over when it says so.
  QStringList seen;
  q.OnUpdateRecord = [&](TDataSet& ds, TUpdateKind kind, bool& handled) {
    seen << QString::number(static_cast<int>(kind)) + ' ' + ds.FieldByName("NOME").AsString() + '/' +
                ds.FieldByName("NOME").OldValue().toString();
    handled = ds.FieldByName("ID").AsInteger() == 2;
  };
  q.Locate("ID", {Variant(2)});
  q.Edit();
  q.FieldByName("NOME").SetAsString("B");
  q.Post();
  q.Locate("ID", {Variant(3)});
  q.Edit();
  q.FieldByName("NOME").SetAsString("C");
  q.Post();
  q.ApplyUpdates();
  EXPECT_EQ(seen, QStringList({"0 B/bruno", "0 C/Carla"}));
  EXPECT_EQ(rows(), QStringList({"1:Ana", "2:bruno", "3:C"}));   // 2 handled by the event, 3 by the object
}

TEST_F(CachedTest, WriteErrorsNameTheirCause) {
  // A modify statement whose row someone else removed (or changed) since it was read: refused before
  // it writes, in the clerk's words.
  exec("DELETE FROM KOLVA_FIN.T WHERE ID = 1");
  q.Edit();
  q.FieldByName("NOME").SetAsString("x");
  q.Post();
  EXPECT_EQ(ErrorOf([&] { q.ApplyUpdates(); }).toStdString().rfind("Este registro foi alterado ou excluído por outro usuário", 0), 0u);
  q.CancelUpdates();

  upd.DeleteSQL.SetText("DELETE KOLVA_FIN.T WHERE ID = :OLD_CODIGO");
  q.Last();
  q.Delete();
  EXPECT_EQ(ErrorOf([&] { q.ApplyUpdates(); }), "Upd_T: parameter 'OLD_CODIGO' matches no field of Q_T");
}

TEST_F(CachedTest, WithoutCachedUpdatesPostWritesAtOnceOrIsReadOnly) {
  q.Close();
  q.CachedUpdates = false;
  q.Open();
  q.Edit();
  q.FieldByName("VALOR").SetAsFloat(99);
  q.Post();
  EXPECT_EQ(one("SELECT VALOR FROM KOLVA_FIN.T WHERE ID = 1").toFloat(), 99);
  q.Insert();
  q.FieldByName("ID").SetAsInteger(2);   // duplicate key: the post fails and the record stays in insert
  EXPECT_THROW(q.Post(), EDatabaseError);
  EXPECT_EQ(q.State(), TDataSetState::dsInsert);
  q.FieldByName("ID").SetAsInteger(5);
  q.Post();
  EXPECT_EQ(q.RecordCount(), 4);
  q.Delete();
  EXPECT_EQ(rows(), QStringList({"1:Ana", "2:bruno", "3:Carla"}));

  // No update object, no cached updates: read-only on post and delete.
  TQuery ro;
  ro.Name = "Q_RO";
  ro.SQL.Add("SELECT ID, NOME FROM KOLVA_FIN.T ORDER BY ID");
  ro.Open();
  ro.Edit();
  ro.FieldByName("NOME").SetAsString("x");
  EXPECT_EQ(ErrorOf([&] { ro.Post(); }), "Q_RO: Cannot modify a read-only dataset");
  EXPECT_EQ(ro.State(), TDataSetState::dsEdit);
  ro.Cancel();
  EXPECT_EQ(ErrorOf([&] { ro.Delete(); }), "Q_RO: Cannot modify a read-only dataset");
  EXPECT_EQ(ro.RecordCount(), 3);
  ro.ReadOnly = true;
  EXPECT_THROW(ro.Edit(), EDatabaseError);
  EXPECT_THROW(ro.Append(), EDatabaseError);

  // With cached updates every column is writable locally, expressions too.
  TQuery expr;
  expr.SQL.Add("SELECT ID, NOME || '!' GRITO, VALOR * 2 DOBRO FROM KOLVA_FIN.T ORDER BY ID");
  expr.CachedUpdates = true;
  expr.Open();
  expr.Edit();
  expr.FieldByName("GRITO").SetAsString("oi");
  expr.FieldByName("DOBRO").SetAsFloat(1);
  expr.Post();
  EXPECT_EQ(expr.FieldByName("GRITO").AsString(), "oi");
}

}  // namespace

namespace {

// What the database stores for a saved row (NUMBER(12,2) rounds, TRUNC keeps the day) becomes the
// row's value as read, so that the row saved again from the same dataset is not taken for a row
// another user changed; nor is a row this connection changed itself (a window that writes its own
// row before it saves), while a row deleted since it was read is refused. (A row another connection
// changed: tests/desks.)
TEST_F(CachedTest, SavedRowIsCheckedAgainstWhatWasStored) {
  upd.ModifySQL.SetText("UPDATE KOLVA_FIN.T SET NOME = :NOME, VALOR = :VALOR, DATA = TRUNC(:DATA) WHERE ID = :OLD_ID");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    q.Locate("ID", {Variant(1)});
    q.Edit();
    q.FieldByName("VALOR").SetAsFloat(10.005 + round);
    q.FieldByName("DATA").SetValue(Variant::fromDateTime(46000.75));
    save();
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), 10.01 + round);
    EXPECT_DOUBLE_EQ(q.FieldByName("DATA").Value().toFloat(), 46000);
  }
  q.Locate("ID", {Variant(1)});
  q.Edit();
  q.FieldByName("NOME").SetAsString("Outra");
  exec("UPDATE KOLVA_FIN.T SET VALOR = 3 WHERE ID = 1");
  save();
  EXPECT_EQ(one("SELECT NOME FROM KOLVA_FIN.T WHERE ID = 1").toString(), "Outra");
  q.Edit();
  q.FieldByName("NOME").SetAsString("Terceira");
  exec("DELETE FROM KOLVA_FIN.T WHERE ID = 1");
  EXPECT_EQ(ErrorOf([&] { save(); }).toStdString().rfind("Este registro foi alterado ou excluído por outro usuário", 0), 0u);
  EXPECT_EQ(q.State(), TDataSetState::dsEdit);
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Terceira");
  EXPECT_FALSE(database.InTransaction());
}

// An inserted row that has its key is read back by it as stored (rounded to the column's scale), so
// that its next change is checked against what the database holds.
TEST_F(CachedTest, InsertedRowWithItsKeyIsReadBackAsStored) {
  upd.ModifySQL.SetText("UPDATE KOLVA_FIN.T SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID");
  q.Append();
  q.FieldByName("ID").SetAsInteger(7);
  q.FieldByName("NOME").SetAsString("Nova");
  q.FieldByName("VALOR").SetAsFloat(10.005);
  save();
  EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), 10.01);
  q.Edit();
  q.FieldByName("NOME").SetAsString("Mudada");
  save();
  EXPECT_EQ(one("SELECT NOME || ':' || VALOR FROM KOLVA_FIN.T WHERE ID = 7").toString(), "Mudada:10,01");
}

}  // namespace

namespace {

#ifdef KOLVA_TEST_ON_POSTGRESQL
// On the server: a row inserted into KOLVA_FIN.PEDIDO adds 1 to VALOR of KOLVA_FIN.T's row of its id.
constexpr const char* kGatilhoDoPedido = R"(
    CREATE FUNCTION kolva_fin.pedido_ai() RETURNS trigger LANGUAGE plpgsql AS $f$
    BEGIN
      UPDATE kolva_fin.t SET valor = coalesce(valor, 0) + 1 WHERE id = NEW.id;
      RETURN NEW;
    END $f$;
    CREATE TRIGGER pedido_ai AFTER INSERT ON kolva_fin.pedido FOR EACH ROW EXECUTE FUNCTION kolva_fin.pedido_ai();
)";
#endif

// Server code that writes the row is this connection writing it: a trigger of another table and a
// procedure called from a block change the row between the read and the save, and the save passes.
TEST_F(CachedTest, RowWrittenByTheConnectionsServerCodeIsItsOwnChange) {
  exec("CREATE TABLE KOLVA_FIN.PEDIDO (ID NUMBER(10) PRIMARY KEY)");
#ifdef KOLVA_TEST_ON_POSTGRESQL
  db::pg::RunServerScript(database.engine(), QString::fromUtf8(kGatilhoDoPedido) + R"(
    CREATE SCHEMA "kolva_fin$pkg_ajuste";
    CREATE PROCEDURE "kolva_fin$pkg_ajuste".acresce(p_id numeric) LANGUAGE plpgsql AS $f$
    BEGIN
      UPDATE kolva_fin.t SET valor = coalesce(valor, 0) + 100 WHERE id = p_id;
    END $f$;
    SELECT kolva_ora.watch_changes('kolva_fin.t');)");
#else
  sqlite3* h = database.Handle();
  ASSERT_EQ(sqlite3_exec(h, "CREATE TRIGGER PEDIDO_AI AFTER INSERT ON \"KOLVA_FIN.PEDIDO\" BEGIN "
                            "UPDATE \"KOLVA_FIN.T\" SET VALOR = COALESCE(VALOR, 0) + 1 WHERE ID = NEW.ID; END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  db::server::RegisterProcedure(h, "KOLVA_FIN.PKG_AJUSTE.ACRESCE", {db::server::ProcParam{"P_ID", db::BoundParam::Dir::In, db::ColumnType::Integer}},
                                [](sqlite3* handle, std::vector<Variant>& args) {
                                  const std::string sql = "UPDATE \"KOLVA_FIN.T\" SET VALOR = COALESCE(VALOR, 0) + 100 WHERE ID = " +
                                                          std::to_string(args[0].toInt());
                                  sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr);
                                });
#endif
  q.Close();
  q.Open();
  ASSERT_TRUE(q.Locate("ID", {Variant(1)}));
  q.Edit();
  q.FieldByName("NOME").SetAsString("Pelo gatilho");
  exec("INSERT INTO KOLVA_FIN.PEDIDO (ID) VALUES (1)");
  save();
  q.Edit();
  q.FieldByName("NOME").SetAsString("Pelo procedimento");
  exec("BEGIN KOLVA_FIN.PKG_AJUSTE.ACRESCE(1); END;");
  save();
  EXPECT_EQ(one("SELECT NOME FROM KOLVA_FIN.T WHERE ID = 1").toString(), "Pelo procedimento");
}

#ifdef KOLVA_TEST_ON_POSTGRESQL
// What server code writes is this connection's, however the code reaches the table: named in a
// body, through a trigger, a function it calls or a key that cascades, or built as text when it
// runs (which the server's code does not tell beforehand). Each call writes KOLVA_FIN.T's VALOR
// of the row being edited: the save after it passes, and the rows counted are the ones written.
TEST_F(CachedTest, WhatServerCodeWritesIsCountedHoweverItReachesTheTable) {
  db::pg::RunServerScript(database.engine(), R"(
    CREATE TABLE kolva_fin.pedido (id numeric PRIMARY KEY);
    CREATE TABLE kolva_fin.pai (id numeric PRIMARY KEY);
    CREATE TABLE kolva_fin.filho (id numeric PRIMARY KEY, pai numeric REFERENCES kolva_fin.pai ON DELETE CASCADE);
    INSERT INTO kolva_fin.pai VALUES (1);
    INSERT INTO kolva_fin.filho VALUES (1, 1), (2, 1);)" + QString::fromUtf8(kGatilhoDoPedido) + R"(
    CREATE FUNCTION kolva_fin.acresce(p_id numeric) RETURNS void LANGUAGE plpgsql AS $f$
    BEGIN
      UPDATE kolva_fin.t SET valor = coalesce(valor, 0) + 1 WHERE id = p_id;
    END $f$;
    CREATE FUNCTION kolva_fin.acresce_montado(p_id numeric) RETURNS void LANGUAGE plpgsql AS $f$
    BEGIN
      EXECUTE 'UPDATE kolva_fin.' || 't' || ' SET valor = coalesce(valor, 0) + 1 WHERE id = $1' USING p_id;
    END $f$;
    CREATE SCHEMA "kolva_fin$pkg_escrita";
    CREATE PROCEDURE "kolva_fin$pkg_escrita".direto(p_id numeric) LANGUAGE plpgsql AS $f$
    BEGIN
      UPDATE kolva_fin.t SET valor = coalesce(valor, 0) + 1 WHERE id = p_id;
    END $f$;
    CREATE PROCEDURE "kolva_fin$pkg_escrita".pelo_gatilho(p_id numeric) LANGUAGE plpgsql AS $f$
    BEGIN
      INSERT INTO kolva_fin.pedido (id) VALUES (p_id);
    END $f$;
    CREATE PROCEDURE "kolva_fin$pkg_escrita".por_outra(p_id numeric) LANGUAGE plpgsql AS $f$
    BEGIN
      PERFORM kolva_fin.acresce(p_id);
    END $f$;
    CREATE PROCEDURE "kolva_fin$pkg_escrita".em_cascata(p_id numeric) LANGUAGE plpgsql AS $f$
    BEGIN
      UPDATE kolva_fin.t SET valor = coalesce(valor, 0) + 1 WHERE id = p_id;
      DELETE FROM kolva_fin.pai WHERE id = p_id;
    END $f$;
    CREATE PROCEDURE "kolva_fin$pkg_escrita".texto_constante(p_id numeric) LANGUAGE plpgsql AS $f$
    BEGIN
      EXECUTE 'UPDATE kolva_fin.t SET valor = coalesce(valor, 0) + 1 WHERE id = $1' USING p_id;
    END $f$;
    CREATE PROCEDURE "kolva_fin$pkg_escrita".texto_montado(p_id numeric) LANGUAGE plpgsql AS $f$
    BEGIN
      EXECUTE 'UPDATE kolva_fin.' || 't' || ' SET valor = coalesce(valor, 0) + 1 WHERE id = $1' USING p_id;
    END $f$;
    CREATE PROCEDURE "kolva_fin$pkg_escrita".nome_formatado(p_id numeric) LANGUAGE plpgsql AS $f$
    BEGIN
      EXECUTE format('UPDATE kolva_fin.%I SET valor = coalesce(valor, 0) + 1 WHERE id = $1', 't') USING p_id;
    END $f$;
    CREATE PROCEDURE "kolva_fin$pkg_escrita".esquema_formatado(p_id numeric) LANGUAGE plpgsql AS $f$
    BEGIN
      EXECUTE format('UPDATE %I.t SET valor = coalesce(valor, 0) + 1 WHERE id = $1', 'kolva_fin') USING p_id;
    END $f$;
    CREATE PROCEDURE "kolva_fin$pkg_escrita".montado_na_outra(p_id numeric) LANGUAGE plpgsql AS $f$
    BEGIN
      PERFORM kolva_fin.acresce_montado(p_id);
    END $f$;
    CREATE FUNCTION "kolva_fin$pkg_escrita".em_sql(p_id numeric) RETURNS numeric LANGUAGE sql AS $f$
      UPDATE kolva_fin.t SET valor = coalesce(valor, 0) + 1 WHERE id = p_id RETURNING 1
    $f$;
    SELECT kolva_ora.watch_changes('kolva_fin.t');)");
  struct Case {
    const char* call;
    uint64_t rows;   // the rows the call writes
  } cases[] = {
      {"BEGIN KOLVA_FIN.PKG_ESCRITA.DIRETO(1); END;", 1},
      {"BEGIN KOLVA_FIN.PKG_ESCRITA.PELO_GATILHO(1); END;", 2},
      {"BEGIN KOLVA_FIN.PKG_ESCRITA.POR_OUTRA(1); END;", 1},
      {"BEGIN KOLVA_FIN.PKG_ESCRITA.EM_CASCATA(1); END;", 4},
      {"BEGIN KOLVA_FIN.PKG_ESCRITA.TEXTO_CONSTANTE(1); END;", 1},
      {"BEGIN KOLVA_FIN.PKG_ESCRITA.TEXTO_MONTADO(1); END;", 1},
      {"BEGIN KOLVA_FIN.PKG_ESCRITA.NOME_FORMATADO(1); END;", 1},
      {"BEGIN KOLVA_FIN.PKG_ESCRITA.ESQUEMA_FORMATADO(1); END;", 1},
      {"BEGIN KOLVA_FIN.PKG_ESCRITA.MONTADO_NA_OUTRA(1); END;", 1},
      {"SELECT KOLVA_FIN.PKG_ESCRITA.EM_SQL(1) FROM DUAL", 1},
  };
  upd.ModifySQL.SetText("UPDATE KOLVA_FIN.T SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID");
  int caso = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const QString nome = QString("Caso %1").arg(++caso);
    q.Close();
    q.Open();
    ASSERT_TRUE(q.Locate("ID", {Variant(1)}));
    q.Edit();
    q.FieldByName("NOME").SetAsString(nome);
    const uint64_t before = db::OwnWriteCount(database.engine());
    if (QString(c.call).startsWith("SELECT"))
      one(c.call);
    else
      exec(c.call);
    EXPECT_EQ(db::OwnWriteCount(database.engine()) - before, c.rows);
    ASSERT_NO_THROW(save());
    EXPECT_EQ(one("SELECT NOME FROM KOLVA_FIN.T WHERE ID = 1").toString(), nome);
  }
}
#endif

// Where each field comes from is what the engine tells, whatever the shape of the query: a column
// read through an inline view, a join's alias or "AS" is checked; a column the window writes but did
// not read as such (read through an expression, from another table, not at all) cannot be checked,
// and its save is refused in the test programs, naming the column, with nothing written.
TEST_F(CachedTest, WhatTheWindowReadOfAWrittenColumnComesFromTheEngine) {
  exec("CREATE TABLE KOLVA_FIN.U (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(40))");
  exec("INSERT INTO KOLVA_FIN.U (ID, NOME) VALUES (1, 'Outra')");
  struct Shape {
    const char* select;
    const char* unchecked;
  } shapes[] = {
      {"SELECT T.ID, T.NOME, T.VALOR FROM KOLVA_FIN.T T ORDER BY T.ID", ""},
      {"SELECT X.ID, X.NOME, X.VALOR FROM (SELECT T.* FROM KOLVA_FIN.T T) X ORDER BY X.ID", ""},
      {"SELECT X.ID, X.N AS NOME, X.VALOR FROM (SELECT T.ID, T.NOME N, T.VALOR FROM KOLVA_FIN.T T JOIN KOLVA_FIN.U U ON U.ID = 1) X", ""},
      {"SELECT * FROM (SELECT * FROM KOLVA_FIN.T) ORDER BY ID", ""},
      {"SELECT T.ID, DECODE(T.NOME, 'Ana', 'ANA', T.NOME) NOME, T.VALOR AS VALOR FROM KOLVA_FIN.T T ORDER BY T.ID", "NOME"},
      {"SELECT X.ID, X.NOME, X.VALOR FROM (SELECT T.ID, SUBSTR(T.NOME, 1, 3) NOME, T.VALOR FROM KOLVA_FIN.T T) X", "NOME"},
      {"SELECT T.ID, U.NOME, T.VALOR FROM KOLVA_FIN.T T JOIN KOLVA_FIN.U U ON U.ID = 1 ORDER BY T.ID", "NOME"},
      {"SELECT T.ID, T.VALOR, 'x' NOME FROM KOLVA_FIN.T T ORDER BY T.ID", "NOME"},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.select);
    TUpdateSQL u;
    u.Name = "Upd_X";
    u.ModifySQL.SetText("UPDATE KOLVA_FIN.T SET NOME = :NOME, VALOR = NVL(:VALOR, 0) WHERE ID = :OLD_ID");
    TQuery x;
    x.SQL.Add(shape.select);
    x.CachedUpdates = true;
    x.UpdateObject = &u;
    x.Open();
    EXPECT_EQ(db::UncheckedColumns(u, &x).join(","), QString::fromLatin1(shape.unchecked));
    ASSERT_TRUE(x.Locate("ID", {Variant(1)}));
    x.Edit();
    x.FieldByName("VALOR").SetAsFloat(7);
    x.Post();
    const QString error = ErrorOf([&] { x.ApplyUpdates(); });
    if (*shape.unchecked) {
      EXPECT_TRUE(error.startsWith("Upd_X: a gravação escreve NOME sem que a janela tenha lido essa coluna de KOLVA_FIN.T")) << error.toStdString();
      EXPECT_EQ(one("SELECT NVL(VALOR, 0) FROM KOLVA_FIN.T WHERE ID = 1").toFloat(), 0.0);
      x.CancelUpdates();
    } else {
      EXPECT_EQ(error, "");
      x.CommitUpdates();
      EXPECT_EQ(one("SELECT VALOR FROM KOLVA_FIN.T WHERE ID = 1").toFloat(), 7.0);
      exec("UPDATE KOLVA_FIN.T SET VALOR = NULL WHERE ID = 1");
    }
  }
  // outside the tests such a save is checked on what can be checked, and goes on
  db::RefuseUncheckedSaves() = false;
  TUpdateSQL u;
  u.ModifySQL.SetText("UPDATE KOLVA_FIN.T SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID");
  TQuery x;
  x.SQL.Add(shapes[4].select);
  x.CachedUpdates = true;
  x.UpdateObject = &u;
  x.Open();
  ASSERT_TRUE(x.Locate("ID", {Variant(1)}));
  x.Edit();
  x.FieldByName("VALOR").SetAsFloat(8);
  x.Post();
  x.ApplyUpdates();
  x.CommitUpdates();
  db::RefuseUncheckedSaves().reset();
  EXPECT_EQ(one("SELECT NOME || ':' || VALOR FROM KOLVA_FIN.T WHERE ID = 1").toString(), "ANA:8");
}

// What this connection changed itself since the read excuses only the columns it changed: a window
// that writes NOME finds its own change of NOME no other desk's, but not a change of VALOR.
TEST_F(CachedTest, OwnChangesExcuseOnlyTheColumnsTheyChanged) {
  upd.ModifySQL.SetText("UPDATE KOLVA_FIN.T SET NOME = :NOME WHERE ID = :OLD_ID");
  q.Close();
  q.Open();
  ASSERT_TRUE(q.Locate("ID", {Variant(1)}));
  q.Edit();
  q.FieldByName("NOME").SetAsString("Pela janela");
  exec("UPDATE KOLVA_FIN.T SET NOME = 'Por um gatilho', VALOR = 5 WHERE ID = 1");
  save();
  EXPECT_EQ(one("SELECT NOME || ':' || VALOR FROM KOLVA_FIN.T WHERE ID = 1").toString(), "Pela janela:5");
  EXPECT_EQ(db::OwnColumnWrite(database.engine(), "KOLVA_FIN.T", "NOME") > 0, true);
  EXPECT_EQ(db::OwnColumnWrite(database.engine(), "T", "DATA"), 0u);
}

}  // namespace

namespace {

// A slip's number of 20 digits is beyond what a double or a 64-bit integer holds: the window shows
// it whole, and a number typed in its place is saved whole.
TEST_F(DbTest, NumbersOfTwentyDigitsAreShownAndSavedWhole) {
  exec("CREATE TABLE KOLVA_FIN.FAIXA (ID NUMBER(10) PRIMARY KEY, INICIO NUMBER(20), TAXA NUMBER(38,10))");
  exec("INSERT INTO KOLVA_FIN.FAIXA (ID, INICIO, TAXA) VALUES (1, 12345678901234567890, 1234567890.1234567891)");
  TUpdateSQL u;
  u.ModifySQL.SetText("UPDATE KOLVA_FIN.FAIXA SET INICIO = :INICIO, TAXA = :TAXA WHERE ID = :OLD_ID");
  TQuery q;
  q.SQL.Add("SELECT ID, INICIO, TAXA FROM KOLVA_FIN.FAIXA");
  q.UpdateObject = &u;
  q.Open();
  EXPECT_EQ(q.FieldByName("INICIO").AsString(), "12345678901234567890");
  EXPECT_EQ(q.FieldByName("INICIO").DisplayText(), "12345678901234567890");
  EXPECT_EQ(q.FieldByName("TAXA").AsString(), "1234567890,1234567891");
  q.Edit();
  q.FieldByName("INICIO").SetAsString("99999999999999999999");
  q.FieldByName("TAXA").SetAsString("0,0000000001");
  q.Post();
  EXPECT_EQ(one("SELECT TO_CHAR(INICIO) FROM KOLVA_FIN.FAIXA WHERE ID = 1").toString(), "99999999999999999999");
  EXPECT_EQ(one("SELECT TO_CHAR(TAXA) FROM KOLVA_FIN.FAIXA WHERE ID = 1").toString(), ",0000000001");
  // saved again from what was read back: the row is found unchanged by its values as read
  q.Close();
  q.Open();
  q.Edit();
  q.FieldByName("TAXA").SetAsString("2");
  q.Post();
  EXPECT_EQ(one("SELECT TO_CHAR(INICIO) || ' ' || TO_CHAR(TAXA) FROM KOLVA_FIN.FAIXA WHERE ID = 1").toString(),
            "99999999999999999999 2");
  EXPECT_THROW(q.FieldByName("INICIO").SetAsString("1234x"), rtl::EConvertError);
}

}  // namespace
