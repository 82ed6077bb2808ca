/*
 * Turns an evaluation's stored split rows into runs for the model fit. splitRuns drops the
 * reaction row and cuts the rest into consecutive blocks of npontos splits. checkRun names each
 * block's first problem, and then the split speeds are collected while gates are built only for a
 * run without a reason.
 */
#include "RunSplits.h"
#include "common/TextFormats.h"

namespace zarnel::profile {

namespace {

QString speedText(double v) { return formatFloat(v, QStringLiteral("#0.00")); }

// Checks in the order a user would fix them; the first failing one is said.
QString checkRun(const std::vector<StoredSplit>& splits, int npontos, Variant variant)
{
    if (int(splits.size()) < npontos)
        return QStringLiteral("corrida incompleta: %1 de %2 parciais").arg(splits.size()).arg(npontos);
    for (const StoredSplit& s : splits) {
        if (s.metros <= 0)
            return QStringLiteral("a parcial %1 tem %2 m").arg(s.sequencia).arg(s.metros);
        if (s.milisegundos <= 0)
            return QStringLiteral("a parcial %1 tem %2 ms").arg(s.sequencia).arg(s.milisegundos);
    }
    if (variant == Variant::TimeCorrection && npontos < 3)
        return QStringLiteral("o modelo com correção de tempo precisa de pelo menos três parciais por corrida");
    // splits[1] exists because splitRuns only calls this with npontos of at least 2, and the size
    // check above has already returned for a shorter run.
    const double v1 = 1000.0 * splits[0].metros / splits[0].milisegundos;
    const double v2 = 1000.0 * splits[1].metros / splits[1].milisegundos;
    if (v2 <= v1)
        return QStringLiteral("a velocidade não aumenta da primeira parcial (%1 m/s) para a segunda (%2 m/s)")
            .arg(speedText(v1), speedText(v2));
    return {};
}

} // namespace

EvaluationRuns splitRuns(int npontos, const std::vector<StoredSplit>& rows, Variant variant)
{
    EvaluationRuns out;
    std::vector<StoredSplit> splits;
    splits.reserve(rows.size());
    // Sequencia 0 is the reaction row; the start gate is time zero, so it never enters a run.
    for (const StoredSplit& r : rows)
        if (r.sequencia > 0)
            splits.push_back(r);
    if (npontos < 2) {
        out.reason = QStringLiteral("a avaliação tem %1 parcial por corrida; o modelo precisa de pelo menos duas")
                         .arg(std::max(npontos, 0));
        return out;
    }
    if (splits.empty()) {
        out.reason = QStringLiteral("a avaliação não tem parciais");
        return out;
    }
    // With npontos 3 and 7 splits, runs start at 0, 3 and 6, and the third holds one split, which
    // checkRun reports as incomplete.
    for (size_t first = 0; first < splits.size(); first += size_t(npontos)) {
        const size_t end = std::min(splits.size(), first + size_t(npontos));
        const std::vector<StoredSplit> run(splits.begin() + std::ptrdiff_t(first), splits.begin() + std::ptrdiff_t(end));
        RunInput in;
        in.run = int(first / size_t(npontos)) + 1;
        in.firstSequencia = run.front().sequencia;
        in.reason = checkRun(run, npontos, variant);
        // The measured speeds are shown even for a run the model cannot take.
        qint64 metres = 0, millis = 0;
        for (const StoredSplit& s : run) {
            // Example: 10 m in 2000 ms then 10 m in 1500 ms give speeds 5.00 m/s at 1.0 s and 6.67
            // m/s at 2.75 s, and gates (10 m, 2.0 s) and (20 m, 3.5 s).
            const double start = millis / 1000.0;
            metres += s.metros;
            millis += s.milisegundos;
            if (s.milisegundos > 0)
                in.speeds.push_back({(start + millis / 1000.0) / 2.0, 1000.0 * s.metros / s.milisegundos});
            // A run with a reason keeps its speeds but gets no gates.
            if (in.reason.isEmpty())
                in.gates.push_back({double(metres), millis / 1000.0});
        }
        out.runs.push_back(std::move(in));
    }
    return out;
}

} // namespace zarnel::profile
