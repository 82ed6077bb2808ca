#pragma once
// A program's work table in a file of its own beside the store (a list's
// rows, an analysis' figures): emptied by being created anew, never shared
// with the other programs, and left on disk when the program ends.
#include "Store.h"
#include "Table.h"
#include <memory>

namespace zarnel {

class WorkTable {
public:
    // Nothing is opened or created yet.
    WorkTable(const QString& fileName, const TableDef& def);
    ~WorkTable();
    WorkTable(const WorkTable&) = delete;
    WorkTable& operator=(const WorkTable&) = delete;

    // Closes the table, deletes the file (ignoring a failure: a missing file
    // is fine, a file still held elsewhere is emptied instead), creates the
    // table anew and opens it. Throws StoreError when it cannot be created.
    void rebuild();
    // Opens the file as it is (with the table added if it lacks it) when it
    // exists and is a database; returns false otherwise.
    bool openExisting();
    void close();

    bool isOpen() const { return table_ != nullptr; }
    Table& table() const { return *table_; }   // only while open
    Store& store() const { return *store_; }   // only while open
    const QString& fileName() const { return fileName_; }
    const TableDef& def() const { return def_; }

private:
    QString fileName_;
    TableDef def_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Table> table_;
};

} // namespace zarnel
