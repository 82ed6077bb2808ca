#pragma once
// A benchmark writes only its own stores: a server the environment names
// (a lab PC's ZARNEL_DATABASE) and the user's and the PC's settings never
// reach the programs' code it runs, which reads its settings from
// settingsFolder instead.
#include <QSettings>
#include <QString>

namespace zarnel::bench {

inline void ownStoresOnly(const QString& settingsFolder)
{
    qunsetenv("ZARNEL_DATABASE");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settingsFolder + QStringLiteral("/pc"));
}

} // namespace zarnel::bench
