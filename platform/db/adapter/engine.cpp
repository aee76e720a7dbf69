// The engine: runs adapted statements on the handle with Oracle's transaction behaviour
// (statement-level atomicity, DDL that commits first) and reports errors in Oracle's words.
#include "platform/db/engine.h"
#include "platform/db/held.h"
#include "platform/db/result_values.h"

#include <sqlite3.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QTime>

#include <array>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/db/adapter/decimal.h"
#include "platform/db/adapter/oraformat.h"
#include "platform/db/adapter/plsql.h"
#include "platform/db/adapter/state.h"
#include "platform/db/adapter/stored_number.h"
#include "platform/db/adapter/translate.h"
#include "platform/db/pg/pg_engine.h"
#include "platform/db/server.h"
#include "platform/rtl/exceptions.h"

namespace db {

void LargePages(std::vector<Variant>& block) {
#if defined(MADV_HUGEPAGE)
  constexpr uintptr_t kHuge = 2u << 20;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(block.data()) + 2 * kHuge - 1) & ~(kHuge - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(block.data() + block.capacity())) & ~(kHuge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)block;
#endif
}

namespace {

using adapter::HandleState;
using adapter::Translation;

// A bind's name upper-case (ASCII letters only, as the adapter's names are), without a leading colon.
void AppendUpperName(std::string& out, const QString& name) {
  const char16_t* p = reinterpret_cast<const char16_t*>(name.constData());
  const qsizetype n = name.size();
  for (qsizetype k = n > 0 && p[0] == u':' ? 1 : 0; k < n; ++k) {
    const char16_t c = p[k];
    if (c >= 0x80) {
      out += adapter::Upper(name.mid(k).toStdString());
      return;
    }
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : static_cast<char>(c));
  }
}

[[noreturn]] void raise(int code, const std::string& text) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "ORA-%05d: ", code);
  throw rtl::EDatabaseError(QString::fromStdString(buf + text), code);
}

// "KOLVA_FIN.CONTRATO.CODIGO" -> "KOLVA_FIN"."CONTRATO"."CODIGO"
std::string oracleColumnPath(const std::string& s) {
  std::string out;
  size_t start = 0;
  std::string path = s;
  size_t colon = path.find(':');
  if (colon != std::string::npos) path = path.substr(colon + 1);
  for (;;) {
    size_t dot = path.find('.', start);
    std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    out += (out.empty() ? "\"" : ".\"") + part + "\"";
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return out;
}

std::string afterColon(const std::string& m, const char* prefix) {
  std::string r = m.substr(std::strlen(prefix));
  while (!r.empty() && r[0] == ' ') r.erase(0, 1);
  return r;
}

// The named constraint behind "T.A, T.B" of SQLite's message, else the columns as SQLite names them.
std::string constraintName(HandleState* st, const std::string& what) {
  std::string table, cols;
  size_t start = 0;
  for (;;) {
    size_t comma = what.find(", ", start);
    std::string part = what.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t dot = part.rfind('.');
    if (dot == std::string::npos) return what;
    table = part.substr(0, dot);
    cols += (cols.empty() ? "" : ",") + part.substr(dot + 1);
    if (comma == std::string::npos) break;
    start = comma + 2;
  }
  sqlite3_stmt* s = nullptr;
  std::string found;
  if (sqlite3_prepare_v2(st->db, "SELECT CONSTRAINT_NAME FROM \"__KOLVA_CONSTRAINTS\" WHERE TABLE_NAME = ?1 AND COLUMNS = ?2",
                         -1, &s, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, cols.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_ROW) found = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  }
  sqlite3_finalize(s);
  if (found.empty()) return what;
  size_t colon = found.find(':');
  return colon == std::string::npos ? found : found.substr(colon + 1);
}

// The reference a failed statement broke, named as the server names it: the statement runs again in
// a savepoint of its own with the references checked only at its end, SQLite lists the rows that
// break one (PRAGMA foreign_key_check), and the savepoint takes it all back. The name is the one the
// table's DDL gave the reference, else the child's table and columns; `child` is the table of the
// row that breaks it. Empty when it cannot be told.
std::string brokenReference(HandleState* st, sqlite3_stmt* s, std::string& child) {
  sqlite3* db = st->db;
  sqlite3_reset(s);
  // the rows that broke a reference before (kept when it was added with NOVALIDATE) are not this
  // statement's
  auto broken = [db](std::set<std::tuple<std::string, sqlite3_int64, int>>* known, std::string* table, int* fk) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA foreign_key_check", -1, &q, nullptr) == SQLITE_OK)
      while (sqlite3_step(q) == SQLITE_ROW) {
        std::tuple<std::string, sqlite3_int64, int> row{reinterpret_cast<const char*>(sqlite3_column_text(q, 0)),
                                                          sqlite3_column_int64(q, 1), sqlite3_column_int(q, 3)};
        if (!table) {
          known->insert(std::move(row));
        } else if (!known->count(row)) {
          *table = std::get<0>(row);
          *fk = std::get<2>(row);
          break;
        }
      }
    sqlite3_finalize(q);
  };
  std::set<std::tuple<std::string, sqlite3_int64, int>> before;
  broken(&before, nullptr, nullptr);
  if (sqlite3_exec(db, "SAVEPOINT \"__KFKCHECK\"", nullptr, nullptr, nullptr) != SQLITE_OK) return {};
  sqlite3_exec(db, "PRAGMA defer_foreign_keys = ON", nullptr, nullptr, nullptr);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
  }
  sqlite3_reset(s);
  std::string table, columns;
  if (rc == SQLITE_DONE) {
    sqlite3_stmt* q = nullptr;
    int fk = -1;
    broken(&before, &table, &fk);
    if (!table.empty() &&
        sqlite3_prepare_v2(db, ("PRAGMA foreign_key_list(" + adapter::Quote(table) + ")").c_str(), -1, &q, nullptr) == SQLITE_OK) {
      while (sqlite3_step(q) == SQLITE_ROW)
        if (sqlite3_column_int(q, 0) == fk)
          columns += (columns.empty() ? "" : ",") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 3)));
    }
    sqlite3_finalize(q);
  }
  sqlite3_exec(db, "PRAGMA defer_foreign_keys = OFF", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "ROLLBACK TO \"__KFKCHECK\"", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "RELEASE \"__KFKCHECK\"", nullptr, nullptr, nullptr);
  if (table.empty() || columns.empty()) return {};
  child = table;
  std::string found;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT CONSTRAINT_NAME FROM \"__KOLVA_CONSTRAINTS\" WHERE TABLE_NAME = ?1 AND COLUMNS = ?2", -1, &q,
                         nullptr) == SQLITE_OK) {
    sqlite3_bind_text(q, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(q, 2, ("R:" + columns).c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(q) == SQLITE_ROW) found = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
  }
  sqlite3_finalize(q);
  const std::string& name = found.empty() ? table + "." + columns : found;
  size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

// A statement that broke a reference fails with the reference's name: ORA-02292 when a parent row
// went while children keep its key, ORA-02291 when the statement wrote a child without its parent.
// The text waits as the handle's pending error, since the check ran statements of its own.
void nameBrokenReference(HandleState* st, sqlite3_stmt* s, int rc, char dml, const std::string& target) {
  if ((rc & 0xff) != SQLITE_CONSTRAINT || st->pending) return;
  if (std::string(sqlite3_errmsg(st->db)).rfind("FOREIGN KEY constraint failed", 0) != 0) return;
  std::string child;
  const std::string name = brokenReference(st, s, child);
  if (name.empty()) return;
  const bool parentGone = dml == 'D' || child != target;
  st->pending = true;
  st->pendingCode = parentGone ? 2292 : 2291;
  st->pendingMessage = parentGone ? "ORA-02292: integrity constraint (" + name + ") violated - child record found"
                                  : "ORA-02291: integrity constraint (" + name + ") violated - parent key not found";
}

[[noreturn]] void raiseSqlite(HandleState* st, const std::string& msg, char dml) {
  if (st->pending) {
    st->pending = false;
    throw rtl::EDatabaseError(QString::fromStdString(st->pendingMessage), st->pendingCode);
  }
  if (msg.rfind("ORA-", 0) == 0 || msg.rfind("PLS-", 0) == 0) {
    int code = std::atoi(msg.c_str() + 4);
    throw rtl::EDatabaseError(QString::fromStdString(msg), code);
  }
  auto starts = [&](const char* p) { return msg.rfind(p, 0) == 0; };
  if (starts("UNIQUE constraint failed:")) {
    std::string what = afterColon(msg, "UNIQUE constraint failed:");
    if (what.rfind("__KOLVA_SEQUENCES", 0) == 0) raise(955, "name is already used by an existing object");
    raise(1, "unique constraint (" + constraintName(st, what) + ") violated");
  }
  if (starts("NOT NULL constraint failed:")) {
    std::string what = oracleColumnPath(afterColon(msg, "NOT NULL constraint failed:"));
    if (dml == 'U') raise(1407, "cannot update (" + what + ") to NULL");
    raise(1400, "cannot insert NULL into (" + what + ")");
  }
  if (starts("no such table:")) raise(942, "table or view does not exist (" + afterColon(msg, "no such table:") + ")");
  if (starts("no such view:")) raise(942, "table or view does not exist (" + afterColon(msg, "no such view:") + ")");
  if (starts("no such column:")) {
    std::string c = afterColon(msg, "no such column:");
    std::string clean;
    for (char ch : c)
      if (ch != '"') clean.push_back(ch);
    raise(904, "\"" + clean + "\": invalid identifier");
  }
  if (starts("no such function:")) raise(904, "\"" + afterColon(msg, "no such function:") + "\": invalid identifier");
  if (starts("wrong number of arguments to function"))
    raise(909, "invalid number of arguments (" + afterColon(msg, "wrong number of arguments to function") + ")");
  if (starts("FOREIGN KEY constraint failed")) {
    if (dml == 'D') raise(2292, "integrity constraint violated - child record found");
    raise(2291, "integrity constraint violated - parent key not found");
  }
  if (starts("CHECK constraint failed:")) raise(2290, "check constraint (" + afterColon(msg, "CHECK constraint failed:") + ") violated");
  if (msg.find("already exists") != std::string::npos) raise(955, "name is already used by an existing object (" + msg + ")");
  if (starts("ambiguous column name:")) raise(918, "column ambiguously defined (" + afterColon(msg, "ambiguous column name:") + ")");
  if (msg.find(" has no column named ") != std::string::npos)
    raise(904, "\"" + msg.substr(msg.find(" has no column named ") + 21) + "\": invalid identifier");
  if (starts("duplicate column name:")) raise(1430, "column being added already exists in table (" + afterColon(msg, "duplicate column name:") + ")");
  if (msg.find("values were supplied") != std::string::npos || msg.find("values for") != std::string::npos) {
    // "table T has 3 columns but 2 values were supplied", "2 values for 3 columns"
    int a = std::atoi(msg.c_str() + msg.find_first_of("0123456789"));
    bool tooMany = msg.find("values were supplied") != std::string::npos
                       ? std::atoi(msg.c_str() + msg.find("but ") + 4) > a
                       : a > std::atoi(msg.c_str() + msg.find("for ") + 4);
    if (tooMany) raise(913, "too many values");
    raise(947, "not enough values");
  }
  if (msg.find("sub-select returns") != std::string::npos || msg.find("row value misused") != std::string::npos)
    raise(913, "too many values");
  if (starts("no such index:")) raise(1418, "specified index does not exist (" + afterColon(msg, "no such index:") + ")");
  for (auto [text, code] : {std::pair{"database is locked", SQLITE_BUSY}, {"database table is locked", SQLITE_LOCKED},
                             {"database or disk is full", SQLITE_FULL}, {"readonly database", SQLITE_READONLY},
                             {"disk I/O error", SQLITE_IOERR}, {"file is not a database", SQLITE_NOTADB}}) {
    if (msg.find(text) == std::string::npos) continue;
    adapter::OraError env = adapter::EnvironmentError(code, msg, "", st->lockTimeoutMs, st->sideFd);
    throw rtl::EDatabaseError(QString::fromStdString(env.message), env.code);
  }
  if (msg.find("interrupted") != std::string::npos) raise(1013, "user requested cancel of current operation");
  raise(604, "error occurred at recursive SQL level 1: " + msg);
}

// The handle's last error: what the environment refused (a lock, a full disk, a read-only file) in
// Oracle's words, else as raiseSqlite reads the message. `target`: the table written, when known.
[[noreturn]] void raiseDb(HandleState* st, sqlite3* db, char dml, const std::string& target = {}) {
  std::string msg = sqlite3_errmsg(db);
  if (!st->pending) {
    std::string table = target.substr(target.find(':') == std::string::npos ? 0 : target.find(':') + 1);
    adapter::OraError env = adapter::EnvironmentError(sqlite3_extended_errcode(db), msg, table, st->lockTimeoutMs, st->sideFd);
    if (env.code) throw rtl::EDatabaseError(QString::fromStdString(env.message), env.code);
  }
  raiseSqlite(st, msg, dml);
}

// A statement naming one sequence's NEXTVAL more than once: each reference gets its site number,
// so that the references of one row give one value.
std::string numberNextvalSites(const std::string& sql) {
  static const std::string call = "__KNEXTVAL('";
  std::unordered_map<std::string, int> count;
  for (size_t p = sql.find(call); p != std::string::npos; p = sql.find(call, p + 1)) {
    size_t end = sql.find("')", p + call.size());
    if (end == std::string::npos) return sql;
    ++count[sql.substr(p + call.size(), end - p - call.size())];
  }
  bool repeated = false;
  for (const auto& [name, n] : count) repeated = repeated || n > 1;
  if (!repeated) return sql;
  std::unordered_map<std::string, int> site;
  std::string out;
  size_t from = 0;
  for (size_t p = sql.find(call); p != std::string::npos; p = sql.find(call, p + 1)) {
    size_t end = sql.find("')", p + call.size());
    std::string name = sql.substr(p + call.size(), end - p - call.size());
    if (count[name] < 2) continue;
    out += sql.substr(from, end + 1 - from) + ", " + std::to_string(++site[name]) + ")";
    from = end + 2;
  }
  return out + sql.substr(from);
}

adapter::ColType typeFromValue(int sqliteType) {
  switch (sqliteType) {
    case SQLITE_INTEGER:
      return {adapter::OraType::Number, 38, 0, 0};
    case SQLITE_FLOAT:
      return {adapter::OraType::Number};
    case SQLITE_TEXT:
      return {adapter::OraType::String};
    case SQLITE_BLOB:
      return {adapter::OraType::Blob};
    default:
      return {};
  }
}

class EngineImpl final : public Engine, public adapter::StatementRunner {
 public:
  EngineImpl(sqlite3* db, bool owns) : db_(db), owns_(owns) { st_ = adapter::StateOf(db); }
  ~EngineImpl() override {
    for (auto& [k, c] : stmts_) sqlite3_finalize(c.stmt);
    spareText_.release();
    if (owns_) adapter::CloseHandle(db_);
  }

  ResultSet execute(const QString& sql, const std::vector<BoundParam>& params) override {
    ResultSet rs;
    executeInto(sql, params, rs);
    return rs;
  }

  void executeInto(const QString& sql, const std::vector<BoundParam>& params, ResultSet& into) override {
    // only the caller's own statements: those that server code runs inside one belong to it
    const bool own = (!st_->txRoot.empty() || st_->txDeferred) && st_->blockDepth == 0 && st_->savepointDepth == 0;
    const uint64_t ends = st_->txEnds;
    const bool begun = sqlite3_get_autocommit(db_) == 0;
    try {
      // (the text of the statement run last is known to be none)
      if (sql.constData() != lastStatement_.constData() || sql.size() != lastStatement_.size()) {
        if (adapter::IsAnonymousBlock(sql)) {
          into = runBlock(sql, params);
          return;
        }
        lastStatement_ = sql;
      }
      runInto(sql, params, into);
    } catch (const rtl::EDatabaseError& e) {
      if (own) transactionAfterFailure(e, ends, begun);
      throw;
    }
  }

  ResultSet runStatement(const QString& oracleSql, const std::vector<BoundParam>& binds) override {
    return run(oracleSql, binds);
  }

  ResultSet callProcedure(const QString& name, const std::vector<BoundParam>& params) override {
    const adapter::ProcedureEntry* p = findProcedure(name);
    if (!p) throw rtl::EDatabaseError("PLS-00201: identifier '" + name.toUpper() + "' must be declared", 201);
    if (st_->txLost) refuseLost();
    settle();
    std::vector<Variant> args;
    for (const auto& b : params) args.push_back(b.value);
    const bool own = (!st_->txRoot.empty() || st_->txDeferred) && st_->blockDepth == 0 && st_->savepointDepth == 0;
    const uint64_t ends = st_->txEnds;
    const bool begun = sqlite3_get_autocommit(db_) == 0;
    try {
      StatementSavepoint sp(this, true);
      invoke(*p, args);
      sp.release();
    } catch (const rtl::EDatabaseError& e) {
      if (own) transactionAfterFailure(e, ends, begun);
      throw;
    }
    ResultSet rs;
    for (size_t k = 0; k < params.size() && k < args.size(); ++k) {
      bool out = params[k].dir != BoundParam::Dir::In;
      if (k < p->params.size() && p->params[k].dir != BoundParam::Dir::In) out = true;
      if (out) rs.outParams.push_back({params[k].name, args[k], params[k].dir});
    }
    return rs;
  }

  void callProcedure(const QString& name, std::vector<Variant>& args) override {
    const adapter::ProcedureEntry* p = findProcedure(name);
    if (!p) throw rtl::EDatabaseError("PLS-00201: identifier '" + name.toUpper() + "' must be declared", 201);
    invoke(*p, args);
  }

  bool isProcedure(const QString& name) override { return findProcedure(name) != nullptr; }

  std::vector<server::ProcParam> procedureParams(const QString& name) override {
    const adapter::ProcedureEntry* p = findProcedure(name);
    return p ? p->params : std::vector<server::ProcParam>{};
  }

  // The transaction is deferred: it holds nothing (and blocks no other connection) until its first
  // write, which takes the write lock (waiting for another writer in turn) before it runs. Its
  // reads before then see what was committed before each of them, as on the server.
  void startTransaction() override {
    if (inTransaction()) throw rtl::EDatabaseError(QStringLiteral("A transaction is already active"), 0);
    if (st_->held) {
      if (st_->runTx("SAVEPOINT " + std::string(kHeldTx)) != SQLITE_OK) raiseDb(st_, db_, 0);
      st_->heldTx = true;
      return;
    }
    st_->txRoot.clear();
    st_->txDeferred = true;
    st_->deferredRoot = "KOLVA_TX";
  }
  void commit() override {
    if (st_->txLost) {
      st_->txLost = false;
      refuseLost();
    }
    if (!st_->held && !inTransaction() && st_->blockDepth == 0)
      throw rtl::EDatabaseError(QStringLiteral("No transaction is active: there is nothing to commit"), 0);
    commitStatement();
  }
  // COMMIT as a statement: outside a transaction it has nothing to do, as on the server.
  void commitStatement() {
    if (st_->txLost) {
      st_->txLost = false;
      refuseLost();
    }
    if (st_->held) {
      // Inside a block the block's own savepoint lies above the inner transaction's: what the
      // block wrote stays in the held transaction as it is.
      if (st_->heldTx && st_->blockDepth == 0) {
        if (st_->runTx("RELEASE " + std::string(kHeldTx)) != SQLITE_OK) raiseDb(st_, db_, 0);
        st_->heldTx = false;
      }
      return;
    }
    if (!sqlite3_get_autocommit(db_) && st_->runTx("COMMIT") != SQLITE_OK) raiseDb(st_, db_, 0);
    st_->txDeferred = false;
    st_->txRoot.clear();
    ++st_->txEnds;
    // COMMIT inside a block: everything so far is made permanent; the block goes on in a new one
    if (st_->blockDepth > 0) restartBlock();
  }
  void rollback() override {
    st_->txLost = false;
    if (st_->held) {
      if (st_->blockDepth > 0) {
        // a ROLLBACK inside a block takes back what the block did so far
        if (st_->runTx("ROLLBACK TO " + blockSavepoint()) == SQLITE_OK) st_->restoreSequences();
        return;
      }
      if (st_->heldTx) rollbackHeldTx();
      return;
    }
    rollbackAll();
    ++st_->txEnds;
    if (st_->blockDepth > 0) restartBlock();
  }
  // A transaction that ended under the caller stays "in transaction" until the caller ends it.
  bool inTransaction() const override {
    if (st_->txLost) return true;
    if (st_->held && sqlite3_get_autocommit(db_) == 0) return st_->heldTx;
    return sqlite3_get_autocommit(db_) == 0 || st_->txDeferred;
  }
  void holdTransaction(const QString& work) {
    if (st_->held || sqlite3_get_autocommit(db_) == 0)
      throw rtl::EDatabaseError(QStringLiteral("A transaction is already active"), 0);
    // a held transaction takes the write lock at once
    startTransaction();
    beginDeferred();
    if (st_->runTx("SAVEPOINT " + std::string(kHeld)) != SQLITE_OK) {
      OraText why = lastError();
      rollbackAll();
      why.raise(st_);
    }
    st_->held = true;
    st_->heldTx = false;
    if (!work.isEmpty()) {
      char host[256] = {};
      if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
      const QString who = server::SessionUser(db_);
      st_->registerWork(QStringLiteral("%1 aberto por %2 na estação %3 desde %4")
                            .arg(work, who.isEmpty() ? QStringLiteral("?") : who, QString::fromLocal8Bit(host),
                                 QTime::currentTime().toString(QStringLiteral("HH:mm")))
                            .toStdString());
    }
  }
  void endHeld(bool keep) {
    if (!st_->held) return;
    st_->clearWork();   // while the write lock is still this connection's
    st_->held = false;
    st_->heldTx = false;
    const bool lost = st_->txLost;
    st_->txLost = false;
    if (sqlite3_get_autocommit(db_)) {
      // SQLite ended the transaction itself (a full disk, an I/O error)
      st_->txRoot.clear();
      if (keep && lost) refuseLost();
      return;
    }
    if (keep) {
      if (st_->runTx("COMMIT") != SQLITE_OK) {
        OraText why = lastError();
        rollbackAll();
        why.raise(st_);
      }
      st_->txRoot.clear();
      return;
    }
    rollbackAll();
  }
  bool held() const { return st_->held && sqlite3_get_autocommit(db_) == 0; }
  sqlite3* handle() const override { return db_; }

 private:
  // What a statement's first run worked out, for its later runs: the result's columns as far as
  // the statement types them (for the translation they were worked out for) and the bind names.
  enum class ValueKind : uint8_t;
  struct Columns {
    std::shared_ptr<const Translation> tr;
    std::vector<ColumnInfo> info;
    ColumnOrigins origins;          // per column: the table and column it reads, as SQLite tells
    std::vector<adapter::ColType> types;
    std::vector<ValueKind> kinds;   // per column: how its values are read (kindOf its type)
    std::vector<char> known;
    std::vector<int> bindOf;   // per column: the bind that types it (SELECT :X), or -1
    std::vector<QString> binds;
    bool typedByBinds = false;   // some column is typed by its bind
    bool allKnown = true;        // every column is typed by the statement or the catalog
  };
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    bool writes = false;   // DML, or NEXTVAL in a query: the statement takes the write lock first
    // a savepoint is needed: NEXTVAL or server code (whose own statements must go back with it);
    // otherwise the statement is one SQLite statement, atomic by itself
    bool savepoint = true;
    std::shared_ptr<Columns> columns;
    std::vector<std::string> texts;   // the texts bound to the statement, by bind (bindValue)
    size_t lastRows = 0;   // rows of the last run: room made for as many next time
  };
  sqlite3* db_;
  bool owns_;
  HandleState* st_;
  std::unordered_map<std::string, Cached> stmts_;
  // The savepoints that running blocks set, with the block's depth, innermost last.
  std::vector<std::pair<std::string, int>> blockSavepoints_;
  // Oracle text -> its translation, for the handle's generation and the date binds it was made for
  struct Known {
    uint64_t generation = 0;
    std::string dateBinds;
    std::shared_ptr<const Translation> tr;
  };
  std::unordered_map<QString, Known> translations_;
  QString lastText_;   // the statement translated last, and its translation
  std::string dateBinds_, numberBinds_;   // the binds' kinds of the statement being run
  std::vector<std::pair<QString, char>> bindKinds_;   // the binds they were made of, and their kinds
  // Which of those parameters each bind of a statement took (by its place among them), for the
  // statement's columns `bindsFor_`, as long as the parameters keep those names.
  std::vector<uint32_t> bindOrder_;
  std::shared_ptr<const Columns> bindsFor_;
  Known last_;
  // The statements run lately by the very text they came in (a window's query, a server function's
  // statement): found again by the text's storage, without hashing the text.
  struct Recent {
    QString text;
    Known known;
  };
  std::array<Recent, 8> recent_;
  size_t nextRecent_ = 0;
  // The last result's block of texts (Texts), with one reference of the engine's own.
  Texts::Spare spareText_;
  QString lastStatement_;   // the last text run that is no anonymous block (kept: its storage stays)
  // The translation whose statement ran last, and the statement's entry in stmts_.
  std::shared_ptr<const Translation> lastTr_;
  Cached* lastCached_ = nullptr;

  std::string blockSavepoint() const { return "KOLVA_BLK" + std::to_string(st_->blockDepth); }

  [[noreturn]] static void refuseLost() {
    raise(2091, "transaction rolled back (the database ended it after a failed write: roll back and do the work again)");
  }

  // After a statement of the caller's transaction failed: on the server the statement fails alone and
  // the transaction goes on. When the database took the whole transaction back instead (SQLite does
  // on a full disk or an I/O error, and on a full disk this engine does so always, so that a full
  // disk has one outcome), the caller is told: the error says the transaction is rolled back, and
  // the handle refuses every statement until the caller rolls back (or commits, which reports it).
  void transactionAfterFailure(const rtl::EDatabaseError& e, uint64_t endsBefore, bool begunBefore) {
    const bool full = e.oraCode() == 1653 || e.oraCode() == 1114;
    if (!full && !sqlite3_get_autocommit(db_)) return;
    // the code's own COMMIT or ROLLBACK ended the caller's transaction: nothing was taken from it
    if (!full && st_->txEnds != endsBefore) return;
    // a deferred transaction that had written nothing before the statement lost nothing: it goes on,
    // deferred again
    if (!full && !begunBefore) {
      st_->txRoot.clear();
      st_->restoreSequences();
      st_->txDeferred = true;
      return;
    }
    if (!sqlite3_get_autocommit(db_)) {
      rollbackAll();
    } else {
      st_->txRoot.clear();
      st_->restoreSequences();
    }
    st_->txLost = true;
    throw rtl::EDatabaseError(e.message() + QStringLiteral("\nORA-02091: transaction rolled back"), e.oraCode());
  }

  // The savepoints of a held transaction: the hold itself and the transaction of the code inside.
  static constexpr const char* kHeld = "KOLVA_HELD";
  static constexpr const char* kHeldTx = "KOLVA_HELD_TX";
  void rollbackHeldTx() {
    st_->heldTx = false;
    if (sqlite3_get_autocommit(db_)) return;
    if (st_->runTx("ROLLBACK TO " + std::string(kHeldTx)) != SQLITE_OK) raiseDb(st_, db_, 0);
    st_->restoreSequences();
    if (st_->runTx("RELEASE " + std::string(kHeldTx)) != SQLITE_OK) raiseDb(st_, db_, 0);
  }

  // An error read off the handle before the clean-up that follows it changes the handle's message.
  struct OraText {
    int code = 0;
    std::string message;
    [[noreturn]] void raise(HandleState* st) const {
      adapter::OraError env = adapter::EnvironmentError(code, message, "", st->lockTimeoutMs, st->sideFd);
      if (env.code && !st->pending) throw rtl::EDatabaseError(QString::fromStdString(env.message), env.code);
      raiseSqlite(st, message, 0);
    }
  };
  OraText lastError() const { return {sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)}; }

  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string m = err ? err : "error";
      sqlite3_free(err);
      OraText{sqlite3_extended_errcode(db_), m}.raise(st_);
    }
  }

  // Rolls the whole transaction back. When this connection handed out sequence values, the
  // rollback goes back to the savepoint that began the transaction, writes the values again and
  // commits that, so no other connection can take a number between the rollback and the rewrite.
  void rollbackAll() {
    const std::string root = std::move(st_->txRoot);
    st_->txRoot.clear();
    st_->txDeferred = false;
    if (sqlite3_get_autocommit(db_)) return;
    if (!st_->issued.empty() && !root.empty() && st_->runTx("ROLLBACK TO " + root) == SQLITE_OK) {
      st_->restoreSequences();
      if (st_->runTx("COMMIT") == SQLITE_OK) return;
    }
    if (!sqlite3_get_autocommit(db_) && st_->runTx("ROLLBACK") != SQLITE_OK) raiseDb(st_, db_, 0);
    st_->restoreSequences();
  }

  // The first write of a deferred transaction: the write lock, then the savepoint that begins it.
  void beginDeferred() {
    if (!st_->txDeferred) return;
    if (!sqlite3_get_autocommit(db_)) {
      st_->txDeferred = false;
      return;
    }
    if (st_->beginImmediate() != SQLITE_OK) raiseDb(st_, db_, 0);
    if (st_->runTx("SAVEPOINT " + st_->deferredRoot) != SQLITE_OK) {
      OraText why = lastError();
      st_->runTx("ROLLBACK");
      why.raise(st_);
    }
    st_->txRoot = st_->deferredRoot;
    st_->txDeferred = false;
  }

  // The caller's savepoints: SQLite savepoints inside the open transaction, under names of their own
  // so that they never meet the engine's. Outside a transaction every statement commits by itself
  // and a commit erases the savepoints, so there a savepoint marks nothing and going back to it is
  // ORA-01086, as on the server. A block's savepoints lie above the block's own, which a ROLLBACK TO
  // one set before the block takes away: it is set again there, so the block goes on from that point.
  // Server code takes none (its statement's savepoint would be cancelled under it).
  static std::string userSavepoint(const std::string& name) { return adapter::Quote("KOLVA_USR_" + name); }
  void refuseSavepointInside() const {
    if (st_->savepointDepth > 0) raise(3001, "unimplemented feature: SAVEPOINT inside server code");
  }
  void savepoint(const std::string& name) {
    refuseSavepointInside();
    // a savepoint marks a place to go back to: a deferred transaction begins there
    beginDeferred();
    if (sqlite3_get_autocommit(db_)) return;
    if (st_->runTx("SAVEPOINT " + userSavepoint(name)) != SQLITE_OK) raiseDb(st_, db_, 0);
    if (st_->blockDepth > 0) blockSavepoints_.push_back({name, st_->blockDepth});
  }
  // Takes back what the transaction did after the savepoint; the savepoint stays, those set after it
  // go. The sequences' values handed out meanwhile are written again, as after any rollback.
  void rollbackTo(const std::string& name) {
    refuseSavepointInside();
    if (!sqlite3_get_autocommit(db_)) {
      if (st_->runTx("ROLLBACK TO " + userSavepoint(name)) == SQLITE_OK) {
        st_->restoreSequences();
        if (st_->blockDepth > 0) {
          // the block's savepoints set after this one are gone; when it was set before the block,
          // so is the block's own
          size_t keep = blockSavepoints_.size();
          while (keep > 0 && !(blockSavepoints_[keep - 1].first == name && blockSavepoints_[keep - 1].second == st_->blockDepth))
            --keep;
          const bool inside = keep > 0;
          while (!blockSavepoints_.empty() && blockSavepoints_.size() > keep && blockSavepoints_.back().second >= st_->blockDepth)
            blockSavepoints_.pop_back();
          if (!inside && st_->runTx("SAVEPOINT " + blockSavepoint()) != SQLITE_OK) raiseDb(st_, db_, 0);
        }
        return;
      }
      if (std::string(sqlite3_errmsg(db_)).rfind("no such savepoint", 0) != 0) raiseDb(st_, db_, 0);
    }
    raise(1086, "savepoint '" + name + "' never established in this session or is invalid");
  }

  // A block goes on after a COMMIT or ROLLBACK inside it in a transaction of its own again.
  void restartBlock() {
    const std::string name = blockSavepoint();
    if (st_->beginImmediate() != SQLITE_OK) raiseDb(st_, db_, 0);
    if (st_->runTx("SAVEPOINT " + name) != SQLITE_OK) {
      OraText why = lastError();
      st_->runTx("ROLLBACK");
      why.raise(st_);
    }
    st_->txRoot = name;
  }

  // Statement-level atomicity: a savepoint around each statement and block, rolled back on failure.
  // Outside a transaction the savepoint is the statement's own transaction: one that writes takes
  // the write lock first (waiting for another writer, up to the lock timeout), and the end of the
  // savepoint is its commit. A commit that fails (a full disk, a lock) takes the statement back and
  // reports the error, so that no statement reports success for what is not written, and the
  // connection is left outside a transaction, as it was.
  struct Savepoint {
    EngineImpl* e;
    std::string name;
    bool open = false;
    int relaxed = 0;  // the sync level replaced for a transaction of its own that steps sequences only
    // `autonomous`: a statement whose only write is a sequence's NEXTVAL; in a deferred transaction
    // it commits by itself (a number handed out is never taken back anyway), so that taking a key
    // does not hold the write lock while the clerk goes on typing.
    Savepoint(EngineImpl* eng, std::string n, bool writes, bool autonomous = false) : e(eng), name(std::move(n)) {
      HandleState* st = e->st_;
      if (writes && !autonomous) e->beginDeferred();
      const bool autocommit = sqlite3_get_autocommit(e->db_) != 0;
      bool began = false;
      if (autocommit) {
        st->txRoot.clear();
        if (writes) {
          if (autonomous) relaxed = st->relaxSync();
          if (st->beginImmediate() != SQLITE_OK) {
            // (the error is read from the handle before the level is set again)
            try {
              raiseDb(st, e->db_, 0);
            } catch (...) {
              st->restoreSync(relaxed);
              throw;
            }
          }
          began = true;
        }
      }
      if (st->runTx("SAVEPOINT " + name) != SQLITE_OK) {
        OraText why = e->lastError();
        if (began) st->runTx("ROLLBACK");
        st->restoreSync(relaxed);
        why.raise(st);
      }
      if (autocommit) st->txRoot = name;
      open = true;
    }
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release() {
      if (!open) return;
      HandleState* st = e->st_;
      // the savepoint that began the transaction ends it (also one a COMMIT inside a block began)
      const bool root = st->txRoot == name;
      int rc = st->runTx("RELEASE " + name);
      if (rc == SQLITE_OK && root && !sqlite3_get_autocommit(e->db_)) rc = st->runTx("COMMIT");
      if (rc == SQLITE_OK) {
        open = false;
        if (sqlite3_get_autocommit(e->db_)) st->txRoot.clear();
        st->restoreSync(relaxed);
        return;
      }
      OraText why = e->lastError();
      undo();
      why.raise(st);
    }
    void undo() {
      open = false;
      HandleState* st = e->st_;
      if (sqlite3_get_autocommit(e->db_)) {
        // SQLite ended the transaction itself (a full disk, an I/O error)
        st->txRoot.clear();
        st->restoreSync(relaxed);
        return;
      }
      const bool root = st->txRoot == name;
      if (st->runTx("ROLLBACK TO " + name) == SQLITE_OK) st->restoreSequences();
      int rc = st->runTx("RELEASE " + name);
      if (rc == SQLITE_OK && root && !sqlite3_get_autocommit(e->db_)) rc = st->runTx("COMMIT");
      if (rc != SQLITE_OK && root && !sqlite3_get_autocommit(e->db_)) st->runTx("ROLLBACK");
      if (sqlite3_get_autocommit(e->db_)) st->txRoot.clear();
      st->restoreSync(relaxed);
    }
    ~Savepoint() {
      if (open) undo();
      e->st_->restoreSync(relaxed);
    }
  };
  struct StatementSavepoint : Savepoint {
    StatementSavepoint(EngineImpl* eng, bool writes, bool autonomous = false)
        : Savepoint(eng, "KOLVA_SP" + std::to_string(eng->st_->savepointDepth + 1), writes, autonomous) {
      ++e->st_->savepointDepth;
    }
    ~StatementSavepoint() {
      if (open) undo();
      --e->st_->savepointDepth;
    }
  };

  // The statement being run carries a serial of its own (NEXTVAL's rows are told apart by it).
  struct SerialScope {
    HandleState* st;
    uint64_t saved;
    explicit SerialScope(HandleState* s) : st(s), saved(s->statementSerial) { st->statementSerial = ++st->serialCounter; }
    ~SerialScope() { st->statementSerial = saved; }
  };

  const adapter::ProcedureEntry* findProcedure(const QString& qname) {
    std::string n = adapter::Upper(qname.trimmed().toStdString());
    size_t at = n.find('@');
    if (at != std::string::npos) n = n.substr(at + 1) + ":" + n.substr(0, at);
    auto it = st_->procedures.find(n);
    if (it != st_->procedures.end()) return it->second.get();
    size_t colon = n.find(':');
    if (colon != std::string::npos && st_->brokenLinks.count(n.substr(0, colon)))
      raise(2019, "connection description for remote database not found");
    std::string own = colon == std::string::npos
                          ? st_->user + "." + n
                          : n.substr(0, colon + 1) + st_->linkUser(n.substr(0, colon)) + "." + n.substr(colon + 1);
    it = st_->procedures.find(own);
    return it == st_->procedures.end() ? nullptr : it->second.get();
  }

  void invoke(const adapter::ProcedureEntry& p, std::vector<Variant>& args) {
    if (!p.params.empty() && args.size() != p.params.size())
      throw rtl::EDatabaseError(
          QString::fromStdString("PLS-00306: wrong number or types of arguments in call to '" + p.name + "'"), 306);
    try {
      p.fn(db_, args);
    } catch (const rtl::EDatabaseError&) {
      throw;
    } catch (const rtl::Exception& e) {
      throw rtl::EDatabaseError(e.message(), 0);
    } catch (const std::exception& e) {
      throw rtl::EDatabaseError(QString::fromUtf8(e.what()), 0);
    }
  }

  ResultSet runBlock(const QString& sql, const std::vector<BoundParam>& params) {
    if (st_->txLost) refuseLost();
    settle();
    ++st_->blockDepth;
    struct Depth {
      HandleState* st;
      std::vector<std::pair<std::string, int>>& marks;
      ~Depth() {
        while (!marks.empty() && marks.back().second >= st->blockDepth) marks.pop_back();
        --st->blockDepth;
      }
    } depth{st_, blockSavepoints_};
    Savepoint sp(this, blockSavepoint(), true);
    ResultSet rs = adapter::RunAnonymousBlock(*this, sql, params);
    sp.release();
    return rs;
  }

  // A prepared statement for the SQLite text, from the connection's cache when it is free; a
  // private one (finalized by done) when the cached one is running (a nested call).
  struct Prepared {
    sqlite3_stmt* stmt = nullptr;
    bool writes = false;
    bool cached = false;
    Cached* entry = nullptr;   // the cache entry (also for a private statement of a cached text)
  };
  Prepared prepare(const std::string& sql, char dml) {
    auto it = stmts_.find(sql);
    if (it != stmts_.end() && !sqlite3_stmt_busy(it->second.stmt))
      return {it->second.stmt, it->second.writes, true, &it->second};
    const bool nextval = sql.find("__KNEXTVAL(") != std::string::npos;
    // a quoted name called as a function is server code (a function or a table function)
    const bool serverCode = sql.find("\"(") != std::string::npos;
    const std::string text = nextval ? numberNextvalSites(sql) : sql;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, text.c_str(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
        SQLITE_OK) {
      OraText why = lastError();
      sqlite3_finalize(s);
      adapter::OraError env = adapter::EnvironmentError(why.code, why.message, "", st_->lockTimeoutMs, st_->sideFd);
      if (env.code && !st_->pending) throw rtl::EDatabaseError(QString::fromStdString(env.message), env.code);
      raiseSqlite(st_, why.message, dml);
    }
    const bool writes = dml != 0 || nextval;
    if (it != stmts_.end()) return {s, writes, false, nullptr};
    if (stmts_.size() > 200) {
      lastTr_.reset();
      lastCached_ = nullptr;
      for (auto k = stmts_.begin(); k != stmts_.end();) {
        if (sqlite3_stmt_busy(k->second.stmt)) {
          ++k;
          continue;
        }
        sqlite3_finalize(k->second.stmt);
        k = stmts_.erase(k);
      }
    }
    Cached& c = stmts_.emplace(sql, Cached{s, writes, nextval || serverCode, nullptr, {}}).first->second;
    return {s, writes, true, &c};
  }
  void done(const Prepared& p) {
    if (!p.cached) {
      sqlite3_finalize(p.stmt);
      return;
    }
    // its binds stay: every run binds each of them again before it steps
    sqlite3_reset(p.stmt);
  }

  static const BoundParam* findParam(const std::vector<BoundParam>& params, const std::string& name) {
    for (const auto& p : params)
      if (p.name.compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) return &p;
    for (const auto& p : params) {
      QString n = p.name;
      if (n.startsWith(':')) n = n.mid(1);
      if (n.compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) return &p;
    }
    return nullptr;
  }

  // Binds one value. A text goes over as UTF-8; with `keep` (the statement's own room for the bind)
  // SQLite reads it there, without a copy of its own: the room stays as it is until the statement
  // is bound again, and the engine binds every bind again before each step.
  // What was bound of a text: its characters, and whether all of them are plain ASCII (none NUL).
  // (set by bindValue for every text it binds)
  struct BoundText {
    qsizetype size;
    bool plain;
  };
  void bindValue(sqlite3_stmt* s, int idx, const Variant& v, std::string* keep = nullptr, BoundText* text = nullptr) {
    switch (v.type()) {
      case Variant::Type::Null:
        sqlite3_bind_null(s, idx);
        break;
      case Variant::Type::Boolean:
        sqlite3_bind_int(s, idx, v.toBool() ? 1 : 0);
        break;
      case Variant::Type::Integer:
        sqlite3_bind_int64(s, idx, v.toInt());
        break;
      case Variant::Type::Float:
        sqlite3_bind_double(s, idx, v.toFloat());
        break;
      case Variant::Type::DateTime:
        sqlite3_bind_double(s, idx, adapter::StoredDate(v.toFloat()));
        break;
      case Variant::Type::String: {
        const QString t = v.toString();
        if (t.isEmpty()) {
          if (text) *text = {0, false};
          sqlite3_bind_null(s, idx);
          break;
        }
        const qsizetype n = t.size();
        if (keep) {
          keep->resize(static_cast<size_t>(n));
          bool plain = true;
          for (qsizetype k = 0; plain && k < n; ++k) {
            const char16_t c = t.at(k).unicode();
            plain = c != 0 && c < 0x80;
            (*keep)[static_cast<size_t>(k)] = static_cast<char>(c);
          }
          if (text) *text = {n, plain};
          if (!plain) {
            const QByteArray u = t.toUtf8();
            keep->assign(u.constData(), static_cast<size_t>(u.size()));
          }
          sqlite3_bind_text(s, idx, keep->data(), static_cast<int>(keep->size()), SQLITE_STATIC);
          break;
        }
        // a short plain-ASCII text goes over without a UTF-8 copy of its own (SQLite copies it)
        char ascii[256];
        bool plain = n <= qsizetype(sizeof ascii);
        for (qsizetype k = 0; plain && k < n; ++k) {
          const char16_t c = t.at(k).unicode();
          plain = c != 0 && c < 0x80;
          ascii[k] = static_cast<char>(c);
        }
        if (text) *text = {n, plain};
        if (plain) {
          sqlite3_bind_text(s, idx, ascii, static_cast<int>(n), SQLITE_TRANSIENT);
          break;
        }
        QByteArray u = t.toUtf8();
        sqlite3_bind_text(s, idx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        break;
      }
      case Variant::Type::Blob: {
        QByteArray b = v.toBlob();
        if (b.isEmpty())
          sqlite3_bind_null(s, idx);
        else
          sqlite3_bind_blob(s, idx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
      }
    }
  }

  // Whether the store step of a column of type t hands the value bound from v back as it came, so
  // that the statement without the step stores the same: NULL; a number that fits NUMBER(p,s); a
  // number or date into a DATE; a text (or blob) of no more characters than VARCHAR2(n), a whole
  // number of no more digits; a plain text of exactly n characters into CHAR(n). Anything else (a
  // text to convert, a value to round, pad or refuse) takes the step.
  // (`text`: what bindValue bound of a text value)
  static bool storedAsBound(const adapter::ColType& t, const Variant& v, bool checkLength, const BoundText& text) {
    const Variant::Type type = v.type();
    const bool number = type == Variant::Type::Integer || type == Variant::Type::Float || type == Variant::Type::DateTime;
    if (number && t.type == adapter::OraType::Number) {
      if (t.scale < 0 || t.precision <= 0) return true;
      // (the step's own test, on the double it is bound as)
      return adapter::FitsScale(v.toFloat(), t.scale, t.precision - t.scale);
    }
    // (a key kept as the row id refuses NULL in its step)
    if (type == Variant::Type::Null) return !t.rowKey;
    if (type == Variant::Type::String) {
      // (an empty text is bound as NULL)
      if (text.size == 0) return !t.rowKey;
      if (t.type != adapter::OraType::String) return false;
      if (!t.blankPadded) return !checkLength || text.size <= t.length;
      return text.size == t.length && text.plain;
    }
    if (t.type == adapter::OraType::Date) return number || (type == Variant::Type::Blob && v.toBlob().isEmpty());
    if (t.type != adapter::OraType::String || t.blankPadded)
      return type == Variant::Type::Blob && v.toBlob().isEmpty() && !t.rowKey;
    if (!checkLength) return true;
    if (type == Variant::Type::Blob) return v.toBlob().size() <= t.length;
    if (type != Variant::Type::Integer) return false;
    const int64_t i = v.toInt();
    uint64_t m = i < 0 ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i);
    int chars = i < 0 ? 2 : 1;
    while (m >= 10) m /= 10, ++chars;
    return chars <= t.length;
  }

  // The statement's translation: from the engine's own table by the Oracle text while the
  // handle's names mean the same, else from the handle's cache.
  std::shared_ptr<const Translation> translation(const QString& sql, const std::string& dateBinds) {
    // a statement run again and again (a loop of writes) is the last one: a comparison of the texts
    // costs less than their hash
    if (last_.tr && last_.generation == st_->generation && last_.dateBinds == dateBinds &&
        (lastText_.constData() == sql.constData() ? lastText_.size() == sql.size() : lastText_ == sql))
      return last_.tr;
    for (Recent& r : recent_)
      if (r.known.tr && r.text.constData() == sql.constData() && r.text.size() == sql.size() &&
          r.known.generation == st_->generation && r.known.dateBinds == dateBinds) {
        lastText_ = sql;
        last_ = r.known;
        return r.known.tr;
      }
    auto remember = [&](const Known& k) {
      Recent& r = recent_[nextRecent_++ % recent_.size()];
      r.text = sql;
      r.known = k;
    };
    auto it = translations_.find(sql);
    if (it != translations_.end() && it->second.generation == st_->generation && it->second.dateBinds == dateBinds) {
      lastText_ = sql;
      last_ = it->second;
      remember(it->second);
      return it->second.tr;
    }
    auto tr = adapter::Translate(st_, sql.toStdString(), dateBinds);
    // a SET ROLE carries a password: it is not kept
    if (tr->kind == Translation::Kind::SetRole) return tr;
    if (translations_.size() > 2000) translations_.clear();
    translations_[sql] = Known{st_->generation, dateBinds, tr};
    lastText_ = sql;
    last_ = Known{st_->generation, dateBinds, tr};
    remember(last_);
    return tr;
  }

  // The result's columns as the statement and the catalog type them.
  std::shared_ptr<Columns> columnsOf(sqlite3_stmt* s, const std::shared_ptr<const Translation>& tr) {
    auto c = std::make_shared<Columns>();
    c->tr = tr;
    for (const auto& b : tr->binds) c->binds.push_back(QString::fromStdString(b));
    int n = sqlite3_column_count(s);
    auto origins = std::make_shared<std::vector<ColumnOrigin>>();
    origins->reserve(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
      // (SQLite follows a column through inline views and joins to the table's own column; an
      // expression has none)
      const char* table = sqlite3_column_table_name(s, k);
      const char* column = sqlite3_column_origin_name(s, k);
      if (table && column)
        origins->push_back(ColumnOrigin{QString::fromUtf8(table).toUpper(), QString::fromUtf8(column).toUpper()});
      else
        origins->emplace_back();
    }
    c->origins = std::move(origins);
    for (int k = 0; k < n; ++k) {
      std::string name = sqlite3_column_name(s, k) ? sqlite3_column_name(s, k) : "";
      adapter::ColType t;
      int bind = -1;
      // the item in the same place, else the first of that name (two columns of one name from a join
      // keep their own types)
      size_t from = static_cast<size_t>(k) < tr->itemTypes.size() && tr->itemTypes[k].first == name ? k : 0;
      for (size_t i = from; i < tr->itemTypes.size(); ++i)
        if (tr->itemTypes[i].first == name) {
          t = tr->itemTypes[i].second;
          int b = i < tr->itemBinds.size() ? tr->itemBinds[i] : -1;
          if (t.type == adapter::OraType::Unknown && b >= 0) bind = b;
          break;
        }
      if (t.type == adapter::OraType::Unknown && bind < 0) {
        const char* decl = sqlite3_column_decltype(s, k);
        if (decl) t = adapter::ParseDeclType(decl);
      }
      c->types.push_back(t);
      c->kinds.push_back(kindOf(t));
      c->known.push_back(t.type != adapter::OraType::Unknown);
      c->bindOf.push_back(bind);
      if (bind >= 0) c->typedByBinds = true;
      if (t.type == adapter::OraType::Unknown) c->allKnown = false;
      c->info.push_back(adapter::ToColumnInfo(name, t));
    }
    return c;
  }

  const BoundParam* bound(const std::vector<BoundParam>& params, const QString& name) {
    // (names are short: compared in place)
    const qsizetype n = name.size();
    const QChar* q = name.constData();
    for (const auto& p : params) {
      if (p.name.size() != n) continue;
      const QChar* a = p.name.constData();
      qsizetype k = 0;
      if (a != q)
        while (k < n && a[k] == q[k]) ++k;
      if (a == q || k == n) return &p;
    }
    return findParam(params, name.toStdString());
  }

  ResultSet run(const QString& sqlText, const std::vector<BoundParam>& params) {
    ResultSet rs;
    runInto(sqlText, params, rs);
    return rs;
  }

  // Whether a result's columns are those of the statement already (a query opened again).
  // (a copy of a column list shares its names' storage: the lists are the same bit for bit)
  static bool sameColumns(const std::vector<ColumnInfo>& a, const std::vector<ColumnInfo>& b) {
    static_assert(sizeof(ColumnInfo) == sizeof(QString) + 4 * sizeof(int), "a column's description has no padding");
    // (no memcmp of two empty lists: their null data would cost the vector compare a fault it hides)
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(ColumnInfo)) == 0);
  }

  // Runs a statement into `rs`, emptied first; the room of what it held (the rows' block, the column
  // list) is filled again.
  void runInto(const QString& sqlText, const std::vector<BoundParam>& params, ResultSet& rs) {
    std::vector<ColumnInfo> had;
    had.swap(rs.columns);
    rs.rows.clear();
    rs.rowsAffected = 0;
    rs.outParams.clear();
    st_->lastOrigins.reset();
    st_->pending = false;
    // binds are typed by their values: the dates among them are part of the statement's meaning
    // (",A,B,"), and so are the numbers (";N;M;"), which a text column is compared with as numbers
    std::string& dateBinds = dateBinds_;
    std::string& numberBinds = numberBinds_;
    // the binds of the last run again (a loop of writes): the same names (short: compared in place,
    // unless they are the very texts bindKinds_ keeps) of the same kinds give the same list
    auto bindKind = [](const Variant& v) {
      const Variant::Type type = v.type();
      return type == Variant::Type::DateTime ? 'D' : type == Variant::Type::Integer || type == Variant::Type::Float ? 'N' : 0;
    };
    bool same = params.size() == bindKinds_.size();
    for (size_t k = 0; same && k < params.size(); ++k) {
      const QString& a = params[k].name;
      const QString& b = bindKinds_[k].first;
      same = a.size() == b.size() && bindKind(params[k].value) == bindKinds_[k].second;
      if (same && a.constData() != b.constData())
        for (qsizetype i = 0; same && i < a.size(); ++i) same = a[i] == b[i];
    }
    if (!same) {
      bindsFor_.reset();
      bindKinds_.clear();
      dateBinds.clear();
      numberBinds.clear();
      for (const auto& p : params) {
        const char kind = bindKind(p.value);
        if (!kind) continue;
        const bool date = kind == 'D';
        std::string& list = date ? dateBinds : numberBinds;
        const char mark = date ? ',' : ';';
        if (list.empty()) list.push_back(mark);
        AppendUpperName(list, p.name);
        list.push_back(mark);
      }
      dateBinds += numberBinds;
      for (const auto& p : params) bindKinds_.emplace_back(p.name, bindKind(p.value));
    }
    auto tr = translation(sqlText, dateBinds);
    if (st_->schemaBehind && !(tr->kind == Translation::Kind::Ddl && (tr->reference || !tr->addColumns.empty()))) settle();
    if (st_->txLost && tr->kind != Translation::Kind::Commit && tr->kind != Translation::Kind::Rollback) refuseLost();
    switch (tr->kind) {
      case Translation::Kind::Nothing:
        return;
      case Translation::Kind::SetRole:
        st_->roles.push_back(adapter::ReadSetRole(sqlText.toStdString()));
        return;
      case Translation::Kind::Commit:
        commitStatement();
        return;
      case Translation::Kind::Rollback:
        rollback();
        return;
      case Translation::Kind::Savepoint:
        savepoint(tr->target);
        return;
      case Translation::Kind::RollbackTo:
        rollbackTo(tr->target);
        return;
      case Translation::Kind::AlterSession:
        alterSession(*tr);
        return;
      case Translation::Kind::Ddl:
        runDdl(*tr);
        return;
      default:
        break;
    }
    // (the statement of the translation run last is found again without hashing its text)
    Prepared prep;
    if (tr == lastTr_ && !sqlite3_stmt_busy(lastCached_->stmt)) {
      prep = {lastCached_->stmt, lastCached_->writes, true, lastCached_};
    } else {
      prep = prepare(tr->direct.empty() ? tr->sql[0] : tr->direct, tr->dml);
      if (prep.entry && prep.entry->stmt == prep.stmt) {
        lastTr_ = tr;
        lastCached_ = prep.entry;
      }
    }
    // a query whose only write is NEXTVAL takes its numbers on its own in a deferred transaction
    const bool autonomous = prep.writes && tr->dml == 0 && !tr->forUpdate;
    try {
      if (tr->dml != 0 || tr->forUpdate) beginDeferred();
    } catch (...) {
      done(prep);
      throw;
    }
    const bool autocommit = sqlite3_get_autocommit(db_) != 0;
    std::optional<StatementSavepoint> sp;
    if (!prep.entry || prep.entry->savepoint) {
      try {
        sp.emplace(this, prep.writes || tr->forUpdate, autonomous);
      } catch (...) {
        done(prep);
        throw;
      }
    } else if (autocommit) {
      st_->txRoot.clear();
    }
    // a plain write that takes the write lock as it starts takes it in turn
    struct Turn {
      HandleState* st = nullptr;
      void release() {
        if (st) st->releaseTurn();
        st = nullptr;
      }
      ~Turn() { release(); }
    } turn;
    // (the adapter keeps no temporary schema: the state of all the handle's schemas is main's)
    if (prep.writes && !sp && sqlite3_txn_state(db_, nullptr) != SQLITE_TXN_WRITE) {
      turn.st = st_;
      if (!st_->takeTurn()) {
        done(prep);
        turn.release();
        adapter::OraError env = adapter::EnvironmentError(SQLITE_BUSY, "database is locked", "", st_->lockTimeoutMs, st_->sideFd);
        throw rtl::EDatabaseError(QString::fromStdString(env.message), env.code);
      }
    }
    // the statement is reset before its savepoint is rolled back
    struct Guard {
      EngineImpl* e;
      Prepared p;
      bool live = true;
      void finish() {
        if (live) e->done(p);
        live = false;
      }
      ~Guard() { finish(); }
    } guard{this, prep};
    sqlite3_stmt* s = prep.stmt;
    SerialScope serial(st_);
    std::shared_ptr<Columns> cols = prep.entry ? prep.entry->columns : nullptr;
    if (!cols || cols->tr != tr) {
      cols = columnsOf(s, tr);
      if (prep.entry) prep.entry->columns = cols;
    }
    // (the values of the binds written straight into a column, for their store steps)
    std::array<const Variant*, 16> written;   // (set for every bind below, when read)
    std::array<BoundText, 16> boundTexts;   // (the same, of the texts among them)
    const bool direct = !tr->direct.empty();
    const size_t binds = cols->binds.size();
    // (the parameters of the last run under the same names: each bind takes the one it took then)
    const bool mapped = bindsFor_.get() == cols.get() && bindOrder_.size() == binds;
    if (!mapped) bindsFor_.reset();
    // (the room for the texts of a statement of the cache)
    auto roomOf = [binds](const Prepared& p) -> std::string* {
      if (!p.entry || p.entry->stmt != p.stmt) return nullptr;
      if (p.entry->texts.size() < binds) p.entry->texts.resize(binds);
      return p.entry->texts.data();
    };
    std::string* room = roomOf(prep);
    for (size_t k = 0; k < binds; ++k) {
      const BoundParam* p = mapped ? &params[bindOrder_[k]] : bound(params, cols->binds[k]);
      if (!p) raise(1008, "not all variables bound (:" + tr->binds[k] + ")");
      const bool kept = direct && k < written.size();
      bindValue(s, static_cast<int>(k + 1), p->value, room ? room + k : nullptr, kept ? &boundTexts[k] : nullptr);
      if (kept) written[k] = &p->value;
      if (!mapped) {
        if (k == 0) bindOrder_.clear();
        bindOrder_.push_back(static_cast<uint32_t>(p - params.data()));
      }
    }
    if (!mapped && binds > 0) bindsFor_ = cols;
    if (direct) {
      bool asBound = true;
      for (const Translation::BindStore& b : tr->bindStores) {
        const size_t k = static_cast<size_t>(b.bind);
        const Variant* v = k < written.size() ? written[k] : nullptr;
        asBound = asBound && v && storedAsBound(b.type, *v, st_->checkTextLength, boundTexts[k]);
      }
      if (!asBound) {
        // a value that its column's step changes or refuses: the statement with the steps
        guard.finish();
        prep = prepare(tr->sql[0], tr->dml);
        guard.p = prep;
        guard.live = true;
        s = prep.stmt;
        room = roomOf(prep);
        for (size_t k = 0; k < binds; ++k)
          bindValue(s, static_cast<int>(k + 1), bound(params, cols->binds[k])->value, room ? room + k : nullptr);
      }
    }
    const int n = static_cast<int>(cols->info.size());
    if (sameColumns(had, cols->info))
      rs.columns.swap(had);
    else
      rs.columns = cols->info;
    std::vector<adapter::ColType> bindTyped;
    std::vector<char> knownCopy;
    const std::vector<char>* knownOf = &cols->known;
    for (int c = 0; cols->typedByBinds && c < n; ++c) {
      int b = cols->bindOf[c];
      if (b < 0) continue;
      // SELECT :X: typed by the value bound
      if (bindTyped.empty()) {
        bindTyped = cols->types;
        knownCopy = cols->known;
        knownOf = &knownCopy;
      }
      adapter::ColType t;
      const BoundParam* p = bound(params, cols->binds[static_cast<size_t>(b)]);
      if (p && p->value.type() == Variant::Type::DateTime) t.type = adapter::OraType::Date;
      if (p && p->value.type() == Variant::Type::String) t.type = adapter::OraType::String;
      bindTyped[c] = t;
      knownCopy[c] = t.type != adapter::OraType::Unknown;
      rs.columns[c] = adapter::ToColumnInfo(rs.columns[c].name.toStdString(), t);
    }
    const std::vector<char>& known = *knownOf;
    // the kinds of values seen in the columns that neither the statement nor the catalog typed
    const bool anyUnknown =
        knownOf == &cols->known ? !cols->allKnown : std::find(known.begin(), known.end(), 0) != known.end();
    std::vector<int> seen(anyUnknown ? static_cast<size_t>(n) : 0, SQLITE_NULL);
    // how each column's values are read: as the statement types them, else by the values bound
    std::vector<ValueKind> bindKinds;
    if (!bindTyped.empty())
      for (const adapter::ColType& t : bindTyped) bindKinds.push_back(kindOf(t));
    const std::vector<ValueKind>& kinds = bindTyped.empty() ? cols->kinds : bindKinds;
    // the values, row after row, in one block (the rows are views of it): the block is made of
    // empty values ahead of the rows, as many as the statement's last run had, and each value is
    // made in its place
    std::vector<Variant>& block = rs.rows.block();
    Texts texts(spareText_);
    const size_t width = static_cast<size_t>(n);
    size_t used = 0;
    if (n > 0) {
      const size_t rows = std::clamp<size_t>(prep.entry ? prep.entry->lastRows : 1, 1, 1u << 22);
      db::SpareValues::Take(block, rows * width);
      block.resize(rows * width);
    }
    for (;;) {
      int rc = sqlite3_step(s);
      turn.release();
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        nameBrokenReference(st_, s, sqlite3_extended_errcode(db_), tr->dml, tr->target);
        if (!sp) {
          // a statement without a savepoint of its own that failed outside a transaction leaves none
          OraText why = lastError();
          guard.finish();
          if (autocommit && !sqlite3_get_autocommit(db_)) st_->runTx("ROLLBACK");
          // numbers a trigger took in a transaction that went back are written again
          if (sqlite3_get_autocommit(db_)) st_->restoreSequences();
          if (!st_->pending) {
            std::string table = tr->target.substr(tr->target.find(':') == std::string::npos ? 0 : tr->target.find(':') + 1);
            adapter::OraError env = adapter::EnvironmentError(why.code, why.message, table, st_->lockTimeoutMs, st_->sideFd);
            if (env.code) throw rtl::EDatabaseError(QString::fromStdString(env.message), env.code);
          }
          raiseSqlite(st_, why.message, tr->dml);
        }
        raiseDb(st_, db_, tr->dml, tr->target);
      }
      if (width == 0) continue;
      if (used + width > block.size()) growBlock(block, used + width);
      Variant* out = block.data() + used;
      used += width;
      if (!anyUnknown) {
        for (int c = 0; c < n; ++c) {
          sqlite3_value* v = sqlite3_column_value(s, c);
          placeValue(out + c, texts, v, sqlite3_value_type(v), kinds[static_cast<size_t>(c)]);
        }
        continue;
      }
      for (int c = 0; c < n; ++c) {
        sqlite3_value* v = sqlite3_column_value(s, c);
        const int vt = sqlite3_value_type(v);
        if (vt != SQLITE_NULL && !known[static_cast<size_t>(c)]) {
          // a number kept by its digits is a number
          int kind = vt == SQLITE_BLOB && !adapter::StoredNumberDigits(sqlite3_value_blob(v), sqlite3_value_bytes(v)).empty()
                         ? SQLITE_FLOAT
                         : vt;
          if (seen[c] == SQLITE_NULL || (seen[c] == SQLITE_INTEGER && kind == SQLITE_FLOAT)) seen[c] = kind;
        }
        placeValue(out + c, texts, v, vt, kinds[static_cast<size_t>(c)]);
      }
    }
    block.resize(used);
    rs.rows.viewBlock(width);
    if (n == 0 || tr->dml) rs.rowsAffected = sqlite3_changes(db_);
    if (prep.entry) prep.entry->lastRows = rs.rows.size();
    // columns that neither the statement nor the catalog typed: by their values
    for (int c = 0; anyUnknown && c < n; ++c) {
      if (known[c]) continue;
      // a column of NULLs only is text, as the driver reports it
      adapter::ColType t = seen[c] == SQLITE_NULL ? adapter::ColType{adapter::OraType::String} : typeFromValue(seen[c]);
      rs.columns[c] = adapter::ToColumnInfo(rs.columns[c].name.toStdString(), t);
      if (t.type == adapter::OraType::Number && t.scale != 0)
        for (auto& row : rs.rows)
          if (row[c].type() == Variant::Type::Integer) row[c] = Variant(static_cast<double>(row[c].toInt()));
    }
    if (sp) sp->release();
    // (after the rows: what the statement's own functions ran meanwhile is not this statement)
    if (!tr->dml && n > 0) st_->lastOrigins = cols->origins;
  }

  // Makes room in a result's block for `values`, as the rows come (a statement's first run, or one
  // that brings more rows than its last). Past the small results the room is taken at once for as
  // many values as a kept block holds: the system maps its pages only as the rows fill them, so the
  // room costs what the rows use and the values already read are not moved again at each doubling
  // (a first opening of a list of thousands of rows paid more for those moves and the fresh pages
  // of each larger block than for reading its rows). The values are made a slice at a time, so that
  // only a little room beyond the last row is ever touched.
  static void growBlock(std::vector<Variant>& block, size_t values) {
    if (values > block.capacity()) {
      size_t room = std::max(block.capacity() * 2, values);
      if (room >= db::SpareValues::kLeastKept) room = std::max(room, db::SpareValues::kMostKept);
      block.reserve(room);
      db::LargePages(block);
    }
    block.resize(std::min(block.capacity(), std::max(values, block.size() + block.size() / 4)));
  }

  // How a column's values become the library's: a date, a number whose whole values are floats (a
  // NUMBER with decimals or of no declared precision), a blob, or each value as it is kept.
  enum class ValueKind : uint8_t { Plain, Date, Decimal, Blob };
  static ValueKind kindOf(const adapter::ColType& t) {
    if (t.type == adapter::OraType::Date) return ValueKind::Date;
    if (t.type == adapter::OraType::Blob) return ValueKind::Blob;
    if (t.type == adapter::OraType::Number && !(t.scale == 0 && t.precision > 0)) return ValueKind::Decimal;
    return ValueKind::Plain;
  }

  // A column's value, made in its place in the rows' block (an empty value until then).
  [[gnu::always_inline]] static void placeValue(Variant* at, Texts& texts, sqlite3_value* v, int vt, ValueKind kind) {
    switch (vt) {
      case SQLITE_NULL:
        return;
      case SQLITE_INTEGER: {
        const int64_t i = sqlite3_value_int64(v);
        if (kind == ValueKind::Date)
          new (at) Variant(Variant::fromDateTime(static_cast<double>(i)));
        else if (kind == ValueKind::Decimal && i >= -(int64_t{1} << 53) && i <= (int64_t{1} << 53))
          new (at) Variant(static_cast<double>(i));  // (a whole number no double holds keeps its digits)
        else
          new (at) Variant(static_cast<int64_t>(i));
        return;
      }
      case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        if (kind == ValueKind::Date)
          new (at) Variant(Variant::fromDateTime(adapter::LibraryDate(d)));
        else
          new (at) Variant(d);
        return;
      }
      case SQLITE_BLOB: {
        const void* p = sqlite3_value_blob(v);
        const int bytes = sqlite3_value_bytes(v);
        // a number beyond a double's digits reaches the library whole, as the text of the number
        if (kind != ValueKind::Blob) {
          std::string_view digits = adapter::StoredNumberDigits(p, bytes);
          if (!digits.empty()) {
            new (at) Variant(adapter::StoredNumberText(digits));
            return;
          }
        }
        new (at) Variant(QByteArray(static_cast<const char*>(p), bytes));
        return;
      }
      default: {
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int bytes = sqlite3_value_bytes(v);
        if (kind == ValueKind::Blob)
          new (at) Variant(QByteArray(p, bytes));
        else
          new (at) Variant(texts.make(p, bytes));
        return;
      }
    }
  }

  void alterSession(const Translation& tr) {
    std::string v = adapter::Upper(tr.sessionValue);
    if (tr.sessionKey == "NLS_DATE_LANGUAGE") {
      st_->nls.american = v == "AMERICAN" || v == "ENGLISH";
    } else if (tr.sessionKey == "NLS_NUMERIC_CHARACTERS") {
      if (v.size() < 2) raise(12705, "Cannot access NLS data files or invalid environment specified");
      st_->nls.decimal = v[0];
      st_->nls.group = v[1];
    } else if (tr.sessionKey == "NLS_DATE_FORMAT") {
      st_->nls.dateFormat = tr.sessionValue;
    } else if (tr.sessionKey == "CURRENT_SCHEMA") {
      st_->user = v;
      st_->invalidate();
    }
    // other session settings have no meaning here
  }

  // One value of a statement of the adapter's own (the text of a table's declaration, a count).
  std::optional<std::string> single(const std::string& sql, const std::vector<std::string>& args = {}) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &q, nullptr) != SQLITE_OK) {
      std::string m = sqlite3_errmsg(db_);
      sqlite3_finalize(q);
      OraText{sqlite3_extended_errcode(db_), m}.raise(st_);
    }
    for (size_t k = 0; k < args.size(); ++k) sqlite3_bind_text(q, static_cast<int>(k + 1), args[k].c_str(), -1, SQLITE_TRANSIENT);
    std::optional<std::string> v;
    const int rc = sqlite3_step(q);
    if (rc == SQLITE_ROW && sqlite3_column_type(q, 0) != SQLITE_NULL) v = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      std::string m = sqlite3_errmsg(db_);
      sqlite3_finalize(q);
      OraText{sqlite3_extended_errcode(db_), m}.raise(st_);
    }
    sqlite3_finalize(q);
    return v;
  }

  // The columns of a table's primary key, or of one of its unique indexes, in their order.
  std::vector<std::vector<std::string>> uniqueKeys(const std::string& table) {
    std::vector<std::vector<std::string>> keys;
    sqlite3_stmt* q = nullptr;
    std::vector<std::pair<int, std::string>> pk;
    if (sqlite3_prepare_v2(db_, ("PRAGMA table_info(" + adapter::Quote(table) + ")").c_str(), -1, &q, nullptr) == SQLITE_OK)
      while (sqlite3_step(q) == SQLITE_ROW)
        if (sqlite3_column_int(q, 5) > 0) pk.push_back({sqlite3_column_int(q, 5), reinterpret_cast<const char*>(sqlite3_column_text(q, 1))});
    sqlite3_finalize(q);
    std::sort(pk.begin(), pk.end());
    if (!pk.empty()) {
      keys.emplace_back();
      for (auto& [n, c] : pk) keys.back().push_back(c);
    }
    std::vector<std::string> indexes;
    if (sqlite3_prepare_v2(db_, ("PRAGMA index_list(" + adapter::Quote(table) + ")").c_str(), -1, &q, nullptr) == SQLITE_OK)
      while (sqlite3_step(q) == SQLITE_ROW)
        if (sqlite3_column_int(q, 2) != 0 && sqlite3_column_int(q, 4) == 0)
          indexes.push_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
    sqlite3_finalize(q);
    for (const auto& ix : indexes) {
      keys.emplace_back();
      if (sqlite3_prepare_v2(db_, ("PRAGMA index_info(" + adapter::Quote(ix) + ")").c_str(), -1, &q, nullptr) == SQLITE_OK)
        while (sqlite3_step(q) == SQLITE_ROW)
          if (const unsigned char* c = sqlite3_column_text(q, 2)) keys.back().push_back(reinterpret_cast<const char*>(c));
      sqlite3_finalize(q);
    }
    return keys;
  }

  // A reference added to an existing table: SQLite keeps references only in a table's declaration, so
  // the declaration is written again with the reference at its end (the stored rows do not change),
  // and the schema's version moves on so that every connection reads it anew. Runs inside the DDL's
  // savepoint: a failure leaves the declaration as it was.
  void addReference(const std::string& table, const Translation::Reference& ref) {
    auto eqi = [](const std::string& a, const std::string& b) { return adapter::Upper(a) == adapter::Upper(b); };
    const std::optional<std::string> decl =
        single("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1", {table});
    if (!decl) raise(942, "table or view does not exist (" + table + ")");
    if (!single("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", {ref.parent}))
      raise(942, "table or view does not exist (" + ref.parent + ")");
    // the parent's columns must be its primary key or a unique key, as on the server
    const auto keys = uniqueKeys(ref.parent);
    std::vector<std::string> parentCols = ref.parentColumns;
    if (parentCols.empty() && !keys.empty()) parentCols = keys.front();
    bool matches = false;
    for (const auto& k : keys) {
      if (k.size() != parentCols.size()) continue;
      bool all = true;
      for (const auto& c : parentCols) all = all && std::any_of(k.begin(), k.end(), [&](const std::string& x) { return eqi(x, c); });
      matches = matches || all;
    }
    if (!matches || parentCols.size() != ref.columns.size()) raise(2270, "no matching unique or primary key for this column-list");
    if (!ref.name.empty() && single("SELECT 1 FROM \"__KOLVA_CONSTRAINTS\" WHERE CONSTRAINT_NAME = ?1", {ref.name}))
      raise(2264, "name already used by an existing constraint (" + ref.name + ")");
    if (ref.validate) {
      // a child row whose columns are all filled must find its parent
      std::string filled, match;
      for (size_t k = 0; k < ref.columns.size(); ++k) {
        filled += (k ? " AND " : "") + std::string("C.") + adapter::Quote(ref.columns[k]) + " IS NOT NULL";
        match += (k ? " AND " : "") + std::string("P.") + adapter::Quote(parentCols[k]) + " = C." + adapter::Quote(ref.columns[k]);
      }
      if (single("SELECT 1 FROM " + adapter::Quote(table) + " C WHERE " + filled + " AND NOT EXISTS (SELECT 1 FROM " + adapter::Quote(ref.parent) +
                 " P WHERE " + match + ") LIMIT 1"))
        raise(2298, "cannot validate (" + (ref.name.empty() ? table : ref.name) + ") - parent keys not found");
    }
    const size_t close = decl->rfind(')');
    if (close == std::string::npos) raise(942, "table or view does not exist (" + table + ")");
    writeDeclaration(table, decl->substr(0, close) + ", " + ref.clause + decl->substr(close));
  }

  // Plain columns added to a table: written into its declaration at once, before its table
  // constraints, where SQLite's ADD COLUMN puts them (the stored rows do not change: a row without
  // them reads their DEFAULT), and the schema read again once, as for a reference. A table whose
  // declaration is not as the adapter writes it, or hidden by a temporary table of the same name,
  // takes SQLite's ADD COLUMN per column. Runs inside the DDL's savepoint.
  void addColumns(const Translation& tr) {
    const std::optional<std::string> decl =
        single("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1", {tr.target});
    size_t at = std::string::npos;
    if (decl && !single("SELECT 1 FROM sqlite_temp_schema WHERE name = ?1", {tr.target})) {
      // the top-level items of the declaration: the first table constraint, else the closing bracket
      const std::string& d = *decl;
      size_t open = d.find('(');
      int depth = 0;
      bool quoted = false, text = false;
      for (size_t k = open; open != std::string::npos && k < d.size(); ++k) {
        const char c = d[k];
        if (text) { text = c != '\''; continue; }
        if (quoted) { quoted = c != '"'; continue; }
        if (c == '\'') text = true;
        else if (c == '"') quoted = true;
        else if (c == '(') ++depth;
        else if (c == ')' && --depth == 0) { at = k; break; }
        else if (c == ',' && depth == 1) {
          size_t item = d.find_first_not_of(' ', k + 1);
          for (const char* word : {"CONSTRAINT ", "PRIMARY KEY", "UNIQUE ", "FOREIGN KEY", "CHECK "})
            if (item != std::string::npos && d.compare(item, std::strlen(word), word) == 0) {
              at = k;
              break;
            }
          if (at != std::string::npos) break;
        }
      }
    }
    if (at == std::string::npos) {
      for (const auto& a : tr.addColumnSql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, a.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
          std::string m = err ? err : "error";
          sqlite3_free(err);
          OraText{sqlite3_extended_errcode(db_), m}.raise(st_);
        }
      }
      return;
    }
    std::string columns;
    for (const auto& c : tr.addColumns) columns += ", " + c;
    writeDeclaration(tr.target, decl->substr(0, at) + columns + decl->substr(at));
  }

  // A table's declaration written again in the schema (writable_schema); the schema is read anew
  // before the next statement that needs it (inside a script's transaction) or at once.
  void writeDeclaration(const std::string& table, const std::string& written) {
    auto exec = [&](const std::string& sql) {
      char* err = nullptr;
      if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : "error";
        sqlite3_free(err);
        sqlite3_exec(db_, "PRAGMA writable_schema = RESET", nullptr, nullptr, nullptr);
        OraText{sqlite3_extended_errcode(db_), m}.raise(st_);
      }
    };
    exec("PRAGMA writable_schema = ON");
    sqlite3_stmt* q = nullptr;
    int rc = sqlite3_prepare_v2(db_, "UPDATE sqlite_schema SET sql = ?1 WHERE type = 'table' AND name = ?2", -1, &q, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(q, 1, written.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(q, 2, table.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(q) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    }
    std::string m = rc == SQLITE_OK ? std::string() : sqlite3_errmsg(db_);
    sqlite3_finalize(q);
    if (rc != SQLITE_OK) {
      sqlite3_exec(db_, "PRAGMA writable_schema = RESET", nullptr, nullptr, nullptr);
      OraText{sqlite3_extended_errcode(db_), m}.raise(st_);
    }
    // inside a script's transaction the next statement that needs the schema reads it (settle)
    exec("PRAGMA writable_schema = OFF");
    st_->schemaBehind = true;
    if (!st_->ddlInTransaction) settle();
  }

  // The schema read again when references were added (HandleState::schemaBehind).
  void settle() {
    if (st_->schemaBehind && st_->settleSchema() != SQLITE_OK) raiseDb(st_, db_, 0);
  }

  void runDdl(const Translation& tr) {
    // DDL commits what came before, as Oracle does (inside a block, the block goes on afterwards)
    if (inTransaction() && !st_->ddlInTransaction) commit();
    StatementSavepoint sp(this, true);
    if (tr.reference) addReference(tr.target, *tr.reference);
    if (!tr.addColumns.empty()) {
      addColumns(tr);
      // store triggers made again name the new columns
      for (const auto& s : tr.sql)
        if (s.rfind("CREATE ", 0) == 0) settle();
    }
    for (const auto& s : tr.sql) {
      char* err = nullptr;
      if (sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : "error";
        sqlite3_free(err);
        if (m.rfind("no such table", 0) == 0 && s.rfind("DROP", 0) == 0) raise(942, "table or view does not exist (" + tr.target + ")");
        if (m.rfind("no such view", 0) == 0) raise(942, "table or view does not exist (" + tr.target + ")");
        OraText{sqlite3_extended_errcode(db_), m}.raise(st_);
      }
      if (tr.dml == 'S' && sqlite3_changes(db_) == 0) raise(2289, "sequence does not exist (" + tr.target + ")");
      // a sequence made again starts where its statement says
      if (s.find("\"__KOLVA_SEQUENCES\"") != std::string::npos) {
        st_->issued.erase(tr.target);
        st_->rowValues.erase(tr.target);
      }
    }
    sp.release();
    if (tr.bumpsSchema) st_->invalidate();
    // and commits itself
    if (!sqlite3_get_autocommit(db_) && !st_->ddlInTransaction) commit();
  }
};

}  // namespace

void HoldTransaction(Engine& e, const QString& work) {
  if (!pg::HoldServerTransaction(e)) static_cast<EngineImpl&>(e).holdTransaction(work);
}
void EndHeld(Engine& e, bool commit) {
  if (!pg::EndHeldServerTransaction(e, commit)) static_cast<EngineImpl&>(e).endHeld(commit);
}
bool Held(const Engine& e) {
  const int server = pg::HeldServerTransaction(e);
  return server >= 0 ? server == 1 : static_cast<const EngineImpl&>(e).held();
}

std::unique_ptr<Engine> AttachEngine(sqlite3* handle) {
  if (!handle) throw rtl::EDatabaseError(QStringLiteral("No database handle to attach to"), 0);
  return std::make_unique<EngineImpl>(handle, false);
}

std::unique_ptr<Engine> OpenEngine(const QString& path) {
  if (pg::IsServerUri(path)) return pg::OpenServerEngine(path);
  if (pg::IsOtherConnectionText(path)) pg::RefuseOtherConnectionText();
  sqlite3* db = nullptr;
  QByteArray p = path.toUtf8();
  // a connection belongs to one thread at a time: SQLite's own lock around every call is left out
  int rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    QString m = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    sqlite3_close_v2(db);
    throw rtl::EDatabaseError("ORA-12154: TNS:could not resolve the connect identifier specified (" + path + ": " + m + ")",
                              12154);
  }
  try {
    return std::make_unique<EngineImpl>(db, true);
  } catch (...) {
    adapter::CloseHandle(db);
    throw;
  }
}

}  // namespace db
