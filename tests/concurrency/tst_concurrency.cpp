// The three programs on one store at the same time: plix's capture path
// records the tests capture-sim delivers, print re-reads and exports every
// evaluation, plixaval edits observations; round after round print and
// plixaval act together while tests keep arriving. No user ever sees an
// error or a busy store, no write is lost, and each program's next re-read
// shows what the others stored before it.
#include "ChildStore.h"
#include "ExportFiles.h"
#include "HelperPath.h"
#include "SimProcess.h"
#include "TestStore.h"
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <unistd.h>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Session tests alternate between these athletes. Each athlete a also gets the seeded evaluations
// a*100+1 to a*100+3, so captured numbers (5001 and up) are the only ones above 1000.
constexpr int kAthletes = 2;
constexpr int kSessionTests = 40;
// Rounds keep going until capture is done and at least this many have passed. kMaxRounds caps the
// loop when capture never finishes.
constexpr int kMinRounds = 20;
constexpr int kMaxRounds = 400;

// One test as the session script delivers it. The final check expects it stored as sensors splits
// of splitMs each.
struct SessionTest {
    int number = 0;
    int athlete = 0;
    int sensors = 0;
    int splitMs = 0;
};

// One evaluation as the store holds it. reaction is set by a saval row with Sequencia 0, while
// every other row adds one split and its Milisegundos to msSum.
struct Stored {
    int athlete = 0;
    int splits = 0;
    qint64 msSum = 0;
    bool reaction = false;
    QString observation;
};
using StoreState = std::map<int, Stored>;

// Writes the capture-sim script for kSessionTests tests numbered 5001 upward, with athletes
// alternating 1, 2, 1, ... The same seed gives the same script. If the file cannot be opened, the
// result is empty, which fails the size check after the call.
std::vector<SessionTest> writeSession(const QString& path, quint32 seed)
{
    QRandomGenerator rng(seed);
    std::vector<SessionTest> tests;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return tests;
    QTextStream out(&f);
    for (int i = 0; i < kSessionTests; ++i) {
        SessionTest t;
        t.number = 5001 + i;
        t.athlete = 1 + i % kAthletes;
        // About one test in eight gets 100 to 299 splits and the rest get 1 to 40, so some tests
        // take much longer to store. For example, sensors 3 and splitMs 1000 must end up as 3
        // splits summing 3000 ms.
        t.sensors = rng.bounded(8) == 0 ? 100 + rng.bounded(200) : 1 + rng.bounded(40);
        t.splitMs = 900 + rng.bounded(2000);
        out << "new\n"
            << "test " << t.number << " date=13/12/2026 protocol=8 group=1 athlete=" << t.athlete << " intervals=1\n"
            << "data\nsensor 0 0 " << (120 + rng.bounded(100)) << "\n"
            << "series 1 " << t.sensors << " 10 " << t.splitMs << " per=40\n"
            << "end\n";
        tests.push_back(t);
    }
    return tests;
}

// The store as of one moment, read as another program would.
StoreState readStore(const QString& file)
{
    StoreState state;
    const QString conn = QStringLiteral("concurrency-check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        // Read-only, so this check never writes to the store. The 30 s busy timeout makes it wait
        // out the programs' writes instead of failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=30000"));
        if (db.open()) {
            QSqlQuery q(db);
            // Both SELECTs run in one transaction, so maval and saval are read as of the same
            // moment.
            q.exec(QStringLiteral("BEGIN"));
            q.exec(QStringLiteral("SELECT Avaliacao, AvaliadoN, Observacoes FROM maval"));
            while (q.next()) {
                // An evaluation that has saval rows but no maval row still gets an entry, with
                // athlete 0.
                Stored& s = state[q.value(0).toInt()];
                s.athlete = q.value(1).toInt();
                s.observation = q.value(2).toString();
            }
            q.exec(QStringLiteral("SELECT Avaliacao, Sequencia, Milisegundos FROM saval"));
            while (q.next()) {
                Stored& s = state[q.value(0).toInt()];
                if (q.value(1).toInt() == 0) {
                    s.reaction = true;
                } else {
                    ++s.splits;
                    s.msSum += q.value(2).toLongLong();
                }
            }
            q.exec(QStringLiteral("COMMIT"));
        }
        // The database handle goes out of scope before removeDatabase; otherwise Qt would find the
        // connection still in use.
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return state;
}

QString integrityCheck(const QString& file)
{
    QString result;
    const QString conn = QStringLiteral("concurrency-integrity");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            // The first result row is "ok" for a sound file. The result stays empty when the open
            // or the query fails.
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
                result = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return result;
}

// A program of the suite as a process speaking the line protocol.
struct Program {
    explicit Program(const QString& n) : name(n) {}
    QString name;
    QProcess process;
    // Bytes after the last newline, kept until the rest of that line arrives.
    QByteArray pending;
    QStringList lines; // not yet taken

    void start(const QString& program, const QStringList& args)
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(program, args);
    }
    void send(const QString& line) { process.write(line.toUtf8() + '\n'); }
    // Moves what arrived into lines; "dialog" and "error" lines reached a
    // user and are kept in seen.
    void pump(QStringList& seen)
    {
        pending += process.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
            if (line.startsWith(QLatin1String("dialog ")) || line.startsWith(QLatin1String("error ")))
                seen << name + QStringLiteral(": ") + line;
            lines << line;
        }
    }
    // Takes the first line starting with prefix, if it arrived.
    std::optional<QString> take(const QString& prefix)
    {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(prefix))
                return lines.takeAt(i).mid(prefix.size());
        return std::nullopt;
    }
};

} // namespace

class ConcurrencyTests : public QObject {
    Q_OBJECT

private slots:
    void threeProgramsShareTheStore()
    {
        // Setting CONCURRENCY_SEED replays the session of an earlier run.
        const quint32 seed = qEnvironmentVariableIsSet("CONCURRENCY_SEED")
            ? quint32(qEnvironmentVariableIntValue("CONCURRENCY_SEED")) : 20261213u;
        TestStore fx;
        for (int a = 1; a <= kAthletes; ++a) {
            fx.addAthlete(a, QStringLiteral("ATLETA %1").arg(a), QDate(2004, 5, a));
            for (int e = 1; e <= 3; ++e)
                fx.addAthleteEvaluation(a * 100 + e, a, QDate(2026, 1, e), 60 + a, 200);
        }
        fx.db.reset();
        const QString store = fx.home.file(QStringLiteral("zarnel.db"));
        const std::vector<SessionTest> tests = writeSession(fx.home.file(QStringLiteral("three.session")), seed);
        QCOMPARE(int(tests.size()), kSessionTests);

        // Adding the process id makes the suffix differ between runs of this test started at the
        // same time.
        const QByteArray suffix = "-conc" + QByteArray::number(::getpid());
        QProcess sim;
        QVERIFY(startSim(sim, helperPath(CAPTURE_SIM), suffix,
                         {QStringLiteral("--pace"), QStringLiteral("60"), fx.home.file(QStringLiteral("three.session"))}));
        QStringList seen; // what reached a user
        Program capture(QStringLiteral("plix")), print(QStringLiteral("print")), viewer(QStringLiteral("plixaval"));
        std::array<Program*, 3> programs{&capture, &print, &viewer};
        capture.start(helperPath(CAPTURE_CHILD), QStringList{fx.home.path(), QString::fromLatin1(suffix)} + databaseArguments());
        print.start(helperPath(PRINT_CHILD), databaseArguments());
        viewer.start(helperPath(VIEWER_CHILD), databaseArguments());

        QByteArray simOut;
        auto pumpAll = [&] {
            for (Program* p : programs) {
                // The short 2 ms waits keep the loop polling every program and the simulator,
                // rather than blocking on one of them.
                p->process.waitForReadyRead(2);
                p->pump(seen);
            }
            sim.waitForReadyRead(0);
            simOut += sim.readAllStandardOutput();
        };
        // Waits for a line of p starting with prefix; empty when it never came.
        auto waitFor = [&](Program& p, const QString& prefix) -> std::optional<QString> {
            QDeadlineTimer deadline(120000);
            while (!deadline.hasExpired()) {
                pumpAll();
                if (auto line = p.take(prefix))
                    return line;
                // When a program has exited, one last pump picks up what it wrote before it ended.
                if (p.process.state() == QProcess::NotRunning) {
                    p.pump(seen);
                    return p.take(prefix);
                }
            }
            return std::nullopt;
        };
        auto stopAll = [&] {
            for (Program* p : programs) {
                p->process.kill();
                p->process.waitForFinished(10000);
            }
            stopSim(sim);
        };
        // Every test of the session stored: capture is over.
        auto allRecorded = [&](const StoreState& state) {
            // Capture counts as over only once the simulator reports the whole session written and
            // every session test number is in the store.
            if (!simOut.contains("session written"))
                return false;
            for (const SessionTest& t : tests)
                if (!state.count(t.number))
                    return false;
            return true;
        };
        auto failureText = [&](const QString& what) {
            return qPrintable(what + QStringLiteral("\nreached a user:\n") + seen.join(u'\n'));
        };

        for (Program* p : programs) {
            // Rounds start only after all three programs answer "ready". A program that never does
            // is reported together with its standard error.
            if (!waitFor(*p, QStringLiteral("ready"))) {
                const QString err = QString::fromUtf8(p->process.readAllStandardError());
                stopAll();
                QFAIL(qPrintable(p->name + QStringLiteral(" did not start: ") + err));
            }
        }

        std::map<int, QString> edits; // evaluation -> observation last stored by plixaval
        int rounds = 0, exportedMax = 0, editsOfNewTests = 0;
        bool captureDone = false;
        QString problem;
        for (int r = 1; r <= kMaxRounds && problem.isEmpty(); ++r) {
            // Each round's checks compare against this snapshot, because whatever was stored
            // before the commands were sent must show in their results.
            const StoreState before = readStore(store);
            captureDone = allRecorded(before);
            if (captureDone && r > kMinRounds)
                break;
            // Every edit plixaval said it stored is there for the others.
            for (const auto& [number, text] : edits)
                if (before.at(number).observation != text)
                    problem = QStringLiteral("round %1: the observation of %2 is \"%3\", not \"%4\"")
                                  .arg(r).arg(number).arg(before.at(number).observation, text);

            // plixaval alternates athletes: every command is a move that
            // re-reads; it edits a seeded evaluation or the athlete's newest.
            const int athlete = 1 + r % kAthletes;
            // For example, r=1 gives athlete 2 and target 201, and r=2 gives athlete 1 and target
            // 102. At r=3 (athlete 2), the base 202 is raised to the athlete's newest stored
            // number, such as 5002 once it has been captured.
            int target = athlete * 100 + 1 + (r / kAthletes) % 3;
            if (r % 3 == 0)
                for (const auto& [number, s] : before)
                    if (s.athlete == athlete)
                        target = std::max(target, number);
            const QString text = QStringLiteral("RODADA %1").arg(r);
            const QString exportFile = fx.home.file(QStringLiteral("relatorios/rodada%1.sdf").arg(r));
            const QString listFile = fx.home.file(QStringLiteral("relatorios/lista%1.sdf").arg(r));
            // Both commands are sent before either answer is awaited, so print's export and
            // plixaval's edit run at the same time.
            print.send(QStringLiteral("round %1 %2").arg(exportFile, listFile));
            viewer.send(QStringLiteral("edit %1 %2 %3").arg(athlete).arg(target).arg(text));

            // The order of these waits does not matter, because take searches every line buffered
            // so far.
            const auto sees = waitFor(viewer, QStringLiteral("sees "));
            const auto edited = waitFor(viewer, QStringLiteral("edited "));
            const auto exported = waitFor(print, QStringLiteral("exported "));
            if (!sees || !edited || !exported) {
                problem = QStringLiteral("round %1: no answer (plixaval %2, print %3)")
                              .arg(r).arg(edited ? "ok" : "none", exported ? "ok" : "none");
                break;
            }
            ++rounds;
            // An edit is recorded as expected only after plixaval answers that it stored it.
            edits[target] = text;
            if (target > 1000)
                ++editsOfNewTests;

            // plixaval's re-read shows every evaluation of the athlete stored before it.
            std::set<int> shown;
            // The text after "sees " begins with one field before the comma-separated evaluation
            // numbers. section(u' ', 1) drops that field.
            for (const QString& n : sees->section(u' ', 1).split(u',', Qt::SkipEmptyParts))
                shown.insert(n.toInt());
            for (const auto& [number, s] : before)
                if (s.athlete == athlete && !shown.count(number))
                    problem = QStringLiteral("round %1: plixaval does not show evaluation %2").arg(r).arg(number);

            // print's export holds every evaluation stored before it, whole.
            const auto exportedRows = readExport(exportFile, problem);
            exportedMax = std::max(exportedMax, int(exportedRows.size()));
            // Only evaluations in the snapshot are checked, and each must have been exported with
            // all its stored splits. Tests that arrive later may appear in the export but are not
            // checked.
            for (const auto& [number, s] : before) {
                const auto it = exportedRows.find(number);
                if (it == exportedRows.end())
                    problem = QStringLiteral("round %1: print's export lacks evaluation %2").arg(r).arg(number);
                else if (it->second.splits != s.splits)
                    problem = QStringLiteral("round %1: print exported %2 splits of evaluation %3, stored %4")
                                  .arg(r).arg(it->second.splits).arg(number).arg(s.splits);
                else if (number != target && it->second.observation != s.observation)
                    problem = QStringLiteral("round %1: print exported the observation \"%2\" of %3, stored \"%4\"")
                                  .arg(r).arg(it->second.observation).arg(number).arg(s.observation);
            }
            // print's list (through its work table) names them all, in order.
            const std::vector<int> listed = readList(listFile, problem);
            // The search below assumes a sorted list, so an unsorted list is reported here first.
            if (!std::is_sorted(listed.begin(), listed.end()))
                problem = QStringLiteral("round %1: print's list is not in order").arg(r);
            for (const auto& [number, s] : before)
                if (!std::binary_search(listed.begin(), listed.end(), number))
                    problem = QStringLiteral("round %1: print's list lacks evaluation %2").arg(r).arg(number);
            // The loop stops at the first dialog or error that reached a user.
            if (!seen.isEmpty())
                break;
        }
        // Once the rounds end, capture gets up to 120 s more to store the rest of the session,
        // unless a problem was already found.
        for (QDeadlineTimer deadline(120000); !captureDone && problem.isEmpty() && !deadline.hasExpired();) {
            pumpAll();
            captureDone = allRecorded(readStore(store));
        }
        // Only print and plixaval are asked to quit and given 60 s to end. stopAll then kills
        // every program, capture included, and stops the simulator.
        print.send(QStringLiteral("quit"));
        viewer.send(QStringLiteral("quit"));
        for (Program* p : {&print, &viewer})
            if (!p->process.waitForFinished(60000))
                problem += p->name + QStringLiteral(" did not end. ");
        stopAll();
        // After the kills, a last pump collects any message written just before each program
        // ended.
        for (Program* p : programs)
            p->pump(seen);

        const StoreState after = readStore(store);
        int whole = 0;
        // A test counts as whole only when its reaction row is present, its split count and
        // millisecond sum match the script, and it belongs to the right athlete.
        for (const SessionTest& t : tests) {
            const auto it = after.find(t.number);
            if (it != after.end() && it->second.reaction && it->second.splits == t.sensors
                && it->second.msSum == qint64(t.sensors) * t.splitMs && it->second.athlete == t.athlete)
                ++whole;
        }
        int editsKept = 0;
        for (const auto& [number, text] : edits)
            if (after.at(number).observation == text)
                ++editsKept;

        const QString figures = QStringLiteral("rounds=%1 tests=%2 stored_whole=%3 evaluations_edited=%4 kept=%5 "
                                               "edits_of_new_tests=%6 largest_export=%7 shown_to_user=%8 seed=%9")
                                    .arg(rounds).arg(tests.size()).arg(whole).arg(edits.size()).arg(editsKept)
                                    .arg(editsOfNewTests).arg(exportedMax).arg(seen.size()).arg(seed);
        qInfo().noquote() << figures;
        // The report is written to the working directory before the checks, so the figures and
        // messages are there even when a check fails.
        QFile report(QStringLiteral("concurrency_three_programs.txt"));
        if (report.open(QIODevice::WriteOnly | QIODevice::Text))
            report.write(figures.toUtf8() + '\n' + seen.join(u'\n').toUtf8() + '\n');

        QVERIFY2(seen.isEmpty(), failureText(QStringLiteral("messages")));
        QVERIFY2(problem.isEmpty(), failureText(problem));
        QVERIFY2(captureDone, "plix's capture path never took the whole session");
        QVERIFY(rounds >= kMinRounds);
        QCOMPARE(whole, kSessionTests);
        QCOMPARE(editsKept, int(edits.size()));
        // SQLite's own check must find the store sound after all the concurrent writes.
        QCOMPARE(integrityCheck(store), QStringLiteral("ok"));
    }
};

QTEST_GUILESS_MAIN(ConcurrencyTests)
#include "tst_concurrency.moc"
