#pragma once
// A read-only connection of its own to a store's file, for a reader in
// another thread while the window's connection goes on (columns read
// ahead, an export's splits). Each statement on it sees the store as
// committed when it starts, as a statement on the window's connection
// outside a transaction does.
#include <QString>

struct sqlite3;

namespace zarnel {

class Store;

class ReadOnlyConnection {
public:
    explicit ReadOnlyConnection(const QString& file);
    ~ReadOnlyConnection();
    ReadOnlyConnection(const ReadOnlyConnection&) = delete;
    ReadOnlyConnection& operator=(const ReadOnlyConnection&) = delete;

    // Null when the file could not be opened.
    sqlite3* handle() const { return db_; }

    // Whether the store may be read beside its own connection: the shared
    // file only (a scratch file keeps no write-ahead log, so a reader there
    // would hold off this program's writes), outside a transaction (the
    // other connection would not see its writes).
    static bool usableFor(const Store& store);

private:
    sqlite3* db_ = nullptr;
};

} // namespace zarnel
