/*
 * Turns the stored split rows of a 35-metre series into one row of speed, acceleration, force and
 * power per sprint, plus the power extremes, mean and fatigue, and formats the four summary
 * labels. Every division goes through ratio and every product through guarded, so no figure is
 * ever infinite or NaN.
 */
#include "RastAnalysis.h"
#include "common/TextFormats.h"
#include <cmath>

namespace zarnel {

namespace {

// A figure that cannot be computed (division by zero, overflow) is 0, as the
// suite treats every failed figure.
double guarded(double v) { return std::isfinite(v) ? v : 0.0; }

// A zero divisor and a non-finite quotient both give 0: ratio(35, 0) is 0.
double ratio(double a, double b) { return b == 0 ? 0.0 : guarded(a / b); }

} // namespace

bool RastAnalysis::qualifies(qint64 distanciatotal, qint64 qtdcorridas, double mass)
{
    // !(mass > 0) also turns NaN away: 210 m over 6 runs qualifies, 200 m over 6 runs does not.
    if (distanciatotal <= 0 || qtdcorridas <= 0 || !(mass > 0) || !std::isfinite(mass))
        return false;
    return distanciatotal == qtdcorridas * SprintMetres;
}

RastResult RastAnalysis::compute(const std::vector<RastSplit>& splits, double mass)
{
    RastResult r;
    r.mass = mass;
    qint64 metres = 0;
    qint64 millis = 0;
    double psum = 0;
    for (const RastSplit& s : splits) {
        metres += s.metros;
        millis += s.milisegundos;
        if (metres != SprintMetres)
            continue;
        RastRow row;
        row.parcial = int(r.rows.size()) + 1;
        if (millis > 0) {
            // Worked: 35 m in 5000 ms gives 7 m/s and 1.4 m/s²; at 70 kg that is 98 N, 686 W and
            // 9.8 W/kg.
            const double t = double(millis) / 1000.0;
            row.ms = ratio(SprintMetres, t);
            row.ms2 = ratio(row.ms, t);
            row.forcaN = guarded(mass * row.ms2);
            row.potenciaW = guarded(row.forcaN * row.ms);
            row.potenciaRelativa = ratio(row.potenciaW, mass);
        }
        if (r.rows.empty()) {
            r.pmax = r.pmin = psum = row.potenciaW;
            r.totalMs = millis;
        } else {
            if (row.potenciaW > r.pmax)
                r.pmax = row.potenciaW;
            if (row.potenciaW < r.pmin)
                r.pmin = row.potenciaW;
            psum += row.potenciaW;
            r.totalMs += millis;
        }
        r.rows.push_back(row);
        metres = 0;
        millis = 0;
    }
    r.pmean = ratio(psum, double(r.rows.size()));
    // E.g. 686 W max and 486 W min over 30 s of sprinting give a fatigue of about 6.67.
    r.fatigue = ratio(r.pmax - r.pmin, double(r.totalMs) / 1000.0);
    return r;
}

QString RastResult::lpmax() const
{
    return formatPrintf(QStringLiteral("Potência  Max: %6.1fW %6.1fW/Kg"), {pmax, mass > 0 ? pmax / mass : 0.0});
}

QString RastResult::lpmin() const
{
    return formatPrintf(QStringLiteral("Potência  Min: %6.1fW %6.1fW/Kg"), {pmin, mass > 0 ? pmin / mass : 0.0});
}

QString RastResult::lpmed() const
{
    return formatPrintf(QStringLiteral("Potência  Med: %6.1fW %6.1fW/Kg"), {pmean, mass > 0 ? pmean / mass : 0.0});
}

QString RastResult::lifad() const
{
    return formatPrintf(QStringLiteral("Indice Fadiga: %6.1f%%"), {fatigue});
}

} // namespace zarnel
