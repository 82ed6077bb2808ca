// Another program holding the store's write lock for a while: opens the
// store file, takes the write lock, says "locked", keeps it the given
// number of milliseconds, commits and says "released".
//
//   store_holder FILE MILLISECONDS
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    int status = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        const bool open = db.open();
        QSqlQuery q(db);
        if (!open || !q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            std::printf("failed %s\n", qPrintable(db.lastError().text() + q.lastError().text()));
            status = 1;
        } else {
            std::printf("locked\n");
            std::fflush(stdout);
            QThread::msleep(QByteArray(argv[2]).toULong());
            q.exec(QStringLiteral("COMMIT"));
            std::printf("released\n");
        }
        std::fflush(stdout);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    return status;
}
