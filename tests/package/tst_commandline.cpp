// --help and --version of every program and tool: answered in Portuguese
// without a display, a store or settings; the programs' own arguments keep
// their meaning (plix's window id, a report package's --pdf FILE).
#include "common/CommandLineInfo.h"
#include "zarnel_version.h"
#include "HelperPath.h"
#include <QProcess>
#include <QTest>
#include <vector>

using namespace zarnel;

// Registering InfoRequest as a metatype lets it be a QTest data column and be read back with
// QFETCH in request().
Q_DECLARE_METATYPE(zarnel::InfoRequest)

namespace {

// One row of programAnswers_data. The name must follow "Uso: " at the start of the help, and it
// comes before "(Zarnel)" in the version line.
struct Program {
    const char* name;
    const char* path; // file name beside the test
    // Checked only as a substring of the --help output, so any phrase unique to that program's
    // help will do.
    const char* helpMark; // a phrase of its own help
};

const Program kPrograms[] = {
    {"plix", PLIX_EXE, "JANELA"},
    {"print", PRINT_EXE, "Zarnel - Relatórios"},
    {"plixaval", PLIXAVAL_EXE, "Zarnel - Avaliados"},
    {"mlq", MLQ_EXE, "--pdf ARQUIVO"},
    {"capture-sim", CAPTURE_SIM_EXE, "--dry-run"},
    {"capture-service", CAPTURE_SERVICE_EXE, "--headless"},
    {"fixture-gen", FIXTURE_GEN, "--evaluations"},
    {"import-protocols", IMPORT_PROTOCOLS_EXE, "Importa protocolos"},
    {"sprint-profile", SPRINT_PROFILE_EXE, "--evaluation N"},
    {"import-tables", IMPORT_TABLES_EXE, "--from PASTA"},
};

} // namespace

class CommandLineTests : public QObject {
    Q_OBJECT

private slots:
    // The rows fix the rule for infoRequest. With firstOnly, only the first argument counts:
    // {"123", "--help"} and {"--pdf", "--help"} give None. Without firstOnly, an option anywhere
    // counts ({"-n", "5", "--version"} gives Version) until "--". Matching is exact, so
    // "--helpful" gives None. No arguments also gives None.
    void request_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("firstOnly");
        QTest::addColumn<InfoRequest>("expected");
        QTest::newRow("nothing") << QStringList{} << true << InfoRequest::None;
        QTest::newRow("--help") << QStringList{"--help"} << true << InfoRequest::Help;
        QTest::newRow("-h") << QStringList{"-h"} << false << InfoRequest::Help;
        QTest::newRow("--version") << QStringList{"--version"} << true << InfoRequest::Version;
        QTest::newRow("a window id") << QStringList{"12345678"} << true << InfoRequest::None;
        QTest::newRow("window id, then --help (windowed)") << QStringList{"123", "--help"} << true << InfoRequest::None;
        QTest::newRow("--pdf named --help") << QStringList{"--pdf", "--help"} << true << InfoRequest::None;
        QTest::newRow("tool: option anywhere") << QStringList{"-n", "5", "--version"} << false << InfoRequest::Version;
        QTest::newRow("tool: after --") << QStringList{"--", "--help"} << false << InfoRequest::None;
        QTest::newRow("not a prefix") << QStringList{"--helpful"} << false << InfoRequest::None;
    }

    // Builds a C-style argv with "prog" as argv[0]. bytes is filled completely before any pointer
    // is taken, and it outlives the infoRequest call, so every const char* stays valid.
    void request()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, firstOnly);
        QFETCH(InfoRequest, expected);
        std::vector<QByteArray> bytes{QByteArray("prog")};
        for (const QString& a : args)
            bytes.push_back(a.toUtf8());
        std::vector<const char*> argv;
        for (const QByteArray& b : bytes)
            argv.push_back(b.constData());
        // argc includes "prog", so the "--help" row passes argc 2.
        QCOMPARE(infoRequest(int(argv.size()), argv.data(), firstOnly), expected);
    }

    // One row per entry of kPrograms, named after the program so a failure names the program at
    // fault.
    void programAnswers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mark");
        for (const Program& p : kPrograms)
            QTest::newRow(p.name) << helperPath(p.path) << QString::fromUtf8(p.name)
                                  << QString::fromUtf8(p.helpMark);
    }

    void programAnswers()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, mark);
        // No display at all: the answer comes before any window system.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Forcing xcb with no DISPLAY means a program that reached the window system before
        // answering would fail to connect, instead of quietly using another platform.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Because ZARNEL_HOME wins the data-folder choice, pointing it at a missing folder keeps
        // the program away from any real store or user folder.
        env.insert(QStringLiteral("ZARNEL_HOME"), QStringLiteral("/nonexistent/zarnel"));

        QProcess help;
        help.setProcessEnvironment(env);
        help.start(path, {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(60000));
        QCOMPARE(help.exitStatus(), QProcess::NormalExit);
        QCOMPARE(help.exitCode(), 0);
        const QString text = QString::fromUtf8(help.readAllStandardOutput());
        // On failure the whole output is printed, so a wrong first line can be seen.
        QVERIFY2(text.startsWith(QStringLiteral("Uso: %1").arg(name)), qPrintable(text));
        QVERIFY2(text.contains(mark), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("mostra a versão e termina")));
        // A leftover "%1" would mean an arg() substitution in the help text was never filled.
        QVERIFY(!text.contains(QStringLiteral("%1")));
        // --help must write nothing to standard error, not even a warning.
        QCOMPARE(help.readAllStandardError(), QByteArray());

        QProcess version;
        version.setProcessEnvironment(env);
        version.start(path, {QStringLiteral("--version")});
        QVERIFY(version.waitForFinished(60000));
        QCOMPARE(version.exitCode(), 0);
        // The version answer is exactly one line, "name (Zarnel) version", ending in a newline.
        QCOMPARE(QString::fromUtf8(version.readAllStandardOutput()),
                 QStringLiteral("%1 (Zarnel) %2\n").arg(name, QStringLiteral(ZARNEL_BUILD_VERSION)));
    }
};

// Used by main, which owns the object through a unique_ptr.
QObject* makeCommandLineTests() { return new CommandLineTests; }

#include "tst_commandline.moc"
