#pragma once
// The engine on a PostgreSQL server (libpq): the same Oracle SQL and anonymous blocks as on the
// embedded database, adapted for the server (pg_translate.h), with Oracle's statement atomicity,
// transactions and error words.
#include <QString>
#include <memory>

#include "platform/db/engine.h"

namespace db::pg {

// Whether a connection text names a server ("postgresql://..." or "postgres://...").
bool IsServerUri(const QString& connection);

// Connects to the server named by a libpq connection URI (db::OpenEngine does so for a
// "postgresql://USER@HOST:PORT/DATABASE" text; the engine's handle() is nullptr). A connection
// that cannot be made fails with the cause in the clerk's words, naming the server but never the
// password: ORA-01017 a password refused or a user unknown, ORA-01045 a role without LOGIN,
// ORA-12537 a desk the server's pg_hba.conf does not admit, ORA-12514 a database unknown, ORA-00018
// no connection left, ORA-01033 a server starting or stopping, ORA-12545 a host name unknown,
// ORA-12541 a server that does not answer, ORA-12154 anything else. The connect step pins the
// session settings the engine relies on (standard_conforming_strings, search_path, date, interval,
// number and float forms) whatever the database's or role's defaults. The database gets the
// engine's compatibility schema on first use, by a login that may create in it (else ORA-01031
// naming the database's owner). A connection lost later (a server restarted, a session
// terminated, a network gone) fails the statement with ORA-03113 and is made again at the next
// action with the session's settings (kolva.* and orafce.*, search path, lock timeout); a
// transaction open then stays a dead one, refusing every statement, until the caller ends it.
std::unique_ptr<Engine> OpenServerEngine(const QString& uri);

// Runs a script of PostgreSQL's own SQL on a server engine (statements separated by ";", as psql
// takes them; dollar-quoted bodies) in one transaction, or as one step of the engine's open
// transaction. The server's error in Oracle's words; ORA-03001 on another engine.
void RunServerScript(Engine& engine, const QString& sql);

// A query of PostgreSQL's own SQL as it stands, on a server engine (in a savepoint of its own inside
// an open transaction); ORA-03001 on another engine.
ResultSet QueryServer(Engine& engine, const QString& sql);

// A held transaction (platform/db/held.h) on a server engine; false (nothing done) on another
// engine. HeldServerTransaction: 1 held, 0 not, -1 not a server engine.
bool HoldServerTransaction(Engine& engine);
bool EndHeldServerTransaction(Engine& engine, bool commit);
int HeldServerTransaction(const Engine& engine);

// The requests this server engine sent and the server answered so far (each a round trip on the
// network); 0 for another engine. What a benchmark counts per action.
uint64_t ServerRequests(const Engine& engine);

// Whether a connection text was meant for a server but is no such URI: a libpq keyword string
// ("host=... password=..."), or a URI of another scheme. Such a text is never taken for the name of
// a database file: RefuseOtherConnectionText throws ORA-12154 saying which forms are taken (the text
// itself is not repeated, since it may hold a password).
bool IsOtherConnectionText(const QString& connection);
[[noreturn]] void RefuseOtherConnectionText();

// The URI without its password, for messages.
QString WithoutPassword(const QString& uri);

}  // namespace db::pg
