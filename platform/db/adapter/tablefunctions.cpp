// Table functions: server functions that return rows, read as TABLE(f(...)) in a FROM clause. Each
// one is an eponymous virtual table named as the function ("KOLVA_VEN.PKG_X.F"); its columns are
// the result columns, followed by one hidden column per parameter. The translation writes
// "KOLVA_VEN.PKG_X.F"(a, b) with every parameter given, so SQLite hands the arguments to xFilter
// as equality constraints on the hidden columns.
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/adapter/state.h"
#include "platform/rtl/exceptions.h"

namespace db::adapter {

namespace {

// Writes a column type as the declaration text for the virtual table. A negative scale counts as 0
// here, so precision 15 with scale -1 gives "NUMBER(15,0)", while precision 0 gives plain
// "NUMBER". An unknown type gives an empty string, and connect then declares the column without a
// type.
std::string declOf(const ColType& t) {
  switch (t.type) {
    case OraType::Number:
      if (t.precision > 0)
        return "NUMBER(" + std::to_string(t.precision) + "," + std::to_string(t.scale < 0 ? 0 : t.scale) + ")";
      return "NUMBER";
    case OraType::String:
      return t.length > 0 ? "VARCHAR2(" + std::to_string(t.length) + ")" : "VARCHAR2";
    case OraType::Date:
      return "DATE";
    case OraType::Clob:
      return "CLOB";
    case OraType::Blob:
      return "BLOB";
    default:
      return "";
  }
}

// Doubles each quote inside the name, so a"b becomes "a""b" and any column name stays one
// identifier in the declaration.
std::string quoted(const std::string& id) {
  std::string s = "\"";
  for (char c : id) {
    if (c == '"') s.push_back('"');
    s.push_back(c);
  }
  return s + "\"";
}

using Entries = std::vector<std::unique_ptr<TableFunctionEntry>>;

// The module's data is the function's list of registrations: the newest one runs.
struct Table {
  // `base` must stay the first member: SQLite keeps only a pointer to it, and the callbacks cast
  // that pointer back to the whole struct.
  sqlite3_vtab base{};
  const Entries* entries = nullptr;
  // Looked up at each use instead of being kept, so a table already connected runs a function
  // registered again later. The list must not be empty.
  TableFunctionEntry* entry() const { return entries->back().get(); }
};

// One scan of the function: the arguments of the latest xFilter call, all the rows it returned and
// the position among them. `base` comes first for the same cast as in Table.
struct Cursor {
  sqlite3_vtab_cursor base{};
  std::vector<Variant> args;
  std::vector<std::vector<Variant>> rows;
  size_t row = 0;
};

int connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char** err) {
  auto* list = static_cast<const Entries*>(aux);
  TableFunctionEntry* e = list->back().get();
  std::string ddl = "CREATE TABLE x(";
  for (size_t k = 0; k < e->columns.size(); ++k) {
    std::string d = declOf(e->columns[k].second);
    ddl += (k ? ", " : "") + quoted(e->columns[k].first) + (d.empty() ? "" : " " + d);
  }
  // The parameters follow the result columns, and SQLite matches call arguments to hidden columns
  // from left to right. With columns A and B and two parameters the text is x("A" .., "B" ..,
  // "__ARG1" HIDDEN, "__ARG2" HIDDEN). Without result columns the first parameter takes no leading
  // comma.
  for (size_t k = 0; k < e->params.size(); ++k)
    ddl += (e->columns.empty() && k == 0 ? "" : ", ") + quoted("__ARG" + std::to_string(k + 1)) + " HIDDEN";
  ddl += ")";
  int rc = sqlite3_declare_vtab(db, ddl.c_str());
  if (rc != SQLITE_OK) {
    *err = sqlite3_mprintf("cannot declare the table function %s", e->name.c_str());
    return rc;
  }
  auto* t = new Table;
  t->entries = list;
  *out = &t->base;
  return SQLITE_OK;
}

// Frees only the Table; the list of registrations belongs to the HandleState and outlives it.
int disconnect(sqlite3_vtab* v) {
  delete reinterpret_cast<Table*>(v);
  return SQLITE_OK;
}

// Every parameter must come as an equality on its hidden column; the arguments go to xFilter in
// the parameters' order.
int bestIndex(sqlite3_vtab* v, sqlite3_index_info* info) {
  auto* t = reinterpret_cast<Table*>(v);
  const int first = static_cast<int>(t->entry()->columns.size());
  const int count = static_cast<int>(t->entry()->params.size());
  // Which constraint supplies each parameter, -1 while none does. With two result columns and two
  // parameters, `first` is 2, so constraints on columns 2 and 3 fill places 0 and 1.
  std::vector<int> at(static_cast<size_t>(count), -1);
  for (int k = 0; k < info->nConstraint; ++k) {
    const auto& c = info->aConstraint[k];
    int p = c.iColumn - first;
    if (p < 0 || p >= count) continue;
    if (c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    if (!c.usable) return SQLITE_CONSTRAINT;  // another order of the join gives the arguments
    at[static_cast<size_t>(p)] = k;
  }
  for (int p = 0; p < count; ++p) {
    // No constraint at all names this parameter, so no join order can help and the statement
    // fails. An unusable constraint, above, rejects only the plan being tried.
    if (at[static_cast<size_t>(p)] < 0) {
      t->base.zErrMsg = sqlite3_mprintf("PLS-00306: wrong number or types of arguments in call to '%s'",
                                        t->entry()->name.c_str());
      return SQLITE_ERROR;
    }
    auto& u = info->aConstraintUsage[at[static_cast<size_t>(p)]];
    // argvIndex counts from 1, so parameter 0 arrives in filter as argv[0].
    u.argvIndex = p + 1;
    // The function has already consumed the argument, so SQLite need not compare the hidden column
    // with it again.
    u.omit = 1;
  }
  info->estimatedCost = 10;
  info->estimatedRows = 10;
  return SQLITE_OK;
}

int openCursor(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
  auto* c = new Cursor;
  *out = &c->base;
  return SQLITE_OK;
}

int closeCursor(sqlite3_vtab_cursor* c) {
  delete reinterpret_cast<Cursor*>(c);
  return SQLITE_OK;
}

// Runs the function once and keeps its whole result; next, eof and column then only walk through
// it. SQLite may call this again on the same cursor, for instance for each outer row of a join, so
// everything from the previous run is cleared first.
int filter(sqlite3_vtab_cursor* cur, int, const char*, int argc, sqlite3_value** argv) {
  auto* c = reinterpret_cast<Cursor*>(cur);
  auto* t = reinterpret_cast<Table*>(cur->pVtab);
  TableFunctionEntry* e = t->entry();
  c->args.clear();
  c->rows.clear();
  c->row = 0;
  for (int k = 0; k < argc; ++k)
    c->args.push_back(ArgumentOf(argv[k], k < static_cast<int>(e->params.size()) ? e->params[static_cast<size_t>(k)].type : ColumnType::Unknown));
  try {
    c->rows = e->fn(e->state->db, c->args);
  } catch (const rtl::EDatabaseError& ex) {
    // SQLite passes on only a result code and a text, so the Oracle code and message are also left
    // pending in the state for the engine to raise again.
    e->state->setPending(ex.message().toStdString(), ex.oraCode());
    // SQLite releases zErrMsg with sqlite3_free, so the text has to come from sqlite3_mprintf, and
    // an earlier one is freed before it is replaced.
    sqlite3_free(t->base.zErrMsg);
    t->base.zErrMsg = sqlite3_mprintf("%s", ex.what());
    return SQLITE_ERROR;
  } catch (const std::exception& ex) {
    e->state->setPending(ex.what(), 0);
    sqlite3_free(t->base.zErrMsg);
    t->base.zErrMsg = sqlite3_mprintf("%s", ex.what());
    return SQLITE_ERROR;
  }
  // Each row's width is checked here because column indexes into the row without a check of its
  // own.
  for (const auto& r : c->rows)
    if (r.size() != e->columns.size()) {
      std::string m = "ORA-06553: PLS-382: the rows of " + e->name + " do not have its " +
                      std::to_string(e->columns.size()) + " columns";
      e->state->setPending(m, 6553);
      sqlite3_free(t->base.zErrMsg);
      t->base.zErrMsg = sqlite3_mprintf("%s", m.c_str());
      return SQLITE_ERROR;
    }
  return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* cur) {
  ++reinterpret_cast<Cursor*>(cur)->row;
  return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* cur) {
  auto* c = reinterpret_cast<Cursor*>(cur);
  // An empty result is at its end at once, before any call of next.
  return c->row >= c->rows.size();
}

int column(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int i) {
  auto* c = reinterpret_cast<Cursor*>(cur);
  auto* t = reinterpret_cast<Table*>(cur->pVtab);
  // Indexes below `cols` are result columns; those after them are the hidden parameters, which
  // give back the arguments of this scan. With two result columns, index 3 reads args[1].
  size_t cols = t->entry()->columns.size();
  size_t k = static_cast<size_t>(i);
  if (k < cols)
    SetResult(ctx, c->rows[c->row][k]);
  else if (k - cols < c->args.size())
    SetResult(ctx, c->args[k - cols]);
  else
    sqlite3_result_null(ctx);
  return SQLITE_OK;
}

// The row's place in the current result, counted from 1; it identifies a row only within one run
// of the function.
int rowid(sqlite3_vtab_cursor* cur, sqlite_int64* out) {
  *out = static_cast<sqlite_int64>(reinterpret_cast<Cursor*>(cur)->row + 1);
  return SQLITE_OK;
}

sqlite3_module makeModule() {
  // Callbacks not set below stay null; without xUpdate the table is read-only.
  sqlite3_module m{};
  m.xConnect = connect;  // no xCreate: eponymous only, the table exists by its name alone
  m.xBestIndex = bestIndex;
  m.xDisconnect = disconnect;
  m.xOpen = openCursor;
  m.xClose = closeCursor;
  m.xFilter = filter;
  m.xNext = next;
  m.xEof = eof;
  m.xColumn = column;
  m.xRowid = rowid;
  return m;
}

const sqlite3_module kModule = makeModule();

}  // namespace

// The first registration of a name creates the module, and later ones only add to its list. Throws
// when the new shape does not fit the old one or SQLite refuses the module.
void RegisterTableFunction(HandleState* st, std::unique_ptr<TableFunctionEntry> entry) {
  auto& list = st->tableFunctions[entry->name];
  if (!list.empty()) {
    // the module and its declared columns stay; only the function and its defaults change
    const auto& old = *list.back();
    bool same = old.params.size() == entry->params.size() && old.columns.size() == entry->columns.size();
    // Column names and types must match in order, since connected tables keep their declaration.
    // Parameters are compared by count alone.
    for (size_t k = 0; same && k < old.columns.size(); ++k)
      same = old.columns[k].first == entry->columns[k].first && old.columns[k].second.type == entry->columns[k].second.type;
    if (!same)
      throw rtl::EDatabaseError(QString::fromStdString("The table function " + entry->name +
                                                       " is already registered with other columns or parameters"),
                                0);
    list.push_back(std::move(entry));
    return;
  }
  // Copied first, because `entry` is empty after the move.
  std::string name = entry->name;
  list.push_back(std::move(entry));
  // The module keeps the address of `list`. An unordered_map does not move its elements when it
  // grows, so the address holds while the name stays in the map. No destructor is passed, as the
  // state owns the list.
  if (sqlite3_create_module_v2(st->db, name.c_str(), &kModule, &list, nullptr) != SQLITE_OK) {
    std::string m = sqlite3_errmsg(st->db);
    // Takes the name out again, so a later attempt starts as a first registration and does not
    // skip creating the module.
    st->tableFunctions.erase(name);
    throw rtl::EDatabaseError(QString::fromStdString("Cannot register the table function " + name + ": " + m), 0);
  }
}

}  // namespace db::adapter
