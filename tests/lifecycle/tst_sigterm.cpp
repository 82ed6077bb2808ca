// A logout or a kill sends SIGTERM: each program, started as a real
// process, ends as its close box would end it. Status 0, the store whole and
// closed (no write-ahead log left), and plix keeps a pending test for its
// next start.
#include "ChildStore.h"
#include "HelperPath.h"
#include "CaptureJournal.h"
#include "MessageEncoder.h"
#include "SimProcess.h"
#include "TestHome.h"
#include "data/EvaluationTables.h"
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <csignal>
#include <unistd.h>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Whether the process has a handler for sig (its SigCgt mask in /proc).
bool catches(qint64 pid, int sig)
{
    // The SigCgt line of /proc/PID/status is a hex mask of caught signals, where signal n is bit
    // n-1. For SIGTERM (15) that is bit 14, or 0x4000.
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    // A process that has already gone reads as not catching the signal.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1u;
    return false;
}

// Returns the first row of integrity_check ("ok" when the file is sound), or an empty string when
// the file cannot be opened or queried.
QString integrity(const QString& file)
{
    const QString conn = QStringLiteral("integrity");
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        // Read-only, so this check leaves the store's bytes as they were for the hash comparison
        // that follows it.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
                result = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return result;
}

// SHA-256 of the whole file, or empty when the file cannot be read.
QByteArray sha(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// True only if the helper finished within 60 s with a normal exit and status 0.
bool runStoreWriter(const QString& folder, const QStringList& args)
{
    QProcess p;
    p.start(helperPath(STORE_WRITER), QStringList{folder} + args + databaseArguments());
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Test 81 of athlete 7, encoded by encodeDataMessage. The journal must hand these exact bytes
// back.
QByteArray halfTest()
{
    TestHeader h;
    h.testNumber = 81;
    h.protocol = 3;
    h.day = 15;
    h.month = 3;
    h.year = 24;
    h.group = 1;
    h.intervalsPerRun = 2;
    h.athlete = 7;
    const std::vector<RecordSpec> records{{0, 0, 175}, {1, 10, 2000}, {2, 10, 1000}};
    return encodeDataMessage(h, records);
}

} // namespace

class SigtermTests : public QObject {
    Q_OBJECT

private slots:
    void programClosesOnSigterm_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("pendingTest");
        // Only plix is given a journalled test and a running capture simulator.
        QTest::newRow("plix, a test pending") << helperPath(PLIX_EXE) << true;
        QTest::newRow("print") << helperPath(PRINT_EXE) << false;
        QTest::newRow("plixaval") << helperPath(PLIXAVAL_EXE) << false;
    }

    // Sets up the store, waits until the program has installed its SIGTERM handler, sends SIGTERM,
    // and checks how the program ended and what it left behind.
    void programClosesOnSigterm()
    {
        QFETCH(QString, program);
        QFETCH(bool, pendingTest);
        TestHome home;
        const QString store = home.file(QStringLiteral("zarnel.db"));
        const QByteArray pending = halfTest();
        {
            // The tables are closed at the end of this block, before the store is hashed and the
            // program starts.
            EvaluationTables db(home.path());
            // What a plix killed half-way through a test left journalled.
            if (pendingTest)
                CaptureJournal(db.store()).append(3, {reinterpret_cast<const uchar*>(pending.constData()),
                                                      std::size_t(pending.size())});
        }
        // The hash of the store as the program finds it. After SIGTERM the file must be
        // byte-for-byte the same.
        const QByteArray storeBefore = sha(store);
        // The process id in the suffix keeps the names of concurrent runs apart.
        const QByteArray suffix = "-term" + QByteArray::number(::getpid());
        QProcess sim;
        if (pendingTest)
            QVERIFY(startSim(sim, helperPath(CAPTURE_SIM), suffix, {}));

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The program works on the test home, with its settings kept inside the home.
        env.insert(QStringLiteral("ZARNEL_HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
        env.insert(QStringLiteral("ZARNEL_SHM_SUFFIX"), QString::fromLatin1(suffix));
        // The signal arrives during plix's start-up wait: it must wait for
        // the start-up to finish, not cut it.
        env.insert(QStringLiteral("ZARNEL_STARTUP_WAIT_MS"), QStringLiteral("1000"));
        // No display is needed.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(program, {});
        QVERIFY(p.waitForStarted(10000));
        // SIGTERM sent before the handler is installed would kill the program with the default
        // action and no clean end. The test therefore waits up to 60 s for the handler, or for the
        // process to end.
        QTRY_VERIFY_WITH_TIMEOUT(catches(p.processId(), SIGTERM) || p.state() == QProcess::NotRunning, 60000);
        // A program that ended by itself before the signal fails here.
        QCOMPARE(p.state(), QProcess::Running);

        ::kill(pid_t(p.processId()), SIGTERM);

        QVERIFY2(p.waitForFinished(60000), "the program did not end");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // The last connection closed cleanly takes its log with it.
        QVERIFY(!QFile::exists(store + QStringLiteral("-wal")));
        // The store must also pass integrity_check.
        QCOMPARE(integrity(store), QStringLiteral("ok"));
        // Opening and closing never writes the store (the journal has a
        // file of its own).
        QCOMPARE(sha(store), storeBefore);
        if (pendingTest) {
            // The simulator is stopped before the store is opened for the journal check.
            stopSim(sim);
            EvaluationTables db(home.path());
            const std::vector<CaptureJournal::Entry> kept = CaptureJournal(db.store()).entries();
            // Exactly one entry with the same bytes: the pending test survives unchanged.
            QCOMPARE(int(kept.size()), 1);
            QCOMPARE(kept.front().bytes, pending);
            QSqlQuery q(db.store().db());
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM maval")) && q.next());
            // No evaluation was recorded from the pending test.
            QCOMPARE(q.value(0).toInt(), 0);
        }
    }

    // SIGTERM while a modal box is open and nobody answers it: the program
    // ends within a few seconds all the same, status 0, with nothing posted
    // half (the observation typed is not stored), the store untouched and
    // closed, and plix's pending test still in its journal; no capture
    // block is left behind.
    void endsOnSigtermWithAModalBoxOpen_data()
    {
        // Each program with the exact text its modal box must show.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("box");
        QTest::newRow("plix, no capture service") << QStringLiteral("plix")
                                                  << QStringLiteral("A captura do sensor de plixeiras não está em execução.");
        QTest::newRow("print") << QStringLiteral("print") << QStringLiteral("Relatório em preparação.");
        QTest::newRow("plixaval, an observation not confirmed")
            << QStringLiteral("plixaval") << QStringLiteral("Confirma a alteração na observação?");
    }

    // Starts the modal helper for the program and waits until it reports the expected box. It then
    // sends SIGTERM and checks that the program ended cleanly, with nothing written.
    void endsOnSigtermWithAModalBoxOpen()
    {
        QFETCH(QString, program);
        QFETCH(QString, box);
        TestHome home;
        const QString store = home.file(QStringLiteral("zarnel.db"));
        const QByteArray pending = halfTest();
        const bool plix = program == QLatin1String("plix");
        {
            EvaluationTables db(home.path());
            if (plix)
                CaptureJournal(db.store()).append(3, {reinterpret_cast<const uchar*>(pending.constData()),
                                                      std::size_t(pending.size())});
        }
        if (program == QLatin1String("plixaval")) {
            // The viewer helper needs athlete 7 with two evaluations, so it can select 105 and
            // then leave that row for the other one.
            QVERIFY(runStoreWriter(home.path(), {"athlete", "7", "JOAO SILVA"}));
            QVERIFY(runStoreWriter(home.path(), {"evaluation", "105", "7"}));
            QVERIFY(runStoreWriter(home.path(), {"evaluation", "106", "7"}));
        }
        // Taken after all setup writes, so only the program's own writes would change it.
        const QByteArray storeBefore = sha(store);
        const QByteArray suffix = "-modal" + QByteArray::number(::getpid());

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARNEL_HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
        env.insert(QStringLiteral("ZARNEL_SHM_SUFFIX"), QString::fromLatin1(suffix));
        // No start-up wait here: the box itself is what holds the program.
        env.insert(QStringLiteral("ZARNEL_STARTUP_WAIT_MS"), QStringLiteral("0"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // Every helper gets "7" and "105", but only the plixaval helper reads them as athlete and
        // evaluation.
        p.start(helperPath("modal_child_") + program, {QStringLiteral("7"), QStringLiteral("105")});
        QVERIFY(p.waitForStarted(10000));
        QByteArray said;
        // Each pass first appends new output, then looks for "modal " or an ended process, for up
        // to 60 s.
        QTRY_VERIFY_WITH_TIMEOUT((said += p.readAllStandardOutput(), said.contains("modal ")
                                  || p.state() == QProcess::NotRunning), 60000);
        QVERIFY2(p.state() == QProcess::Running, said.constData());
        // The helper prints the box's text with newlines replaced by spaces, so the expected text
        // must match that form.
        QVERIFY2(QString::fromUtf8(said).contains(QStringLiteral("modal ") + box), said.constData());
        // The handler must be in place before SIGTERM, or the default action would decide the
        // outcome.
        QVERIFY(catches(p.processId(), SIGTERM));

        QElapsedTimer took;
        took.start();
        ::kill(pid_t(p.processId()), SIGTERM);
        // 20 s, much less than the first test allows, for an end that must not wait for the box to
        // be answered.
        QVERIFY2(p.waitForFinished(20000), "the program did not end");
        qInfo("%s ended %lld ms after SIGTERM", qPrintable(program), took.elapsed());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!QFile::exists(store + QStringLiteral("-wal")));
        QCOMPARE(integrity(store), QStringLiteral("ok"));
        // Nothing was posted: not the observation, nothing else.
        QCOMPARE(sha(store), storeBefore);
        // No shared memory file with this run's suffix may remain.
        QVERIFY(!QFile::exists(QString::fromLatin1("/dev/shm/qlvplixeira" + suffix)));
        if (plix) {
            EvaluationTables db(home.path());
            const std::vector<CaptureJournal::Entry> kept = CaptureJournal(db.store()).entries();
            QCOMPARE(int(kept.size()), 1);
            QCOMPARE(kept.front().bytes, pending);
        }
    }
};

int main(int argc, char** argv)
{
    // A core application is enough, since the programs under test run as separate processes.
    QCoreApplication app(argc, argv);
    // startWatchdog is given 300000 ms, which is five minutes.
    startWatchdog(300000);
    SigtermTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_sigterm.moc"
