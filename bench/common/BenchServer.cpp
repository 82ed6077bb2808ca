/*
 * Starts a PostgreSQL cluster by running the cluster script through sh, giving it a state file in
 * a temporary folder, and then reads the socket's host from that file. The destructor stops the
 * cluster only if the start succeeded. createDatabase connects as zarnel_admin to the postgres
 * database, runs CREATE DATABASE and records any failure in why_. address builds a connection
 * string from that socket.
 */
#include "BenchServer.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace zarnel::bench {

BenchServer::BenchServer()
{
    state_ = QDir(stateDir_.path()).filePath(QStringLiteral("pg.state"));
    // A nonzero exit leaves started_ false, so the destructor does not run stop.
    if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral(PG_CLUSTER_SCRIPT), QStringLiteral("start"), state_}) != 0) {
        why_ = QStringLiteral("the PostgreSQL test cluster did not start (package postgresql)");
        return;
    }
    started_ = true;
    QFile f(state_);
    if (f.open(QIODevice::ReadOnly))
        socket_ = QString::fromLocal8Bit(f.readAll()).trimmed();
}

BenchServer::~BenchServer()
{
    if (started_)
        QProcess::execute(QStringLiteral("sh"), {QStringLiteral(PG_CLUSTER_SCRIPT), QStringLiteral("stop"), state_});
}

bool BenchServer::createDatabase(const QString& name)
{
    // why_ is never cleared, so after one failure every later call returns false at once.
    if (!why_.isEmpty())
        return false;
    const QString conn = QStringLiteral("bench-admin");
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        admin.setHostName(socket_);
        admin.setUserName(QStringLiteral("zarnel_admin"));
        admin.setDatabaseName(QStringLiteral("postgres"));
        QSqlQuery q(admin);
        if (!admin.open())
            why_ = QStringLiteral("no connection to the cluster: ") + admin.lastError().text();
        else if (!q.exec(QStringLiteral("CREATE DATABASE %1").arg(name)))
            why_ = QStringLiteral("no database on the cluster: ") + q.lastError().text();
        admin.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return why_.isEmpty();
}

QString BenchServer::address(const QString& database) const
{
    return QStringLiteral("host=%1 user=zarnel_admin dbname=%2").arg(socket_, database);
}

} // namespace zarnel::bench
