// The session rows the host writes before every hand-over of its session.
#pragma once

#include <QString>

struct sqlite3;
namespace db {
class Engine;
}

namespace erpdb {

// The default company and the interface language (1 Portuguese, 2 Spanish, 3 English), as rows of
// KOLVA.KOLVA_SESSION that the module's DBSync reads and deletes.
void WriteHostSessionRows(sqlite3* handle, const QString& company, const QString& language);
void WriteHostSessionRows(db::Engine& server, const QString& company, const QString& language);

}  // namespace erpdb
