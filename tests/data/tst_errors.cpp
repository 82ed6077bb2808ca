// The error texts a user meets: Portuguese for the database engine's codes
// and for the layer's own phrases, also when another program holds the lock.
#include "DataFixture.h"
#include "data/DatasetError.h"
#include "data/Schema.h"
#include "data/Store.h"
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <sqlite3.h>

using namespace zarnel;
using namespace zarnel::test;

class ErrorTest : public QObject {
    Q_OBJECT
private slots:
    void sqliteCodesArePortuguese_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("contains");
        QTest::newRow("busy") << SQLITE_BUSY << "em uso por outro programa";
        QTest::newRow("busy, extended") << SQLITE_BUSY_SNAPSHOT << "em uso por outro programa";
        QTest::newRow("locked") << SQLITE_LOCKED << "bloqueada";
        QTest::newRow("read-only") << SQLITE_READONLY << "protegido contra gravação";
        QTest::newRow("disk full") << SQLITE_FULL << "disco está cheio";
        QTest::newRow("corrupt") << SQLITE_CORRUPT << "danificado";
        QTest::newRow("cannot open") << SQLITE_CANTOPEN << "não foi possível abrir";
        QTest::newRow("not a database") << SQLITE_NOTADB << "não é um banco de dados";
        QTest::newRow("i/o") << SQLITE_IOERR_WRITE << "disco";
        QTest::newRow("unknown") << 99 << "código 99";
    }
    void sqliteCodesArePortuguese()
    {
        QFETCH(int, code);
        QFETCH(QString, contains);
        QVERIFY2(sqliteErrorText(code).contains(contains), qPrintable(sqliteErrorText(code)));
    }

    // Another program wrote text into key fields: the row is never shown as
    // another row's data; reading it says, in Portuguese, which table, field
    // and row hold the wrong value.
    void textInAKeyFieldIsNamed_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("evaluation");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("split number") << "UPDATE saval SET Sequencia='S'||Sequencia WHERE Avaliacao<=1" << 1
                                      << QStringList{"\"saval\"", "\"Sequencia\"", "\"S0\"", "Avaliacao = 1"};
        QTest::newRow("one split of another evaluation")
            << "UPDATE saval SET Sequencia='S1' WHERE Avaliacao=2 AND Sequencia=1" << 2
            << QStringList{"\"saval\"", "\"Sequencia\"", "\"S1\"", "Avaliacao = 2"};
    }
    void textInAKeyFieldIsNamed()
    {
        if (serverRun())
            QSKIP("a server's integer field takes no text");
        QFETCH(QString, sql);
        QFETCH(int, evaluation);
        QFETCH(QStringList, named);
        {
            DataFixture fx;
            for (int n = 1; n <= 3; ++n)
                fx.addEvaluation(n, 2, 162, {{10, 2000}, {10, 1000}});
            QSqlQuery q(fx.db->store().db());
            QVERIFY(q.exec(sql));
            QString text;
            try {
                fx.db->maval().refresh();
                fx.db->saval().refresh();
                QVERIFY(fx.db->maval().findKey(evaluation ? evaluation : 1));
                Table& saval = fx.db->saval();
                // Every split shown belongs to the evaluation and is there once.
                QSet<int> seen;
                for (saval.first(); !saval.eof(); saval.next()) {
                    QCOMPARE(saval.fieldByName(QStringLiteral("Avaliacao")).asInteger(), evaluation ? evaluation : 1);
                    const int s = saval.fieldByName(QStringLiteral("Sequencia")).asInteger();
                    QVERIFY2(!seen.contains(s), "a split shown twice");
                    seen.insert(s);
                }
            } catch (const DatasetError& e) {
                text = e.userText();
            }
            QVERIFY2(!text.isEmpty(), "the wrong value passed without a word");
            for (const QString& n : named)
                QVERIFY2(text.contains(n), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("não é um número inteiro")), qPrintable(text));
        }
    }

    void layerPhrasesArePortugueseForTheUser_data()
    {
        QTest::addColumn<QString>("thrown");
        QTest::addColumn<QString>("shown");
        QTest::newRow("key") << "Key violation." << "Registro duplicado.";
        QTest::newRow("field") << "Invalid value for field 'Nome'" << "Valor inválido para o campo 'Nome'";
        QTest::newRow("engine") << "database is locked Unable to fetch row"
                                << "o banco de dados está em uso por outro programa";
        QTest::newRow("already Portuguese") << "Valor inválido" << "Valor inválido";
    }
    void layerPhrasesArePortugueseForTheUser()
    {
        QFETCH(QString, thrown);
        QFETCH(QString, shown);
        const DatasetError e(thrown);
        QCOMPARE(e.text(), thrown);
        QCOMPARE(e.userText(), shown);
        const Error& base = e;
        QCOMPARE(base.userText(), shown);
    }

    void assignmentOutsideEditSaysSoInPortuguese()
    {
        DataFixture fx;
        fx.addAthlete(1, "ANA", QDate(2000, 1, 1));
        try {
            fx.db->avaliados().fieldByName("Nome").setValue("X");
            QFAIL("assignment outside edit was accepted");
        } catch (const Error& e) {
            QVERIFY2(!e.userText().contains("Dataset"), qPrintable(e.userText()));
            QVERIFY(e.userText().contains("não está em edição"));
        }
    }

    // Another program holds the store: the refusal is Portuguese, quick with
    // a short busy timeout, and the row stays stored once the lock goes.
    void lockedStoreGivesPortugueseRefusal()
    {
        TestHome home;
        const QString file = home.file(QStringLiteral("locked.db"));
        Store store(file, {schema::grupos()}, 50);
        QCOMPARE(store.busyTimeout(), 50);
        Table t(store, schema::grupos());
        t.open();
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            t.append();
            t.fieldByName("Temporada").setValue("2024");
            try {
                t.post();
                QFAIL("post under another program's lock succeeded");
            } catch (const Error& e) {
                QVERIFY2(e.userText().contains("em uso por outro programa"), qPrintable(e.userText()));
                QVERIFY2(!e.userText().contains("locked") && !e.userText().contains("Unable"), qPrintable(e.userText()));
            }
            QCOMPARE(t.state(), DataState::Insert);
            QVERIFY_THROWS_EXCEPTION(StoreError, store.begin());
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            q.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        t.post();
        t.refresh();
        QCOMPARE(t.recordCount(), 1);
    }
};

QObject* makeErrorTest() { return new ErrorTest; }

#include "tst_errors.moc"
