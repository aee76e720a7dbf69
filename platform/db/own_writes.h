#pragma once
// The rows a connection changes itself, as SQLite reports each of them: a count that moves with every
// row this connection writes, and that count at this connection's last write into a table. The
// update objects tell by it a row that another connection changed since it was read from one that
// this connection changed itself (a window that writes its own row before it saves the record).
#include <cstdint>
#include <string>

struct sqlite3;

namespace db {

uint64_t OwnWriteCount(sqlite3* handle);
// `table`: the table's name with or without its schema, in any letter case; 0 when none written.
uint64_t OwnLastWrite(sqlite3* handle, const std::string& table);

}  // namespace db
