/*
 * Runs one column read on a thread made by std::async, using a read-only connection it opens
 * itself to the store's file. The constructor starts the read at once. take hands over the result
 * once; finished polls without blocking. The destructor raises cancel_ and waits, so the thread
 * never outlives the object whose cancel_ it reads. Any failure yields nullopt rather than an
 * exception.
 */
#include "ColumnReadAhead.h"
#include "ColumnPass.h"
#include "ReadOnlyConnection.h"
#include "Store.h"
#include "StoreRowReader.h"
#include <algorithm>

namespace zarnel {

namespace {

std::optional<ColumnReadAhead::Columns> readColumns(const QString& file, const TableDef& def, const QString& select,
                                                    int keyColumns, const std::vector<int>& fields,
                                                    const std::atomic<bool>& cancel)
{
    const ReadOnlyConnection connection(file);
    // A connection that could not open gives nullopt, the same as a failed read.
    if (!connection.handle())
        return std::nullopt;
    ColumnReadAhead::Columns out;
    for (int f : fields) {
        // The columns are made before the pass, because readColumnPass picks coded or numeric
        // appending from each column's kind.
        out.columns.push_back(HeldColumn::forField(def.fields[f]));
    }
    try {
        StoreRowReader reader(connection.handle(), select, def.name);
        if (!readColumnPass(reader, def, keyColumns, fields, out.keys, out.columns, &cancel))
            return std::nullopt;
    } catch (...) {
        // The window's own read names what is wrong when it needs the columns.
        return std::nullopt;
    }
    return out;
}

} // namespace

ColumnReadAhead::ColumnReadAhead(const QString& file, const TableDef& def, const QString& select, int keyColumns,
                                 std::vector<int> fields, quint64 stamp, qint64 version)
    : fields_(std::move(fields)), stamp_(stamp), version_(version)
{
    // The thread gets copies: nothing it reads belongs to the window.
    result_ = std::async(std::launch::async, [this, file, def, select, keyColumns, fields = fields_] {
        return readColumns(file, def, select, keyColumns, fields, cancel_);
    });
}

ColumnReadAhead::~ColumnReadAhead()
{
    // Set before waiting, so a running pass stops within 1024 rows instead of reading the whole
    // table.
    cancel_ = true;
    if (result_.valid())
        result_.wait();
}

bool ColumnReadAhead::covers(const std::vector<int>& fields) const
{
    return std::all_of(fields.begin(), fields.end(), [&](int f) {
        return std::find(fields_.begin(), fields_.end(), f) != fields_.end();
    });
}

bool ColumnReadAhead::finished() const
{
    // A result already taken counts as finished.
    return !result_.valid() || result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::optional<ColumnReadAhead::Columns> ColumnReadAhead::take()
{
    if (!result_.valid())
        return std::nullopt;
    // get leaves the future invalid, so a second take returns nullopt.
    return result_.get();
}

} // namespace zarnel
