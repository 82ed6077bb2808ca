// The data spreadsheet over 100,000 evaluations, through its own handlers:
// opening, a criterion, the ">" key, the averages and a deletion.
#include "FixtureGenerator.h"
#include "catalogues/SearchState.h"
#include "common/ScriptedDialogs.h"
#include "data/DBGrid.h"
#include "data/EvaluationTables.h"
#include "data/Table.h"
#include "spreadsheet/CriteriaGrid.h"
#include "spreadsheet/DataSpreadsheet.h"
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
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

// One store of 100,000 evaluations for the whole run, with plix's tables open.
struct Sheet {
    QTemporaryDir dir;
    std::unique_ptr<EvaluationTables> db;
    CriteriaList criteria;
    SearchState search;
    ScriptedDialogs dialogs;
    double peakMb = 0;

    Sheet()
    {
        {
            EvaluationTables build(dir.path());
            FixtureOptions o;
            o.evaluations = 100000;
            generateFixture(build.store(), o);
        }
        db = std::make_unique<EvaluationTables>(dir.path());
        dialogs.fallback = [](const DialogCall&) { return QVariant(int(Yes)); };
    }
    std::unique_ptr<TForm5> open()
    {
        TForm5::Services s;
        s.captureActive = [] { return false; };
        s.showText = [](const QString& text, QWidget*) { benchmark::DoNotOptimize(text.size()); };
        auto form = std::make_unique<TForm5>(*db, criteria, search, s);
        form->FormActivate();
        return form;
    }
    void sample() { peakMb = std::max(peakMb, residentMb()); }
};

Sheet& sheet()
{
    static Sheet s;
    return s;
}

void report(benchmark::State& state)
{
    sheet().sample();
    state.counters["resident_MB"] = sheet().peakMb;
    state.counters["evaluations"] = sheet().db->maval().recordCount();
}

void BM_SpreadsheetOpen100k(benchmark::State& state)
{
    Sheet& s = sheet();
    for (auto _ : state) {
        auto form = s.open();
        benchmark::DoNotOptimize(s.db->maval().recordCount());
        s.sample();
        form.reset();
    }
    report(state);
}
BENCHMARK(BM_SpreadsheetOpen100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CriterionApply100k(benchmark::State& state)
{
    Sheet& s = sheet();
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
BENCHMARK(BM_CriterionApply100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Extreme100k(benchmark::State& state)
{
    Sheet& s = sheet();
    auto form = s.open();
    form->criteriaGrid()->selectColumn(TForm5::evaluationColumns().indexOf(QStringLiteral("Velocidademaxima")));
    for (auto _ : state) {
        form->DBGrid1KeyPress(QLatin1Char('>'));
        benchmark::DoNotOptimize(s.db->maval().recNo());
    }
    report(state);
}
BENCHMARK(BM_Extreme100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Averages100k(benchmark::State& state)
{
    Sheet& s = sheet();
    auto form = s.open();
    for (auto _ : state)
        form->ToolButton3Click();
    report(state);
}
BENCHMARK(BM_Averages100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DeleteEvaluation100k(benchmark::State& state)
{
    Sheet& s = sheet();
    auto form = s.open();
    int key = 50000;
    for (auto _ : state) {
        state.PauseTiming();
        s.db->maval().findKey(key++);
        state.ResumeTiming();
        form->ExcluirClick(); // "Deseja excluir?" answered Yes
    }
    report(state);
}
BENCHMARK(BM_DeleteEvaluation100k)->Unit(benchmark::kMillisecond)->Iterations(5);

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
