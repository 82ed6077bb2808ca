#include "Settings.h"
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <optional>

namespace zarnel {

namespace {

const QString kSection = QStringLiteral("Parametros");

// The text after "name=" in section [Parametros] of an INI file, as typed;
// nullopt when the file has no such line.
std::optional<QString> typedValue(const QString& fileName, const QString& name)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    bool inSection = false;
    std::optional<QString> found;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line == QLatin1Char('[') + kSection + QLatin1Char(']');
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0 && line.left(eq).trimmed() == name)
            found = line.mid(eq + 1).trimmed(); // the last line wins, as in QSettings
    }
    return found;
}

} // namespace

QString Settings::read(const QString& name)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelra.Zarnel"));
    s.beginGroup(kSection);
    const QVariant v = s.value(name);
    if (v.metaType().id() != QMetaType::QStringList)
        return v.toString();
    // An unquoted comma makes the INI format read a list ("1,92" as "1" and
    // "92"): the value is taken as it was typed.
    const QStringList parts = v.toStringList();
    const QString joined = parts.join(QLatin1Char(','));
    QStringList files{s.fileName()};
    files << QSettings(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Quelra.Zarnel")).fileName();
    for (const QString& file : files) {
        const std::optional<QString> typed = typedValue(file, name);
        if (!typed)
            continue;
        // Quotes and escapes were read by QSettings itself: its parts stand.
        if (typed->contains(QLatin1Char('"')) || typed->contains(QLatin1Char('\\')))
            return joined;
        return *typed;
    }
    return joined;
}

QString Settings::fileName()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelra.Zarnel")).fileName();
}

void Settings::write(const QString& name, const QString& value)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelra.Zarnel"));
    s.beginGroup(kSection);
    s.setValue(name, value);
    s.sync();
}

} // namespace zarnel
