#pragma once
// The keys and some numeric columns of a large table held in memory, so
// that repeated filters and column figures (a criterion, "<" and ">", the
// means) do not read a million rows from the store each time. A column of a
// million evaluations takes 9 MB. What is held is used only while the store
// is as it was read: any write through this connection or a commit by
// another program (Store::writeStamp, Store::dataVersion) drops it, and the
// next use reads again, so results are always those of a fresh read.
// Columns a window will want can be read ahead in a thread of its own
// (readAhead); the next load takes them, or waits for them, instead of
// reading the store itself.
#include "ColumnReadAhead.h"
#include "FieldDef.h"
#include "HeldColumn.h"
#include "TableScan.h"
#include <list>
#include <memory>
#include <vector>

namespace zarnel {

class Store;

class ColumnCache {
public:
    using Key = TableScan::Key;
    // One field's values in the order of keys(), as the table converts them.
    using Column = HeldColumn;

    explicit ColumnCache(size_t columnLimit = 10) : limit_(columnLimit) {}
    ~ColumnCache();
    ColumnCache(const ColumnCache&) = delete;
    ColumnCache& operator=(const ColumnCache&) = delete;

    // Whether a field's values can be held: stored integer, number, text
    // and date fields (a text field with nearly as many values as rows is
    // read from the store each time instead; see load).
    static bool holds(const FieldDef& f);

    // Makes the table's keys, and the given fields (each one held, see
    // holds(), and no more than the limit), current as the store holds them
    // now; reads only what is missing, in one pass. False when the store
    // changed while it read (another program committing): nothing is kept
    // then, and the caller reads the store itself; false too when one of the
    // fields has too many distinct values to be worth holding. Throws DatasetError as a
    // scan does.
    bool load(Store& store, const TableDef& def, const std::vector<int>& fields);
    // After a successful load, until the next load or clear.
    const std::vector<Key>& keys() const { return keys_; }
    const Column& column(int field) const;

    // Starts reading the keys and the given fields (those it holds, no more
    // than the limit) in the background, unless they are held as the store
    // is now or being read. A read already under way goes on and the fields
    // it lacks are read beside it (two reads at most: a third stops the
    // newest, a column the user has already left); a finished one still
    // true to the store is kept first. The shared file store only, outside
    // a transaction; nothing happens otherwise.
    void readAhead(Store& store, const TableDef& def, const std::vector<int>& fields);
    // Whether each field is held (as the store was at its read) or being
    // read ahead: a load then need not read the store itself.
    bool available(const std::vector<int>& fields) const;
    // Reads ahead not taken yet; whether one is still running.
    size_t readsAhead() const { return ahead_.size(); }
    bool hasReadAhead() const { return !ahead_.empty(); }
    bool readingAhead() const;

    void clear();
    size_t columnCount() const { return columns_.size(); }
    size_t columnLimit() const { return limit_; }

private:
    bool fresh(Store& store) const;
    std::vector<int> promote(const std::vector<int>& fields);
    void takeReadAhead(Store& store, const std::vector<int>& missing);
    void takeFinishedReads(Store& store);
    bool beingRead(int field) const;
    void keep(quint64 stamp, qint64 version, std::vector<Key>&& keys, std::vector<int> fields,
              std::vector<Column>&& columns);
    void trim();
    static bool tooVaried(const Column& c);
    size_t limit_;
    bool valid_ = false;
    quint64 stamp_ = 0;
    qint64 version_ = 0;
    std::vector<Key> keys_;
    std::list<std::pair<int, Column>> columns_; // most recently used first
    std::vector<int> varied_; // text fields not held: too many values
    std::vector<std::unique_ptr<ColumnReadAhead>> ahead_; // oldest first
};

} // namespace zarnel
