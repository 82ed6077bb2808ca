// capture-sim, started as the capture service, writes sample sessions into
// a real block; the idle poll drains it and the handler assembles the tests.
#include "HelperPath.h"
#include "CaptureInvariants.h"
#include "CaptureTestNames.h"
#include "FakeCaptureUi.h"
#include "IdlePoll.h"
#include "MessageHandler.h"
#include "common/ScriptedDialogs.h"
#include "tmap.h"
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <semaphore.h>
#include <sys/mman.h>
#include "SimProcess.h"
#include <QProcess>
#include <QTest>
#include <QThread>
#include <memory>
#include <numeric>

using namespace zarnel;
using namespace zarnel::test;

namespace {
// Resolved once during static initialization, before main runs.
const QString kSim = helperPath(CAPTURE_SIM);
// Empty when the variable is missing; the data-driven test checks this first so that a missing
// variable fails with a clear message.
const QString kSessions = qEnvironmentVariable("ZARNEL_TEST_SESSIONS"); // set by CTest

// Binds the simulator path so the tests pass only the block suffix and the sim's arguments.
bool startSim(QProcess& sim, const QByteArray& suffix, const QStringList& args)
{
    return zarnel::test::startSim(sim, kSim, suffix, args);
}

// Polls like plix's timer until want tests were recorded and nothing waits.
void drain(IdlePoll& poll, tmap& block, FakeCaptureUi& ui, std::size_t want, int ms = 30000)
{
    // The loop returns quietly when the deadline passes, so a shortfall is caught afterwards by
    // the caller's count comparison, not here.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // It sleeps only when a step returns false; while steps return true it polls again at
        // once.
        if (!poll.step(true)) {
            // Both conditions are needed: enough tests recorded, and the block header's Count read
            // back as zero, so no message is left waiting in the block.
            if (ui.recorded.size() >= want && loadField(block.Header()->Count) == 0)
                return;
            QThread::msleep(2);
        }
    }
}
} // namespace

class EndToEndTests : public QObject {
    Q_OBJECT

private slots:
    void sessionsArriveThroughTheBlock_data()
    {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QStringList>("answers");
        // Per test: number, last sensor, reaction ms, sum of split ms, sum of metres.
        QTest::addColumn<QList<QList<int>>>("tests");
        QTest::newRow("40 m sprint") << "sprint40.session" << QStringList{}
                                     << QList<QList<int>>{{101, 4, 172, 5267, 40}, {102, 4, 158, 5410, 40}};
        QTest::newRow("RAST") << "rast.session" << QStringList{}
                              << QList<QList<int>>{{201, 6, 181, 30818, 210}};
        // The two answers give the first split and the other splits their lengths: with last
        // sensor 3, the metres are 10 + 15 + 15 = 40.
        QTest::newRow("metres left at 0") << "zero-metres.session" << QStringList{"10", "15"}
                                          << QList<QList<int>>{{12, 3, 165, 4065, 40}};
        // Both tests carry number 12 and must still be recorded as two separate tests.
        QTest::newRow("repeated number") << "repeated.session" << QStringList{}
                                         << QList<QList<int>>{{12, 2, 170, 3180, 20}, {12, 2, 162, 3106, 20}};
        // Each of the 3000 splits is expected to take 1500 ms and 10 m: 3000 × 1500 ms in all, and
        // 30000 m.
        QTest::newRow("3000 sensors") << "big3000.session" << QStringList{}
                                      << QList<QList<int>>{{300, 3000, 190, 3000 * 1500, 30000}};
    }

    void sessionsArriveThroughTheBlock()
    {
        QFETCH(QString, session);
        QFETCH(QStringList, answers);
        QFETCH(QList<QList<int>>, tests);

        QVERIFY2(!kSessions.isEmpty(), "ZARNEL_TEST_SESSIONS is not set (run through ctest)");
        // The same suffix goes to the simulator and to captureNames, so both sides address the
        // same block names.
        const QByteArray suffix = privateSuffix();
        QProcess sim;
        QVERIFY(startSim(sim, suffix, {kSessions + u'/' + session}));

        tmap block(captureNames(suffix));
        // The simulator was started first, so the test expects to find an existing block here.
        block.Create(true);
        QVERIFY(block.Existed());
        auto state = std::make_unique<CaptureState>();
        // The buffer is reset before the handler sees any message, the same setup the handler
        // tests use.
        state->resetTestBuffer();
        FakeCaptureUi ui(*state);
        MessageHandler handler(*state, ui);
        IdlePoll poll(block, handler, ui);
        ScriptedDialogs dialogs;
        for (const QString& a : answers)
            dialogs.answerText(a);

        drain(poll, block, ui, std::size_t(tests.size()));
        QCOMPARE(int(ui.recorded.size()), int(tests.size()));
        for (int i = 0; i < tests.size(); ++i) {
            const RecordedTest& r = ui.recorded[std::size_t(i)];
            // Entry 0 holds the reaction time, which is compared on its own, so the split sums
            // start at entry 1.
            const int splitMs = std::accumulate(r.entries.begin() + 1, r.entries.end(), 0,
                                                [](int a, const SensorEntry& e) { return a + e.Time; });
            const int metres = std::accumulate(r.entries.begin() + 1, r.entries.end(), 0,
                                               [](int a, const SensorEntry& e) { return a + e.Metres; });
            QCOMPARE((QList<int>{r.testNumber, r.lastSensor, r.entries[0].Time, splitMs, metres}), tests[i]);
        }
        QCOMPARE(dialogs.calls().size(), int(answers.size()));
        // With no messages left, the status shows a waiting count of zero and no service warning.
        QCOMPARE(ui.status, QStringLiteral("Registros aguardando processamento: 0"));

        // SIGTERM: the service removes its block.
        sim.terminate();
        QVERIFY(sim.waitForFinished(10000));
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
        // The memory file's absence shows that the service removed the block itself on a normal
        // exit.
        QVERIFY(!QFile::exists(QString::fromLocal8Bit(block.names().memoryFile())));
    }

    void breachingServiceDoesNoHarm()
    {
        const QByteArray suffix = privateSuffix();
        QProcess sim;
        // The breach list, with a fixed seed of 7, makes the random breaches repeat from run to
        // run; --once makes the simulator exit when its work is done.
        QVERIFY(startSim(sim, suffix,
                         {QStringLiteral("--breach"), QStringLiteral("intervals0,sensor,oversize,random"),
                          QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--once"),
                          kSessions + QStringLiteral("/sprint40.session"),
                          }));
        tmap block(captureNames(suffix));
        block.Create(true);
        QVERIFY(block.Existed());
        auto state = std::make_unique<CaptureState>();
        state->resetTestBuffer();
        FakeCaptureUi ui(*state);
        MessageHandler handler(*state, ui);
        IdlePoll poll(block, handler, ui);
        ScriptedDialogs dialogs;
        // Any dialog, however many there are, gets the answer "10", so breaching messages that
        // trigger questions cannot stall the loop.
        dialogs.fallback = [](const DialogCall&) { return QVariant(QStringLiteral("10")); };

        QDeadlineTimer deadline(30000);
        // When a step takes nothing, waitForFinished(5) serves both as a short pause and as a way
        // to notice that the simulator has exited.
        while (sim.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            if (!poll.step(true))
                sim.waitForFinished(5);
            // The state invariants are checked after every step, so a breaching message that
            // corrupts the state fails at the step that took it.
            const QString problem = captureStateProblem(*state);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        // --once: the service ends when everything was taken.
        QCOMPARE(sim.state(), QProcess::NotRunning);
        QCOMPARE(sim.exitCode(), 0);
        QCOMPARE(loadField(block.Header()->Count), 0);
        QVERIFY(ui.events.count(QStringLiteral("graph")) >= 14);
    }

    // The service dies in the middle of test 33 while capture is active: the
    // status bar says so and the half-sent test is named, not stored.
    void serviceDyingMidTestIsNoticed()
    {
        // The directory, and the session file in it, are removed when the test ends.
        QTemporaryDir dir;
        const QString session = dir.filePath(QStringLiteral("cut.session"));
        {
            QFile f(session);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Test 32 ends with "end"; test 33 has data but no "end", so it can only be left
            // half-sent.
            f.write("new\ntest 32 date=1/3/2024 protocol=3 athlete=7 intervals=1\ndata\nsensor 0 0 150\n"
                    "sensor 1 10 1500\nend\nnew\ntest 33 date=1/3/2024 protocol=3 athlete=7 intervals=1\n"
                    "data\nsensor 0 0 160\nsensor 1 10 1600\n");
        }
        const QByteArray suffix = privateSuffix();
        QProcess sim;
        QVERIFY(startSim(sim, suffix, {session}));
        tmap block(captureNames(suffix));
        block.Create(true);
        QVERIFY(block.Existed());
        auto state = std::make_unique<CaptureState>();
        state->resetTestBuffer();
        FakeCaptureUi ui(*state);
        MessageHandler handler(*state, ui);
        IdlePoll poll(block, handler, ui);
        ScriptedDialogs dialogs;

        QDeadlineTimer deadline(30000);
        // This waits until test 33 is open in the buffer, meaning its data arrived but it was
        // never closed.
        while (!(state->TestPending && state->test.TestNumber == 33) && !deadline.hasExpired())
            if (!poll.step(true))
                QThread::msleep(2);
        QVERIFY(state->TestPending);
        // Before the kill the poll must not yet consider the service gone; otherwise the message
        // checked below could come from some other cause.
        QVERIFY(!poll.serviceGone());
        // kill(), unlike terminate(), gives the service no chance to clean up, which is why the
        // names are unlinked by hand below.
        sim.kill();
        QVERIFY(sim.waitForFinished(10000));
        // The same deadline is shared with the first wait, so both waits together are limited to
        // 30 s.
        while (ui.errors.isEmpty() && !deadline.hasExpired())
            if (!poll.step(true))
                QThread::msleep(2);
        QCOMPARE(ui.errors, QStringList{QStringLiteral("O serviço de captura parou durante o teste 33: o teste "
                                                       "ficou incompleto e não foi gravado.")});
        // Only the completed test 32 was stored; the half-sent test 33 was dropped and is no
        // longer pending.
        QCOMPARE(int(ui.recorded.size()), 1);
        QCOMPARE(ui.recorded.front().testNumber, 32);
        QVERIFY(!state->TestPending);
        QCOMPARE(ui.status, QStringLiteral("Registros aguardando processamento: 0 - O serviço de captura não está "
                                           "em execução"));
        // The names are left behind by the killed service.
        shm_unlink(block.names().memory.constData());
        sem_unlink(block.names().mutex.constData());
    }

    void killedServiceCountsAsAbsent()
    {
        const QByteArray suffix = privateSuffix();
        QProcess sim;
        QVERIFY(startSim(sim, suffix, {}));
        {
            tmap block(captureNames(suffix));
            block.Create(true);
            QVERIFY(block.Existed());
        }
        sim.kill();
        QVERIFY(sim.waitForFinished(10000));
        const CaptureNames names = captureNames(suffix);
        QVERIFY(QFile::exists(QString::fromLocal8Bit(names.memoryFile()))); // left behind
        tmap block(names);
        block.Create(true);
        // Although the file is still there, Existed() is expected to be false because its service
        // is dead.
        QVERIFY(!block.Existed());
        // Destroy() is what removes the leftover memory file.
        block.Destroy();
        QVERIFY(!QFile::exists(QString::fromLocal8Bit(names.memoryFile())));
    }
};

int runEndToEndTests(int argc, char** argv)
{
    EndToEndTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_endtoend.moc"
