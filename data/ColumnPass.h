#pragma once
// One pass over the rows of a table's column SELECT (the keys, then the
// fields; see TableScan::columnsSelect): each row's key and its values as
// the table converts them, straight from the engine's own types. Only a
// value of another kind (text in a number field, a real in an integer one)
// goes through the general conversion, so a million rows cost no more than
// their reading.
#include "FieldDef.h"
#include "HeldColumn.h"
#include "TableScan.h"
#include <atomic>
#include <vector>

namespace zarnel {

class StoreRowReader;

// Appends every row to keys and columns (one per field, in that order);
// keyColumns: how many key columns lead each row (TableScan::keyColumns).
// Returns false when cancel became true (what was appended is partial).
// Throws DatasetError for a key that is not an integer, as a scan does.
bool readColumnPass(StoreRowReader& reader, const TableDef& def, int keyColumns, const std::vector<int>& fields,
                    std::vector<TableScan::Key>& keys, std::vector<HeldColumn>& columns,
                    const std::atomic<bool>* cancel = nullptr);

} // namespace zarnel
