// The store file: creation, bad files, unwritable folders, backup copy.
#include "DataFixture.h"
#include "data/Schema.h"
#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <unistd.h>

using namespace zarnel;
using namespace zarnel::test;

namespace {
QByteArray digest(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
} // namespace

class StoreTest : public QObject {
    Q_OBJECT
private slots:
    void createsTheFiveTables()
    {
        if (serverRun())
            QSKIP("about the SQLite file; the server's checks are in ServerTest");
        TestHome home;
        EvaluationTables db(home.path());
        QCOMPARE(db.store().fileName(), home.file("zarnel.db"));
        for (const TableDef& t : schema::all()) {
            const QSqlRecord r = db.store().db().record(t.name);
            QVERIFY2(!r.isEmpty(), qPrintable(t.name));
            for (const FieldDef& f : t.fields)
                QCOMPARE(r.indexOf(f.name) >= 0, !f.calculated);
        }
        QSqlQuery q(db.store().db());
        QVERIFY(q.exec("PRAGMA journal_mode"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("wal"));
    }

    void notADatabaseIsLeftUntouched()
    {
        if (serverRun())
            QSKIP("about the SQLite file; the server's checks are in ServerTest");
        TestHome home;
        {
            QFile f(home.file("zarnel.db"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("planilha antiga, não é um banco\n").repeated(200));
        }
        const QByteArray before = digest(home.file("zarnel.db"));
        try {
            EvaluationTables db(home.path());
            QFAIL("opened a file that is not a database");
        } catch (const StoreError& e) {
            QVERIFY(e.text().contains(home.file("zarnel.db")));
        }
        QCOMPARE(digest(home.file("zarnel.db")), before);
    }

    void damagedTableIsReported()
    {
        if (serverRun())
            QSKIP("about the SQLite file; the server's checks are in ServerTest");
        TestHome home;
        {
            EvaluationTables db(home.path());
            QSqlQuery q(db.store().db());
            QVERIFY(q.exec("DROP TABLE saval"));
            QVERIFY(q.exec("CREATE TABLE saval (Avaliacao INTEGER)"));
        }
        try {
            EvaluationTables db(home.path());
            QFAIL("opened a store with a damaged table");
        } catch (const StoreError& e) {
            QVERIFY(e.text().contains(home.file("zarnel.db")));
            QVERIFY(e.text().contains("saval"));
        }
    }

    // A store in use that lacks a table, declares a field with another type
    // or cannot be written is refused at open, naming the file, and keeps
    // its bytes: nothing is recreated behind the user's back.
    void refusedStoreKeepsItsBytes_data()
    {
        QTest::addColumn<QStringList>("damage");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("message");
        QTest::newRow("read-only file") << QStringList{} << true << "somente para leitura";
        QTest::newRow("saval missing") << QStringList{"DROP TABLE saval"} << false
                                       << "a tabela \"saval\" não existe";
        QTest::newRow("Milisegundos declared TEXT")
            << QStringList{"DROP TABLE saval",
                           "CREATE TABLE saval (Avaliacao INTEGER, Sequencia INTEGER, Metros INTEGER, "
                           "Milisegundos TEXT, Ms DOUBLE PRECISION, Kmh DOUBLE PRECISION, Aceleracao DOUBLE "
                           "PRECISION, Metrosacm INTEGER, Milisegundosacm INTEGER, Msacm DOUBLE PRECISION, "
                           "Kmhacm DOUBLE PRECISION, Aceleracaoacm DOUBLE PRECISION, PRIMARY KEY (Avaliacao, Sequencia))"}
            << false << "o campo \"Milisegundos\" tem o tipo TEXT";
    }

    void refusedStoreKeepsItsBytes()
    {
        if (serverRun())
            QSKIP("about the SQLite file; the server's checks are in ServerTest");
        QFETCH(QStringList, damage);
        QFETCH(bool, readOnly);
        QFETCH(QString, message);
        TestHome home;
        const QString file = home.file("zarnel.db");
        {
            EvaluationTables db(home.path());
            Table& m = db.maval();
            for (int i = 1; i <= 20; ++i) {
                m.append();
                m.fieldByName("Avaliacao").setValue(i);
                m.post();
            }
            QSqlQuery q(db.store().db());
            for (const QString& sql : damage)
                QVERIFY2(q.exec(sql), qPrintable(sql));
            q.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        if (readOnly)
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = digest(file);
        try {
            EvaluationTables db(home.path());
            QFAIL("opened a store it should refuse");
        } catch (const StoreError& e) {
            QVERIFY2(e.text().contains(file), qPrintable(e.text()));
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
        QCOMPARE(digest(file), before);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }

    void corruptPagesAreReported()
    {
        if (serverRun())
            QSKIP("about the SQLite file; the server's checks are in ServerTest");
        TestHome home;
        {
            EvaluationTables db(home.path());
            Table& m = db.maval();
            for (int i = 1; i <= 300; ++i) {
                m.append();
                m.fieldByName("Avaliacao").setValue(i);
                m.fieldByName("Observacoes").setValue(QString(200, 'x'));
                m.post();
            }
            QSqlQuery(db.store().db()).exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        {
            QFile f(home.file("zarnel.db"));
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(4096 * 3);
            f.write(QByteArray(4096 * 4, '\xA5'));
        }
        const QByteArray before = digest(home.file("zarnel.db"));
        QVERIFY_THROWS_EXCEPTION(StoreError, EvaluationTables(home.path()));
        QCOMPARE(digest(home.file("zarnel.db")), before);
    }

    void unwritableFolderIsReported()
    {
        if (serverRun())
            QSKIP("about the SQLite file; the server's checks are in ServerTest");
        TestHome home;
        // Root writes through permissions; sysfs refuses new files to anyone.
        const QString folder = geteuid() == 0 ? QStringLiteral("/sys/kernel") : home.path();
        if (geteuid() != 0)
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        try {
            EvaluationTables db(folder);
            QFAIL("opened a store in an unwritable folder");
        } catch (const StoreError& e) {
            QVERIFY(e.text().contains(folder));
        }
        if (geteuid() != 0)
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void missingFolderIsReported()
    {
        if (serverRun())
            QSKIP("about the SQLite file; the server's checks are in ServerTest");
        TestHome home;
        try {
            EvaluationTables db(home.file("no/such/folder"));
            QFAIL("opened a store in a missing folder");
        } catch (const StoreError& e) {
            QVERIFY(e.text().contains("no/such/folder"));
        }
    }

    void backupCopiesAConsistentStore()
    {
        DataFixture fx;
        fx.addEvaluation(1, 1, 150, {{10, 1000}, {10, 900}});
        const QString target = fx.home.file("copia.db");
        QString err;
        int lastDone = -1;
        QVERIFY(fx.db->store().backupTo(target, &err, [&](int done, int) { lastDone = done; }));
        QVERIFY(lastDone > 0);
        QVERIFY(!QFile::exists(target + ".part"));
        Store copy(target, schema::all());
        QSqlQuery q(copy.db());
        q.exec("SELECT COUNT(*) FROM saval");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3);
    }

    void backupIntoMissingFolderFailsCleanly()
    {
        DataFixture fx;
        QString err;
        QVERIFY(!fx.db->store().backupTo(fx.home.file("nope/zarnel.db"), &err));
        QVERIFY(!err.isEmpty());
    }
};

QObject* makeStoreTest() { return new StoreTest; }
#include "tst_store.moc"
