#include "Settings.h"
#include <QSettings>

namespace zarnel {


QString Settings::read(const QString& name)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelra.Zarnel"));
    s.beginGroup(QStringLiteral("Parametros"));
    return s.value(name).toString();
}

void Settings::write(const QString& name, const QString& value)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelra.Zarnel"));
    s.beginGroup(QStringLiteral("Parametros"));
    s.setValue(name, value);
    s.sync();
}

} // namespace zarnel
