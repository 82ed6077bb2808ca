// Dataset behaviour: navigation, editing, failed posts, detail link, filter,
// transactions and what a second connection sees.
#include "DataFixture.h"
#include "data/DatasetError.h"
#include <QSignalSpy>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

class TableTest : public QObject {
    Q_OBJECT
private slots:
    void navigationFlags()
    {
        DataFixture fx;
        Table& g = fx.db->grupos();
        QVERIFY(g.isEmpty());
        g.first();
        QVERIFY(g.eof() && g.bof());
        for (const char* n : {"A", "B", "C"})
            fx.addGroup(n);
        QStringList seen;
        for (g.first(); !g.eof(); g.next())
            seen << g.fieldByName("Temporada").asString();
        QCOMPARE(seen, QStringList({"A", "B", "C"}));
        QCOMPARE(g.fieldByName("Temporada").asString(), QString("C")); // stays on the last row
        g.last();
        QVERIFY(g.eof());
        QVERIFY(g.findKey(2));
        QCOMPARE(g.fieldByName("Temporada").asString(), QString("B"));
        QVERIFY(!g.findKey(9));
        QCOMPARE(g.recNo(), 1); // stays put
    }

    void textIsCutToFieldSize()
    {
        DataFixture fx;
        fx.addGroup(QString(60, 'x'));
        fx.db->grupos().refresh();
        QCOMPARE(fx.db->grupos().fieldByName("Temporada").asString().size(), 40);
    }

    void duplicateKeyFailsAndKeepsStoredRow()
    {
        DataFixture fx;
        fx.addAthlete(1, "ANA", QDate(2000, 1, 1));
        Table& t = fx.db->avaliados();
        t.append();
        t.fieldByName("Avaliado").setValue(1);
        t.fieldByName("Nome").setValue("OUTRA");
        try {
            t.post();
            QFAIL("post of a duplicate key succeeded");
        } catch (const DatasetError& e) {
            QVERIFY(e.text().contains("Key violation"));
        }
        QCOMPARE(t.state(), DataState::Insert);
        t.cancel();
        QCOMPARE(t.recordCount(), 1);
        QVERIFY(t.findKey(1));
        QCOMPARE(t.fieldByName("Nome").asString(), QString("ANA"));
    }

    void changingKeyOntoExistingRowIsRefused()
    {
        DataFixture fx;
        fx.addAthlete(1, "ANA", QDate(2000, 1, 1));
        fx.addAthlete(2, "BIA", QDate(2001, 1, 1));
        Table& t = fx.db->avaliados();
        QVERIFY(t.findKey(2));
        t.edit();
        t.fieldByName("Avaliado").setValue(1);
        QVERIFY_THROWS_EXCEPTION(DatasetError, t.post());
        t.cancel();
        t.refresh();
        QVERIFY(t.findKey(2));
        QCOMPARE(t.fieldByName("Nome").asString(), QString("BIA"));
        QVERIFY(t.findKey(1));
        QCOMPARE(t.fieldByName("Nome").asString(), QString("ANA"));
    }

    void cancelUndoesEditAndDiscardsInsert()
    {
        DataFixture fx;
        fx.addGroup("A");
        Table& g = fx.db->grupos();
        g.edit();
        g.fieldByName("Temporada").setValue("Z");
        g.cancel();
        QCOMPARE(g.fieldByName("Temporada").asString(), QString("A"));
        g.append();
        g.cancel();
        QCOMPARE(g.recordCount(), 1);
    }

    void deletePastEndKeepsLastRow()
    {
        DataFixture fx;
        for (const char* n : {"A", "B", "C"})
            fx.addGroup(n);
        Table& g = fx.db->grupos();
        g.last();
        g.deleteRecord();
        QCOMPARE(g.recordCount(), 2);
        QCOMPARE(g.fieldByName("Temporada").asString(), QString("B"));
        g.first();
        g.deleteRecord();
        QCOMPARE(g.fieldByName("Temporada").asString(), QString("B"));
        g.deleteRecord();
        QVERIFY(g.isEmpty());
        QVERIFY_THROWS_EXCEPTION(DatasetError, g.deleteRecord());
    }

    void detailFollowsMaster()
    {
        DataFixture fx;
        fx.addEvaluation(10, 1, 150, {{10, 2000}, {10, 1000}});
        fx.addEvaluation(20, 1, 0, {{35, 5000}});
        Table& m = fx.db->maval();
        Table& s = fx.db->saval();
        QVERIFY(m.findKey(10));
        QCOMPARE(s.recordCount(), 3);
        s.first();
        QCOMPARE(s.fieldByName("Sequencia").asInteger(), 0); // reaction row first
        QVERIFY(m.findKey(20));
        QCOMPARE(s.recordCount(), 1);
        QCOMPARE(s.fieldByName("Metros").asInteger(), 35);
        // A new detail row takes the master's key.
        s.append();
        s.fieldByName("Sequencia").setValue(2);
        s.post();
        QCOMPARE(s.fieldByName("Avaliacao").asInteger(), 20);
        QCOMPARE(s.recordCount(), 2);
    }

    void deleteAllTakesOnlyTheDetailSet()
    {
        DataFixture fx;
        fx.addEvaluation(1, 1, 150, {{10, 2000}, {10, 1000}});
        fx.addEvaluation(2, 1, 0, {{35, 5000}});
        QVERIFY(fx.db->maval().findKey(1));
        fx.db->saval().deleteAll();
        QVERIFY(fx.db->saval().isEmpty());
        QVERIFY(fx.db->maval().findKey(2));
        QCOMPARE(fx.db->saval().recordCount(), 1);
        QVERIFY(fx.db->maval().findKey(1));
        QVERIFY(fx.db->saval().isEmpty());
    }

    void filterWithRefresh()
    {
        DataFixture fx;
        for (int n : {1, 2, 3, 4})
            fx.addEvaluation(n, 1, 0, {});
        Table& m = fx.db->maval();
        int minimum = 3;
        m.setFilterFunc([&](const Record& r) { return r.asInteger("Avaliacao") >= minimum; });
        m.setFiltered(true);
        QCOMPARE(m.recordCount(), 2);
        QCOMPARE(m.fieldByName("Avaliacao").asInteger(), 3);
        minimum = 2;
        m.refresh();
        QCOMPARE(m.recordCount(), 3);
        m.setFiltered(false);
        QCOMPARE(m.recordCount(), 4);
    }

    void rolledBackTransactionLeavesNothing()
    {
        DataFixture fx;
        {
            Transaction tx(fx.db->store());
            fx.addEvaluation(5, 1, 100, {{10, 1000}});
            // no commit: a failure mid-way
        }
        EvaluationTables other(fx.home.path());
        QCOMPARE(other.maval().recordCount(), 0);
        QSqlQuery q(other.store().db());
        q.exec("SELECT COUNT(*) FROM saval");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    void secondConnectionSeesPostAfterRefresh()
    {
        DataFixture fx;
        EvaluationTables other(fx.home.path());
        fx.addAthlete(1, "ANA", QDate(2000, 1, 1));
        QCOMPARE(other.avaliados().recordCount(), 0);
        other.avaliados().refresh();
        QCOMPARE(other.avaliados().recordCount(), 1);
        QCOMPARE(other.avaliados().fieldByName("Nome").asString(), QString("ANA"));
        // and the other way round, an edit
        other.avaliados().edit();
        other.avaliados().fieldByName("Nome").setValue("ANA MARIA");
        other.avaliados().post();
        fx.db->avaliados().refresh();
        QCOMPARE(fx.db->avaliados().fieldByName("Nome").asString(), QString("ANA MARIA"));
    }

    void disabledControlsDeferSignals()
    {
        DataFixture fx;
        Table& g = fx.db->grupos();
        QSignalSpy resets(&g, &Table::rowsReset);
        g.disableControls();
        fx.addGroup("A");
        fx.addGroup("B");
        QCOMPARE(resets.count(), 0);
        g.enableControls();
        QCOMPARE(resets.count(), 1);
    }

    void assignmentOutsideEditIsRefused()
    {
        DataFixture fx;
        fx.addGroup("A");
        QVERIFY_THROWS_EXCEPTION(DatasetError, fx.db->grupos().fieldByName("Temporada").setValue("B"));
    }

    void typedTextConversion_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("plain");
        QTest::newRow("integer") << "Npontos" << " 12 " << true << "12";
        QTest::newRow("integer letters") << "Npontos" << "1a" << false << "";
        QTest::newRow("number comma") << "Avaliadopesokg" << "72,5" << true << "72,5";
        QTest::newRow("date") << "Data" << "05/03/2024" << true << "05/03/2024";
        QTest::newRow("impossible date") << "Data" << "31/02/2024" << false << "";
        QTest::newRow("blank masked date") << "Data" << "  /  /    " << false << "";
        QTest::newRow("empty clears") << "Npontos" << "" << true << "";
    }
    void typedTextConversion()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, plain);
        DataFixture fx;
        Table& m = fx.db->maval();
        m.append();
        m.fieldByName("Avaliacao").setValue(1);
        m.fieldByName("Npontos").setValue(3);
        const QString before = m.fieldByName(field).asString();
        bool ok = true;
        try {
            m.fieldByName(field).setAsString(text);
        } catch (const DatasetError&) {
            ok = false;
        }
        QCOMPARE(ok, accepted);
        QCOMPARE(m.fieldByName(field).asString(), accepted ? plain : before);
    }
};

QObject* makeTableTest() { return new TableTest; }
#include "tst_table.moc"
