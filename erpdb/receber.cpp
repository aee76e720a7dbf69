// Server packages of titles receivable, banks and collection.
#include "erpdb/server_internal.h"

namespace erpdb::detail {

void RegisterReceber(sqlite3* handle) { (void)handle; }

}  // namespace erpdb::detail
