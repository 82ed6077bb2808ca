/*
 * Builds and inspects SQLite stores for the tests. makeStore fills a new store through
 * EvaluationTables in one transaction and checkpoints the WAL, so the main file holds every row.
 * alterStore and rowsIn each open a separate connection under a unique name, close it inside a
 * scope and only then remove it, since QSqlDatabase must have no live handle when a connection is
 * removed.
 */
#include "StoreMaker.h"
#include "data/EvaluationTables.h"
#include "data/Store.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace zarnel::test {

QString makeStore(const QString& folder, int evaluations, int splits)
{
    EvaluationTables db(folder);
    QSqlDatabase d = db.store().db();
    QSqlQuery q(d);
    q.exec(QStringLiteral("BEGIN"));
    for (int a = 1; a <= 3; ++a)
        q.exec(QStringLiteral("INSERT INTO avaliados (Avaliado, Nome, Nascimento, Sexo) "
                              "VALUES (%1, 'ATLETA %1', '2000-01-0%1', 'M')").arg(a));
    for (int e = 1; e <= evaluations; ++e) {
        q.prepare(QStringLiteral("INSERT INTO maval (Avaliacao, AvaliadoNome, AvaliadoN, Data, Npontos, Qtdcorridas, "
                                 "Observacoes, Tipo) VALUES (?, ?, ?, '2024-03-01', ?, 1, ?, 'Cabo')"));
        q.addBindValue(e);
        q.addBindValue(QStringLiteral("ATLETA NÚMERO %1 DO GRUPO DE VELOCIDADE").arg(e));
        // Athlete numbers cycle 2, 3, 1 as e goes 1, 2, 3.
        q.addBindValue(1 + e % 3);
        q.addBindValue(splits);
        q.addBindValue(QStringLiteral("OBSERVAÇÃO %1").arg(e));
        q.exec();
        // Writes splits + 1 rows per evaluation. Sequence 0 has 0 metres, 160 ms and a null Ms;
        // each later split has 10 m in 1000 + 10·s ms, with Ms as the matching m/s, so s = 2 gives
        // 10000/1020, about 9.80.
        for (int s = 0; s <= splits; ++s) {
            q.prepare(QStringLiteral("INSERT INTO saval (Avaliacao, Sequencia, Metros, Milisegundos, Ms) "
                                     "VALUES (?, ?, ?, ?, ?)"));
            q.addBindValue(e);
            q.addBindValue(s);
            q.addBindValue(s == 0 ? 0 : 10);
            q.addBindValue(s == 0 ? 160 : 1000 + 10 * s);
            q.addBindValue(s == 0 ? QVariant() : QVariant(10000.0 / (1000 + 10 * s)));
            q.exec();
        }
    }
    q.exec(QStringLiteral("COMMIT"));
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return EvaluationTables::fileNameIn(folder);
}

bool alterStore(const QString& file, const QStringList& statements)
{
    const QString conn = QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString& s : statements) {
            // After the first failure the later statements are skipped, but the checkpoint and
            // close still run.
            if (ok && !q.exec(s)) {
                qWarning("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
                ok = false;
            }
        }
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

int rowsIn(const QString& file, const QString& table)
{
    const QString conn = QUuid::createUuid().toString();
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        // Read-only, so counting takes no write lock and does not create a missing file; an
        // unopenable file or missing table leaves -1.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) && q.next())
                n = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return n;
}

} // namespace zarnel::test
