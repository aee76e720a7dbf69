// Server packages of titles payable, contracts, materials, cost objects and accounting.
#include "erpdb/server_internal.h"

namespace erpdb::detail {

void RegisterPagar(sqlite3* handle) { (void)handle; }

}  // namespace erpdb::detail
