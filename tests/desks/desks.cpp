// The desks: child processes on one ERP database file (see desks.h).
#include "tests/desks/desks.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>

#include "erpdb/erpdb.h"
#include "erpdb/on_server.h"
#include "platform/db/pg/pg_engine.h"
#include "platform/db/database.h"
#include "platform/db/engine.h"
#include "platform/db/query.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/pg_test_db.h"

namespace desks {

namespace {

using rtl::Variant;
using P = db::BoundParam;

// The save of a title payable as the title window makes it: every column the window shows written
// by key, through the dataset's cached updates.
const char* kModifyPagar =
    "UPDATE KOLVA_FIN.TITULO_PAGAR SET NUMERO_TITULO = :NUMERO_TITULO, NUMERO_TITULO_BANCO = :NUMERO_TITULO_BANCO, "
    "DOCUMENTO = :DOCUMENTO, DATA_VENCIMENTO = TRUNC(:DATA_VENCIMENTO), VALOR = :VALOR, ABATIMENTO = :ABATIMENTO, "
    "OBSERVACAO = :OBSERVACAO WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR";

// The receipt row of a direct settlement, as the settlement window writes it.
const char* kReceiptFatura =
    "INSERT INTO KOLVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1, CODIGO_TIPO_BAIXA, VALOR_BRUTO, "
    "VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, "
    "OBSERVACAO) VALUES (:SEQUENCIAL_TITULO_RECEBER, 0, 3, :VALOR_BRUTO, :VALOR_LIQUIDO, 0, 0, 0, 0, :DATA, 0, 0, 0, 'DESK')";

// The bank counterpart of kReceiptFatura. :MOVIMENTO is the key drawn once for the movement below,
// so the rows of one bank receipt all point to the same movement.
const char* kReceiptBanco =
    "INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1, "
    "CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO2, "
    "CONTA_DESCONTO1, CONTA_DESCONTO2) VALUES (:MOVIMENTO, :SEQUENCIAL_TITULO_RECEBER, 0, 1, :VALOR_BRUTO, :VALOR_LIQUIDO, 0, 0, "
    "0, 0, :DATA, 0, 0, 0)";

// One movement carries the sum of its receipts, so :VALOR has to be the total of the VALOR_BRUTO
// values written with the same :MOVIMENTO.
const char* kMovimento =
    "INSERT INTO KOLVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, DATA, CODIGO_HISTORICO, "
    "CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, VALOR, ORIGEM, CODIGO_EMPRESA) VALUES (:MOVIMENTO, 1, TRUNC(:DATA), 1, 'DEP', 'DESK', "
    ":VALOR, 'R', 1)";

// One connection of a desk: the host's handle with the library's "Data_Base" on it; on a server,
// the library's own connection to the server's URI.
struct Connection {
  // Stays null on a server, where the library opens its own connection; the destructor uses that
  // to know whether there is a handle to close.
  sqlite3* handle = nullptr;
  db::TDatabase base;
  explicit Connection(const QString& file) {
    base.SetDatabaseName(QStringLiteral("Data_Base"));
    if (db::pg::IsServerUri(file)) {
      // The URI has to be in Params before Open, which gets no other word of which database to
      // use.
      base.Params.SetValues(QStringLiteral("DATABASE FILE"), file);
      base.Open();
      return;
    }
    handle = erpdb::Open(file);
    erpdb::SetUser(handle, QStringLiteral("KOLVA"), 100);
    base.SetHandle(handle);
  }
  // The base works on the handle, so it is closed first; the handle is closed after it, and only
  // when the constructor opened one.
  ~Connection() {
    base.Close();
    if (handle) erpdb::Close(handle);
  }
  // Without an open transaction on the base the statement commits by itself; between
  // StartTransaction and Commit it belongs to that transaction.
  db::ResultSet run(const QString& sql, const std::vector<P>& binds = {}) { return base.engine().execute(sql, binds); }
  // First column of the first row, or an empty Variant when the query returns no row.
  Variant one(const QString& sql, const std::vector<P>& binds = {}) {
    const auto rs = run(sql, binds);
    return rs.rows.empty() ? Variant() : rs.rows.front().front();
  }
};

// Whole days since the Unix epoch, shifted by 25569, as the date number passed to fromDateTime.
// The floor drops the time of day: 129600000 ms is 1.5 days, so the result is 1 + 25569 = 25570.
// The epoch count is in UTC, so the number changes at midnight UTC.
double today() { return std::floor(QDateTime::currentDateTime().toMSecsSinceEpoch() / 86400000.0) + 25569.0; }
double cents(double v) { return std::round(v * 100.0) / 100.0; }

// The title-payable query of a desk, with the window's update object.
struct TituloPagar {
  db::TQuery q;
  db::TUpdateSQL upd;
  TituloPagar() {
    q.Name = QStringLiteral("Q_Titulo_Pagar");
    // the shape of the titles payable list's query: the title's columns through an inline view,
    // joined to its species, with values worked out of them
    q.SQL.Add(QStringLiteral("SELECT X.*, CASE WHEN X.VALOR > 0 THEN X.VALOR ELSE 0 END VALOR_TITULO FROM ("
                             "SELECT T.*, E.CODIGO_ESPECIE FROM KOLVA_FIN.TITULO_PAGAR T "
                             "LEFT OUTER JOIN KOLVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO "
                             "WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE) X ORDER BY X.SEQUENCIAL_TITULO_PAGAR"));
    // Post then only keeps the change in memory; ApplyUpdates in save() sends it, through the
    // UPDATE given to upd below. The OLD_ parameter of that UPDATE stands for the key as it was
    // read.
    q.CachedUpdates = true;
    upd.Name = QStringLiteral("Upd_Titulo_Pagar");
    upd.ModifySQL.Add(QString::fromLatin1(kModifyPagar));
    // The query keeps a pointer to a member of this same object, so a TituloPagar has to stay
    // where it was built and not be copied or moved.
    q.UpdateObject = &upd;
  }
  // Closes the previous title before the key changes, since the parameter takes effect at the next
  // Open, and goes straight into editing so that fields can be set.
  void open(long long key) {
    q.Close();
    q.ParamByName(QStringLiteral("CHAVE")).Value = Variant(static_cast<int64_t>(key));
    q.Open();
    q.Edit();
  }
  // The detail window's save cycle: post, apply, commit; on an error roll back and stay in editing.
  void save(db::TDatabase& base, const std::function<void()>& beforeCommit = {}) {
    // A transaction the caller has already opened is joined, not nested. It is also ended here:
    // the commit and the rollback below apply to it too, so after save() returns or throws the
    // caller has no transaction left to finish.
    const bool own = !base.InTransaction();
    if (own) base.StartTransaction();
    try {
      q.Post();
      q.ApplyUpdates();
      // Runs after the UPDATE and before the commit, so what it does happens while the title's
      // write lock is still held. If it throws, the UPDATE is rolled back with it.
      if (beforeCommit) beforeCommit();
      if (base.InTransaction()) base.Commit();
    } catch (...) {
      // A refused commit can leave the transaction open while another failure may already have
      // ended it, hence the test before rolling back.
      if (base.InTransaction()) base.Rollback();
      // Post took the dataset out of editing; this puts it back, so the user's values can be
      // corrected and saved again.
      q.Edit();
      throw;
    }
    // The cached changes are dropped only after the database has committed them; on the error path
    // they are still there for another attempt or for CancelUpdates.
    q.CommitUpdates();
  }
};

// A desk's results as text, one record per line, in the format ReadResults parses: the operations
// write "rec", "seq" and "pag" lines as they succeed, refused() writes "err" lines, and the totals
// per operation are gathered in memory and written as "stat" lines by the destructor. A desk that
// is killed therefore leaves no "stat" lines.
class Log {
 public:
  explicit Log(const QString& file) : f_(file) {
    if (!f_.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write the desk's log");
    out_.setDevice(&f_);
  }
  QTextStream& out() { return out_; }
  // Counts the operation and keeps the longest duration. timed() calls it for failed operations as
  // well, so count includes those that refused() sorts afterwards.
  void time(const std::string& op, double ms) {
    Stat& s = stats_[op];
    ++s.count;
    s.maxMs = std::max(s.maxMs, ms);
  }
  // Sorts a database error into one of three counters: code 54 is a lock not obtained in time;
  // 20090, 20091 or a message naming another user is a refusal; anything else is a real failure.
  void refused(const std::string& op, const rtl::EDatabaseError& e) {
    Stat& s = stats_[op];
    if (e.oraCode() == 54) ++s.locked;
    else if (e.oraCode() == 20090 || e.oraCode() == 20091 || e.message().contains(QStringLiteral("outro usuário")))
      ++s.refused;
    else {
      ++s.failed;
      // Only the first five failures of the desk, over all operations together, are written out;
      // the rest are just counted. simplified() turns line breaks into spaces, which keeps the
      // record on one line.
      if (errors_++ < 5) out_ << "err " << QString::fromStdString(op) << " " << e.message().simplified() << "\n";
    }
  }
  ~Log() {
    // The order is name, count, longest time, refused, locked, failed, and ReadResults picks them
    // by position after splitting at spaces; an operation name must therefore contain no space.
    for (const auto& [op, s] : stats_)
      out_ << "stat " << QString::fromStdString(op) << " " << s.count << " " << s.maxMs << " " << s.refused << " " << s.locked
           << " " << s.failed << "\n";
    out_.flush();
  }

 private:
  QFile f_;
  QTextStream out_;
  std::map<std::string, Stat> stats_;
  int errors_ = 0;
};

// One timed operation of a working desk (f returns false when it found nothing to do: not counted).
template <typename F>
void timed(Log& log, const std::string& op, F f) {
  // The time covers everything f does, including its pauses and any wait for a lock.
  QElapsedTimer t;
  t.start();
  try {
    if (f()) log.time(op, t.nsecsElapsed() / 1e6);
  } catch (const rtl::EDatabaseError& e) {
    // A failed operation is timed too, so a wait that ends in a lock timeout shows up in the
    // longest time. Exceptions other than EDatabaseError are not caught here and end the desk
    // through RunIfDesk with exit code 3.
    log.time(op, t.nsecsElapsed() / 1e6);
    log.refused(op, e);
  }
}

// Sleeps between 0 and maxUs microseconds, both included. The pauses sit between a desk's read and
// its write, which gives other desks the chance to change the same rows in between.
void think(std::mt19937& rng, int maxUs) {
  std::this_thread::sleep_for(std::chrono::microseconds(rng() % static_cast<unsigned>(maxUs + 1)));
}

double openAmount(Connection& c, long long title) {
  return c.one(QStringLiteral("SELECT KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:T) FROM DUAL"),
               {P{QStringLiteral("T"), Variant(static_cast<int64_t>(title))}})
      .toFloat();
}

// What a desk pays of an open amount: now the whole rest, mostly a small part of it (so that the
// titles last the desks' whole run).
double share(std::mt19937& rng, double open) {
  // One draw in twenty settles the title completely.
  if (rng() % 20 == 0) return cents(open);
  // Otherwise 1 to 30 thousandths of the open amount: 1000 with a draw of 25 pays 25.00. With 3.00
  // open and a draw of 1 the share 0.003 rounds to zero, so the minimum of one cent applies and no
  // receipt of nothing is written.
  return std::max(0.01, cents(open * static_cast<double>(1 + rng() % 30) / 1000.0));
}

// Repeats one operation of the role until ms have passed. The time is checked between operations,
// so the last one may run past the end. The seed fixes the random draws, but not the outcome,
// which depends on what the other desks do meanwhile. Returns 0, or 2 for an unknown role.
int workDesk(const std::string& role, const QString& file, int ms, unsigned seed, const QString& out) {
  std::mt19937 rng(seed);
  Connection c(file);
  Log log(out);
  QElapsedTimer clock;
  clock.start();
  // Declared after the connection, so it is destroyed before it and the query goes away while its
  // database still exists.
  TituloPagar tp;
  // Together with the seed it makes each written text distinct, provided the desks get different
  // seeds: the third save of seed 7 writes "7-3".
  int serial = 0;
  while (clock.elapsed() < ms) {
    if (role == "liquida") {
      const long long t = kFirstReceivable + static_cast<long long>(rng() % kReceivables);
      timed(log, "liquidacao", [&] {
        // Read before the pause and outside any transaction, so another desk may settle the same
        // title before the insert below; if the database then refuses the receipt, timed() counts
        // it.
        const double open = openAmount(c, t);
        if (open <= 0) return false;
        const double v = share(rng, open);
        think(rng, 2000);
        c.run(QString::fromLatin1(kReceiptFatura), {P{QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), Variant(static_cast<int64_t>(t))},
                                                    P{QStringLiteral("VALOR_BRUTO"), Variant(v)},
                                                    P{QStringLiteral("VALOR_LIQUIDO"), Variant(v)},
                                                    P{QStringLiteral("DATA"), Variant::fromDateTime(today())}});
        // Written only once the insert has returned, so the sum of the "rec" lines is what the
        // desk was told is stored. The stream writes six significant digits by default, enough for
        // shares of titles that start at 1000.
        log.out() << "rec " << t << " " << v << "\n";
        return true;
      });
    } else if (role == "banco") {
      timed(log, "banco", [&] {
        // the bank receipt window: one movement for the titles, one receipt row each, one transaction
        std::vector<std::pair<long long, double>> rows;
        const int n = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < n; ++k) {
          const long long t = kFirstReceivable + static_cast<long long>(rng() % kReceivables);
          bool dup = false;
          for (auto& r : rows) dup = dup || r.first == t;
          // A title drawn twice is skipped, not drawn again, so a movement may have fewer than n
          // titles. Both shares would otherwise be worked out from the same open amount, and two
          // full shares would pay it twice.
          if (dup) continue;
          const double open = openAmount(c, t);
          if (open > 0) rows.push_back({t, share(rng, open)});
        }
        if (rows.empty()) return false;
        double total = 0;
        for (auto& r : rows) total += r.second;
        // Opened after the amounts are read. On the SQLite file a transaction takes no write lock
        // until its first write, so the pause that follows does not yet block other desks.
        c.base.StartTransaction();
        try {
          think(rng, 2000);
          const Variant mov = c.one(QStringLiteral("select kolva_fin.sq_movimento_bancario.nextval sequence from dual"));
          // The shares are whole cents, but adding them as doubles can leave a tiny remainder, so
          // the total is rounded again.
          c.run(QString::fromLatin1(kMovimento), {P{QStringLiteral("MOVIMENTO"), mov}, P{QStringLiteral("DATA"), Variant::fromDateTime(today())},
                                                  P{QStringLiteral("VALOR"), Variant(cents(total))}});
          for (auto& r : rows)
            c.run(QString::fromLatin1(kReceiptBanco),
                  {P{QStringLiteral("MOVIMENTO"), mov}, P{QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), Variant(static_cast<int64_t>(r.first))},
                   P{QStringLiteral("VALOR_BRUTO"), Variant(r.second)}, P{QStringLiteral("VALOR_LIQUIDO"), Variant(r.second)},
                   P{QStringLiteral("DATA"), Variant::fromDateTime(today())}});
          c.base.Commit();
        } catch (...) {
          // The movement and its receipts go back together; the rethrow lets timed() count the
          // error.
          if (c.base.InTransaction()) c.base.Rollback();
          throw;
        }
        // Logged after the commit and not row by row, because a failure on any receipt takes back
        // all of them.
        for (auto& r : rows) log.out() << "rec " << r.first << " " << r.second << "\n";
        return true;
      });
    } else if (role == "pagar") {
      const long long t = kFirstPayable + static_cast<long long>(rng() % kPayables);
      timed(log, "titulo_pagar", [&] {
        tp.open(t);
        Save s;
        s.title = t;
        // The values as read are kept beside those written. Put in the order of s.order, the saves
        // of one title then show whether a save started from what the previous one had left.
        s.readObs = tp.q.FieldByName(QStringLiteral("OBSERVACAO")).AsString();
        s.readBank = tp.q.FieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).AsString();
        s.readValue = tp.q.FieldByName(QStringLiteral("VALOR")).AsString();
        const QString token = QStringLiteral("%1-%2").arg(seed).arg(++serial);
        // One field changes per save, while the UPDATE writes back every column of the window, the
        // unchanged ones with the values read at open().
        switch (rng() % 3) {
          case 0: tp.q.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QStringLiteral("OBS ") + token); break;
          case 1: tp.q.FieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).SetAsString(token); break;
          // Gives 1000.00 to 1999.99: a draw of 12345 becomes 1123.45.
          default: tp.q.FieldByName(QStringLiteral("VALOR")).SetAsFloat(1000 + static_cast<double>(rng() % 100000) / 100.0); break;
        }
        think(rng, 3000);
        try {
          // the commit order of the saves: a number taken while the save holds the write lock
          tp.save(c.base, [&] { s.order = c.one(QStringLiteral("SELECT KOLVA_FIN.SQ_PAGAMENTO_TITULO.NEXTVAL FROM DUAL")).toInt(); });
        } catch (...) {
          // save() left the dataset in editing with the change still cached; it is discarded so
          // that the next title opened starts without it.
          tp.q.CancelUpdates();
          throw;
        }
        // Title, order, the three values read and the three now in the fields. The texts contain
        // spaces, so they are quoted; ReadResults splits at the quotes, which means the values
        // must not contain any themselves.
        log.out() << "pag " << t << " " << s.order << " \"" << s.readObs << "\" \"" << s.readBank << "\" \"" << s.readValue << "\" \""
                  << tp.q.FieldByName(QStringLiteral("OBSERVACAO")).AsString() << "\" \""
                  << tp.q.FieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).AsString() << "\" \""
                  << tp.q.FieldByName(QStringLiteral("VALOR")).AsString() << "\"\n";
        return true;
      });
    } else if (role == "sequencia") {
      timed(log, "nextval", [&] {
        // now alone, now inside a transaction that has written nothing (a window open for editing)
        const bool inWindow = rng() % 2 == 0;
        if (inWindow) c.base.StartTransaction();
        const Variant v = c.one(QStringLiteral("SELECT KOLVA_FIN.SQ_RECEBIMENTO_TITULO_CHEQUE.NEXTVAL FROM DUAL"));
        // The number is logged although the transaction is rolled back: a sequence value once
        // handed out is not given again, so the "seq" lines of all desks together must hold no
        // duplicate.
        if (inWindow) c.base.Rollback();
        log.out() << "seq " << v.toInt() << "\n";
        return true;
      });
    } else {
      std::fprintf(stderr, "unknown desk role %s\n", role.c_str());
      return 2;
    }
  }
  return 0;
}

// The script desk: one command per line of stdin, one answer per line of stdout.
int scriptDesk(const QString& file) {
  std::unique_ptr<Connection> c;
  try {
    c = std::make_unique<Connection>(file);
  } catch (const std::exception& e) {
    std::cout << "erro " << e.what() << std::endl;
    return 1;
  }
  // Tells the parent that the database is open. It has to be read before the first command is
  // sent, or each answer would be taken for that of the command after it.
  std::cout << "pronto" << std::endl;
  TituloPagar tp;
  std::string line;
  // Ends at "sai" or when the parent closes its end of the pipe, as Desk::wait does.
  while (std::getline(std::cin, line)) {
    const QString l = QString::fromStdString(line).trimmed();
    const QString cmd = l.section(' ', 0, 0);
    // Everything after the first space. For "campo OBSERVACAO novo texto" this is "OBSERVACAO novo
    // texto", which the command splits once more into the field name and the value "novo texto".
    const QString rest = l.section(' ', 1);
    QString answer = QStringLiteral("ok");
    try {
      if (cmd == QLatin1String("sql")) {
        const auto rs = c->run(rest);
        // A query answers with the first value of its first row; a statement without rows, or a
        // query that found none, answers with the affected row count.
        if (!rs.rows.empty() && !rs.rows.front().empty()) answer += " " + rs.rows.front().front().toString();
        else answer += " " + QString::number(rs.rowsAffected);
      } else if (cmd == QLatin1String("begin")) {
        c->base.StartTransaction();
      } else if (cmd == QLatin1String("commit")) {
        c->base.Commit();
      } else if (cmd == QLatin1String("rollback")) {
        c->base.Rollback();
      } else if (cmd == QLatin1String("abre")) {
        tp.open(rest.toLongLong());
      } else if (cmd == QLatin1String("campo")) {
        tp.q.FieldByName(rest.section(' ', 0, 0)).SetAsString(rest.section(' ', 1));
      } else if (cmd == QLatin1String("grava")) {
        // Also ends a transaction started earlier by "begin", since save() commits or rolls back
        // whichever transaction is open.
        tp.save(c->base);
      } else if (cmd == QLatin1String("valor")) {
        answer += " " + tp.q.FieldByName(rest).AsString();
      } else if (cmd == QLatin1String("estado")) {
        // Any state other than dsEdit is reported as "browse".
        answer += tp.q.State() == db::TDataSetState::dsEdit ? QStringLiteral(" edit") : QStringLiteral(" browse");
        answer += c->base.InTransaction() ? QStringLiteral(" tx") : QStringLiteral(" -");
      } else if (cmd == QLatin1String("sai")) {
        std::cout << "ok" << std::endl;
        break;
      } else {
        answer = "erro comando desconhecido: " + cmd;
      }
    } catch (const rtl::Exception& e) {
      answer = "erro " + e.message().simplified();
    } catch (const std::exception& e) {
      answer = QStringLiteral("erro ") + QString::fromUtf8(e.what());
    }
    // std::endl flushes; without it the answer would stay in the buffer of the pipe while the
    // parent waits for it.
    std::cout << answer.toStdString() << std::endl;
  }
  c.reset();
  return 0;
}

// A plain program of the server on its database (a backup, a database browser, a long report): a
// reader in one long transaction, or a writer holding title payable 2000 locked.
int plainServerDesk(const std::string& role, const QString& uri, int ms) {
  PGconn* c = PQconnectdb(uri.toUtf8().constData());
  // libpq returns a connection object for a failed attempt as well; it holds the error text and
  // still needs PQfinish.
  if (PQstatus(c) != CONNECTION_OK) {
    std::cout << "erro " << PQerrorMessage(c) << std::endl;
    PQfinish(c);
    return 1;
  }
  // In REPEATABLE READ the snapshot is taken by the first query, not by BEGIN, so the reader
  // counts rows at once. The writer sets a column to itself, which locks the row without changing
  // its value.
  const char* start = role == "leitor" ? "BEGIN ISOLATION LEVEL REPEATABLE READ; SELECT COUNT(*) FROM kolva_fin.titulo_pagar"
                                       : "BEGIN; UPDATE kolva_fin.titulo_pagar SET observacao = observacao WHERE sequencial_titulo_pagar = 2000";
  PGresult* r = PQexec(c, start);
  // PQexec returns the result of the last statement of the string: rows for the reader's SELECT, a
  // plain command result for the writer's UPDATE.
  const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  if (!ok) {
    std::cout << "erro " << PQerrorMessage(c) << std::endl;
    PQfinish(c);
    return 1;
  }
  // Sent only when the snapshot or the lock is held, so a parent that has read this line knows the
  // obstacle is in place for the next ms milliseconds.
  std::cout << "pronto" << std::endl;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  PQclear(PQexec(c, "COMMIT"));
  PQfinish(c);
  return 0;
}

// A plain SQLite program on the file (a backup, a database browser, a long report).
int plainDesk(const std::string& role, const QString& file, int ms) {
  if (db::pg::IsServerUri(file)) return plainServerDesk(role, file, ms);
  sqlite3* h = nullptr;
  // Without the create flag a wrong path is an error instead of a new empty database.
  if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
  sqlite3_busy_timeout(h, 30000);
  // A plain BEGIN takes nothing by itself; the SELECT starts the read that the transaction then
  // keeps open. BEGIN IMMEDIATE takes the write lock of the whole file at once, unlike the single
  // row locked on a server.
  const char* start = role == "leitor" ? "BEGIN; SELECT COUNT(*) FROM \"KOLVA_FIN.TITULO_PAGAR\";"
                                       : "BEGIN IMMEDIATE; UPDATE \"__KOLVA_SEQUENCES\" SET VALUE = VALUE WHERE NAME = 'KOLVA_FIN.SQ_MOVIMENTO_BANCARIO';";
  if (sqlite3_exec(h, start, nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::cout << "erro " << sqlite3_errmsg(h) << std::endl;
    sqlite3_close(h);
    return 1;
  }
  std::cout << "pronto" << std::endl;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(h);
  return 0;
}

}  // namespace

// Arguments are --desk, role, database, then for a working desk its duration in ms, seed and log
// file. Returns -1 when the process was not started as a desk, so the caller can go on with its
// normal run; any other value is the desk's exit code: 2 for bad arguments, 3 for an exception.
int RunIfDesk(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[1], "--desk") != 0) return -1;
  const std::string role = argv[2];
  const QString file = QString::fromLocal8Bit(argv[3]);
  try {
    if (role == "script") return scriptDesk(file);
    // The duration is optional here and defaults to one second.
    if (role == "leitor" || role == "escritor") return plainDesk(role, file, argc > 4 ? std::atoi(argv[4]) : 1000);
    // Only opens the database and closes it again, for testing the opening itself against other
    // desks.
    if (role == "abre") {
      if (db::pg::IsServerUri(file)) {
        erpdb::OpenServer(file);
      } else {
        sqlite3* h = erpdb::Open(file);
        erpdb::Close(h);
      }
      std::cout << "pronto" << std::endl;
      return 0;
    }
    if (argc < 7) return 2;
    return workDesk(role, file, std::atoi(argv[4]), static_cast<unsigned>(std::atoll(argv[5])), QString::fromLocal8Bit(argv[6]));
  } catch (const std::exception& e) {
    // Goes to stderr because stdout is the pipe on which the parent expects answers.
    std::fprintf(stderr, "desk %s: %s\n", role.c_str(), e.what());
    return 3;
  }
}

void addWork(const QString& file);

void PrepareWork(const QString& file) {
  if (db::pg::IsServerUri(file)) {
    erpdb::OpenServer(kolvatest::AsOwner(file));   // built by the owner role; the desks use it
    addWork(file);
    return;
  }
  // The database is built without a file and then copied to the path in one step by VACUUM INTO,
  // which refuses a target that already exists with content.
  sqlite3* mem = erpdb::Open();
  std::string sql = "VACUUM INTO '" + file.toStdString() + "'";
  char* err = nullptr;
  const int rc = sqlite3_exec(mem, sql.c_str(), nullptr, nullptr, &err);
  // The text is copied before SQLite's buffer is freed; err is still null when the statement
  // succeeded.
  const std::string why = err ? err : "";
  sqlite3_free(err);
  // Closed before the result is checked, so the throw below does not leave the handle open.
  erpdb::Close(mem);
  if (rc != SQLITE_OK) throw std::runtime_error("VACUUM INTO: " + why);
  addWork(file);
}

void addWork(const QString& file) {
  Connection c(file);
  // Consecutive keys from kFirstReceivable, the range workDesk draws from, each with 1000 open. No
  // transaction is open, so each insert commits by itself.
  for (int k = 0; k < kReceivables; ++k)
    c.run(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
                         "CODIGO_CLIENTE, NUMERO_TITULO, VALOR, VALOR_RECEBIDO, ABATIMENTO, DATA_EMISSAO, DATA_VENCIMENTO) "
                         "VALUES (:K, 1, 1, 1, :N, 1000, 0, 0, TRUNC(SYSDATE), TRUNC(SYSDATE) + 30)"),
          {P{QStringLiteral("K"), Variant(static_cast<int64_t>(kFirstReceivable + k))},
           P{QStringLiteral("N"), Variant(QStringLiteral("DESK-%1").arg(k))}});
  // The starting texts and value are fixed and the same for all titles: 'OBS 0', 'B0' and 1000 are
  // what the first save of a title reads.
  for (int k = 0; k < kPayables; ++k)
    c.run(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
                         "CODIGO_FORNECEDOR, NUMERO_TITULO, NUMERO_TITULO_BANCO, VALOR, VALOR_PAGO, ABATIMENTO, DATA_EMISSAO, "
                         "DATA_VENCIMENTO, OBSERVACAO) VALUES (:K, 1, 1, 1, :N, 'B0', 1000, 0, 0, TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, 'OBS 0')"),
          {P{QStringLiteral("K"), Variant(static_cast<int64_t>(kFirstPayable + k))},
           P{QStringLiteral("N"), Variant(QStringLiteral("DESK-P%1").arg(k))}});
}

// ---------------------------------------------------------------- Desk

std::string Desk::self() {
  // readlink adds no terminating zero, so the string is built from the returned length. On failure
  // the result is empty, and execv in the child then fails.
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

Desk::Desk(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  int toChild[2], fromChild[2];
  // Close-on-exec keeps these descriptors out of desks started later. A copy of this desk's input
  // end held by another child would keep the pipe open, and closing in_ would no longer end the
  // input.
  if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const std::string exe = self();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // The copies made by dup2 do not carry the close-on-exec flag, so stdin and stdout survive
    // execv while the original ends close.
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    // putenv keeps the pointer and copies nothing; the strings need to live only until execv,
    // which hands the environment to the new program.
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv{const_cast<char*>(exe.c_str()), const_cast<char*>("--desk")};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    // Reached only if execv failed. _exit skips the exit handlers and the stdio buffers inherited
    // from the parent, which would otherwise be written twice; wait() then returns 127.
    _exit(127);
  }
  // The parent drops the child's ends. If it kept fromChild[1], readLine would never see the end
  // of the output after the child exits.
  close(toChild[0]);
  close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
}

// Does not wait for the desk to finish: one that has not ended by now is killed, then reaped so
// that no zombie remains. Call wait() first when the desk's log or exit code matters.
Desk::~Desk() {
  if (in_ >= 0) close(in_);
  if (pid_ > 0 && status_ < 0) {
    // a desk still running after its test ends is stopped
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &st, 0);
    }
  }
  if (out_ >= 0) close(out_);
}

// Returns the next line without its line break. A timeout, the end of the output and a read error
// all give an empty string; an unfinished line stays in buffer_ for the next call.
std::string Desk::readLine(int timeoutMs) {
  QElapsedTimer t;
  t.start();
  for (;;) {
    // One read may bring several lines, so the buffer is searched first: from "ok 1\nok" this
    // returns "ok 1" and keeps "ok". A line already received is returned even with a timeout of 0.
    const size_t nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    // The timeout covers the whole call, not each read: with 1000 ms given and 400 gone, poll
    // waits at most 600.
    const int left = timeoutMs - static_cast<int>(t.elapsed());
    if (left <= 0) return {};
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) return {};
    char buf[4096];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) return {};
    buffer_.append(buf, static_cast<size_t>(n));
  }
}

// Relies on one answer per command. After a timeout the late answer is still to come and would be
// returned by the next call. The command must not contain a line break, which the desk would read
// as two commands.
std::string Desk::ask(const std::string& command, int timeoutMs) {
  const std::string line = command + "\n";
  if (write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "erro pipe";
  return readLine(timeoutMs);
}

int Desk::wait() {
  // The exit status can be collected only once, so later calls return the stored one.
  if (status_ >= 0) return status_;
  if (in_ >= 0) {
    // The end of input makes a script desk leave its loop; the other roles do not read stdin and
    // finish in their own time. The wait below has no time limit.
    close(in_);
    in_ = -1;
  }
  int st = 0;
  waitpid(pid_, &st, 0);
  // A desk ended by a signal gives 128 plus the signal number, as a shell does: SIGKILL, 9, gives
  // 137.
  status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return status_;
}

// ---------------------------------------------------------------- Results

Results ReadResults(const std::vector<QString>& files) {
  Results r;
  for (const QString& name : files) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) {
      // A missing log is noted as an error and the remaining files are still read, so the caller
      // has to look at errors before relying on the totals.
      r.errors << QStringLiteral("no log %1").arg(name);
      continue;
    }
    QTextStream in(&f);
    while (!in.atEnd()) {
      const QString line = in.readLine();
      const QStringList w = line.split(' ');
      if (w.value(0) == QLatin1String("rec")) {
        // Adds up per title over all desks: "rec" lines of 25 and 10 for the same title give 35.
        r.received[w.value(1).toLongLong()] += w.value(2).toDouble();
      } else if (w.value(0) == QLatin1String("seq")) {
        r.sequence.push_back(w.value(1).toLongLong());
      } else if (w.value(0) == QLatin1String("stat")) {
        Stat& s = r.stats[w.value(1).toStdString()];
        s.count += w.value(2).toLongLong();
        // The counts of the desks are added, but the longest time is the maximum of them.
        s.maxMs = std::max(s.maxMs, w.value(3).toDouble());
        s.refused += w.value(4).toLongLong();
        s.locked += w.value(5).toLongLong();
        s.failed += w.value(6).toLongLong();
      } else if (w.value(0) == QLatin1String("pag")) {
        Save s;
        s.title = w.value(1).toLongLong();
        s.order = w.value(2).toLongLong();
        // Splitting at the quotes puts the six values at the odd positions 1 to 11 and the text
        // between them at the even ones. The split at spaces above would cut "OBS 7-3" in two.
        const QStringList q = line.split('"');
        // pag T O "a" "b" "c" "d" "e" "f"
        s.readObs = q.value(1);
        s.readBank = q.value(3);
        s.readValue = q.value(5);
        s.wroteObs = q.value(7);
        s.wroteBank = q.value(9);
        s.wroteValue = q.value(11);
        r.saves.push_back(s);
      } else if (w.value(0) == QLatin1String("err")) {
        r.errors << line;
      }
    }
  }
  return r;
}

}  // namespace desks
