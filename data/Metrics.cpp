/*
 * Derives the speeds, accelerations and totals of a sprint evaluation from its splits' metres and
 * milliseconds. splitFigures gives one split's own figures, and accumulate adds them to the
 * running totals of its run. aggregates summarises all rows, and recalcAggregates writes that
 * summary into maval's current row. Every division goes through divide, so a failed one leaves 0
 * and, where it matters, sets a flag that becomes a user warning.
 */
#include "Metrics.h"
#include "Table.h"
#include <cmath>

namespace zarnel::metrics {

bool divide(double a, double b, double& out)
{
    if (b == 0.0) {
        out = 0;
        return false;
    }
    const double r = a / b;
    // Catches an infinite quotient from a finite divisor, such as 1e308 / 1e-10.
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
    // Sequences count from 1, so with npontos 3 runs open at 1, 4 and 7. A seq of 0 or below also
    // counts as an opening.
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
    // Acceleration is the change of speed over the split's time in seconds. With a previous speed
    // of 0 and the 6.667 m/s above, it is 6.667 / 1.5 = 4.444 m/s².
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
    // The accumulated acceleration is the run's mean speed so far over its total time, not a
    // change between splits.
    if (divide(a.ms, double(a.timeMs) / 1000.0, acc))
        a.acceleration = acc;
    else
        a.accFailed = true;
    return a;
}

Aggregates aggregates(const QList<SplitRow>& rows, int npontos)
{
    Aggregates g;
    qint64 totalTime = 0, totalMetres = 0;
    int i = 0, n = 0;
    double sumSpeed = 0, sumAcc = 0;
    // Sequencia 0 is the reaction row. Its time counts in the total, but its metres, speed and
    // acceleration stay out of the sums, means and extremes.
    if (!rows.isEmpty() && rows[0].sequencia == 0) {
        totalTime += rows[0].timeMs;
        ++i;
    }
    // With no split after the reaction row, the extremes start from that
    // row's empty values, which read 0.
    const SplitRow none;
    const SplitRow& start = i < rows.size() ? rows[i] : none;
    g.maxAcc = g.minAcc = start.acceleration;
    g.maxSpeed = g.minSpeed = start.ms;
    const int np = npontos < 1 ? 1 : npontos;
    for (; i < rows.size(); ++i) {
        const SplitRow& r = rows[i];
        totalMetres += r.metres;
        totalTime += r.timeMs;
        sumAcc += r.acceleration;
        sumSpeed += r.ms;
        ++n;
        // With np 3, sequences 1, 4 and 7 each add one run.
        if ((r.sequencia - 1) % np == 0)
            ++g.runs;
        g.maxAcc = std::max(g.maxAcc, r.acceleration);
        g.minAcc = std::min(g.minAcc, r.acceleration);
        g.maxSpeed = std::max(g.maxSpeed, r.ms);
        g.minSpeed = std::min(g.minSpeed, r.ms);
    }
    g.distance = int(totalMetres);
    g.totalTime = int(totalTime);
    // When no row follows the reaction row, n is 0, so both means fail and stay 0.
    g.meanAccFailed = !divide(sumAcc, double(n), g.meanAcc);
    g.meanSpeedFailed = !divide(sumSpeed, double(n), g.meanSpeed);
    g.kmhMax = 3.6 * g.maxSpeed;
    g.kmhMin = 3.6 * g.minSpeed;
    g.kmhMean = 3.6 * g.meanSpeed;
    // Fadiga is the drop from top to lowest speed as a percentage of the top: 8 and 6 m/s give 25.
    g.fadigaFailed = !divide((g.maxSpeed - g.minSpeed) * 100.0, g.maxSpeed, g.fadiga);
    return g;
}

QList<Warning> recalcAggregates(Table& maval, Table& saval)
{
    Field& seq = saval.fieldByName(QStringLiteral("Sequencia"));
    Field& metros = saval.fieldByName(QStringLiteral("Metros"));
    Field& ms = saval.fieldByName(QStringLiteral("Milisegundos"));
    Field& vel = saval.fieldByName(QStringLiteral("Ms"));
    Field& acc = saval.fieldByName(QStringLiteral("Aceleracao"));
    QList<SplitRow> rows;
    for (saval.first(); !saval.eof(); saval.next())
        rows.append({seq.asInteger(), metros.asInteger(), ms.asInteger(), vel.asFloat(), acc.asFloat()});
    return recalcAggregates(maval, rows);
}

QList<Warning> recalcAggregates(Table& maval, const QList<SplitRow>& rows)
{
    const QString caption = QStringLiteral("Erro - Teste ") + maval.fieldByName(QStringLiteral("Avaliacao")).asString();
    QList<Warning> warnings;
    auto warn = [&](const char* text) { warnings.append({caption, QString::fromUtf8(text)}); };
    const Aggregates g = aggregates(rows, maval.fieldByName(QStringLiteral("Npontos")).asInteger());

    // Warnings are appended in the order the fields are set, which is the order the user is meant
    // to see them.
    maval.edit();
    auto set = [&](const char* name, const QVariant& v) { maval.fieldByName(QString::fromUtf8(name)).setValue(v); };
    set("Distanciatotal", g.distance);
    set("Tempototal", g.totalTime);
    set("Qtdcorridas", g.runs);
    set("Aceleracaomaxima", g.maxAcc);
    set("Velocidademaxima", g.maxSpeed);
    set("Aceleracaominima", g.minAcc);
    set("Velocidademinima", g.minSpeed);
    if (g.meanAccFailed)
        warn("Erro ao calcular Aceleração Média! Valor ficará zerado.");
    set("Aceleracaomedia", g.meanAcc);
    if (g.meanSpeedFailed)
        warn("Erro ao calcular Velocidade Média! Valor ficará zerado.");
    set("Velocidademedia", g.meanSpeed);
    set("Kmhmax", g.kmhMax);
    set("kmhmin", g.kmhMin);
    set("kmhmed", g.kmhMean);
    if (g.fadigaFailed)
        warn("Erro ao calcular Fadiga! Valor ficará zerado.");
    set("fadiga", g.fadiga);
    maval.post();
    return warnings;
}

} // namespace zarnel::metrics
