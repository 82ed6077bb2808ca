// The capture-service executable in its headless mode: its command line,
// its lines for the tests it sends and discards, a second copy refused,
// and SIGTERM leaving the block in order.
#include "BlockTests.h"
#include "CaptureTestNames.h"
#include "HelperPath.h"
#include "SimProcess.h"
#include "TestHome.h"
#include "fake/FakeDevice.h"
#include "tmap.h"
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTest>

using namespace zarnel;
using namespace zarnel::service;
using namespace zarnel::test;

namespace {
const QString kService = helperPath(CAPTURE_SERVICE);

// The good command line shared by the rows; the controller adds its terminals, and more goes at
// the end, so rows can add an unknown or incomplete option.
QStringList headlessArgs(const QString& port, const QString& device, const QStringList& more = {})
{
    QStringList a{QStringLiteral("--headless"), QStringLiteral("--port"), port, QStringLiteral("--device"), device,
                  QStringLiteral("--protocol"), QStringLiteral("3"), QStringLiteral("--group"), QStringLiteral("1"),
                  QStringLiteral("--athlete"), QStringLiteral("7"), QStringLiteral("--gates"),
                  QStringLiteral("0,10,20,30,40"), QStringLiteral("--start"), QStringLiteral("first-gate"),
                  QStringLiteral("--min-gap-ms"), QStringLiteral("300")};
    if (device == u"controller")
        a << QStringLiteral("--terminals") << QStringLiteral("1,2,3,4,5");
    return a + more;
}

// The service's environment: the test's settings folder, not the user's.
void useHome(QProcess& p, const TestHome& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("settings")));
    p.setProcessEnvironment(env);
}

// Lines of the process's standard output so far, kept across calls.
struct Lines {
    QProcess& p;
    QByteArray out;
    QByteArray err;
    QStringList all()
    {
        out += p.readAllStandardOutput();
        return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    }
    QString errors()
    {
        err += p.readAllStandardError();
        return QString::fromUtf8(err);
    }
};
} // namespace

class HeadlessTests : public QObject {
    Q_OBJECT

private slots:
    void badCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QStringList good = headlessArgs(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("timer"));
        auto replaced = [&](const QString& option, const QString& value) {
            QStringList a = good;
            // Replaces the value that follows the option.
            a[a.indexOf(option) + 1] = value;
            return a;
        };
        auto without = [&](const QString& option) {
            QStringList a = good;
            // The value is removed before the option, while the option's index still points just
            // before it.
            a.removeAt(a.indexOf(option) + 1);
            a.removeOne(option);
            return a;
        };
        QTest::newRow("no device") << without("--device") << "falta --device";
        QTest::newRow("unknown device") << replaced("--device", "clock") << "--device deve ser timer ou controller, não \"clock\"";
        QTest::newRow("protocol 200") << replaced("--protocol", "200") << "--protocol deve ser um número de 0 a 128";
        QTest::newRow("group 300") << replaced("--group", "300") << "--group deve ser um número de 0 a 255";
        QTest::newRow("athlete text") << replaced("--athlete", "JOANA") << "--athlete deve ser um número de 0 a 65535";
        QTest::newRow("gates decreasing") << replaced("--gates", "0,20,10")
                                          << "Arranjo das fotocélulas inválido: as distâncias devem crescer: 10 m depois de 20 m.";
        QTest::newRow("gates not numbers") << replaced("--gates", "0,dez") << "--gates: \"dez\" não é um número inteiro não negativo";
        QTest::newRow("bad start") << replaced("--start", "gun") << "--start deve ser first-gate ou leave-beam, não \"gun\"";
        QTest::newRow("gap too long") << replaced("--min-gap-ms", "20000") << "--min-gap-ms deve ser um número de 0 a 10000";
        QTest::newRow("controller without terminals")
            << replaced("--device", "controller") << "com --device controller, --terminals diz qual terminal está em cada fotocélula";
        // Protocol 128 with the controller and its terminals, so only the telemetry range is
        // wrong.
        QStringList telemetry128 = replaced("--device", "controller");
        telemetry128[telemetry128.indexOf("--protocol") + 1] = "128";
        QTest::newRow("telemetry with protocol 128")
            << telemetry128 + QStringList{"--terminals", "1,2,3,4,5"}
            << "Por telemetria o protocolo deve estar entre 0 e 127 (o número mais 128 vai na mensagem).";
        QTest::newRow("unknown option") << good + QStringList{"--speed", "9"} << "opção desconhecida: --speed";
        QTest::newRow("value missing") << good + QStringList{"--timeout-s"} << "falta o valor de --timeout-s";
    }

    void badCommandLines()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QProcess p;
        p.start(kService, args);
        QVERIFY(p.waitForFinished(10000));
        // Each bad command line exits with code 2 and one line on standard error, ending with the
        // pointer to --help.
        QCOMPARE(p.exitCode(), 2);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()).trimmed(),
                 QStringLiteral("capture-service: %1 (--help para ajuda)").arg(message));
    }

    void helpAndVersion()
    {
        QProcess p;
        p.start(kService, {QStringLiteral("--help")});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QString help = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY(help.startsWith(QStringLiteral("Uso: capture-service [--headless")));
        // The help must mention the dialout group.
        QVERIFY(help.contains(QStringLiteral("dialout")));
        p.start(kService, {QStringLiteral("--version")});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(p.readAllStandardOutput().startsWith("capture-service "));
    }

    // Tests go out as lines; a second copy is refused; SIGTERM in the middle
    // of a run discards it and removes the block.
    void runsUntilSigterm()
    {
        TestHome home;
        // A block name of its own, so no other test's service or block interferes.
        const QByteArray suffix = privateSuffix();
        FakeController fake(home.file(QStringLiteral("ttyFAKE0")));
        QVERIFY2(fake.isOpen(), qPrintable(fake.error()));
        QProcess service;
        useHome(service, home);
        QByteArray output;
        QVERIFY(startSim(service, kService, suffix, headlessArgs(fake.portPath(), QStringLiteral("controller")), &output,
                         "atendendo"));
        Lines lines{service, output, {}};
        // The service reports the controller it reached on standard error; output lines go to
        // standard output.
        QTRY_VERIFY_WITH_TIMEOUT(lines.errors().contains(QStringLiteral("Conectado: controlador sem fio 1.4")), 10000);

        QProcess second;
        useHome(second, home);
        // A second copy with the same suffix is refused and exits with code 1, whether already
        // finished or about to.
        QVERIFY(!startSim(second, kService, suffix, headlessArgs(fake.portPath(), QStringLiteral("controller"))));
        QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("outro serviço de captura já está em execução")));

        // One cut per terminal at 1000 to 6267 ms makes a complete run, test 1.
        fake.event(1, 1000, true);
        fake.event(2, 2890, true);
        fake.event(3, 4100, true);
        fake.event(4, 5205, true);
        fake.event(5, 6267, true);
        QTRY_VERIFY_WITH_TIMEOUT(lines.all().contains(QStringLiteral(
                                     "teste 1 enviado: protocolo 3, grupo 1, avaliado 7, parciais 10+10+10+10 m em "
                                     "1890+1210+1105+1062 ms, total 5267 ms")),
                                 10000);
        // Only the start and gate 1, 1900 ms apart, so test 2 is still running when SIGTERM comes.
        fake.event(1, 9000, true);
        fake.event(2, 10900, true);

        // The block as plix sees it, the running test half sent.
        tmap block(captureNames(suffix));
        block.Create(true);
        QVERIFY(block.Existed());
        // Waits until the running test shows its start and gate 1: 0 m at 0 ms, then 10 m in 1900
        // ms.
        QTRY_VERIFY(testsInBlock(block.Header()).value(1).endsWith(QStringLiteral("0:0/0 1:10/1900")));
        // terminate sends SIGTERM; the service must end normally with code 0.
        service.terminate();
        QVERIFY(service.waitForFinished(10000));
        QCOMPARE(service.exitStatus(), QProcess::NormalExit);
        QCOMPARE(service.exitCode(), 0);
        const QStringList all = lines.all();
        // The last two lines: test 2 discarded, then the block removed.
        QCOMPARE(all.mid(all.size() - 2),
                 (QStringList{"teste 2 descartado: o serviço de captura foi encerrado durante a corrida",
                              "capture-service: encerrado, bloco removido"}));
        // The mapping opened here still reads the header: test 1 sent whole, test 2 discarded with
        // its one split; p131 is protocol 3 plus 128, as telemetry carries it.
        QCOMPARE(testsInBlock(block.Header()),
                 (QStringList{QStringLiteral("sent 1 p131 g1 a7 i4 %1: 0:0/0 1:10/1890 2:10/1210 3:10/1105 4:10/1062").arg(todayText()),
                              QStringLiteral("discarded 2 p131 g1 a7 i4 %1: 0:0/0 1:10/1900").arg(todayText())}));
        // The block's memory file is gone from disk.
        QVERIFY(!QFile::exists(QString::fromLocal8Bit(block.names().memoryFile())));
    }

    // The windowed service holds the block while its window is open, and
    // SIGTERM closes the window and removes the block.
    void windowedServiceEndsOnSigterm()
    {
        TestHome home;
        const QByteArray suffix = privateSuffix();
        QProcess service;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("settings")));
        env.insert(QStringLiteral("ZARNEL_SHM_SUFFIX"), QString::fromLatin1(suffix));
        // The offscreen platform lets the windowed service run with no display; with no arguments
        // it opens its window.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        service.setProcessEnvironment(env);
        service.start(kService, {});
        QVERIFY(service.waitForStarted(10000));
        // Opens and releases the block on every poll, checking only that the service has created
        // it.
        auto running = [&] {
            tmap block(captureNames(suffix));
            block.Create(true);
            return block.Existed();
        };
        QTRY_VERIFY_WITH_TIMEOUT(running(), 10000);
        service.terminate();
        QVERIFY(service.waitForFinished(10000));
        QCOMPARE(service.exitStatus(), QProcess::NormalExit);
        QCOMPARE(service.exitCode(), 0);
        QVERIFY(!QFile::exists(QString::fromLocal8Bit(captureNames(suffix).memoryFile())));
        // The port the window looked for was saved as its default.
        QCOMPARE(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelra.Zarnel"))
                     .value(QStringLiteral("Captura/Porta")).toString(),
                 QStringLiteral("auto"));
    }

    // Numbers go on from the store's highest evaluation and the service's
    // own last number, whichever is higher.
    void numbersContinue()
    {
        TestHome home;
        // Last number 41 saved before the service starts, with an empty store, so the next test
        // must be 42.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelra.Zarnel"))
            .setValue(QStringLiteral("Captura/UltimoTeste"), 41);
        const QByteArray suffix = privateSuffix();
        FakeTimer fake(home.file(QStringLiteral("ttyFAKE0")));
        QProcess service;
        useHome(service, home);
        QByteArray output;
        QVERIFY(startSim(service, kService, suffix, headlessArgs(fake.portPath(), QStringLiteral("timer")), &output,
                         "atendendo"));
        Lines lines{service, output, {}};
        QTRY_VERIFY_WITH_TIMEOUT(lines.errors().contains(QStringLiteral("Conectado: cronômetro aberto 1.1")), 10000);
        // Delays in µs between cuts, not absolute times: the start after 1 s, then the four splits
        // of the scripted sprint.
        for (qint64 t : {1000000, 1890000, 1210000, 1105000, 1062000})
            fake.edgeAfter(true, t);
        // Two lines: the "atendendo" line, then the sent test, numbered 42.
        QTRY_VERIFY_WITH_TIMEOUT(lines.all().size() == 2 && lines.all().last().startsWith(QStringLiteral("teste 42 enviado")), 10000);
        stopSim(service);
        // The service saved 42 as its last number.
        QCOMPARE(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelra.Zarnel"))
                     .value(QStringLiteral("Captura/UltimoTeste")).toInt(),
                 42);
    }
};

// Runs the headless tests with the given arguments and returns QTest's result.
int runHeadlessTests(int argc, char** argv)
{
    HeadlessTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_headless.moc"
