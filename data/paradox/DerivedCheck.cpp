/*
 * Replays the suite's split arithmetic over the stored splits in order, carrying the previous
 * split's speed and the running accumulation. Each split's recomputed figures are compared with
 * its stored ones, then the aggregates over all rows with the stored totals. Every mismatch is
 * collected in the CheckResult. The reaction row (sequence 0) only feeds the aggregates and is
 * never compared itself.
 */
#include "DerivedCheck.h"
#include "data/Metrics.h"
#include <cmath>

namespace zarnel {

namespace {

// Figures computed by another program's arithmetic may differ in the last
// bits; anything beyond that is a real difference.
bool same(double stored, double recomputed)
{
    // A relative tolerance with a floor of 1. Stored 1000 against recomputed 1000.0000001 differ
    // by 1e-7, which is under 1e-9 × 1000 = 1e-6, so they count as the same. Near zero the bound
    // becomes an absolute 1e-9.
    const double scale = std::max({1.0, std::fabs(stored), std::fabs(recomputed)});
    return std::fabs(stored - recomputed) <= 1e-9 * scale;
}

} // namespace

CheckResult checkEvaluation(const StoredTotals& totals, const QList<StoredSplit>& splits)
{
    CheckResult out;
    // An empty stored figure reads 0, as the tables show it.
    auto compare = [&](const char* table, const char* field, int sequence, const std::optional<double>& stored,
                       double recomputed) {
        // So an empty stored figure against a recomputed 0 is no difference.
        const double s = stored.value_or(0.0);
        if (same(s, recomputed))
            return false;
        out.differences.append({QString::fromLatin1(table), QString::fromLatin1(field), sequence, s, recomputed});
        return true;
    };

    QList<metrics::SplitRow> rows;
    metrics::Accumulated acc;
    double previous = 0;
    for (const StoredSplit& s : splits) {
        if (s.sequence == 0) {
            // Enters the rows for the aggregates with zero speed and acceleration; none of its own
            // figures are compared.
            rows.append({0, s.metres, s.timeMs, 0, 0});
            continue;
        }
        // A split that starts a run, as metrics::startsRun judges from its sequence and npontos,
        // is computed from a previous speed of 0. Any other split uses the previous split's speed.
        const bool first = metrics::startsRun(s.sequence, totals.npontos);
        const metrics::SplitFigures f = metrics::splitFigures(s.metres, s.timeMs, first ? 0 : previous);
        acc = metrics::accumulate(first, s.metres, s.timeMs, f, acc);
        previous = f.ms;
        rows.append({s.sequence, s.metres, s.timeMs, f.ms, f.acceleration});
        // Each field is compared without stopping at the first mismatch, so every difference is
        // listed. The split itself is counted once however many fields differ.
        bool differs = false;
        differs |= compare("saval", "Ms", s.sequence, s.ms, f.ms);
        differs |= compare("saval", "Kmh", s.sequence, s.kmh, f.kmh);
        differs |= compare("saval", "Aceleracao", s.sequence, s.acceleration, f.acceleration);
        differs |= compare("saval", "Metrosacm", s.sequence, s.metresAcc, acc.metres);
        differs |= compare("saval", "Milisegundosacm", s.sequence, s.timeAcc, acc.timeMs);
        differs |= compare("saval", "Msacm", s.sequence, s.msAcc, acc.ms);
        differs |= compare("saval", "Kmhacm", s.sequence, s.kmhAcc, acc.kmh);
        differs |= compare("saval", "Aceleracaoacm", s.sequence, s.accelerationAcc, acc.acceleration);
        ++out.splitsChecked;
        if (differs)
            ++out.splitsDiffering;
    }

    // Uses every row, the reaction row included, after the loop has built them in order.
    const metrics::Aggregates g = metrics::aggregates(rows, totals.npontos);
    // Totals carry sequence -1, so the report shows the bare field name and omits the sequence in
    // JSON.
    compare("maval", "Qtdcorridas", -1, totals.qtdcorridas, g.runs);
    compare("maval", "Distanciatotal", -1, totals.distanciatotal, g.distance);
    compare("maval", "Tempototal", -1, totals.tempototal, g.totalTime);
    compare("maval", "Velocidademaxima", -1, totals.velocidademaxima, g.maxSpeed);
    compare("maval", "Velocidademinima", -1, totals.velocidademinima, g.minSpeed);
    compare("maval", "Velocidademedia", -1, totals.velocidademedia, g.meanSpeed);
    compare("maval", "Kmhmax", -1, totals.kmhmax, g.kmhMax);
    compare("maval", "kmhmin", -1, totals.kmhmin, g.kmhMin);
    compare("maval", "kmhmed", -1, totals.kmhmed, g.kmhMean);
    compare("maval", "Aceleracaomaxima", -1, totals.aceleracaomaxima, g.maxAcc);
    compare("maval", "Aceleracaominima", -1, totals.aceleracaominima, g.minAcc);
    compare("maval", "Aceleracaomedia", -1, totals.aceleracaomedia, g.meanAcc);
    compare("maval", "fadiga", -1, totals.fadiga, g.fadiga);
    return out;
}

} // namespace zarnel
