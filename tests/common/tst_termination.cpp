// A termination signal closes the main window through the event loop, and
// only once no modal dialog is open and no nested loop runs.
#include "common/TerminationSignal.h"
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <csignal>

using namespace zarnel;

class TerminationTests : public QObject {
    Q_OBJECT

private slots:
    void signalClosesTheWindow_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signalClosesTheWindow()
    {
        QFETCH(int, signal);
        int closes = 0;
        int seen = 0;
        int received = 0;
        TerminationSignal term([&] { return ++closes > 0; });
        connect(&term, &TerminationSignal::signalReceived, this, [&](int s) {
            seen = s;
            ++received;
        });
        ::raise(signal);
        QTRY_COMPARE(closes, 1);
        QCOMPARE(seen, signal);
        QVERIFY(term.done());
        // A second signal closes nothing twice.
        ::raise(signal);
        QTRY_COMPARE(received, 2);
        QCOMPARE(closes, 1);
    }

    void closeWaitsForTheModalDialog()
    {
        int closes = 0;
        int closesWhileDialogOpen = -1;
        TerminationSignal term([&] { return ++closes > 0; });
        QDialog dialog;
        dialog.setModal(true);
        // Inside the dialog's own loop: the signal arrives, is read, and the
        // dialog is answered only after the close had its chance to run.
        connect(&term, &TerminationSignal::signalReceived, &dialog, [&] {
            QTimer::singleShot(0, &dialog, [&] {
                closesWhileDialogOpen = closes;
                dialog.accept();
            });
        });
        QTimer::singleShot(0, &dialog, [] { ::raise(SIGTERM); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, &dialog, &QDialog::reject);
        watchdog.start(30000);
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(closesWhileDialogOpen, 0);
        QTRY_COMPARE(closes, 1);
    }

    void closeWaitsForANestedLoopToEnd()
    {
        // A nested loop without a dialog: a companion program awaited.
        QEventLoop outer;
        QEventLoop inner;
        int closes = 0;
        int closesInside = -1;
        TerminationSignal term([&] {
            outer.quit();
            return ++closes > 0;
        });
        connect(&term, &TerminationSignal::signalReceived, this, [&] {
            QTimer::singleShot(0, &inner, [&] {
                closesInside = closes;
                inner.quit();
            });
        });
        QTimer::singleShot(0, &outer, [&] {
            QTimer::singleShot(0, &inner, [] { ::raise(SIGTERM); });
            inner.exec();
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, &outer, [&] {
            inner.quit();
            outer.quit();
        });
        watchdog.start(30000);
        outer.exec();
        QCOMPARE(closesInside, 0);
        QCOMPARE(closes, 1);
    }

    // A modal dialog nobody answers: after the grace the program is
    // abandoned from inside the dialog's loop, and the dialog's caller never
    // gets an answer back before that.
    void unansweredDialogIsAbandoned()
    {
        int closes = 0;
        int abandoned = 0;
        bool ended = false;
        TerminationSignal term([&] { return ++closes > 0; });
        QDialog dialog;
        dialog.setModal(true);
        term.setAbandon([&] { ++abandoned; }, [&] {
            ended = true;
            dialog.done(2); // what the process's end stands for here
        });
        QTimer::singleShot(0, &dialog, [] { ::raise(SIGTERM); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, &dialog, &QDialog::reject);
        watchdog.start(30000);
        QElapsedTimer took;
        took.start();
        QCOMPARE(dialog.exec(), 2);
        QVERIFY(took.elapsed() >= TerminationSignal::kGraceMs);
        QCOMPARE(abandoned, 1);
        QVERIFY(ended);
        QCOMPARE(closes, 0);
        QVERIFY(term.done());
    }

    void windowThatRefusesIsAskedAgain()
    {
        int attempts = 0;
        TerminationSignal term([&] { return ++attempts >= 3; });
        ::raise(SIGTERM);
        QTRY_COMPARE(attempts, 3);
        QVERIFY(term.done());
        QTest::qWait(0);
        QCOMPARE(attempts, 3);
    }
};

int runTerminationTests(int argc, char** argv)
{
    TerminationTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_termination.moc"
