// The import of another installation's tables: 100,000 evaluations with
// 1,200,000 splits (half with a reaction row and eleven splits, half three
// runs of four) written once by pxlib's writer, then imported into an empty
// store, and read in a dry run; time and the peak resident memory of the
// import itself. ZARNEL_BENCH_TABLES=FOLDER keeps the tables there and
// reuses them in later runs (writing them takes about a minute).
#include "ParadoxWriter.h"
#include "TableImport.h"
#include "data/Metrics.h"
#include "data/Schema.h"
#include "data/Store.h"
#include "data/TableRules.h"
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <string>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// With these figures, evaluation e goes to athlete e % 400 and group 1 + e % 12.
constexpr int kEvaluations = 100000;
constexpr int kAthletes = 400;
constexpr int kGroups = 12;

// Looks for the line that starts with key, in kB, and turns it into MB; "VmHWM: 1048576 kB" gives
// 1024. Returns 0 when the key is missing.
double statusMb(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string k(key);
    while (std::getline(f, line))
        if (line.rfind(k, 0) == 0)
            return std::stod(line.substr(k.size())) / 1024.0;
    return 0;
}

// The peak resident memory from now on (the kernel's high-water mark reset).
void resetPeak()
{
    // Writing 5 to clear_refs makes Linux reset the process's peak resident size (VmHWM) to its
    // current size.
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

// Builds the values in legacyFields order. A field missing from v becomes a null QVariant.
QVariantList row(const TableDef& def, const QVariantMap& v)
{
    QVariantList out;
    for (const LegacyField& f : legacyFields(def))
        out << v.value(f.name);
    return out;
}

void writeTables(const QString& folder)
{
    const QDir dir(folder);
    // Names each file after the table's legacy file name and gives the writer the table's number
    // of key fields. Only protocolos gets a memo file: the same path with its extension replaced
    // by .mb.
    auto writer = [&](const TableDef& def) {
        const QString file = dir.filePath(legacyFileName(def.name));
        const QString base = file.left(file.lastIndexOf(QLatin1Char('.')));
        const bool memo = def.name == QLatin1String("protocolos");
        return std::make_unique<ParadoxWriter>(file, legacyFields(def), int(def.keyFields.size()), 1252,
                                               memo ? base + QStringLiteral(".mb") : QString());
    };
    {
        // Each table is written in a block of its own, so its writer is closed before the next one
        // starts.
        auto w = writer(schema::protocolos());
        w->add({2, QStringLiteral("110 M - PARCIAIS DE 10 M"), QStringLiteral("Onze parciais de 10 m; saída com tempo de reação.")});
        w->add({3, QStringLiteral("3 X 40 M - PARCIAIS DE 10 M"), QStringLiteral("Três corridas de 40 m, 2 min de intervalo.")});
        w->close();
    }
    {
        auto w = writer(schema::grupos());
        for (int g = 1; g <= kGroups; ++g)
            w->add({g, QStringLiteral("EQUIPE %1 SUB-%2").arg(g).arg(15 + g % 6), QStringLiteral("TEMPORADA %1").arg(2015 + g % 9)});
        w->close();
    }
    QList<QVariantList> athletes;
    {
        auto w = writer(schema::avaliados());
        for (int a = 1; a <= kAthletes; ++a) {
            // For a = 1: born 2 Feb 1996, sex M; even numbers are F.
            const QVariantList r = row(schema::avaliados(),
                                       {{"Avaliado", a}, {"Nome", QStringLiteral("ATLETA Nº %1 CONCEIÇÃO").arg(a)},
                                        {"Apelido", QStringLiteral("ATL%1").arg(a)}, {"Nascimento", QDate(1995 + a % 12, 1 + a % 12, 1 + a % 28)},
                                        {"Sexo", a % 2 ? QStringLiteral("M") : QStringLiteral("F")},
                                        {"Modalidade", QStringLiteral("ATLETISMO")}, {"Posicao", QStringLiteral("VELOCISTA")}});
            // maval below copies the athlete's fields out of this row by position: name, nickname,
            // birth date, sex, sport and position.
            athletes << r;
            w->add(r);
        }
        w->close();
    }
    auto maval = writer(schema::maval());
    auto saval = writer(schema::saval());
    QList<metrics::SplitRow> rows;
    for (int e = 1; e <= kEvaluations; ++e) {
        // An even e has three runs of four splits and no reaction row. An odd e has a reaction row
        // (sequence 0, 140 to 229 ms) and eleven splits. That makes 50,000 × 12 + 50,000 × 12 =
        // 1,200,000 saval rows, the count run() checks.
        const bool series = e % 2 == 0;
        const int npontos = series ? 4 : 11;
        const int splits = series ? 12 : 11;
        const int reaction = series ? 0 : 140 + e % 90;
        rows.clear();
        if (reaction) {
            rows.append({0, 0, reaction, 0, 0});
            saval->add({e, 0, 0, reaction, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                        QVariant(), QVariant()});
        }
        metrics::Accumulated acc;
        double previous = 0;
        for (int i = 1; i <= splits; ++i) {
            const int inRun = (i - 1) % npontos;
            // The first split of a run is slower. For e = 1, i = 1 this gives 1850 + 20 = 1870,
            // and for i = 2 it gives 1120 + 33 = 1153.
            const int ms = (inRun == 0 ? 1850 : 1150 - 30 * inRun) + (e * 7 + i * 13) % 90;
            const bool first = metrics::startsRun(i, npontos);
            // The previous speed is 0 when a run starts, so a run's first split takes nothing from
            // the end of the run before.
            const metrics::SplitFigures f = metrics::splitFigures(10, ms, first ? 0 : previous);
            acc = metrics::accumulate(first, 10, ms, f, acc);
            previous = f.ms;
            rows.append({i, 10, ms, f.ms, f.acceleration});
            saval->add({e, i, 10, ms, f.ms, f.kmh, f.acceleration, acc.metres, acc.timeMs, acc.ms, acc.kmh, acc.acceleration});
        }
        // Built from the same rows as the saval rows, the reaction row included, so the totals
        // written to maval agree with the splits.
        const metrics::Aggregates t = metrics::aggregates(rows, npontos);
        // Athlete e % 400 is the one whose Avaliado number is e % 400 + 1, the value written as
        // AvaliadoN.
        const QVariantList& a = athletes[e % kAthletes];
        // Dates run from 1 Jan 2012 and repeat every 4000 evaluations.
        const QDate date = QDate(2012, 1, 1).addDays(e % 4000);
        const int g = 1 + e % kGroups;
        maval->add(row(schema::maval(),
                       {{"Avaliacao", e}, {"AvaliadoNome", a[1]}, {"GrupoTemporada", QStringLiteral("EQUIPE %1").arg(g)},
                        {"Avaliadoidade", rules::ageYears(a[3].toDate(), date)}, {"AvaliadoSexo", a[4]},
                        {"Avaliadopesokg", 60.5 + e % 30}, {"Data", date},
                        {"ProtocoloD", series ? QStringLiteral("3 X 40 M") : QStringLiteral("110 M")},
                        {"Tipo", QStringLiteral("Cabo")}, {"AvaliadoNascimento", a[3]}, {"AvaliadoApelido", a[2]},
                        {"AvaliadoModalidade", a[5]}, {"AvaliadoPosicao", a[6]}, {"AvaliadoN", e % kAthletes + 1},
                        {"ProtocoloN", series ? 3 : 2}, {"GrupoN", g}, {"GrupoObservacao", QStringLiteral("TEMPORADA")},
                        {"Observacoes", e % 10 ? QVariant() : QVariant(QStringLiteral("VENTO CONTRA; REPETIR"))},
                        {"Qtdcorridas", t.runs}, {"Npontos", npontos}, {"Distanciatotal", t.distance},
                        {"Tempototal", t.totalTime}, {"Velocidademaxima", t.maxSpeed}, {"Velocidademinima", t.minSpeed},
                        {"Velocidademedia", t.meanSpeed}, {"Kmhmax", t.kmhMax}, {"kmhmin", t.kmhMin}, {"kmhmed", t.kmhMean},
                        {"Aceleracaomaxima", t.maxAcc}, {"Aceleracaominima", t.minAcc}, {"Aceleracaomedia", t.meanAcc},
                        {"fadiga", t.fadiga}, {"Avaliador", QStringLiteral("PROF. ANTÔNIO")}}));
    }
    maval->close();
    saval->close();
    // The marker is created only after every table is closed, so an interrupted writing leaves no
    // marker and is done again.
    QFile done(dir.filePath(QStringLiteral("pronto")));
    done.open(QIODevice::WriteOnly);
}

// The tables, written once per run (or kept between runs).
QString tables()
{
    // Static, so the temporary tables stay until the process exits and the two benchmarks share
    // them.
    static QTemporaryDir temporary;
    static QString folder;
    if (!folder.isEmpty())
        return folder;
    const QByteArray kept = qgetenv("ZARNEL_BENCH_TABLES");
    folder = kept.isEmpty() ? temporary.path() : QString::fromLocal8Bit(kept);
    QDir().mkpath(folder);
    // An existing marker means a complete earlier writing, and the tables are reused as they are.
    if (!QFile::exists(QDir(folder).filePath(QStringLiteral("pronto"))))
        writeTables(folder);
    return folder;
}

void run(benchmark::State& state, bool dryRun)
{
    const QString folder = tables();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        // The empty store is made while the timer is paused, and the peak is reset after it, so
        // peak_mb reflects the import rather than the store's creation.
        auto store = std::make_unique<Store>(QDir(home.path()).filePath(QStringLiteral("zarnel.db")), schema::all());
        resetPeak();
        const double before = statusMb("VmRSS:");
        state.ResumeTiming();
        ImportOptions o;
        o.dryRun = dryRun;
        const ImportReport r = importTables(folder, *store, o);
        state.PauseTiming();
        const auto* splits = r.table(QStringLiteral("saval"));
        // A wrong outcome for the mode or a saval count other than 1,200,000 skips the benchmark
        // with the report's error.
        if (r.outcome != (dryRun ? ImportReport::Outcome::Simulated : ImportReport::Outcome::Imported) || !splits
            || splits->imported != 1200000) {
            state.SkipWithError(qPrintable(QStringLiteral("import failed: ") + r.error));
            break;
        }
        state.counters["peak_mb"] = statusMb("VmHWM:");
        state.counters["start_mb"] = before;
        state.counters["splits"] = splits->imported;
        state.counters["evaluations"] = r.table(QStringLiteral("maval"))->imported;
        // The store is closed while the timer is still paused, before the temporary home folder is
        // removed at the end of the iteration.
        store.reset();
        state.ResumeTiming();
    }
}

void BM_ImportTables100k(benchmark::State& state) { run(state, false); }
void BM_DryRun100k(benchmark::State& state) { run(state, true); }

} // namespace

// A single iteration, timed by the wall clock.
BENCHMARK(BM_ImportTables100k)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DryRun100k)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Set before any benchmark runs, so every import in the process sees it.
    qputenv("ZARNEL_PROTOCOL_SEED", "0");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
