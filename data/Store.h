#pragma once
// The store: one SQLite file, zarnel.db, in the program folder, shared by
// the three programs (WAL, busy timeout), or a PostgreSQL database shared by
// the stations of a lab. A new store gets its tables; an existing one that
// lacks a table or a field, declares another type or cannot be written is
// refused, its bytes unchanged.
#include "FieldDef.h"
#include "OddValues.h"
#include "StoreAddress.h"
#include "common/Error.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace zarnel {

class Table;
class StoreWatch;

// A failure of the store itself; its text is Portuguese and names the file.
class StoreError : public Error {
public:
    explicit StoreError(const QString& text) : Error(text) {}
};

// Another program held the store's write lock for longer than the caller
// would wait; nothing was written and trying again later may succeed.
class StoreBusyError : public StoreError {
public:
    using StoreError::StoreError;
};

// The database server does not answer (down, network lost). Nothing was
// written; the store reconnects when it answers again.
class StoreUnreachableError : public StoreBusyError {
public:
    using StoreBusyError::StoreBusyError;
};

class ServerLink;
// What a window says while it waits for another program's lock.
QString storeBusyText();
// What is said of a server that does not answer; hostPort as
// ServerAddress::hostPort gives it.
QString serverUnreachableText(const QString& hostPort);

class Store {
public:
    // Shared: the store of the three programs (WAL, synced). Scratch: a work
    // table file rebuilt from the store whenever needed ("rast.db", "S2.DB"):
    // no journal file and no syncing, as losing it costs nothing.
    enum class Durability { Shared, Scratch };

    // Opens (creating when missing) the database file and makes sure every
    // table in tables exists with its fields. Throws StoreError with a clear
    // message naming the file; never overwrites or truncates the file.
    // busyTimeoutMs: how long a statement waits for another program's lock.
    Store(const QString& fileName, const QList<TableDef>& tables,
          int busyTimeoutMs = kDefaultBusyTimeoutMs, Durability durability = Durability::Shared);
    Store(const QString& fileName, const QList<TableDef>& tables, Durability durability)
        : Store(fileName, tables, kDefaultBusyTimeoutMs, durability) {}
    // The store on a PostgreSQL server; localFolder is the station's own data
    // folder (its journal and work files). Throws StoreError: server down,
    // login refused, a table or field missing.
    Store(const ServerAddress& server, const QString& localFolder, const QList<TableDef>& tables,
          int busyTimeoutMs = kDefaultBusyTimeoutMs);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    QSqlDatabase db() const;
    // The file, or the server's address for messages (no secret in it).
    const QString& fileName() const { return fileName_; }
    const QString& connectionName() const { return connection_; }
    bool isServer() const { return server_ != nullptr; }
    // The server's host:port for messages; empty for a file.
    QString serverHostPort() const;
    Durability durability() const { return durability_; }
    // The station's own data folder (the file's folder on SQLite).
    const QString& localFolder() const { return localFolder_; }
    // Whether the server answers now, reconnecting when the link was lost
    // (every open table then re-reads). Always true for a file. Never throws.
    bool reachable();

    // Drops the table when present and creates it empty from def.
    void recreateTable(const TableDef& def);
    // The column that identifies a row of a table without key fields (on
    // the server an identity column of that name).
    static QString rowIdColumn() { return QStringLiteral("rowid"); }

    // Write transactions (BEGIN IMMEDIATE), nesting. An inner one is a
    // savepoint: its rollback undoes its own writes at once and dooms the
    // outer transaction, whose commit then rolls everything back and throws
    // StoreError. After every rollback of the outermost transaction each
    // table open on the store re-reads it (see Table::storeChanged).
    // busyWaitMs >= 0: how long the outermost BEGIN waits for another
    // program's lock instead of the connection's busy timeout, so that the
    // window's thread is not held for long (StoreBusyError when it runs out).
    void begin(int busyWaitMs = -1);
    // Whether the write lock can be had within busyWaitMs: takes it and
    // lets it go at once (nothing written, no table re-reads). Throws
    // StoreBusyError when another program holds it. Outside a transaction.
    void probeWriteLock(int busyWaitMs);
    void commit();
    void rollback();
    bool inTransaction() const { return depth_ > 0; }
    int transactionDepth() const { return depth_; }
    bool transactionDoomed() const { return doomed_; }

    // Changes with every write through this connection (tables' posts and
    // deletes, plain statements, rollbacks); with dataVersion() (other
    // connections' commits) it tells whether rows read earlier are still
    // what the store holds.
    quint64 writeStamp() const;
    void noteWrite() { ++rollbacks_; }
    qint64 dataVersion() const;

    // The identity of the row under a table's key (see RowIdentities.h): 0
    // for no row or one stored before identities were kept, -1 when this
    // store cannot say. lock: inside a transaction, the row cannot be
    // replaced by another station until it ends.
    qint64 rowIdentity(const TableDef& def, qint64 key, bool lock = false) const;

    // Tables on this store, told of rollbacks. Called by Table.
    void attach(Table* t);
    void detach(Table* t);

    // Consistent copy of the whole database into another file (online
    // backup). progress(done, total) may be called; returns false and sets
    // error on failure, leaving any existing target untouched.
    bool backupTo(const QString& target, QString* error,
                  const std::function<void(int, int)>& progress = {}) const;

    // A program ending on a signal while a handler is half-way: every
    // database connection of the process is closed at once, an open
    // transaction rolled back, so nothing half-made is kept and the
    // write-ahead log is folded in. No table may be used afterwards.
    static void abandonAll();

    static constexpr int kDefaultBusyTimeoutMs = 8000;
    // Stores up to this size are checked page by page at every open.
    static constexpr qint64 kWholeCheckBytes = 32 * 1024 * 1024;
    static int busyTimeoutMs() { return kDefaultBusyTimeoutMs; } // the default
    int busyTimeout() const { return busyTimeout_; }

    // Every open table re-reads the store now or when its edit ends.
    void rereadTables();

    // Values of the wrong kind found in typed fields as rows are read.
    OddValueNotices& oddValues() const { return oddValues_; }

private:
    friend class ServerLink;
    QString openAndCheck(const QList<TableDef>& tables);
    QString openServer(const QList<TableDef>& tables);
    void checkServerTable(const TableDef& def);
    void createServerTable(const TableDef& def);
    void setUpSession();
    [[noreturn]] void throwServerFailure(const QSqlError& e, const QString& failure);
    bool connectionLost() const;
    bool serverTransactionFailed() const;
    bool backupServerTo(const QString& target, QString* error) const;
    void tablesReconnected();
    void releaseStatements();
    void checkTable(const TableDef& def);
    void ensureTable(const TableDef& def);
    void ensureIndexes(const TableDef& def);
    QString fileName_;
    QString connection_;
    int busyTimeout_ = kDefaultBusyTimeoutMs;
    Durability durability_ = Durability::Shared;
    void rollbackAll();
    void exec(const QString& sql, const QString& failure);
    int depth_ = 0;
    quint64 rollbacks_ = 0;
    void* handle_ = nullptr; // the connection's sqlite3*, for its change counter
    bool doomed_ = false;
    bool failed_ = false;
    std::vector<Table*> tables_;
    bool isNew_ = true;
    bool identities_ = false;
    QString localFolder_;
    std::unique_ptr<ServerLink> server_; // null for a file
    std::unique_ptr<StoreWatch> watch_;  // the shared file: other programs' commits
    mutable std::unique_ptr<QSqlQuery> versionQuery_;
    mutable OddValueNotices oddValues_;
};

// RAII: rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Store& s, int busyWaitMs = -1) : store_(s) { store_.begin(busyWaitMs); }
    ~Transaction() { if (!done_) { try { store_.rollback(); } catch (...) {} } }
    void commit() { store_.commit(); done_ = true; }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
private:
    Store& store_;
    bool done_ = false;
};

} // namespace zarnel
