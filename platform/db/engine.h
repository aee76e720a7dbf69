#pragma once
// The SQL engine behind the database component: it takes Oracle SQL (statements and anonymous
// blocks) with named parameters and runs it on the embedded database, adapting it as it goes.
// The dataset layer above knows nothing of SQLite; the adapter below knows nothing of datasets.
#include <QString>
#include <memory>
#include <vector>

#include "platform/rtl/variant.h"

struct sqlite3;

namespace db {

using rtl::Variant;

// Column types as the engine reports them.
enum class ColumnType { Unknown, Integer, Float, String, Memo, Blob, DateTime };

struct ColumnInfo {
  QString name;              // as Oracle gives it: unquoted names upper-case
  ColumnType type = ColumnType::Unknown;
  int size = 0;              // text columns: declared length when known
  int precision = 0, scale = -1;  // NUMBER(p,s) when known
};

// One named parameter. Names are upper-case without the colon ("EMPRESA", "1").
struct BoundParam {
  QString name;
  Variant value;
  enum class Dir { In, Out, InOut } dir = Dir::In;
};

// A fully read result of one statement.
struct ResultSet {
  std::vector<ColumnInfo> columns;
  std::vector<std::vector<Variant>> rows;
  long long rowsAffected = 0;          // DML: rows written; blocks: SQL%ROWCOUNT of the last DML
  std::vector<BoundParam> outParams;   // values of Out/InOut parameters after a block or procedure
};

// One connection of the engine to an embedded database handle.
class Engine {
 public:
  virtual ~Engine() = default;
  // Runs one statement or anonymous block. Errors are rtl::EDatabaseError with Oracle's text.
  // The statement is atomic: on failure nothing of it stays written.
  virtual ResultSet execute(const QString& sql, const std::vector<BoundParam>& params) = 0;
  // Calls a stored procedure by its (possibly schema-qualified) name with ordered parameters.
  virtual ResultSet callProcedure(const QString& name, const std::vector<BoundParam>& params) = 0;
  virtual void startTransaction() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  // True while a transaction is open, also after a COMMIT issued inside a block closed it (then false).
  virtual bool inTransaction() const = 0;
  virtual sqlite3* handle() const = 0;
};

// Engine factory: attaches to an open handle (adopting it, the host's connection) or opens a file
// (":memory:" for a private in-memory database). Both register the adapter's built-in functions.
std::unique_ptr<Engine> AttachEngine(sqlite3* handle);
std::unique_ptr<Engine> OpenEngine(const QString& path);

}  // namespace db
