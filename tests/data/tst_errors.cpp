// The error texts a user meets: Portuguese for the database engine's codes
// and for the layer's own phrases, also when another program holds the lock.
#include "DataFixture.h"
#include "data/DatasetError.h"
#include "data/Schema.h"
#include "data/Store.h"
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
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

    // Words, bytes or impossible dates that another program wrote in a
    // typed field: the value reads empty (never 0 or another number), the
    // first one of each table and field is named once with its row, and a
    // post of another field of that row keeps what is stored.
    void wrongKindInATypedFieldIsNamedOnce_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<int>("evaluation"); // the first row holding it
        QTest::addColumn<int>("split");
        QTest::newRow("words as a weight")
            << "UPDATE maval SET Avaliadopesokg='setenta' WHERE Avaliacao>=2" << "maval" << "Avaliadopesokg"
            << QStringList{"\"maval\"", "\"Avaliadopesokg\"", "\"setenta\" não é um número", "Avaliacao = 2)"}
            << 2 << 0;
        QTest::newRow("a decimal comma in milliseconds")
            << "UPDATE saval SET Milisegundos='1,5' WHERE Avaliacao=3 AND Sequencia=1" << "saval" << "Milisegundos"
            << QStringList{"\"saval\"", "\"1,5\" não é um número inteiro", "Avaliacao = 3, Sequencia = 1"}
            << 3 << 1;
        QTest::newRow("bytes as a speed")
            << "UPDATE saval SET Ms=X'00FF' WHERE Avaliacao=1 AND Sequencia=2" << "saval" << "Ms"
            << QStringList{"\"Ms\"", "um valor binário não é um número", "Avaliacao = 1, Sequencia = 2"} << 1 << 2;
        QTest::newRow("a date that is none")
            << "UPDATE maval SET Data='31/02/2024' WHERE Avaliacao=1" << "maval" << "Data"
            << QStringList{"\"Data\"", "\"31/02/2024\" não é uma data", "Avaliacao = 1)"} << 1 << 0;
    }
    void wrongKindInATypedFieldIsNamedOnce()
    {
        if (serverRun())
            QSKIP("a server's typed field takes no value of another kind");
        QFETCH(QString, sql);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QStringList, named);
        DataFixture fx;
        for (int n = 1; n <= 3; ++n)
            fx.addEvaluation(n, 2, 162, {{10, 2000}, {10, 1000}});
        QStringList told;
        fx.db->store().oddValues().onNotice = [&told](const QString& t) { told << t; };
        // Sound rows are read without a word.
        for (Table* t : {&fx.db->maval(), &fx.db->saval()})
            for (t->first(); !t->eof(); t->next()) {
            }
        QVERIFY2(told.isEmpty(), qPrintable(told.value(0)));

        QSqlQuery q(fx.db->store().db());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        Table& t = table == QLatin1String("maval") ? fx.db->maval() : fx.db->saval();
        // Every split, not those of the current evaluation only.
        fx.db->saval().setMaster(nullptr, {}, {});
        QFETCH(int, evaluation);
        QFETCH(int, split);
        const auto onTheRow = [&] {
            return t.fieldByName(QStringLiteral("Avaliacao")).asInteger() == evaluation
                   && (split == 0 || t.fieldByName(QStringLiteral("Sequencia")).asInteger() == split);
        };
        for (int pass = 0; pass < 2; ++pass) {
            t.refresh();
            t.first();
            while (!t.eof() && !onTheRow())
                t.next();
            QVERIFY(!t.eof());
            QVERIFY2(t.fieldByName(field).isNull(), "the wrong value read as a value");
            for (; !t.eof(); t.next()) {
            }
        }
        QCOMPARE(told.size(), 1);
        for (const QString& n : named)
            QVERIFY2(told.first().contains(n), qPrintable(told.first()));
        QVERIFY2(told.first().contains(QStringLiteral("O valor é mostrado vazio")), qPrintable(told.first()));

        // A post of another field of that row keeps what is stored (a split's
        // fields are all figures its rules recompute).
        if (table == QLatin1String("maval")) {
            t.first();
            while (!t.eof() && !onTheRow())
                t.next();
            t.edit();
            t.fieldByName(QStringLiteral("Observacoes")).setValue(QStringLiteral("revista"));
            t.post();
            QSqlQuery back(fx.db->store().db());
            QVERIFY(back.exec(QStringLiteral("SELECT typeof(%1) FROM maval WHERE Avaliacao=%2").arg(field).arg(evaluation)));
            QVERIFY(back.next());
            QCOMPARE(back.value(0).toString(), QStringLiteral("text"));
        }
        QCOMPARE(told.size(), 1);
    }

    // A recording fails (the server went away) while its background maval
    // holds a new row, and nothing can be read any more: closing the tables
    // as the error unwinds drops the edit instead of ending the program.
    void closingWhileAnErrorUnwindsNeverFails()
    {
        DataFixture fx;
        for (int n = 1; n <= 3; ++n)
            fx.addEvaluation(n, 2, 162, {{10, 2000}, {10, 1000}});
        // Another connection takes the table away, as a lost link would.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(fx.db->store().db(), QStringLiteral("outra"));
        QVERIFY(other.open());
        QSqlQuery q(other);
        bool caught = false;
        try {
            BackgroundTables bg(*fx.db);
            bg.maval().last();
            bg.maval().append();
            bg.maval().storeChanged(); // re-read once the edit ends
            QVERIFY(q.exec(QStringLiteral("ALTER TABLE maval RENAME TO maval_fora")));
            // What the edit's end reads is gone.
            QVERIFY_THROWS_EXCEPTION(DatasetError, Table(fx.db->store(), bg.maval().def()).open());
            throw DatasetError(QStringLiteral("O servidor de dados não responde"));
        } catch (const DatasetError&) {
            caught = true;
        }
        QVERIFY(caught);
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE maval_fora RENAME TO maval")));
        q = QSqlQuery();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("outra"));
        fx.db->maval().refresh();
        QCOMPARE(fx.db->maval().recordCount(), 3);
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
