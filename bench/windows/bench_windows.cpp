// Each window of the suite opened through its program's own start-up, over
// stores of 100,000 and 1,000,000 evaluations made once per run by
// fixture-gen: the time until the window is painted (for the spreadsheet,
// from the click on "Planilha de dados") and the program's peak resident
// memory. Every window opens in a process of its own, as a user's program
// does, so one window's memory does not count against the next.
// The 1M cases make a store of about 800 MB; pick them with a filter:
//   bench_windows --benchmark_filter=100k   or   =1M
// BM_PrintSelect* times print's selection by criteria through the column
// titles (each step a counter, in ms, and the rows it left).
// BM_OpenSpreadsheetActions* also reports, in ms, a criterion, "<" and ">",
// "&Médias", the criteria cleared, "&Excluir" and the longest PageDown step.
// ZARNEL_BENCH_STORES=FOLDER keeps the stores in FOLDER/100000 and
// FOLDER/1000000 and reuses them in later runs (made when missing).
// BM_Open*100kPg open the same windows over a PostgreSQL server on a Unix
// socket (a throwaway cluster of the run, filled by fixture-gen); they skip
// with a message when the server's programs are not installed.
#include "BenchServer.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unistd.h>

namespace {

// The programs this bench starts are built beside it (names given at build
// time, so the compile line holds no build folder).
QString besideMe(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromUtf8(name);
}

struct FixtureStore {
    QTemporaryDir dir;
    QString path;
    QString server; // ZARNEL_DATABASE of a store on the server
    double seconds = 0;
    QString error;
};

zarnel::bench::BenchServer* gServer = nullptr; // the run's cluster, made in main when a Pg case runs

// One store per size (and per engine) for the whole run, made when a
// benchmark first needs it.
FixtureStore& storeOf(int evaluations, bool server)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<FixtureStore>> stores;
    auto& s = stores[{evaluations, server}];
    if (!s) {
        s = std::make_unique<FixtureStore>();
        s->path = s->dir.path();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the bench's own stores: a lab PC's server is never filled.
        env.remove(QStringLiteral("ZARNEL_DATABASE"));
        if (server) {
            const QString db = QStringLiteral("janelas%1").arg(evaluations);
            if (!gServer || !gServer->createDatabase(db)) {
                s->error = gServer ? gServer->unavailable() : QStringLiteral("server cases run with a filter that names them (--benchmark_filter=100kPg)");
                return *s;
            }
            s->server = gServer->address(db);
        }
        const QString kept = server ? QString() : qEnvironmentVariable("ZARNEL_BENCH_STORES");
        if (!kept.isEmpty()) {
            s->path = QDir(kept).filePath(QString::number(evaluations));
            // A store made by an earlier run is whole: fixture-gen writes a marker last.
            if (QFileInfo::exists(QDir(s->path).filePath(QStringLiteral("fixture-made"))))
                return *s;
            QDir(s->path).removeRecursively();
            QDir().mkpath(s->path);
        }
        QProcess gen;
        gen.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        QStringList genArgs{QStringLiteral("-d"), s->path, QStringLiteral("-n"), QString::number(evaluations)};
        if (server)
            genArgs << QStringLiteral("--database") << s->server;
        gen.start(besideMe(FIXTURE_GEN), genArgs);
        if (!gen.waitForFinished(-1) || gen.exitStatus() != QProcess::NormalExit || gen.exitCode() != 0)
            s->error = QStringLiteral("fixture-gen failed: ") + QString::fromLocal8Bit(gen.readAllStandardError());
        s->seconds = double(t.nsecsElapsed()) / 1e9;
        if (!kept.isEmpty() && s->error.isEmpty()) {
            QFile marker(QDir(s->path).filePath(QStringLiteral("fixture-made")));
            if (!marker.open(QIODevice::WriteOnly))
                s->error = QStringLiteral("cannot write ") + marker.fileName();
        }
    }
    return *s;
}

struct Opening {
    double seconds = 0; // start (or click) to painted
    double peakMb = 0;
    std::map<std::string, double> actionsMs; // what the child timed after opening
    QString error;
};

// Runs one child and reads its report lines: "shown" when the program's
// window is painted, "click_ms" (the time that then stands for the run:
// the spreadsheet's opening, the longest selection in print), "peak_mb",
// and further "*_ms" and "*_rows" figures.
Opening open(const char* program, const QStringList& args, const FixtureStore& store)
{
    const QString& folder = store.path;
    static QTemporaryDir config; // the programs' settings stay out of the user's
    static int runs = 0;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZARNEL_HOME"), folder);
    env.insert(QStringLiteral("ZARNEL_STARTUP_WAIT_MS"), QStringLiteral("0"));
    env.insert(QStringLiteral("ZARNEL_SHM_SUFFIX"), QStringLiteral("-benchwin%1-%2").arg(::getpid()).arg(++runs));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.remove(QStringLiteral("ZARNEL_DATABASE"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Opening o;
    std::optional<double> clickMs;
    QElapsedTimer t;
    t.start();
    // The child's store: the folder above, or the server named here.
    child.start(besideMe(program),
                store.server.isEmpty() ? args : args + QStringList{QStringLiteral("--database"), store.server});
    bool shown = false;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        if (!child.canReadLine() && !child.waitForReadyRead(600000) && child.state() != QProcess::NotRunning) {
            o.error = QStringLiteral("no answer from ") + QString::fromUtf8(program);
            child.kill();
            break;
        }
        while (child.canReadLine()) {
            const QList<QByteArray> parts = child.readLine().trimmed().split(' ');
            if (parts.size() != 2)
                continue;
            if (parts[0] == "shown" && !shown) {
                shown = true;
                o.seconds = double(t.nsecsElapsed()) / 1e9;
            } else if (parts[0] == "click_ms") {
                clickMs = parts[1].toDouble();
            } else if (parts[0] == "peak_mb") {
                o.peakMb = parts[1].toDouble();
            } else if (parts[0].endsWith("_ms") || parts[0].endsWith("_rows")) {
                o.actionsMs[parts[0].toStdString()] = parts[1].toDouble();
            }
        }
        if (child.state() == QProcess::NotRunning && !child.canReadLine())
            break;
    }
    child.waitForFinished(600000);
    if (!shown && o.error.isEmpty())
        o.error = QStringLiteral("%1 ended before its window was shown").arg(QString::fromUtf8(program));
    if (clickMs)
        o.seconds = *clickMs / 1000.0;
    return o;
}

// The message outlives the call, whatever the library keeps of it.
void fail(benchmark::State& state, const QString& message)
{
    static std::string kept;
    kept = message.toStdString();
    state.SkipWithError(kept.c_str());
}

void openWindow(benchmark::State& state, const char* program, QStringList args, int evaluations, bool server)
{
    FixtureStore& store = storeOf(evaluations, server);
    if (!store.error.isEmpty()) {
        fail(state, store.error);
        return;
    }
    double peak = 0;
    std::map<std::string, double> longest;
    for (auto _ : state) {
        const Opening o = open(program, args, store);
        if (!o.error.isEmpty()) {
            fail(state, o.error);
            break;
        }
        state.SetIterationTime(o.seconds);
        peak = std::max(peak, o.peakMb);
        for (const auto& [name, ms] : o.actionsMs)
            longest[name] = std::max(longest[name], ms);
    }
    state.counters["resident_MB"] = peak;
    for (const auto& [name, ms] : longest)
        state.counters[name] = ms;
    state.counters["fixture_gen_s"] = store.seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::string filter; // read before the library takes its flags out
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark_filter=", 0) == 0)
            filter = argv[i];
    benchmark::Initialize(&argc, argv);
    struct Window {
        const char* name;
        const char* program;
        QStringList args;
        const char* prefix = "BM_Open";
    };
    const Window windows[] = {
        {"Spreadsheet", OPEN_PLIX, {QStringLiteral("spreadsheet")}},
        {"Print", OPEN_PRINT, {}},
        {"Viewer", OPEN_VIEWER, {}},
        {"Plix", OPEN_PLIX, {QStringLiteral("main")}},
        // The spreadsheet opened, then a user's actions timed in it (counters, ms).
        {"SpreadsheetActions", OPEN_PLIX, {QStringLiteral("actions")}},
        // print opened, then criteria set and taken away through the column
        // titles; the time is the longest step, each one also a counter (ms).
        {"PrintSelect", OPEN_PRINT, {QStringLiteral("select")}, "BM_"},
    };
    for (const auto& [suffix, evaluations, iterations, server] :
         {std::tuple{"100k", 100000, 3, false}, std::tuple{"1M", 1000000, 1, false},
          std::tuple{"100kPg", 100000, 3, true}}) {
        for (const Window& w : windows) {
            benchmark::RegisterBenchmark((std::string(w.prefix) + w.name + suffix).c_str(),
                                         [w, evaluations = evaluations, server = server](benchmark::State& s) {
                                             openWindow(s, w.program, w.args, evaluations, server);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(iterations);
        }
    }
    // The cluster only for a run that has server cases in it.
    std::unique_ptr<zarnel::bench::BenchServer> server;
    if (filter.empty() || filter.find("Pg") != std::string::npos) {
        server = std::make_unique<zarnel::bench::BenchServer>();
        gServer = server.get();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
