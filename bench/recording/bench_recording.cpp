// Recording a 3000-split test against a raw insert of the same rows, on the
// SQLite file and on a PostgreSQL server over a Unix socket (a throwaway
// cluster the bench starts itself; the *Pg benchmarks are skipped with a
// message when the server's programs are not installed). The recording
// clears the test's messages from the capture journal, as it does in plix.
#include "OwnStores.h"
#include "BenchServer.h"
#include "CaptureJournal.h"
#include "CaptureLayout.h"
#include "CaptureMessage.h"
#include "MessageEncoder.h"
#include "TestRecorder.h"
#include "common/ScriptedDialogs.h"
#include "data/EvaluationTables.h"
#include "data/Schema.h"
#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

using namespace zarnel;

namespace {

void fillBuffer(CaptureState& st)
{
    st.resetTestBuffer();
    TestBuffer& t = st.test;
    t.TestNumber = 77;
    t.Protocol = 8;
    t.Day = 2;
    t.Month = 5;
    t.Year = 24;
    t.IntervalsPerRun = 10;
    t.entries[0].Time = 160;
    for (int s = 1; s <= TestBuffer::kMaxSensor; ++s) {
        SensorEntry& e = t.entries[size_t(s)];
        e.Sensor = quint16(s);
        e.Metres = 10;
        e.Time = 1000 + s % 500;
        e.Speed = 10000.0 / e.Time;
        e.SpeedKmh = 3.6 * e.Speed;
        e.Acceleration = 0.5;
    }
    t.LastSensor = TestBuffer::kMaxSensor;
}

// The messages the service sent for the test in the buffer: new test,
// data messages of at most 256 records each, end of test.
std::vector<QByteArray> messagesOf(const TestBuffer& t)
{
    const TestHeader h{int(t.TestNumber), int(t.Protocol), int(t.Day), int(t.Month), int(t.Year),
                       int(t.Group), int(t.IntervalsPerRun), int(t.Athlete)};
    std::vector<RecordSpec> records;
    for (int s = 0; s <= int(t.LastSensor); ++s) {
        const SensorEntry& e = t.entries[size_t(s)];
        records.push_back({s, int(e.Metres), qint64(e.Time)});
    }
    std::vector<QByteArray> out{encodeControlMessage(NewTestMessage)};
    for (std::size_t i = 0; i < records.size(); i += kMaxRecordsPerMessage)
        out.push_back(encodeDataMessage(
            h, std::span(records).subspan(i, std::min<std::size_t>(kMaxRecordsPerMessage, records.size() - i))));
    out.push_back(encodeControlMessage(EndOfTestMessage));
    return out;
}

using bench::BenchServer;
BenchServer* gServer = nullptr; // the run's cluster, set up in main

// The store a benchmark works on: the SQLite file in a fresh folder, or the
// bench's own server database.
struct BenchStore {
    explicit BenchStore(bool server)
    {
        db = std::make_unique<EvaluationTables>(
            server ? StorePlace::named(dir.path(), gServer->address(QStringLiteral("bench"))) : StorePlace::file(dir.path()));
    }
    QTemporaryDir dir;
    std::unique_ptr<EvaluationTables> db;
};

bool skippedWithoutServer(benchmark::State& state, bool server)
{
    if (!server || gServer->unavailable().isEmpty())
        return false;
    static std::string why; // outlives the call, whatever the library keeps of it
    why = gServer->unavailable().toStdString();
    state.SkipWithError(why.c_str());
    for (auto _ : state) {
    }
    return true;
}

void recordTest3000(benchmark::State& state, bool server)
{
    if (skippedWithoutServer(state, server))
        return;
    BenchStore store(server);
    EvaluationTables& db = *store.db;
    ScriptedDialogs dlg;
    CaptureState st;
    RecordingFlags flags;
    flags.OverwriteAll = true;
    flags.OverwriteAllAsked = true;
    TestRecorder rec(db, st, flags);
    CaptureJournal journal(db.store());
    rec.journal = &journal;
    fillBuffer(st);
    const std::vector<QByteArray> messages = messagesOf(st.test);
    int slot = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fillBuffer(st);
        journal.setCurrent(0);
        for (const QByteArray& m : messages)
            journal.append(slot++ % kSlotCount, {reinterpret_cast<const uchar*>(m.constData()), std::size_t(m.size())});
        state.ResumeTiming();
        rec.recordTest();
        state.PauseTiming();
        const bool kept = !journal.isEmpty();
        state.ResumeTiming();
        if (kept) {
            state.SkipWithError("the journal kept the recorded test");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * TestBuffer::kMaxSensor);
}
void BM_RecordTest3000(benchmark::State& state) { recordTest3000(state, false); }
void BM_RecordTest3000Pg(benchmark::State& state) { recordTest3000(state, true); }
BENCHMARK(BM_RecordTest3000)->Unit(benchmark::kMillisecond);

void rawInsert3000(benchmark::State& state, bool server)
{
    if (skippedWithoutServer(state, server))
        return;
    BenchStore store(server);
    EvaluationTables& db = *store.db;
    CaptureState st;
    fillBuffer(st);
    QStringList cols, marks;
    for (const FieldDef& f : schema::saval().fields) {
        // The server's names are lower case; unquoted, either store finds them.
        cols << f.name;
        marks << "?";
    }
    for (auto _ : state) {
        Transaction tx(db.store());
        QSqlQuery del(db.store().db());
        del.exec("DELETE FROM saval WHERE Avaliacao=77");
        del.exec("DELETE FROM maval WHERE Avaliacao=77");
        QSqlQuery m(db.store().db());
        m.prepare("INSERT INTO maval (Avaliacao, Npontos, Data) VALUES (77, 10, '2024-05-02')");
        m.exec();
        QSqlQuery q(db.store().db());
        q.prepare(QString("INSERT INTO saval (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')));
        for (int s = 1; s <= TestBuffer::kMaxSensor; ++s) {
            const SensorEntry& e = st.test.entries[size_t(s)];
            const QVariant vals[] = {77, s, e.Metres, e.Time, e.Speed, e.SpeedKmh, e.Acceleration,
                                     10, e.Time, e.Speed, e.SpeedKmh, e.Acceleration};
            for (int c = 0; c < 12; ++c)
                q.bindValue(c, vals[c]);
            q.exec();
        }
        q.finish();
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * TestBuffer::kMaxSensor);
}
void BM_RawInsert3000(benchmark::State& state) { rawInsert3000(state, false); }
void BM_RawInsert3000Pg(benchmark::State& state) { rawInsert3000(state, true); }
BENCHMARK(BM_RawInsert3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordTest3000Pg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInsert3000Pg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Only the bench's own stores and settings (OwnStores.h).
    QTemporaryDir settings;
    bench::ownStoresOnly(settings.path());
    benchmark::Initialize(&argc, argv);
    BenchServer server;
    server.createDatabase(QStringLiteral("bench"));
    gServer = &server;
    if (!server.unavailable().isEmpty())
        std::fprintf(stderr, "*Pg benchmarks skipped: %s\n", qPrintable(server.unavailable()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
