#pragma once
// Where the columns of a query's result come from, as the engine reports them (never read from the
// statement's text): the table ("KOLVA_FIN.TITULO_PAGAR", upper-case, schema and name) and the column
// of it whose value the result column is, unchanged, followed through inline views and joins. An
// expression, a constant or a bind has none. On the embedded database SQLite tells it
// (sqlite3_column_table_name, sqlite3_column_origin_name); on the server libpq (PQftable,
// PQftablecol).
#include <QString>
#include <memory>
#include <vector>

struct sqlite3;

namespace db {

class Engine;

struct ColumnOrigin {
  QString table, column;
  bool empty() const { return table.isEmpty(); }
};
using ColumnOrigins = std::shared_ptr<const std::vector<ColumnOrigin>>;

// The origins of the columns of the last statement the engine ran, one per column; null when that
// statement was no query or the engine could not tell (a block, a procedure).
ColumnOrigins LastOrigins(const Engine& engine);
ColumnOrigins LastOrigins(sqlite3* handle);

}  // namespace db
