// The sprint profile: every evaluation of a large store through the tool,
// one fit alone, and the viewer with its "Perfil" page shown while the user
// moves to another evaluation or athlete.
#include "OwnStores.h"
#include "FixtureGenerator.h"
#include "ProfilePage.h"
#include "SprintModel.h"
#include "SprintProfileTool.h"
#include "ViewerWindow.h"
#include "data/DBGrid.h"
#include "data/EvaluationTables.h"
#include "data/Table.h"
#include <QApplication>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace zarnel;

namespace {

// 100,000 evaluations of 60 athletes: a quarter each of 4 × 10 m, 2 × 10 m,
// three runs of 3 × 10 m, and RAST series (one split per run: no profile).
QString bigStore()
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
    return dir.path();
}

void runTool(benchmark::State& state, const QStringList& extra)
{
    const QString home = bigStore();
    std::FILE* sink = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        const int status = profile::runSprintProfile(QStringList{"--home", home, "--all"} + extra, sink, stderr);
        if (status != 0)
            state.SkipWithError("sprint-profile failed");
    }
    std::fclose(sink);
    state.counters["evaluations"] = 100000;
}

// What a lab waits for: sprint-profile --all over the whole store, output
// written (to /dev/null), one fit per run of every evaluation.
void BM_ProfileAll100k(benchmark::State& state) { runTool(state, {}); }
BENCHMARK(BM_ProfileAll100k)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_ProfileAll100kJson(benchmark::State& state) { runTool(state, {"--json"}); }
BENCHMARK(BM_ProfileAll100kJson)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_ProfileAll100kCorrection(benchmark::State& state) { runTool(state, {"--model", "correcao"}); }
BENCHMARK(BM_ProfileAll100kCorrection)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// One run of five gates, either variant.
void BM_FitOneRun(benchmark::State& state)
{
    const auto variant = profile::Variant(state.range(0));
    std::vector<profile::Gate> gates;
    for (double d : {10.0, 20.0, 30.0, 40.0, 50.0})
        gates.push_back({d, profile::modelTime(d, 9.7, 9.7 / 8.6) - (variant == profile::Variant::Simple ? 0 : 0.15)});
    for (auto _ : state) {
        const profile::ModelFit f = profile::fitModel(gates, variant);
        if (!f.ok)
            state.SkipWithError("no fit");
        benchmark::DoNotOptimize(f.mss);
    }
}
BENCHMARK(BM_FitOneRun)->Arg(int(profile::Variant::Simple))->Arg(int(profile::Variant::TimeCorrection))
    ->Unit(benchmark::kMicrosecond);

struct ShownViewer {
    viewer::TForm1 w;
    explicit ShownViewer(const QString& home) : w(home)
    {
        w.FormCreate();
        w.show();
        w.pages()->setCurrentWidget(w.profilePage());
    }
    void select(int row)
    {
        DBGrid* g = w.evaluationGrid();
        g->selectionModel()->setCurrentIndex(g->model().index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
};

// Another evaluation with "Perfil" shown in the 100,000-evaluation store:
// splits refreshed, every run fitted, figures filled, the curve drawn and
// shown, then the idle step (which leaves the graph to the page).
void BM_SwitchEvaluationProfileShown(benchmark::State& state)
{
    ShownViewer v(bigStore());
    Table& m = v.w.maval();
    int row = 0;
    int columns = 0;
    for (auto _ : state) {
        row = (row + 1) % std::min(50, m.recordCount());
        v.select(row);
        v.w.ViewerIdle();
        QCoreApplication::processEvents();
        columns += v.w.profilePage()->figures()->columnCount();
    }
    if (v.w.pages()->currentWidget() != v.w.profilePage() || columns == 0)
        state.SkipWithError("the page did not follow the evaluation");
    state.counters["evaluations_of_athlete"] = m.recordCount();
}
BENCHMARK(BM_SwitchEvaluationProfileShown)->Unit(benchmark::kMillisecond);

// Another athlete with the trend shown: every evaluation of the athlete
// (about 1,700 here) read and fitted, the trend drawn.
void BM_SwitchAthleteTrendShown(benchmark::State& state)
{
    ShownViewer v(bigStore());
    v.w.profilePage()->setView(ProfilePage::View::Trend);
    Table& aval = v.w.aval();
    int row = 0;
    size_t points = 0;
    for (auto _ : state) {
        row = (row + 1) % aval.recordCount();
        aval.moveTo(row);
        QCoreApplication::processEvents();
        points += v.w.profilePage()->trend().size();
    }
    state.counters["trend_points"] = benchmark::Counter(double(points) / double(std::max<qint64>(1, state.iterations())));
    if (points == 0)
        state.SkipWithError("no trend drawn");
}
BENCHMARK(BM_SwitchAthleteTrendShown)->Unit(benchmark::kMillisecond);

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
