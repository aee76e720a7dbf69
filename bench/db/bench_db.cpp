// Timings of the dataset layer on the embedded database: opening a 100,000-row query and walking
// it; posting 10,000 rows through cached updates and applying them inside one transaction.
#include <sqlite3.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/rtl/datetime.h"
#include "bench/common/curto.h"

namespace {

void Exec(const QString& sql) {
  db::TQuery q;
  q.SQL.Add(sql);
  q.ExecSQL();
}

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
  Exec("CREATE TABLE KOLVA_FIN.B (ID NUMBER(10) NOT NULL PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER(15,2), DATA DATE)");
  Exec("CREATE TABLE KOLVA_FIN.C (ID NUMBER(10) NOT NULL PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER(15,2), DATA DATE)");
  // 100,000 rows by doubling.
  Exec("INSERT INTO KOLVA_FIN.B (ID, NOME, VALOR, DATA) VALUES (1, 'Nome 1', 1.5, TO_DATE('01/01/2025', 'DD/MM/YYYY'))");
  while (Count("KOLVA_FIN.B") < kLinhas)
    Exec("INSERT INTO KOLVA_FIN.B (ID, NOME, VALOR, DATA) SELECT ID + (SELECT MAX(ID) FROM KOLVA_FIN.B), "
         "'Nome ' || ID, VALOR + 1, DATA + 1 FROM KOLVA_FIN.B");
  Exec(QStringLiteral("DELETE FROM KOLVA_FIN.B WHERE ID > %1").arg(kLinhas));

  int failures = 0;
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
    double sum = 0;
    long long chars = 0, n = 0;
    for (q.First(); !q.Eof(); q.Next()) {
      sum += valor.AsFloat();
      chars += nome.AsString().size();
      ++n;
    }
    const double total = t.nsecsElapsed() / 1e9;
    std::printf("open %lld rows: %.3f s; open and walk: %.3f s (limit 0.5 s) [sum %.0f, %lld chars]\n", n,
                opened / 1e9, total, sum, chars);
    if (n != kLinhas || AcimaDoAlvo(total, 0.5)) ++failures;
  }
  // The same walk straight on SQLite and through a query, in one run (best of three each).
  {
    double raw = 1e9, query = 1e9, check = 0;
    for (int k = 0; k < 3; ++k) {
      QElapsedTimer t;
      t.start();
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(database.Handle(), "SELECT ID, NOME, VALOR, DATA FROM \"KOLVA_FIN.B\" ORDER BY ID", -1, &s, nullptr);
      while (sqlite3_step(s) == SQLITE_ROW)
        check += sqlite3_column_double(s, 2) + sqlite3_column_bytes(s, 1) + (sqlite3_column_text(s, 1) ? 1 : 0) +
                 static_cast<double>(sqlite3_column_int64(s, 0)) + sqlite3_column_double(s, 3);
      sqlite3_finalize(s);
      raw = std::min(raw, t.nsecsElapsed() / 1e9);
      t.start();
      db::TQuery q;
      q.SQL.Add("SELECT ID, NOME, VALOR, DATA FROM KOLVA_FIN.B ORDER BY ID");
      q.Open();
      db::TField& id = q.FieldByName("ID");
      db::TField& nome = q.FieldByName("NOME");
      db::TField& valor = q.FieldByName("VALOR");
      db::TField& data = q.FieldByName("DATA");
      for (q.First(); !q.Eof(); q.Next())
        check += valor.AsFloat() + nome.AsString().size() + 1 + id.AsFloat() + data.AsDateTime();
      q.Close();
      query = std::min(query, t.nsecsElapsed() / 1e9);
    }
    std::printf("walking 100,000 rows: query %.1f ms, SQLite %.1f ms: %.1fx (target 2x) [check %.0f]\n", query * 1e3,
                raw * 1e3, query / raw, check);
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
      bool found = q.Locate(look.fields, {key(kLinhas - 1)});
      const double first = t.nsecsElapsed() / 1e6;
      t.start();
      found = q.Locate(look.fields, {key(kLinhas - 2)}) && found;
      const double second = t.nsecsElapsed() / 1e6;
      const int n = Tamanho(2000, 50);
      int hits = 0;
      t.start();
      for (int k = 1; k <= n; ++k) hits += q.Locate(look.fields, {key((k * 7919) % kLinhas + 1)});
      std::printf("Locate by %s on 100,000 rows: first %.3f ms (a pass), second %.3f ms (builds the index), then "
                  "%.4f ms each (target well under 1 ms) [%d found]\n",
                  look.fields, first, second, t.nsecsElapsed() / 1e6 / n, hits + (found ? 2 : 0));
    }
  }
  {
    QElapsedTimer t;
    t.start();
    db::TUpdateSQL upd;
    upd.InsertSQL.Add("INSERT INTO KOLVA_FIN.C (ID, NOME, VALOR, DATA) VALUES (:ID, :NOME, :VALOR, :DATA)");
    db::TQuery q;
    q.SQL.Add("SELECT ID, NOME, VALOR, DATA FROM KOLVA_FIN.C");
    q.CachedUpdates = true;
    q.UpdateObject = &upd;
    q.Open();
    const rtl::TDateTime day = rtl::EncodeDate(2025, 1, 1);
    for (int i = 1; i <= kPostados; ++i) {
      q.Append();
      q.FieldByName("ID").SetAsInteger(i);
      q.FieldByName("NOME").SetAsString(QStringLiteral("Linha %1").arg(i));
      q.FieldByName("VALOR").SetAsFloat(i * 0.25);
      q.FieldByName("DATA").SetAsDateTime(day + i % 365);
      q.Post();
    }
    const qint64 posted = t.nsecsElapsed();
    database.StartTransaction();
    q.ApplyUpdates();
    database.Commit();
    q.CommitUpdates();
    const double total = t.nsecsElapsed() / 1e9;
    const long long written = Count("KOLVA_FIN.C");
    std::printf("post 10000 rows: %.3f s; post, apply and commit: %.3f s (limit 1 s) [%lld rows written]\n",
                posted / 1e9, total, written);
    if (written != kPostados || AcimaDoAlvo(total, 1.0)) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
