// The capture service failing under plix's capture path (capture_child,
// with its store and journal): killed in the middle of a test and started
// again, dead with messages still in the ring, and a ring filled to its
// 16384 slots before plix takes anything. Every message the service wrote
// is taken, every complete test is stored whole once, a cut test is never
// stored half, and the service's state is told right.
#include "ChildStore.h"
#include "HelperPath.h"
#include "CaptureTestNames.h"
#include "SessionStore.h"
#include "SimProcess.h"
#include "TestHome.h"
#include "CaptureLayout.h"
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QtEndian>
#include <signal.h>

using namespace zarnel;
using namespace zarnel::test;

namespace {

const QString kSim = helperPath(CAPTURE_SIM);
const QString kChild = helperPath(CAPTURE_CHILD);

// capture_child as a process, its output lines kept in order.
class Child {
public:
    Child(const QString& folder, const QByteArray& suffix)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(kChild, QStringList{folder, QString::fromLatin1(suffix)} + databaseArguments());
    }
    ~Child()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    // Waits until a line equal to want has come at index from or later.
    bool waitFor(const QString& want, int ms = 120000, qsizetype from = 0)
    {
        return waitUntil([&] { return lines.indexOf(want, from) >= 0; }, ms);
    }
    bool waitAfter(const QString& after, const QString& want, int ms = 120000)
    {
        return waitUntil([&] {
            const qsizetype i = lines.indexOf(after);
            return i >= 0 && lines.indexOf(want, i + 1) >= 0;
        }, ms);
    }
    // Waits until the last line starting with prefix is want.
    bool waitForLast(const QString& prefix, const QString& want, int ms = 120000)
    {
        return waitUntil([&] {
            const QStringList l = linesStartingWith(prefix);
            return !l.isEmpty() && l.last() == want;
        }, ms);
    }

    void signal(int sig) { ::kill(pid_t(process_.processId()), sig); }

    void kill()
    {
        process_.kill();
        process_.waitForFinished(10000);
        read();
    }

    QStringList linesStartingWith(const QString& prefix) const
    {
        QStringList out;
        for (const QString& l : lines)
            if (l.startsWith(prefix))
                out << l;
        return out;
    }

    QStringList lines;

private:
    template <typename Done>
    bool waitUntil(Done done, int ms)
    {
        QDeadlineTimer deadline(ms);
        for (;;) {
            read();
            if (done())
                return true;
            if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
                return false;
            process_.waitForReadyRead(50);
        }
    }

    void read()
    {
        pending_ += process_.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending_.indexOf('\n')) >= 0) {
            lines << QString::fromUtf8(pending_.left(nl));
            pending_.remove(0, nl + 1);
        }
    }

    QProcess process_;
    QByteArray pending_;
};

std::vector<SessionTest> smallTests(int first, int count, int sensors = 20)
{
    std::vector<SessionTest> tests;
    for (int i = 0; i < count; ++i) {
        SessionTest t;
        t.number = first + i;
        t.sensors = sensors;
        t.splitMs = 1000 + 10 * i;
        t.reactionMs = 150;
        t.metres = 10;
        tests.push_back(t);
    }
    return tests;
}

QStringList recordLines(const std::vector<SessionTest>& tests)
{
    QStringList out;
    for (const SessionTest& t : tests)
        out << QStringLiteral("record %1").arg(t.number);
    return out;
}

// Messages capture-sim writes for a session, from its dry run.
int messageCount(const QString& session)
{
    QProcess dry;
    dry.start(kSim, {QStringLiteral("--dry-run"), session});
    if (!dry.waitForFinished(60000) || dry.exitCode() != 0)
        return -1;
    return int(dry.readAllStandardOutput().count('\n'));
}

// The ring's header as the service left it, read from the block's file.
int ringCount(const CaptureNames& names)
{
    QFile f(QString::fromLocal8Bit(names.memoryFile()));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray h = f.read(4);
    if (h.size() < 4)
        return -1;
    return qFromLittleEndian<qint32>(h.constData());
}

bool simSays(QProcess& sim, QByteArray& out, const char* text, int ms = 120000)
{
    QDeadlineTimer deadline(ms);
    while (!out.contains(text)) {
        if (deadline.hasExpired())
            return false;
        sim.waitForReadyRead(50);
        out += sim.readAllStandardOutput();
    }
    return true;
}

QString missingOrTorn(const QString& store, const std::vector<SessionTest>& tests)
{
    const auto stored = readStore(store);
    QStringList problems;
    for (const SessionTest& t : tests) {
        const auto it = stored.find(t.number);
        if (it == stored.end())
            problems << QStringLiteral("%1 missing").arg(t.number);
        else if (!whole(it->second, t))
            problems << QStringLiteral("%1 torn").arg(t.number);
    }
    return problems.join(u", ");
}

void unlinkNames(const QByteArray& suffix)
{
    const CaptureNames names = captureNames(suffix);
    QFile::remove(QString::fromLocal8Bit(names.memoryFile()));
    QFile::remove(QString::fromLocal8Bit(names.mutexFile()));
}

} // namespace

class ServiceFaultTests : public QObject {
    Q_OBJECT

    enum Restart { AfterNamed, AtOnce, WhilePlixStopped };

private slots:
    void serviceKilledMidTestAndStartedAgain_data()
    {
        QTest::addColumn<int>("restart");
        QTest::newRow("restarted after plix named the cut test") << int(AfterNamed);
        QTest::newRow("restarted at once") << int(AtOnce);
        QTest::newRow("died and restarted while plix took nothing") << int(WhilePlixStopped);
    }

    void serviceKilledMidTestAndStartedAgain()
    {
        QFETCH(int, restart);
        TestHome home;
        const QByteArray suffix = privateSuffix();
        // Test 3004 takes 76 messages, about two seconds at this pace: it is
        // the one the kill cuts, unless plix is stopped and the service
        // writes it all before it dies.
        std::vector<SessionTest> first = smallTests(3001, 6);
        first[3].sensors = 3000;
        QVERIFY(writeSession(home.file(QStringLiteral("a.session")), first));
        const std::vector<SessionTest> second = smallTests(3101, 3);
        QVERIFY(writeSession(home.file(QStringLiteral("b.session")), second));

        QProcess simA;
        QByteArray outA;
        QVERIFY(startSim(simA, kSim, suffix, {QStringLiteral("--pace"), QStringLiteral("30"),
                                              home.file(QStringLiteral("a.session"))}, &outA));
        Child child(home.path(), suffix);
        QVERIFY(child.waitFor(QStringLiteral("ready")));
        QVERIFY(child.waitFor(QStringLiteral("service running")));
        QVERIFY(child.waitFor(QStringLiteral("processing 3004")));
        if (restart == WhilePlixStopped) {
            // plix takes nothing (busy, or a dialog open) while the service
            // writes the rest of the session and dies.
            child.signal(SIGSTOP);
            QVERIFY(simSays(simA, outA, "session written"));
        }
        ::kill(pid_t(simA.processId()), SIGKILL);
        QVERIFY(simA.waitForFinished(10000));

        if (restart == AfterNamed) {
            QVERIFY(child.waitFor(QStringLiteral("error O serviço de captura parou durante o teste 3004: o teste "
                                                 "ficou incompleto e não foi gravado.")));
            QVERIFY(child.waitFor(QStringLiteral("service gone")));
        }
        QProcess simB;
        QByteArray outB;
        QVERIFY(startSim(simB, kSim, suffix, {home.file(QStringLiteral("b.session"))}, &outB));
        if (restart == WhilePlixStopped) {
            QVERIFY(simSays(simB, outB, "unread messages of a stopped service kept", 10000));
            child.signal(SIGCONT);
        }
        QVERIFY(child.waitAfter(QStringLiteral("record 3103"), QStringLiteral("idle")));
        // Told as it is now, whether or not the gap was long enough to see.
        QVERIFY(child.waitForLast(QStringLiteral("service "), QStringLiteral("service running")));

        std::vector<SessionTest> stored = {first[0], first[1], first[2]};
        if (restart == WhilePlixStopped)
            stored.insert(stored.end(), first.begin() + 3, first.end());
        stored.insert(stored.end(), second.begin(), second.end());
        QCOMPARE(child.linesStartingWith(QStringLiteral("record ")), recordLines(stored));
        const QStringList errors = child.linesStartingWith(QStringLiteral("error "));
        if (restart == AfterNamed)
            QVERIFY2(errors.size() == 1, qPrintable(errors.join(u'\n')));
        else if (restart == AtOnce)
            QVERIFY2(errors.isEmpty() || (errors.size() == 1 && errors[0].contains(QStringLiteral("teste 3004"))),
                     qPrintable(errors.join(u'\n')));
        else
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QVERIFY(child.linesStartingWith(QStringLiteral("dialog ")).isEmpty());
        const QString store = home.file(QStringLiteral("zarnel.db"));
        QCOMPARE(int(readStore(store).size()), int(stored.size()));
        QCOMPARE(missingOrTorn(store, stored), QString());
        child.kill();
        stopSim(simB);
    }

    // A service that dies leaves its tests unread: plix's next start finds
    // no service, stores them all, and captures nothing more. A service
    // started after that is found running at the start after.
    void deadServiceThenNextStarts()
    {
        TestHome home;
        const QByteArray suffix = privateSuffix();
        const std::vector<SessionTest> left = smallTests(3201, 5);
        QVERIFY(writeSession(home.file(QStringLiteral("left.session")), left));
        const std::vector<SessionTest> later = smallTests(3301, 2);
        QVERIFY(writeSession(home.file(QStringLiteral("later.session")), later));

        QProcess simA;
        QByteArray out;
        QVERIFY(startSim(simA, kSim, suffix, {home.file(QStringLiteral("left.session"))}, &out));
        QVERIFY(simSays(simA, out, "session written"));
        ::kill(pid_t(simA.processId()), SIGKILL);
        QVERIFY(simA.waitForFinished(10000));
        QVERIFY(ringCount(captureNames(suffix)) > 0);

        {
            Child child(home.path(), suffix);
            QVERIFY(child.waitFor(QStringLiteral("service gone")));
            QVERIFY(child.waitAfter(QStringLiteral("record 3205"), QStringLiteral("idle")));
            QCOMPARE(child.linesStartingWith(QStringLiteral("record ")), recordLines(left));
            QVERIFY(!child.lines.contains(QStringLiteral("service running")));

            // Started during this run: its tests wait for the next start.
            QProcess simB;
            QByteArray outB;
            QVERIFY(startSim(simB, kSim, suffix, {home.file(QStringLiteral("later.session"))}, &outB));
            QVERIFY(simSays(simB, outB, "session written"));
            QCOMPARE(ringCount(captureNames(suffix)), messageCount(home.file(QStringLiteral("later.session"))));
            child.kill();
            QCOMPARE(child.linesStartingWith(QStringLiteral("record ")), recordLines(left));

            Child next(home.path(), suffix);
            QVERIFY(next.waitFor(QStringLiteral("service running")));
            QVERIFY(next.waitAfter(QStringLiteral("record 3302"), QStringLiteral("idle")));
            QCOMPARE(next.linesStartingWith(QStringLiteral("record ")), recordLines(later));
            QVERIFY(next.linesStartingWith(QStringLiteral("error ")).isEmpty());
            next.kill();
            stopSim(simB);
        }
        std::vector<SessionTest> all = left;
        all.insert(all.end(), later.begin(), later.end());
        QCOMPARE(missingOrTorn(home.file(QStringLiteral("zarnel.db")), all), QString());
        unlinkNames(suffix);
    }

    // More messages than the ring holds arrive before plix takes any: the
    // service waits at 16384, and every test comes through in order.
    void fullRingIsDrainedInOrder()
    {
        TestHome home;
        const QByteArray suffix = privateSuffix();
        // 63 messages a test (one record each): 17010 in all.
        std::vector<SessionTest> tests = smallTests(4001, 270, 60);
        for (SessionTest& t : tests)
            t.perMessage = 1;
        QVERIFY(writeSession(home.file(QStringLiteral("full.session")), tests));
        QVERIFY(messageCount(home.file(QStringLiteral("full.session"))) > kSlotCount);

        QProcess sim;
        QByteArray out;
        QVERIFY(startSim(sim, kSim, suffix, {home.file(QStringLiteral("full.session"))}, &out));
        QTRY_COMPARE_WITH_TIMEOUT(ringCount(captureNames(suffix)), kSlotCount, 120000);
        out += sim.readAllStandardOutput();
        QVERIFY(!out.contains("session written"));

        Child child(home.path(), suffix);
        QVERIFY(child.waitFor(QStringLiteral("service running")));
        QVERIFY(child.waitAfter(QStringLiteral("record 4270"), QStringLiteral("idle"), 600000));
        QVERIFY(simSays(sim, out, "session written", 10000));
        QCOMPARE(child.linesStartingWith(QStringLiteral("record ")), recordLines(tests));
        QVERIFY(child.linesStartingWith(QStringLiteral("error ")).isEmpty());
        QVERIFY(child.linesStartingWith(QStringLiteral("dialog ")).isEmpty());
        QCOMPARE(missingOrTorn(home.file(QStringLiteral("zarnel.db")), tests), QString());
        child.kill();
        stopSim(sim);
    }
};

QTEST_GUILESS_MAIN(ServiceFaultTests)
#include "tst_service_faults.moc"
