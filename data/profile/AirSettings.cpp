/*
 * Turns the four stored run-condition texts into AirConditions. Each text goes through take, which
 * keeps the struct's default when the text is empty and replaces it only with a finite number
 * inside that setting's range. Otherwise take keeps the default and adds one Portuguese warning.
 * readAirSettings supplies the texts from Settings, and describeAir formats a result for display.
 */
#include "AirSettings.h"
#include "common/Settings.h"
#include "common/TextFormats.h"
#include <cmath>

namespace zarnel::profile {

namespace {

struct Range {
    const char* name;
    const char* unit;
    double low, high;
};

// Wide enough for any lab on Earth, narrow enough to catch a unit mix-up
// (centimetres for metres, hPa for mmHg).
constexpr Range HeightRange{"Altura", "m", 1.0, 2.5};
constexpr Range TemperatureRange{"Temperatura", "°C", -30.0, 50.0};
constexpr Range PressureRange{"Pressao", "mmHg", 450.0, 800.0};
constexpr Range WindRange{"Vento", "m/s", -20.0, 20.0};

// A comma is turned into a point, so "1,80" parses as 1.8. The range is inclusive at both ends.
// For example, "180" for Altura parses but lies outside 1 to 2.5, so height stays 1.75 and the
// warning names the range.
void take(const QString& text, const Range& range, double& value, QStringList& warnings)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    QString plain = t;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (ok && std::isfinite(v) && v >= range.low && v <= range.high) {
        value = v;
        return;
    }
    // A number that parses but lies outside the range gets the range in its message. Anything that
    // does not parse gets the format hint. The value reported as used is still the default,
    // because value was not touched.
    const QString why = ok && std::isfinite(v)
                            ? QStringLiteral("fora de %1 a %2 %3").arg(formatGeneral(range.low), formatGeneral(range.high),
                                                                      QString::fromUtf8(range.unit))
                            : QStringLiteral("não é um número (vírgula ou ponto decimal, sem unidade)");
    warnings << QStringLiteral("Configuração \"%1\" inválida (\"%2\"): %3; usado %4 %5.")
                    .arg(QString::fromUtf8(range.name), t, why, formatGeneral(value), QString::fromUtf8(range.unit));
}

} // namespace

AirSettings parseAirSettings(const QString& altura, const QString& temperatura, const QString& pressao,
                             const QString& vento)
{
    // s starts from AirConditions' defaults, which take keeps for any empty or refused text.
    AirSettings s;
    take(altura, HeightRange, s.air.height, s.warnings);
    take(temperatura, TemperatureRange, s.air.temperature, s.warnings);
    take(pressao, PressureRange, s.air.pressure, s.warnings);
    take(vento, WindRange, s.air.wind, s.warnings);
    return s;
}

AirSettings readAirSettings()
{
    return parseAirSettings(Settings::read(QStringLiteral("Altura")), Settings::read(QStringLiteral("Temperatura")),
                            Settings::read(QStringLiteral("Pressao")), Settings::read(QStringLiteral("Vento")));
}

QString describeAir(const AirConditions& air)
{
    return QStringLiteral("Ambiente: %1 m; %2 °C; %3 mmHg; vento %4 m/s")
        .arg(formatFloat(air.height, QStringLiteral("0.00")), formatFloat(air.temperature, QStringLiteral("0.0")),
             formatFloat(air.pressure, QStringLiteral("0")), formatFloat(air.wind, QStringLiteral("0.0")));
}

} // namespace zarnel::profile
