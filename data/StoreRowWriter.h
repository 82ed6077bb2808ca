#pragma once
// Rows appended to one table of the store through the engine's own
// statement interface, for writers of thousands of rows at once (a recorded
// test's splits): each value is bound directly, without the driver's
// per-value bookkeeping, which costs more than the insert itself. On a
// server store the rows are sent in batches, many rows to one prepared
// statement (one round trip per batch): flush() sends what is left, and
// must come before the transaction commits. A table's post stays the
// portable path.
#include <QStringList>
#include <QVariant>
#include <memory>

class QSqlQuery;

namespace zarnel {

class Store;
class StoreRowReader;

class StoreRowWriter {
public:
    // Prepares the insert of these columns. Throws DatasetError.
    StoreRowWriter(Store& store, const QString& table, const QStringList& columns);
    ~StoreRowWriter();
    StoreRowWriter(const StoreRowWriter&) = delete;
    StoreRowWriter& operator=(const StoreRowWriter&) = delete;

    // One row, values in column order as stored (null, integers, doubles,
    // text). Throws DatasetError: "Key violation." when its key is taken
    // (on a server, a key of the batch this row completes).
    void insert(const QVariant* values);
    // The same with the row's size checked.
    void insert(const QVariantList& values);
    // One row partly copied from a reader's current row: a column with
    // from[c] >= 0 takes the reader's column from[c] exactly as it is stored
    // (no conversion at all), the others values[c].
    void insert(const QVariant* values, const StoreRowReader& reader, const int* from);
    // Sends the rows still held (server store; nothing to do on a file).
    // Throws DatasetError as insert does.
    void flush();
    // Rows of one statement on a server store.
    static constexpr int kBatchRows = 200;

private:
    Store& store_;
    QString table_;
    int columns_;
    void* statement_ = nullptr; // sqlite3_stmt*
    QString insertText(int rows) const;
    void send(QSqlQuery& q, int rows);
    void bind(int column, const QVariant& v);
    void step();
    std::unique_ptr<QSqlQuery> server_; // a whole batch, on a server store
    QStringList quotedColumns_;
    QVariantList held_;                  // rows not yet sent, values in order
};

} // namespace zarnel
