// plix's capture path killed with SIGKILL again and again while the capture
// service delivers tests: at random moments and right after an end of test.
// After every kill the store holds only whole tests, each at most once; at
// the end every test of the session is stored whole exactly once or was
// named to the user as lost.
#include "ChildStore.h"
#include "HelperPath.h"
#include "CaptureTestNames.h"
#include "SessionStore.h"
#include "SimProcess.h"
#include "TestHome.h"
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <map>
#include <set>
#include <signal.h>

using namespace zarnel::test;


// Qt Test object with one slot; the capture child and the simulator run as separate processes, so
// each kill hits a real process.
class CrashTests : public QObject {
    Q_OBJECT

private slots:
    // Restarts the capture child over and over against one simulator session and SIGKILLs it each
    // time. The store is checked after every kill. The last round lets the child run to "idle"
    // once the simulator has written the whole session.
    void killedAgainAndAgainLosesNoTest()
    {
        // With CRASH_SEED set, a run repeats exactly; the seed is printed in the figures line so a
        // failing run can be replayed.
        const quint32 seed = qEnvironmentVariableIsSet("CRASH_SEED") ? quint32(qEnvironmentVariableIntValue("CRASH_SEED"))
                                                                    : 20261213u;
        // CRASH_KILLS only decides when the last round may begin; the floor of 50 kills checked at
        // the end does not follow it.
        const int wantKills = qEnvironmentVariableIsSet("CRASH_KILLS") ? qEnvironmentVariableIntValue("CRASH_KILLS") : 60;
        // Drives the kill timing; it is derived from the seed, so one seed gives both the same
        // session and the same kill moments.
        QRandomGenerator rng(seed ^ 0x5eedu);
        TestHome home;
        const std::vector<SessionTest> tests = randomTests(seed, 100, 2001);
        QVERIFY(writeSession(home.file(QStringLiteral("crash.session")), tests));
        // Points into tests, which is const and never resized after this, so the pointers stay
        // valid for the whole run.
        std::map<int, const SessionTest*> byNumber;
        for (const SessionTest& t : tests)
            byNumber[t.number] = &t;

        // The simulator and every child get the same suffix, so they all use one private set of
        // shared names.
        const QByteArray suffix = privateSuffix();
        // One simulator lives across all child restarts; the children in turn take up whatever it
        // has written so far.
        QProcess sim;
        QVERIFY(startSim(sim, helperPath(CAPTURE_SIM), suffix,
                         {QStringLiteral("--pace"), QStringLiteral("30"), home.file(QStringLiteral("crash.session"))}));

        const QString store = home.file(QStringLiteral("zarnel.db"));
        int kills = 0, killsAfterEnd = 0, restarts = 0;
        std::set<int> namedLost;
        QStringList unexpected;
        bool idle = false;
        QByteArray simOut;
        // Polls without blocking. It keeps all the output in simOut, so once "session written" has
        // been seen it stays seen.
        auto sessionWritten = [&] {
            sim.waitForReadyRead(0);
            simOut += sim.readAllStandardOutput();
            return simOut.contains("session written");
        };

        // Returns (tests stored, partial, strange). Strange is a stored number that is not in the
        // session; partial is a known number whose stored form fails whole().
        auto checkStore = [&] {
            int partial = 0, strange = 0;
            const auto stored = readStore(store);
            for (const auto& [number, s] : stored) {
                const auto it = byNumber.find(number);
                if (it == byNumber.end())
                    ++strange;
                else if (!whole(s, *it->second))
                    ++partial;
            }
            return std::tuple{int(stored.size()), partial, strange};
        };

        while (!idle) {
            QProcess child;
            child.setProcessChannelMode(QProcess::SeparateChannels);
            // Each start opens the same home and store, so a restart resumes from what the killed
            // child left.
            child.start(helperPath(CAPTURE_CHILD), QStringList{home.path(), QString::fromLatin1(suffix)} + databaseArguments());
            QVERIFY2(child.waitForStarted(10000), "the capture path did not start");
            ++restarts;
            // The && means the simulator is only polled once kills reach wantKills. After that,
            // the kills continue until the session is written.
            const bool lastRound = kills >= wantKills && sessionWritten();
            // Random moment: up to 0.7 s after the replay; or right after
            // an end of test, one in four.
            const int delayMs = lastRound ? 180000 : int(rng.bounded(700));
            // Stays Forever until "ready" arrives, so the random delay counts from ready and not
            // from process start. In the last round the delay is 180 s, which leaves "idle" to end
            // the round.
            QDeadlineTimer killAt(QDeadlineTimer::Forever);
            bool ready = false;
            bool killNow = false;
            QByteArray pending;
            // Once ready, it polls every 2 ms instead of 50 so the kill lands close to the chosen
            // moment.
            while (child.state() != QProcess::NotRunning && !killNow) {
                child.waitForReadyRead(ready ? 2 : 50);
                pending += child.readAllStandardOutput();
                qsizetype nl;
                // Handles only complete lines; a partial line stays in pending until its newline
                // arrives.
                while ((nl = pending.indexOf('\n')) >= 0) {
                    const QString line = QString::fromUtf8(pending.left(nl));
                    pending.remove(0, nl + 1);
                    if (line == QLatin1String("ready")) {
                        ready = true;
                        killAt.setRemainingTime(delayMs);
                    } else if (line.startsWith(QLatin1String("record ")) && !lastRound && rng.bounded(4) == 0) {
                        // One chance in four for each record line, and never in the last round,
                        // which must reach idle.
                        killNow = true;
                        ++killsAfterEnd;
                    } else if (line == QLatin1String("idle") && lastRound) {
                        // The idle child is still killed below, so the last round ends the same
                        // way as the others.
                        idle = true;
                        killNow = true;
                    } else if (line.startsWith(QLatin1String("dialog ")) || line.startsWith(QLatin1String("error "))) {
                        // A test the user is told about by number counts as named.
                        unexpected << line;
                    }
                }
                // Checked after draining the lines, so a line-triggered kill in the same read wins
                // over the timer.
                if (ready && killAt.hasExpired())
                    killNow = true;
            }
            // If the child exited on its own, the run fails and shows its stderr; a SIGKILL is
            // only meaningful against a live process.
            QVERIFY2(child.state() != QProcess::NotRunning,
                     qPrintable(QStringLiteral("the capture path ended by itself: ")
                                + QString::fromUtf8(child.readAllStandardError())));
            ::kill(pid_t(child.processId()), SIGKILL);
            // SIGKILL cannot be caught, so the child gets no chance to finish a write before it
            // dies.
            QVERIFY(child.waitForFinished(10000));
            // The final idle round is not counted as a kill.
            if (!idle)
                ++kills;

            // Runs after every kill, so a half-stored or foreign test fails the run at the moment
            // it appears.
            const auto [stored, partial, strange] = checkStore();
            QVERIFY2(partial == 0, qPrintable(QStringLiteral("%1 partial tests after kill %2").arg(partial).arg(kills)));
            QVERIFY2(strange == 0, qPrintable(QStringLiteral("%1 unknown evaluations after kill %2").arg(strange).arg(kills)));
            if (kills % 10 == 0)
                qInfo("%d kills, %d evaluations stored", kills, stored);
            // With the default of 60 kills this allows 460 starts, so a session that never ends
            // fails instead of looping forever.
            QVERIFY2(restarts < wantKills + 400, "the session never ended");
        }
        stopSim(sim);

        const auto stored = readStore(store);
        int whole_ = 0, partial = 0;
        std::vector<int> missing;
        for (const SessionTest& t : tests) {
            const auto it = stored.find(t.number);
            if (it == stored.end())
                missing.push_back(t.number);
            else if (whole(it->second, t))
                ++whole_;
            else
                ++partial;
        }
        // A test counts as named when its number's decimal text appears anywhere in a dialog or
        // error line.
        for (const QString& line : std::as_const(unexpected))
            for (const SessionTest& t : tests)
                if (line.contains(QString::number(t.number)))
                    namedLost.insert(t.number);
        int lostUnnamed = 0;
        for (int n : missing)
            if (!namedLost.count(n))
                ++lostUnnamed;

        // lost_named is the missing count minus the unnamed ones.
        const QString figures = QStringLiteral("kills=%1 (after end of test %2) tests=%3 stored_whole=%4 "
                                               "lost_named=%5 lost_unnamed=%6 partial=%7 seed=%8")
                                    .arg(kills).arg(killsAfterEnd).arg(tests.size()).arg(whole_)
                                    .arg(missing.size() - size_t(lostUnnamed)).arg(lostUnnamed).arg(partial).arg(seed);
        qInfo().noquote() << figures;
        // Written before the assertions, so the figures survive a failing run.
        QFile report(QStringLiteral("crash_capture_sigkill.txt"));
        if (report.open(QIODevice::WriteOnly | QIODevice::Text))
            report.write(figures.toUtf8() + '\n' + unexpected.join(u'\n').toUtf8() + '\n');

        // Any dialog or error line fails the run, so a pass also means nothing was named lost.
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
        QVERIFY(kills >= 50);
        QCOMPARE(partial, 0);
        QCOMPARE(lostUnnamed, 0);
        // Whole plus missing equal to the total means nothing was partial. The next check then
        // requires that nothing is missing either.
        QCOMPARE(whole_ + int(missing.size()), int(tests.size()));
        QCOMPARE(whole_, int(tests.size()));
    }
};

QTEST_GUILESS_MAIN(CrashTests)
#include "tst_crash.moc"
