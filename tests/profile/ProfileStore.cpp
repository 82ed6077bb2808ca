/*
 * Builds stored sprint evaluations for the profile tests. `modelSplits` turns model parameters and
 * split lengths into whole-millisecond split times. `addAthlete` and `addSprint` write rows
 * through the tables owned by `db`. Each sprint takes one `maval` row, then an optional reaction
 * row in `saval`, then one `saval` row per split with its derived figures. Last comes
 * `recalcAggregates` over both tables.
 */
#include "ProfileStore.h"
#include "SprintModel.h"
#include "data/Metrics.h"
#include "data/Table.h"
#include <cmath>

namespace zarnel::test {

QList<QPair<int, int>> modelSplits(double mss, double mac, const QList<int>& lengths)
{
    QList<QPair<int, int>> out;
    // Running distance, so each split's time is read from the model at the split's far end.
    int metres = 0;
    qint64 before = 0;
    for (int m : lengths) {
        metres += m;
        // Each split is the difference of rounded cumulative times, so rounding never piles up.
        // Cumulative 1.8994 s and 2.9996 s round to 1899 and 3000, giving splits 1899 and 1101,
        // and the splits sum to the rounded total.
        const qint64 at = std::llround(profile::modelTime(metres, mss, mss / mac) * 1000.0);
        out.append({m, int(at - before)});
        before = at;
    }
    return out;
}

void ProfileStore::addAthlete(int n, const QString& name)
{
    Table& t = db->avaliados();
    t.append();
    t.fieldByName("Avaliado").setValue(n);
    t.fieldByName("Nome").setValue(name);
    t.fieldByName("Sexo").setValue(QStringLiteral("M"));
    t.post();
}

void ProfileStore::addSprint(const SprintSpec& e)
{
    // A missing `Npontos` puts every split in one run, e.g. 5 splits give `Npontos` 5.
    const int npontos = e.npontos > 0 ? e.npontos : int(e.splits.size());
    Table& m = db->maval();
    Table& s = db->saval();
    m.append();
    m.fieldByName("Avaliacao").setValue(e.number);
    m.fieldByName("AvaliadoN").setValue(e.athlete);
    m.fieldByName("AvaliadoNome").setValue(QStringLiteral("ATLETA %1").arg(e.athlete));
    m.fieldByName("Npontos").setValue(npontos);
    m.fieldByName("Avaliadopesokg").setValue(e.mass);
    m.fieldByName("Data").setValue(e.date);
    m.fieldByName("GrupoN").setValue(1);
    m.fieldByName("ProtocoloN").setValue(1);
    m.post();
    // The reaction row goes before the splits with `Sequencia` 0, so split sequences still start
    // at 1.
    if (e.reactionMs) {
        s.append();
        s.fieldByName("Sequencia").setValue(0);
        s.fieldByName("Milisegundos").setValue(e.reactionMs);
        s.post();
    }
    int seq = 1;
    double previous = 0;
    for (const auto& [metres, ms] : e.splits) {
        const bool first = metrics::startsRun(seq, npontos);
        // The previous split's `ms` figure is passed on, but 0 where `startsRun` marks the first
        // split of a run, so a new run carries nothing over from the last one.
        const auto f = metrics::splitFigures(metres, ms, first ? 0 : previous);
        s.append();
        s.fieldByName("Sequencia").setValue(seq++);
        s.fieldByName("Metros").setValue(metres);
        s.fieldByName("Milisegundos").setValue(ms);
        s.fieldByName("Ms").setValue(f.ms);
        s.fieldByName("Kmh").setValue(f.kmh);
        s.fieldByName("Aceleracao").setValue(f.acceleration);
        s.post();
        previous = f.ms;
    }
    // Runs only after the header and every split row are posted, so the aggregates see the whole
    // evaluation.
    metrics::recalcAggregates(m, s);
}

} // namespace zarnel::test
