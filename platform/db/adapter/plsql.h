#pragma once
// Anonymous PL/SQL blocks, run statement by statement over the SQL adapter.
#include <QString>
#include <vector>

#include "platform/db/engine.h"
#include "platform/db/server.h"

namespace db::adapter {

// What a block needs of the connection it runs on. The adapter's engine implements it.
class StatementRunner {
 public:
  virtual ~StatementRunner() = default;
  // One Oracle SQL statement (SELECT, INSERT, UPDATE, DELETE, MERGE-free DML, DDL) with named binds.
  // Bind names are upper-case without the colon. Errors: rtl::EDatabaseError with Oracle's text.
  virtual ResultSet runStatement(const QString& oracleSql, const std::vector<BoundParam>& binds) = 0;
  // A server procedure by name (two- or three-part, any letter case); out arguments written back.
  // EDatabaseError "PLS-00201: identifier 'X' must be declared" when there is none.
  virtual void callProcedure(const QString& name, std::vector<Variant>& args) = 0;
  // Whether a name is a known server procedure (a call without parentheses, "BEGIN KOLVA.P; END;").
  virtual bool isProcedure(const QString& name) = 0;
  // The registered parameters of a server procedure (named arguments and defaults); empty when it has
  // none registered or there is no such procedure.
  virtual std::vector<server::ProcParam> procedureParams(const QString& name) = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
};

// True when the text is an anonymous block (begins with DECLARE or BEGIN, after blanks and comments).
bool IsAnonymousBlock(const QString& sql);

// Runs the block. Bind parameters (":name") of the block are visible as values inside it; an Out or
// InOut bind that the block assigns comes back in ResultSet::outParams. rowsAffected is SQL%ROWCOUNT
// of the block's last DML. A construct outside the supported subset fails with EDatabaseError naming it
// ("PLS-00103: unsupported construct: <text>").
ResultSet RunAnonymousBlock(StatementRunner& runner, const QString& block, const std::vector<BoundParam>& binds);

}  // namespace db::adapter
