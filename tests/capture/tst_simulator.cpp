// capture-sim's sessions turned into messages: the largest random step the
// format allows is made one slot at a time, and a long file of such steps
// is counted without overflow.
#include "CaptureLayout.h"
#include "SessionFile.h"
#include "Simulator.h"
#include <QTest>

using namespace zarnel;
using namespace zarnel::sim;

class SimulatorTests : public QObject {
    Q_OBJECT
private slots:
    void largestRandomStepIsMadeOneSlotAtATime()
    {
        // A million slots at once would hold 1.5 GB (twice that with the
        // random breach) before the first one is written.
        Session s;
        QString error;
        QVERIFY2(parseSession(QStringLiteral("random 1000000\n"), QStringLiteral("t"), s, error), qPrintable(error));
        for (const bool breach : {false, true}) {
            Breaches b;
            b.random = breach;
            Simulator sim(b, 7);
            QList<QByteArray> seen;
            const bool all = sim.forEachMessage(s.steps.front(), [&](const QByteArray& m) {
                seen << m;
                return seen.size() < 3;
            });
            QVERIFY(!all);
            QCOMPARE(seen.size(), 3);
            for (const QByteArray& m : seen)
                QCOMPARE(m.size(), kSlotSize);
            QVERIFY(seen[0] != seen[1]);
        }
    }

    void controlAndDataStepsGiveTheirMessages()
    {
        Session s;
        QString error;
        QVERIFY2(parseSession(QStringLiteral("test 5 protocol=3\nnew\ndata\nsensor 1 10 1500\nend\npause 10\n"),
                              QStringLiteral("t"), s, error),
                 qPrintable(error));
        Breaches random;
        random.random = true;
        const struct {
            Breaches breaches;
            int messages;
        } cases[] = {{Breaches{}, 3}, {random, 6}};
        for (const auto& c : cases) {
            Simulator sim(c.breaches, 1);
            int n = 0;
            for (const Step& step : s.steps)
                QVERIFY(sim.forEachMessage(step, [&](const QByteArray&) { return ++n > 0; }));
            QCOMPARE(n, c.messages);
        }
    }

    void messageCountOfAVeryLongSessionDoesNotOverflow()
    {
        // 2200 steps of a million random slots: past the int range.
        Session s;
        QString error;
        QVERIFY(parseSession(QStringLiteral("random 1000000\n").repeated(2200), QStringLiteral("t"), s, error));
        QCOMPARE(s.messageCount(), qint64(2200) * 1000000);
    }
};

QTEST_GUILESS_MAIN(SimulatorTests)
#include "tst_simulator.moc"
