// The data spreadsheet over 100,000 and 1,000,000 evaluations, through its
// own handlers: opening, a criterion, the ">" key, the averages and a
// deletion. The window reads its actions' columns in the background as it
// opens; the first iteration of an action may wait for that read.
#include "OwnStores.h"
#include <QTemporaryDir>
#include "FixtureStores.h"
#include "catalogues/SearchState.h"
#include "common/ScriptedDialogs.h"
#include "data/DBGrid.h"
#include "data/EvaluationTables.h"
#include "data/Table.h"
#include "spreadsheet/CriteriaGrid.h"
#include "spreadsheet/DataSpreadsheet.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlQuery>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <fstream>
#include <map>
#include <utility>
#include <memory>
#include <string>

using namespace zarnel;

namespace {

double residentMb()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// One store per size for the whole run, with plix's tables open.
struct Sheet {
    std::unique_ptr<EvaluationTables> db;
    CriteriaList criteria;
    SearchState search;
    ScriptedDialogs dialogs;
    double peakMb = 0;

    explicit Sheet(const QString& folder)
    {
        db = std::make_unique<EvaluationTables>(folder);
        dialogs.fallback = [](const DialogCall&) { return QVariant(int(Yes)); };
    }
    std::unique_ptr<TForm5> open()
    {
        TForm5::Services s;
        s.captureActive = [] { return false; };
        s.showText = [](const QString& text, QWidget*) { benchmark::DoNotOptimize(text.size()); };
        auto form = std::make_unique<TForm5>(*db, criteria, search, s);
        form->FormActivate();
        QCoreApplication::processEvents(); // what the window does once shown: its columns' read starts
        return form;
    }
    void sample() { peakMb = std::max(peakMb, residentMb()); }
};

// The sheet of the size being run; null (the benchmark skipped) when its
// store could not be made.
Sheet* current = nullptr;

Sheet* sheet(benchmark::State& state, int evaluations)
{
    static std::map<int, std::unique_ptr<Sheet>> sheets;
    auto& s = sheets[evaluations];
    if (!s) {
        const QString folder = bench::fixtureStore(evaluations);
        if (folder.isEmpty()) {
            state.SkipWithError("the fixture store could not be made");
            return nullptr;
        }
        s = std::make_unique<Sheet>(folder);
    }
    current = s.get();
    return s.get();
}

void report(benchmark::State& state)
{
    current->sample();
    state.counters["resident_MB"] = current->peakMb;
    state.counters["evaluations"] = current->db->maval().recordCount();
}

void spreadsheetOpen(benchmark::State& state, int evaluations)
{
    Sheet* sp = sheet(state, evaluations);
    if (!sp)
        return;
    Sheet& s = *sp;
    for (auto _ : state) {
        auto form = s.open();
        benchmark::DoNotOptimize(s.db->maval().recordCount());
        s.sample();
        form.reset();
    }
    report(state);
}

void criterionApply(benchmark::State& state, int evaluations)
{
    Sheet* sp = sheet(state, evaluations);
    if (!sp)
        return;
    Sheet& s = *sp;
    auto form = s.open();
    for (auto _ : state) {
        // "Maior ou Igual que" 8 on the best speed, as the dialog stores it.
        s.criteria.set(QStringLiteral("Velocidademaxima"), 3, QStringLiteral("8"));
        s.db->maval().refresh();
        benchmark::DoNotOptimize(s.db->maval().recordCount());
        state.PauseTiming();
        state.counters["shown"] = s.db->maval().recordCount();
        form->criteriaGrid()->clearCriteria();
        state.ResumeTiming();
    }
    report(state);
}

void extreme(benchmark::State& state, int evaluations)
{
    Sheet* sp = sheet(state, evaluations);
    if (!sp)
        return;
    Sheet& s = *sp;
    auto form = s.open();
    form->criteriaGrid()->selectColumn(TForm5::evaluationColumns().indexOf(QStringLiteral("Velocidademaxima")));
    for (auto _ : state) {
        form->DBGrid1KeyPress(QLatin1Char('>'));
        benchmark::DoNotOptimize(s.db->maval().recNo());
    }
    report(state);
}

void averages(benchmark::State& state, int evaluations)
{
    Sheet* sp = sheet(state, evaluations);
    if (!sp)
        return;
    Sheet& s = *sp;
    auto form = s.open();
    for (auto _ : state)
        form->ToolButton3Click();
    report(state);
}

void deleteEvaluation(benchmark::State& state, int evaluations)
{
    Sheet* sp = sheet(state, evaluations);
    if (!sp)
        return;
    Sheet& s = *sp;
    auto form = s.open();
    int key = evaluations / 2;
    for (auto _ : state) {
        state.PauseTiming();
        s.db->maval().findKey(key++);
        state.ResumeTiming();
        form->ExcluirClick(); // "Deseja excluir?" answered Yes
    }
    report(state);
}

// Another program commits one change, then the user presses the key:
// the window reads the rows stored now before it answers.
void afterCommit(benchmark::State& state, int evaluations, bool average)
{
    Sheet* sp = sheet(state, evaluations);
    if (!sp)
        return;
    Sheet& s = *sp;
    auto form = s.open();
    form->criteriaGrid()->selectColumn(TForm5::evaluationColumns().indexOf(QStringLiteral("Velocidademaxima")));
    form->DBGrid1KeyPress(QLatin1Char('>')); // the columns held, as after a first use
    EvaluationTables other(s.db->maval().store().fileName().section(QLatin1Char('/'), 0, -2));
    QSqlQuery q(other.maval().store().db());
    int key = evaluations / 3;
    for (auto _ : state) {
        state.PauseTiming();
        q.exec(QStringLiteral("UPDATE maval SET Velocidademaxima = Velocidademaxima + 0.01 WHERE Avaliacao = %1").arg(key++));
        state.ResumeTiming();
        if (average)
            form->ToolButton3Click();
        else
            form->DBGrid1KeyPress(QLatin1Char('>'));
        benchmark::DoNotOptimize(s.db->maval().recNo());
    }
    report(state);
}
void extremeAfterCommit(benchmark::State& state, int evaluations) { afterCommit(state, evaluations, false); }
void averagesAfterCommit(benchmark::State& state, int evaluations) { afterCommit(state, evaluations, true); }

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The window open and idle: what following the store costs while nothing
// happens (its watch looks a few times a second).
void idleOpen(benchmark::State& state, int evaluations)
{
    Sheet* sp = sheet(state, evaluations);
    if (!sp)
        return;
    Sheet& s = *sp;
    auto form = s.open();
    while (s.db->maval().readingColumnsAhead())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double c0 = cpuSeconds();
        QElapsedTimer t;
        t.start();
        QEventLoop idle;
        QTimer::singleShot(2000, &idle, &QEventLoop::quit);
        idle.exec();
        cpu += cpuSeconds() - c0;
        wall += double(t.nsecsElapsed()) / 1e9;
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    report(state);
}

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
    using Action = void (*)(benchmark::State&, int);
    const std::pair<const char*, Action> actions[] = {
        {"BM_SpreadsheetOpen", spreadsheetOpen}, {"BM_CriterionApply", criterionApply}, {"BM_Extreme", extreme},
        {"BM_Averages", averages},               {"BM_DeleteEvaluation", deleteEvaluation},
        {"BM_ExtremeAfterCommit", extremeAfterCommit}, {"BM_AveragesAfterCommit", averagesAfterCommit},
        {"BM_IdleOpen", idleOpen},
    };
    // The 1M store is copied from ZARNEL_BENCH_STORES when kept there (see
    // FixtureStores.h), made otherwise (about 800 MB).
    for (const auto& [suffix, n] : {std::pair{"100k", 100000}, std::pair{"1M", 1000000}})
        for (const auto& [name, action] : actions)
            benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(), action, n)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
