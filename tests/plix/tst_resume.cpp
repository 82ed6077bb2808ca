// plix started after a crash: the messages it had taken come back from the
// journal before anything new, so the test goes on whole.
#include "CaptureJournal.h"
#include "PlixFixture.h"
#include "data/EvaluationTables.h"
#include <QSqlQuery>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

class ResumeTests : public QObject {
    Q_OBJECT

private slots:
    void testTakenBeforeACrashIsFinishedWhole()
    {
        PlixFixture fx;
        TestHeader h;
        h.testNumber = 77;
        h.protocol = 3;
        h.day = 15;
        h.month = 3;
        h.year = 24;
        h.group = 1;
        h.intervalsPerRun = 2;
        h.athlete = 7;
        {
            // What the plix that died had journalled: the first half.
            EvaluationTables db(fx.home.path());
            CaptureJournal journal(db.store());
            const QByteArray first = encodeDataMessage(h, splits(175, {{10, 2000}, {10, 1000}}));
            journal.append(5, {reinterpret_cast<const uchar*>(first.constData()), std::size_t(first.size())});
        }
        QVERIFY(fx.start());
        QVERIFY(fx.w->captureState().TestPending);
        QCOMPARE(fx.w->captureState().test.TestNumber, 77);
        fx.startCapture();
        QVERIFY(fx.w->captureState().TestPending);

        // The service goes on with the rest of the test.
        std::vector<RecordSpec> rest{{3, 10, 2000}, {4, 10, 1000}};
        fx.send(encodeDataMessage(h, rest));
        fx.send(encodeControlMessage(2));
        QVERIFY(fx.drain());
        QCOMPARE(fx.evaluations(), QList<int>{77});
        EvaluationTables db(fx.home.path());
        QSqlQuery q(db.store().db());
        QVERIFY(q.exec("SELECT COUNT(*), SUM(Milisegundos) FROM saval WHERE Avaliacao = 77"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 5);
        QCOMPARE(q.value(1).toInt(), 175 + 6000);
        q.finish();
        QVERIFY(CaptureJournal(db.store()).isEmpty());
    }
};

int runResumeTests(int argc, char** argv)
{
    ResumeTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_resume.moc"
