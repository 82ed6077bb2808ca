// plix's capture path killed with SIGKILL again and again while the capture
// service delivers tests: at random moments and right after an end of test.
// After every kill the store holds only whole tests, each at most once; at
// the end every test of the session is stored whole exactly once or was
// named to the user as lost.
#include "CaptureTestNames.h"
#include "SimProcess.h"
#include "TestHome.h"
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTextStream>
#include <map>
#include <set>
#include <signal.h>

using namespace zarnel::test;

namespace {

struct SessionTest {
    int number = 0;
    int sensors = 0;   // splits; sensor 0 carries the reaction time
    int splitMs = 0;   // every split of the test
    int reactionMs = 0;
    int metres = 0;
};

struct StoredTest {
    int rows = 0;
    qint64 msSum = 0;
    int zeroRows = 0;
    bool hasReaction = false;
};

// Tests of 1 to 3000 splits, most of them short, sent in data messages of up
// to 40 records; sensor numbers take two bytes (protocol 8).
std::vector<SessionTest> writeSession(const QString& path, quint32 seed, int count)
{
    QRandomGenerator rng(seed);
    std::vector<SessionTest> tests;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return tests;
    QTextStream out(&f);
    for (int i = 0; i < count; ++i) {
        SessionTest t;
        t.number = 2001 + i;
        const int kind = rng.bounded(10);
        t.sensors = kind == 0 ? 1000 + rng.bounded(2001) : kind < 4 ? 41 + rng.bounded(200) : 1 + rng.bounded(40);
        t.splitMs = 900 + rng.bounded(2000);
        t.reactionMs = 120 + rng.bounded(100);
        t.metres = 5 + rng.bounded(20);
        out << "new\n"
            << "test " << t.number << " date=13/12/2026 protocol=8 group=1 athlete=" << (1 + i % 7)
            << " intervals=" << (1 + rng.bounded(10)) << "\n"
            << "data\nsensor 0 0 " << t.reactionMs << "\n"
            << "series 1 " << t.sensors << ' ' << t.metres << ' ' << t.splitMs << " per=40\n"
            << "end\n";
        tests.push_back(t);
    }
    return tests;
}

std::map<int, StoredTest> readStore(const QString& file)
{
    std::map<int, StoredTest> stored;
    const QString conn = QStringLiteral("crash-check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=30000"));
        if (db.open()) {
            QSqlQuery q(db);
            // One read transaction: the two tables as of one moment.
            q.exec(QStringLiteral("BEGIN"));
            q.exec(QStringLiteral("SELECT Avaliacao FROM maval"));
            while (q.next())
                stored[q.value(0).toInt()];
            q.exec(QStringLiteral("SELECT Avaliacao, Sequencia, Milisegundos FROM saval"));
            while (q.next()) {
                StoredTest& s = stored[q.value(0).toInt()];
                if (q.value(1).toInt() == 0) {
                    s.hasReaction = true;
                    continue;
                }
                ++s.rows;
                s.msSum += q.value(2).toLongLong();
                if (q.value(2).toInt() == 0)
                    ++s.zeroRows;
            }
            q.exec(QStringLiteral("COMMIT"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return stored;
}

bool whole(const StoredTest& s, const SessionTest& t)
{
    return s.hasReaction && s.rows == t.sensors && s.zeroRows == 0 && s.msSum == qint64(t.sensors) * t.splitMs;
}

} // namespace

class CrashTests : public QObject {
    Q_OBJECT

private slots:
    void killedAgainAndAgainLosesNoTest()
    {
        const quint32 seed = qEnvironmentVariableIsSet("CRASH_SEED") ? quint32(qEnvironmentVariableIntValue("CRASH_SEED"))
                                                                    : 20261213u;
        const int wantKills = qEnvironmentVariableIsSet("CRASH_KILLS") ? qEnvironmentVariableIntValue("CRASH_KILLS") : 60;
        QRandomGenerator rng(seed ^ 0x5eedu);
        TestHome home;
        const std::vector<SessionTest> tests = writeSession(home.file(QStringLiteral("crash.session")), seed, 100);
        QCOMPARE(int(tests.size()), 100);
        std::map<int, const SessionTest*> byNumber;
        for (const SessionTest& t : tests)
            byNumber[t.number] = &t;

        const QByteArray suffix = privateSuffix();
        QProcess sim;
        QVERIFY(startSim(sim, QStringLiteral(CAPTURE_SIM), suffix,
                         {QStringLiteral("--pace"), QStringLiteral("30"), home.file(QStringLiteral("crash.session"))}));

        const QString store = home.file(QStringLiteral("zarnel.db"));
        int kills = 0, killsAfterEnd = 0, restarts = 0;
        std::set<int> namedLost;
        QStringList unexpected;
        bool idle = false;
        QByteArray simOut;
        auto sessionWritten = [&] {
            sim.waitForReadyRead(0);
            simOut += sim.readAllStandardOutput();
            return simOut.contains("session written");
        };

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
            child.start(QStringLiteral(CAPTURE_CHILD), {home.path(), QString::fromLatin1(suffix)});
            QVERIFY2(child.waitForStarted(10000), "the capture path did not start");
            ++restarts;
            const bool lastRound = kills >= wantKills && sessionWritten();
            // Random moment: up to 0.7 s after the replay; or right after
            // an end of test, one in four.
            const int delayMs = lastRound ? 180000 : int(rng.bounded(700));
            QDeadlineTimer killAt(QDeadlineTimer::Forever);
            bool ready = false;
            bool killNow = false;
            QByteArray pending;
            while (child.state() != QProcess::NotRunning && !killNow) {
                child.waitForReadyRead(ready ? 2 : 50);
                pending += child.readAllStandardOutput();
                qsizetype nl;
                while ((nl = pending.indexOf('\n')) >= 0) {
                    const QString line = QString::fromUtf8(pending.left(nl));
                    pending.remove(0, nl + 1);
                    if (line == QLatin1String("ready")) {
                        ready = true;
                        killAt.setRemainingTime(delayMs);
                    } else if (line.startsWith(QLatin1String("record ")) && !lastRound && rng.bounded(4) == 0) {
                        killNow = true;
                        ++killsAfterEnd;
                    } else if (line == QLatin1String("idle") && lastRound) {
                        idle = true;
                        killNow = true;
                    } else if (line.startsWith(QLatin1String("dialog ")) || line.startsWith(QLatin1String("error "))) {
                        // A test the user is told about by number counts as named.
                        unexpected << line;
                    }
                }
                if (ready && killAt.hasExpired())
                    killNow = true;
            }
            QVERIFY2(child.state() != QProcess::NotRunning,
                     qPrintable(QStringLiteral("the capture path ended by itself: ")
                                + QString::fromUtf8(child.readAllStandardError())));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
            if (!idle)
                ++kills;

            const auto [stored, partial, strange] = checkStore();
            QVERIFY2(partial == 0, qPrintable(QStringLiteral("%1 partial tests after kill %2").arg(partial).arg(kills)));
            QVERIFY2(strange == 0, qPrintable(QStringLiteral("%1 unknown evaluations after kill %2").arg(strange).arg(kills)));
            if (kills % 10 == 0)
                qInfo("%d kills, %d evaluations stored", kills, stored);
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
        for (const QString& line : std::as_const(unexpected))
            for (const SessionTest& t : tests)
                if (line.contains(QString::number(t.number)))
                    namedLost.insert(t.number);
        int lostUnnamed = 0;
        for (int n : missing)
            if (!namedLost.count(n))
                ++lostUnnamed;

        const QString figures = QStringLiteral("kills=%1 (after end of test %2) tests=%3 stored_whole=%4 "
                                               "lost_named=%5 lost_unnamed=%6 partial=%7 seed=%8")
                                    .arg(kills).arg(killsAfterEnd).arg(tests.size()).arg(whole_)
                                    .arg(missing.size() - size_t(lostUnnamed)).arg(lostUnnamed).arg(partial).arg(seed);
        qInfo().noquote() << figures;
        QFile report(QStringLiteral("crash_capture_sigkill.txt"));
        if (report.open(QIODevice::WriteOnly | QIODevice::Text))
            report.write(figures.toUtf8() + '\n' + unexpected.join(u'\n').toUtf8() + '\n');

        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
        QVERIFY(kills >= 50);
        QCOMPARE(partial, 0);
        QCOMPARE(lostUnnamed, 0);
        QCOMPARE(whole_ + int(missing.size()), int(tests.size()));
        QCOMPARE(whole_, int(tests.size()));
    }
};

QTEST_GUILESS_MAIN(CrashTests)
#include "tst_crash.moc"
