#pragma once
// The store of a test's child process comes from its command line only:
// "--database ADDRESS" names a server; without it, zarnel.db in its folder.
// A server the environment or a settings file names (a lab PC's own) is
// never used, and the child reads the settings of its data folder.
// Header-only: the children link no test library.
#include "data/StoreAddress.h"
#include <QDir>
#include <QSettings>
#include <QStringList>

namespace zarnel::test {

// Takes "--database ADDRESS" out of args; returns ADDRESS (empty: none).
inline QString takeDatabaseArgument(QStringList& args)
{
    const qsizetype at = args.indexOf(QStringLiteral("--database"));
    if (at < 0 || at + 1 >= args.size())
        return QString();
    const QString address = args.at(at + 1);
    args.remove(at, 2);
    return address;
}

// The child's settings are those of its data folder (the test's own).
inline void useFolderSettings(const QString& folder)
{
    const QString dir = QDir(folder).filePath(QStringLiteral("settings"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir + QStringLiteral("-pc"));
}

// The store at folder the command line names.
inline StorePlace childStorePlace(const QString& folder, const QString& address)
{
    useFolderSettings(folder);
    return StorePlace::named(folder, address);
}

// For a child that runs a program's own windows, which take their store
// from the programs' configuration: that configuration is the command
// line's server, or none (the file), in the folder ZARNEL_HOME names.
inline void configureProgramStore(const QString& address)
{
    useFolderSettings(qEnvironmentVariable("ZARNEL_HOME", QDir::currentPath()));
    if (address.isEmpty())
        qunsetenv("ZARNEL_DATABASE");
    else
        qputenv("ZARNEL_DATABASE", address.toLocal8Bit());
}

// The parent's side: the arguments that name this test's own database (the
// one TestHome chose) to a child; none on the file store.
inline QStringList databaseArguments()
{
    const QString db = qEnvironmentVariable("ZARNEL_DATABASE");
    return db.isEmpty() ? QStringList() : QStringList{QStringLiteral("--database"), db};
}

} // namespace zarnel::test
