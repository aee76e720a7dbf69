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
// "postgresql://USER@HOST:PORT/DATABASE" text; the engine's handle() is nullptr); ORA-12154 (naming the server, never the
// password) when it cannot. The database gets the engine's compatibility schema on first use.
std::unique_ptr<Engine> OpenServerEngine(const QString& uri);

// Runs a script of PostgreSQL's own SQL on a server engine (statements separated by ";", as psql
// takes them; dollar-quoted bodies) in one transaction, or as one step of the engine's open
// transaction. The server's error in Oracle's words; ORA-03001 on another engine.
void RunServerScript(Engine& engine, const QString& sql);

// A held transaction (platform/db/held.h) on a server engine; false (nothing done) on another
// engine. HeldServerTransaction: 1 held, 0 not, -1 not a server engine.
bool HoldServerTransaction(Engine& engine);
bool EndHeldServerTransaction(Engine& engine, bool commit);
int HeldServerTransaction(const Engine& engine);

// The requests this server engine sent and the server answered so far (each a round trip on the
// network); 0 for another engine. What a benchmark counts per action.
uint64_t ServerRequests(const Engine& engine);

// The URI without its password, for messages.
QString WithoutPassword(const QString& uri);

}  // namespace db::pg
