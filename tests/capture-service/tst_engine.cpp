// The run engine on scripted events: starts, passages and bounces, exact
// times rounded once, missing gates, time-outs and a clock that cannot be
// trusted.
#include "engine/RunEngine.h"
#include <QTest>

using namespace zarnel::service;

namespace {

// Turns each listener callback into a line of text, so a whole run compares against an expected
// list.
class Log : public RunListener {
public:
    QStringList lines;
    void runStarted() override { lines << QStringLiteral("start"); }
    void gateFired(const GateTime& t) override
    {
        lines << QStringLiteral("gate %1: %2 m %3 ms, %4 ms from start").arg(t.gate).arg(t.metres).arg(t.splitMs).arg(t.fromStartMs);
    }
    void runFinished() override { lines << QStringLiteral("finish"); }
    void runFailed(const RunFailure& f) override
    {
        // Indexed by f.reason, so the order must follow RunFailure's reasons; the gate is printed
        // plus one, making the photocell one-based, so a run stuck after gate 1 prints gate 3.
        static const char* names[] = {"missing", "timeout", "clock", "link", "cancelled"};
        lines << QStringLiteral("fail %1 gate %2").arg(QLatin1String(names[f.reason])).arg(f.gate + 1);
    }
    void ignored(const QString& why) override { lines << QStringLiteral("ignored: ") + why; }
};

// "c1@1890000": input 1 cut at 1 890 000 µs; "r": released (clear);
// a trailing "!" the clock lost, "~" the count saturated; "w61000": the
// wall clock at 61 000 ms, then the time-out check; "x": the operator's
// discard; "L": the link lost; "A": arm.
void play(RunEngine& engine, const QString& script)
{
    // The wall clock handed to the engine; it starts at 0 and never moves back.
    qint64 wall = 0;
    for (const QString& token : script.split(u' ', Qt::SkipEmptyParts)) {
        if (token == u"x") {
            engine.cancel();
        } else if (token == u"L") {
            engine.linkLost();
        } else if (token == u"A") {
            engine.arm();
        } else if (token.startsWith(u'w')) {
            // Sets the wall clock and checks for a time-out at once; w61001 lies 60 001 ms after a
            // start at 1000 ms.
            wall = token.mid(1).toLongLong();
            engine.checkTimeout(wall);
        } else {
            DeviceEvent e;
            // Any token that is not c, x, L, A or w is a clear, r in the scripts.
            e.cut = token.startsWith(u'c');
            QString rest = token.mid(1);
            if (rest.endsWith(u'!'))
                e.continuity = DeviceEvent::Continuity::Lost;
            if (rest.endsWith(u'~'))
                e.continuity = DeviceEvent::Continuity::Overflowed;
            // Only a marked token loses its last character, so "c0@1000000" keeps all its digits.
            if (e.continuity != DeviceEvent::Continuity::Exact)
                rest.chop(1);
            // "c1@1890000" gives input 1 at 1 890 000 µs.
            const QStringList parts = rest.split(u'@');
            e.input = parts.at(0).toInt();
            e.micros = parts.at(1).toLongLong();
            // The wall clock follows the device's, roughly.
            wall = qMax(wall, e.micros / 1000);
            engine.onEvent(e, wall);
        }
    }
}

// Five photocells every 10 m on one shared input, as the open timer has them; the start mode and
// minimum gap vary by row.
RunRules timerRules(StartMode start = StartMode::FirstGate, int gapMs = 300)
{
    RunRules r;
    r.layout.distances = {0, 10, 20, 30, 40};
    r.start = start;
    r.minGapMs = gapMs;
    r.sharedInput = true;
    return r;
}

// The same five photocells, each on its own terminal 1 to 5 in order, with no shared input.
RunRules controllerRules(StartMode start = StartMode::FirstGate)
{
    RunRules r = timerRules(start);
    r.layout.terminals = {1, 2, 3, 4, 5};
    r.sharedInput = false;
    return r;
}

} // namespace

// Lets RunRules be a column of QTest data.
Q_DECLARE_METATYPE(zarnel::service::RunRules)

class EngineTests : public QObject {
    Q_OBJECT

private slots:
    void runs_data()
    {
        QTest::addColumn<RunRules>("rules");
        QTest::addColumn<bool>("autoArm");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("log");

        // Passages at 1.000, 2.890, 4.100, 5.205 and 6.267 s give splits of 1890, 1210, 1105 and
        // 1062 ms, and 1890, 3100, 4205 and 5267 ms from the start.
        const QStringList clean{"start",
                                "gate 1: 10 m 1890 ms, 1890 ms from start",
                                "gate 2: 10 m 1210 ms, 3100 ms from start",
                                "gate 3: 10 m 1105 ms, 4205 ms from start",
                                "gate 4: 10 m 1062 ms, 5267 ms from start",
                                "finish"};
        QTest::newRow("timer, clean run") << timerRules() << false
                                          << "c0@1000000 r0@1040000 c0@2890000 r0@2930000 c0@4100000 r0@4140000 "
                                             "c0@5205000 r0@5245000 c0@6267000 r0@6300000"
                                          << clean;
        // Cuts 100 and 299.992 ms after the start, 110 ms after gate 1 and 195 ms after gate 3 all
        // fall inside the 300 ms gap and belong to the passage before them.
        QTest::newRow("timer, bounces inside the gap are the same passage")
            << timerRules() << false
            << "c0@1000000 r0@1020000 c0@1100000 r0@1150000 c0@1299992 c0@2890000 r0@2900000 c0@3000000 "
               "c0@4100000 c0@5205000 c0@5400000 c0@6267000"
            << clean;
        // Splits are differences of rounded cumulative times: 1 890 504 µs rounds to 1891, 3 100
        // 496 µs to 3100, so gate 2 gets 3100 − 1891 = 1209 ms, and 5 267 504 µs gives a total of
        // 5268.
        QTest::newRow("timer, exact ticks rounded once per gate")
            << timerRules() << false
            << "c0@1000000 c0@2890504 c0@4100496 c0@5205496 c0@6267504"
            << QStringList{"start",
                           "gate 1: 10 m 1891 ms, 1891 ms from start",
                           "gate 2: 10 m 1209 ms, 3100 ms from start",
                           "gate 3: 10 m 1105 ms, 4205 ms from start",
                           "gate 4: 10 m 1063 ms, 5268 ms from start",
                           "finish"};
        // The cut at 0.5 s starts nothing; the clear at 1.0 s does, the cut 150 ms later is within
        // the gap, and gate 1 at 2.89 s gives 1890 ms.
        QTest::newRow("timer, leave-beam starts when the beam clears")
            << timerRules(StartMode::LeaveBeam) << false
            << "c0@500000 r0@1000000 c0@1150000 r0@1200000 c0@2890000 c0@4100000 c0@5205000 c0@6267000"
            << clean;
        QTest::newRow("timer, clear before the start does nothing in first-gate")
            << timerRules() << false << "r0@900000 c0@1000000 c0@2890000 c0@4100000 c0@5205000 c0@6267000" << clean;
        // The lost clock comes with the third cut, so the run fails naming photocell 3, after only
        // gate 1.
        QTest::newRow("timer, a lost clock mid-run fails it")
            << timerRules() << false << "c0@1000000 c0@2890000 c0@4100000!"
            << QStringList{"start", "gate 1: 10 m 1890 ms, 1890 ms from start", "fail clock gate 3"};
        QTest::newRow("timer, a lost clock before the start is harmless")
            << timerRules() << false << "r0@500000! c0@1000000 c0@2890000 c0@4100000 c0@5205000 c0@6267000" << clean;
        // The saturated count at 200 s fails the run; with auto-arm its cut starts a new one, and
        // the cut 1.89 s later is that run's gate 1.
        QTest::newRow("timer, a saturated count mid-run is a time-out, and its cut starts the next run")
            << timerRules() << true << "c0@1000000 c0@2890000 c0@200000000~ c0@201890000"
            << QStringList{"start", "gate 1: 10 m 1890 ms, 1890 ms from start", "fail timeout gate 3", "start",
                           "gate 1: 10 m 1890 ms, 1890 ms from start"};
        // No time-out at 30 s; at 61 001 ms it fails, and the later cut starts nothing, auto-arm
        // being off.
        QTest::newRow("timer, the wall clock times out a run with a silent gate")
            << timerRules() << false << "c0@1000000 c0@2890000 w30000 w61001 c0@62000000"
            << QStringList{"start", "gate 1: 10 m 1890 ms, 1890 ms from start", "fail timeout gate 3"};
        // The cut at 62 000 001 µs is 61 000.001 ms after the start on the device's own clock, and
        // fails the run while photocell 2 is awaited.
        QTest::newRow("timer, a late cut on the device's clock is a time-out")
            << timerRules() << false << "c0@1000000 c0@62000001"
            << QStringList{"start", "fail timeout gate 2"};
        QTest::newRow("timer, two runs in a row, armed again by itself")
            << timerRules() << true
            << "c0@1000000 c0@2890000 c0@4100000 c0@5205000 c0@6267000 "
               "c0@20000000 c0@21890000 c0@23100000 c0@24205000 c0@25267000"
            << clean + clean;
        // Cuts 133 and 299.992 ms after the last gate are within its gap and start no run; the
        // next run starts with the cut at 20 s.
        QTest::newRow("timer, the last gate's bounces do not start the next run")
            << timerRules() << true
            << "c0@1000000 c0@2890000 c0@4100000 c0@5205000 c0@6267000 r0@6300000 c0@6400000 r0@6500000 c0@6566992 "
               "c0@20000000 c0@21890000 c0@23100000 c0@24205000 c0@25267000"
            << clean + clean;
        // After a finish without auto-arm, later cuts log nothing.
        QTest::newRow("timer, not armed again: the next cuts are not a test")
            << timerRules() << false
            << "c0@1000000 c0@2890000 c0@4100000 c0@5205000 c0@6267000 c0@20000000 c0@21890000" << clean;
        // The cut after the discard starts no run, though auto-arm is on.
        QTest::newRow("operator discards a running test")
            << timerRules() << true << "c0@1000000 c0@2890000 x c0@4100000"
            << QStringList{"start", "gate 1: 10 m 1890 ms, 1890 ms from start", "fail cancelled gate 3"};
        // After the lost link, auto-arm lets the cut at 20 s start a new run.
        QTest::newRow("link lost mid-run")
            << timerRules() << true << "c0@1000000 L c0@20000000 c0@21890000"
            << QStringList{"start", "fail link gate 2", "start", "gate 1: 10 m 1890 ms, 1890 ms from start"};

        // Terminal 3 before the start, terminal 1 again after it and a clear are all passed over
        // silently, as they are terminals of the layout.
        QTest::newRow("controller, clean run with another gate's noise")
            << controllerRules() << false
            << "c3@500000 c1@1000000 r1@1040000 c1@1100000 c2@2890000 c1@3000000 c3@4100000 c4@5205000 c5@6267000"
            << clean;
        // A terminal outside the layout is reported each time, before the start and during the
        // run, without disturbing it.
        QTest::newRow("controller, a terminal outside the layout")
            << controllerRules() << false
            << "c9@800000 c1@1000000 c2@2890000 c9@3000000 c3@4100000 c4@5205000 c5@6267000"
            << QStringList{"ignored: terminal 9 fora do arranjo", "start",
                           "gate 1: 10 m 1890 ms, 1890 ms from start",
                           "ignored: terminal 9 fora do arranjo",
                           "gate 2: 10 m 1210 ms, 3100 ms from start",
                           "gate 3: 10 m 1105 ms, 4205 ms from start",
                           "gate 4: 10 m 1062 ms, 5267 ms from start",
                           "finish"};
        // Terminal 4 arriving while terminal 3 is awaited fails the run naming photocell 3;
        // terminal 5 then logs nothing.
        QTest::newRow("controller, a later gate first: the missing one is named")
            << controllerRules() << false << "c1@1000000 c2@2890000 c4@5205000 c5@6267000"
            << QStringList{"start", "gate 1: 10 m 1890 ms, 1890 ms from start", "fail missing gate 3"};
        // A clear on terminal 2 does not start the run; only the clear of terminal 1 at 1.0 s
        // does, and its cut 50 ms later is within the gap.
        QTest::newRow("controller, leave-beam on the first terminal")
            << controllerRules(StartMode::LeaveBeam) << false
            << "c1@200000 r2@300000 r1@1000000 c1@1050000 c2@2890000 c3@4100000 c4@5205000 c5@6267000" << clean;
    }

    void runs()
    {
        QFETCH(RunRules, rules);
        QFETCH(bool, autoArm);
        QFETCH(QString, script);
        QFETCH(QStringList, log);
        Log listener;
        RunEngine engine(listener);
        engine.setRules(rules);
        engine.setAutoArm(autoArm);
        // Armed once before the script; auto-arm decides whether the engine arms itself again
        // after a run ends.
        engine.arm();
        play(engine, script);
        QCOMPARE(listener.lines, log);
    }

    // Exact sums: the splits add up to the rounded total whatever the ticks.
    void splitsAddUpToTheRoundedTotal()
    {
        Log listener;
        RunEngine engine(listener);
        // Eleven photocells every 5 m give ten splits; a gap of 0 counts every cut.
        RunRules r = timerRules(StartMode::FirstGate, 0);
        r.layout.distances = {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50};
        engine.setRules(r);
        engine.arm();
        // Times are whole ticks of 8 µs, so the start is at 98 760 µs.
        qint64 t = 8 * 12345;
        engine.onEvent({0, true, t, DeviceEvent::Continuity::Exact}, 0);
        const qint64 start = t;
        quint32 seed = 7;
        for (int g = 1; g <= 10; ++g) {
            // A fixed-seed linear congruential step, so each run draws the same ten splits of 60
            // 000 to 149 999 ticks.
            seed = seed * 1103515245u + 12345u;
            t += 8 * qint64(60000 + seed % 90000); // 0.48 to 1.2 s, any tick
            engine.onEvent({0, true, t, DeviceEvent::Continuity::Exact}, 0);
        }
        qint64 sum = 0;
        for (const QString& line : listener.lines)
            if (line.startsWith(u"gate"))
                sum += line.section(u' ', 4, 4).toLongLong();
        QCOMPARE(listener.lines.last(), QStringLiteral("finish"));
        // The rounded splits must sum exactly to the rounded total, whatever the ticks.
        QCOMPARE(sum, roundToMs(t - start));
    }

    void rounding()
    {
        QCOMPARE(roundToMs(1890504), qint64(1891));
        QCOMPARE(roundToMs(1890496), qint64(1890));
        // Exactly half a millisecond rounds up.
        QCOMPARE(roundToMs(1890500), qint64(1891));
        QCOMPARE(roundToMs(0), qint64(0));
    }

    void layoutProblems_data()
    {
        QTest::addColumn<QString>("distances");
        QTest::addColumn<QString>("terminals");
        QTest::addColumn<QString>("problem");
        // Spaces around the numbers are accepted; an empty problem means the layout is valid.
        QTest::newRow("good") << "0, 10,20 ,30,40" << "1,2,3,4,5" << "";
        QTest::newRow("one gate") << "0" << "1" << "são necessárias ao menos duas fotocélulas";
        QTest::newRow("not growing") << "0,10,10" << "1,2,3" << "as distâncias devem crescer: 10 m depois de 10 m";
        // A single split may be at most 255 m long.
        QTest::newRow("split too long") << "0,300" << "1,2" << "uma parcial tem no máximo 255 m (de 0 m a 300 m)";
        QTest::newRow("terminals short") << "0,10,20" << "1,2"
                                         << "são 3 distâncias e 2 terminais: um terminal por fotocélula";
        QTest::newRow("terminal twice") << "0,10,20" << "1,2,1" << "o terminal 1 aparece duas vezes";
        // Terminals run from 0 to 63.
        QTest::newRow("terminal 64") << "0,10" << "1,64" << "o terminal 64 não existe (0 a 63)";
    }

    void layoutProblems()
    {
        QFETCH(QString, distances);
        QFETCH(QString, terminals);
        QFETCH(QString, problem);
        GateLayout l;
        // Every row's lists are valid, so the result is dereferenced without a check.
        l.distances = *parseNumberList(distances);
        l.terminals = *parseNumberList(terminals);
        // With true the terminal rows are reported too, as the terminal rows above show.
        QCOMPARE(l.problem(true), problem);
    }

    void numberLists()
    {
        QString why;
        // An empty item between commas fails, with a message quoting the whole list.
        QVERIFY(!parseNumberList(QStringLiteral("0,10,,20"), &why));
        QCOMPARE(why, QStringLiteral("falta um número na lista \"0,10,,20\""));
        QVERIFY(!parseNumberList(QStringLiteral("0,-10"), &why));
        QCOMPARE(why, QStringLiteral("\"-10\" não é um número inteiro não negativo"));
        // Spaces around the items are trimmed.
        QCOMPARE(*parseNumberList(QStringLiteral(" 0 , 10 ")), (QList<int>{0, 10}));
    }
};

// Runs the engine tests with the given arguments and returns QTest's result.
int runEngineTests(int argc, char** argv)
{
    EngineTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_engine.moc"
