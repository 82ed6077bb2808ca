/*
 * Reads and writes the capture service's operator choices, the gate layout of each protocol and
 * the last test number in an INI file in the user's settings scope, all under the "Captura" group.
 * Each accessor opens its own QSettings, so nothing is held between calls, and each save ends with
 * sync() so the file is written at once. The device and start-mode keywords written by
 * deviceKeyword and startKeyword are read back by plain string comparison, so both sides must use
 * the same words.
 */
#include "ServiceSettings.h"
#include <QSettings>

namespace zarnel::service {

// Any kind other than Timer is written as "controller"; choices() reads back exactly these two
// words, plus "auto".
QString deviceKeyword(DeviceKind kind) { return kind == DeviceKind::Timer ? QStringLiteral("timer") : QStringLiteral("controller"); }
QString startKeyword(StartMode mode)
{
    return mode == StartMode::FirstGate ? QStringLiteral("first-gate") : QStringLiteral("leave-beam");
}

OperatorChoices ServiceSettings::choices()
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelra.Zarnel"));
    s.beginGroup(QStringLiteral("Captura"));
    OperatorChoices c;
    c.port = s.value(QStringLiteral("Porta"), c.port).toString();
    const QString device = s.value(QStringLiteral("Dispositivo")).toString();
    // A missing or unknown value reads as Timer; "auto" also reads as Timer here, with the next
    // line setting anyDevice.
    c.device = device == u"controller" ? DeviceKind::Controller : DeviceKind::Timer;
    c.anyDevice = device == u"auto";
    c.protocol = s.value(QStringLiteral("Protocolo"), 0).toInt();
    c.group = s.value(QStringLiteral("Grupo"), 0).toInt();
    c.athlete = s.value(QStringLiteral("Avaliado"), 0).toInt();
    // Anything but "leave-beam", a missing key included, means FirstGate.
    c.start = s.value(QStringLiteral("Partida")).toString() == u"leave-beam" ? StartMode::LeaveBeam : StartMode::FirstGate;
    // Out-of-range values are clamped, not rejected: a stored 20000 reads as 10000 and -5 as 0.
    // Text that is not a number converts to 0 through toInt, which gives 0 here but 1 for the
    // timeout below.
    c.minGapMs = qBound(0, s.value(QStringLiteral("IntervaloMinimoMs"), c.minGapMs).toInt(), 10000);
    c.timeoutS = qBound(1, s.value(QStringLiteral("TempoLimiteS"), c.timeoutS).toInt(), 134);
    return c;
}

void ServiceSettings::saveChoices(const OperatorChoices& c)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelra.Zarnel"));
    s.beginGroup(QStringLiteral("Captura"));
    s.setValue(QStringLiteral("Porta"), c.port);
    // With anyDevice set, "auto" replaces the device keyword, so the chosen kind is not stored and
    // reads back as Timer.
    s.setValue(QStringLiteral("Dispositivo"), c.anyDevice ? QStringLiteral("auto") : deviceKeyword(c.device));
    s.setValue(QStringLiteral("Protocolo"), c.protocol);
    s.setValue(QStringLiteral("Grupo"), c.group);
    s.setValue(QStringLiteral("Avaliado"), c.athlete);
    s.setValue(QStringLiteral("Partida"), startKeyword(c.start));
    s.setValue(QStringLiteral("IntervaloMinimoMs"), c.minGapMs);
    s.setValue(QStringLiteral("TempoLimiteS"), c.timeoutS);
    s.sync();
}

// Distances and terminals pair by position: the gate at 20 m is on terminal 3.
GateLayout ServiceSettings::defaultLayout() { return GateLayout{{0, 10, 20, 30, 40}, {1, 2, 3, 4, 5}}; }

GateLayout ServiceSettings::layout(int protocol)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelra.Zarnel"));
    s.beginGroup(QStringLiteral("Captura"));
    // Each protocol has its own subgroup; protocol 3 reads from "Captura/Arranjo3".
    s.beginGroup(QStringLiteral("Arranjo%1").arg(protocol));
    GateLayout l = defaultLayout();
    // Each list replaces the default only when it parses, so a stored distance list can end up
    // beside the default terminals, or the other way round.
    if (const auto d = parseNumberList(s.value(QStringLiteral("Distancias")).toString()))
        l.distances = *d;
    if (const auto t = parseNumberList(s.value(QStringLiteral("Terminais")).toString()))
        l.terminals = *t;
    return l;
}

void ServiceSettings::saveLayout(int protocol, const GateLayout& layout)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelra.Zarnel"));
    s.beginGroup(QStringLiteral("Captura"));
    s.beginGroup(QStringLiteral("Arranjo%1").arg(protocol));
    s.setValue(QStringLiteral("Distancias"), GateLayout::listText(layout.distances));
    s.setValue(QStringLiteral("Terminais"), GateLayout::listText(layout.terminals));
    s.sync();
}

int ServiceSettings::lastTestNumber()
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelra.Zarnel"));
    s.beginGroup(QStringLiteral("Captura"));
    // 0 when no test number was ever saved.
    return s.value(QStringLiteral("UltimoTeste"), 0).toInt();
}

void ServiceSettings::saveLastTestNumber(int number)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelra.Zarnel"));
    s.beginGroup(QStringLiteral("Captura"));
    s.setValue(QStringLiteral("UltimoTeste"), number);
    s.sync();
}

} // namespace zarnel::service
