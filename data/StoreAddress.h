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
    // For messages: user@host/database, never a secret.
    QString display() const;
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
