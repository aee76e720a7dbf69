#pragma once
// The "server side" of the embedded database: objects that the ERP's Oracle server would hold
// (server functions and procedures of its packages, the session's user and clock). They live on
// the sqlite3 handle itself, so a host that registered them and a library that adopts the host's
// handle see the same server.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/db/engine.h"

struct sqlite3;

namespace db::server {

// A parameter of a server function, table function or procedure. Calls may pass it by position or
// by name ("pkg.f(p_codigo => 1)", the name compared without letter case); a parameter left out of a
// call takes its default, and one without a default cannot be left out (PLS-00306).
struct ProcParam {
  QString name;
  BoundParam::Dir dir = BoundParam::Dir::In;
  ColumnType type = ColumnType::Unknown;
  std::optional<Variant> defaultValue = std::nullopt;
};

// A server function: called from SQL with or without parentheses, by a two- or three-part name
// ("KOLVA.F_X", "kolva.pkg_kolva.get_NO_INSERT"), without letter case; overloads by arity
// (arity -1 accepts any). It may raise rtl::EDatabaseError("ORA-20001: texto", 20001).
using Function = std::function<Variant(sqlite3* handle, const std::vector<Variant>& args)>;
void RegisterFunction(sqlite3* handle, const QString& qualifiedName, int arity, ColumnType resultType, Function fn);
// The same with named parameters (arity = their number): calls may then name their arguments and
// leave out those with a default. fn always receives one value per parameter, in this order.
void RegisterFunction(sqlite3* handle, const QString& qualifiedName, std::vector<ProcParam> params,
                      ColumnType resultType, Function fn);

// A table function: a server function that returns rows, read in a FROM clause as
//   SELECT T.* FROM TABLE(KOLVA_VEN.PKG_X.F(:a, p_b => 2)) T
// Its rows have the given columns (name, type, and size or precision/scale, as a table's), in this
// order; each row that fn returns holds one value per column (DateTime for DATE columns). fn receives
// one value per parameter, in the order of params, and runs when the query opens; it may raise
// rtl::EDatabaseError like any server function. A later registration of the same name replaces it.
using TableFunction = std::function<std::vector<std::vector<Variant>>(sqlite3* handle, const std::vector<Variant>& args)>;
void RegisterTableFunction(sqlite3* handle, const QString& qualifiedName, std::vector<ProcParam> params,
                           std::vector<ColumnInfo> columns, TableFunction fn);

// A server procedure: called in anonymous blocks ("BEGIN KOLVA.PKG_X.P(:a, 1); END;", also with
// named arguments "KOLVA.PKG_X.P(p_a => :a)") or through the stored-procedure object. Out and
// in-out arguments are written back into args.
using Procedure = std::function<void(sqlite3* handle, std::vector<Variant>& args)>;
void RegisterProcedure(sqlite3* handle, const QString& qualifiedName, std::vector<ProcParam> params, Procedure fn);

// The session as the server sees it: USER, UID, and the server clock (SYSDATE = local clock + offset).
void SetSessionUser(sqlite3* handle, const QString& user, long long uid);
QString SessionUser(sqlite3* handle);
void SetServerClockOffset(sqlite3* handle, double days);
rtl::TDateTime ServerNow(sqlite3* handle);

// The server of every connection. A handle gets its server from whoever opens it; so that a
// connection opened elsewhere (the library's own, with its role) gets the same one, the server code
// adds a connect step: SQLite runs it on every handle opened in the process (SQLite's list of
// automatic extensions, which every copy of this code in the process shares). The step decides
// itself whether it serves the database (and on which thread). Adding it twice is one.
using ConnectStep = int (*)(sqlite3* handle, char** error, const void* api);
void AddConnectStep(ConnectStep step);
// A step run just before the handle is closed through CloseHandle (what server code kept for the
// handle is let go there).
void OnClose(sqlite3* handle, void (*step)(sqlite3* handle, void* data), void* data);
// Closes a handle: its close steps, then the adapter's statements, then the handle itself. The
// engine that opened a handle closes it so; a handle opened by sqlite3_open is closed so too.
void CloseHandle(sqlite3* handle);

// A database link ("MASTER" for names written "X@MASTER"): an unqualified name at the link belongs
// to the link's own user (KOLVA when none is set), then to PUBLIC at that side, never to the session
// user. SetDatabaseLinkAvailable(false) makes every use of the link fail with ORA-02019, as a link
// whose connection description is missing (for tests).
void SetDatabaseLinkUser(sqlite3* handle, const QString& link, const QString& user);
void SetDatabaseLinkAvailable(sqlite3* handle, const QString& link, bool available);

// The roles the session enabled with SET ROLE, in order: the role's name and the SHA-256 digest (hex)
// of the password it came with (empty without one). The password itself is never kept.
struct RoleSet {
  QString role;
  QByteArray passwordSha256;
};
std::vector<RoleSet> SessionRoles(sqlite3* handle);

// Writes below the adapter: native SQLite triggers (plain SQLite, not translated) that insert or
// update tables the adapter made. The adapter's own INSERT and UPDATE convert and check what they
// store; these writes do not pass through it, so after creating such triggers call this: every
// adapter table that an INSERT, REPLACE or UPDATE in a native trigger names (quoted, as the adapter
// stores it: "KOLVA_FIN.T") gets store triggers doing the same (kept through the adapter's DDL).
void GuardWritesBelow(sqlite3* handle);

// Runs Oracle DDL and DML scripts (statements separated by ";" at line end, blocks ended by "/"
// on a line of its own) — the way erpdb creates schemas, sequences, views and demo data.
void RunScript(sqlite3* handle, const QString& script);

}  // namespace db::server
