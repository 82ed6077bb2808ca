// The dataset layer against raw statements, and opening a large store.
#include "FixtureGenerator.h"
#include "data/EvaluationTables.h"
#include "data/Schema.h"
#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

using namespace zarnel;

namespace {

constexpr int kRows = 3000;

double residentMb()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void clearSaval(EvaluationTables& db)
{
    QSqlQuery(db.store().db()).exec("DELETE FROM saval");
    db.saval().refresh();
}

void BM_AppendSavalDataset(benchmark::State& state)
{
    QTemporaryDir dir;
    EvaluationTables db(dir.path());
    Table& m = db.maval();
    m.append();
    m.fieldByName("Avaliacao").setValue(1);
    m.post();
    Table& s = db.saval();
    Field& seq = s.fieldByName("Sequencia");
    Field& metros = s.fieldByName("Metros");
    Field& ms = s.fieldByName("Milisegundos");
    Field& v = s.fieldByName("Ms");
    Field& kmh = s.fieldByName("Kmh");
    Field& acc = s.fieldByName("Aceleracao");
    for (auto _ : state) {
        state.PauseTiming();
        clearSaval(db);
        state.ResumeTiming();
        Transaction tx(db.store());
        s.disableControls();
        for (int i = 1; i <= kRows; ++i) {
            s.append();
            seq.setValue(i);
            metros.setValue(10);
            ms.setValue(1000 + i % 300);
            v.setValue(7.5);
            kmh.setValue(27.0);
            acc.setValue(1.25);
            s.post();
        }
        s.enableControls();
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AppendSavalDataset)->Unit(benchmark::kMillisecond);

void BM_AppendSavalRaw(benchmark::State& state)
{
    QTemporaryDir dir;
    EvaluationTables db(dir.path());
    QStringList cols, marks;
    for (const FieldDef& f : schema::saval().fields) {
        cols << '"' + f.name + '"';
        marks << "?";
    }
    for (auto _ : state) {
        state.PauseTiming();
        clearSaval(db);
        state.ResumeTiming();
        Transaction tx(db.store());
        QSqlQuery q(db.store().db());
        q.prepare(QString("INSERT INTO saval (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')));
        for (int i = 1; i <= kRows; ++i) {
            const QVariant vals[] = {1, i, 10, 1000 + i % 300, 7.5, 27.0, 1.25, QVariant(), QVariant(),
                                     QVariant(), QVariant(), QVariant()};
            for (int c = 0; c < 12; ++c)
                q.bindValue(c, vals[c]);
            q.exec();
        }
        q.finish();
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AppendSavalRaw)->Unit(benchmark::kMillisecond);

// Opening the tables of a store with 100,000 evaluations (about 700,000
// split rows). The fixture is built once.
void BM_OpenMaval100k(benchmark::State& state)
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
    double peak = 0;
    for (auto _ : state) {
        EvaluationTables db(dir.path());
        benchmark::DoNotOptimize(db.maval().recordCount());
        db.maval().last();
        peak = std::max(peak, residentMb());
    }
    state.counters["resident_MB"] = peak;
}
BENCHMARK(BM_OpenMaval100k)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
