/*
 * Runs the PostgreSQL test server's administration: the server's socket folder is read from the
 * file named by ZARNEL_TEST_SERVER, and each statement gets its own short-lived QPSQL connection
 * as zarnel_admin. TestDatabase and ReadOnlyRole create a uniquely named database or login role
 * when constructed and drop it when destroyed. serverControl runs the cluster script with an
 * action.
 */
#include "TestServer.h"
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace zarnel::test {

QString serverSocketFolder()
{
    // The environment variable names a file, and the folder is that file's contents; an unreadable
    // file gives an empty string.
    QFile f(QString::fromLocal8Bit(qgetenv("ZARNEL_TEST_SERVER")));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(f.readAll()).trimmed();
}

bool serverRun() { return !qgetenv("ZARNEL_TEST_SERVER").isEmpty(); }

QString serverConnInfo(const QString& database)
{
    return QStringLiteral("host=%1 user=zarnel_admin dbname=%2").arg(serverSocketFolder(), database);
}

bool serverExec(const QString& database, const QString& sql)
{
    // A UUID-based connection name keeps separate calls from sharing a connection.
    const QString name = QStringLiteral("admin-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(serverSocketFolder());
        db.setUserName(QStringLiteral("zarnel_admin"));
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                qWarning("test server: %s", qPrintable(q.lastError().text()));
        } else {
            qWarning("test server: %s", qPrintable(db.lastError().text()));
        }
        // The inner scope ends db's handle before removeDatabase, which Qt needs before it can
        // remove the connection.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

TestDatabase::TestDatabase()
    : name_(QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(20))
{
    // Without the database no server test can run, so the process stops.
    if (!serverExec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name_)))
        qFatal("test server: could not create a database");
}

TestDatabase::~TestDatabase()
{
    // WITH (FORCE) drops the database even when sessions still hold it.
    serverExec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
}

ReadOnlyRole::ReadOnlyRole(const QString& database)
    : name_(QStringLiteral("leitura_") + QUuid::createUuid().toString(QUuid::Id128).left(16)), database_(database)
{
    // The three steps run in order, and the first failure skips the rest and stops the process.
    if (!serverExec(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE %1 LOGIN").arg(name_))
        || !serverExec(database, QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(name_))
        || !serverExec(database, QStringLiteral("GRANT SELECT ON SEQUENCE zarnel_mudancas TO %1").arg(name_)))
        qFatal("test server: could not make a role that only reads");
}

ReadOnlyRole::~ReadOnlyRole()
{
    // Its sessions go first; what it was granted goes with it.
    serverExec(QStringLiteral("postgres"),
               QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%1'").arg(name_));
    serverExec(database_, QStringLiteral("DROP OWNED BY %1").arg(name_));
    serverExec(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS %1").arg(name_));
}

QString ReadOnlyRole::connInfo() const
{
    return QStringLiteral("host=%1 user=%2 dbname=%3").arg(serverSocketFolder(), name_, database_);
}

bool serverControl(const QString& action)
{
    const QString script = QString::fromLocal8Bit(qgetenv("ZARNEL_TEST_SERVER_SCRIPT"));
    QProcess p;
    // Not from the test's working folder, which a program under test may
    // have made a home that is gone by now.
    p.setWorkingDirectory(QStringLiteral("/"));
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("sh"), {script, action, QString::fromLocal8Bit(qgetenv("ZARNEL_TEST_SERVER"))});
    // True only if the script ends normally with code 0 within two minutes.
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace zarnel::test
