#pragma once
// The "server side" of the embedded database: objects that the ERP's Oracle server would hold
// (server functions and procedures of its packages, the session's user and clock). They live on
// the sqlite3 handle itself, so a host that registered them and a library that adopts the host's
// handle see the same server.
#include <QString>
#include <functional>
#include <vector>

#include "platform/db/engine.h"

struct sqlite3;

namespace db::server {

// A server function: called from SQL with or without parentheses, by a two- or three-part name
// ("KOLVA.F_X", "kolva.pkg_kolva.get_NO_INSERT"), without letter case; overloads by arity
// (arity -1 accepts any). It may raise rtl::EDatabaseError("ORA-20001: texto", 20001).
using Function = std::function<Variant(sqlite3* handle, const std::vector<Variant>& args)>;
void RegisterFunction(sqlite3* handle, const QString& qualifiedName, int arity, ColumnType resultType, Function fn);

// A server procedure: called in anonymous blocks ("BEGIN KOLVA.PKG_X.P(:a, 1); END;") or through
// the stored-procedure object. Out and in-out arguments are written back into args.
struct ProcParam {
  QString name;
  BoundParam::Dir dir = BoundParam::Dir::In;
  ColumnType type = ColumnType::Unknown;
};
using Procedure = std::function<void(sqlite3* handle, std::vector<Variant>& args)>;
void RegisterProcedure(sqlite3* handle, const QString& qualifiedName, std::vector<ProcParam> params, Procedure fn);

// The session as the server sees it: USER, UID, and the server clock (SYSDATE = local clock + offset).
void SetSessionUser(sqlite3* handle, const QString& user, long long uid);
QString SessionUser(sqlite3* handle);
void SetServerClockOffset(sqlite3* handle, double days);
rtl::TDateTime ServerNow(sqlite3* handle);

// Runs Oracle DDL and DML scripts (statements separated by ";" at line end, blocks ended by "/"
// on a line of its own) — the way erpdb creates schemas, sequences, views and demo data.
void RunScript(sqlite3* handle, const QString& script);

}  // namespace db::server
