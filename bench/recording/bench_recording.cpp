// Recording a 3000-split test against a raw insert of the same rows.
#include "TestRecorder.h"
#include "common/ScriptedDialogs.h"
#include "data/EvaluationTables.h"
#include "data/Schema.h"
#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

void BM_RecordTest3000(benchmark::State& state)
{
    QTemporaryDir dir;
    EvaluationTables db(dir.path());
    ScriptedDialogs dlg;
    CaptureState st;
    RecordingFlags flags;
    flags.OverwriteAll = true;
    flags.OverwriteAllAsked = true;
    TestRecorder rec(db, st, flags);
    for (auto _ : state) {
        state.PauseTiming();
        fillBuffer(st);
        state.ResumeTiming();
        rec.recordTest();
    }
    state.SetItemsProcessed(state.iterations() * TestBuffer::kMaxSensor);
}
BENCHMARK(BM_RecordTest3000)->Unit(benchmark::kMillisecond);

void BM_RawInsert3000(benchmark::State& state)
{
    QTemporaryDir dir;
    EvaluationTables db(dir.path());
    CaptureState st;
    fillBuffer(st);
    QStringList cols, marks;
    for (const FieldDef& f : schema::saval().fields) {
        cols << '"' + f.name + '"';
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
BENCHMARK(BM_RawInsert3000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
