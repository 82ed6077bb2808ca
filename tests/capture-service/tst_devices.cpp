// The service against fake devices on real pseudo-terminals: what a run of
// each device leaves in a real capture block, for clean runs and for the
// troubles a lab meets (bounces, junk, bad frames, a saturated count, a
// missing gate, a terminal outside the layout, the cable pulled, another
// device on the port).
#include "BlockTests.h"
#include "CaptureSession.h"
#include "CaptureTestNames.h"
#include "device/ControllerDriver.h"
#include "device/TimerDriver.h"
#include "fake/FakeDevice.h"
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace zarnel;
using namespace zarnel::service;
using namespace zarnel::test;

namespace {

// Everything one device test needs. Members are destroyed in reverse order, so the session goes
// before the fake device, and both go before dir.
struct Rig {
    QTemporaryDir dir;
    ServiceBlock block{privateNames()};
    int ownLast = 0;
    // The store side always reports 0 and the last number lives in ownLast, so the expected lines
    // number tests from 1.
    TestNumbering numbering{[] { return std::optional<int>(0); }, [this] { return ownLast; },
                            [this](int n) { ownLast = n; }};
    std::unique_ptr<FakeDevice> device;
    std::unique_ptr<CaptureSession> session;
    int seen = 0; // starts and gates the session timed
};

// Plays a script on the fake device, in order:
//   c@T / r@T      the timer's input cut / cleared at T µs (its clock), or
//   c3@T / r3@T    the controller's terminal 3 cut / cleared at T ms;
//   c+D            the timer's input cut D µs after the previous frame;
//   split@T        a cut written in two pieces, one event loop turn apart;
//   bad            a timer frame with the state byte 7;
//   sat            a timer cut after a saturated count;
//   junk:TEXT      raw bytes;
//   seen:N         wait until the service timed N starts and gates;
//   connected      wait until the service found the device;
//   status:TEXT    wait until the link's status says TEXT;
//   hangup / back  the terminal goes away / comes back on the same path;
//   unmute         the device starts answering.
void play(Rig& rig, const QString& script)
{
    // Timer-only tokens use timer, and controller tokens use controller.
    auto* timer = qobject_cast<FakeTimer*>(rig.device.get());
    auto* controller = qobject_cast<FakeController*>(rig.device.get());
    // The timer's time at the last frame written, in µs. Both absolute (@) and relative (+) tokens
    // are turned into a delay since that frame.
    qint64 clock = 0;
    for (const QString& token : script.split(u' ', Qt::SkipEmptyParts)) {
        if (token == u"connected") {
            // Every wait token fails the test after 10 s.
            QTRY_VERIFY_WITH_TIMEOUT(rig.session->link().state() == DeviceLink::State::Connected, 10000);
        } else if (token.startsWith(u"seen:")) {
            const int n = token.mid(5).toInt();
            QTRY_VERIFY_WITH_TIMEOUT(rig.seen >= n, 10000);
        } else if (token.startsWith(u"status:")) {
            // Underscores stand for spaces, because the script is split on spaces:
            // status:cronômetro_aberto_não_respondeu waits for "cronômetro aberto não respondeu".
            const QString text = token.mid(7).replace(u'_', u' ');
            QTRY_VERIFY_WITH_TIMEOUT(rig.session->link().statusText().contains(text), 10000);
        } else if (token == u"hangup") {
            rig.device->hangUp();
        } else if (token == u"back") {
            QVERIFY2(rig.device->comeBack(), qPrintable(rig.device->error()));
        } else if (token == u"unmute") {
            rig.device->setMute(false);
        } else if (token.startsWith(u"junk:")) {
            rig.device->write(token.mid(5).toLatin1());
        } else if (token == u"bad") {
            timer->write(QByteArray("X\x07\x00\x01\x02", 5));
        } else if (token == u"sat") {
            // The saturated frame is itself a cut. In the saturated-count row it becomes the start
            // of test 2.
            timer->frame(true, kTimerSaturated);
            // A frame counts 8 µs ticks, so clock moves on by the full saturated span. The c+
            // tokens after it are measured from there.
            clock += qint64(kTimerSaturated) * 8;
        } else if (token.startsWith(u"split@")) {
            const qint64 at = token.mid(6).toLongLong();
            // The count is the delay since the previous frame in 8 µs ticks. For example,
            // split@2890000 after r@1040000 gives (2890000 - 1040000) / 8 = 231250.
            const QByteArray f = TimerFrames::frame(true, quint32((at - clock) / 8));
            clock = at;
            timer->write(f.left(2));
            QTest::qWait(30); // lets the first piece be read on its own
            timer->write(f.mid(2));
        } else if (token.startsWith(u'c') || token.startsWith(u'r')) {
            const bool cut = token.startsWith(u'c');
            if (timer) {
                // token.mid(2) skips "c@" or "c+". For example, c+1890000 lands 1890000 µs after
                // clock.
                const bool relative = token.at(1) == u'+';
                const qint64 t = token.mid(2).toLongLong();
                const qint64 at = relative ? clock + t : t;
                timer->edgeAfter(cut, at - clock);
                clock = at;
            } else {
                // Controller events carry their own absolute ms times, so no clock is kept. For
                // example, c3@4100 becomes terminal 3 at 4100.
                const QStringList parts = token.mid(1).split(u'@');
                controller->event(parts.at(0).toInt(), parts.at(1).toLongLong(), cut);
            }
        } else {
            // An unknown token fails the test, which surfaces a typo in a script instead of
            // ignoring it.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + token));
        }
    }
}

// Cuts 1.890, 1.210, 1.105 and 1.062 s apart after the start at 1 s. With the 0, 10, 20, 30, 40 m
// layout these become the records 10/1890 10/1210 10/1105 10/1062 that clean() expects.
const QString kCleanTimer = QStringLiteral(
    "c@1000000 r@1040000 c@2890000 r@2930000 c@4100000 r@4140000 c@5205000 r@5245000 c@6267000 r@6300000");
// The same times in ms on terminals 1 to 5. Terminals 3 and 4 are never cleared.
const QString kCleanController = QStringLiteral("c1@1000 r1@1040 c2@2890 r2@2930 c3@4100 c4@5205 c5@6267 r5@6300");
QString clean(int number, const QString& kind = QStringLiteral("sent"), int protocolByte = 3)
{
    // protocolByte is the protocol field as the Data message carries it. These rows expect 3 for
    // the timer and 131 for the controller.
    return QStringLiteral("%1 %2 p%3 g1 a7 i4 %4: 0:0/0 1:10/1890 2:10/1210 3:10/1105 4:10/1062")
        .arg(kind)
        .arg(number)
        .arg(protocolByte)
        .arg(todayText());
}
// The expected line of a run that ended after its first gate.
QString firstSplitOnly(int number, const QString& kind, int protocolByte = 3)
{
    return QStringLiteral("%1 %2 p%3 g1 a7 i4 %4: 0:0/0 1:10/1890").arg(kind).arg(number).arg(protocolByte).arg(todayText());
}

} // namespace

class DeviceTests : public QObject {
    Q_OBJECT

private slots:
    void runsThroughTheBlock_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("mute");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("tests");

        const QString t = QStringLiteral("timer"), c = QStringLiteral("controller");
        const QString fg = QStringLiteral("first-gate"), lb = QStringLiteral("leave-beam");
        // Each row gives the device, the start mode, the run timeout, whether the device starts
        // silent, the script, and the lines the block must end up holding.
        QTest::newRow("timer, a clean run") << t << fg << 60000 << false << "connected " + kCleanTimer
                                            << QStringList{clean(1)};
        // Every extra cut falls within minGapMs (300 ms) of the last timed edge. They come 100 and
        // 296 ms after the start, 110 ms after gate 1, and 195 ms after gate 3, so the result is a
        // clean run.
        QTest::newRow("timer, bounces inside the gap")
            << t << fg << 60000 << false
            << "connected c@1000000 r@1020000 c@1100000 r@1150000 c@1296000 r@1310000 c@2890000 r@2900000 "
               "c@3000000 r@3050000 c@4100000 r@4150000 c@5205000 r@5210000 c@5400000 r@5420000 c@6267000 r@6300000"
            << QStringList{clean(1)};
        QTest::newRow("timer, junk bytes and a frame split across reads")
            << t << fg << 60000 << false
            << "connected junk:hello c@1000000 r@1040000 junk:zz split@2890000 r@2930000 junk:\x01\x02\x03 "
               "c@4100000 split@5205000 c@6267000"
            << QStringList{clean(1)};
        QTest::newRow("timer, an invalid state byte between tests")
            << t << fg << 60000 << false
            << "connected " + kCleanTimer + " bad c@20000000 c@21890000 c@23100000 c@24205000 c@25267000"
            << QStringList{clean(1), clean(2)};
        // The bad frame between gate 1 and gate 2 discards test 1 after its first split. The five
        // cuts that follow make test 2.
        QTest::newRow("timer, an invalid state byte mid-run")
            << t << fg << 60000 << false
            << "connected c@1000000 c@2890000 bad c@20000000 c@21890000 c@23100000 c@24205000 c@25267000"
            << QStringList{firstSplitOnly(1, "discarded"), clean(2)};
        // The sat cut plus the four c+ cuts give test 2 the clean splits 1890/1210/1105/1062. Test
        // 1 is discarded after its first split.
        QTest::newRow("timer, a saturated count")
            << t << fg << 60000 << false
            << "connected c@1000000 c@2890000 sat c+1890000 c+1210000 c+1105000 c+1062000"
            << QStringList{firstSplitOnly(1, "discarded"), clean(2)};
        QTest::newRow("timer, two tests in a row")
            << t << fg << 60000 << false
            << "connected " + kCleanTimer + " c@20000000 r@20040000 c@21890000 c@23100000 c@24205000 c@25267000"
            << QStringList{clean(1), clean(2)};
        // The start is the clear at 1 s, not the cut at 0.5 s. The cut at 1.15 s falls within the
        // 300 ms gap, so gate 1 still reads 1890 ms.
        QTest::newRow("timer, leave-beam")
            << t << lb << 60000 << false
            << "connected c@500000 r@1000000 c@1150000 r@1200000 c@2890000 r@2930000 c@4100000 c@5205000 c@6267000"
            << QStringList{clean(1)};
        // A 3 s timeout, with no cuts after gate 1, discards the run.
        QTest::newRow("timer, a missing gate times out")
            << t << fg << 3000 << false << "connected c@1000000 c@2890000"
            << QStringList{firstSplitOnly(1, "discarded")};
        // seen:2 makes sure the start and gate 1 were timed before the port goes away.
        QTest::newRow("timer, the link lost mid-run and back")
            << t << fg << 60000 << false
            << "connected c@1000000 c@2890000 seen:2 hangup status:desconectado back connected "
               "c@20000000 c@21890000 c@23100000 c@24205000 c@25267000"
            << QStringList{firstSplitOnly(1, "discarded"), clean(2)};
        // The device is silent until unmute, so the service first reports that the timer did not
        // answer.
        QTest::newRow("timer, another device on the port")
            << t << fg << 60000 << true
            << "status:cronômetro_aberto_não_respondeu junk:noise unmute connected " + kCleanTimer
            << QStringList{clean(1)};
        QTest::newRow("controller, a clean run") << c << fg << 60000 << false << "connected " + kCleanController
                                                 << QStringList{clean(1, "sent", 131)};
        // Terminal 9 is not among terminals 1 to 5, so its cuts and clears leave the run
        // unchanged.
        QTest::newRow("controller, a terminal outside the layout")
            << c << fg << 60000 << false
            << "connected c9@500 c1@1000 c9@1500 r9@1600 c2@2890 c3@4100 c9@4500 c4@5205 c5@6267"
            << QStringList{clean(1, "sent", 131)};
        // Terminal 3 is skipped. The replacement turns every "@" into "@1", so the clean script
        // replays at 11000, 12890, 14100, 15205 and 16267 ms as test 2.
        QTest::newRow("controller, a missing gate")
            << c << fg << 60000 << false << "connected c1@1000 c2@2890 c4@5205 c5@6267 " + QString(kCleanController).replace("@", "@1")
            << QStringList{firstSplitOnly(1, "discarded", 131), clean(2, "sent", 131)};
        // The start is the clear at 1000 ms. The cut at 1050 ms and gate 2's second cut, 60 ms
        // later, fall within the 300 ms gap.
        QTest::newRow("controller, leave-beam and bounces")
            << c << lb << 60000 << false << "connected c1@200 r1@1000 c1@1050 r1@1100 c2@2890 c2@2950 c3@4100 c4@5205 c5@6267"
            << QStringList{clean(1, "sent", 131)};
        QTest::newRow("controller, the link lost mid-run and back")
            << c << fg << 60000 << false
            << "connected c1@1000 c2@2890 seen:2 hangup status:desconectado back connected " + kCleanController
            << QStringList{firstSplitOnly(1, "discarded", 131), clean(2, "sent", 131)};
        QTest::newRow("controller, another device on the port")
            << c << fg << 60000 << true << "status:controlador_sem_fio_não_respondeu unmute connected " + kCleanController
            << QStringList{clean(1, "sent", 131)};
    }

    void runsThroughTheBlock()
    {
        QFETCH(QString, device);
        QFETCH(QString, start);
        QFETCH(int, timeoutMs);
        QFETCH(bool, mute);
        QFETCH(QString, script);
        QFETCH(QStringList, tests);

        Rig rig;
        QVERIFY(rig.block.open());
        const QString port = rig.dir.filePath(QStringLiteral("ttyFAKE0"));
        const bool timer = device == u"timer";
        if (timer)
            rig.device = std::make_unique<FakeTimer>(port);
        else
            rig.device = std::make_unique<FakeController>(port);
        QVERIFY2(rig.device->isOpen(), qPrintable(rig.device->error()));
        rig.device->setMute(mute);

        rig.session = std::make_unique<CaptureSession>(rig.block, rig.numbering);
        CaptureSession& s = *rig.session;
        connect(&s, &CaptureSession::testStarted, this, [&rig] { ++rig.seen; });
        connect(&s, &CaptureSession::gateTimed, this, [&rig] { ++rig.seen; });
        // Short retry and answer times let the lost-link and silent-device rows settle inside the
        // 10 s waits.
        s.link().setRetryInterval(100);
        s.link().setAnswerTimeout(300);
        s.connectDevice(port, timer ? DeviceKind::Timer : DeviceKind::Controller);
        RunRules rules;
        // The distances are 0 to 40 m. The timer has no terminal list, and the controller uses
        // terminals 1 to 5.
        rules.layout = {{0, 10, 20, 30, 40}, timer ? QList<int>{} : QList<int>{1, 2, 3, 4, 5}};
        rules.start = start == u"leave-beam" ? StartMode::LeaveBeam : StartMode::FirstGate;
        rules.minGapMs = 300;
        rules.timeoutMs = timeoutMs;
        s.setRules(rules);
        // Protocol 3, group 1 and athlete 7, which the expected lines carry as p3 g1 a7.
        s.setChoice({3, 1, 7});
        // Auto-arm re-arms after each test, so the two-test rows need only this one arm().
        s.setAutoArm(true);
        QVERIFY(s.arm());

        play(rig, script);
        // A QVERIFY or QFAIL inside play returns only from play, so the failure has to be checked
        // here.
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(testsInBlock(rig.block), tests, 10000);
        QCOMPARE(s.waiting(), 0);
        // In silent-device rows the service has written to the device, which shows the port was
        // being probed.
        if (mute)
            QVERIFY(rig.device->received().size() > 0);
    }

    // The controller is set up as it is found: every terminal senses, its clock is reset.
    void controllerIsSetUp()
    {
        Rig rig;
        QVERIFY(rig.block.open());
        const QString port = rig.dir.filePath(QStringLiteral("ttyFAKE0"));
        auto* fake = new FakeController(port);
        // rig.device owns the fake from here on. The raw pointer is kept only to set the fake up
        // and read it.
        rig.device.reset(fake);
        fake->terminals = {1, 3, 7};
        rig.session = std::make_unique<CaptureSession>(rig.block, rig.numbering);
        rig.session->connectDevice(port, DeviceKind::Controller);
        QTRY_COMPARE_WITH_TIMEOUT(rig.session->link().statusText(),
                                  QStringLiteral("Conectado: controlador sem fio 1.4 em %1").arg(port), 10000);
        QTRY_VERIFY(fake->received().contains("all:256;") && fake->received().contains("local:reset_time;"));
        // The discover request is the first thing written. The all:256; and local:reset_time;
        // commands follow somewhere after it.
        QVERIFY(fake->received().startsWith("\nlocal:discover;\n"));
        auto* driver = qobject_cast<ControllerDriver*>(rig.session->link().driver());
        QVERIFY(driver);
        QCOMPARE(driver->terminals(), (QList<int>{1, 3, 7}));
    }

    // The timer's detection reads its version, state and debounce.
    void timerIsIdentified()
    {
        Rig rig;
        QVERIFY(rig.block.open());
        const QString port = rig.dir.filePath(QStringLiteral("ttyFAKE0"));
        auto* fake = new FakeTimer(port);
        rig.device.reset(fake);
        fake->version = "2.7";
        fake->cut = true;
        fake->debounceTens = 8;
        rig.session = std::make_unique<CaptureSession>(rig.block, rig.numbering);
        rig.session->connectDevice(port, DeviceKind::Timer);
        QTRY_COMPARE_WITH_TIMEOUT(rig.session->link().statusText(),
                                  QStringLiteral("Conectado: cronômetro aberto 2.7 em %1").arg(port), 10000);
        QCOMPARE(fake->received(), QByteArray("JVEa"));
        auto* driver = qobject_cast<TimerDriver*>(rig.session->link().driver());
        QVERIFY(driver);
        QVERIFY(driver->inputCut());
        // The device reports its debounce in tens of ms: debounceTens 8 reads as 80 ms.
        QCOMPARE(driver->debounceMs(), 80);
    }

    // "auto" finds the device among the candidate ports, skipping one that does not answer.
    void autoPortFindsTheDevice()
    {
        Rig rig;
        QVERIFY(rig.block.open());
        FakeTimer silent(rig.dir.filePath(QStringLiteral("ttyUSB0")));
        silent.setMute(true);
        FakeController other(rig.dir.filePath(QStringLiteral("ttyUSB1")));
        FakeTimer wanted(rig.dir.filePath(QStringLiteral("ttyACM0")));
        // Colon-separated patterns, expanded in pattern order, which gives ttyUSB0 and ttyUSB1
        // before ttyACM0.
        qputenv("ZARNEL_SERIAL_PORTS", (rig.dir.path() + QStringLiteral("/ttyUSB*:") + rig.dir.path() + QStringLiteral("/ttyACM*")).toLocal8Bit());
        QCOMPARE(DeviceLink::candidatePorts(),
                 (QStringList{silent.portPath(), other.portPath(), wanted.portPath()}));
        rig.session = std::make_unique<CaptureSession>(rig.block, rig.numbering);
        rig.session->link().setAnswerTimeout(300);
        rig.session->connectDevice(kAutoPort, DeviceKind::Timer);
        QTRY_COMPARE_WITH_TIMEOUT(rig.session->link().connectedPort(), wanted.portPath(), 10000);
        // Both ports tried before the wanted one received an attempt beginning with J.
        QVERIFY(silent.received().startsWith("J"));
        QVERIFY(other.received().startsWith("J"));

        // Either protocol: the first device that answers decides (the timer
        // that answered before, tried first, is gone now).
        wanted.hangUp();
        QSignalSpy changed(rig.session.get(), &CaptureSession::deviceKindChanged);
        rig.session->connectDevice(kAutoPort, {DeviceKind::Timer, DeviceKind::Controller});
        QTRY_COMPARE_WITH_TIMEOUT(rig.session->link().connectedPort(), other.portPath(), 10000);
        // The variable stays set until the second search has connected. It is then removed so
        // later tests see the default ports.
        qunsetenv("ZARNEL_SERIAL_PORTS");
        QCOMPARE(rig.session->deviceKind(), DeviceKind::Controller);
        QCOMPARE(changed.count(), 1);
        // The silent port also received the controller's discover request during the second
        // search.
        QVERIFY(silent.received().contains("local:discover;"));
        // Its start line went to the timer's attempt: the version stays unknown.
        QCOMPARE(rig.session->link().statusText(),
                 QStringLiteral("Conectado: controlador sem fio ? em %1").arg(other.portPath()));
    }

    // A port that does not exist, or cannot be opened, is said plainly and tried again.
    void missingPortIsSaid()
    {
        Rig rig;
        QVERIFY(rig.block.open());
        rig.session = std::make_unique<CaptureSession>(rig.block, rig.numbering);
        rig.session->link().setRetryInterval(100);
        const QString port = rig.dir.filePath(QStringLiteral("ttyUSB9"));
        rig.session->connectDevice(port, DeviceKind::Timer);
        QTRY_COMPARE(rig.session->link().statusText(), QStringLiteral("A porta %1 não existe").arg(port));
        FakeTimer late(port);
        // Creating the fake at the path only now lets the 100 ms retries find it.
        QTRY_VERIFY_WITH_TIMEOUT(rig.session->link().state() == DeviceLink::State::Connected, 10000);
    }
};

int runDeviceTests(int argc, char** argv)
{
    DeviceTests t;
    // main runs every group with the same argv and ORs their results.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_devices.moc"
