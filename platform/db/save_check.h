#pragma once
// What the check of a save against another desk's change cannot check (the modify statement of an
// update object, query.cpp): a column the statement writes from the window's fields that the window
// did not read from that very column (read through an expression, from another table, not at all).
#include <QStringList>
#include <optional>

namespace db {

class TDataSet;
class TUpdateSQL;

// Those columns of the modify statement of `u` for the open dataset `ds` (u's DataSet when null), as
// the engine told where the dataset's fields come from; empty when every written column is checked.
QStringList UncheckedColumns(TUpdateSQL& u, TDataSet* ds = nullptr);
// Every open query saved through an update object with such columns, as "Q_NAME: A, B".
QStringList UncheckedSaves();
// Whether a save with such columns is refused: unset, in the test programs only (KOLVA_TEST_SAVE_CHECK
// set, as tests/common/private_tmp.cpp does for every one), so
// that a window whose save cannot be checked is found before it ships; elsewhere the columns that can
// be checked are, and the save goes on.
std::optional<bool>& RefuseUncheckedSaves();

}  // namespace db
