#pragma once
// The rows of a stored table whose first key field takes given values, read
// straight from the store in blocks of keys and converted as the table
// converts them (calculated fields filled by its OnCalcFields). The table is
// not moved and its cache is not touched, so a walk over many evaluations
// (an export, a list) reads each row once.
#include "KeySelect.h"
#include "Record.h"
#include <vector>

namespace zarnel {

class Table;

class KeyBlockReader {
public:
    // The table must be a stored table with integer key fields.
    explicit KeyBlockReader(Table& table);
    ~KeyBlockReader();
    KeyBlockReader(const KeyBlockReader&) = delete;
    KeyBlockReader& operator=(const KeyBlockReader&) = delete;

    // How many keys one statement asks for.
    static constexpr int kBlock = 256;

    // For each value of firstKeys, in that order, its rows in key order (an
    // empty list when the store has none). Throws DatasetError.
    std::vector<std::vector<Record>> read(const std::vector<qint64>& firstKeys);

private:
    Table& table_;
    std::vector<int> storedIdx_;
    KeySelect select_;
};

} // namespace zarnel
