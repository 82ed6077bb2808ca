#pragma once
// The saval rows of one evaluation written straight to the store, each
// value converted as saval's field takes it (as Field::setValue and
// Table::post do). Recording writes up to 3000 splits at once; nothing is
// read back. On a server the rows go in batches: flush() ends the writing.
#include <QVariant>
#include <memory>
#include <vector>

namespace zarnel {

class Store;
class StoreRowWriter;
struct TableDef;

class SplitRowsWriter {
public:
    explicit SplitRowsWriter(Store& store);
    ~SplitRowsWriter();
    SplitRowsWriter(const SplitRowsWriter&) = delete;
    SplitRowsWriter& operator=(const SplitRowsWriter&) = delete;

    // saval rows of this evaluation in the store now.
    int rowsOf(int evaluation);
    // Deletes every saval row of this evaluation, in one statement.
    void removeAll(int evaluation);
    // Writes one row: values by field of saval (missing ones empty). Throws
    // DatasetError: "Invalid value for field 'x'" when a value does not fit
    // its field (nothing of the row is written), "Key violation." when its
    // key is taken.
    void write(const std::vector<QVariant>& values);
    // Sends the rows a server store still holds back for its next batch;
    // before the transaction commits. Throws DatasetError as write does.
    void flush();

private:
    Store& store_;
    const TableDef& def_;
    std::vector<int> stored_;
    std::vector<QVariant> row_; // the stored values of the row being written
    std::unique_ptr<StoreRowWriter> insert_;
};

} // namespace zarnel
