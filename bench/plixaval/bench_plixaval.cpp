// The viewer's two everyday moves: another evaluation (splits refreshed, the
// RAST work table rebuilt, the graph redrawn) and another athlete in a large
// store.
#include "FixtureGenerator.h"
#include "RastWorkTable.h"
#include "ViewerWindow.h"
#include "data/DBGrid.h"
#include "data/EvaluationTables.h"
#include "data/Metrics.h"
#include "data/Table.h"
#include <QApplication>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zarnel;

namespace {

// Two RAST series of ten sprints, each sprint five splits of 7 m: 50 splits.
void fillTwoSeries(EvaluationTables& db)
{
    Table& a = db.avaliados();
    a.append();
    a.fieldByName("Avaliado").setValue(1);
    a.fieldByName("Nome").setValue(QStringLiteral("ATLETA"));
    a.fieldByName("Sexo").setValue(QStringLiteral("F"));
    a.post();
    Table& m = db.maval();
    Table& s = db.saval();
    for (int n : {1, 2}) {
        m.append();
        m.fieldByName("Avaliacao").setValue(n);
        m.fieldByName("AvaliadoN").setValue(1);
        m.fieldByName("Npontos").setValue(5);
        m.fieldByName("Qtdcorridas").setValue(10);
        m.fieldByName("Distanciatotal").setValue(350);
        m.fieldByName("Avaliadopesokg").setValue(61.5);
        m.fieldByName("Data").setValue(QDate(2024, 5, n));
        m.post();
        s.append();
        s.fieldByName("Sequencia").setValue(0);
        s.fieldByName("Milisegundos").setValue(180 + n);
        s.post();
        for (int seq = 1; seq <= 50; ++seq) {
            const int ms = 900 + 37 * (seq % 5) + 11 * (seq / 5) + n;
            const auto f = metrics::splitFigures(7, ms, 0);
            s.append();
            s.fieldByName("Sequencia").setValue(seq);
            s.fieldByName("Metros").setValue(7);
            s.fieldByName("Milisegundos").setValue(ms);
            s.fieldByName("Ms").setValue(f.ms);
            s.fieldByName("Kmh").setValue(f.kmh);
            s.fieldByName("Aceleracao").setValue(f.acceleration);
            s.post();
        }
    }
}

void BM_SwitchEvaluation(benchmark::State& state)
{
    QTemporaryDir dir;
    {
        EvaluationTables db(dir.path());
        fillTwoSeries(db);
    }
    viewer::TForm1 w(dir.path());
    w.FormCreate();
    w.show();
    QItemSelectionModel* sel = w.evaluationGrid()->selectionModel();
    int row = 0;
    int draws = 0;
    for (auto _ : state) {
        row = 1 - row;
        sel->select(w.evaluationGrid()->model().index(row, 0),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        w.ViewerIdle(); // positions on the evaluation, rebuilds RAST, draws
        QCoreApplication::processEvents();
        ++draws;
    }
    if (w.drawCount() != draws || !w.trast() || w.trast()->recordCount() != 10 || !w.rastPageVisible())
        state.SkipWithError("the switch did not refresh, rebuild and redraw");
}
BENCHMARK(BM_SwitchEvaluation)->Unit(benchmark::kMillisecond);

// The work table alone: delete, create and fill ten sprints.
void BM_RastRebuild(benchmark::State& state)
{
    QTemporaryDir dir;
    RastWorkTable work(dir.path());
    std::vector<RastSplit> splits;
    for (int i = 0; i < 10; ++i)
        splits.push_back({35, 5000 + 50 * i});
    const RastResult r = RastAnalysis::compute(splits, 70);
    for (auto _ : state) {
        if (!work.rebuild(r.rows, nullptr))
            state.SkipWithError("rebuild failed");
    }
}
BENCHMARK(BM_RastRebuild)->Unit(benchmark::kMillisecond);

void BM_SwitchAthlete100k(benchmark::State& state)
{
    static QTemporaryDir dir;
    static bool built = false;
    if (!built) {
        EvaluationTables db(dir.path());
        FixtureOptions o;
        o.evaluations = 100000;
        generateFixture(db.store(), o);
        built = true;
    }
    viewer::TForm1 w(dir.path());
    w.FormCreate();
    w.show();
    Table& aval = w.aval();
    const int athletes = aval.recordCount();
    int row = 0;
    qint64 shown = 0;
    for (auto _ : state) {
        row = (row + 1) % athletes;
        aval.moveTo(row); // refilters the evaluations, shows the first one
        QCoreApplication::processEvents();
        shown += w.maval().recordCount();
    }
    state.counters["evaluations_per_athlete"] =
        benchmark::Counter(double(shown) / double(std::max<qint64>(1, state.iterations())));
    if (shown == 0)
        state.SkipWithError("no evaluation shown");
}
BENCHMARK(BM_SwitchAthlete100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
