// (the hook before each change, which Debian's library has, reports the columns an UPDATE changes)
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "platform/db/adapter/state.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <unistd.h>

#include "platform/db/adapter/oraformat.h"
#include "platform/db/adapter/stored_number.h"
#include "platform/db/own_writes.h"
#include "platform/rtl/exceptions.h"

namespace db::adapter {

void RegisterStateFunction(sqlite3* db, HandleState* st, void (*destroy)(void*));  // functions.cpp

Variant ArgumentOf(sqlite3_value* v, ColumnType declared) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return Variant(static_cast<int64_t>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
      if (declared == ColumnType::DateTime) return Variant::fromDateTime(LibraryDate(sqlite3_value_double(v)));
      return Variant(sqlite3_value_double(v));
    case SQLITE_TEXT:
      return Variant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB: {
      std::string_view digits = StoredNumberDigits(sqlite3_value_blob(v), sqlite3_value_bytes(v));
      if (!digits.empty()) return Variant(StoredNumberText(digits));
      return Variant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    }
    default:
      return Variant();
  }
}

void SetResult(sqlite3_context* ctx, const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Null:
      sqlite3_result_null(ctx);
      break;
    case Variant::Type::Boolean:
      sqlite3_result_int(ctx, v.toBool() ? 1 : 0);
      break;
    case Variant::Type::Integer:
      sqlite3_result_int64(ctx, v.toInt());
      break;
    case Variant::Type::Float:
      sqlite3_result_double(ctx, v.toFloat());
      break;
    case Variant::Type::DateTime:
      sqlite3_result_double(ctx, StoredDate(v.toFloat()));
      break;
    case Variant::Type::String: {
      QByteArray u = v.toString().toUtf8();
      if (u.isEmpty())
        sqlite3_result_null(ctx);
      else
        sqlite3_result_text(ctx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
      break;
    }
    case Variant::Type::Blob: {
      QByteArray b = v.toBlob();
      sqlite3_result_blob(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      break;
    }
  }
}

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

ColType ParseDeclType(std::string_view declIn) {
  std::string d = Upper(declIn);
  ColType t;
  if (d.empty()) return t;
  std::string base = d.substr(0, d.find('('));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  int a = 0, b = -1;
  bool hasA = false;
  size_t p = d.find('(');
  if (p != std::string::npos) {
    a = std::atoi(d.c_str() + p + 1);
    hasA = true;
    size_t c = d.find(',', p);
    if (c != std::string::npos) b = std::atoi(d.c_str() + c + 1);
  }
  if (base == "DATE" || base.rfind("TIMESTAMP", 0) == 0) {
    t.type = OraType::Date;
  } else if (base == "NUMBER" || base == "NUMERIC" || base == "DECIMAL") {
    t.type = OraType::Number;
    if (hasA) {
      t.precision = a;
      t.scale = b < 0 ? 0 : b;
    }
  } else if (base == "INTEGER" || base == "INT" || base == "SMALLINT") {
    t = {OraType::Number, 38, 0, 0};
  } else if (base == "FLOAT" || base == "REAL" || base == "DOUBLE PRECISION" || base == "BINARY_DOUBLE" ||
             base == "BINARY_FLOAT") {
    t.type = OraType::Number;
  } else if (base == "VARCHAR2" || base == "VARCHAR" || base == "CHAR" || base == "NVARCHAR2" || base == "NCHAR" ||
             base == "TEXT") {
    t.type = OraType::String;
    t.length = hasA ? a : (base == "CHAR" || base == "NCHAR" ? 1 : 0);
    t.blankPadded = base == "CHAR" || base == "NCHAR";
  } else if (base == "CLOB" || base == "NCLOB" || base == "LONG") {
    t.type = OraType::Clob;
  } else if (base == "BLOB" || base == "RAW" || base == "LONG RAW" || base == "BFILE") {
    t.type = OraType::Blob;
  }
  return t;
}

ColumnInfo ToColumnInfo(const std::string& name, const ColType& t) {
  ColumnInfo c;
  c.name = QString::fromStdString(name);
  switch (t.type) {
    case OraType::Date:
      c.type = ColumnType::DateTime;
      break;
    case OraType::Number:
      c.type = (t.scale == 0 && t.precision > 0) ? ColumnType::Integer : ColumnType::Float;
      c.precision = t.precision;
      c.scale = t.scale;
      break;
    case OraType::String:
      c.type = ColumnType::String;
      c.size = t.length;
      break;
    case OraType::Clob:
      c.type = ColumnType::Memo;
      break;
    case OraType::Blob:
      c.type = ColumnType::Blob;
      break;
    default:
      c.type = ColumnType::Unknown;
  }
  return c;
}

ColType FromColumnInfo(const ColumnInfo& c) {
  switch (c.type) {
    case ColumnType::Integer:
      return {OraType::Number, c.precision > 0 ? c.precision : 38, 0, 0};
    case ColumnType::Float:
      return {OraType::Number, c.precision, c.precision > 0 ? (c.scale < 0 ? 0 : c.scale) : -1, 0};
    case ColumnType::String:
      return {OraType::String, 0, -1, c.size};
    case ColumnType::Memo:
      return {OraType::Clob};
    case ColumnType::Blob:
      return {OraType::Blob};
    case ColumnType::DateTime:
      return {OraType::Date};
    default:
      return {};
  }
}

HandleState::~HandleState() {
  if (sideFd >= 0) close(sideFd);
  if (seqNext) sqlite3_finalize(seqNext);
  if (seqRead) sqlite3_finalize(seqRead);
  if (seqRestore) sqlite3_finalize(seqRestore);
  if (seqBehind) sqlite3_finalize(seqBehind);
  for (auto& [sql, s] : txStatements) sqlite3_finalize(s);
  magic = 0;
}

int HandleState::relaxSync() {
  // (the level cannot change inside a transaction, and a pragma of it takes effect as it is
  // prepared, so these are prepared each time; a build may run with no sync at all)
  if (!wal || !sqlite3_get_autocommit(db)) return 0;
  int level = 0;
  sqlite3_exec(
      db, "PRAGMA synchronous",
      [](void* p, int n, char** v, char**) {
        if (n > 0 && v[0]) *static_cast<int*>(p) = std::atoi(v[0]);
        return 0;
      },
      &level, nullptr);
  if (level <= 1 || sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) return 0;
  return level;
}
void HandleState::restoreSync(int& level) {
  if (level == 0 || !sqlite3_get_autocommit(db)) return;
  sqlite3_exec(db, level == 2 ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr);
  level = 0;
}

int HandleState::settleSchema() {
  if (!schemaBehind) return SQLITE_OK;
  schemaBehind = false;
  if (sqlite3_get_autocommit(db)) return SQLITE_OK;   // gone with its transaction
  long long version = 0;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
    version = sqlite3_column_int64(q, 0);
  sqlite3_finalize(q);
  // every connection, this one too, reads the declarations anew
  int rc = sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(db, ("PRAGMA schema_version = " + std::to_string(version + 1)).c_str(), nullptr, nullptr, nullptr);
  const int reset = sqlite3_exec(db, "PRAGMA writable_schema = RESET", nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? reset : rc;
}

int HandleState::runTx(const std::string& sql) {
  if (schemaBehind && sql == "COMMIT")
    if (const int rc = settleSchema(); rc != SQLITE_OK) return rc;
  if (schemaBehind && sql == "ROLLBACK") schemaBehind = false;   // the declarations go back with it
  sqlite3_stmt*& s = txStatements[sql];
  if (!s) {
    int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(s);
      s = nullptr;
      txStatements.erase(sql);
      return rc;
    }
  }
  int rc = sqlite3_step(s);
  // the error stays readable through the handle after the reset
  sqlite3_reset(s);
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

void HandleState::restoreSequences() {
  if (issued.empty()) return;
  // only a row that a rollback took back is written (reading it first takes no write lock, so a
  // failed statement that never had the lock does not wait for it a second time)
  if (!seqBehind &&
      sqlite3_prepare_v3(db,
                         "SELECT 1 FROM \"__KOLVA_SEQUENCES\" WHERE NAME = ?1 AND "
                         "((INCREMENT > 0 AND VALUE < ?2) OR (INCREMENT < 0 AND VALUE > ?2))",
                         -1, SQLITE_PREPARE_PERSISTENT, &seqBehind, nullptr) != SQLITE_OK)
    return;
  if (!seqRestore &&
      sqlite3_prepare_v3(db,
                         "UPDATE \"__KOLVA_SEQUENCES\" SET VALUE = ?2 WHERE NAME = ?1 AND "
                         "((INCREMENT > 0 AND VALUE < ?2) OR (INCREMENT < 0 AND VALUE > ?2))",
                         -1, SQLITE_PREPARE_PERSISTENT, &seqRestore, nullptr) != SQLITE_OK)
    return;
  for (const auto& [name, value] : issued) {
    sqlite3_bind_text(seqBehind, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(seqBehind, 2, value);
    const bool behind = sqlite3_step(seqBehind) == SQLITE_ROW;
    sqlite3_reset(seqBehind);
    if (!behind) continue;
    sqlite3_bind_text(seqRestore, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(seqRestore, 2, value);
    sqlite3_step(seqRestore);
    sqlite3_reset(seqRestore);
  }
}

namespace {

int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A short pause of a waiting connection: a fraction of a millisecond, a little different for each
// waiter, so that the waiters do not wake together.
void pause(int count) {
  thread_local std::minstd_rand rng(static_cast<unsigned>(steadyNs()) ^ static_cast<unsigned>(getpid()));
  const int base = count < 10 ? 50 : count < 100 ? 200 : 1000;
  std::this_thread::sleep_for(std::chrono::microseconds(base + static_cast<int>(rng() % static_cast<unsigned>(base))));
}

// The byte of the side file that is the turn of the writers, and the one that is held while a new
// database is built (erpdb).
constexpr off_t kTurnByte = 1;

bool lockByte(int fd, off_t byte, bool wait) {
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = byte;
  l.l_len = 1;
  return fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &l) == 0;
}

void unlockByte(int fd, off_t byte) {
  struct flock l {};
  l.l_type = F_UNLCK;
  l.l_whence = SEEK_SET;
  l.l_start = byte;
  l.l_len = 1;
  fcntl(fd, F_OFD_SETLK, &l);
}

// The open work that holds the file (a held transaction: a return wizard open on a desk): its entry,
// a text of at most kWorkSize bytes at kWorkAt of the side file, is the current one only while its
// holder keeps the lock of kWorkByte. The lock goes with its holder's file description, also when
// the process dies, so an entry left behind is never taken for the work holding the file. The
// holder writes the entry before it takes the lock and lets the lock go before it wipes the entry,
// both while it still holds the database's write lock, so no other holder comes in between.
constexpr off_t kWorkByte = 3;
constexpr off_t kWorkAt = 4096;
constexpr size_t kWorkSize = 512;

// SQLite's busy handler: waits in short pauses until the deadline of the wait in progress (or one
// lock timeout from the first call).
int busyWait(void* p, int count) {
  auto* st = static_cast<HandleState*>(p);
  const int64_t now = steadyNs();
  // a wait the engine began (for the turn, then the lock) keeps its deadline; any other wait for a
  // lock begins with count 0
  if (!st->waiting && count == 0) st->busyDeadlineNs = now + int64_t(st->lockTimeoutMs) * 1000000;
  if (now >= (st->waiting ? st->waitDeadlineNs : st->busyDeadlineNs)) return 0;
  pause(count);
  return 1;
}

}  // namespace

// Every row this connection changes: counted, and the table marked with the count.
static void ownWrite(void* p, int, const char*, const char* table, sqlite3_int64) {
  auto* st = static_cast<HandleState*>(p);
  ++st->ownWrites;
  if (!table) return;
  if (st->ownLastEntry && st->ownLastTable == table) {
    *st->ownLastEntry = st->ownWrites;
    return;
  }
  const char* dot = std::strrchr(table, '.');
  std::string name = Upper(dot ? dot + 1 : table);
  uint64_t& entry = st->ownLastWrite[name];
  entry = st->ownWrites;
  st->ownLastTable = table;
  st->ownLastEntry = &entry;
}

// Every row an UPDATE of this connection changes: the columns it gives another value are marked
// with the count the change gets (the update hook counts it just after).
static bool SameValue(sqlite3_value* a, sqlite3_value* b) {
  const int t = sqlite3_value_type(a);
  if (t != sqlite3_value_type(b)) return false;
  switch (t) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT: return sqlite3_value_double(a) == sqlite3_value_double(b);
    default: {
      const void* pa = t == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
      const int na = sqlite3_value_bytes(a);
      const void* pb = t == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
      const int nb = sqlite3_value_bytes(b);
      return na == nb && (na == 0 || std::memcmp(pa, pb, static_cast<size_t>(na)) == 0);
    }
  }
}

static void ownChange(void* p, sqlite3* db, int op, const char*, const char* table, sqlite3_int64, sqlite3_int64) {
  if (op != SQLITE_UPDATE || !table) return;
  auto* st = static_cast<HandleState*>(p);
  HandleState::ChangedColumns* entry = st->ownColumnsEntry;
  if (!entry || st->ownColumnsTable != table) {
    entry = &st->ownColumnWrites[table];
    st->ownColumnsTable = table;
    st->ownColumnsEntry = entry;
  }
  const int n = sqlite3_preupdate_count(db);
  if (entry->at.size() < static_cast<size_t>(n)) entry->at.resize(static_cast<size_t>(n), 0);
  const uint64_t count = st->ownWrites + 1;
  for (int k = 0; k < n; ++k) {
    sqlite3_value *before = nullptr, *after = nullptr;
    if (sqlite3_preupdate_old(db, k, &before) != SQLITE_OK || sqlite3_preupdate_new(db, k, &after) != SQLITE_OK) continue;
    if (!before || !after || !SameValue(before, after)) entry->at[static_cast<size_t>(k)] = count;
  }
}

void HandleState::registerWork(const std::string& text) {
  if (sideFd < 0 || workHeld) return;
  std::string entry = text.substr(0, kWorkSize - 1);
  entry.resize(kWorkSize, '\0');
  if (pwrite(sideFd, entry.data(), kWorkSize, kWorkAt) != static_cast<ssize_t>(kWorkSize)) return;
  workHeld = lockByte(sideFd, kWorkByte, false);
}

void HandleState::clearWork() {
  if (!workHeld) return;
  workHeld = false;
  unlockByte(sideFd, kWorkByte);
  const std::string empty(kWorkSize, '\0');
  if (pwrite(sideFd, empty.data(), kWorkSize, kWorkAt) < 0) return;   // an entry left is one nobody holds
}

std::string OpenWorkOn(int sideFd) {
  if (sideFd < 0) return {};
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = kWorkByte;
  l.l_len = 1;
  if (fcntl(sideFd, F_OFD_GETLK, &l) != 0 || l.l_type == F_UNLCK) return {};
  char entry[kWorkSize];
  const ssize_t n = pread(sideFd, entry, kWorkSize, kWorkAt);
  if (n <= 0) return {};
  return std::string(entry, strnlen(entry, static_cast<size_t>(n)));
}

bool HandleState::takeTurn() {
  if (!waiting) waitDeadlineNs = steadyNs() + int64_t(lockTimeoutMs) * 1000000;
  waiting = true;
  if (sideFd < 0 || turnHeld) return true;
  for (int count = 0;; ++count) {
    if (lockByte(sideFd, kTurnByte, false)) {
      turnHeld = true;
      return true;
    }
    if (steadyNs() >= waitDeadlineNs) return false;
    pause(count);
  }
}

void HandleState::releaseTurn() {
  if (turnHeld) unlockByte(sideFd, kTurnByte);
  turnHeld = false;
  waiting = false;
}

int HandleState::beginImmediate() {
  if (!takeTurn()) {
    releaseTurn();
    return SQLITE_BUSY;
  }
  const int rc = runTx("BEGIN IMMEDIATE");
  releaseTurn();
  return rc;
}

void HandleState::setPending(const std::string& message, int code) {
  pending = true;
  pendingMessage = message;
  pendingCode = code;
}

const std::unordered_map<std::string, ColType>& HandleState::columnsOf(const std::string& table) {
  if (cacheGeneration != generation) {
    cache.clear();
    catalog.clear();
    uncataloged.clear();
    cacheGeneration = generation;
  }
  auto it = catalog.find(table);
  if (it != catalog.end()) return it->second;
  std::unordered_map<std::string, ColType> cols;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT COLUMN_NAME, DATA_TYPE, DATA_PRECISION, DATA_SCALE, DATA_LENGTH FROM "
                         "\"__KOLVA_COLUMNS\" WHERE TABLE_NAME = ?1",
                         -1, &s, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) {
      ColType t;
      std::string ty = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      if (ty == "NUMBER") t.type = OraType::Number;
      else if (ty == "VARCHAR2") t.type = OraType::String;
      else if (ty == "CHAR") t = {OraType::String, 0, -1, 0, true};
      else if (ty == "DATE") t.type = OraType::Date;
      else if (ty == "CLOB") t.type = OraType::Clob;
      else if (ty == "BLOB") t.type = OraType::Blob;
      t.precision = sqlite3_column_int(s, 2);
      t.scale = sqlite3_column_int(s, 3);
      t.length = sqlite3_column_int(s, 4);
      cols[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] = t;
    }
  }
  sqlite3_finalize(s);
  if (!cols.empty()) {
    // a single whole-number key declared INTEGER is the table's row id (older files keep NUMBER(p)
    // and a key index of its own)
    if (sqlite3_prepare_v2(db,
                           "SELECT upper(name) FROM pragma_table_info(?1) WHERE pk = 1 AND upper(type) = 'INTEGER' "
                           "AND (SELECT count(*) FROM pragma_table_info(?1) WHERE pk > 0) = 1",
                           -1, &s, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(s) == SQLITE_ROW)
        if (auto k = cols.find(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))); k != cols.end())
          k->second.rowKey = true;
    }
    sqlite3_finalize(s);
  }
  if (cols.empty()) {
    // a table made without the adapter: its declared types
    uncataloged.insert(table);
    std::string q = "SELECT name, type FROM pragma_table_info(?1)";
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &s, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(s) == SQLITE_ROW) {
        const char* n = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const char* ty = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        cols[Upper(n ? n : "")] = ParseDeclType(ty ? ty : "");
      }
    }
    sqlite3_finalize(s);
  }
  return catalog.emplace(table, std::move(cols)).first->second;
}

std::string HandleState::columnDefault(const std::string& table, const std::string& column) {
  sqlite3_stmt* s = nullptr;
  std::string d = "NULL";
  if (sqlite3_prepare_v2(db, "SELECT dflt_value FROM pragma_table_info(?1) WHERE upper(name) = ?2", -1, &s, nullptr) ==
      SQLITE_OK) {
    sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, column.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL)
      d = "(" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + ")";
  }
  sqlite3_finalize(s);
  return d;
}

bool HandleState::guarded(const std::string& table) {
  sqlite3_stmt* s = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM \"__KOLVA_GUARDED\" WHERE TABLE_NAME = ?1", -1, &s, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    found = sqlite3_step(s) == SQLITE_ROW;
  }
  sqlite3_finalize(s);
  return found;
}

std::vector<std::pair<std::string, ColType>> HandleState::orderedColumns(const std::string& table) {
  const auto& cols = columnsOf(table);
  std::vector<std::pair<std::string, ColType>> out;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT COLUMN_NAME FROM \"__KOLVA_COLUMNS\" WHERE TABLE_NAME = ?1 ORDER BY COLUMN_ID", -1,
                         &s, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::string n = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      auto it = cols.find(n);
      out.push_back({n, it == cols.end() ? ColType{} : it->second});
    }
  }
  sqlite3_finalize(s);
  if (out.empty() && sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1) ORDER BY cid", -1, &s, nullptr) ==
                         SQLITE_OK) {
    sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) {
      const char* n = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      std::string u = Upper(n ? n : "");
      auto it = cols.find(u);
      out.push_back({u, it == cols.end() ? ColType{} : it->second});
    }
    sqlite3_finalize(s);
  }
  return out;
}

bool HandleState::objectExists(const std::string& name) {
  sqlite3_stmt* s = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE name = ?1 AND type IN ('table','view')", -1, &s,
                         nullptr) == SQLITE_OK) {
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    found = sqlite3_step(s) == SQLITE_ROW;
  }
  sqlite3_finalize(s);
  return found;
}

bool HandleState::isTable(const std::string& name) {
  sqlite3_stmt* s = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE name = ?1 AND type = 'table'", -1, &s, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    found = sqlite3_step(s) == SQLITE_ROW;
  }
  sqlite3_finalize(s);
  return found;
}

const FunctionEntry* HandleState::findFunction(const std::string& name, int arity) const {
  auto it = functions.find(name);
  if (it == functions.end()) return nullptr;
  const FunctionEntry* any = nullptr;
  // the newest registration of an arity wins
  for (auto f = it->second.rbegin(); f != it->second.rend(); ++f) {
    if ((*f)->arity == arity) return f->get();
    if ((*f)->arity == -1 && !any) any = f->get();
  }
  return any;
}

void Exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string m = err ? err : "error";
    sqlite3_free(err);
    throw rtl::EDatabaseError(QString::fromStdString(m), 0);
  }
}

void ShadowSessionTables(sqlite3* db) {
  static const char* const kSessionTables[] = {"KOLVA.CLAUSULA_IN"};
  for (const char* table : kSessionTables) {
    std::vector<std::string> ddl;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT type, name, sql FROM main.sqlite_schema WHERE tbl_name = ?1 AND sql IS NOT NULL "
                           "AND NOT EXISTS (SELECT 1 FROM temp.sqlite_schema WHERE name = ?1) ORDER BY type <> 'table'",
                           -1, &s, nullptr) != SQLITE_OK) {
      sqlite3_finalize(s);
      continue;
    }
    sqlite3_bind_text(s, 1, table, -1, SQLITE_STATIC);
    bool sound = true;
    while (sqlite3_step(s) == SQLITE_ROW) {
      const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      std::string name = "\"";
      for (const char* c = reinterpret_cast<const char*>(sqlite3_column_text(s, 1)); *c; ++c) {
        if (*c == '"') name += '"';
        name += *c;
      }
      name += '"';
      std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
      // The file keeps each statement as the engine wrote it: "CREATE TABLE", "CREATE [UNIQUE]
      // INDEX" or "CREATE TRIGGER" and the quoted name. The copy goes into the connection's own
      // temporary schema; its indexes and triggers take names of their own ("...$SESSAO"), since a
      // copy of the file (VACUUM INTO) and the engine's own DROP TRIGGER of the file's triggers
      // look them up by name.
      auto renamed = [&](const std::string& head, const std::string& into) {
        if (sql.rfind(head + name, 0) != 0) return false;
        sql = into + name.substr(0, name.size() - 1) + "$SESSAO\"" + sql.substr(head.size() + name.size());
        return true;
      };
      if (type == "table" && sql.rfind("CREATE TABLE ", 0) == 0) sql.insert(7, "TEMP ");
      else if (type == "index" && (renamed("CREATE INDEX ", "CREATE INDEX temp.") ||
                                   renamed("CREATE UNIQUE INDEX ", "CREATE UNIQUE INDEX temp.")))
        ;
      else if (type == "trigger" && renamed("CREATE TRIGGER ", "CREATE TEMP TRIGGER "))
        ;
      else sound = false;
      ddl.push_back(std::move(sql));
    }
    sqlite3_finalize(s);
    // an object in a form not known here: the file's table is used as it is
    if (ddl.empty() || !sound) continue;
    try {
      for (const auto& sql : ddl) Exec(db, sql);
    } catch (...) {
      // all or nothing: a half-made copy would lose the typing of the values it stores
      sqlite3_exec(db, (std::string("DROP TABLE IF EXISTS temp.\"") + table + "\"").c_str(), nullptr, nullptr, nullptr);
      throw;
    }
  }
}

void EnsureSystemTables(sqlite3* db, int lockTimeoutMs) {
  const char* ddl =
      "CREATE TABLE IF NOT EXISTS \"__KOLVA_COLUMNS\" (TABLE_NAME TEXT NOT NULL, COLUMN_NAME TEXT NOT NULL, "
      "DATA_TYPE TEXT, DATA_PRECISION INTEGER, DATA_SCALE INTEGER, DATA_LENGTH INTEGER, COLUMN_ID INTEGER, "
      "PRIMARY KEY (TABLE_NAME, COLUMN_NAME));"
      "CREATE TABLE IF NOT EXISTS \"__KOLVA_CONSTRAINTS\" (TABLE_NAME TEXT NOT NULL, CONSTRAINT_NAME TEXT NOT NULL, "
      "COLUMNS TEXT NOT NULL, PRIMARY KEY (TABLE_NAME, CONSTRAINT_NAME));"
      "CREATE TABLE IF NOT EXISTS \"__KOLVA_GUARDED\" (TABLE_NAME TEXT PRIMARY KEY);"
      "CREATE TABLE IF NOT EXISTS \"__KOLVA_SEQUENCES\" (NAME TEXT PRIMARY KEY, VALUE INTEGER NOT NULL, "
      "INCREMENT INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS \"KOLVA.DUAL\" (\"DUMMY\" VARCHAR2(1));"
      "INSERT INTO \"KOLVA.DUAL\" SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM \"KOLVA.DUAL\");"
      "INSERT OR IGNORE INTO \"__KOLVA_COLUMNS\" VALUES ('KOLVA.DUAL', 'DUMMY', 'VARCHAR2', 0, -1, 1, 1);"
      // The dictionary views over the catalog: every schema is a user, and so is the session's.
      "CREATE VIEW IF NOT EXISTS \"SYS.ALL_TAB_COLUMNS\" AS SELECT "
      "substr(C.TABLE_NAME, 1, instr(C.TABLE_NAME, '.') - 1) AS OWNER, "
      "substr(C.TABLE_NAME, instr(C.TABLE_NAME, '.') + 1) AS TABLE_NAME, C.COLUMN_NAME AS COLUMN_NAME, "
      "C.DATA_TYPE AS DATA_TYPE, "
      "CASE C.DATA_TYPE WHEN 'VARCHAR2' THEN C.DATA_LENGTH WHEN 'CHAR' THEN C.DATA_LENGTH "
      "WHEN 'NUMBER' THEN 22 WHEN 'DATE' THEN 7 ELSE 4000 END "
      "AS DATA_LENGTH, "
      "CASE WHEN C.DATA_TYPE = 'NUMBER' AND C.DATA_PRECISION > 0 THEN C.DATA_PRECISION END AS DATA_PRECISION, "
      "CASE WHEN C.DATA_TYPE = 'NUMBER' AND C.DATA_PRECISION > 0 THEN C.DATA_SCALE END AS DATA_SCALE, "
      "CASE WHEN P.\"notnull\" THEN 'N' ELSE 'Y' END AS NULLABLE, C.COLUMN_ID AS COLUMN_ID "
      "FROM \"__KOLVA_COLUMNS\" C LEFT JOIN pragma_table_info(C.TABLE_NAME) P ON upper(P.name) = C.COLUMN_NAME "
      "WHERE instr(C.TABLE_NAME, ':') = 0 AND instr(C.TABLE_NAME, '.') > 0;"
      "CREATE VIEW IF NOT EXISTS \"SYS.ALL_USERS\" AS SELECT U.USERNAME AS USERNAME, "
      "CASE WHEN U.USERNAME = __KUSER() THEN __KUID() ELSE 100 + ROW_NUMBER() OVER (ORDER BY U.USERNAME) END AS USER_ID, "
      "NULL AS CREATED FROM (SELECT substr(TABLE_NAME, 1, instr(TABLE_NAME, '.') - 1) AS USERNAME FROM "
      "\"__KOLVA_COLUMNS\" WHERE instr(TABLE_NAME, ':') = 0 AND instr(TABLE_NAME, '.') > 0 UNION SELECT __KUSER()) U "
      "WHERE U.USERNAME <> 'PUBLIC';"
      "INSERT OR IGNORE INTO \"__KOLVA_COLUMNS\" VALUES "
      "('SYS.ALL_TAB_COLUMNS', 'OWNER', 'VARCHAR2', 0, -1, 128, 1), "
      "('SYS.ALL_TAB_COLUMNS', 'TABLE_NAME', 'VARCHAR2', 0, -1, 128, 2), "
      "('SYS.ALL_TAB_COLUMNS', 'COLUMN_NAME', 'VARCHAR2', 0, -1, 128, 3), "
      "('SYS.ALL_TAB_COLUMNS', 'DATA_TYPE', 'VARCHAR2', 0, -1, 128, 4), "
      "('SYS.ALL_TAB_COLUMNS', 'DATA_LENGTH', 'NUMBER', 0, -1, 0, 5), "
      "('SYS.ALL_TAB_COLUMNS', 'DATA_PRECISION', 'NUMBER', 0, -1, 0, 6), "
      "('SYS.ALL_TAB_COLUMNS', 'DATA_SCALE', 'NUMBER', 0, -1, 0, 7), "
      "('SYS.ALL_TAB_COLUMNS', 'NULLABLE', 'VARCHAR2', 0, -1, 1, 8), "
      "('SYS.ALL_TAB_COLUMNS', 'COLUMN_ID', 'NUMBER', 0, -1, 0, 9), "
      "('SYS.ALL_USERS', 'USERNAME', 'VARCHAR2', 0, -1, 128, 1), "
      "('SYS.ALL_USERS', 'USER_ID', 'NUMBER', 0, -1, 0, 2), "
      "('SYS.ALL_USERS', 'CREATED', 'DATE', 0, -1, 0, 3);";
  // What is there already is only read: an opening writes nothing (and waits for no lock) unless
  // the file lacks the adapter's tables.
  sqlite3_stmt* probe = nullptr;
  bool complete = false;
  if (sqlite3_prepare_v2(db,
                         "SELECT (SELECT COUNT(*) FROM sqlite_schema WHERE name IN ('__KOLVA_COLUMNS', "
                         "'__KOLVA_CONSTRAINTS', '__KOLVA_GUARDED', '__KOLVA_SEQUENCES', 'KOLVA.DUAL', "
                         "'SYS.ALL_TAB_COLUMNS', 'SYS.ALL_USERS')) = 7 AND EXISTS (SELECT 1 FROM \"KOLVA.DUAL\") AND "
                         "EXISTS (SELECT 1 FROM \"__KOLVA_COLUMNS\" WHERE TABLE_NAME = 'SYS.ALL_USERS' AND "
                         "COLUMN_NAME = 'CREATED')",
                         -1, &probe, nullptr) == SQLITE_OK &&
      sqlite3_step(probe) == SQLITE_ROW)
    complete = sqlite3_column_int(probe, 0) != 0;
  sqlite3_finalize(probe);
  if (complete) return;
  char* err = nullptr;
  const bool autocommit = sqlite3_get_autocommit(db) != 0;
  if (autocommit && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const OraError env = EnvironmentError(sqlite3_extended_errcode(db), sqlite3_errmsg(db), "", lockTimeoutMs);
    throw rtl::EDatabaseError(QString::fromStdString(env.code ? env.message : std::string(sqlite3_errmsg(db))), env.code);
  }
  int rc = sqlite3_exec(db, ddl, nullptr, nullptr, &err);
  sqlite3_free(err);
  if (!autocommit) return;
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // a refused commit is an error, and no transaction is left open behind it
    const int code = sqlite3_extended_errcode(db);
    const std::string why = sqlite3_errmsg(db);
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    const OraError env = EnvironmentError(code, why, "", lockTimeoutMs);
    throw rtl::EDatabaseError(QString::fromStdString(env.code ? env.message : why), env.code);
  }
}

OraError EnvironmentError(int sqliteCode, const std::string& message, const std::string& target, int lockTimeoutMs, int sideFd) {
  switch (sqliteCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: {
      char waited[32];
      std::snprintf(waited, sizeof waited, "%g", lockTimeoutMs / 1000.0);
      const std::string work = OpenWorkOn(sideFd);
      return {54, "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired (the database is "
                  "locked by another connection" + (work.empty() ? std::string() : ", open work: " + work) + "; waited " +
                      std::string(waited) + " s)"};
    }
    case SQLITE_FULL:
      if (!target.empty())
        return {1653, "ORA-01653: unable to extend table " + target +
                          " (the database file cannot grow: the disk is full or the file size limit reached)"};
      return {1114, "ORA-01114: IO error writing block to file (the disk is full or the file size limit reached)"};
    case SQLITE_READONLY:
      return {16000, "ORA-16000: database or pluggable database open for read-only access"};
    case SQLITE_IOERR:
      return {1114, "ORA-01114: IO error writing block to file (" + message + ")"};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return {1578, "ORA-01578: ORACLE data block corrupted (" + message + ")"};
    case SQLITE_CANTOPEN:
      return {1157, "ORA-01157: cannot identify/lock data file (" + message + ")"};
    case SQLITE_NOMEM:
      return {4030, "ORA-04030: out of process memory"};
    default:
      return {0, {}};
  }
}

int InstallationLockTimeoutMs() {
  QString text = QString::fromUtf8(qgetenv("KOLVA_LOCK_TIMEOUT")).trimmed();
  if (text.isEmpty()) {
    QString file = QString::fromUtf8(qgetenv("KOLVA_SETTINGS"));
    if (file.isEmpty())
      file = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                 .filePath(QStringLiteral("kolva/kolva.ini"));
    if (QFileInfo::exists(file)) text = QSettings(file, QSettings::IniFormat).value(QStringLiteral("lock_timeout")).toString();
  }
  bool ok = false;
  double seconds = text.replace(',', '.').toDouble(&ok);
  if (!ok || seconds < 0 || !std::isfinite(seconds)) return 5000;
  return static_cast<int>(std::min(seconds, 3600.0) * 1000.0 + 0.5);
}

void CloseHandle(sqlite3* db) {
  if (!db) return;
  sqlite3_stmt* s = nullptr;
  HandleState* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT __KOLVA_STATE()", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    st = reinterpret_cast<HandleState*>(static_cast<intptr_t>(sqlite3_column_int64(s, 0)));
  sqlite3_finalize(s);
  if (st && st->magic == HandleState::kMagic) {
    auto steps = std::move(st->closeSteps);
    st->closeSteps.clear();
    for (auto& [fn, data] : steps) fn(db, data);
    // the state's own statements would keep the handle from closing
    for (sqlite3_stmt** p : {&st->seqNext, &st->seqRead, &st->seqRestore, &st->seqBehind}) {
      sqlite3_finalize(*p);
      *p = nullptr;
    }
    for (auto& [sql, stmt] : st->txStatements) sqlite3_finalize(stmt);
    st->txStatements.clear();
  }
  sqlite3_close_v2(db);
}

namespace {
// The states this copy of the code made for the open handles, found without a statement (the
// server's own code asks for the state on every call); a state leaves the table as its connection
// closes.
std::mutex& knownMutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<sqlite3*, HandleState*>& known() {
  static std::unordered_map<sqlite3*, HandleState*> map;
  return map;
}
void remember(sqlite3* db, HandleState* st) {
  std::lock_guard<std::mutex> lock(knownMutex());
  known()[db] = st;
}

// The state a thread found last, for as long as no state of the table was destroyed since (a new
// handle may take the address of one that closed): the same handle is asked for again and again.
std::atomic<uint64_t> statesGone{0};
struct LastFound {
  sqlite3* db = nullptr;
  HandleState* st = nullptr;
  uint64_t gone = 0;
};
thread_local LastFound lastFound;

void destroyState(void* p) {
  auto* st = static_cast<HandleState*>(p);
  {
    std::lock_guard<std::mutex> lock(knownMutex());
    auto it = known().find(st->db);
    if (it != known().end() && it->second == st) known().erase(it);
    statesGone.fetch_add(1, std::memory_order_relaxed);
  }
  delete st;
}
}  // namespace

HandleState* StateOf(sqlite3* db) {
  if (lastFound.db == db && db && lastFound.gone == statesGone.load(std::memory_order_relaxed)) return lastFound.st;
  {
    std::lock_guard<std::mutex> lock(knownMutex());
    auto it = known().find(db);
    if (it != known().end()) {
      lastFound = {db, it->second, statesGone.load(std::memory_order_relaxed)};
      return it->second;
    }
  }
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT __KOLVA_STATE()", -1, &s, nullptr) == SQLITE_OK) {
    HandleState* st = nullptr;
    if (sqlite3_step(s) == SQLITE_ROW) st = reinterpret_cast<HandleState*>(static_cast<intptr_t>(sqlite3_column_int64(s, 0)));
    sqlite3_finalize(s);
    // a state made by the other copy of this code (the host's or a module's) is not kept in this
    // copy's table: its close step empties only the table of the copy that made it
    if (st && st->magic == HandleState::kMagic) return st;
    throw rtl::EDatabaseError(QStringLiteral("The database handle carries a foreign adapter state"), 0);
  }
  sqlite3_finalize(s);
  auto* st = new HandleState;
  st->db = db;
  RegisterStateFunction(db, st, destroyState);
  RegisterBuiltins(db, st);
  RegisterListagg(db, st);
  sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);  // declared references hold, as on the server
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  // a statement waits this long for a database that another connection is writing
  st->lockTimeoutMs = InstallationLockTimeoutMs();
  sqlite3_busy_handler(db, busyWait, st);
  sqlite3_update_hook(db, ownWrite, st);
  sqlite3_preupdate_hook(db, ownChange, st);
  const char* file = sqlite3_db_filename(db, "main");
  // a database in memory (also one made from an image, whose file name is a placeholder) has no file
  sqlite3_vfs* vfs = nullptr;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs);
  const bool memory = !file || !*file || (vfs && vfs->zName && std::strcmp(vfs->zName, "memdb") == 0);
  if (!memory && sqlite3_db_readonly(db, "main") == 0) {
    // Several desks on one file: readers and the one writer do not block each other (write-ahead
    // journal; the mode stays with the file). Another connection in the middle of a transaction on
    // a file still in the old mode keeps it so for now.
    if (sqlite3_get_autocommit(db))
      sqlite3_exec(
          db, "PRAGMA journal_mode = WAL",
          [](void* p, int n, char** v, char**) {
            static_cast<HandleState*>(p)->wal = n > 0 && v[0] && sqlite3_stricmp(v[0], "wal") == 0;
            return 0;
          },
          st, nullptr);
    st->sideFd = open((std::string(file) + "-kolva-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  }
  remember(db, st);
  EnsureSystemTables(db, st->lockTimeoutMs);
  ShadowSessionTables(db);
  return st;
}

}  // namespace db::adapter

namespace db {

uint64_t OwnWriteCount(sqlite3* handle) { return handle ? adapter::StateOf(handle)->ownWrites : 0; }

ColumnOrigins LastOrigins(sqlite3* handle) { return handle ? adapter::StateOf(handle)->lastOrigins : nullptr; }

uint64_t OwnColumnWrite(sqlite3* handle, const std::string& table, const std::string& column) {
  if (!handle) return 0;
  adapter::HandleState* st = adapter::StateOf(handle);
  std::string bare = adapter::Upper(table);
  bare.erase(0, bare.find_first_not_of('"'));
  while (!bare.empty() && bare.back() == '"') bare.pop_back();
  const std::string col = adapter::Upper(column);
  uint64_t at = 0;
  for (auto& [name, entry] : st->ownColumnWrites) {
    // the table as the database names it ("KOLVA_FIN.T"), asked for with or without its schema
    const std::string upperName = adapter::Upper(name);
    const bool same = upperName == bare || (upperName.size() > bare.size() && upperName.compare(upperName.size() - bare.size(), bare.size(), bare) == 0 &&
                                            upperName[upperName.size() - bare.size() - 1] == '.');
    if (!same) continue;
    if (entry.names.empty()) {
      sqlite3_stmt* s = nullptr;
      const std::string sql = "SELECT * FROM \"" + name + "\" LIMIT 0";
      if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &s, nullptr) == SQLITE_OK)
        for (int k = 0; k < sqlite3_column_count(s); ++k) entry.names.push_back(adapter::Upper(sqlite3_column_name(s, k)));
      sqlite3_finalize(s);
    }
    for (size_t k = 0; k < entry.names.size() && k < entry.at.size(); ++k)
      if (entry.names[k] == col) at = std::max(at, entry.at[k]);
  }
  return at;
}

uint64_t OwnLastWrite(sqlite3* handle, const std::string& table) {
  if (!handle) return 0;
  adapter::HandleState* st = adapter::StateOf(handle);
  std::string name = adapter::Upper(table);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name = name.substr(dot + 1);
  name.erase(0, name.find_first_not_of('"'));
  while (!name.empty() && name.back() == '"') name.pop_back();
  auto it = st->ownLastWrite.find(name);
  return it == st->ownLastWrite.end() ? 0 : it->second;
}

}  // namespace db
