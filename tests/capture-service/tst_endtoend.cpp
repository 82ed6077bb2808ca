// The whole road under a real X server (xvfb-run): a fake device on a
// pseudo-terminal, capture-service in its headless mode as a process of its
// own, plix in this process with its real windows and dialogs answered as a
// user would, the capture started with plix's button; the sprint the fake
// device runs must then be in the store as scripted.
#include "HelperPath.h"
#include "MainWindow.h"
#include "ModalDriver.h"
#include "PlixApp.h"
#include "SimProcess.h"
#include "TestHome.h"
#include "data/EvaluationTables.h"
#include "fake/FakeDevice.h"
#include "tmap.h"
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <unistd.h>

using namespace zarnel;
using namespace zarnel::service;
using namespace zarnel::test;

namespace {

// The capture-service executable that each row starts as a process of its own, resolved once for
// the whole file.
const QString kService = helperPath(CAPTURE_SERVICE);

// Looks plix's main window up among the top-level widgets on every call; it is null before plix
// has shown it and after it has gone, so both timers below check the result before using it.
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
    // Posting the click with a zero delay lets the operator's timer slot return before any modal
    // dialog the button opens starts its own loop; with b as the context, the queued click is
    // dropped if the button is destroyed first.
    QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
}

// The scripted 40 m sprint: the start and four gates at 1890, 1210, 1105
// and 1062 ms, each passage cut more than once (legs and arms).
void runSprint(FakeDevice& device)
{
    // The open timer takes delays between edges in µs, so clock holds the absolute time of the
    // last edge: the first edge waits 1 000 000, the clear 30 000, the second cut 60 000, the
    // clear 60 000, and the next passage 2 890 000 − 1 150 000 = 1 740 000.
    if (auto* timer = qobject_cast<FakeTimer*>(&device)) {
        // Passage times in µs; their differences give the splits 1890, 1210, 1105 and 1062 ms,
        // 5267 ms in all from the first passage.
        const qint64 passages[] = {1000000, 2890000, 4100000, 5205000, 6267000};
        qint64 clock = 0;
        for (qint64 at : passages)
            for (auto [cut, dt] : {std::pair{true, 0}, std::pair{false, 30000}, std::pair{true, 90000},
                                   std::pair{false, 150000}}) {
                timer->edgeAfter(cut, at + dt - clock);
                clock = at + dt;
            }
        return;
    }
    // Any device that is not the timer is taken to be the controller, the only other kind this
    // test builds.
    auto* controller = qobject_cast<FakeController*>(&device);
    // The controller takes times in ms, one event per terminal: gate g is terminal g + 1, matching
    // --terminals 1,2,3,4,5.
    const qint64 passages[] = {1000, 2890, 4100, 5205, 6267};
    for (int g = 0; g < 5; ++g) {
        controller->event(g + 1, passages[g], true);
        controller->event(g + 1, passages[g] + 30, false);
        controller->event(g + 1, passages[g] + 90, true);
        controller->event(g + 1, passages[g] + 150, false);
    }
}

} // namespace

class EndToEndTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Plix's real windows need the xcb platform, named in the environment or picked by Qt; the
        // test stops here otherwise.
        QVERIFY2(qgetenv("QT_QPA_PLATFORM") == "xcb" || QGuiApplication::platformName() == QLatin1String("xcb"),
                 "run under xvfb-run with the xcb platform");
    }

    void sprintFromTheDeviceToTheStore_data()
    {
        QTest::addColumn<QString>("device");
        // The Tipo the stored evaluation must carry: Cabo for the timer, Telemetria for the
        // controller.
        QTest::addColumn<QString>("tipo");
        QTest::newRow("open timer, gates by cable") << "timer" << "Cabo";
        QTest::newRow("wireless controller, by telemetry") << "controller" << "Telemetria";
    }

    void sprintFromTheDeviceToTheStore()
    {
        QFETCH(QString, device);
        QFETCH(QString, tipo);
        // Counts the rows so each gets a shared-memory suffix of its own, together with the
        // process id, and no row finds a block left by another.
        static int row = 0;
        TestHome home;
        const QByteArray suffix = "-cse2e" + QByteArray::number(::getpid()) + "-" + QByteArray::number(++row);
        // Set in this process's environment so plix, running here, and the service, started with
        // the same suffix, open the same block.
        qputenv("ZARNEL_SHM_SUFFIX", suffix);
        qputenv("ZARNEL_STARTUP_WAIT_MS", "300");
        {
            // The catalogues, and an evaluation stored before: numbers go on after it.
            EvaluationTables db(home.path());
            Table& a = db.avaliados();
            a.append();
            a.fieldByName(QStringLiteral("Avaliado")).setValue(7);
            a.fieldByName(QStringLiteral("Nome")).setValue(QStringLiteral("JOANA LIMA"));
            a.fieldByName(QStringLiteral("Nascimento")).setValue(QDate(2004, 5, 20));
            a.fieldByName(QStringLiteral("Sexo")).setValue(QStringLiteral("F"));
            a.post();
            Table& g = db.grupos();
            g.append();
            g.fieldByName(QStringLiteral("Grupo")).setValue(1);
            g.fieldByName(QStringLiteral("Temporada")).setValue(QStringLiteral("VELOCISTAS"));
            g.fieldByName(QStringLiteral("Observacao")).setValue(QStringLiteral("2024"));
            g.post();
            Table& m = db.maval();
            m.append();
            // Evaluation 41 is already stored, so the capture must become 42 and maval must hold
            // two records, the condition the operator waits for and the final checks assert.
            m.fieldByName(QStringLiteral("Avaliacao")).setValue(41);
            m.fieldByName(QStringLiteral("AvaliadoN")).setValue(7);
            m.fieldByName(QStringLiteral("Data")).setValue(QDate(2024, 3, 1));
            m.post();
        }

        const bool timer = device == u"timer";
        std::unique_ptr<FakeDevice> fake;
        if (timer)
            fake = std::make_unique<FakeTimer>(home.file(QStringLiteral("ttyUSB0")));
        else
            fake = std::make_unique<FakeController>(home.file(QStringLiteral("ttyUSB0")));
        // Stops at once with the fake's own error if the pseudo-terminal could not be opened.
        QVERIFY2(fake->isOpen(), qPrintable(fake->error()));

        QProcess service;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the service's settings at the test home, so it neither reads nor writes the
        // user's.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("settings")));
        service.setProcessEnvironment(env);
        // Protocol 3, group 1 and athlete 7 must reappear in the stored evaluation; gates at 0 to
        // 40 m give four 10 m splits, and the 300 ms gap swallows each passage's second cut.
        QStringList args{QStringLiteral("--headless"), QStringLiteral("--port"), fake->portPath(),
                         QStringLiteral("--device"), device, QStringLiteral("--protocol"), QStringLiteral("3"),
                         QStringLiteral("--group"), QStringLiteral("1"), QStringLiteral("--athlete"), QStringLiteral("7"),
                         QStringLiteral("--gates"), QStringLiteral("0,10,20,30,40"), QStringLiteral("--start"),
                         QStringLiteral("first-gate"), QStringLiteral("--min-gap-ms"), QStringLiteral("300")};
        // The controller names a terminal for each photocell; the timer has a single shared input.
        if (!timer)
            args << QStringLiteral("--terminals") << QStringLiteral("1,2,3,4,5");
        QByteArray out;
        // Returns once the service prints "atendendo"; what it printed so far is kept in out for
        // the final check.
        QVERIFY(startSim(service, kService, suffix, args, &out, "atendendo"));
        QByteArray err;
        // Standard error is read and appended on every retry, since each read consumes it, until
        // the service reports "Conectado", within 10 s.
        QTRY_VERIFY_WITH_TIMEOUT((err += service.readAllStandardError()).contains("Conectado"), 10000);

        // Answers plix's dialogs as a user would: the evaluator name (later checked as Avaliador),
        // the laboratory name, and No to confirming every test.
        ModalOperator op({
            {QStringLiteral("Nome do Avaliador:"), QStringLiteral("Ana Souza"), QStringLiteral("OK")},
            {QStringLiteral("Nome do Laboratório:"), QStringLiteral("Lab Pista"), QStringLiteral("OK")},
            {QStringLiteral("Solicitar confirmação para cada teste?"), QString(), QStringLiteral("&Não")},
        });

        // The user starts the capture; the athlete runs; the user stops and closes.
        enum { Start, Capturing, Stopping, Closing } phase = Start;
        // Ensures the sprint is played once only, however many ticks pass in Capturing.
        bool ran = false;
        // Set if the live millisecond graph window existed at any tick of the capture.
        bool graphSeen = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            TForm1* w = mainWindow();
            // A tick does nothing while the window is missing or hidden, its poll is not running,
            // or a modal dialog is up, which leaves that dialog to the operator.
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
            case Capturing:
                // The sprint is played only after the dialogs are answered and plix reports the
                // capture active, so no passage reaches the service before plix is capturing.
                if (!ran && op.done() && w->CaptureActive()) {
                    runSprint(*fake);
                    ran = true;
                }
                graphSeen |= w->liveGraphs().window(LiveGraphKind::Ms) != nullptr;
                // Stops once the sprint ran, the block's header holds no tests, no test is pending
                // or busy, and the store has the two evaluations, 41 and the new 42.
                if (ran && loadField(w->captureBlock()->Header()->Count) == 0 && !s.TestPending && !s.Busy
                    && w->tables().maval().recordCount() == 2) {
                    clickLater(w->BitBtn1);
                    phase = Stopping;
                }
                break;
            case Stopping:
                if (!w->CaptureActive()) {
                    // Triggers Sair from an event of its own; runPlix returns when the window
                    // closes, and Closing then waits for nothing.
                    QTimer::singleShot(0, w->Sair, &QAction::trigger);
                    phase = Closing;
                }
                break;
            case Closing:
                break;
            }
        });
        // The operator looks at plix every 50 ms.
        user.start(50);
        QTimer giveUp;
        giveUp.setSingleShot(true);
        // After 60 s logs the phase reached, the dialogs answered and all the service printed,
        // then closes plix so runPlix returns and the checks below fail with that context.
        QObject::connect(&giveUp, &QTimer::timeout, [&] {
            qWarning("end to end: gave up in phase %d; dialogs so far: %s; the service said: %s %s", int(phase),
                     qPrintable(op.log().join("; ")), (out + service.readAllStandardOutput()).constData(),
                     (err + service.readAllStandardError()).constData());
            if (TForm1* w = mainWindow())
                w->close();
        });
        giveUp.start(60000);

        // Runs plix's event loop in this process until its main window closes; both timers act
        // inside this loop.
        const int rc = runPlix(*qApp);
        user.stop();
        out += service.readAllStandardOutput();
        // The output is read before the service is stopped, so the sent line is in out for the
        // check below.
        stopSim(service);

        QCOMPARE(rc, 0);
        QVERIFY2(op.problems().isEmpty(), qPrintable(op.problems().join("\n")));
        // Reaching Closing shows the operator went through every phase rather than being cut short
        // by the give-up timer.
        QCOMPARE(int(phase), int(Closing));
        QVERIFY(graphSeen);
        // Number 42 follows the stored 41; the splits are those of the scripted sprint.
        QVERIFY2(out.contains("teste 42 enviado: protocolo 3, grupo 1, avaliado 7, parciais 10+10+10+10 m em "
                              "1890+1210+1105+1062 ms, total 5267 ms"),
                 out.constData());

        // The store: evaluation 42 as the device timed it.
        EvaluationTables db(home.path());
        Table& maval = db.maval();
        Table& saval = db.saval();
        QCOMPARE(maval.recordCount(), 2);
        QVERIFY(maval.findKey(42));
        auto num = [&](const char* n) { return maval.fieldByName(QString::fromLatin1(n)).value().toDouble(); };
        auto text = [&](const char* n) { return maval.fieldByName(QString::fromLatin1(n)).value().toString(); };
        QCOMPARE(text("AvaliadoNome"), QStringLiteral("JOANA LIMA"));
        QCOMPARE(int(num("AvaliadoN")), 7);
        QCOMPARE(int(num("GrupoN")), 1);
        QCOMPARE(text("GrupoTemporada"), QStringLiteral("VELOCISTAS"));
        QCOMPARE(int(num("ProtocoloN")), 3);
        QCOMPARE(text("Tipo"), tipo);
        QCOMPARE(maval.fieldByName(QStringLiteral("Data")).value().toDate(), QDate::currentDate());
        // Four points: the splits, not the five photocells.
        QCOMPARE(int(num("Npontos")), 4);
        QCOMPARE(int(num("Qtdcorridas")), 1);
        QCOMPARE(int(num("Distanciatotal")), 40);
        QCOMPARE(int(num("Tempototal")), 5267);
        // Top speed is the 10 m of the fastest split over its 1062 ms, in m/s: 10 / 1062 × 1000 ≈
        // 9.416.
        QVERIFY(std::abs(num("Velocidademaxima") - 10.0 / 1062 * 1000) < 1e-9);
        QCOMPARE(text("Avaliador"), QStringLiteral("Ana Souza"));
        // No reaction time is measured, so no reaction row; then the four splits.
        QList<QList<int>> rows;
        // The store had no split rows before, so every row read here belongs to evaluation 42.
        for (saval.first(); !saval.eof(); saval.next())
            rows << QList<int>{saval.fieldByName(QStringLiteral("Sequencia")).value().toInt(),
                               saval.fieldByName(QStringLiteral("Metros")).value().toInt(),
                               saval.fieldByName(QStringLiteral("Milisegundos")).value().toInt(),
                               saval.fieldByName(QStringLiteral("Metrosacm")).value().toInt(),
                               saval.fieldByName(QStringLiteral("Milisegundosacm")).value().toInt()};
        // Cumulative columns add the splits: 1890, 1890 + 1210 = 3100, 4205, 5267 ms over 10, 20,
        // 30 and 40 m.
        QCOMPARE(rows, (QList<QList<int>>{{1, 10, 1890, 10, 1890},
                                          {2, 10, 1210, 20, 3100},
                                          {3, 10, 1105, 30, 4205},
                                          {4, 10, 1062, 40, 5267}}));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    startWatchdog(240000);
    EndToEndTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_endtoend.moc"
