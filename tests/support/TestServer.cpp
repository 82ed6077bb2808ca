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
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

TestDatabase::TestDatabase()
    : name_(QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(20))
{
    if (!serverExec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name_)))
        qFatal("test server: could not create a database");
}

TestDatabase::~TestDatabase()
{
    serverExec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
}

bool serverControl(const QString& action)
{
    const QString script = QString::fromLocal8Bit(qgetenv("ZARNEL_TEST_SERVER_SCRIPT"));
    return QProcess::execute(QStringLiteral("sh"), {script, action, QString::fromLocal8Bit(qgetenv("ZARNEL_TEST_SERVER"))}) == 0;
}

} // namespace zarnel::test
