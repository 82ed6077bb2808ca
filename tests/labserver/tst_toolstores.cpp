// Tools write only where their command line says: a server that
// ZARNEL_DATABASE or the settings file names (a lab PC's own) never gets
// fixture-gen's fake evaluations nor an import; a server gets them only
// when --database names it.
#include "HelperPath.h"
#include "TestHome.h"
#include "data/EvaluationTables.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Rows of a table in a database of the test server (-1 when unreadable).
int serverRows(const QString& database, const QString& table)
{
    // n starts at -1, so a server that cannot be opened, or a query that fails or returns no row,
    // gives the unreadable result.
    int n = -1;
    // A named connection leaves Qt's default connection alone. Reusing one name on every call
    // works because the connection is removed before the function returns.
    const QString conn = QStringLiteral("tool-stores-check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        db.setHostName(serverSocketFolder());
        db.setUserName(QStringLiteral("zarnel_admin"));
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery q(db);
            // The table name is put into the SQL by text substitution, so only the fixed names
            // from Tool belong here. count(*) yields exactly one row, which the single next()
            // reads.
            if (q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table)) && q.next())
                n = q.value(0).toInt();
        }
        // The inner braces make sure this QSqlDatabase handle is destroyed before removeDatabase.
        // Qt warns when a connection is removed while a handle to it still exists.
        db.close();
    }
    // Removing the connection lets the next call add one under the same name without a
    // duplicate-connection warning.
    QSqlDatabase::removeDatabase(conn);
    return n;
}

// Rows of a table in zarnel.db of folder (-1 when there is no file).
int fileRows(const QString& folder, const QString& table)
{
    // Checking for the file first means a folder the tool never wrote reads as -1, and the folder
    // is not opened as a store.
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("zarnel.db"))))
        return -1;
    EvaluationTables db(StorePlace::file(folder), false);
    // Any name other than "maval" reads protocolos. The two tables that tool() returns are
    // therefore the only ones this function handles correctly.
    Table& t = table == QLatin1String("maval") ? db.maval() : db.protocolos();
    return t.recordCount();
}

// One tool run: its full command line (program first), the table it fills, and how many rows that
// table should hold after one run.
struct Tool {
    QStringList args;
    QString table;
    int rows = 0;
};

// Any name other than "fixture-gen" is treated as the import tool. fixture-gen is asked for 3
// evaluations (-n 3), so 3 maval rows are expected. The import is given a one-line protocols file
// written into the folder, so 1 protocolos row is expected.
Tool tool(const QString& name, const QString& folder)
{
    if (name == QLatin1String("fixture-gen"))
        return {{helperPath(FIXTURE_GEN), QStringLiteral("-d"), folder, QStringLiteral("-n"), QStringLiteral("3")},
                QStringLiteral("maval"), 3};
    const QString file = QDir(folder).filePath(QStringLiteral("protocolos.txt"));
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write("7\tQUARENTA METROS\n");
    return {{helperPath(IMPORT_PROTOCOLS_EXE), QStringLiteral("-d"), folder, file}, QStringLiteral("protocolos"), 1};
}

// Returns the exit code, or -1 if the process crashed or did not finish within 120 s. err is only
// filled when the process finished in time.
int run(const QStringList& command, const QProcessEnvironment& env, QString* err)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished(120000)) {
        p.kill();
        // After kill, the process is reaped before the QProcess is destroyed, so no child is left
        // running.
        p.waitForFinished();
        return -1;
    }
    *err = QString::fromUtf8(p.readAllStandardError());
    // A crash gives -1 instead of an exit code that means nothing.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

class ToolStoreTests : public QObject {
    Q_OBJECT
private slots:
    // Two tools, each with the lab's server named in one of two ways: in the environment or in the
    // settings file.
    void serverOfTheEnvironmentIsNeverWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inSettings"); // the settings file names it, not the environment
        QTest::newRow("fixture-gen, environment") << "fixture-gen" << false;
        QTest::newRow("fixture-gen, settings file") << "fixture-gen" << true;
        QTest::newRow("import-protocols, environment") << "import-protocols" << false;
        QTest::newRow("import-protocols, settings file") << "import-protocols" << true;
    }
    // Runs the tool with only its folder on the command line, then checks two things. The tool's
    // rows must be in the folder's file. On a server run, the lab's database must still have no
    // rows in that table.
    void serverOfTheEnvironmentIsNeverWritten()
    {
        QFETCH(QString, name);
        QFETCH(bool, inSettings);
        TestHome home;
        // The lab's server: on a file run one that is not there at all.
        const QString lab = serverRun() ? home.database()->connInfo()
                                        : QStringLiteral("host=/nonexistent/zarnel connect_timeout=2 dbname=zarnel user=estacao1");
        if (serverRun()) {
            // The lab's tables are there, as on a server in use.
            EvaluationTables made(home.path());
        }
        // folder receives the tool's file. config is an empty configuration folder, so no settings
        // file outside the test can name a server.
        QTemporaryDir folder, config;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARNEL_PROTOCOL_SEED"), QStringLiteral("0"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        if (inSettings) {
            // With the variable gone, the settings file is the only place that names the lab's
            // server.
            env.remove(QStringLiteral("ZARNEL_DATABASE"));
            QSettings s(QDir(config.path()).filePath(QStringLiteral("Quelra.Zarnel.ini")), QSettings::IniFormat);
            // QSettings writes this value out when s is destroyed at the end of the block, which
            // happens before the tool starts.
            s.setValue(QStringLiteral("Parametros/ZARNEL_DATABASE"), lab);
        } else {
            env.insert(QStringLiteral("ZARNEL_DATABASE"), lab);
        }
        const Tool t = tool(name, folder.path());
        QString err;
        // Exit status 0 and an empty stderr mean the tool neither failed nor complained about the
        // server it was pointed at.
        QCOMPARE(run(t.args, env, &err), 0);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // 3 maval rows for fixture-gen, or 1 protocolos row for the import, in the folder's
        // zarnel.db.
        QCOMPARE(fileRows(folder.path(), t.table), t.rows);
        if (serverRun())
            QCOMPARE(serverRows(home.database()->name(), t.table), 0);
    }

    void serverNamedOnTheCommandLineIsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("fixture-gen") << "fixture-gen";
        QTest::newRow("import-protocols") << "import-protocols";
    }
    void serverNamedOnTheCommandLineIsWritten()
    {
        // Without a server there is nothing for --database to name.
        if (!serverRun())
            QSKIP("needs the test server");
        QFETCH(QString, name);
        TestHome home;
        QTemporaryDir folder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARNEL_PROTOCOL_SEED"), QStringLiteral("0"));
        // With the variable removed, only the command line names a server.
        env.remove(QStringLiteral("ZARNEL_DATABASE"));
        Tool t = tool(name, folder.path());
        // --database is appended after the tool's own arguments, so -d still names the folder.
        t.args << QStringLiteral("--database") << home.database()->connInfo();
        QString err;
        QCOMPARE(run(t.args, env, &err), 0);
        // The server holds exactly the rows one run writes: 3 for fixture-gen, 1 for the import.
        QCOMPARE(serverRows(home.database()->name(), t.table), t.rows);
        // -1 means no zarnel.db was created in the folder, even though -d named it.
        QCOMPARE(fileRows(folder.path(), t.table), -1);
    }
};

// Runs every slot of ToolStoreTests with the given arguments and returns qExec's result, which is
// non-zero if a test failed.
int runToolStoreTests(int argc, char** argv)
{
    ToolStoreTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_toolstores.moc"
