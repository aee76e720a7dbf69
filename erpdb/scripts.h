#pragma once
// The ERP database's Oracle scripts, compiled into the library (see embed_sql.cmake).
#include <vector>

namespace erpdb::detail {

struct Script {
  const char* name;   // "schema/10_kolva.sql"
  const char* text;   // UTF-8 Oracle SQL (native scripts: SQLite SQL)
};

// In file-name order: the schema objects, then the demo data.
const std::vector<Script>& schemaScripts();
const std::vector<Script>& demoScripts();
// What the server does below the SQL that the library sees (triggers of the ERP database that give
// the effects the library leaves to the server): plain SQLite SQL on the stored table names
// ("KOLVA_FIN.TITULO_RECEBER"), run as it stands after the schema scripts.
const std::vector<Script>& nativeScripts();
// The same on a PostgreSQL server (server packages as PL/pgSQL functions, the triggers), in the
// server's own SQL: the scripts named "server/0*" run before the schema scripts, the others after.
const std::vector<Script>& serverScripts();

}  // namespace erpdb::detail
