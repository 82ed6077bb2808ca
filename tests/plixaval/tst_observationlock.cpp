// An observation saved while another program holds the store's write lock:
// the viewer waits without holding its window, and a wait given up keeps
// the text for a later save.
#include "ChildStore.h"
#include "HelperPath.h"
#include "ViewerTests.h"
#include "data/DBEdit.h"
#include "data/Store.h"
#include <QApplication>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// The question the viewer asks before saving a changed observation; the tests compare
// dialogs.texts() with it.
const char* Question = "Confirma a alteração na observação?";

// Another program holding the store's write lock until release().
class LockHolder {
public:
    explicit LockHolder(const QString& folder)
    {
        // Starts the helper in hold mode on the folder and reads until its first full line; locked
        // is true only if that line is "locked", and stays false if 30 s pass with nothing to
        // read.
        p_.start(helperPath(STORE_WRITER), QStringList{folder, QStringLiteral("hold")} + databaseArguments());
        while (p_.waitForReadyRead(30000))
            if (p_.canReadLine()) {
                locked_ = p_.readLine().trimmed() == "locked";
                break;
            }
    }
    ~LockHolder() { release(); }
    bool locked() const { return locked_; }
    void release()
    {
        // Once the helper has finished there is nothing to do, so the destructor after an explicit
        // release does no harm.
        if (p_.state() == QProcess::NotRunning)
            return;
        // Closing the helper's input is all this sends before waiting; if it has not ended after
        // 30 s it is killed.
        p_.closeWriteChannel();
        if (!p_.waitForFinished(30000))
            p_.kill();
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    QProcess p_;
    bool locked_ = false;
};

QProgressDialog* waitBox()
{
    // Returns the first visible progress dialog among the top-level windows, or null when none is
    // up.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible())
            return box;
    return nullptr;
}



void clickRow(DBGrid* g, int row)
{
    // Clicks the centre of the row's first cell, so the grid gets a real mouse event.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model().index(row, 0)).center());
}

void clickCancel(QProgressDialog* box)
{
    // Takes the first push button in the box and checks that its text is Cancelar before clicking
    // it.
    QPushButton* cancel = box->findChild<QPushButton*>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Cancelar"));
    cancel->click();
}

// Runs onBox in the viewer's own wait (a nested event loop) once the wait's
// box is shown and this thread's timers have run a few times under it; gives
// up (releasing the lock) after a minute so a broken wait cannot hang.
class WhileWaiting {
public:
    WhileWaiting(LockHolder& holder, std::function<void(QProgressDialog*)> onBox)
    {
        // A 50 ms timer that ticks while the viewer's nested wait loop runs; ticks counted while
        // the box is up show that the window's event loop was still working.
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this, &holder, onBox] {
            ++ticks_;
            QProgressDialog* box = waitBox();
            // The label and the tick count are recorded the first time the box is seen.
            if (box && label_.isEmpty())
                label_ = box->labelText(), ticksAtBox_ = ticks_;
            // Acts on the fifth tick after the box appeared and stops the timer first, so onBox
            // runs only once.
            if (box && ticks_ == ticksAtBox_ + 5) {
                timer_.stop();
                onBox(box);
            }
            // 1200 ticks of 50 ms are a minute; releasing the lock then ends the viewer's wait.
            if (ticks_ > 1200)
                holder.release();
        });
        timer_.start();
    }
    QString label() const { return label_; }
    // Timer ticks handled while the box was up: the window was answering.
    int ticksUnderBox() const { return ticksAtBox_ < 0 ? 0 : ticks_ - ticksAtBox_; }

private:
    QTimer timer_;
    QString label_;
    int ticks_ = 0;
    int ticksAtBox_ = -1;
};

} // namespace

class TestObservationLock : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before every test, so each test is skipped on a server run.
    void init()
    {
        // A server has no store-wide write lock for another program to hold.
        if (serverRun())
            QSKIP("the store-wide write lock is the SQLite file's");
    }
    void savedOnceTheLockGoesWithTheWindowAnswering()
    {
        ViewerRun run;
        fillViewerStore(run.fx);
        ScriptedDialogs dialogs;
        run.open();
        DBGrid* g = run.w->evaluationGrid();
        // Evaluation 12 is current when the window opens, so the typed text belongs to 12.
        QCOMPARE(run.maval().current().asInteger("Avaliacao"), 12);
        typeObservation(*run.w, "PISTA MOLHADA");
        LockHolder holder(run.fx.home.path());
        QVERIFY(holder.locked());
        // The Yes answer is set up before the click that raises the question.
        dialogs.answerButton(Yes);
        WhileWaiting waiting(holder, [&holder](QProgressDialog*) { holder.release(); });
        // Moving to 15 asks to save 12's observation; the save meets the lock and waits until
        // onBox releases it.
        clickRow(g, run.rowOf(15));
        QCOMPARE(waiting.label(), storeBusyText());
        // At least five ticks handled under the box show the wait kept the window answering.
        QVERIFY(waiting.ticksUnderBox() >= 5);
        QVERIFY(!waitBox());
        QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8(Question)});
        QCOMPARE(run.maval().state(), DataState::Browse);
        QCOMPARE(run.maval().current().asInteger("Avaliacao"), 15);
        QTRY_COMPARE(g->indicatedRow(), run.rowOf(15));
        QCOMPARE(storedObservation(run.fx, 12), QStringLiteral("PISTA MOLHADA"));
    }

    void givenUpKeepsTheTextForALaterSave()
    {
        ViewerRun run;
        fillViewerStore(run.fx);
        ScriptedDialogs dialogs;
        run.open();
        DBGrid* g = run.w->evaluationGrid();
        const QString before = storedObservation(run.fx, 12);
        typeObservation(*run.w, "PISTA MOLHADA");
        {
            LockHolder holder(run.fx.home.path());
            QVERIFY(holder.locked());
            dialogs.answerButton(Yes);
            WhileWaiting waiting(holder, clickCancel);
            clickRow(g, run.rowOf(15));
            QTRY_COMPARE(dialogs.texts(),
                         QStringList({QString::fromUtf8(Question),
                                      "A observação não foi gravada: o banco de dados está em uso por outro programa. "
                                      "O texto continua na tela para ser gravado depois."}));
            // After Cancel the table stays in Edit on 12, and the move to 15 does not happen.
            QCOMPARE(run.maval().state(), DataState::Edit);
            QCOMPARE(run.maval().current().asInteger("Avaliacao"), 12);
            QTRY_COMPARE(g->indicatedRow(), run.rowOf(12));
            QCOMPARE(run.w->observationMemo()->toPlainText(), QStringLiteral("PISTA MOLHADA"));
        }
        // The holder has gone out of scope and released the lock, and 12's stored text is still
        // the earlier one.
        QCOMPARE(storedObservation(run.fx, 12), before);
        // The lock gone, the next move saves the kept text.
        dialogs.answerButton(Yes);
        clickRow(g, run.rowOf(15));
        QCOMPARE(run.maval().state(), DataState::Browse);
        QCOMPARE(run.maval().current().asInteger("Avaliacao"), 15);
        QCOMPARE(storedObservation(run.fx, 12), QStringLiteral("PISTA MOLHADA"));
    }

    void closeDuringTheLockAsksAgainLater()
    {
        ViewerRun run;
        fillViewerStore(run.fx);
        ScriptedDialogs dialogs;
        run.open();
        run.w->show();
        typeObservation(*run.w, "VENTO");
        LockHolder holder(run.fx.home.path());
        QVERIFY(holder.locked());
        dialogs.answerButton(Yes);
        WhileWaiting waiting(holder, clickCancel);
        // Closing with unsaved text under the lock: the wait is cancelled, so close returns false
        // and the window stays open.
        QVERIFY(!run.w->close());
        QVERIFY(run.w->isVisible());
        QCOMPARE(run.maval().state(), DataState::Edit);
        QCOMPARE(run.w->observationMemo()->toPlainText(), QStringLiteral("VENTO"));
        // The two texts are the save question and the notice that the text was not saved.
        QCOMPARE(dialogs.texts().size(), 2);
        holder.release();
        dialogs.answerButton(Yes);
        // With the lock gone, the second close saves the kept text and succeeds.
        QVERIFY(run.w->close());
        QCOMPARE(storedObservation(run.fx, 12), QStringLiteral("VENTO"));
    }
};

int runObservationLockTests(int argc, char** argv)
{
    TestObservationLock t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_observationlock.moc"
