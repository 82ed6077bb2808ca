// The idle poll: the waiting count in the status bar, one message per tick
// while capture is active, a backlog worked off at once, and the poll kept
// running behind a dialog the handling of a message opens.
#include "PlixFixture.h"
#include "PollTimer.h"
#include "tmap.h"
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

class PollTests : public QObject {
    Q_OBJECT

private slots:
    void statusCountsWaitingMessagesWhileIdle()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        for (int i = 0; i < 3; ++i)
            fx.send(encodeControlMessage(1));
        QTRY_COMPARE(fx.w->statusText(), QStringLiteral("Registros aguardando processamento: 3"));
        QCOMPARE(fx.waiting(), 3); // capture not active: none is taken
    }

    void capturedMessagesAreTakenInOrder()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.sendTest(31, splits(150, {{10, 2000}, {10, 1000}}), false);
        fx.sendTest(32, splits(160, {{10, 2000}}), false);
        QTRY_COMPARE(fx.w->statusText(), QStringLiteral("Registros aguardando processamento: 4"));
        QCOMPARE(fx.waiting(), 4);
        fx.startCapture();
        QVERIFY(fx.drain());
        // The second test replaced the first without an end message.
        const CaptureState& s = fx.w->captureState();
        QCOMPARE(s.test.TestNumber, 32);
        QVERIFY(s.TestPending);
        QCOMPARE(s.test.entries[0].Time, 160);
        QCOMPARE(s.test.entries[1].Speed, 5.0);
        QTRY_COMPARE(fx.w->statusText(), QStringLiteral("Registros aguardando processamento: 0"));
    }

    void backlogIsTakenWithoutWaitingForTheInterval()
    {
        // The timer runs at zero interval while steps take messages and goes
        // back to the idle interval once one finds nothing.
        int backlog = 200;
        QList<int> intervals;
        PollTimer* timer = nullptr;
        PollTimer t([&] {
            intervals << timer->interval();
            if (backlog == 0)
                return false;
            --backlog;
            return true;
        });
        timer = &t;
        t.start();
        QTRY_COMPARE(backlog, 0);
        QTRY_COMPARE(t.interval(), int(PollTimer::IdleIntervalMs));
        t.stop();
        QVERIFY(intervals.size() > 200);
        QCOMPARE(intervals.first(), int(PollTimer::IdleIntervalMs));
        for (int i = 1; i <= 200; ++i)
            QCOMPARE(intervals[i], 0);

        // The main window's poll works a backlog off the same way.
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.startCapture();
        for (int i = 0; i < 200; ++i)
            fx.send(encodeControlMessage(7)); // changes nothing but the graph
        QVERIFY(fx.drain());
        QCOMPARE(fx.waiting(), 0);
    }

    void pollRunsBehindAHandlersDialog()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.startCapture();
        QString statusInDialog;
        int waitingInDialog = -1;
        fx.dialogs.fallback = [&](const DialogCall& c) -> QVariant {
            if (!c.caption.startsWith(QStringLiteral("Metros")))
                return QVariant();
            if (statusInDialog.isEmpty()) {
                // A message arrives while the question is open.
                fx.send(encodeControlMessage(7));
                // The poll runs while the question is open: the count shows it.
                static_cast<void>(QTest::qWaitFor(
                    [&] { return fx.w->statusText().endsWith(QLatin1String(": 1")); }, 10000));
                statusInDialog = fx.w->statusText();
                waitingInDialog = fx.waiting();
            }
            return QStringLiteral("10");
        };
        fx.sendTest(12, splits(0, {{0, 2000}}), false);
        QVERIFY(fx.drain());
        QCOMPARE(statusInDialog, QStringLiteral("Registros aguardando processamento: 1"));
        QCOMPARE(waitingInDialog, 1); // Busy held it back
        QCOMPARE(fx.waiting(), 0);
        QCOMPARE(fx.w->captureState().test.entries[1].Metres, quint16(10));
    }

    void pollStopsAtClose()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.w->close();
        QVERIFY(!fx.w->pollRunning());
        QVERIFY(!fx.w->captureBlock());
    }
};

int runPollTests(int argc, char** argv)
{
    PollTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_poll.moc"
