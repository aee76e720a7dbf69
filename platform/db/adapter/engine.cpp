// The engine: runs adapted statements on the handle with Oracle's transaction behaviour
// (statement-level atomicity, DDL that commits first) and reports errors in Oracle's words.
#include "platform/db/engine.h"

#include <sqlite3.h>

#include <cstring>
#include <unordered_map>

#include "platform/db/adapter/plsql.h"
#include "platform/db/adapter/state.h"
#include "platform/db/adapter/translate.h"
#include "platform/db/server.h"
#include "platform/rtl/exceptions.h"

namespace db {

namespace {

using adapter::HandleState;
using adapter::Translation;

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
  if (msg.find("database is locked") != std::string::npos)
    raise(54, "resource busy and acquire with NOWAIT specified or timeout expired");
  if (msg.find("interrupted") != std::string::npos) raise(1013, "user requested cancel of current operation");
  raise(604, "error occurred at recursive SQL level 1: " + msg);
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
    for (auto& [k, s] : stmts_) sqlite3_finalize(s);
    if (owns_) sqlite3_close_v2(db_);
  }

  ResultSet execute(const QString& sql, const std::vector<BoundParam>& params) override {
    if (adapter::IsAnonymousBlock(sql)) return runBlock(sql, params);
    return run(sql.toStdString(), params);
  }

  ResultSet runStatement(const QString& oracleSql, const std::vector<BoundParam>& binds) override {
    return run(oracleSql.toStdString(), binds);
  }

  ResultSet callProcedure(const QString& name, const std::vector<BoundParam>& params) override {
    const adapter::ProcedureEntry* p = findProcedure(name);
    if (!p) throw rtl::EDatabaseError("PLS-00201: identifier '" + name.toUpper() + "' must be declared", 201);
    std::vector<Variant> args;
    for (const auto& b : params) args.push_back(b.value);
    Savepoint sp(this);
    invoke(*p, args);
    sp.release();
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

  void startTransaction() override {
    if (inTransaction()) throw rtl::EDatabaseError(QStringLiteral("A transaction is already active"), 0);
    exec("BEGIN");
  }
  void commit() override {
    if (st_->blockDepth > 0) {
      // COMMIT inside a block: everything so far is made permanent; the block goes on in a new one
      if (!sqlite3_get_autocommit(db_)) exec("COMMIT");
      exec("SAVEPOINT " + blockSavepoint());
      return;
    }
    if (!sqlite3_get_autocommit(db_)) exec("COMMIT");
  }
  void rollback() override {
    if (st_->blockDepth > 0) {
      if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
      exec("SAVEPOINT " + blockSavepoint());
      return;
    }
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
  }
  bool inTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }
  sqlite3* handle() const override { return db_; }

 private:
  sqlite3* db_;
  bool owns_;
  HandleState* st_;
  std::unordered_map<std::string, sqlite3_stmt*> stmts_;

  std::string blockSavepoint() const { return "KOLVA_BLK" + std::to_string(st_->blockDepth); }

  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string m = err ? err : "error";
      sqlite3_free(err);
      raiseSqlite(st_, m, 0);
    }
  }

  // Statement-level atomicity: a savepoint around each statement, rolled back on failure.
  struct Savepoint {
    EngineImpl* e;
    std::string name;
    bool open = true;
    explicit Savepoint(EngineImpl* eng) : e(eng) {
      name = "KOLVA_SP" + std::to_string(++e->st_->savepointDepth);
      if (sqlite3_exec(e->db_, ("SAVEPOINT " + name).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        --e->st_->savepointDepth;
        open = false;
        raiseSqlite(e->st_, sqlite3_errmsg(e->db_), 0);
      }
    }
    void release() {
      if (!open) return;
      open = false;
      --e->st_->savepointDepth;
      if (sqlite3_exec(e->db_, ("RELEASE " + name).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        raiseSqlite(e->st_, sqlite3_errmsg(e->db_), 0);
    }
    ~Savepoint() {
      if (!open) return;
      --e->st_->savepointDepth;
      sqlite3_exec(e->db_, ("ROLLBACK TO " + name).c_str(), nullptr, nullptr, nullptr);
      sqlite3_exec(e->db_, ("RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
    }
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
    ++st_->blockDepth;
    std::string name = blockSavepoint();
    if (sqlite3_exec(db_, ("SAVEPOINT " + name).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      --st_->blockDepth;
      raiseSqlite(st_, sqlite3_errmsg(db_), 0);
    }
    try {
      ResultSet rs = adapter::RunAnonymousBlock(*this, sql, params);
      sqlite3_exec(db_, ("RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
      --st_->blockDepth;
      return rs;
    } catch (...) {
      sqlite3_exec(db_, ("ROLLBACK TO " + name).c_str(), nullptr, nullptr, nullptr);
      sqlite3_exec(db_, ("RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
      --st_->blockDepth;
      throw;
    }
  }

  sqlite3_stmt* prepare(const std::string& sql, char dml) {
    auto it = stmts_.find(sql);
    if (it != stmts_.end() && !sqlite3_stmt_busy(it->second)) {
      sqlite3_reset(it->second);
      sqlite3_clear_bindings(it->second);
      return it->second;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
        SQLITE_OK) {
      std::string m = sqlite3_errmsg(db_);
      sqlite3_finalize(s);
      raiseSqlite(st_, m, dml);
    }
    if (it == stmts_.end()) {
      if (stmts_.size() > 200) {
        for (auto& [k, v] : stmts_)
          if (!sqlite3_stmt_busy(v)) sqlite3_finalize(v);
        stmts_.clear();
      }
      stmts_.emplace(sql, s);
      return s;
    }
    return s;  // the cached one is busy (a nested call): a private statement, finalized by the caller
  }
  void done(sqlite3_stmt* s) {
    for (auto& [k, v] : stmts_)
      if (v == s) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return;
      }
    sqlite3_finalize(s);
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

  void bindValue(sqlite3_stmt* s, int idx, const Variant& v) {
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
      case Variant::Type::DateTime:
        sqlite3_bind_double(s, idx, v.toFloat());
        break;
      case Variant::Type::String: {
        QByteArray u = v.toString().toUtf8();
        if (u.isEmpty())
          sqlite3_bind_null(s, idx);
        else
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

  ResultSet run(const std::string& sql, const std::vector<BoundParam>& params) {
    st_->pending = false;
    // binds are typed by their values: the dates among them are part of the statement's meaning
    std::string dateBinds;
    for (const auto& p : params) {
      if (p.value.type() != Variant::Type::DateTime) continue;
      if (dateBinds.empty()) dateBinds.push_back(',');
      QString n = p.name.startsWith(':') ? p.name.mid(1) : p.name;
      dateBinds += adapter::Upper(n.toStdString());
      dateBinds.push_back(',');
    }
    auto tr = adapter::Translate(st_, sql, dateBinds);
    ResultSet rs;
    switch (tr->kind) {
      case Translation::Kind::Nothing:
      case Translation::Kind::SetRole:
        return rs;
      case Translation::Kind::Commit:
        commit();
        return rs;
      case Translation::Kind::Rollback:
        rollback();
        return rs;
      case Translation::Kind::AlterSession:
        alterSession(*tr);
        return rs;
      case Translation::Kind::Ddl:
        runDdl(*tr);
        return rs;
      default:
        break;
    }
    Savepoint sp(this);
    sqlite3_stmt* s = prepare(tr->sql[0], tr->dml);
    struct Guard {
      EngineImpl* e;
      sqlite3_stmt* s;
      ~Guard() { e->done(s); }
    } guard{this, s};
    for (size_t k = 0; k < tr->binds.size(); ++k) {
      const BoundParam* p = findParam(params, tr->binds[k]);
      if (!p) raise(1008, "not all variables bound (:" + tr->binds[k] + ")");
      bindValue(s, static_cast<int>(k + 1), p->value);
    }
    int n = sqlite3_column_count(s);
    std::vector<adapter::ColType> types(static_cast<size_t>(n));
    std::vector<bool> known(static_cast<size_t>(n), false);
    for (int c = 0; c < n; ++c) {
      std::string name = sqlite3_column_name(s, c) ? sqlite3_column_name(s, c) : "";
      adapter::ColType t;
      for (size_t k = 0; k < tr->itemTypes.size(); ++k)
        if (tr->itemTypes[k].first == name) {
          t = tr->itemTypes[k].second;
          int b = k < tr->itemBinds.size() ? tr->itemBinds[k] : -1;
          if (t.type == adapter::OraType::Unknown && b >= 0) {
            // SELECT :X: typed by the value bound
            const BoundParam* p = findParam(params, tr->binds[static_cast<size_t>(b)]);
            if (p && p->value.type() == Variant::Type::DateTime) t.type = adapter::OraType::Date;
            if (p && p->value.type() == Variant::Type::String) t.type = adapter::OraType::String;
          }
          break;
        }
      if (t.type == adapter::OraType::Unknown) {
        const char* decl = sqlite3_column_decltype(s, c);
        if (decl) t = adapter::ParseDeclType(decl);
      }
      types[c] = t;
      known[c] = t.type != adapter::OraType::Unknown;
      rs.columns.push_back(adapter::ToColumnInfo(name, t));
    }
    std::vector<int> seen(static_cast<size_t>(n), SQLITE_NULL);
    for (;;) {
      int rc = sqlite3_step(s);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) raiseSqlite(st_, sqlite3_errmsg(db_), tr->dml);
      std::vector<Variant> row;
      row.reserve(static_cast<size_t>(n));
      for (int c = 0; c < n; ++c) {
        int vt = sqlite3_column_type(s, c);
        if (vt != SQLITE_NULL) {
          if (seen[c] == SQLITE_NULL || (seen[c] == SQLITE_INTEGER && vt == SQLITE_FLOAT)) seen[c] = vt;
        }
        row.push_back(value(s, c, vt, types[c]));
      }
      rs.rows.push_back(std::move(row));
    }
    if (n == 0 || tr->dml) rs.rowsAffected = sqlite3_changes(db_);
    // columns that neither the statement nor the catalog typed: by their values
    for (int c = 0; c < n; ++c) {
      if (known[c]) continue;
      // a column of NULLs only is text, as the driver reports it
      adapter::ColType t = seen[c] == SQLITE_NULL ? adapter::ColType{adapter::OraType::String} : typeFromValue(seen[c]);
      rs.columns[c] = adapter::ToColumnInfo(rs.columns[c].name.toStdString(), t);
      if (t.type == adapter::OraType::Number && t.scale != 0)
        for (auto& row : rs.rows)
          if (row[c].type() == Variant::Type::Integer) row[c] = Variant(static_cast<double>(row[c].toInt()));
    }
    sp.release();
    return rs;
  }

  static Variant value(sqlite3_stmt* s, int c, int vt, const adapter::ColType& t) {
    switch (vt) {
      case SQLITE_NULL:
        return Variant();
      case SQLITE_INTEGER: {
        int64_t i = sqlite3_column_int64(s, c);
        if (t.type == adapter::OraType::Date) return Variant::fromDateTime(static_cast<double>(i));
        if (t.type == adapter::OraType::Number && !(t.scale == 0 && t.precision > 0))
          return Variant(static_cast<double>(i));
        return Variant(static_cast<int64_t>(i));
      }
      case SQLITE_FLOAT: {
        double d = sqlite3_column_double(s, c);
        if (t.type == adapter::OraType::Date) return Variant::fromDateTime(d);
        return Variant(d);
      }
      case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(s, c);
        return Variant(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(s, c)));
      }
      default: {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        if (t.type == adapter::OraType::Blob) return Variant(QByteArray(p, sqlite3_column_bytes(s, c)));
        return Variant(QString::fromUtf8(p, sqlite3_column_bytes(s, c)));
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

  void runDdl(const Translation& tr) {
    if (st_->blockDepth > 0) {
      // DDL inside a block: commit what came before, as Oracle does
      if (!sqlite3_get_autocommit(db_)) exec("COMMIT");
      exec("SAVEPOINT " + blockSavepoint());
    } else if (!sqlite3_get_autocommit(db_)) {
      exec("COMMIT");
    }
    Savepoint sp(this);
    for (const auto& s : tr.sql) {
      char* err = nullptr;
      if (sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : "error";
        sqlite3_free(err);
        if (m.rfind("no such table", 0) == 0 && s.rfind("DROP", 0) == 0) raise(942, "table or view does not exist (" + tr.target + ")");
        if (m.rfind("no such view", 0) == 0) raise(942, "table or view does not exist (" + tr.target + ")");
        raiseSqlite(st_, m, 0);
      }
      if (tr.dml == 'S' && sqlite3_changes(db_) == 0) raise(2289, "sequence does not exist (" + tr.target + ")");
    }
    sp.release();
    if (tr.bumpsSchema) st_->invalidate();
    if (st_->blockDepth > 0) {
      exec("RELEASE " + blockSavepoint());
      exec("SAVEPOINT " + blockSavepoint());
    }
  }
};

}  // namespace

std::unique_ptr<Engine> AttachEngine(sqlite3* handle) {
  if (!handle) throw rtl::EDatabaseError(QStringLiteral("No database handle to attach to"), 0);
  return std::make_unique<EngineImpl>(handle, false);
}

std::unique_ptr<Engine> OpenEngine(const QString& path) {
  sqlite3* db = nullptr;
  QByteArray p = path.toUtf8();
  int rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
  if (rc != SQLITE_OK) {
    QString m = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    sqlite3_close_v2(db);
    throw rtl::EDatabaseError("ORA-12154: TNS:could not resolve the connect identifier specified (" + path + ": " + m + ")",
                              12154);
  }
  return std::make_unique<EngineImpl>(db, true);
}

}  // namespace db
