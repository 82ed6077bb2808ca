#pragma once
// Reads of many rows of one stored table at once, in key order, straight
// from the engine: every key, or a few columns with the keys, optionally
// narrowed by conditions the store answers with its indexes. Filters and
// column figures read through it instead of holding whole rows in memory.
// The statements are built here, in one place, for the engine below.
#include "FieldDef.h"
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <vector>

namespace zarnel {

class Store;
class StoreRowReader;

// A condition on one stored integer or number field that the store checks
// before the exact test in memory: a row that fails it cannot pass the
// exact test (empty values and values of another type always pass it).
struct StoreCondition {
    enum class Op { Equal, AtLeast, AtMost };
    int field = -1;
    Op op = Op::Equal;
    QVariant value; // qlonglong for an integer field, double for a number field
};

class TableScan {
public:
    using Key = std::array<qint64, 2>;
    // The table's key fields (at most two are used; none: the row id).
    TableScan(Store& store, const TableDef& def);

    // The keys of the rows meeting every condition, in key order (read in
    // the engine's fastest order and sorted here).
    std::vector<Key> keys(const std::vector<StoreCondition>& where = {}) const;
    // Each row meeting every condition: its key and the given stored
    // fields' values, converted as the table converts them. In key order,
    // or in whatever order the engine finds them fastest (from an index that
    // holds the columns in far fewer pages than the rows, say).
    enum class Order { Key, Any };
    using RowFunc = std::function<void(const Key&, const std::vector<QVariant>&)>;
    void rows(const std::vector<int>& fields, const std::vector<StoreCondition>& where, const RowFunc& each,
              Order order = Order::Key) const;

    // The key columns as statements name them.
    QStringList keyColumns() const;
    // The SELECT of the keys and then the given stored fields of every row,
    // in key order, as rows() reads them (for a column pass).
    QString columnsSelect(const std::vector<int>& fields) const;
    // The WHERE clause of the conditions ("" when none). Numbers only, as
    // literals: no outside text reaches the statement.
    QString whereClause(const std::vector<StoreCondition>& where) const;
    // The text of a key that is not an integer, naming table, field and row.
    static QString badKeyText(const TableDef& def, const QVariantList& keyValues, int bad);
    // The key leading the reader's current row (keyColumns columns, see
    // keyColumns()). Throws DatasetError for a key field that holds no
    // integer (another program wrote text there): read as 0 it would show
    // another row's data.
    static Key readKey(const StoreRowReader& r, const TableDef& def, int keyColumns);

private:
    QString select(const QStringList& columns, const std::vector<StoreCondition>& where, bool ordered) const;
    Store& store_;
    const TableDef& def_;
    std::vector<int> keyIdx_;
};

} // namespace zarnel
