// The store's writers killed with SIGKILL again and again in the middle of
// their work: recording large tests, replacing, header edits, deletions,
// split editing and observation edits. After every kill the store passes
// its integrity check and every evaluation is whole: its reaction row and
// all its splits, aggregates that are those of its splits, no split without
// its evaluation.
//
// RECORDING_CRASH_SEED repeats a run; RECORDING_CRASH_KILLS sets its length.
#include "ChildStore.h"
#include "HelperPath.h"
#include "StoredEvaluations.h"
#include "TestHome.h"
#include "data/Metrics.h"
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <cmath>
#include <map>
#include <set>
#include <signal.h>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// What is wrong with the store; empty when it is whole. evaluations: how
// many are stored.
QStringList storeFaults(const QString& file, int& evaluations)
{
    // Collects every fault found rather than stopping at the first, so one failed run reports all
    // the damage.
    QStringList faults;
    const QString conn = QStringLiteral("crash-recording-check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        // Read-only, so the check itself never writes the store it judges. The 30 s busy timeout
        // lets it wait for a lock instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=30000"));
        if (!db.open())
            return {QStringLiteral("store not opened: ") + db.lastError().text()};
        QSqlQuery q(db);
        // integrity_check returns a single row "ok" when it finds nothing. Otherwise the first row
        // describes the first problem, and that row is what is reported.
        if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() || q.value(0).toString() != QLatin1String("ok"))
            faults << QStringLiteral("integrity_check: ") + q.value(0).toString();
        q.finish();
        // One read transaction: both tables as of one moment.
        q.exec(QStringLiteral("BEGIN"));
        const StoredEvaluations read = readStoredEvaluations(db);
        q.exec(QStringLiteral("COMMIT"));
        q.finish();
        // Splits whose evaluation number matches no stored evaluation.
        if (read.orphanSplits)
            faults << QStringLiteral("%1 splits without their evaluation").arg(read.orphanSplits);
        const std::map<int, StoredEvaluation>& stored = read.byNumber;
        // Handed back to the caller for its progress figures.
        evaluations = int(stored.size());

        for (const auto& [number, s] : stored) {
            const QString who = QStringLiteral("evaluation %1: ").arg(number);
            // Every split of a test takes 1000 + its number of splits ms.
            const int splits = s.rows.size() - 1;
            // Row 0 must be the reaction row (sequencia 0), followed by at least one split. The
            // writer gives every split 1000 + split-count ms. For example, a 3-split test has rows
            // 0..3 and each split takes 1003. If its last row is lost, splits becomes 2 and the
            // check expects 1002, so the 1003 rows fail.
            bool rowsWhole = !s.rows.isEmpty() && s.rows.first().sequencia == 0 && splits > 0;
            for (int i = 1; rowsWhole && i < s.rows.size(); ++i)
                rowsWhole = s.rows[i].sequencia == i && s.rows[i].timeMs == 1000 + splits;
            if (!rowsWhole) {
                faults << who + QStringLiteral("%1 rows, not a reaction row and its splits").arg(s.rows.size());
                // The aggregates are not compared when the rows themselves are not whole.
                continue;
            }
            for (const QString& fault : aggregateFaults(s))
                faults << who + fault;
        }
    }
    // Done after the inner scope has destroyed the handle, so the connection can be removed
    // cleanly.
    QSqlDatabase::removeDatabase(conn);
    return faults;
}

} // namespace

// Runs the writer until it has finished `changes` changes, then kills it.
bool runWriter(const QString& folder, int changes)
{
    QProcess child;
    child.start(helperPath(RECORDING_CHILD), QStringList{folder, QStringLiteral("7")} + databaseArguments());
    if (!child.waitForStarted(10000))
        return false;
    QByteArray out;
    const QDeadlineTimer deadline(60000);
    while (out.count("done ") < changes && child.state() == QProcess::Running && !deadline.hasExpired()) {
        // Waits at most 50 ms per pass, so the loop condition is checked again often.
        child.waitForReadyRead(50);
        out += child.readAllStandardOutput();
    }
    // Worked out before the kill, because after it the process is no longer Running.
    const bool ok = child.state() == QProcess::Running && out.count("done ") >= changes;
    ::kill(pid_t(child.processId()), SIGKILL);
    // Waits until the killed process is gone, so its store is free for the caller.
    child.waitForFinished(10000);
    return ok;
}

class RecordingCrashTests : public QObject {
    Q_OBJECT

private slots:
    // The check itself finds each kind of torn evaluation.
    void checkFindsWhatATornWriteLeaves_data()
    {
        // Each row is one SQL statement that damages exactly one row, paired with text the check
        // must report for that damage.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("found");
        QTest::newRow("a split missing")
            << "DELETE FROM saval WHERE rowid = (SELECT max(rowid) FROM saval)" << "not a reaction row and its splits";
        QTest::newRow("no reaction row")
            << "DELETE FROM saval WHERE rowid = (SELECT min(rowid) FROM saval WHERE Sequencia = 0)"
            << "not a reaction row and its splits";
        QTest::newRow("stale aggregate")
            << "UPDATE maval SET Tempototal = Tempototal + 1 WHERE rowid = (SELECT min(rowid) FROM maval)"
            << "Tempototal is";
        // Evaluation 999 lies outside the numbers the writer uses (1 to 12), so this split can
        // never have an evaluation.
        QTest::newRow("orphan split")
            << "INSERT INTO saval (Avaliacao, Sequencia, Metros, Milisegundos) VALUES (999, 1, 10, 1001)"
            << "1 splits without their evaluation";
    }

    // Builds a real store with the writer, shows that it passes the check, damages it with one
    // statement, and expects the matching fault.
    void checkFindsWhatATornWriteLeaves()
    {
        QFETCH(QString, damage);
        QFETCH(QString, found);
        TestHome home;
        // Five finished changes on an empty store leave at least one recorded evaluation for the
        // damage to hit.
        QVERIFY(runWriter(home.path(), 5));
        const QString store = home.file(QStringLiteral("zarnel.db"));
        int evaluations = 0;
        // The undamaged store must pass, so any fault found afterwards comes from the damage
        // alone.
        QCOMPARE(storeFaults(store, evaluations), QStringList{});
        QVERIFY(evaluations > 0);
        {
            // A second, writable connection is used only for the damage, under its own name.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
            db.setDatabaseName(store);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY2(q.exec(damage), qPrintable(q.lastError().text()));
            // Exactly one row changed, so each data row tests a single kind of tear.
            QCOMPARE(q.numRowsAffected(), 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damage"));
        const QStringList faults = storeFaults(store, evaluations);
        // The faults are joined and searched for the expected text. On failure, every fault found
        // is shown.
        QVERIFY2(faults.join(u'\n').contains(found), qPrintable(faults.join(u'\n')));
    }

    // Each round starts a writer on the same home, kills it with SIGKILL, and checks the store.
    // Damage therefore builds up across kills unless every change is all-or-nothing.
    void killedAgainAndAgainLeavesEveryEvaluationWhole()
    {
        const quint32 seed = qEnvironmentVariableIsSet("RECORDING_CRASH_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("RECORDING_CRASH_SEED"))
                                 : 20261213u;
        const int wantKills = qEnvironmentVariableIsSet("RECORDING_CRASH_KILLS")
                                  ? qEnvironmentVariableIntValue("RECORDING_CRASH_KILLS")
                                  : 60;
        // The seed is printed, so a failing run can be repeated by setting RECORDING_CRASH_SEED to
        // it.
        qInfo("seed %u (RECORDING_CRASH_SEED), %d kills", seed, wantKills);
        QRandomGenerator rng(seed);
        TestHome home;
        const QString store = home.file(QStringLiteral("zarnel.db"));

        int kills = 0, killsInside = 0, opsDone = 0, evaluations = 0;
        // The KIND word of each "op" line seen, across all rounds.
        std::set<QByteArray> kindsStarted;
        for (int round = 0; kills < wantKills; ++round) {
            QProcess child;
            // stderr is kept apart from the parsed stdout lines, so it can be added to the failure
            // messages.
            child.setProcessChannelMode(QProcess::SeparateChannels);
            // Each writer's seed is drawn from rng, so the whole run follows from the one seed.
            child.start(helperPath(RECORDING_CHILD), QStringList{home.path(), QString::number(rng.generate())} + databaseArguments());
            QVERIFY2(child.waitForStarted(10000), "the writer did not start");
            // Half the kills at a random moment, half a little after a
            // change began.
            const bool afterOp = rng.bounded(2) == 0;
            // A kill after an op comes within 200 ms of the chosen "op" line. A random kill comes
            // within 800 ms of "ready".
            const int delayMs = afterOp ? int(rng.bounded(200)) : int(rng.bounded(800));
            // The kill timer starts at the first to fourth "op" line of this round.
            const int killAtOp = 1 + int(rng.bounded(4));
            // The timer never expires until one of the two cases sets it. The loop also requires
            // ready before the timer can end it.
            QDeadlineTimer killAt(QDeadlineTimer::Forever);
            bool ready = false;
            bool inside = false;
            int opsSeen = 0;
            QByteArray pending;
            QByteArray errors;
            QByteArray lastLine;
            const QDeadlineTimer stuck(60000);
            // Ends when the writer exits, when the kill moment is reached after ready, or after 60
            // s without progress.
            while (child.state() != QProcess::NotRunning && !(ready && killAt.hasExpired()) && !stuck.hasExpired()) {
                // Once ready, the loop polls every 2 ms, so the kill lands close to its planned
                // moment.
                child.waitForReadyRead(ready ? 2 : 50);
                pending += child.readAllStandardOutput();
                qsizetype nl;
                // Only whole lines are handled. A partial line stays in pending until its newline
                // arrives.
                while ((nl = pending.indexOf('\n')) >= 0) {
                    const QByteArray line = pending.left(nl);
                    pending.remove(0, nl + 1);
                    lastLine = line;
                    const QList<QByteArray> words = line.split(' ');
                    if (line == "ready") {
                        ready = true;
                        if (!afterOp)
                            killAt.setRemainingTime(delayMs);
                    } else if (words.first() == "op") {
                        // Set from an "op" line until its "done" line, so a kill in between counts
                        // as a kill inside a change.
                        inside = true;
                        kindsStarted.insert(words.value(2));
                        if (afterOp && ++opsSeen == killAtOp)
                            killAt.setRemainingTime(delayMs);
                    } else if (words.first() == "done") {
                        inside = false;
                        ++opsDone;
                    } else if (words.first() == "error") {
                        errors += line + '\n';
                    }
                }
            }
            // The writer loops forever, so a writer that has ended must have failed. Its error
            // lines and stderr explain why.
            QVERIFY2(child.state() != QProcess::NotRunning,
                     (QByteArray("the writer ended by itself: ") + errors + child.readAllStandardError()).constData());
            ::kill(pid_t(child.processId()), SIGKILL);
            // The store is checked only after the killed writer has fully gone.
            QVERIFY(child.waitForFinished(10000));
            // Checked only after the kill, so a stuck writer is not left running.
            QVERIFY2(!stuck.hasExpired(), (QByteArray("the writer made no progress for a minute; its last line: ") + lastLine
                                           + (ready ? "" : " (never ready)") + '\n' + errors + child.readAllStandardError())
                                              .constData());
            ++kills;
            killsInside += inside;

            // Every kill is followed by a full check. The message names the kill and the seed, so
            // the run can be repeated.
            const QStringList faults = storeFaults(store, evaluations);
            QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("after kill %1 (seed %2):\n").arg(kills).arg(seed)
                                                  + faults.join(u'\n')));
            // A progress line every ten kills.
            if (kills % 10 == 0)
                qInfo("%d kills, %d inside a change, %d changes done, %d evaluations stored", kills, killsInside,
                      opsDone, evaluations);
        }

        const QString figures = QStringLiteral("kills=%1 inside_a_change=%2 changes_done=%3 evaluations=%4 seed=%5")
                                    .arg(kills).arg(killsInside).arg(opsDone).arg(evaluations).arg(seed);
        qInfo().noquote() << figures;
        // The figures are written to a file in the working directory, for use outside the test
        // log.
        QFile report(QStringLiteral("crash_recording_sigkill.txt"));
        if (report.open(QIODevice::WriteOnly | QIODevice::Text))
            report.write(figures.toUtf8() + '\n');
        // The run did what it claims: kills inside changes, changes that
        // finished, and every kind of change begun.
        QVERIFY(kills >= 50 || qEnvironmentVariableIsSet("RECORDING_CRASH_KILLS"));
        // At least one kill must have hit a change in progress, or the run proved nothing about
        // torn writes.
        QVERIFY(killsInside > 0);
        QVERIFY(opsDone > 0);
        // The six KIND words the writer prints. The comparison is exact, so an unknown kind fails
        // as well.
        const std::set<QByteArray> allKinds{"record", "replace", "header", "delete", "split", "observation"};
        QCOMPARE(kindsStarted, allKinds);
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(RecordingCrashTests)
#include "tst_recording_crash.moc"
