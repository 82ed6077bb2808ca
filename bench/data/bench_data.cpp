// The dataset layer against raw statements, and opening a large store.
#include "OwnStores.h"
#include "FixtureStores.h"
#include "data/EvaluationTables.h"
#include "data/Schema.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

using namespace zarnel;

namespace {

// Both append benchmarks write this many rows per iteration, so their items-per-second figures
// compare.
constexpr int kRows = 3000;

// VmRSS is given in kB; for "VmRSS: 204800 kB", stod stops at the space before kB and the result
// is 200 MB. Returns 0 when the line is absent.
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
    // The rows are deleted with a raw statement, then the dataset is refreshed so its view matches
    // the emptied table.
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
    // The fields are looked up once, outside the loop, so a row costs only its setValue calls and
    // the post.
    Field& seq = s.fieldByName("Sequencia");
    Field& metros = s.fieldByName("Metros");
    Field& ms = s.fieldByName("Milisegundos");
    Field& v = s.fieldByName("Ms");
    Field& kmh = s.fieldByName("Kmh");
    Field& acc = s.fieldByName("Aceleracao");
    for (auto _ : state) {
        // The clearing is left out of the time; only the 3000 appends and the commit are measured.
        state.PauseTiming();
        clearSaval(db);
        state.ResumeTiming();
        // One transaction per batch of 3000 rows, committed after enableControls.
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
    // Columns are quoted and taken in schema order, with one placeholder for each.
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
            // Bound by position, so these values must follow the order of schema::saval().fields.
            // The loop below binds exactly 12 of them, and the last five are null.
            const QVariant vals[] = {1, i, 10, 1000 + i % 300, 7.5, 27.0, 1.25, QVariant(), QVariant(),
                                     QVariant(), QVariant(), QVariant()};
            for (int c = 0; c < 12; ++c)
                q.bindValue(c, vals[c]);
            q.exec();
        }
        // The query is finished before the commit.
        q.finish();
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AppendSavalRaw)->Unit(benchmark::kMillisecond);

// Opening the tables of a store with 100,000 or 1,000,000 evaluations
// (about 6 split rows each).
void openMaval(benchmark::State& state, int evaluations)
{
    // fixtureStore makes a store only once per size, so its cost falls outside this benchmark's
    // iterations.
    const QString folder = bench::fixtureStore(evaluations);
    if (folder.isEmpty()) {
        state.SkipWithError("the fixture store could not be made");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        // The tables are built anew in each iteration, so each of the five runs times a full open,
        // the count and the move to the last row.
        EvaluationTables db(folder);
        benchmark::DoNotOptimize(db.maval().recordCount());
        db.maval().last();
        // The largest resident size seen after any of the iterations.
        peak = std::max(peak, residentMb());
    }
    state.counters["resident_MB"] = peak;
}

// The spreadsheet's work over a large store, shared by the benchmarks below.
QString bigStore(benchmark::State& state, int evaluations)
{
    const QString folder = bench::fixtureStore(evaluations);
    // It skips but still returns the empty folder, and every caller checks for it and returns.
    if (folder.isEmpty())
        state.SkipWithError("the fixture store could not be made");
    return folder;
}

// A criterion as the spreadsheet applies one: any predicate over a row.
bool criterion(const Record& r)
{
    // A row passes when its top speed is over 7.0 and the athlete's sex is M.
    return r.asFloat(QStringLiteral("Velocidademaxima")) > 7.0
           && r.asString(QStringLiteral("AvaliadoSexo")) == QLatin1String("M");
}

void filterApply(benchmark::State& state, int evaluations)
{
    const QString folder = bigStore(state, evaluations);
    if (folder.isEmpty())
        return;
    EvaluationTables db(folder);
    Table& m = db.maval();
    // The first criterion also reads the rows into memory; reported apart.
    QElapsedTimer first;
    first.start();
    m.setFilterFunc(criterion);
    m.setFiltered(true);
    // Measured before the loop, so the reading of the rows does not enter the per-iteration time.
    state.counters["first_apply_ms"] = double(first.elapsed());
    int shown = 0;
    for (auto _ : state) {
        // Turning the filter off first makes each iteration apply the criterion again from the
        // unfiltered table.
        m.setFiltered(false);
        m.setFilterFunc(criterion);
        m.setFiltered(true);
        // Taken after the filter, so rows_shown is the count of rows that pass the criterion.
        shown = m.recordCount();
    }
    state.counters["rows_shown"] = shown;
    state.counters["resident_MB"] = residentMb();
}

void findMax(benchmark::State& state, int evaluations)
{
    const QString folder = bigStore(state, evaluations);
    if (folder.isEmpty())
        return;
    EvaluationTables db(folder);
    Table& m = db.maval();
    const int field = m.def().indexOf(QStringLiteral("Velocidademaxima"));
    QElapsedTimer first;
    first.start();
    // The first column scan is timed apart as first_ms; the loop then times the scans that follow.
    double best = m.columnStats(field).max;
    state.counters["first_ms"] = double(first.elapsed());
    for (auto _ : state)
        best = m.columnStats(field).max;
    state.counters["max"] = best;
    state.counters["resident_MB"] = residentMb();
}

void average(benchmark::State& state, int evaluations)
{
    const QString folder = bigStore(state, evaluations);
    if (folder.isEmpty())
        return;
    EvaluationTables db(folder);
    Table& m = db.maval();
    m.setFilterFunc(criterion);
    m.setFiltered(true);
    const int field = m.def().indexOf(QStringLiteral("Tempototal"));
    double mean = 0;
    for (auto _ : state) {
        const Table::ColumnStats st = m.columnStats(field);
        // A column with no counted values gives a mean of 0 instead of a division by zero.
        mean = st.count ? st.sum / st.count : 0;
    }
    // The filter set above stays on, so rows and mean cover only the rows that pass the criterion.
    state.counters["rows"] = m.recordCount();
    state.counters["mean"] = mean;
    state.counters["resident_MB"] = residentMb();
}

// Every evaluation visited with its splits read, as reports and the viewer
// walk them: maval in key order, saval following as its detail.
void walkWithDetails(benchmark::State& state, int evaluations)
{
    const QString folder = bigStore(state, evaluations);
    if (folder.isEmpty())
        return;
    EvaluationTables db(folder);
    Table& m = db.maval();
    Table& s = db.saval();
    const int fMs = s.def().indexOf(QStringLiteral("Milisegundos"));
    const int fV = s.def().indexOf(QStringLiteral("Ms"));
    const int fTotal = m.def().indexOf(QStringLiteral("Tempototal"));
    qint64 splits = 0;
    double sum = 0;
    for (auto _ : state) {
        // Reset in each pass, so the counter reports the splits of one walk and not the sum of
        // all.
        splits = 0;
        for (m.first(); !m.eof(); m.next()) {
            sum += m.field(fTotal).asInteger();
            // Starts from s.first() for each evaluation; the walk relies on saval following maval
            // as its detail.
            for (s.first(); !s.eof(); s.next()) {
                sum += s.field(fMs).asInteger() + s.field(fV).asFloat();
                ++splits;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["splits"] = double(splits);
    state.counters["resident_MB"] = residentMb();
}

// The same rows read with plain statements through the same driver: every
// evaluation in key order, and every split in key order beside it.
void walkWithDetailsRaw(benchmark::State& state, int evaluations)
{
    const QString folder = bigStore(state, evaluations);
    if (folder.isEmpty())
        return;
    EvaluationTables db(folder);
    qint64 splits = 0;
    double sum = 0;
    for (auto _ : state) {
        splits = 0;
        QSqlQuery m(db.store().db());
        m.setForwardOnly(true);
        QSqlQuery s(db.store().db());
        s.setForwardOnly(true);
        // Both queries are sorted by evaluation, so one forward pass over s merges with m. While m
        // is on evaluation 5, the s rows of 5 are consumed, and s is left on the first row of the
        // next evaluation.
        m.exec(QStringLiteral("SELECT * FROM maval ORDER BY Avaliacao"));
        s.exec(QStringLiteral("SELECT * FROM saval ORDER BY Avaliacao, Sequencia"));
        // s is read one row ahead, and more is false once it has no rows left.
        bool more = s.next();
        const int cols = m.record().count();
        const int scols = s.record().count();
        while (m.next()) {
            const qint64 av = m.value(0).toLongLong();
            // Every column is read, to match the dataset walk, which loads whole rows.
            for (int c = 0; c < cols; ++c)
                benchmark::DoNotOptimize(m.value(c));
            sum += m.value(QStringLiteral("Tempototal")).toInt();
            while (more && s.value(0).toLongLong() == av) {
                for (int c = 0; c < scols; ++c)
                    benchmark::DoNotOptimize(s.value(c));
                // Columns 3 and 4 of saval in schema order: the milliseconds and the speed, as the
                // raw insert above binds them, which matches what walkWithDetails adds.
                sum += s.value(3).toInt() + s.value(4).toDouble();
                ++splits;
                more = s.next();
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["splits"] = double(splits);
    state.counters["resident_MB"] = residentMb();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Only the bench's own stores and settings (OwnStores.h).
    QTemporaryDir settings;
    bench::ownStoresOnly(settings.path());
    benchmark::Initialize(&argc, argv);
    // The 1M cases make (or copy, see FixtureStores.h) a store of about
    // 800 MB; walking every split of it is left to 100k.
    for (const auto& [suffix, n] : {std::pair{"100k", 100000}, std::pair{"1M", 1000000}}) {
        const std::string s = suffix;
        const int evaluations = n;
        // A fixed five iterations, since each one opens the whole store.
        benchmark::RegisterBenchmark(("BM_OpenMaval" + s).c_str(), openMaval, evaluations)
            ->Unit(benchmark::kMillisecond)->Iterations(5);
        benchmark::RegisterBenchmark(("BM_FilterApply" + s).c_str(), filterApply, evaluations)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_FindMax" + s).c_str(), findMax, evaluations)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Average" + s).c_str(), average, evaluations)->Unit(benchmark::kMillisecond);
        // For the 1M store the two walks are not registered.
        if (evaluations > 100000)
            continue;
        benchmark::RegisterBenchmark(("BM_WalkWithDetails" + s).c_str(), walkWithDetails, evaluations)
            ->Unit(benchmark::kMillisecond)->Iterations(3);
        benchmark::RegisterBenchmark(("BM_WalkWithDetailsRaw" + s).c_str(), walkWithDetailsRaw, evaluations)
            ->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
