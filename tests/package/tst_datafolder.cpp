// Which data folder a program uses: ZARNEL_HOME wins; a suite where it was
// built keeps its data beside the executable; an installed suite keeps them
// in the user's data folder (created on first start) or in the lab's folder
// when the setting asks for it. The rule as a function, and as a real
// program copied into a folder with and without the installation mark.
#include "HelperPath.h"
#include "common/DataFolder.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace zarnel;

// Lets DataFolderRule be a data column in rule_data and be fetched in rule().
Q_DECLARE_METATYPE(zarnel::DataFolderRule)

namespace {

// Fixes the executable, home and lab folders, and varies only the four inputs the rows change. The
// expected paths in rule_data come from these constants: home /home/coach with no usable xdg gives
// /home/coach/.local/share/zarnel.
DataFolderInputs inputs(const QString& zarnelHome, bool installed, const QString& xdg, const QString& lab)
{
    DataFolderInputs in;
    in.zarnelHome = zarnelHome;
    in.executableFolder = QStringLiteral("/opt/suite/bin");
    in.installed = installed;
    in.xdgDataHome = xdg;
    in.homeFolder = QStringLiteral("/home/coach");
    in.labSetting = lab;
    in.labFolder = QStringLiteral("/var/lib/zarnel");
    return in;
}

} // namespace

class DataFolderTests : public QObject {
    Q_OBJECT

private slots:
    // The rows set the precedence. A non-empty ZARNEL_HOME gives Environment in every case.
    // Otherwise, not installed gives BuildTree, the executable folder, whatever xdg or lab say.
    // Otherwise, a lab setting of "laboratorio", after trimming and in any case, gives the lab
    // folder. Otherwise the rule is User: an absolute xdg plus "/zarnel", or else home plus
    // "/.local/share/zarnel". So "rel/dir" falls back to home.
    void rule_data()
    {
        QTest::addColumn<QString>("zarnelHome");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("xdg");
        QTest::addColumn<QString>("lab");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<DataFolderRule>("rule");
        const auto env = DataFolderRule::Environment;
        const auto tree = DataFolderRule::BuildTree;
        const auto user = DataFolderRule::User;
        const auto labRule = DataFolderRule::Laboratory;
        QTest::newRow("build tree") << "" << false << "" << "" << "/opt/suite/bin" << tree;
        QTest::newRow("build tree ignores the lab setting")
            << "" << false << "/x" << "laboratorio" << "/opt/suite/bin" << tree;
        QTest::newRow("installed: ~/.local/share") << "" << true << "" << "" << "/home/coach/.local/share/zarnel" << user;
        QTest::newRow("installed: XDG_DATA_HOME") << "" << true << "/data/c" << "" << "/data/c/zarnel" << user;
        QTest::newRow("installed: relative XDG_DATA_HOME ignored")
            << "" << true << "rel/dir" << "" << "/home/coach/.local/share/zarnel" << user;
        QTest::newRow("installed: lab setting") << "" << true << "/data/c" << "laboratorio" << "/var/lib/zarnel" << labRule;
        QTest::newRow("installed: lab setting, any case")
            << "" << true << "" << " Laboratorio " << "/var/lib/zarnel" << labRule;
        QTest::newRow("installed: other setting value") << "" << true << "" << "usuario"
                                                        << "/home/coach/.local/share/zarnel" << user;
        QTest::newRow("ZARNEL_HOME over the build tree") << "/tmp/h" << false << "" << "" << "/tmp/h" << env;
        QTest::newRow("ZARNEL_HOME over the user's folder") << "/tmp/h" << true << "/data/c" << "" << "/tmp/h" << env;
        QTest::newRow("ZARNEL_HOME over the lab setting") << "/tmp/h" << true << "" << "laboratorio" << "/tmp/h" << env;
    }

    // Compares both the path and the rule, so the right folder reached by the wrong branch still
    // fails.
    void rule()
    {
        QFETCH(QString, zarnelHome);
        QFETCH(bool, installed);
        QFETCH(QString, xdg);
        QFETCH(QString, lab);
        QFETCH(QString, folder);
        QFETCH(DataFolderRule, rule);
        const DataFolderChoice c = chooseDataFolder(inputs(zarnelHome, installed, xdg, lab));
        QCOMPARE(c.path, folder);
        QCOMPARE(c.rule, rule);
    }

    // The real fixture generator, copied beside or away from the mark.
    void realProgram_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("zarnelHome");
        QTest::addColumn<QString>("expected"); // relative to the test's folder
        // Paths are relative to the temporary root. prog holds the copied executable and perhaps
        // the mark, home is HOME, and chosen is ZARNEL_HOME.
        QTest::newRow("build tree: beside the executable") << false << false << "prog/zarnel.db";
        QTest::newRow("installed: the user's data folder, created") << true << false << "home/.local/share/zarnel/zarnel.db";
        QTest::newRow("installed, ZARNEL_HOME") << true << true << "chosen/zarnel.db";
        QTest::newRow("build tree, ZARNEL_HOME") << false << true << "chosen/zarnel.db";
    }

    void realProgram()
    {
        QFETCH(bool, marked);
        QFETCH(bool, zarnelHome);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir root(dir.path());
        QVERIFY(root.mkpath(QStringLiteral("prog")) && root.mkpath(QStringLiteral("home"))
                && root.mkpath(QStringLiteral("chosen")));
        const QString exe = root.filePath(QStringLiteral("prog/fixture-gen"));
        // A copy rather than the original, so its executable folder is prog, where the mark may or
        // may not be placed.
        QVERIFY(QFile::copy(helperPath(FIXTURE_GEN), exe));
        if (marked) {
            // Opening for writing creates an empty file named by installationMarkName(). Only its
            // presence matters, and it is closed when this scope ends.
            QFile mark(root.filePath(QStringLiteral("prog/") + installationMarkName()));
            QVERIFY(mark.open(QIODevice::WriteOnly));
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME moves into the temporary root. Without XDG_DATA_HOME, the user folder falls back to
        // HOME/.local/share. XDG_CONFIG_HOME keeps settings lookups inside the temporary home too.
        env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("home/.config")));
        if (zarnelHome)
            env.insert(QStringLiteral("ZARNEL_HOME"), root.filePath(QStringLiteral("chosen")));
        else
            env.remove(QStringLiteral("ZARNEL_HOME"));
        QProcess p;
        p.setProcessEnvironment(env);
        // The program writes zarnel.db into whichever folder it chose, so where that file appears
        // shows which rule ran.
        p.start(exe, {QStringLiteral("-n"), QStringLiteral("2")});
        QVERIFY(p.waitForFinished(120000));
        // The program's standard error becomes the failure message.
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QVERIFY2(QFile::exists(root.filePath(expected)), qPrintable(expected));
        // Nothing anywhere else.
        const QStringList places{QStringLiteral("prog/zarnel.db"), QStringLiteral("home/.local/share/zarnel/zarnel.db"),
                                 QStringLiteral("chosen/zarnel.db")};
        // The other two candidate places must stay empty, so a program that wrote a store in two
        // folders still fails.
        for (const QString& place : places)
            if (place != expected)
                QVERIFY2(!QFile::exists(root.filePath(place)), qPrintable(place));
        // When the program itself created the user's folder, that folder must give no read
        // permission to group or others. The lab and ZARNEL_HOME cases are not checked.
        if (marked && !zarnelHome)
            QCOMPARE(QFile::permissions(root.filePath(QStringLiteral("home/.local/share/zarnel")))
                         & (QFile::ReadGroup | QFile::ReadOther),
                     QFile::Permissions());
    }
};

// Used by main, which owns the object through a unique_ptr.
QObject* makeDataFolderTests() { return new DataFolderTests; }

#include "tst_datafolder.moc"
