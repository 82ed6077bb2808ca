// Starting and stopping a capture period.
#include "PlixFixture.h"
#include "FormScan.h"
#include "TfrmCapturando.h"
#include "catalogues/Picker.h"
#include "charts/ChartWindow.h"
#include "common/QtDialogs.h"
#include "common/Settings.h"
#include "MessageEncoder.h"
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace zarnel;
using namespace zarnel::test;

namespace {
// Caption shared by the evaluator and laboratory prompts asked when a capture starts.
const QString kParams = QStringLiteral("Confirmação de Parâmetros");
}

class CaptureControlTests : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the stored settings, the answers queued for the text prompts in order, the
    // prompts expected and the names expected afterwards. With a laboratory stored, only the
    // evaluator is asked; with none, both are asked, the evaluator first.
    void startConfirmsNamesAndOpensWindows_data()
    {
        QTest::addColumn<QString>("storedLab");
        QTest::addColumn<QString>("storedEvaluator");
        QTest::addColumn<QVariantList>("answers"); // texts, or null for a cancelled box
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("lab");
        QTest::addColumn<QString>("evaluator");
        const QString ev = QStringLiteral("Nome do Avaliador:");
        const QString lab = QStringLiteral("Nome do Laboratório:");
        QTest::newRow("laboratory stored") << "LAB X" << "ANA" << QVariantList{"BEA"} << QStringList{ev} << "LAB X"
                                           << "BEA";
        QTest::newRow("no laboratory") << "" << "" << QVariantList{"CID", "LAB Y"} << QStringList{ev, lab}
                                       << "LAB Y" << "CID";
        // With both prompts cancelled, the stored values stay as they were: the evaluator remains
        // ANA and the laboratory stays empty.
        QTest::newRow("both cancelled") << "" << "ANA" << QVariantList{QVariant(), QVariant()}
                                        << QStringList{ev, lab} << "" << "ANA";
    }

    void startConfirmsNamesAndOpensWindows()
    {
        QFETCH(QString, storedLab);
        QFETCH(QString, storedEvaluator);
        QFETCH(QVariantList, answers);
        QFETCH(QStringList, prompts);
        QFETCH(QString, lab);
        QFETCH(QString, evaluator);
        PlixFixture fx;
        QVERIFY(fx.start());
        Settings::write(QStringLiteral("Laboratorio"), storedLab);
        Settings::write(QStringLiteral("Avaliador"), storedEvaluator);
        // Answers are queued in the order the prompts come; a null entry queues a cancel.
        for (const QVariant& a : answers)
            !a.isValid() ? fx.dialogs.answerCancel() : fx.dialogs.answerText(a.toString());
        // The last Yes answers the per-test confirmation question that follows the prompts.
        fx.dialogs.answerButton(Yes);
        // Both flags are set beforehand so the test can see that starting a capture clears them.
        fx.w->recordingFlags().OverwriteAll = true;
        fx.w->captureControl().setDeferredStop();

        fx.w->BitBtn1->click();

        const QList<DialogCall>& calls = fx.dialogs.calls();
        // One call per prompt plus the closing question: two calls for the "laboratory stored" row
        // and three for the others.
        QCOMPARE(calls.size(), prompts.size() + 1);
        for (int i = 0; i < prompts.size(); ++i) {
            QCOMPARE(calls[i].caption, kParams);
            QCOMPARE(calls[i].text, prompts[i]);
        }
        // The evaluator prompt offers the stored name as its default; the laboratory prompt, asked
        // only when none is stored, offers empty text.
        QCOMPARE(calls[0].defaultText, storedEvaluator);
        if (prompts.size() > 1)
            QCOMPARE(calls[1].defaultText, QString());
        const DialogCall& q = calls.last();
        QCOMPARE(q.caption, QStringLiteral("Atenção"));
        QCOMPARE(q.text, QStringLiteral("Solicitar confirmação para cada teste?"));
        QCOMPARE(q.icon, MsgIcon::None);
        QCOMPARE(q.buttons, int(Yes | No));

        QCOMPARE(Settings::read(QStringLiteral("Laboratorio")), lab);
        QCOMPARE(Settings::read(QStringLiteral("Avaliador")), evaluator);
        CaptureControl& cc = fx.w->captureControl();
        QVERIFY(cc.CaptureActive());
        QVERIFY(cc.ConfirmEachTest());
        QCOMPARE(cc.EvaluatorName(), evaluator);
        QCOMPARE(cc.LabName(), lab);
        QVERIFY(!cc.deferredStopPending());
        QVERIFY(!fx.w->recordingFlags().OverwriteAll);
        QCOMPARE(fx.w->BitBtn1->text(), QStringLiteral("Finalizar &Captura"));
        QCOMPARE(fx.w->Capturar1->text(), QStringLiteral("Finalizar &Captura"));
        QVERIFY(fx.w->captureState().NewTest);

        TfrmCapturando* progress = cc.progressWindow();
        QVERIFY(progress);
        QVERIFY(!progress->isVisible());
        QCOMPARE(progress->windowTitle(), QStringLiteral("Capturando..."));
        QCOMPARE(progress->size(), QSize(230, 75));
        Tformgvms* ms = fx.w->liveGraphs().window(LiveGraphKind::Ms);
        QVERIFY(ms && ms->isVisible());
        // The picker stands on the right edge of the screen, centred in height.
        auto* picker = qobject_cast<TForm6*>(findFormByName(QStringLiteral("concap")));
        QVERIFY(picker && picker->isVisible() && !picker->isModal());
        const QRect screen = picker->screen()->geometry();
        // Frame geometry includes the manager's decoration. The frame's right edge equals the
        // screen's, and its top is half the spare height; for example, a 1080-pixel screen and a
        // 300-pixel frame give 390.
        QCOMPARE(picker->frameGeometry().right(), screen.right());
        QCOMPARE(picker->frameGeometry().top(), (screen.height() - picker->frameGeometry().height()) / 2);
        QCOMPARE(ms->objectName(), QStringLiteral("grafms"));
        QVERIFY(!ms->hasBorderIcons());
    }

    // The real dialogs each run their own event loop, in which the idle poll keeps running. The
    // check is that a message arriving then is counted but neither taken nor stored while capture
    // is not yet active.
    void noMessageIsTakenWhileTheStartQuestionsAreOpen()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        Settings::write(QStringLiteral("Laboratorio"), QString()); // all three questions come
        fx.sendTest(5, splits(150, {{10, 2000}}), true);
        // before is the count of the test's own messages, which stay waiting because no capture is
        // active.
        const int before = fx.waiting();
        QVERIFY(before > 0);

        // The real dialogs, each in its own event loop, where the idle poll runs.
        QtDialogs real;
        Dialogs::install(&real);
        // One snapshot per question: its text, the waiting count, whether a test is pending, and
        // how many evaluations are stored.
        struct Seen { QString text; int waiting; bool pending; int stored; };
        QList<Seen> seen;
        QStringList problems;
        int extra = 0; // messages sent while a question is open
        QElapsedTimer clock;
        clock.start();
        QTimer op;
        // The timer fires every 20 ms, and each modal is handled over several ticks: first a
        // message is sent, then the handler waits until the status line counts it, and only then
        // records a snapshot and answers.
        QObject::connect(&op, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // The answered property stops a box that is still closing from being handled again on
            // a later tick.
            if (!modal || !modal->isVisible() || modal->property("answered").toBool())
                return;
            if (clock.elapsed() > 20000) { // never hang the run
                problems << QStringLiteral("timed out");
                modal->setProperty("answered", true);
                // Rejecting ends the modal loop, so the start button's click can return.
                static_cast<QDialog*>(modal)->reject();
                return;
            }
            const auto* box = qobject_cast<QMessageBox*>(modal);
            auto* input = qobject_cast<QInputDialog*>(modal);
            const QString text = box ? box->text() : input ? input->labelText() : QString();
            if (!modal->property("sent").toBool()) {
                // A message arrives while the question is open; the poll must
                // count it (it runs) and leave it (capture is not active yet).
                modal->setProperty("sent", true);
                fx.send(encodeControlMessage(7));
                ++extra;
                return;
            }
            // The expected count grows by one per question; for example, with before at 3 the
            // second question waits for 5.
            if (fx.w->statusText() != QStringLiteral("Registros aguardando processamento: %1").arg(before + extra))
                return; // the poll has not counted it yet
            seen.append({text, fx.waiting(), fx.w->captureState().TestPending, int(fx.evaluations().size())});
            modal->setProperty("answered", true);
            // Input prompts get X, so neither name is left empty; the closing question is answered
            // No.
            if (input) {
                input->setTextValue(QStringLiteral("X"));
                input->accept();
            } else {
                static_cast<QDialog*>(modal)->done(QMessageBox::No);
            }
        });
        op.start(20);
        // The click returns only after the last question closes, since each question runs its own
        // modal loop.
        fx.w->BitBtn1->click();
        op.stop();
        // The scripted dialogs are put back before the checks, so later dialogs get the fixture's
        // queued answers.
        Dialogs::install(&fx.dialogs);

        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QCOMPARE(seen.size(), 3);
        const QStringList texts{QStringLiteral("Nome do Avaliador:"), QStringLiteral("Nome do Laboratório:"),
                                QStringLiteral("Solicitar confirmação para cada teste?")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(seen[i].text, texts[i]);
            // At question i, the count is the original plus the i+1 messages sent so far, so
            // nothing was taken while a question was open.
            QCOMPARE(seen[i].waiting, before + i + 1); // nothing taken, the new one counted
            QVERIFY(!seen[i].pending);
            QCOMPARE(seen[i].stored, 0);
        }
        QVERIFY(fx.w->captureControl().CaptureActive());
        QVERIFY(fx.drain());
        // Once capture is active, the waiting block is processed and only test 5 is stored; the
        // control messages sent during the questions store no evaluation.
        QCOMPARE(fx.evaluations(), QList<int>{5});
    }

    // After a data message, the progress window shows the test number in bold and arms a 30 s hide
    // timer; calling the timer's handler hides the window and stops the timer.
    void progressWindowFollowsDataMessages()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.startCapture();
        fx.sendTest(5, splits(150, {{10, 2000}}), false);
        QVERIFY(fx.drain());
        TfrmCapturando* p = fx.w->captureControl().progressWindow();
        QVERIFY(p->isVisible());
        QCOMPARE(p->label()->text(), QStringLiteral("Processando Teste: 5"));
        QVERIFY(p->label()->font().bold());
        QVERIFY(p->hideTimer()->isActive());
        QCOMPARE(p->hideTimer()->interval(), 30000);
        QVERIFY(p->windowFlags() & Qt::WindowStaysOnTopHint);
        // The handler is called directly rather than waiting 30 s.
        p->tmHideTimer();
        QVERIFY(!p->isVisible());
        QVERIFY(!p->hideTimer()->isActive());
    }

    // Answering No discards the pending test; Yes stores the one evaluation the row names.
    void stopWithPendingTest_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("stored");
        QTest::newRow("no") << int(No) << QList<int>{};
        QTest::newRow("yes") << int(Yes) << QList<int>{100005};
    }

    void stopWithPendingTest()
    {
        QFETCH(int, answer);
        QFETCH(QList<int>, stored);
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.startCapture();
        fx.sendTest(5, splits(150, {{10, 2000}, {10, 1000}}), false);
        QVERIFY(fx.drain());
        QVERIFY(fx.w->captureState().TestPending);
        fx.dialogs.clear();
        bool busyWhileAsked = false;
        // Every dialog during the stop gets the row's answer, and the handler records whether the
        // capture was busy while the question was asked.
        fx.dialogs.fallback = [&](const DialogCall&) -> QVariant {
            busyWhileAsked = fx.w->captureState().Busy;
            return answer;
        };

        fx.w->Capturar1Click();

        QCOMPARE(fx.dialogs.calls().size(), 1);
        const DialogCall& c = fx.dialogs.calls().first();
        QCOMPARE(c.caption, QStringLiteral("Atenção"));
        QCOMPARE(c.text, QStringLiteral("Deseja salvar este teste?"));
        QCOMPARE(c.icon, MsgIcon::Question);
        QCOMPARE(c.buttons, int(Yes | No));
        // Busy is set while the question is asked and cleared afterwards, along with the test
        // number and the pending flag.
        QVERIFY(busyWhileAsked);
        QVERIFY(!fx.w->captureState().Busy);
        QCOMPARE(fx.w->captureState().test.TestNumber, 0);
        QVERIFY(!fx.w->captureState().TestPending);
        QVERIFY(!fx.w->CaptureActive());
        QCOMPARE(fx.w->BitBtn1->text(), QStringLiteral("Iniciar &Captura"));
        QCOMPARE(fx.w->Capturar1->text(), QStringLiteral("Iniciar &Captura"));
        QCOMPARE(fx.evaluations(), stored);
    }

    // Stopping with nothing pending asks no question and deletes the picker and every graph
    // window, including one that the capture did not open; a QPointer turns null when its widget
    // is deleted.
    void stopWithNothingPendingClosesTheWindows()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.startCapture();
        QPointer<QWidget> picker = findFormByName(QStringLiteral("concap"));
        QVERIFY(picker && picker->isVisible());
        QPointer<Tformgvms> ms = fx.w->liveGraphs().window(LiveGraphKind::Ms);
        fx.w->GrficoduranteacapturaKmH1Click();
        QPointer<Tformgvms> kmh = fx.w->liveGraphs().window(LiveGraphKind::Kmh);
        QPointer<Tformgvms> other = new Tformgvms; // a comparison graph, say
        QVERIFY(ms && kmh && other);
        fx.dialogs.clear();

        fx.w->Capturar1Click();

        QVERIFY(fx.dialogs.calls().isEmpty());
        QVERIFY(!picker);
        QVERIFY(!ms && !kmh && !other);
        QVERIFY(!fx.w->liveGraphs().window(LiveGraphKind::Ms));
        QVERIFY(!fx.w->liveGraphs().window(LiveGraphKind::Kmh));
        QVERIFY(!fx.w->captureControl().progressWindow()->isVisible());
        QVERIFY(!fx.w->CaptureActive());
    }

    // Cancel at the question about checking the data stores test 9 and then ends the capture, so
    // test 10, sent in the same block, stays unprocessed and the waiting count is 3.
    void cancelToVerifyStopsAfterTheMessage()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.startCapture(true);
        fx.dialogs.clear();
        fx.dialogs.fallback = [&](const DialogCall& c) -> QVariant {
            if (c.text == QStringLiteral("Deseja verificar os dados antes de salvar?"))
                return int(Cancel);
            return QVariant();
        };
        fx.sendTest(9, splits(150, {{10, 2000}, {10, 1000}}), true);
        // A later test stays in the block: the period ended before it.
        fx.sendTest(10, splits(150, {{10, 2000}}), true);
        PlixFixture::spin(300);
        QCOMPARE(fx.dialogs.texts(), QStringList{"Deseja verificar os dados antes de salvar?"});
        QCOMPARE(fx.dialogs.calls().first().buttons, int(Yes | No | Cancel));
        QVERIFY(!fx.w->CaptureActive());
        QVERIFY(!fx.w->captureControl().deferredStopPending());
        QCOMPARE(fx.w->BitBtn1->text(), QStringLiteral("Iniciar &Captura"));
        QCOMPARE(fx.evaluations(), QList<int>{9});
        QCOMPARE(fx.waiting(), 3);
    }

    // While a capture is active, the spreadsheet command only shows the refusal message and opens
    // nothing.
    void spreadsheetIsRefusedDuringCapture()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.startCapture();
        fx.dialogs.clear();
        fx.w->Planilhadedados1Click();
        QCOMPARE(fx.dialogs.texts(), QStringList{"Esta opção não é disponível durante a captura."});
        QVERIFY(!fx.w->spreadsheet());
    }

    // Each start makes a new progress window; the QPointer shows the old window was not deleted,
    // only hidden.
    void secondStartMakesANewProgressWindow()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        fx.startCapture();
        QPointer<TfrmCapturando> first = fx.w->captureControl().progressWindow();
        fx.w->Capturar1Click(); // stop, nothing pending
        fx.startCapture();
        QVERIFY(first);
        QVERIFY(fx.w->captureControl().progressWindow() != first);
        QVERIFY(!first->isVisible());
    }
};

// Called by main with the same arguments as every other suite; qExec returns the number of failed
// tests.
int runCaptureControlTests(int argc, char** argv)
{
    CaptureControlTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_capturecontrol.moc"
