#pragma once
// What the adapter keeps for one sqlite3 handle: the "server" (functions, procedures, session,
// clock, language settings), the translation cache and the column catalog. It hangs on the handle
// itself (as the user data of the hidden function __KOLVA_STATE), so that every copy of this code in
// the process that works on the handle finds the same state.
#include <sqlite3.h>

#include "platform/db/origins.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/db/adapter/oraformat.h"
#include "platform/db/server.h"

namespace db::adapter {

// Oracle type of a column or an expression, as far as the adapter knows it.
enum class OraType : uint8_t { Unknown, Number, String, Date, Clob, Blob };

struct ColType {
  OraType type = OraType::Unknown;
  int precision = 0, scale = -1, length = 0;
  bool blankPadded = false;  // CHAR(n): kept padded with blanks to n characters
  // the table's whole-number key kept as SQLite's row id (INTEGER PRIMARY KEY), which would give a
  // NULL a fresh number: its store step refuses NULL instead
  bool rowKey = false;
};

// Parses a declared type ("NUMBER(15,2)", "VARCHAR2(30)", "DATE").
ColType ParseDeclType(std::string_view decl);
ColumnInfo ToColumnInfo(const std::string& name, const ColType& t);

struct HandleState;

struct FunctionEntry {
  std::string name;  // upper-case, qualified ("KOLVA.PKG_KOLVA.GET_EMPRESA")
  int arity = -1;
  ColumnType resultType = ColumnType::Unknown;
  std::vector<server::ProcParam> params;  // when registered with named parameters
  bool named = false;
  server::Function fn;
  HandleState* state = nullptr;
};

// A table function (read as TABLE(f(...)) in FROM): an eponymous virtual table of that name whose
// hidden columns after the result columns are the parameters (tablefunctions.cpp).
struct TableFunctionEntry {
  std::string name;
  std::vector<server::ProcParam> params;
  std::vector<std::pair<std::string, ColType>> columns;
  server::TableFunction fn;
  HandleState* state = nullptr;
};

struct ProcedureEntry {
  std::string name;
  std::vector<server::ProcParam> params;
  server::Procedure fn;
};

// One adapted statement.
struct Translation {
  enum class Kind { Query, Dml, Ddl, Commit, Rollback, Savepoint, RollbackTo, Nothing, AlterSession, SetRole };
  Kind kind = Kind::Query;
  std::vector<std::string> sql;                 // the SQLite statements (several for some DDL)
  std::vector<std::string> binds;               // distinct bind names; ?1.. in this order
  std::vector<std::pair<std::string, ColType>> itemTypes;  // select items by result name
  std::vector<int> itemBinds;                   // per item: the bind (0-based) it is, or -1
  std::string target;                           // DML: the table written; DDL: the object; a savepoint's name
  char dml = 0;                                 // 'I', 'U', 'D'
  bool bumpsSchema = false;                     // DDL that changes the catalog
  // SELECT ... FOR UPDATE: the rows read are the ones the transaction goes on to write, so the
  // statement takes the write lock (begins the deferred transaction) before it reads
  bool forUpdate = false;
  std::string sessionKey, sessionValue;         // ALTER SESSION SET key = value
  // ALTER TABLE ADD CONSTRAINT .. FOREIGN KEY: the clause added to the table's declaration, its
  // columns and the parent's (empty: the parent's primary key), and whether the rows already there
  // are checked first (not with NOVALIDATE)
  struct Reference {
    std::string name, clause, parent;
    std::vector<std::string> columns, parentColumns;
    bool validate = true;
  };
  std::shared_ptr<Reference> reference;
  // ALTER TABLE ADD (...) of plain columns (a type and at most a literal DEFAULT): their definitions,
  // written into the table's declaration at once (SQLite's own ADD COLUMN reads the whole schema
  // again for each column); `addColumnSql` is the same as one ADD COLUMN per column, for a table
  // whose declaration cannot take them so. The rest of the DDL (catalog, store triggers) is `sql`.
  std::vector<std::string> addColumns, addColumnSql;
  // INSERT ... VALUES (:A) and UPDATE ... SET C = :A write a bind straight into a column through the
  // column's store step. `direct` is the same statement with those binds bare, and `bindStores` what
  // each such bind is written into: when every value bound is one that its step gives back as it came
  // (a number that fits, a date, a text short enough), the engine runs `direct`, which stores the
  // same; otherwise it runs sql[0]. Empty when the statement writes no bind so.
  struct BindStore {
    int bind = 0;   // 0-based, as in `binds`
    ColType type;
  };
  std::string direct;
  std::vector<BindStore> bindStores;
};

struct HandleState {
  static constexpr uint64_t kMagic = 0x4b4f4c5641444231ull;  // "KOLVADB1"
  uint64_t magic = kMagic;
  sqlite3* db = nullptr;

  std::unordered_map<std::string, std::vector<std::unique_ptr<FunctionEntry>>> functions;
  std::unordered_map<std::string, std::unique_ptr<ProcedureEntry>> procedures;
  // by name; replaced entries stay alive (a prepared statement may still read them), the last one holds
  std::unordered_map<std::string, std::vector<std::unique_ptr<TableFunctionEntry>>> tableFunctions;

  std::string user = "KOLVA";
  // Database links by name ("MASTER"): the user the link connects as (KOLVA when not set), and the
  // links that fail with ORA-02019 (a test switch)
  std::unordered_map<std::string, std::string> linkUsers;
  std::unordered_set<std::string> brokenLinks;
  std::string linkUser(const std::string& link) const {
    auto it = linkUsers.find(link);
    return it == linkUsers.end() ? std::string("KOLVA") : it->second;
  }
  long long uid = 1;
  double clockOffset = 0;
  Nls nls;

  uint64_t generation = 1;  // bumped by DDL and registrations: the translation cache follows it
  uint64_t cacheGeneration = 0;
  std::unordered_map<std::string, std::shared_ptr<const Translation>> cache;
  std::unordered_map<std::string, std::unordered_map<std::string, ColType>> catalog;  // table -> column -> type
  std::unordered_set<std::string> uncataloged;  // tables of the catalog cache made without the adapter
  std::unordered_map<std::string, int64_t> currval;

  // An error raised by server code inside an SQLite callback, re-raised by the engine.
  bool pending = false;
  std::string pendingMessage;
  int pendingCode = 0;

  // VARCHAR2(n)/CHAR(n): a longer text is ORA-12899 (the store triggers ask this at run time)
  bool checkTextLength = true;

  int savepointDepth = 0;
  int blockDepth = 0;
  // The savepoint that began the open transaction ("" when the transaction began otherwise); a
  // rollback of the whole transaction goes back to it, so that what must survive the rollback (the
  // sequences' values) is written again before the write lock is let go.
  std::string txRoot;
  // The caller's transaction ended under it (a full disk, an I/O error): every statement is refused
  // with ORA-02091 until the caller ends it (rollback, or a commit that reports the loss), so that
  // nothing of the rest of its work commits on its own.
  bool txLost = false;
  // Counts the transaction ends the code asked for (COMMIT, ROLLBACK, also inside a block), so that a
  // transaction a block committed is not taken for one the database ended.
  uint64_t txEnds = 0;
  // DDL runs inside the open transaction instead of committing before and after (a script run as
  // one transaction: db::server::RunScriptAtomically).
  bool ddlInTransaction = false;
  // References added to existing tables in the open transaction (such a script adds dozens, one
  // after another) whose declarations this connection has not read again yet: the schema's version
  // moves on once, before the next statement that is not one more such reference and before the
  // commit (settleSchema), instead of after each, which made the connection read the whole schema
  // again each time. The connection's own copy of the schema lacks only those references meanwhile,
  // and no other connection sees the declarations before the commit.
  bool schemaBehind = false;
  int settleSchema();
  // A held transaction (Engine::holdTransaction): while it is held, what the code running inside
  // calls a transaction is a savepoint of it ("heldTx" open), and its commit only releases that.
  bool held = false;
  bool heldTx = false;
  // What holds the file while a held transaction lasts, for the desks that wait for it (the side
  // file's entry of the open work, db/held.h): registerWork writes it, clearWork takes it back.
  bool workHeld = false;
  void registerWork(const std::string& text);
  void clearWork();

  // The roles enabled by SET ROLE, in order (db::server::SessionRoles).
  std::vector<server::RoleSet> roles;

  // Transaction statements, prepared once per handle: SAVEPOINT, RELEASE and ROLLBACK TO of each
  // name, BEGIN IMMEDIATE, COMMIT and ROLLBACK.
  std::unordered_map<std::string, sqlite3_stmt*> txStatements;
  // Runs one of them; returns SQLite's result code (the handle's error message tells why).
  int runTx(const std::string& sql);
  // A transaction whose only write is a sequence's step commits without waiting for the disk: on a
  // file in WAL mode the next commit that waits for it (any connection's) carries the step to the
  // disk too. relaxSync, outside a transaction, sets synchronous NORMAL and returns the level it
  // replaced (0: nothing changed); restoreSync sets that level again once the transaction is over.
  int relaxSync();
  void restoreSync(int& level);
  // BEGIN IMMEDIATE: the write lock, taken in turn with the other connections (below).
  int beginImmediate();

  // A transaction that the caller started and that has written nothing yet: SQLite holds no
  // transaction for it, so it blocks no other connection, and each of its reads sees what was
  // committed before it (as on the server). Its first write begins the SQLite transaction, with
  // the write lock, under the savepoint `deferredRoot`.
  bool txDeferred = false;
  std::string deferredRoot;

  // Writers of one database file take the write lock in turn: before it asks for the lock, a
  // connection takes the file's turn (a lock on a byte of the side file "<database>-kolva-lock",
  // held only while it waits for the write lock), so a connection that writes again at once queues
  // behind one that is already waiting instead of passing it. Every wait (for the turn and for the
  // lock) ends at one deadline, the lock timeout after the wait began.
  int sideFd = -1;          // the side file (-1: a database in memory, or no side file)
  bool wal = false;         // the file is in WAL mode
  bool turnHeld = false;
  bool waiting = false;          // between takeTurn and releaseTurn
  int64_t waitDeadlineNs = 0;    // steady clock: the end of that wait
  int64_t busyDeadlineNs = 0;    // the end of a wait for a lock that SQLite began by itself
  // Takes the turn (false: the deadline passed first); releaseTurn lets it go and ends the wait.
  bool takeTurn();
  void releaseTurn();

  // Sequences. A value once handed out is never handed out again, also after a rollback took the
  // sequence's row back: `issued` keeps the last value this connection handed out of each sequence,
  // NEXTVAL continues above it, and a rollback writes it back into the table.
  sqlite3_stmt* seqNext = nullptr;
  sqlite3_stmt* seqRead = nullptr;
  sqlite3_stmt* seqRestore = nullptr;
  sqlite3_stmt* seqBehind = nullptr;
  std::unordered_map<std::string, int64_t> issued;
  void restoreSequences();   // writes `issued` back where the table is behind it (errors ignored)
  // NEXTVAL of one sequence named twice in one row is one value: the statement being run carries a
  // serial, and each reference (a site) takes the row's value unless it took it already.
  uint64_t statementSerial = 0, serialCounter = 0;
  struct RowValue {
    uint64_t serial = 0;
    int64_t value = 0;
    uint64_t sites = 0;
  };
  std::unordered_map<std::string, RowValue> rowValues;

  // How long a statement waits for a database locked by another connection (milliseconds).
  int lockTimeoutMs = 5000;

  // The rows this connection changed itself (db/own_writes.h): the count of them, and the count at
  // the last change of each table (by its name without schema, upper-case).
  uint64_t ownWrites = 0;
  std::unordered_map<std::string, uint64_t> ownLastWrite;
  // the table of the last change, as the database named it, and its entry above (rows are changed
  // many at a time in one table)
  std::string ownLastTable;
  uint64_t* ownLastEntry = nullptr;
  // The count at the last change of each column of a table (an UPDATE that gave it another value),
  // by the table's name as the database names it, then by the column's place.
  struct ChangedColumns {
    std::vector<uint64_t> at;
    std::vector<std::string> names;   // the columns' names (upper-case), read when first asked
  };
  std::unordered_map<std::string, ChangedColumns> ownColumnWrites;
  // Where the columns of the last query run on the handle come from (db/origins.h).
  db::ColumnOrigins lastOrigins;
  std::string ownColumnsTable;
  ChangedColumns* ownColumnsEntry = nullptr;

  // Steps run just before the handle is closed (server code forgetting what it kept for it).
  std::vector<std::pair<void (*)(sqlite3*, void*), void*>> closeSteps;

  ~HandleState();

  void setPending(const std::string& message, int code);
  // Column types of a table or view ("KOLVA_FIN.TITULO") from the catalog; empty when unknown.
  const std::unordered_map<std::string, ColType>& columnsOf(const std::string& table);
  // The same in the order of the columns.
  std::vector<std::pair<std::string, ColType>> orderedColumns(const std::string& table);
  // A table the adapter made (its columns are in the catalog), whose writes take the store step.
  // The SQL of a column's DEFAULT as the table declares it, "NULL" when it has none.
  std::string columnDefault(const std::string& table, const std::string& column);
  bool cataloged(const std::string& table) {
    columnsOf(table);
    return catalog.count(table) && !uncataloged.count(table);
  }
  // A table that writes below the adapter reach (native triggers): it keeps store triggers
  // (recorded in __KOLVA_GUARDED, see GuardWritesBelow).
  bool guarded(const std::string& table);
  bool objectExists(const std::string& name);
  bool isTable(const std::string& name);  // a table (not a view)
  const FunctionEntry* findFunction(const std::string& name, int arity) const;
  bool hasFunction(const std::string& name) const { return functions.count(name) != 0; }
  const TableFunctionEntry* findTableFunction(const std::string& name) const {
    auto it = tableFunctions.find(name);
    return it == tableFunctions.end() || it->second.empty() ? nullptr : it->second.back().get();
  }
  void invalidate() { ++generation; }
};

// The state of a handle, created (with the adapter's built-in functions and tables) on first use.
HandleState* StateOf(sqlite3* db);
void RegisterBuiltins(sqlite3* db, HandleState* st);  // functions.cpp
void RegisterListagg(sqlite3* db, HandleState* st);   // listagg.cpp
// The adapter's own tables and dictionary views; an opening that finds them writes nothing. A
// failure (another connection holding the lock past the timeout) is an error and leaves no
// transaction open.
void EnsureSystemTables(sqlite3* db, int lockTimeoutMs = 5000);
// The tables whose rows are each connection's own, as the temporary key list (KOLVA.CLAUSULA_IN):
// a connection opening a file that has one gets a TEMP table of the same name, with the file's
// indexes and store triggers, which hides the file's table from its statements. Another desk's
// rows are never seen, and a connection's rows go with it.
void ShadowSessionTables(sqlite3* db);

// Runs one SQLite statement without results; throws rtl::EDatabaseError on failure.
void Exec(sqlite3* db, const std::string& sql);

// Oracle's words for what the environment refused (a database locked by another connection, a full
// disk or file size limit, a read-only file, an I/O error), from SQLite's extended result code and
// message; code 0 when the error is none of these. `target`: the table written, when known.
// `sideFd`: the side file of the database, whose entry of the open work that holds the file (when
// there is one) the lock wait's error names.
OraError EnvironmentError(int sqliteCode, const std::string& message, const std::string& target, int lockTimeoutMs, int sideFd = -1);

// The open work that holds the database file now, as its holder registered it; "" when none is
// registered or its holder is gone.
std::string OpenWorkOn(int sideFd);

// Runs the close steps of the handle's state, lets go of the state's prepared statements and closes
// the handle (what the engine that opened a handle does when it is destroyed).
void CloseHandle(sqlite3* db);

// The lock timeout of the installation: KOLVA_LOCK_TIMEOUT (seconds) in the environment, else
// "lock_timeout" in the settings file (KOLVA_SETTINGS, default ~/.config/kolva/kolva.ini), else 5 s.
int InstallationLockTimeoutMs();

// The declared type of a column as the catalog knows it (ColumnInfo as a table's column).
ColType FromColumnInfo(const ColumnInfo& c);
// Registers a table function and the virtual-table module behind it (tablefunctions.cpp).
void RegisterTableFunction(HandleState* st, std::unique_ptr<TableFunctionEntry> entry);

// Upper-case ASCII.
std::string Upper(std::string_view s);

// A server function's argument as the engine hands it over, and a server function's value handed
// back (an empty string goes back as Null; a date as its day number). A parameter declared a date
// takes the database's day number as the library's date.
Variant ArgumentOf(sqlite3_value* v, ColumnType declared = ColumnType::Unknown);
void SetResult(sqlite3_context* ctx, const Variant& v);

}  // namespace db::adapter
