// A lab's stations on one database server: capture stations (plix's
// capture path, each with its own capture service, data folder and journal)
// recording while print and plixaval read; the server restarted and stopped
// while tests arrive; a station killed in the middle of a recording. Every
// test ends up stored whole exactly once, and the server never holds half
// an evaluation.
#include "ChildStore.h"
#include "ExportFiles.h"
#include "HelperPath.h"
#include "SessionStore.h"
#include "SimProcess.h"
#include "TestStore.h"
#include "CaptureTestNames.h"
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <signal.h>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// What a station says of the server, with its address and port: gone with
// a test kept, and back with that test stored.
QString unreachableNotice(int test)
{
    // Must match a station's line exactly, since serverRestartedAndStoppedDuringCapture compares
    // told lines to it by equality; it is built from the server's socket folder and the test
    // number.
    return QStringLiteral("notice O servidor de dados %1:5432 não responde; o teste %2 ficou guardado nesta estação e "
                          "será gravado quando a conexão voltar.").arg(serverSocketFolder()).arg(test);
}
// The second of the only two line forms that test accepts from a station.
QString backNotice(int test)
{
    return QStringLiteral("notice O servidor de dados %1:5432 voltou a responder; o teste %2, que ficou guardado nesta "
                          "estação, foi gravado.").arg(serverSocketFolder()).arg(test);
}

// One evaluation as the server holds it, with what its splits add up to.
struct OnServer {
    int athlete = 0;
    int splits = 0;
    qint64 msSum = 0;     // splits only
    qint64 metres = 0;    // splits only
    // Unlike msSum, this includes the sequence-0 reaction row, so faults compares it with
    // tempoTotal.
    qint64 allMs = 0;     // with the reaction row
    int reactions = 0;
    // A null total is read as 0, so an evaluation whose splits add up to more than 0 but whose
    // totals are unset shows as a totals mismatch.
    qint64 tempoTotal = 0;
    qint64 distanciaTotal = 0;
};

// Keyed by avaliacao. When connecting or the main query fails, error is set and evaluations may be
// empty; faults reports the error either way.
struct ServerState {
    std::map<int, OnServer> evaluations;
    int orphanSplits = 0; // splits of no evaluation
    QString error;
};

// The server's evaluations as of one moment, read as another station would.
ServerState readServer(const QString& database)
{
    ServerState s;
    // One fixed connection name, so only one read may be open at a time; it is removed again
    // before the function returns.
    const QString conn = QStringLiteral("stations-check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        // libpq takes a host that is a path as the folder of a Unix socket.
        db.setHostName(serverSocketFolder());
        db.setUserName(QStringLiteral("zarnel_admin"));
        db.setDatabaseName(database);
        if (!db.open()) {
            s.error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // With one read-only snapshot, the orphan count and the evaluations describe the same
            // moment even while stations commit.
            q.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
            // One row per maval. The LEFT JOIN keeps an evaluation with no saval rows, reading 0
            // splits and 0 sums. Sequence 0 is the reaction row and higher ones are splits. For
            // example, a reaction of 150 ms and three splits of 1000 ms and 10 m give splits 3,
            // msSum 3000, metres 30, allMs 3150 and reactions 1.
            if (!q.exec(QStringLiteral(
                    "SELECT m.avaliacao, m.avaliadon, coalesce(m.tempototal, 0), coalesce(m.distanciatotal, 0),"
                    " count(s.sequencia) FILTER (WHERE s.sequencia > 0),"
                    " coalesce(sum(s.milisegundos) FILTER (WHERE s.sequencia > 0), 0),"
                    " coalesce(sum(s.metros) FILTER (WHERE s.sequencia > 0), 0),"
                    " coalesce(sum(s.milisegundos), 0),"
                    " count(s.sequencia) FILTER (WHERE s.sequencia = 0)"
                    " FROM maval m LEFT JOIN saval s ON s.avaliacao = m.avaliacao GROUP BY m.avaliacao"))) {
                // The error is kept, and the loop below then finds no rows.
                s.error = q.lastError().text();
            }
            while (q.next()) {
                // operator[] creates the entry for each avaliacao the query returns.
                OnServer& e = s.evaluations[q.value(0).toInt()];
                e.athlete = q.value(1).toInt();
                e.tempoTotal = q.value(2).toLongLong();
                e.distanciaTotal = q.value(3).toLongLong();
                e.splits = q.value(4).toInt();
                e.msSum = q.value(5).toLongLong();
                e.metres = q.value(6).toLongLong();
                e.allMs = q.value(7).toLongLong();
                e.reactions = q.value(8).toInt();
            }
            // Counts saval rows whose avaliacao has no maval row.
            if (q.exec(QStringLiteral("SELECT count(*) FROM saval s WHERE NOT EXISTS "
                                      "(SELECT 1 FROM maval m WHERE m.avaliacao = s.avaliacao)"))
                && q.next())
                s.orphanSplits = q.value(0).toInt();
            q.exec(QStringLiteral("COMMIT"));
        }
        db.close();
    }
    // Called only after the scope above has ended, because db must no longer refer to the
    // connection when it is removed.
    QSqlDatabase::removeDatabase(conn);
    return s;
}

// The tests a session delivers, by number, with the athlete writeSession gives each.
struct Expected {
    SessionTest test;
    int athlete = 0;
};
using ExpectedTests = std::map<int, Expected>;

// Gives test i of a session athlete 1 + i % 7 by its position, cycling through athletes 1 to 7;
// the ninth test (i = 8) gets athlete 2. A number seen again overwrites the earlier entry.
void expect(ExpectedTests& all, const std::vector<SessionTest>& session)
{
    int i = 0;
    for (const SessionTest& t : session)
        all[t.number] = {t, 1 + i++ % 7};
}

// Requires exactly one reaction row and sensors splits whose sums equal sensors times splitMs and
// sensors times metres, so each split of a test is expected to carry the same values. For sensors
// 10, splitMs 1000 and metres 10 it needs 10 splits, 10000 ms and 100 m. Reaction time is checked
// only through allMs against tempoTotal.
bool whole(const OnServer& e, const Expected& x)
{
    const SessionTest& t = x.test;
    return e.athlete == x.athlete && e.reactions == 1 && e.splits == t.sensors
        && e.msSum == qint64(t.sensors) * t.splitMs && e.metres == qint64(t.sensors) * t.metres;
}

// What is wrong with the server's evaluations: one that is not a test of
// the sessions, one stored in part, aggregates that are not its splits',
// splits of no evaluation. Empty when nothing is.
QString faults(const ServerState& s, const ExpectedTests& expected)
{
    QStringList out;
    if (!s.error.isEmpty())
        out << QStringLiteral("server read failed: ") + s.error;
    // Each evaluation can add up to two lines: one for membership or wholeness and one for totals.
    for (const auto& [number, e] : s.evaluations) {
        const auto it = expected.find(number);
        if (it == expected.end())
            out << QStringLiteral("evaluation %1 is no test of the sessions").arg(number);
        else if (!whole(e, it->second))
            out << QStringLiteral("evaluation %1 is not whole (%2 of %3 splits)").arg(number).arg(e.splits).arg(it->second.test.sensors);
        // Applies to unexpected evaluations too. tempoTotal is compared with allMs, which includes
        // the reaction, while distanciaTotal is compared with split metres only.
        if (e.tempoTotal != e.allMs || e.distanciaTotal != e.metres)
            out << QStringLiteral("evaluation %1: totals %2 ms %3 m, its splits %4 ms %5 m")
                       .arg(number).arg(e.tempoTotal).arg(e.distanciaTotal).arg(e.allMs).arg(e.metres);
    }
    if (s.orphanSplits)
        out << QStringLiteral("%1 splits of no evaluation").arg(s.orphanSplits);
    return out.join(u'\n');
}

// Counts expected tests that are on the server and whole. A missing or partial test adds 0, and
// evaluations outside expected are ignored, so callers compare evaluations.size() separately.
int storedOf(const ServerState& s, const ExpectedTests& expected)
{
    int n = 0;
    for (const auto& [number, x] : expected) {
        const auto it = s.evaluations.find(number);
        // The bool adds 1 or 0.
        n += it != s.evaluations.end() && whole(it->second, x);
    }
    return n;
}

// A program of the suite as a process: its output lines, and the ones that
// reached a user ("dialog ...", "error ...").
class Proc {
public:
    explicit Proc(QString name) : name(std::move(name)) {}
    // Kills a process still running when the Proc goes away.
    ~Proc() { stop(); }

    // Standard error is forwarded, so only standard output is parsed. pending, activity and sees
    // are reset here, but lines, taken and told are kept across starts.
    void start(const QString& program, const QStringList& args, const QString& home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARNEL_HOME"), home);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        pending.clear();
        activity.clear();
        sees = -1;
        process.start(program, args);
    }
    void stop()
    {
        // Kills the process and waits up to 10 s for it to finish.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    // Sends SIGKILL straight to the process id, then pumps to collect what it wrote before it
    // died.
    void sigkill()
    {
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(10000);
        pump();
    }
    void send(const QString& line) { process.write(line.toUtf8() + '\n'); }
    // pending keeps a line that has not ended yet for the next call, so only complete lines are
    // handled.
    void pump()
    {
        pending += process.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
            // told gathers every dialog, error and notice line; the tests require it to be empty
            // or to hold only the expected notices.
            if (line.startsWith(QLatin1String("dialog ")) || line.startsWith(QLatin1String("error "))
                || line.startsWith(QLatin1String("notice ")))
                told << line;
            if (line.startsWith(QLatin1String("sees ")))
                sees = line.mid(5).toInt();
            if (line == QLatin1String("idle") || line.startsWith(QLatin1String("record "))
                || line.startsWith(QLatin1String("processing ")))
                activity = line;
            // Every line is kept in lines so take can find it later.
            lines << line;
        }
    }
    // Takes the first line starting with prefix that arrived, if any.
    std::optional<QString> take(const QString& prefix)
    {
        // Scans from taken and moves it past the match, so lines before the match are never
        // offered again. The returned text is what follows the prefix.
        for (qsizetype i = taken; i < lines.size(); ++i)
            if (lines[i].startsWith(prefix)) {
                taken = i + 1;
                return lines[i].mid(prefix.size());
            }
        return std::nullopt;
    }
    bool running() const { return process.state() != QProcess::NotRunning; }

    QString name;
    QProcess process;
    QByteArray pending;
    QStringList lines;
    // The index of the first line take has not yet passed.
    qsizetype taken = 0;
    QStringList told;
    // Set to -1 by start until a "sees" line arrives.
    int sees = -1;
    QString activity; // the last of "idle", "record N", "processing N"
};

// A capture station: its own data folder (journal), capture service and session.
struct Station {
    // privateSuffix gives each station its own suffix, which is passed to both its capture service
    // and its capture child.
    explicit Station(int n) : proc(QStringLiteral("estação %1").arg(n)), suffix(privateSuffix()) {}
    ~Station()
    {
        proc.stop();
        stopSim(sim);
    }
    // Writes the session file into the station's own folder and starts the capture simulator with
    // pacing paceMs; false if either step fails.
    bool startService(const std::vector<SessionTest>& tests, int paceMs)
    {
        const QString session = folder.filePath(QStringLiteral("sessao.txt"));
        return writeSession(session, tests)
            && startSim(sim, helperPath(CAPTURE_SIM), suffix,
                        {QStringLiteral("--pace"), QString::number(paceMs), session});
    }
    // The station's folder is both the first argument and ZARNEL_HOME, so each station has its own
    // data and journal.
    void startCapture()
    {
        proc.start(helperPath(CAPTURE_CHILD),
                   QStringList{folder.path(), QString::fromLatin1(suffix), QStringLiteral("watch")} + databaseArguments(),
                   folder.path());
    }
    QTemporaryDir folder;
    Proc proc;
    QByteArray suffix;
    QProcess sim;
};

// Waits for a line of p starting with prefix, pumping the others meanwhile.
std::optional<QString> waitLine(Proc& p, const QString& prefix, const std::vector<Proc*>& all, int ms = 120000)
{
    // Each pass waits up to 2 ms on each process and pumps it, so no other process's output piles
    // up while p is awaited. A process that has finished ends the wait before the deadline.
    for (QDeadlineTimer deadline(ms); !deadline.hasExpired();) {
        for (Proc* o : all) {
            o->process.waitForReadyRead(2);
            o->pump();
        }
        if (auto line = p.take(prefix))
            return line;
        if (!p.running())
            return p.take(prefix);
    }
    // Returns nothing after ms milliseconds, 120 s by default.
    return std::nullopt;
}

// Test i has 10 + (7i mod 30) sensors, so 10 to 39. For i = 5 that is 15 sensors of 1065 ms each,
// a reaction of 155 ms and 10 m per split.
std::vector<SessionTest> steadyTests(int first, int count)
{
    std::vector<SessionTest> tests;
    for (int i = 0; i < count; ++i) {
        SessionTest t;
        t.number = first + i;
        t.sensors = 10 + (i * 7) % 30;
        t.splitMs = 1000 + 13 * i;
        t.reactionMs = 150 + i;
        t.metres = 10;
        tests.push_back(t);
    }
    return tests;
}

} // namespace

class StationsTests : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestStore> fx;

    // The server's database with the athletes the sessions name.
    void newDatabase()
    {
        // Adds athletes 1 to 7, the same range expect assigns.
        fx = std::make_unique<TestStore>();
        for (int a = 1; a <= 7; ++a)
            fx->addAthlete(a, QStringLiteral("ATLETA %1").arg(a), QDate(2000, 1, a));
        // After the athletes are added, fx->db is dropped; afterwards only fx->home is used,
        // through database().
        fx->db.reset();
    }
    QString database() const { return fx->home.database()->name(); }

private slots:
    void init()
    {
        if (!serverRun())
            QSKIP("needs the test server (ctest -L postgres)");
        newDatabase();
    }
    void cleanup() { fx.reset(); }

    void threeStationsRecordWhileTheOfficeReads()
    {
        constexpr int kStations = 3;
        constexpr int kPerStation = 12;
        constexpr int kMinRounds = 4;
        ExpectedTests expected;
        std::vector<std::unique_ptr<Station>> stations;
        std::vector<Proc*> all;
        for (int s = 0; s < kStations; ++s) {
            stations.push_back(std::make_unique<Station>(s + 1));
            const std::vector<SessionTest> tests = randomTests(20261214u + quint32(s), kPerStation, 1001 + 1000 * s);
            expect(expected, tests);
            // A pace of 20 ms for each station's simulator.
            QVERIFY(stations.back()->startService(tests, 20));
            all.push_back(&stations.back()->proc);
        }
        // print and plixaval share one home folder, apart from the stations.
        QTemporaryDir office;
        Proc print(QStringLiteral("print")), viewer(QStringLiteral("plixaval"));
        all.push_back(&print);
        all.push_back(&viewer);
        for (auto& s : stations)
            s->startCapture();
        print.start(helperPath(PRINT_CHILD), databaseArguments(), office.path());
        viewer.start(helperPath(VIEWER_CHILD), databaseArguments(), office.path());
        for (Proc* p : all)
            QVERIFY2(waitLine(*p, QStringLiteral("ready"), all), qPrintable(p->name + QStringLiteral(" did not start")));

        // The office reads round after round while the stations record.
        QString problem;
        int rounds = 0;
        bool finalRound = false;
        // Runs at most 399 rounds. If finalRound has not been set by then, the QVERIFY after the
        // loop fails.
        for (int r = 1; r < 400 && problem.isEmpty(); ++r) {
            // Read before the office is asked, so every evaluation in this snapshot must appear in
            // plixaval and in print's export.
            const ServerState before = readServer(database());
            problem = faults(before, expected);
            const bool done = storedOf(before, expected) == int(expected.size());
            if (finalRound)
                break;
            // Once all tests are stored and more than kMinRounds rounds have run, this round runs
            // and the next one only re-reads and checks the server. Example: if everything is
            // stored at r = 5, round 5 runs, and r = 6 reads the server, checks it and breaks.
            finalRound = done && r > kMinRounds;
            // The athlete looked at cycles through 1 to 7.
            const int athlete = 1 + r % 7;
            const QString exportFile = office.filePath(QStringLiteral("rodada%1.sdf").arg(r));
            const QString listFile = office.filePath(QStringLiteral("lista%1.sdf").arg(r));
            print.send(QStringLiteral("round %1 %2").arg(exportFile, listFile));
            viewer.send(QStringLiteral("look %1").arg(athlete));
            // Both commands are already sent, so print and plixaval work at the same time; only
            // the collection of answers is ordered.
            const auto sees = waitLine(viewer, QStringLiteral("sees "), all);
            const auto exported = waitLine(print, QStringLiteral("exported "), all);
            if (!sees || !exported) {
                problem = QStringLiteral("round %1: no answer from the office").arg(r);
                break;
            }
            ++rounds;
            std::set<int> shown;
            // After the prefix, the line reads "ATHLETE N,N,..."; the second section is the list
            // of evaluations shown.
            for (const QString& n : sees->section(u' ', 1).split(u',', Qt::SkipEmptyParts))
                shown.insert(n.toInt());
            const auto rows = readExport(exportFile, problem);
            for (const auto& [number, e] : before.evaluations) {
                if (e.athlete == athlete && !shown.count(number))
                    problem = QStringLiteral("round %1: plixaval does not show evaluation %2").arg(r).arg(number);
                if (!rows.count(number))
                    problem = QStringLiteral("round %1: print's export lacks evaluation %2").arg(r).arg(number);
            }
            // Never half an evaluation, whatever was being recorded meanwhile.
            for (const auto& [number, x] : rows)
                if (const auto it = expected.find(number); it != expected.end() && x.splits != it->second.test.sensors)
                    problem = QStringLiteral("round %1: print exported %2 of the %3 splits of %4")
                                  .arg(r).arg(x.splits).arg(it->second.test.sensors).arg(number);
            // Any line a user was told fails the round. problem keeps only the last problem found,
            // and the loop stops at the next check.
            for (const QString& l : print.told + viewer.told)
                problem = QStringLiteral("the office was told: ") + l;
        }
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(finalRound);

        // Every journal drains; every test is on the server once, whole.
        auto pumpAll = [&] {
            for (Proc* p : all)
                p->pump();
        };
        // Each station must report idle, meaning its journal has been sent, within 120 s.
        QTRY_VERIFY_WITH_TIMEOUT((pumpAll(), std::all_of(stations.begin(), stations.end(), [](const auto& s) {
                                      return s->proc.activity == QLatin1String("idle");
                                  })),
                                 120000);
        const ServerState after = readServer(database());
        QCOMPARE(faults(after, expected), QString());
        QCOMPARE(storedOf(after, expected), int(expected.size()));
        // Equal counts mean there is no evaluation beyond the expected ones.
        QCOMPARE(int(after.evaluations.size()), int(expected.size()));
        for (auto& s : stations)
            QVERIFY2(s->proc.told.isEmpty(), qPrintable(s->proc.told.join(u'\n')));

        // Each station shows the others' evaluations without being asked.
        const int total = int(expected.size());
        // Each station's own sees count must reach the total of all three stations' tests.
        QTRY_VERIFY_WITH_TIMEOUT((pumpAll(), std::all_of(stations.begin(), stations.end(),
                                                        [&](const auto& s) { return s->proc.sees == total; })),
                                 10000);
        // A row another station adds, then deletes, comes and goes live.
        QElapsedTimer live;
        live.start();
        // The row is written straight to the server as another station would write it. Each
        // station must see total + 1 within 5 s, and the restart below returns that latency.
        QVERIFY(serverExec(database(), QStringLiteral("INSERT INTO maval (avaliacao, avaliadon) VALUES (9001, 1)")));
        QTRY_VERIFY_WITH_TIMEOUT((pumpAll(), std::all_of(stations.begin(), stations.end(),
                                                        [&](const auto& s) { return s->proc.sees == total + 1; })),
                                 5000);
        const qint64 addedMs = live.restart();
        QVERIFY(serverExec(database(), QStringLiteral("DELETE FROM maval WHERE avaliacao = 9001")));
        QTRY_VERIFY_WITH_TIMEOUT((pumpAll(), std::all_of(stations.begin(), stations.end(),
                                                        [&](const auto& s) { return s->proc.sees == total; })),
                                 5000);
        qInfo("stations=%d tests=%d office_rounds=%d live_row_ms=%lld live_delete_ms=%lld", kStations, total, rounds,
              addedMs, live.elapsed());
        // Both office programs must exit by themselves on quit within 60 s.
        print.send(QStringLiteral("quit"));
        viewer.send(QStringLiteral("quit"));
        QVERIFY(print.process.waitForFinished(60000));
        QVERIFY(viewer.process.waitForFinished(60000));
    }

    void serverRestartedAndStoppedDuringCapture()
    {
        constexpr int kPerStation = 40;
        ExpectedTests expected;
        Station a(1), b(2);
        const auto testsA = steadyTests(1001, kPerStation), testsB = steadyTests(2001, kPerStation);
        expect(expected, testsA);
        expect(expected, testsB);
        // A slower pace of 60 ms, so that capture is still under way through the restart and the
        // halt.
        QVERIFY(a.startService(testsA, 60));
        QVERIFY(b.startService(testsB, 60));
        std::vector<Proc*> all{&a.proc, &b.proc};
        a.startCapture();
        b.startCapture();
        for (Proc* p : all)
            QVERIFY2(waitLine(*p, QStringLiteral("ready"), all), qPrintable(p->name + QStringLiteral(" did not start")));
        auto pumpAll = [&] {
            for (Proc* p : all)
                p->pump();
        };
        // Each call reads the server anew.
        auto stored = [&] { return storedOf(readServer(database()), expected); };

        QTRY_VERIFY_WITH_TIMEOUT((pumpAll(), stored() >= 6), 120000);
        QVERIFY(serverControl(QStringLiteral("restart")));
        // Counting from after the restart, 6 more tests must be stored, so capture goes on over
        // the new server.
        const int afterRestart = stored();
        QTRY_VERIFY_WITH_TIMEOUT((pumpAll(), stored() >= afterRestart + 6), 120000);

        // Stopped for 20 s: both stations keep their tests and say so.
        QVERIFY(serverControl(QStringLiteral("halt")));
        QElapsedTimer down;
        down.start();
        auto toldUnreachable = [](const Proc& p) {
            return std::any_of(p.told.begin(), p.told.end(),
                               [](const QString& l) { return l.startsWith(QLatin1String("notice O servidor de dados")); });
        };
        // Both stations must give the unreachable notice within the 20 s outage.
        QTRY_VERIFY_WITH_TIMEOUT((pumpAll(), toldUnreachable(a.proc) && toldUnreachable(b.proc)), 20000);
        // One station is shut down with its test kept; it stores it at its next start.
        b.proc.sigkill();
        // Copied now, because told is not cleared by start, and b.proc.told will later hold these
        // lines plus those of the new start.
        const QStringList toldBefore = b.proc.told;
        // Keeps the server down until 20 s have passed since the halt.
        while (down.elapsed() < 20000) {
            pumpAll();
            QTest::qWait(100);
        }
        QVERIFY(a.proc.running());
        QVERIFY(serverControl(QStringLiteral("resume")));
        // Started on the same folder, so the new process finds the kept test.
        b.startCapture();
        QVERIFY(waitLine(b.proc, QStringLiteral("ready"), all));

        QTRY_VERIFY_WITH_TIMEOUT((pumpAll(), stored() == int(expected.size()) && a.proc.activity == QLatin1String("idle")
                                  && b.proc.activity == QLatin1String("idle")),
                                 180000);
        const ServerState after = readServer(database());
        QCOMPARE(faults(after, expected), QString());
        QCOMPARE(int(after.evaluations.size()), int(expected.size()));

        // What the users were told: a notice once per test kept, and once
        // when it was stored.
        for (const QStringList& told : {a.proc.told, toldBefore, b.proc.told}) {
            std::map<int, int> times;
            static const QRegularExpression number(QStringLiteral("teste (\\d+)"));
            for (const QString& l : told) {
                const int n = number.match(l).captured(1).toInt();
                QVERIFY2(l == unreachableNotice(n) || l == backNotice(n), qPrintable(QStringLiteral("told: ") + l));
                if (l == unreachableNotice(n))
                    QCOMPARE(++times[n], 1);
            }
        }
        qInfo("tests=%d told_a=%lld told_b=%lld", int(expected.size()), a.proc.told.size(), toldBefore.size());
    }

    void stationKilledWhileRecording()
    {
        constexpr int kKills = 8;
        ExpectedTests expected;
        std::vector<SessionTest> tests;
        // 1000 to 2999 sensors per test at 5 m each, so each recording lasts long enough to be
        // killed in the middle.
        for (int i = 0; i < 24; ++i) {
            SessionTest t;
            t.number = 3001 + i;
            t.sensors = 1000 + (i * 83) % 2000;
            t.splitMs = 900 + i;
            t.reactionMs = 140 + i;
            t.metres = 5;
            t.perMessage = 100;
            tests.push_back(t);
        }
        expect(expected, tests);
        Station s(1);
        Station other(2); // a second station recording meanwhile
        const auto otherTests = steadyTests(4001, 20);
        expect(expected, otherTests);
        QVERIFY(s.startService(tests, 5));
        QVERIFY(other.startService(otherTests, 40));
        std::vector<Proc*> all{&s.proc, &other.proc};
        other.startCapture();
        int kills = 0, killedBeforeCommit = 0;
        // Each pass restarts the station, waits for it to begin recording a test, kills it at once
        // and then checks that the server holds no partial evaluation.
        while (kills < kKills) {
            // Proc::start keeps lines and taken, so without this reset an old "ready" or "record"
            // line would satisfy waitLine.
            s.proc.lines.clear();
            s.proc.taken = 0;
            s.startCapture();
            QVERIFY(waitLine(s.proc, QStringLiteral("ready"), all));
            const auto record = waitLine(s.proc, QStringLiteral("record "), all);
            // No record line means the session ran out before kKills kills, and the QCOMPARE below
            // then fails.
            if (!record)
                break; // the session is over
            s.proc.sigkill();
            ++kills;
            const ServerState state = readServer(database());
            QCOMPARE(faults(state, expected), QString());
            // Counts kills where the test being recorded was not yet on the server.
            killedBeforeCommit += !state.evaluations.count(record->toInt());
        }
        QCOMPARE(kills, kKills);
        s.proc.lines.clear();
        s.proc.taken = 0;
        // A last start that is not killed, so the station can store what its journal kept.
        s.startCapture();
        auto pumpAll = [&] {
            for (Proc* p : all)
                p->pump();
        };
        // Waits until every test of both stations is stored whole and both stations report idle.
        QTRY_VERIFY_WITH_TIMEOUT((pumpAll(), storedOf(readServer(database()), expected) == int(expected.size())
                                  && s.proc.activity == QLatin1String("idle") && other.proc.activity == QLatin1String("idle")),
                                 180000);
        const ServerState after = readServer(database());
        QCOMPARE(faults(after, expected), QString());
        QCOMPARE(int(after.evaluations.size()), int(expected.size()));
        QVERIFY2(s.proc.told.isEmpty(), qPrintable(s.proc.told.join(u'\n')));
        QVERIFY2(other.proc.told.isEmpty(), qPrintable(other.proc.told.join(u'\n')));
        qInfo("kills=%d killed_before_commit=%d tests=%d", kills, killedBeforeCommit, int(expected.size()));
    }
};

QTEST_GUILESS_MAIN(StationsTests)
#include "tst_stations.moc"
