// Decoding and assembling capture messages headless, and the trip of a
// message through the ring of a real block.
#include "OwnStores.h"
#include "CaptureJournal.h"
#include "CaptureUi.h"
#include "IdlePoll.h"
#include "MessageEncoder.h"
#include "MessageHandler.h"
#include "ServiceBlock.h"
#include "tmap.h"
#include "data/EvaluationTables.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <unistd.h>

using namespace zarnel;

namespace {

// Lets MessageHandler and IdlePoll run with no window: every call is ignored except recordTest,
// which is counted, and deferredStopPending always answers false.
class NullUi : public CaptureUi {
public:
    void setStatusText(const QString&) override {}
    void appendStatusText(const QString&) override {}
    void showLiveGraph() override {}
    void refreshLiveGraphs() override {}
    void showProgress(int) override {}
    void recordTest() override { ++recorded; }
    bool deferredStopPending() const override { return false; }
    void clearDeferredStop() override {}
    void stopCapture() override {}
    // How many times recordTest has been called on this object.
    int recorded = 0;
};

// Tests of 3000 sensors (protocol 8) in data messages of 40 records each,
// framed by new-test and end-of-test messages.
std::vector<QByteArray> sampleTraffic(int tests, int& dataMessages)
{
    std::vector<QByteArray> out;
    dataMessages = 0;
    // Test numbers start at 1, and the header changes with the test only in its first value.
    for (int t = 1; t <= tests; ++t) {
        TestHeader h{t, 8, 16, 3, 24, 2, 4, 21};
        out.push_back(encodeControlMessage(NewTestMessage));
        // first takes 1, 41, …, 2961, so each test has 75 data messages whose sensors cover 1 to
        // 3000 exactly (2961 + 39 = 3000).
        for (int first = 1; first <= 3000; first += 40) {
            std::vector<RecordSpec> records;
            for (int s = first; s < first + 40; ++s)
                records.push_back({s, 10, 1200 + (s * 37) % 900});
            out.push_back(encodeDataMessage(h, records));
            // Counted over all tests, so the caller gets the total and not the count of one test.
            ++dataMessages;
        }
        out.push_back(encodeControlMessage(EndOfTestMessage));
    }
    return out;
}

void BM_DecodeAndAssemble(benchmark::State& st)
{
    int dataPerPass = 0;
    // Four tests give dataPerPass = 300 and a traffic of 4 × (1 + 75 + 1) = 308 messages.
    const std::vector<QByteArray> traffic = sampleTraffic(4, dataPerPass);
    auto state = std::make_unique<CaptureState>();
    state->resetTestBuffer();
    NullUi ui;
    MessageHandler handler(*state, ui);
    std::int64_t data = 0;
    for (auto _ : st) {
        // Each pass replays all 308 messages in order, so every test is opened, filled and ended
        // again on the same state.
        for (const QByteArray& m : traffic)
            handler.handleMessage({reinterpret_cast<const uchar*>(m.constData()), std::size_t(m.size())});
        // Only data messages are counted. The two rates divide the total by the run's time, and
        // each data message holds 40 records.
        data += dataPerPass;
        benchmark::DoNotOptimize(state->test.LastSensor);
    }
    st.counters["data_messages_per_s"] = benchmark::Counter(double(data), benchmark::Counter::kIsRate);
    st.counters["records_per_s"] = benchmark::Counter(double(data) * 40, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeAndAssemble)->Unit(benchmark::kMillisecond);

// One data message written by the service, taken by the poll and handled.
void BM_RingRoundTrip(benchmark::State& st)
{
    // The pid in the suffix keeps this block's names apart from those of any other running bench
    // process.
    const CaptureNames names = captureNames("-bench" + QByteArray::number(::getpid()));
    // The writing side of the ring, standing in for the capture service inside this process.
    ServiceBlock service(names);
    if (!service.open()) {
        st.SkipWithError("no capture block");
        return;
    }
    // The reading side, opened on the same names that the poll reads.
    tmap block(names);
    block.Create(true);
    auto state = std::make_unique<CaptureState>();
    state->resetTestBuffer();
    NullUi ui;
    MessageHandler handler(*state, ui);
    IdlePoll poll(block, handler, ui);
    std::vector<RecordSpec> records;
    for (int s = 1; s <= 40; ++s)
        records.push_back({s, 10, 1500});
    // Encoded once, outside the loop, so an iteration times only the write, the take and the
    // handling.
    const QByteArray m = encodeDataMessage(TestHeader{1, 3, 16, 3, 24, 2, 4, 21}, records);
    for (auto _ : st) {
        // One message is written and taken in the same iteration, so the time covers its whole
        // trip through the ring.
        service.write(reinterpret_cast<const uchar*>(m.constData()), int(m.size()));
        benchmark::DoNotOptimize(poll.step(true));
    }
    st.counters["messages_per_s"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RingRoundTrip);

// One data message of 40 records written by the service, taken by the poll
// and assembled, with (1) or without (0) its journal row committed to the
// store first. Every 50th message ends the test, whose journal rows then go.
void BM_TakeMessage(benchmark::State& st)
{
    // Argument 1 gives the journalled case and 0 the plain one.
    const bool journalled = st.range(0) == 1;
    QTemporaryDir dir;
    EvaluationTables tables(dir.path(), false);
    CaptureJournal journal(tables.store());
    // A prefix of its own, so this block's names differ from the ones BM_RingRoundTrip uses.
    const CaptureNames names = captureNames("-benchj" + QByteArray::number(::getpid()));
    ServiceBlock service(names);
    if (!service.open()) {
        st.SkipWithError("no capture block");
        return;
    }
    tmap block(names);
    block.Create(true);
    auto state = std::make_unique<CaptureState>();
    state->resetTestBuffer();
    NullUi ui;
    MessageHandler handler(*state, ui);
    IdlePoll poll(block, handler, ui);
    // Without this call the poll runs with no journal, which is the baseline.
    if (journalled)
        poll.setJournal(&journal);
    std::vector<RecordSpec> records;
    for (int s = 1; s <= 40; ++s)
        records.push_back({s, 10, 1500});
    const QByteArray data = encodeDataMessage(TestHeader{1, 3, 16, 3, 24, 2, 4, 21}, records);
    const QByteArray end = encodeControlMessage(EndOfTestMessage);
    std::int64_t n = 0;
    for (auto _ : st) {
        // n starts at 1, so iterations 50, 100, … send the end of the test: 49 data messages, then
        // one end.
        const QByteArray& m = ++n % 50 == 0 ? end : data;
        service.write(reinterpret_cast<const uchar*>(m.constData()), int(m.size()));
        benchmark::DoNotOptimize(poll.step(true));
    }
    st.SetLabel(journalled ? "journalled" : "unjournalled");
    st.counters["messages_per_s"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TakeMessage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Only the bench's own stores and settings (OwnStores.h).
    QTemporaryDir settings;
    // The settings folder is declared in main, so it exists until every benchmark has run. It is
    // set before any benchmark builds a store.
    bench::ownStoresOnly(settings.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
