// The package's programs, unpacked into a temporary root and run from there
// with a temporary HOME (no ZARNEL_HOME): plix creates the store in the
// user's data folder, the tools fill it, plixaval opens it, print finds its
// viewer beside it and writes a report package, which renders to PDF.
// Runs under xvfb-run: print is driven through its window with xdotool;
// the other programs run offscreen.
#include "LabTables.h"
#include "TestHome.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace {

// Whether the process has a handler for sig: its event loop is running.
bool catches(qint64 pid, int sig)
{
    // SigCgt in /proc/PID/status is a hex mask where bit sig-1 is set when sig is caught. SIGTERM
    // is 15, so the check is bit 14 (0x4000). An unreadable file, such as after the process has
    // ended, or a missing line gives false.
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1u;
    return false;
}

// Whether the process holds file open.
bool holds(qint64 pid, const QString& file)
{
    // Each entry in /proc/PID/fd is a link to an open file. The target is compared exactly, so
    // file must be the same absolute path the process opened. QDir::System keeps links whose
    // targets are not ordinary files in the listing.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == file)
            return true;
    return false;
}

// Returns an empty string when xdotool does not finish within 30 s, and trimmed output otherwise.
// Setting ZARNEL_TRACE_XDOTOOL logs every call and its answer.
QString xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(30000))
        return QString();
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (qEnvironmentVariableIsSet("ZARNEL_TRACE_XDOTOOL"))
        qInfo("xdotool %s -> %s", qPrintable(args.join(u' ')), qPrintable(out));
    return out;
}

// A visible window (of pid, when given) whose title starts with title.
QString windowOf(qint64 pid, const QString& title)
{
    // A pid of 0 or less searches every process. The search prints one window id per line, and the
    // first id whose name starts with title is returned, or an empty string if none does.
    QStringList args{QStringLiteral("search"), QStringLiteral("--onlyvisible")};
    if (pid > 0)
        args << QStringLiteral("--pid") << QString::number(pid);
    args << QStringLiteral("--name") << title;
    // The search also matches other windows of the process: check the title.
    for (const QString& id : xdotool(args).split(u'\n', Qt::SkipEmptyParts))
        if (xdotool({QStringLiteral("getwindowname"), id}).startsWith(title))
            return id;
    return QString();
}

int count(const QString& store, const QString& sql)
{
    // -1 means the store could not be opened or the query gave no row, which keeps it apart from a
    // real count of 0. The connection is read-only, so counting never creates or changes the
    // store.
    int n = -1;
    {
        // The inner scope destroys db before removeDatabase. Removing a connection still held by a
        // handle makes Qt warn that it is in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(store);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                n = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return n;
}

// Polls pred until it holds or ms have passed on the clock: QTRY_* counts
// its own steps, not the time each xdotool call takes.
template <class F>
bool eventually(F pred, int ms)
{
    // Each round costs 100 ms plus the time pred itself takes. After the deadline, pred is asked
    // once more, so a condition that came true during the last wait still counts.
    const QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QTest::qWait(100);
    }
    return true;
}

} // namespace

class UnpackedTests : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString programs_;
    QString bin_;
    QString home_;
    QString data_;
    QString store_;
    // Every program started by this run gets the same value as ZARNEL_SHM_SUFFIX, for example
    // "-pkg4242" for pid 4242. Two runs in different processes get different values.
    QByteArray suffix_ = "-pkg" + QByteArray::number(::getpid());

    // With no ZARNEL_HOME or XDG_DATA_HOME and HOME set to home_, the installed rule picks
    // home_/.local/share/zarnel, which is data_. platform chooses the Qt window-system plugin.
    QProcessEnvironment env(const char* platform) const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(QStringLiteral("ZARNEL_HOME"));
        e.remove(QStringLiteral("XDG_DATA_HOME"));
        e.insert(QStringLiteral("HOME"), home_);
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home_).filePath(QStringLiteral(".config")));
        e.insert(QStringLiteral("ZARNEL_STARTUP_WAIT_MS"), QStringLiteral("0"));
        e.insert(QStringLiteral("ZARNEL_SHM_SUFFIX"), QString::fromLatin1(suffix_));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        return e;
    }

    // Starts a launcher of the unpacked root.
    void start(QProcess& p, const QString& launcher, const QStringList& args, const char* platform = "offscreen")
    {
        p.setProcessEnvironment(env(platform));
        p.setWorkingDirectory(home_);
        // The child's standard error goes to the test's own, while standard output stays readable
        // through the QProcess.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QDir(bin_).filePath(launcher), args);
        QVERIFY2(p.waitForStarted(30000), qPrintable(launcher));
    }

    // Runs a launcher to its end; its output.
    QByteArray runTool(const QString& launcher, const QStringList& args)
    {
        // An empty result on a timeout or a non-zero exit makes the callers' contains() checks
        // fail, after the exit status is logged.
        QProcess p;
        start(p, launcher, args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            qWarning("%s: status %d", qPrintable(launcher), p.exitCode());
            return QByteArray();
        }
        return p.readAllStandardOutput();
    }

    // A NormalExit with code 0 after SIGTERM shows the program handled the signal and ended by
    // itself. A process killed by the signal would report CrashExit.
    void endWithSigterm(QProcess& p)
    {
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY2(p.waitForFinished(60000), "the program did not end");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

private slots:
    void initTestCase()
    {
        zarnel::test::startWatchdog(540000);
        QVERIFY(root_.isValid());
        const QString packageDir = qEnvironmentVariable("ZARNEL_TEST_PACKAGE_DIR"); // set by CTest
        QVERIFY2(!packageDir.isEmpty(), "ZARNEL_TEST_PACKAGE_DIR is not set (run through ctest)");
        // Exactly one zarnel_*.deb must be present. dpkg-deb -x unpacks it into root_ without
        // installing anything.
        const QStringList debs = QDir(packageDir).entryList({QStringLiteral("zarnel_*.deb")});
        QCOMPARE(debs.size(), 1);
        QProcess x;
        x.start(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), QDir(packageDir).filePath(debs.first()),
                                             root_.path()});
        QVERIFY(x.waitForFinished(120000));
        QCOMPARE(x.exitCode(), 0);
        programs_ = root_.filePath(QStringLiteral("usr/lib/zarnel"));
        bin_ = root_.filePath(QStringLiteral("usr/bin"));
        home_ = root_.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home_));
        data_ = QDir(home_).filePath(QStringLiteral(".local/share/zarnel"));
        store_ = QDir(data_).filePath(QStringLiteral("zarnel.db"));
        // An installed program folder is read-only to its users.
        QVERIFY(QFile::setPermissions(programs_, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    }

    void cleanupTestCase()
    {
        // The owner's write permission comes back so root_ can delete the files inside the program
        // folder when it is destroyed.
        QFile::setPermissions(programs_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void plixCreatesTheStoreInTheUsersDataFolder()
    {
        // The data folder must not exist yet, so its presence afterwards proves plix created it.
        QVERIFY(!QFileInfo::exists(data_));
        QProcess sim;
        start(sim, QStringLiteral("zarnel-capture-sim"), {});
        QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine() || sim.state() != QProcess::Running, 60000);
        // capture-sim's first line must announce that it is serving before plix starts.
        QVERIFY(sim.readLine().startsWith("capture-sim: serving"));

        QProcess plix;
        start(plix, QStringLiteral("zarnel-plix"), {});
        // SIGTERM is sent only once plix holds the store open and catches the signal, so the end
        // really tests a clean shutdown. If plix ends early, the wait stops and the next line
        // reports it.
        QTRY_VERIFY_WITH_TIMEOUT((holds(plix.processId(), store_) && catches(plix.processId(), SIGTERM))
                                     || plix.state() != QProcess::Running,
                                 120000);
        QCOMPARE(plix.state(), QProcess::Running);
        endWithSigterm(plix);
        QVERIFY(QFileInfo::exists(store_));
        // The data folder plix created gives no read permission to group or others.
        QCOMPARE(QFile::permissions(data_) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        // Nothing is written into the read-only program folder.
        QVERIFY(!QFileInfo::exists(QDir(programs_).filePath(QStringLiteral("zarnel.db"))));
        endWithSigterm(sim);
    }

    void toolsFillTheStore()
    {
        // The tool's output must name store_, which shows it used the user's folder. After this
        // run the maval table holds 6 rows.
        QVERIFY(runTool(QStringLiteral("zarnel-fixture-gen"), {QStringLiteral("-n"), QStringLiteral("6")})
                    .contains(store_.toUtf8()));
        QCOMPARE(count(store_, QStringLiteral("SELECT COUNT(*) FROM maval")), 6);
        QFile protocols(QDir(home_).filePath(QStringLiteral("protocolos.txt")));
        QVERIFY(protocols.open(QIODevice::WriteOnly));
        // One tab-separated line; after the import exactly one protocolos row has Protocolo 77.
        protocols.write("77\tTIRO DE TESTE\n");
        protocols.close();
        QVERIFY(runTool(QStringLiteral("zarnel-import-protocols"), {protocols.fileName()}).contains(store_.toUtf8()));
        QCOMPARE(count(store_, QStringLiteral("SELECT COUNT(*) FROM protocolos WHERE Protocolo = 77")), 1);
        // Another installation's tables, seen in a dry run; the store keeps its six.
        const QString lab = QDir(home_).filePath(QStringLiteral("outra-instalacao"));
        QVERIFY(QDir().mkpath(lab));
        zarnel::test::LabTables::smallLab().write(lab);
        QVERIFY(runTool(QStringLiteral("zarnel-importar"), {QStringLiteral("--from"), lab, QStringLiteral("--dry-run")})
                    .contains("Simulação: nada foi gravado."));
        QCOMPARE(count(store_, QStringLiteral("SELECT COUNT(*) FROM maval")), 6);
    }

    void viewerOpensTheStore()
    {
        QProcess viewer;
        start(viewer, QStringLiteral("zarnel-plixaval"), {});
        // Same wait as for plix: the store is open and SIGTERM is caught, or the process has
        // already ended.
        QTRY_VERIFY_WITH_TIMEOUT((holds(viewer.processId(), store_) && catches(viewer.processId(), SIGTERM))
                                     || viewer.state() != QProcess::Running,
                                 120000);
        QCOMPARE(viewer.state(), QProcess::Running);
        endWithSigterm(viewer);
    }

    void printWritesAReportThatRendersToPdf()
    {
        const QString reports = QDir(data_).filePath(QStringLiteral("relatorios"));
        // The report package is expected under the reports folder inside the user's data folder.
        const QString package = QDir(reports).filePath(QStringLiteral("impresso.exe"));
        QProcess print;
        // xcb, under xvfb-run, gives print a real window that xdotool can find and click.
        start(print, QStringLiteral("zarnel-print"), {}, "xcb");
        // Without its viewer beside it, print would close at once.
        QString window;
        // Stops when print has ended or its window has appeared. The next line tells the two
        // apart.
        QVERIFY(eventually(
            [&] {
                return print.state() != QProcess::Running
                       || !(window = windowOf(print.processId(), QStringLiteral("Zarnel Printer"))).isEmpty();
            },
            120000));
        QCOMPARE(print.state(), QProcess::Running);
        QVERIFY(holds(print.processId(), store_));
        QVERIFY(QFileInfo(reports).isDir());
        qInfo("print's window: %s", qPrintable(window));

        // An evaluation of the grid (below the button panel and the column
        // titles), then "&Gerar Relatórios", and the offered file name.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("200"),
                 QStringLiteral("110"), QStringLiteral("click"), QStringLiteral("1")});
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("100"),
                 QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1")});
        QString dialog;
        QVERIFY(eventually(
            [&] { return !(dialog = windowOf(print.processId(), QStringLiteral("Arquivo a ser criado"))).isEmpty(); },
            60000));
        qInfo("file dialog: %s", qPrintable(dialog));
        // The focus request is repeated until the dialog reports it holds the focus, since the
        // Return key goes to whichever window is focused.
        QVERIFY(eventually(
            [&] {
                xdotool({QStringLiteral("windowfocus"), dialog});
                return xdotool({QStringLiteral("getwindowfocus")}) == dialog;
            },
            30000));
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        // The wait ends only when the package is larger than mlq.dll in the program folder, not
        // merely when the file appears.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(package).size() > QFileInfo(QDir(programs_).filePath(QStringLiteral("mlq.dll"))).size(),
                                 60000);

        // The package shows itself; print does not wait for it.
        QString shown;
        // The package runs as its own process, so the search covers every process. Its pid is then
        // taken from the window.
        QVERIFY(eventually([&] { return !(shown = windowOf(0, QStringLiteral("Relatório - impresso.exe"))).isEmpty(); },
                           60000));
        const QString shownPid = xdotool({QStringLiteral("getwindowpid"), shown});
        QVERIFY(shownPid.toInt() > 0);
        qInfo("package written and shown");
        ::kill(pid_t(shownPid.toInt()), SIGTERM);
        // print is ended only after the shown package is sent SIGTERM. print must still answer
        // SIGTERM cleanly.
        endWithSigterm(print);

        // The package writes its pages to a PDF without a window.
        const QString pdf = QDir(home_).filePath(QStringLiteral("relatorio.pdf"));
        QProcess render;
        render.setProcessEnvironment(env("offscreen"));
        // Run offscreen with --pdf, the package must exit 0 having written the PDF.
        render.start(package, {QStringLiteral("--pdf"), pdf});
        QVERIFY(render.waitForFinished(120000));
        QCOMPARE(render.exitCode(), 0);
        QProcess text;
        // pdftotext with "-" writes the text to standard output. A failure shows its first 400
        // characters.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString pages = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(pages.contains(QStringLiteral("Relatório de Avaliação")), qPrintable(pages.left(400)));
    }
};

// Runs only UnpackedTests. The watchdog for this suite starts in initTestCase.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    UnpackedTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_unpacked.moc"
