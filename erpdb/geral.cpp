// Server packages of the KOLVA schema, sales, the other schemas and the MASTER side of the link.
#include "erpdb/server_internal.h"

namespace erpdb::detail {

void RegisterGeral(sqlite3* handle) { (void)handle; }

}  // namespace erpdb::detail
