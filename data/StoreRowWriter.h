#pragma once
// Rows appended to one table of the store through the engine's own
// statement interface, for writers of thousands of rows at once (a recorded
// test's splits): each value is bound directly, without the driver's
// per-value bookkeeping, which costs more than the insert itself. On a
// server store the rows go through one prepared statement of the driver.
// A table's post stays the portable path.
#include <QStringList>
#include <QVariant>
#include <memory>

class QSqlQuery;

namespace zarnel {

class Store;

class StoreRowWriter {
public:
    // Prepares the insert of these columns. Throws DatasetError.
    StoreRowWriter(Store& store, const QString& table, const QStringList& columns);
    ~StoreRowWriter();
    StoreRowWriter(const StoreRowWriter&) = delete;
    StoreRowWriter& operator=(const StoreRowWriter&) = delete;

    // One row, values in column order as stored (null, integers, doubles,
    // text). Throws DatasetError: "Key violation." when its key is taken.
    void insert(const QVariant* values);
    // The same with the row's size checked.
    void insert(const QVariantList& values);

private:
    Store& store_;
    QString table_;
    int columns_;
    void* statement_ = nullptr; // sqlite3_stmt*
    std::unique_ptr<QSqlQuery> server_; // on a server store
};

} // namespace zarnel
