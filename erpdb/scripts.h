#pragma once
// The ERP database's Oracle scripts, compiled into the library (see embed_sql.cmake).
#include <vector>

namespace erpdb::detail {

struct Script {
  const char* name;   // "schema/10_kolva.sql"
  const char* text;   // UTF-8 Oracle SQL
};

// In file-name order: the schema objects, then the demo data.
const std::vector<Script>& schemaScripts();
const std::vector<Script>& demoScripts();

}  // namespace erpdb::detail
