// The viewer's two everyday moves: another evaluation (splits refreshed, the
// RAST work table rebuilt, the graph redrawn) and another athlete in a large
// store (100,000 and 1,000,000 evaluations).
#include "OwnStores.h"
#include "FixtureGenerator.h"
#include "RastWorkTable.h"
#include "ViewerWindow.h"
#include "data/DBGrid.h"
#include "data/EvaluationTables.h"
#include "data/Metrics.h"
#include "data/Table.h"
#include <QApplication>
#include <QFileInfo>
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

// Moves through the athletes of the store in folder: each move refilters the
// evaluations and shows the athlete's first one.
void switchAthletes(benchmark::State& state, const QString& folder)
{
    viewer::TForm1 w(folder);
    w.FormCreate();
    w.show();
    QCoreApplication::processEvents();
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
    switchAthletes(state, dir.path());
}
BENCHMARK(BM_SwitchAthlete100k)->Unit(benchmark::kMillisecond);

// A million evaluations take a minute to make: the store is one bench_windows
// keeps, ZARNEL_BENCH_STORES/1000000 (made by fixture-gen -n 1000000). Empty,
// with the benchmark skipped, when there is none.
QString millionStore(benchmark::State& state)
{
    const QString kept = qEnvironmentVariable("ZARNEL_BENCH_STORES");
    const QString folder = kept.isEmpty() ? QString() : kept + QStringLiteral("/1000000");
    if (folder.isEmpty() || !QFileInfo::exists(folder + QStringLiteral("/zarnel.db"))) {
        state.SkipWithError("set ZARNEL_BENCH_STORES to a folder whose 1000000/ holds a 1M store");
        return {};
    }
    return folder;
}

void BM_SwitchAthlete1M(benchmark::State& state)
{
    const QString folder = millionStore(state);
    if (folder.isEmpty())
        return;
    switchAthletes(state, folder);
}
BENCHMARK(BM_SwitchAthlete1M)->Unit(benchmark::kMillisecond);

// Another evaluation of the first athlete's thousands in the 1M store: the
// splits refreshed, RAST rebuilt when it is a series, the graph redrawn.
void BM_SwitchEvaluation1M(benchmark::State& state)
{
    const QString folder = millionStore(state);
    if (folder.isEmpty())
        return;
    viewer::TForm1 w(folder);
    w.FormCreate();
    w.show();
    QCoreApplication::processEvents();
    QItemSelectionModel* sel = w.evaluationGrid()->selectionModel();
    const int rows = w.maval().recordCount();
    int row = 0;
    int draws = w.drawCount();
    for (auto _ : state) {
        row = (row + 997) % rows;
        sel->select(w.evaluationGrid()->model().index(row, 0),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        w.ViewerIdle();
        QCoreApplication::processEvents();
        ++draws;
    }
    if (rows < 2 || w.drawCount() != draws)
        state.SkipWithError("the switch did not redraw");
}
BENCHMARK(BM_SwitchEvaluation1M)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Only the bench's own stores and settings (OwnStores.h).
    QTemporaryDir settings;
    bench::ownStoresOnly(settings.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
