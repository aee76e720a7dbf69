// Timings of the dataset layer on the embedded database: opening a 100,000-row query and walking
// it; posting 10,000 rows through cached updates and applying them inside one transaction.
#include <sqlite3.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/rtl/datetime.h"
#include "bench/common/contra_sqlite.h"
#include "bench/common/curto.h"
#include "bench/common/sql.h"

namespace {

// Appends n rows to KOLVA_FIN.C through a query with cached updates, then applies them inside a
// transaction and commits; `posted` runs once the rows are posted, before they are applied.
void InsereEmCache(db::TDatabase& database, int n, const std::function<void()>& posted = {}) {
  // The IDs written below run from 1 to n on the table's primary key, so KOLVA_FIN.C must be empty
  // on entry; a second call over the same rows would collide.
  const rtl::TDateTime day = rtl::EncodeDate(2025, 1, 1);
  db::TUpdateSQL upd;
  upd.InsertSQL.Add("INSERT INTO KOLVA_FIN.C (ID, NOME, VALOR, DATA) VALUES (:ID, :NOME, :VALOR, :DATA)");
  db::TQuery q;
  q.SQL.Add("SELECT ID, NOME, VALOR, DATA FROM KOLVA_FIN.C");
  // With cached updates on, the posts in the loop stay in the query, and the insert statement of
  // `upd` writes them only at ApplyUpdates. That is what lets `posted` separate the cost of
  // posting from that of writing.
  q.CachedUpdates = true;
  q.UpdateObject = &upd;
  q.Open();
  // The fields are looked up once and the references kept through the loop, since they follow the
  // query's current row; a lookup by name on each row would add to the time measured.
  db::TField& id = q.FieldByName("ID");
  db::TField& nome = q.FieldByName("NOME");
  db::TField& valor = q.FieldByName("VALOR");
  db::TField& data = q.FieldByName("DATA");
  for (int i = 1; i <= n; ++i) {
    q.Append();
    id.SetAsInteger(i);
    nome.SetAsString(QStringLiteral("Linha ") + QString::number(i));
    valor.SetAsFloat(i * 0.25);
    // Dates repeat every 365 rows: row 1 gets 2 January 2025, row 364 gets 31 December, and row
    // 365 is back on 1 January.
    data.SetAsDateTime(day + i % 365);
    q.Post();
  }
  if (posted) posted();
  database.StartTransaction();
  q.ApplyUpdates();
  database.Commit();
  // Runs after the database commit, so an exception while applying or committing leaves this step
  // undone.
  q.CommitUpdates();
}

// COUNT(*) gives one row even on an empty table, so the first field can be read with no check for
// an empty result.
long long Count(const QString& table) {
  db::TQuery q;
  q.SQL.Add("SELECT COUNT(*) FROM " + table);
  q.Open();
  return q.Fields(0).AsInteger();
}

}  // namespace

int main() {
  const int kLinhas = Tamanho(100000, 1000), kPostados = Tamanho(10000, 100);
  db::TDatabase database;
  database.SetDatabaseName("Data_Base");
  database.Open();
  Executa("CREATE TABLE KOLVA_FIN.B (ID NUMBER(10) NOT NULL PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER(15,2), DATA DATE)");
  Executa("CREATE TABLE KOLVA_FIN.C (ID NUMBER(10) NOT NULL PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER(15,2), DATA DATE)");
  // 100,000 rows by doubling.
  Executa("INSERT INTO KOLVA_FIN.B (ID, NOME, VALOR, DATA) VALUES (1, 'Nome 1', 1.5, TO_DATE('01/01/2025', 'DD/MM/YYYY'))");
  // Each pass shifts the copied IDs by the current maximum, so they stay unique and without gaps:
  // 1, 2, 4 and so on. The full size is passed after 17 inserts, at 131,072 rows; the short one
  // after 10, at 1,024.
  while (Count("KOLVA_FIN.B") < kLinhas)
    Executa("INSERT INTO KOLVA_FIN.B (ID, NOME, VALOR, DATA) SELECT ID + (SELECT MAX(ID) FROM KOLVA_FIN.B), "
         "'Nome ' || ID, VALOR + 1, DATA + 1 FROM KOLVA_FIN.B");
  // Cuts the surplus of the last doubling (31,072 rows in full), leaving exactly the IDs 1 to
  // kLinhas. The row count check and the selects by key below rely on that.
  Executa(QStringLiteral("DELETE FROM KOLVA_FIN.B WHERE ID > %1").arg(kLinhas));

  // Counts the judged steps that failed, the walk and the last post-and-apply. A wrong row count
  // fails in the short form too, a time over its limit only in the full run.
  int failures = 0;
  // Runs when the variable is set at all, even to 0. The same select goes straight to the engine,
  // twice, so its time can be set against the open through TQuery below.
  for (int k = 0; k < 2 && qEnvironmentVariableIsSet("KOLVA_BENCH_ENGINE"); ++k) {
    QElapsedTimer t;
    t.start();
    db::ResultSet rs = database.engine().execute("SELECT ID, NOME, VALOR, DATA FROM KOLVA_FIN.B ORDER BY ID", {});
    std::printf("engine alone: %.3f s (%zu rows)\n", t.nsecsElapsed() / 1e9, rs.rows.size());
  }
  {
    QElapsedTimer t;
    t.start();
    db::TQuery q;
    q.SQL.Add("SELECT ID, NOME, VALOR, DATA FROM KOLVA_FIN.B ORDER BY ID");
    q.Open();
    const qint64 opened = t.nsecsElapsed();
    db::TField& valor = q.FieldByName("VALOR");
    db::TField& nome = q.FieldByName("NOME");
    // The sum and the character count are printed at the end, so that the values read in the walk
    // are really used.
    double sum = 0;
    long long chars = 0, n = 0;
    for (q.First(); !q.Eof(); q.Next()) {
      sum += valor.AsFloat();
      chars += nome.AsString().size();
      ++n;
    }
    const double total = t.nsecsElapsed() / 1e9;
    std::printf("open %lld rows: %.3f s; open and walk: %.3f s (limit 0.5 s) [sum %.0f, %lld chars]%s\n", n,
                opened / 1e9, total, sum, chars, MarcaAlvo(total >= 0.5));
    if (n != kLinhas || AcimaDoAlvo(total, 0.5)) ++failures;
  }
  // The same work through a query and straight on SQLite (see bench/common/contra_sqlite.h).
  std::printf("Against SQLite alone (best of 7 in turns, processor time, same run):\n");
  {
    // Both sides add what they read to this one figure, printed after the comparisons, so that no
    // read is without effect.
    double check = 0;
    const int keys = Tamanho(10000, 100);
    sqlite3* h = database.Handle();
    BaseCrua crua({"B", "C"});
    crua.Copia(h, "KOLVA_FIN.B", "B");
    Preparado walk(crua, "SELECT ID, NOME, VALOR, DATA FROM B ORDER BY ID");
    auto rawWalk = [&] { check += LeLinhasCru(walk); };
    // The query is built anew on each call, so setting its text, opening it and finding its fields
    // are part of the time compared.
    auto queryWalk = [&] {
      db::TQuery q;
      q.SQL.Add("SELECT ID, NOME, VALOR, DATA FROM KOLVA_FIN.B ORDER BY ID");
      q.Open();
      db::TField& id = q.FieldByName("ID");
      db::TField& nome = q.FieldByName("NOME");
      db::TField& valor = q.FieldByName("VALOR");
      db::TField& data = q.FieldByName("DATA");
      for (q.First(); !q.Eof(); q.Next())
        check += static_cast<double>(id.AsInteger()) + nome.AsString().size() + 1 + valor.AsFloat() + data.AsDateTime();
      q.Close();
    };
    Compara("walking 100,000 rows (opened, read and closed)", queryWalk, rawWalk, 1.3);

    // Selects by key: raw binds and steps one prepared statement; the query is closed, given its key
    // and opened again for every look, as a window does.
    Preparado byKey(crua, "SELECT ID, NOME, VALOR, DATA FROM B WHERE ID = ?1");
    auto rawByKey = [&] {
      for (int k = 1; k <= keys; ++k) {
        // Scatters the looks over the table instead of going in key order: k = 1 asks for 7920, k
        // = 13 for 2948. The remainder plus 1 stays within 1 to kLinhas, and as 7919 shares no
        // factor with kLinhas, no key comes twice in a run. The query side below uses the same
        // sequence.
        sqlite3_bind_int64(byKey, 1, (k * 7919) % kLinhas + 1);
        check += LeLinhasCru(byKey);
      }
    };
    // Made outside the lambda, so its text is set once and each look pays for closing, setting the
    // key, opening and reading.
    db::TQuery porChave;
    porChave.SQL.Add("SELECT ID, NOME, VALOR, DATA FROM KOLVA_FIN.B WHERE ID = :ID");
    auto queryByKey = [&] {
      for (int k = 1; k <= keys; ++k) {
        porChave.Close();
        porChave.ParamByName(QStringLiteral("ID")).SetAsInteger((k * 7919) % kLinhas + 1);
        porChave.Open();
        check += static_cast<double>(porChave.FieldByName(QStringLiteral("ID")).AsInteger()) +
                 porChave.FieldByName(QStringLiteral("NOME")).AsString().size() + 1 +
                 porChave.FieldByName(QStringLiteral("VALOR")).AsFloat() +
                 porChave.FieldByName(QStringLiteral("DATA")).AsDateTime();
      }
    };
    Compara("10,000 selects by key (query closed and opened each time)", queryByKey, rawByKey, 1.5);

    // Inserts: raw binds and steps one prepared insert in a transaction; the query appends and posts
    // every row into its cache, then applies and commits the cached updates.
    const rtl::TDateTime day = rtl::EncodeDate(2025, 1, 1);
    Preparado ins(crua, "INSERT INTO C (ID, NOME, VALOR, DATA) VALUES (?1, ?2, ?3, ?4)");
    auto rawInserts = [&] {
      // One transaction around all the rows matches the single one in InsereEmCache; without it
      // SQLite would commit each insert on its own.
      ExecutaCru(crua, "BEGIN");
      for (int i = 1; i <= kPostados; ++i) {
        const std::string nome = "Linha " + std::to_string(i);
        sqlite3_bind_int64(ins, 1, i);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text, as `nome` is gone at the
        // end of the iteration while the binding stays on the statement.
        sqlite3_bind_text(ins, 2, nome.c_str(), static_cast<int>(nome.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 3, i * 0.25);
        sqlite3_bind_double(ins, 4, day + i % 365);
        sqlite3_step(ins);
        // A statement that was stepped must be reset before it accepts new binds for the next row.
        sqlite3_reset(ins);
      }
      ExecutaCru(crua, "COMMIT");
    };
    auto cachedInserts = [&] { InsereEmCache(database, kPostados); };
    auto empty = [&] {
      // The quotes make KOLVA_FIN.C a single table name, dot included; unquoted, SQLite would read
      // KOLVA_FIN as a schema.
      ExecutaCru(h, "DELETE FROM \"KOLVA_FIN.C\"");
      ExecutaCru(crua, "DELETE FROM C");
    };
    // Both sides insert the same IDs on every round, so `empty` is handed over to clear both
    // tables between them.
    Compara("10,000 inserts (cached updates applied and committed)", cachedInserts, rawInserts, 2.0, empty);
    // Leaves KOLVA_FIN.C empty for the last step, which inserts from ID 1 again and expects
    // exactly kPostados rows.
    empty();
    std::printf("  [check %.0f]\n", check);
  }
  // Locate on 100,000 rows: the first look passes over the rows, the looks after it use the index.
  {
    db::TQuery q;
    q.SQL.Add("SELECT ID, NOME, VALOR, DATA FROM KOLVA_FIN.B ORDER BY ID");
    q.Open();
    struct Look {
      const char* fields;
      bool text;
    } looks[] = {{"ID", false}, {"NOME", true}};
    for (const Look& look : looks) {
      QElapsedTimer t;
      auto key = [&](int k) {
        return look.text ? rtl::Variant(QStringLiteral("Nome %1").arg(k)) : rtl::Variant(k);
      };
      t.start();
      // In ID order this key is on the last row but one, so a pass from the top crosses nearly the
      // whole table.
      bool found = q.Locate(look.fields, {key(kLinhas - 1)});
      const double first = t.nsecsElapsed() / 1e6;
      t.start();
      // The call stands before `&& found` so that the second look runs, and is timed, even when
      // the first found nothing.
      found = q.Locate(look.fields, {key(kLinhas - 2)}) && found;
      const double second = t.nsecsElapsed() / 1e6;
      const int n = Tamanho(2000, 50);
      int hits = 0;
      t.start();
      for (int k = 1; k <= n; ++k) hits += q.Locate(look.fields, {key((k * 7919) % kLinhas + 1)});
      // The found figure adds 2 when both single looks succeeded, so a full run with no miss
      // prints 2002. It is shown only and does not touch `failures`.
      std::printf("Locate by %s on 100,000 rows: first %.3f ms (a pass), second %.3f ms (builds the index), then "
                  "%.4f ms each (target well under 1 ms) [%d found]\n",
                  look.fields, first, second, t.nsecsElapsed() / 1e6 / n, hits + (found ? 2 : 0));
    }
  }
  {
    QElapsedTimer t;
    t.start();
    qint64 posted = 0;
    // The callback reads the running timer between the last post and the start of the transaction,
    // so `posted` is a part of `total`, not a separate time.
    InsereEmCache(database, kPostados, [&] { posted = t.nsecsElapsed(); });
    const double total = t.nsecsElapsed() / 1e9;
    // Counted after `total` is taken, so this query is not in the time judged.
    const long long written = Count("KOLVA_FIN.C");
    std::printf("post 10000 rows: %.3f s; post, apply and commit: %.3f s (limit 1 s) [%lld rows written]%s\n",
                posted / 1e9, total, written, MarcaAlvo(total >= 1.0));
    if (written != kPostados || AcimaDoAlvo(total, 1.0)) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
