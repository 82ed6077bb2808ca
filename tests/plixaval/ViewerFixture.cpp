/*
 * Writes test rows straight into the store's tables: athletes go into avaliados, and each
 * evaluation becomes one maval header row followed by its saval rows. addEvaluation derives the
 * totals, the points per run and the per-split figures from the spec, so callers give only metres
 * and milliseconds. rastSeries returns a ready spec of six equal sprints for tests that need one.
 */
#include "ViewerFixture.h"
#include "data/Metrics.h"
#include "data/Table.h"

namespace zarnel::test {

void ViewerFixture::addAthlete(int n, const QString& name)
{
    Table& t = db->avaliados();
    t.append();
    t.fieldByName("Avaliado").setValue(n);
    t.fieldByName("Nome").setValue(name);
    t.fieldByName("Sexo").setValue(QStringLiteral("M"));
    t.post();
}

void ViewerFixture::addEvaluation(const EvaluationSpec& e)
{
    Table& m = db->maval();
    Table& s = db->saval();
    // Sums over all splits, used only when the spec leaves distanciatotal or tempototal at -1;
    // rastSeries gives 6 × 35 = 210 m and 5000 + 5100 + … + 5500 = 31500 ms.
    int metres = 0;
    int millis = 0;
    for (const auto& [mt, ms] : e.splits) {
        metres += mt;
        millis += ms;
    }
    m.append();
    m.fieldByName("Avaliacao").setValue(e.number);
    m.fieldByName("AvaliadoN").setValue(e.athlete);
    // Points per run is the split count divided by the runs, with the divisor floored at 1 so a
    // qtdcorridas of 0 cannot divide by zero; rastSeries gives 6 / 6 = 1, and a spec with no
    // splits gives 0.
    m.fieldByName("Npontos").setValue(int(e.splits.size()) / std::max(1, e.qtdcorridas));
    m.fieldByName("Qtdcorridas").setValue(e.qtdcorridas);
    m.fieldByName("Distanciatotal").setValue(e.distanciatotal < 0 ? metres : e.distanciatotal);
    m.fieldByName("Tempototal").setValue(e.tempototal < 0 ? millis : e.tempototal);
    m.fieldByName("Avaliadopesokg").setValue(e.mass);
    m.fieldByName("Data").setValue(QDate(2024, 3, 1));
    m.fieldByName("GrupoN").setValue(1);
    m.fieldByName("GrupoTemporada").setValue(QStringLiteral("SUB-20"));
    m.fieldByName("ProtocoloN").setValue(3);
    m.fieldByName("Observacoes").setValue(e.observation);
    m.post();
    // The reaction row takes sequence 0 and sets only milliseconds; with reactionMs 0 no such row
    // is written, and either way the splits start at sequence 1.
    if (e.reactionMs) {
        s.append();
        s.fieldByName("Sequencia").setValue(0);
        s.fieldByName("Milisegundos").setValue(e.reactionMs);
        s.post();
    }
    int seq = 1;
    for (const auto& [mt, ms] : e.splits) {
        // Speed and acceleration are computed here for each split from its own metres and
        // milliseconds, not taken from the spec.
        const auto f = metrics::splitFigures(mt, ms, 0);
        s.append();
        s.fieldByName("Sequencia").setValue(seq++);
        s.fieldByName("Metros").setValue(mt);
        s.fieldByName("Milisegundos").setValue(ms);
        s.fieldByName("Ms").setValue(f.ms);
        s.fieldByName("Kmh").setValue(f.kmh);
        s.fieldByName("Aceleracao").setValue(f.acceleration);
        s.post();
    }
}

EvaluationSpec ViewerFixture::rastSeries(int number, int athlete)
{
    EvaluationSpec e;
    e.number = number;
    e.athlete = athlete;
    e.splits = {{35, 5000}, {35, 5100}, {35, 5200}, {35, 5300}, {35, 5400}, {35, 5500}};
    e.qtdcorridas = 6;
    e.mass = 70;
    return e;
}

} // namespace zarnel::test
