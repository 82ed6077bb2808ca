#pragma once
// The store: one SQLite file, zarnel.db, in the program folder, shared by
// the three programs (WAL, busy timeout). Creates missing tables.
#include "FieldDef.h"
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <stdexcept>

namespace zarnel {

class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }
private:
    QString text_;
};

class Store {
public:
    // Shared: the store of the three programs (WAL, synced). Scratch: a work
    // table file rebuilt from the store whenever needed ("rast.db", "S2.DB"):
    // no journal file and no syncing, as losing it costs nothing.
    enum class Durability { Shared, Scratch };

    // Opens (creating when missing) the database file and makes sure every
    // table in tables exists with its fields. Throws StoreError with a clear
    // message naming the file; never overwrites or truncates the file.
    Store(const QString& fileName, const QList<TableDef>& tables, Durability durability = Durability::Shared);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    QSqlDatabase db() const;
    const QString& fileName() const { return fileName_; }
    const QString& connectionName() const { return connection_; }

    // Write transactions (BEGIN IMMEDIATE), nesting: only the outermost one
    // reaches the store.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return depth_ > 0; }

    // Consistent copy of the whole database into another file (online
    // backup). progress(done, total) may be called; returns false and sets
    // error on failure, leaving any existing target untouched.
    bool backupTo(const QString& target, QString* error,
                  const std::function<void(int, int)>& progress = {}) const;

    static int busyTimeoutMs() { return 8000; }

private:
    QString openAndCheck(const QList<TableDef>& tables);
    void ensureTable(const TableDef& def);
    QString fileName_;
    QString connection_;
    Durability durability_ = Durability::Shared;
    int depth_ = 0;
    bool failed_ = false;
};

// RAII: rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Store& s) : store_(s) { store_.begin(); }
    ~Transaction() { if (!done_) { try { store_.rollback(); } catch (...) {} } }
    void commit() { store_.commit(); done_ = true; }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
private:
    Store& store_;
    bool done_ = false;
};

} // namespace zarnel
