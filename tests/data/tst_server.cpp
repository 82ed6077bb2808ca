// The store on a PostgreSQL server: the address, the start errors, the
// checks of an existing database, other stations' rows, a restarted server
// and the backup into a SQLite file. The server cases run in the
// `postgres` run only.
#include "DataFixture.h"
#include "data/DatasetError.h"
#include "data/Schema.h"
#include "data/SqlErrorText.h"
#include "data/StoreAddress.h"
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// ZARNEL_DATABASE set for one scope.
class DatabaseSetting {
public:
    explicit DatabaseSetting(const QByteArray& value) : old_(qgetenv("ZARNEL_DATABASE"))
    {
        qputenv("ZARNEL_DATABASE", value);
    }
    ~DatabaseSetting()
    {
        if (old_.isEmpty())
            qunsetenv("ZARNEL_DATABASE");
        else
            qputenv("ZARNEL_DATABASE", old_);
    }

private:
    QByteArray old_;
};

int count(Store& store, const char* table)
{
    QSqlQuery q(store.db());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table)));
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class ServerTest : public QObject {
    Q_OBJECT
private slots:
    void addressIsReadSafely_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::newRow("uri") << "postgresql://estacao1@servidor/zarnel?sslmode=require" << "";
        QTest::newRow("key=value") << "host=servidor dbname=zarnel user=estacao1" << "";
        QTest::newRow("service") << "service=zarnel" << "";
        QTest::newRow("password in uri") << "postgresql://estacao1:segredo@servidor/zarnel" << "senha";
        QTest::newRow("password parameter") << "postgresql://estacao1@servidor/zarnel?password=segredo" << "senha";
        QTest::newRow("password key") << "host=servidor dbname=zarnel password=segredo" << "senha";
        QTest::newRow("no database") << "postgresql://estacao1@servidor" << "falta o nome";
        QTest::newRow("not an address") << "servidor" << "postgresql://";
        QTest::newRow("unparsable") << "host='servidor dbname=zarnel" << "não é um endereço";
        QTest::newRow("semicolon") << "host=servidor dbname=zarnel application_name='a;b'" << "\";\"";
    }
    void addressIsReadSafely()
    {
        QFETCH(QString, setting);
        QFETCH(QString, refusal);
        if (refusal.isEmpty()) {
            const auto a = parseServerAddress(setting);
            QVERIFY(a);
            QVERIFY(!a->display().contains("segredo"));
            return;
        }
        try {
            parseServerAddress(setting);
            QFAIL("accepted");
        } catch (const StoreError& e) {
            QVERIFY2(e.text().contains(refusal), qPrintable(e.text()));
            // The secret itself is never repeated.
            QVERIFY(!e.text().contains("segredo"));
        }
    }

    void serverThatDoesNotAnswerStopsTheStart()
    {
        TestHome home;
        DatabaseSetting s("host=/nonexistent/zarnel connect_timeout=2 dbname=zarnel user=estacao1");
        try {
            EvaluationTables db(home.path());
            QFAIL("opened");
        } catch (const StoreError& e) {
            // The cause, with the address and its port.
            QVERIFY2(e.text().contains("o servidor de dados /nonexistent/zarnel:5432 não responde"), qPrintable(e.text()));
            QVERIFY(e.text().contains("estacao1@"));
        }
    }

    void missingFieldOrTableIsNamed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("named");
        QTest::newRow("field") << "ALTER TABLE saval DROP COLUMN kmh" << "falta o campo \"Kmh\"";
        QTest::newRow("table") << "DROP TABLE grupos" << "a tabela \"grupos\" não existe";
        QTest::newRow("type") << "ALTER TABLE maval ALTER COLUMN npontos TYPE text" << "o campo \"Npontos\" tem o tipo text";
        QTest::newRow("older, no notices") << "DROP TRIGGER zarnel_mudou ON avaliados" << "versão anterior";
    }
    void missingFieldOrTableIsNamed()
    {
        if (!serverRun())
            QSKIP("needs the test server");
        QFETCH(QString, change);
        QFETCH(QString, named);
        TestHome home;
        { EvaluationTables created(home.path()); }
        QVERIFY(serverExec(home.database()->name(), change));
        try {
            EvaluationTables db(home.path());
            QFAIL("opened");
        } catch (const StoreError& e) {
            QVERIFY2(e.text().contains(named), qPrintable(e.text()));
        }
    }

    void newDatabaseGetsTablesAndProtocols()
    {
        if (!serverRun())
            QSKIP("needs the test server");
        TestHome home;
        qputenv("ZARNEL_PROTOCOL_SEED", "1");
        EvaluationTables db(home.path());
        qputenv("ZARNEL_PROTOCOL_SEED", "0");
        QVERIFY(db.store().isServer());
        QCOMPARE(db.protocolos().recordCount(), 6);
        QCOMPARE(db.store().localFolder(), QDir(home.path()).absolutePath());
        // The protocol range is the server's rule too.
        QSqlQuery q(db.store().db());
        QVERIFY(!q.exec("INSERT INTO protocolos (Protocolo, Descricao) VALUES (129, 'X')"));
        QVERIFY(isCheckViolation(q.lastError()));
    }

    // The README's roles for a lab: the owner creates the tables, capture
    // stations read and write, the office only reads and is told so when
    // it tries to save.
    void labRolesAsTheReadmeGrants()
    {
        if (!serverRun())
            QSKIP("needs the test server");
        TestHome home;
        const QString db = home.database()->name();
        const QString tag = db.mid(2, 8);
        const QString owner = "dono_" + tag, capture = "captura_" + tag, reader = "leitura_" + tag;
        const QString station = "estacao_" + tag, office = "escritorio_" + tag;
        for (const QString& sql : {QString("CREATE ROLE %1 LOGIN").arg(owner), QString("ALTER DATABASE %1 OWNER TO %2").arg(db, owner),
                                   QString("CREATE ROLE %1 NOLOGIN").arg(capture), QString("CREATE ROLE %1 NOLOGIN").arg(reader),
                                   QString("CREATE ROLE %1 LOGIN IN ROLE %2").arg(station, capture),
                                   QString("CREATE ROLE %1 LOGIN IN ROLE %2").arg(office, reader)})
            QVERIFY2(serverExec("postgres", sql), qPrintable(sql));
        auto as = [&](const QString& user) {
            return QStringLiteral("host=%1 user=%2 dbname=%3").arg(serverSocketFolder(), user, db).toLocal8Bit();
        };
        {
            DatabaseSetting s(as(owner));
            EvaluationTables created(home.path());
        }
        for (const QString& sql : {QString("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(capture),
                                   QString("GRANT USAGE, SELECT ON SEQUENCE zarnel_mudancas TO %1").arg(capture),
                                   QString("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(reader),
                                   QString("GRANT SELECT ON SEQUENCE zarnel_mudancas TO %1").arg(reader)})
            QVERIFY2(serverExec(db, sql), qPrintable(sql));
        {
            DatabaseSetting s(as(station));
            EvaluationTables tables(home.path());
            Table& a = tables.avaliados();
            a.append();
            a.fieldByName("Avaliado").setValue(1);
            a.fieldByName("Nome").setValue("ANA");
            a.post();
            Table& m = tables.maval();
            m.append();
            m.fieldByName("Avaliacao").setValue(10);
            m.fieldByName("AvaliadoN").setValue(1);
            m.post();
        }
        DatabaseSetting s(as(office));
        EvaluationTables tables(home.path());
        QCOMPARE(tables.avaliados().recordCount(), 1);
        QCOMPARE(tables.maval().recordCount(), 1);
        Table& a = tables.avaliados();
        try {
            a.append();
            a.fieldByName("Avaliado").setValue(2);
            a.fieldByName("Nome").setValue("BIA");
            a.post();
            QFAIL("the office wrote");
        } catch (const Error& e) {
            QVERIFY2(e.text().contains("não tem permissão para gravar"), qPrintable(e.text()));
        }
        if (a.state() != DataState::Browse)
            a.cancel();
        QCOMPARE(count(tables.store(), "avaliados"), 1);
    }

    void otherStationsRowsAppearLive()
    {
        if (!serverRun())
            QSKIP("needs the test server");
        DataFixture fx;
        Table& shown = fx.db->avaliados();
        QCOMPARE(shown.recordCount(), 0);
        EvaluationTables other(fx.home.path());
        other.avaliados().append();
        other.avaliados().fieldByName("Avaliado").setValue(7);
        other.avaliados().fieldByName("Nome").setValue("ANA");
        other.avaliados().post();
        // No refresh asked for: the notice brings it.
        QTRY_COMPARE_WITH_TIMEOUT(shown.recordCount(), 1, 3000);
        QCOMPARE(shown.fieldByName("Nome").asString(), QString("ANA"));
        // A row the other station deletes goes too.
        QVERIFY(other.avaliados().findKey(7));
        other.avaliados().deleteRecord();
        QTRY_COMPARE_WITH_TIMEOUT(shown.recordCount(), 0, 3000);
    }

    void restartedServerIsReconnected()
    {
        if (!serverRun())
            QSKIP("needs the test server");
        DataFixture fx;
        fx.addAthlete(1, "ANA", QDate(2000, 1, 1));
        QVERIFY(serverControl("restart"));
        // The next transaction finds the link gone and opens a new one.
        {
            Transaction tx(fx.db->store());
            fx.addAthlete(2, "BIA", QDate(2001, 1, 1));
            tx.commit();
        }
        QCOMPARE(count(fx.db->store(), "avaliados"), 2);
        fx.db->avaliados().refresh();
        QCOMPARE(fx.db->avaliados().recordCount(), 2);

        // Stopped: refused as a store that does not answer, nothing half-kept.
        QVERIFY(serverControl("halt"));
        bool unreachable = false;
        try {
            Transaction tx(fx.db->store());
            fx.addAthlete(3, "CAIO", QDate(2002, 1, 1));
            tx.commit();
        } catch (const StoreUnreachableError&) {
            unreachable = true;
        }
        QVERIFY(unreachable);
        QVERIFY(serverControl("resume"));
        QTRY_VERIFY_WITH_TIMEOUT(fx.db->store().reachable(), 10000);
        QCOMPARE(count(fx.db->store(), "avaliados"), 2);
    }

    void backupWritesALocalStore()
    {
        if (!serverRun())
            QSKIP("needs the test server");
        DataFixture fx;
        fx.addAthlete(1, "ANA", QDate(2000, 1, 1));
        fx.addEvaluation(1, 1, 150, {{10, 1000}, {10, 900}}, QDate(2024, 5, 6));
        const QString target = fx.home.file("zarnel.db");
        QString err;
        QVERIFY2(fx.db->store().backupTo(target, &err), qPrintable(err));
        QVERIFY(!QFile::exists(target + ".part"));
        // The copy opens as a one-PC lab's store, with the same rows.
        Store copy(target, schema::all());
        QVERIFY(!copy.isServer());
        QCOMPARE(count(copy, "avaliados"), 1);
        QCOMPARE(count(copy, "maval"), 1);
        QCOMPARE(count(copy, "saval"), 3);
        QCOMPARE(count(copy, "protocolos"), 0);
        QSqlQuery q(copy.db());
        q.exec("SELECT Data FROM maval");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("2024-05-06"));
    }
};

QObject* makeServerTest() { return new ServerTest; }
#include "tst_server.moc"
