// The whole road of a test, under a real X server (xvfb-run): capture-sim
// plays a session into the capture block, plix starts in this process with
// its real dialogs, which are answered as a user would, a capture period is
// started, the session drains, the capture is stopped and plix closes; the
// store then holds exactly the expected evaluations. Then the plix
// executable itself starts, is asked to close through its window, and at its
// end asks the window named on its command line to close.
#include "HelperPath.h"
#include "CloseRequest.h"
#include "MainWindow.h"
#include "ModalDriver.h"
#include "PlixApp.h"
#include "TfrmCapturando.h"
#include "TestHome.h"
#include "X11Windows.h"
#include "common/Settings.h"
#include "data/EvaluationTables.h"
#include "tmap.h"
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include "SimProcess.h"
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>
#include <unistd.h>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// These are paths to the built helper executables: the capture simulator and plix itself.
const QString kSim = helperPath(CAPTURE_SIM);
const QString kPlix = helperPath(PLIX_EXE);
const QString kSession = qEnvironmentVariable("ZARNEL_TEST_E2E_SESSION"); // set by CTest

// This forwards to the shared startSim, with the simulator path filled in.
bool startSim(QProcess& sim, const QByteArray& suffix, const QStringList& args)
{
    return zarnel::test::startSim(sim, kSim, suffix, args);
}

// Returns the first top-level TForm1, or nullptr while none exists.
TForm1* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TForm1*>(w))
            return f;
    return nullptr;
}

// A click as from the user, from an event of its own, so the modal loops it
// opens leave the operator's timer free to run.
void clickLater(QAbstractButton* b)
{
    // b is the timer's context, so the click is dropped if the button is destroyed first.
    QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
}

// These are the expected figures of one evaluation: maval fields, the saval row count and its
// Metres column in order.
struct Figures {
    int number, npontos, distance, totalTime, rows;
    double maxSpeed, minSpeed;
    QString tipo;
    QList<int> metres;
};

// Counts the close events it receives and accepts each one. It is the window plix must close on
// exit.
class CloseCounter : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        ++closes;
        e->accept();
    }
};

} // namespace

class EndToEndTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The platform must be xcb, because the X11 helpers and real windows need an X server.
        QVERIFY2(qgetenv("QT_QPA_PLATFORM") == "xcb" || QGuiApplication::platformName() == QLatin1String("xcb"),
                 "run under xvfb-run with the xcb platform");
    }

    void captureSessionThroughTheRealWindows()
    {
        TestHome home;
        // The pid in the suffix keeps the block names of concurrent runs apart.
        const QByteArray suffix = "-e2e" + QByteArray::number(::getpid());
        qputenv("ZARNEL_SHM_SUFFIX", suffix);
        qputenv("ZARNEL_STARTUP_WAIT_MS", "300");
        {
            // The scope closes the store before plix opens it. Athlete 7 is added, and the checks
            // below expect that name on both evaluations.
            EvaluationTables db(home.path());
            Table& a = db.avaliados();
            a.append();
            a.fieldByName(QStringLiteral("Avaliado")).setValue(7);
            a.fieldByName(QStringLiteral("Nome")).setValue(QStringLiteral("JOANA LIMA"));
            a.fieldByName(QStringLiteral("Nascimento")).setValue(QDate(2004, 5, 20));
            a.fieldByName(QStringLiteral("Sexo")).setValue(QStringLiteral("F"));
            a.post();
        }
        QProcess sim;
        QVERIFY2(!kSession.isEmpty(), "ZARNEL_TEST_E2E_SESSION is not set (run through ctest)");
        QVERIFY(startSim(sim, suffix, {kSession}));

        // Each entry gives a dialog's text, the value to type and the button to press. op.done()
        // reports whether all of them were handled.
        ModalOperator op({
            {QStringLiteral("Nome do Avaliador:"), QStringLiteral("Ana Souza"), QStringLiteral("OK")},
            {QStringLiteral("Nome do Laboratório:"), QStringLiteral("Lab Pista"), QStringLiteral("OK")},
            {QStringLiteral("Solicitar confirmação para cada teste?"), QString(), QStringLiteral("&Não")},
            {QStringLiteral("Avaliação N.2"), QStringLiteral("10"), QStringLiteral("OK")},
            {QStringLiteral("Avaliação N.2"), QStringLiteral("15"), QStringLiteral("OK")},
            {QStringLiteral("Teste 1 já existe! Sobrepor? (os dados gravados anteriormente serão perdidos)"), QString(),
             QStringLiteral("&Sim")},
            {QStringLiteral("Sobrepor todos os próximos Testes já existentes (os dados gravados anteriormente serão "
                            "perdidos)?"),
             QString(), QStringLiteral("&Não")},
        });

        // The user: start the capture, wait for the session, stop, close.
        enum { Start, Capturing, Stopping, Closing } phase = Start;
        bool windowsSeen = false;
        QTimer user;
        // Runs every 50 ms. It acts only while a visible window is polling and no modal is open; a
        // modal is left to the operator.
        QObject::connect(&user, &QTimer::timeout, [&] {
            TForm1* w = mainWindow();
            if (!w || !w->isVisible() || !w->pollRunning() || QApplication::activeModalWidget())
                return;
            const CaptureState& s = w->captureState();
            switch (phase) {
            case Start:
                if (w->BitBtn1->isEnabled()) {
                    clickLater(w->BitBtn1);
                    phase = Capturing;
                }
                break;
            // Capture is stopped once the operator is done, the block count is 0, nothing is
            // pending or busy, and maval holds 2 records.
            case Capturing: {
                const tmap* block = w->captureBlock();
                // windowsSeen records that the Ms live graph and a visible progress window existed
                // during the capture.
                windowsSeen |= w->liveGraphs().window(LiveGraphKind::Ms) && w->captureControl().progressWindow()
                               && w->captureControl().progressWindow()->isVisible();
                if (op.done() && w->CaptureActive() && loadField(block->Header()->Count) == 0 && !s.TestPending
                    && !s.Busy && w->tables().maval().recordCount() == 2) {
                    clickLater(w->BitBtn1);
                    phase = Stopping;
                }
                break;
            }
            case Stopping:
                if (!w->CaptureActive()) {
                    // Sair is triggered from its own event, so this tick returns before the close
                    // runs.
                    QTimer::singleShot(0, w->Sair, &QAction::trigger);
                    phase = Closing;
                }
                break;
            case Closing:
                break;
            }
        });
        user.start(50);
        QTimer giveUp;
        giveUp.setSingleShot(true);
        // After 60 s, this logs the phase and the dialogs seen, then closes the window so runPlix
        // returns and the checks fail rather than hang.
        QObject::connect(&giveUp, &QTimer::timeout, [&] {
            qWarning("end to end: gave up in phase %d; dialogs so far: %s", int(phase), qPrintable(op.log().join("; ")));
            if (TForm1* w = mainWindow())
                w->close();
        });
        giveUp.start(60000);

        // runPlix runs plix in this process until its window closes.
        const int rc = runPlix(*qApp);
        user.stop();
        stopSim(sim);

        QCOMPARE(rc, 0);
        QVERIFY2(op.problems().isEmpty(), qPrintable(op.problems().join("\n")));
        QVERIFY2(op.done(), qPrintable(op.log().join("\n")));
        QCOMPARE(int(phase), int(Closing));
        QVERIFY(windowsSeen);
        QCOMPARE(Settings::read(QStringLiteral("Avaliador")), QStringLiteral("Ana Souza"));
        QCOMPARE(Settings::read(QStringLiteral("Laboratorio")), QStringLiteral("Lab Pista"));

        // The store: evaluation 1 as sent the second time, evaluation 2 with
        // the lengths typed for its splits.
        EvaluationTables db(home.path());
        Table& maval = db.maval();
        Table& saval = db.saval();
        QCOMPARE(maval.recordCount(), 2);
        // Evaluation 1 has a total time of 160+1850+1190+1100+1050 = 5350. Its max speed is 10 m
        // over 1050 ms, about 9.52, and its min speed is 10 over 1850, about 5.41. Evaluation 2 is
        // 15 m over 1088 ms, about 13.79. Each rows value is npontos + 1, with a first Metres of
        // 0.
        const QList<Figures> expected{
            {1, 4, 40, 160 + 1850 + 1190 + 1100 + 1050, 5, 10.0 / 1050 * 1000, 10.0 / 1850 * 1000, "Cabo",
             {0, 10, 10, 10, 10}},
            {2, 3, 40, 165 + 1802 + 1175 + 1088, 4, 15.0 / 1088 * 1000, 10.0 / 1802 * 1000, "Telemetria",
             {0, 10, 15, 15}},
        };
        for (const Figures& f : expected) {
            QVERIFY(maval.findKey(f.number));
            auto num = [&](const char* n) { return maval.fieldByName(QString::fromLatin1(n)).value().toDouble(); };
            auto text = [&](const char* n) { return maval.fieldByName(QString::fromLatin1(n)).value().toString(); };
            QCOMPARE(int(num("Npontos")), f.npontos);
            QCOMPARE(int(num("Distanciatotal")), f.distance);
            QCOMPARE(int(num("Tempototal")), f.totalTime);
            QCOMPARE(int(num("Qtdcorridas")), 1);
            QVERIFY(std::abs(num("Velocidademaxima") - f.maxSpeed) < 1e-9);
            QVERIFY(std::abs(num("Velocidademinima") - f.minSpeed) < 1e-9);
            QCOMPARE(text("Tipo"), f.tipo);
            QCOMPARE(int(num("ProtocoloN")), 3);
            QCOMPARE(text("Avaliador"), QStringLiteral("Ana Souza"));
            QCOMPARE(text("AvaliadoNome"), QStringLiteral("JOANA LIMA"));
            // Evaluation 1 carries the date of its second sending, 16 March, and evaluation 2
            // carries 15 March.
            QCOMPARE(maval.fieldByName(QStringLiteral("Data")).value().toDate(),
                     f.number == 1 ? QDate(2024, 3, 16) : QDate(2024, 3, 15));
            QCOMPARE(saval.recordCount(), f.rows);
            QList<int> metres;
            // The saval row count is checked per evaluation, so the walk covers the rows of the
            // maval record just found.
            for (saval.first(); !saval.eof(); saval.next())
                metres << saval.fieldByName(QStringLiteral("Metros")).value().toInt();
            QCOMPARE(metres, f.metres);
        }
        // One split's figures in full: evaluation 1, split 2 (same run).
        QVERIFY(maval.findKey(1));
        // first() plus two next() reach the third row. After the 0-metre row, that is split 2.
        saval.first();
        saval.next();
        saval.next();
        const double ms1 = 10.0 / 1850 * 1000, ms2 = 10.0 / 1190 * 1000;
        QCOMPARE(saval.fieldByName(QStringLiteral("Sequencia")).value().toInt(), 2);
        QVERIFY(std::abs(saval.fieldByName(QStringLiteral("Ms")).value().toDouble() - ms2) < 1e-9);
        // ms1 is about 5.405 and ms2 about 8.403, so the acceleration is about 2.998 / 1.19 ≈
        // 2.52: the speed gained over split 2's time in seconds.
        QVERIFY(std::abs(saval.fieldByName(QStringLiteral("Aceleracao")).value().toDouble() - (ms2 - ms1) / 1.19) < 1e-9);
        // The accumulated time is 1850 + 1190 = 3040. The 160 that enters Tempototal is not part
        // of it.
        QCOMPARE(saval.fieldByName(QStringLiteral("Milisegundosacm")).value().toInt(), 1850 + 1190);
    }

    void plixExecutableClosesTheWindowNamedOnItsCommandLine()
    {
        TestHome home;
        // A different suffix keeps this test's block apart from the first test's.
        const QByteArray suffix = "-e2ex" + QByteArray::number(::getpid());
        QProcess sim;
        QVERIFY(startSim(sim, suffix, {}));
        CloseCounter named;
        named.setWindowTitle(QStringLiteral("janela a fechar"));
        named.show();
        // The window must be exposed so that its X window id is real before being passed on.
        QVERIFY(QTest::qWaitForWindowExposed(&named));

        QProcess plix;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARNEL_HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
        env.insert(QStringLiteral("ZARNEL_SHM_SUFFIX"), QString::fromLatin1(suffix));
        env.insert(QStringLiteral("ZARNEL_STARTUP_WAIT_MS"), QStringLiteral("200"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        plix.setProcessEnvironment(env);
        plix.setProcessChannelMode(QProcess::ForwardedChannels);
        // The id of the named window is plix's only argument.
        plix.start(kPlix, {QString::number(named.winId())});
        QVERIFY(plix.waitForStarted(10000));

        QList<quint32> windows;
        QDeadlineTimer deadline(20000);
        while (windows.isEmpty() && !deadline.hasExpired()) {
            QTest::qWait(100);
            // The main window ("Zarnel " + " " + version), not the start-up window.
            windows = windowsOf(plix.processId(), "Zarnel  ");
        }
        QVERIFY2(!windows.isEmpty(), "the plix window did not appear");
        QTest::qWait(300); // past the start-up
        // A close request is sent to plix's window through X11, as a user closing it would.
        QVERIFY(requestWindowClose(windows.first()));
        QVERIFY(plix.waitForFinished(20000));
        QCOMPARE(plix.exitStatus(), QProcess::NormalExit);
        QCOMPARE(plix.exitCode(), 0);
        // At its end, plix closes the named window exactly once.
        QTRY_COMPARE_WITH_TIMEOUT(named.closes, 1, 5000);
        // The store is created under ZARNEL_HOME.
        QVERIFY(QFile::exists(home.file(QStringLiteral("zarnel.db"))));
        stopSim(sim);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The watchdog is set to 180000 ms for the whole run.
    startWatchdog(180000);
    EndToEndTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_endtoend.moc"
