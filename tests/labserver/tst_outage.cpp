// plix on a lab's server that stops answering during capture: the test is
// kept and said so in a notice that holds nothing up, storing goes on as
// soon as the server answers (the notice still open), a second outage
// reuses the notice; the status line and "Finalizar Captura" name the
// server with its port and the test by the number the user knows.
#include "PlixFixture.h"
#include "ServerGuard.h"
#include "common/QtDialogs.h"
#include "data/EvaluationTables.h"
#include "data/Store.h"
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// The visible notices over plix's window.
QList<QMessageBox*> notices(PlixFixture& fx)
{
    QList<QMessageBox*> out;
    for (QMessageBox* b : fx.w->findChildren<QMessageBox*>(QtDialogs::noticeName()))
        if (b->isVisible())
            out << b;
    return out;
}

QString serverName() { return serverSocketFolder() + QStringLiteral(":5432"); }

bool settled(PlixFixture& fx) { return fx.waiting() == 0 && !fx.w->captureState().TestPending && !fx.w->captureState().Busy; }

// The real dialogs for a scope (the fixture's scripted ones afterwards).
class RealDialogs {
public:
    explicit RealDialogs(ScriptedDialogs& scripted) : scripted_(scripted) { Dialogs::install(nullptr); }
    ~RealDialogs() { Dialogs::install(&scripted_); }
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;

private:
    ScriptedDialogs& scripted_;
};

// Every modal window opened while it lives, recorded and closed: a modal
// box would hold the capture until someone answered it.
class ModalWatch {
public:
    ModalWatch()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            auto* box = qobject_cast<QMessageBox*>(modal);
            texts << (box ? box->text() : modal->windowTitle());
            modal->close();
        });
        timer_.start(50);
    }
    QStringList texts;

private:
    QTimer timer_;
};

// plix started on the store, its evaluations read (after its first paint).
void startPlix(PlixFixture& fx)
{
    QVERIFY(fx.start());
    QTRY_VERIFY(!fx.w->tables().evaluationsPending());
    fx.startCapture();
}

} // namespace

class OutageTests : public QObject {
    Q_OBJECT
private slots:
    void storingGoesOnWhileTheNoticeIsOpen()
    {
        if (!serverRun())
            QSKIP("a server that stops answering");
        PlixFixture fx;
        startPlix(fx);
        ServerBackAtEnd server;
        RealDialogs real(fx.dialogs);
        ModalWatch modal;

        QVERIFY(server.halt());
        fx.sendTest(11, splits(150, {{10, 1500}, {10, 1300}}), true);
        QTRY_COMPARE_WITH_TIMEOUT(notices(fx).size(), 1, 20000);
        QMessageBox* box = notices(fx).first();
        QVERIFY(!box->isModal());
        QCOMPARE(box->windowModality(), Qt::NonModal);
        QCOMPARE(box->text(), QStringLiteral("O servidor de dados %1 não responde; o teste 11 ficou guardado nesta "
                                             "estação e será gravado quando a conexão voltar.").arg(serverName()));
        QTRY_VERIFY2(fx.w->statusText().contains(serverName() + QStringLiteral(" não responde")),
                     qPrintable(fx.w->statusText()));
        QVERIFY(!fx.w->statusText().contains(storeBusyText()));

        // Back: stored with the notice open, nobody having answered it.
        QVERIFY(server.resume());
        QTRY_VERIFY_WITH_TIMEOUT(settled(fx), 20000);
        QVERIFY(box->isVisible());
        QCOMPARE(fx.evaluations(), QList<int>{11});
        QCOMPARE(box->text(), QStringLiteral("O servidor de dados %1 voltou a responder; o teste 11, que ficou guardado "
                                             "nesta estação, foi gravado.").arg(serverName()));

        // A second outage: the same notice tells of the next test.
        QVERIFY(server.halt());
        fx.sendTest(12, splits(150, {{10, 1500}, {10, 1300}}), true);
        QTRY_VERIFY_WITH_TIMEOUT(box->text().contains(QStringLiteral("o teste 12 ficou guardado")), 20000);
        QCOMPARE(notices(fx).size(), 1);
        QVERIFY(server.resume());
        QTRY_VERIFY_WITH_TIMEOUT(settled(fx) && box->text().contains(QStringLiteral("voltou")), 20000);
        QCOMPARE(fx.evaluations(), (QList<int>{11, 12}));
        QCOMPARE(notices(fx).size(), 1);
        QCOMPARE(modal.texts, QStringList());
        box->close();
    }

    void stopInAnOutageNamesTheTestAndTheCause()
    {
        if (!serverRun())
            QSKIP("a server that stops answering");
        PlixFixture fx;
        startPlix(fx);
        fx.sendTest(1204, splits(150, {{10, 1500}, {10, 1300}}), false);
        QVERIFY(fx.drain());
        QVERIFY(fx.w->captureState().TestPending);
        ServerBackAtEnd server;
        QVERIFY(server.halt());
        fx.dialogs.clear();
        fx.dialogs.answerButton(Yes); // save this test
        fx.dialogs.answerButton(No);  // not now: the next capture stores it
        fx.w->Capturar1Click();
        const QStringList texts = fx.dialogs.texts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], QStringLiteral("Deseja salvar este teste?"));
        QCOMPARE(texts[1].section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("O teste 1204 (avaliação 101204) não foi gravado: O servidor de dados %1 não responde.")
                     .arg(serverName()));
        QVERIFY(!fx.w->CaptureActive());
    }

    void keptAtTheStopIsStoredAtTheNextStart()
    {
        if (!serverRun())
            QSKIP("a server that stops answering");
        PlixFixture fx;
        startPlix(fx);
        ServerBackAtEnd server;
        QVERIFY(server.halt());
        fx.sendTest(21, splits(150, {{10, 1500}, {10, 1300}}), true);
        auto told = [&fx] {
            for (const DialogCall& c : fx.dialogs.calls())
                if (c.kind == DialogCall::Notice && c.text.contains(QStringLiteral("o teste 21 ficou guardado")))
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(told(), 20000);
        fx.dialogs.answerButton(Yes); // save this test
        fx.dialogs.answerButton(No);  // not now
        fx.w->Capturar1Click();
        QVERIFY(!fx.w->CaptureActive());
        QVERIFY(server.resume());
        QCOMPARE(fx.evaluations(), QList<int>());
        fx.startCapture();
        QTRY_VERIFY_WITH_TIMEOUT(settled(fx), 20000);
        QCOMPARE(fx.evaluations(), QList<int>{21});
    }

    // Which store the program works on, in its status bar.
    void storeInUseIsShown()
    {
        PlixFixture fx;
        QVERIFY(fx.start());
        auto* shown = fx.w->findChild<QLabel*>(QStringLiteral("sbBanco"));
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        const Store& store = fx.w->tables().store();
        QCOMPARE(shown->text(), QStringLiteral("Banco de dados: ") + store.fileName());
        if (serverRun())
            QVERIFY2(shown->text().contains(QStringLiteral("@%1/").arg(serverName())), qPrintable(shown->text()));
        else
            QCOMPARE(shown->text(), QStringLiteral("Banco de dados: ") + QDir(fx.home.path()).absoluteFilePath("zarnel.db"));
    }
};

int runOutageTests(int argc, char** argv)
{
    OutageTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_outage.moc"
