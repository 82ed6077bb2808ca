// The idle poll of plix's main window: CPU spent while nothing waits, and
// how soon a message written by the capture service is taken. The main
// window runs in this process (offscreen) with a capture period active.
#include "OwnStores.h"
#include "MainWindow.h"
#include "MessageEncoder.h"
#include "ServiceBlock.h"
#include "common/ScriptedDialogs.h"
#include "common/Settings.h"
#include "tmap.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <random>
#include <unistd.h>

using namespace zarnel;

namespace {

double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The program's own event loop for ms milliseconds.
void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The event loop until done() holds, looked at every millisecond.
template <class F>
void runEventLoopUntil(F done)
{
    QEventLoop loop;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    probe.start(1);
    loop.exec();
}

// plix with a capture service and an active capture period.
struct CapturingPlix {
    QTemporaryDir home;
    std::unique_ptr<ServiceBlock> service;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> w;

    CapturingPlix()
    {
        const QByteArray suffix = "-bench" + QByteArray::number(::getpid());
        qputenv("ZARNEL_HOME", home.path().toLocal8Bit());
        qputenv("ZARNEL_SHM_SUFFIX", suffix);
        qputenv("ZARNEL_STARTUP_WAIT_MS", "0");
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("settings")));
        service = std::make_unique<ServiceBlock>(captureNames(suffix));
        service->open();
        w = std::make_unique<TForm1>();
        w->FormCreate();
        Settings::write(QStringLiteral("Laboratorio"), QStringLiteral("LAB"));
        dialogs.answerText(QStringLiteral("ANA"));
        dialogs.answerButton(No);
        w->Capturar1Click();
        runEventLoopFor(500); // settle: windows shown, first ticks done
    }
    ~CapturingPlix()
    {
        w.reset();
        service->remove();
    }
    int waiting() const { return loadField(w->captureBlock()->Header()->Count); }
};

// Made by the first benchmark, gone before the application ends.
std::unique_ptr<CapturingPlix> shared;

CapturingPlix& plix()
{
    if (!shared)
        shared = std::make_unique<CapturingPlix>();
    return *shared;
}

// CPU of the whole process over 10 s of an idle capture period.
void BM_IdlePollCpu(benchmark::State& state)
{
    CapturingPlix& p = plix();
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runEventLoopFor(10000);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const double cpu = processCpuSeconds() - cpu0;
        state.SetIterationTime(seconds);
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / seconds;
    }
    if (p.waiting() != 0)
        state.SkipWithError("messages were left waiting");
}
BENCHMARK(BM_IdlePollCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// From the service's write to plix's take, at random moments of the idle
// interval; the time of each iteration is that latency.
void BM_MessageLatency(benchmark::State& state)
{
    CapturingPlix& p = plix();
    const QByteArray message = encodeControlMessage(7); // handled without effect on the test
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pause(0, 15);
    double worst = 0;
    for (auto _ : state) {
        runEventLoopFor(pause(rng));
        QElapsedTimer t;
        t.start();
        p.service->write(reinterpret_cast<const uchar*>(message.constData()), int(message.size()));
        runEventLoopUntil([&] { return p.waiting() == 0; });
        const double s = double(t.nsecsElapsed()) / 1e9;
        worst = std::max(worst, s);
        state.SetIterationTime(s);
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_MessageLatency)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// One refresh of the open live graphs from the test buffer: six splits.
void BM_LiveGraphsRefresh(benchmark::State& state)
{
    CapturingPlix& p = plix();
    CaptureState& s = p.w->captureState();
    s.test.LastSensor = 6;
    s.test.entries[0].Time = 172;
    for (int i = 1; i <= 6; ++i) {
        s.test.entries[std::size_t(i)].Speed = 5.0 + i;
        s.test.entries[std::size_t(i)].SpeedKmh = 3.6 * (5.0 + i);
    }
    for (auto _ : state)
        p.w->refreshLiveGraphs();
}
BENCHMARK(BM_LiveGraphsRefresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Only the bench's own stores and settings (OwnStores.h).
    QTemporaryDir settings;
    bench::ownStoresOnly(settings.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared.reset();
    return 0;
}
