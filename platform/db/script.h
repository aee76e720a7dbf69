#pragma once
// Oracle DDL and DML scripts on any engine (the embedded database's, or a server's): statements
// separated by ";" at line end, blocks ended by "/" on a line of its own.
#include <QString>

#include "platform/db/engine.h"

namespace db::server {

void RunScript(Engine& engine, const QString& script);

}  // namespace db::server
