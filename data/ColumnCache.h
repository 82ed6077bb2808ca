#pragma once
// The keys and some numeric columns of a large table held in memory, so
// that repeated filters and column figures (a criterion, "<" and ">", the
// means) do not read a million rows from the store each time. A column of a
// million evaluations takes 9 MB. What is held is used only while the store
// is as it was read: any write through this connection or a commit by
// another program (Store::writeStamp, Store::dataVersion) drops it, and the
// next use reads again, so results are always those of a fresh read.
#include "FieldDef.h"
#include "TableScan.h"
#include <QVariant>
#include <list>
#include <vector>

namespace zarnel {

class Store;

class ColumnCache {
public:
    using Key = TableScan::Key;

    // One field's values in the order of keys(), as the table converts them.
    class Column {
    public:
        QVariant at(size_t row) const
        {
            if (empty_[row])
                return QVariant();
            return integer_ ? QVariant(int(values_[row])) : QVariant(values_[row]);
        }
        size_t size() const { return values_.size(); }

    private:
        friend class ColumnCache;
        std::vector<double> values_;
        std::vector<bool> empty_;
        bool integer_ = false;
    };

    explicit ColumnCache(size_t columnLimit = 8) : limit_(columnLimit) {}

    // Whether a field's values can be held: stored integer and number fields.
    static bool holds(const FieldDef& f);

    // Makes the table's keys, and the given fields (each one held, see
    // holds(), and no more than the limit), current as the store holds them
    // now; reads only what is missing, in one pass. False when the store
    // changed while it read (another program committing): nothing is kept
    // then, and the caller reads the store itself. Throws DatasetError as a
    // scan does.
    bool load(Store& store, const TableDef& def, const std::vector<int>& fields);
    // After a successful load, until the next load or clear.
    const std::vector<Key>& keys() const { return keys_; }
    const Column& column(int field) const;

    void clear();
    size_t columnCount() const { return columns_.size(); }
    size_t columnLimit() const { return limit_; }

private:
    bool fresh(Store& store) const;
    size_t limit_;
    bool valid_ = false;
    quint64 stamp_ = 0;
    qint64 version_ = 0;
    std::vector<Key> keys_;
    std::list<std::pair<int, Column>> columns_; // most recently used first
};

} // namespace zarnel
