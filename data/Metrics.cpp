#include "Metrics.h"
#include "Table.h"
#include "common/Dialogs.h"
#include <cmath>

namespace zarnel::metrics {

bool divide(double a, double b, double& out)
{
    if (b == 0.0) {
        out = 0;
        return false;
    }
    const double r = a / b;
    if (!std::isfinite(r)) {
        out = 0;
        return false;
    }
    out = r;
    return true;
}

bool startsRun(int seq, int npontos)
{
    if (npontos < 1)
        npontos = 1;
    return seq <= 1 || (seq - 1) % npontos == 0;
}

SplitFigures splitFigures(int metres, int timeMs, double previousSpeed)
{
    SplitFigures s;
    double v = 0;
    if (divide(double(metres), double(timeMs), v))
        s.ms = v * 1000.0;
    s.kmh = 3.6 * s.ms;
    double a = 0;
    if (divide(s.ms - previousSpeed, double(timeMs) / 1000.0, a))
        s.acceleration = a;
    return s;
}

Accumulated accumulate(bool firstOfRun, int metres, int timeMs, const SplitFigures& own,
                       const Accumulated& prev)
{
    Accumulated a;
    if (firstOfRun) {
        a.metres = metres;
        a.timeMs = timeMs;
        a.ms = own.ms;
        a.kmh = own.kmh;
        a.acceleration = own.acceleration;
        return a;
    }
    a.metres = prev.metres + metres;
    a.timeMs = prev.timeMs + timeMs;
    double v = 0;
    if (divide(double(a.metres), double(a.timeMs), v)) {
        a.ms = v * 1000.0;
    } else {
        a.msFailed = true;
        a.ms = 0;
    }
    a.kmh = 3.6 * a.ms;
    double acc = 0;
    if (divide(a.ms, double(a.timeMs) / 1000.0, acc))
        a.acceleration = acc;
    else
        a.accFailed = true;
    return a;
}

void recalcAggregates(Table& maval, Table& saval)
{
    const QString caption = QStringLiteral("Erro - Teste ") + maval.fieldByName(QStringLiteral("Avaliacao")).asString();
    auto warn = [&](const char* text) {
        dialogs().message(nullptr, caption, QString::fromUtf8(text), MsgIcon::Warning, Ok);
    };
    const int npontos = maval.fieldByName(QStringLiteral("Npontos")).asInteger();
    Field& seq = saval.fieldByName(QStringLiteral("Sequencia"));
    Field& metros = saval.fieldByName(QStringLiteral("Metros"));
    Field& ms = saval.fieldByName(QStringLiteral("Milisegundos"));
    Field& vel = saval.fieldByName(QStringLiteral("Ms"));
    Field& acc = saval.fieldByName(QStringLiteral("Aceleracao"));

    saval.first();
    qint64 totalTime = 0, totalMetres = 0;
    int runs = 0, n = 0;
    double sumSpeed = 0, sumAcc = 0;
    if (!saval.eof() && seq.asInteger() == 0) {
        totalTime += ms.asInteger();
        saval.next();
    }
    double maxAcc = acc.asFloat(), minAcc = maxAcc;
    double maxSpeed = vel.asFloat(), minSpeed = maxSpeed;
    // After the reaction row with no split following, the table stands past
    // its end (on the reaction row): the extremes read that row's empty values.
    if (saval.eof() && !saval.isEmpty() && seq.asInteger() == 0) {
        maxAcc = minAcc = maxSpeed = minSpeed = 0;
    }
    while (!saval.eof()) {
        totalMetres += metros.asInteger();
        totalTime += ms.asInteger();
        const double a = acc.asFloat(), v = vel.asFloat();
        sumAcc += a;
        sumSpeed += v;
        ++n;
        const int np = npontos < 1 ? 1 : npontos;
        if ((seq.asInteger() - 1) % np == 0)
            ++runs;
        maxAcc = std::max(maxAcc, a);
        minAcc = std::min(minAcc, a);
        maxSpeed = std::max(maxSpeed, v);
        minSpeed = std::min(minSpeed, v);
        saval.next();
    }

    maval.edit();
    auto set = [&](const char* name, const QVariant& v) { maval.fieldByName(QString::fromUtf8(name)).setValue(v); };
    set("Distanciatotal", int(totalMetres));
    set("Tempototal", int(totalTime));
    set("Qtdcorridas", runs);
    set("Aceleracaomaxima", maxAcc);
    set("Velocidademaxima", maxSpeed);
    set("Aceleracaominima", minAcc);
    set("Velocidademinima", minSpeed);
    double mean = 0;
    if (!divide(sumAcc, double(n), mean))
        warn("Erro ao calcular Aceleração Média! Valor ficará zerado.");
    set("Aceleracaomedia", mean);
    double meanSpeed = 0;
    if (!divide(sumSpeed, double(n), meanSpeed))
        warn("Erro ao calcular Velocidade Média! Valor ficará zerado.");
    set("Velocidademedia", meanSpeed);
    const double vmax = maval.fieldByName(QStringLiteral("Velocidademaxima")).asFloat();
    const double vmin = maval.fieldByName(QStringLiteral("Velocidademinima")).asFloat();
    const double vmed = maval.fieldByName(QStringLiteral("Velocidademedia")).asFloat();
    set("Kmhmax", 3.6 * vmax);
    set("kmhmin", 3.6 * vmin);
    set("kmhmed", 3.6 * vmed);
    double fadiga = 0;
    if (!divide((vmax - vmin) * 100.0, vmax, fadiga))
        warn("Erro ao calcular Fadiga! Valor ficará zerado.");
    set("fadiga", fadiga);
    maval.post();
}

} // namespace zarnel::metrics
