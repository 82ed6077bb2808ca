#include "ReadOnlyConnection.h"
#include "Store.h"
#include <sqlite3.h>

namespace zarnel {

ReadOnlyConnection::ReadOnlyConnection(const QString& file)
{
    const QByteArray name = file.toUtf8();
    // One thread at a time uses it: no locking of its own.
    if (sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_busy_timeout(db_, Store::kDefaultBusyTimeoutMs);
}

ReadOnlyConnection::~ReadOnlyConnection()
{
    sqlite3_close(db_);
}

bool ReadOnlyConnection::usableFor(const Store& store)
{
    return !store.isServer() && store.durability() == Store::Durability::Shared && !store.inTransaction();
}

} // namespace zarnel
