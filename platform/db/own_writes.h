#pragma once
// The rows a connection changes itself: a count that moves with every row this connection writes
// (also through triggers and server code), and that count at this connection's last write into a
// table. The update objects tell by it a row that another connection changed since it was read from
// one that this connection changed itself (a window that writes its own row before it saves the
// record). On the embedded database SQLite reports each row (the handle's counts); the server engine
// keeps counts of its own (pg/pg_engine.cpp).
#include <cstdint>
#include <string>

struct sqlite3;

namespace db {

class Engine;

uint64_t OwnWriteCount(sqlite3* handle);
// `table`: the table's name with or without its schema, in any letter case; 0 when none written.
uint64_t OwnLastWrite(sqlite3* handle, const std::string& table);
// The count at this connection's last change of one column of a table (an UPDATE that gave it
// another value, also through triggers and server code); 0 when none. On the server what triggers or
// server code changed is known only in the tables that watch their changes (kolva_ora.watch_changes);
// elsewhere it marks no column.
uint64_t OwnColumnWrite(sqlite3* handle, const std::string& table, const std::string& column);

// The same of any engine: the server engine's counts, else its handle's.
uint64_t OwnWriteCount(const Engine& engine);
uint64_t OwnLastWrite(const Engine& engine, const std::string& table);
uint64_t OwnColumnWrite(const Engine& engine, const std::string& table, const std::string& column);

}  // namespace db
