// Another program holding the store under an exclusive lock: exclusive
// locking mode, a write transaction open, no reader let in. Says "locked"
// and keeps the lock until its standard input closes.
//
//   store_locker FILE
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    int status = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        QSqlQuery q(db);
        if (!db.open() || !q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"))
            || !q.exec(QStringLiteral("BEGIN EXCLUSIVE"))
            || !q.exec(QStringLiteral("UPDATE maval SET Observacoes = Observacoes"))) {
            std::printf("failed %s\n", qPrintable(db.lastError().text() + q.lastError().text()));
            status = 1;
        } else {
            std::printf("locked\n");
            std::fflush(stdout);
            while (std::fgetc(stdin) != EOF) {
            }
            q.exec(QStringLiteral("ROLLBACK"));
        }
        std::fflush(stdout);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    return status;
}
