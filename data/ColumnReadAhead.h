#pragma once
// The keys and some numeric columns of a table read in a thread of its
// own, over a read-only connection of its own to the store's file, while
// the window goes on: a large table's columns are then in memory by the
// time a user asks for a figure over them. The result counts only as the
// store was when the read started: the caller notes the store's write
// stamp and data version then, and takes the result only while both are
// unchanged (nothing committed since, by this program or another, so the
// thread's snapshot is the store as it is now).
#include "FieldDef.h"
#include "HeldColumn.h"
#include "TableScan.h"
#include <QString>
#include <atomic>
#include <future>
#include <optional>
#include <vector>

namespace zarnel {

class ColumnReadAhead {
public:
    struct Columns {
        std::vector<TableScan::Key> keys;
        std::vector<HeldColumn> columns; // one per field, in fields() order
    };
    // Starts at once. select: TableScan::columnsSelect(fields); keyColumns:
    // its number of key columns. stamp, version: the store's as it is now.
    ColumnReadAhead(const QString& file, const TableDef& def, const QString& select, int keyColumns,
                    std::vector<int> fields, quint64 stamp, qint64 version);
    // Stops the thread (it notices within a thousand rows) and waits for it.
    ~ColumnReadAhead();
    ColumnReadAhead(const ColumnReadAhead&) = delete;
    ColumnReadAhead& operator=(const ColumnReadAhead&) = delete;

    const std::vector<int>& fields() const { return fields_; }
    bool covers(const std::vector<int>& fields) const;
    quint64 stamp() const { return stamp_; }
    qint64 version() const { return version_; }
    bool finished() const;

    // Waits for the end of the read: the columns, or nullopt when it could
    // not be read whole (the file could not be opened, a bad key, stopped).
    // Once only.
    std::optional<Columns> take();

private:
    std::vector<int> fields_;
    quint64 stamp_;
    qint64 version_;
    std::atomic<bool> cancel_{false};
    std::future<std::optional<Columns>> result_;
};

} // namespace zarnel
