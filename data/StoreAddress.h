#pragma once
// Where the store lives: the SQLite file in the data folder (nothing set),
// or a PostgreSQL database named by a connection URI or key=value string
// (ZARNEL_DATABASE in the environment, else the same key in the settings
// file's "Parametros" section). A password is never accepted here: it
// would sit in clear in a settings file or a process environment; libpq's
// password file, service file, or the server's peer/cert login are the way.
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace zarnel {

struct ServerAddress {
    // The connection parameters as libpq reads them, password excluded.
    QList<QPair<QString, QString>> params;
    QString value(const QString& key) const;
    // For messages: postgresql://user@host:port/database, never a secret.
    QString display() const;
    // For messages: host:port (libpq's defaults filled in).
    QString hostPort() const;
};

// Where a store is: zarnel.db in folder, or the server when one is named
// (folder then holds the station's own journal and work files). Empty
// folder: the program folder.
struct StorePlace {
    QString folder;
    std::optional<ServerAddress> server;

    // The programs' choice: the server ZARNEL_DATABASE names (environment,
    // else the settings file), or the file in folder. Throws StoreError.
    static StorePlace configured(const QString& folder);
    // The file in folder, whatever the environment or the settings say.
    static StorePlace file(const QString& folder) { return {folder, std::nullopt}; }
    // A tool's command line: the server when address is not empty, else the
    // file in folder. Throws StoreError for an address that cannot be used.
    static StorePlace named(const QString& folder, const QString& address);
};

// The setting's name (environment and settings file).
QString storeAddressKey();

// Parses a setting's value. Empty: no server (the SQLite file). Throws
// StoreError with a Portuguese text for a value libpq cannot read, one
// carrying a password, or one that names no database.
std::optional<ServerAddress> parseServerAddress(const QString& setting);

// The running program's choice: environment first, then the settings file.
std::optional<ServerAddress> configuredServerAddress();

} // namespace zarnel
