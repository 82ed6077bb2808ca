// capture-service as it runs in a lab, a process of its own on a (fake)
// device: from a frame written to the pseudo-terminal to its message visible
// in the block, and the CPU it uses while nothing happens.
#include "CaptureLayout.h"
#include "CaptureMessage.h"
#include "CaptureNames.h"
#include "fake/FakeDevice.h"
#include "tmap.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <sched.h>
#include <sstream>
#include <unistd.h>

using namespace zarnel;
using namespace zarnel::service;

namespace {

QString servicePath()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path() + QLatin1Char('/')
        + QStringLiteral(CAPTURE_SERVICE);
}

// This process's event loop (the fake device answers from it) for ms milliseconds.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Seconds of CPU (user + system) a process has used.
double cpuSeconds(qint64 pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto close = s.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// A fake timer and the headless service reading it; `window` runs the
// operator's window (offscreen) instead.
struct Service {
    enum Mode { Headless, HeadlessNoDevice, Window };
    explicit Service(Mode mode, int gates = 2)
    {
        const QByteArray suffix = "-bench" + QByteArray::number(::getpid()) + "-" + QByteArray::number(++count);
        const QString port = dir.filePath(QStringLiteral("ttyUSB0"));
        if (mode != HeadlessNoDevice)
            device = std::make_unique<FakeTimer>(port);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARNEL_HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("settings")));
        env.insert(QStringLiteral("ZARNEL_SHM_SUFFIX"), QString::fromLatin1(suffix));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QStringList distances;
        for (int g = 0; g < gates; ++g)
            distances << QString::number(g * 10);
        if (mode == Window) {
            QDir().mkpath(dir.filePath(QStringLiteral("settings")));
            QFile ini(dir.filePath(QStringLiteral("settings/Quelra.Zarnel.ini")));
            if (ini.open(QIODevice::WriteOnly))
                ini.write(("[Captura]\nPorta=" + port + "\nDispositivo=timer\n").toUtf8());
        }
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList args =
            mode == Window ? QStringList{}
                           : QStringList{QStringLiteral("--headless"), QStringLiteral("--port"), port,
                                         QStringLiteral("--device"), QStringLiteral("timer"),
                                         QStringLiteral("--protocol"), QStringLiteral("3"), QStringLiteral("--group"),
                                         QStringLiteral("1"), QStringLiteral("--athlete"), QStringLiteral("7"),
                                         QStringLiteral("--gates"), distances.join(u','), QStringLiteral("--start"),
                                         QStringLiteral("first-gate"), QStringLiteral("--min-gap-ms"),
                                         QStringLiteral("300")};
        process.start(servicePath(), args);
        process.waitForStarted(10000);
        // Until the device is found (the fake answers from this event loop).
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            spin(20);
            output += process.readAll();
            if (mode == HeadlessNoDevice ? output.contains("atendendo")
                                         : device && device->received().endsWith("a"))
                break;
        }
        block = std::make_unique<tmap>(captureNames(suffix));
        block->Create(true);
        spin(300);
    }
    ~Service()
    {
        block.reset();
        process.terminate();
        process.waitForFinished(10000);
    }
    // Takes the next counted message out of the ring, as plix does; false
    // when none is counted. Its type and first record's sensor.
    bool take(int& type, int& sensor)
    {
        CaptureHeader* h = block->Header();
        if (loadField(h->Count) <= 0)
            return false;
        const int k = loadField(h->ReadIndex);
        const MessageView m(slotAddress(h, k), kSlotSize);
        type = m.type();
        sensor = type == DataMessage && m.recordCount() > 0 ? m.record(0, false).sensor : -1;
        block->Lock();
        storeField(h->Count, loadField(h->Count) - 1);
        block->Unlock();
        storeField(h->ReadIndex, nextSlot(k));
        return true;
    }

    static inline int count = 0;
    QTemporaryDir dir;
    std::unique_ptr<FakeTimer> device;
    QProcess process;
    QByteArray output;
    std::unique_ptr<tmap> block;
};

// One iteration: a gate's cut written to the terminal, until its message
// is counted in the block (looked at as fast as the reader can). 64 gates,
// so most cuts are a gate's record; each run's last gate also ends the test.
void BM_FrameToBlock(benchmark::State& state)
{
    Service s(Service::Headless, 64);
    if (!s.device || !s.device->received().endsWith("a")) {
        state.SkipWithError("the service did not find the device");
        return;
    }
    std::vector<double> ms;
    int frame = 0;
    int type = 0, sensor = 0;
    for (auto _ : state) {
        // The record this cut makes: the start (sensor 0) or gate 1 to 63.
        const int wanted = frame++ % 64;
        QElapsedTimer t;
        t.start();
        s.device->edgeAfter(true, 500000); // past the minimum gap
        bool seen = false;
        while (!seen && t.elapsed() < 2000) {
            if (!s.take(type, sensor))
                sched_yield();
            else
                seen = type == DataMessage && sensor == wanted;
        }
        const double took = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(took / 1000);
        ms.push_back(took);
        if (!seen) {
            state.SkipWithError("the cut's message did not come");
            return;
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["worst_ms"] = ms.back();
}
BENCHMARK(BM_FrameToBlock)->UseManualTime()->Iterations(500)->Unit(benchmark::kMillisecond);

// CPU of the whole service process over 10 s with nothing happening:
// 0 headless and connected, 1 headless with no device (it looks for the
// port every second), 2 the operator's window (offscreen) and connected.
void BM_IdleCpu(benchmark::State& state)
{
    Service s(Service::Mode(state.range(0)));
    for (auto _ : state) {
        const double cpu0 = cpuSeconds(s.process.processId());
        QElapsedTimer wall;
        wall.start();
        spin(10000);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds(s.process.processId()) - cpu0;
        state.SetIterationTime(seconds);
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / seconds;
    }
}
BENCHMARK(BM_IdleCpu)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
