// The store is shared by three programs: a key search, a lookup and a
// refresh see rows another process wrote after the tables were opened.
#include "DataFixture.h"
#include "StoreWriter.h"
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

class SharedStoreTest : public QObject {
    Q_OBJECT
private slots:
    void rowsOfAnotherProgramAreSeen()
    {
        DataFixture fx;
        fx.addAthlete(1, "ANA", QDate(2000, 1, 1));
        fx.addEvaluation(10, 2, 0, {{10, 1800}});
        Table& athletes = fx.db->avaliados();
        Table& maval = fx.db->maval();
        Table& saval = fx.db->saval();
        QCOMPARE(athletes.recordCount(), 1);
        QVERIFY(runStoreWriter(fx.home.path(), {"athlete", "20", "BEATRIZ"}));
        QVERIFY(runStoreWriter(fx.home.path(), {"evaluation", "500", "20"}));

        // Lookup: read by key, nothing moves.
        QVERIFY(athletes.findKey(1));
        const auto b = athletes.lookup(20);
        QVERIFY(b);
        QCOMPARE(b->asString("Nome"), QString("BEATRIZ"));
        QCOMPARE(athletes.recNo(), 0);

        // Key search: the new row joins the visible rows in key order.
        QVERIFY(athletes.findKey(20));
        QCOMPARE(athletes.fieldByName("Nome").asString(), QString("BEATRIZ"));
        QCOMPARE(athletes.recordCount(), 2);
        QCOMPARE(athletes.recNo(), 1);
        QVERIFY(!athletes.findKey(21));

        // The evaluation with its splits, found by key; its detail follows.
        QVERIFY(maval.findKey(500));
        QCOMPARE(maval.fieldByName("AvaliadoN").asInteger(), 20);
        QCOMPARE(saval.recordCount(), 3);
        QVERIFY(maval.findKey(10));
        QCOMPARE(saval.recordCount(), 1);

        // A filtered table finds only what its filter admits.
        QVERIFY(runStoreWriter(fx.home.path(), {"athlete", "30", "CLARA"}));
        athletes.setFilterFunc([](const Record& r) { return r.asString("Nome") != "CLARA"; });
        athletes.setFiltered(true);
        QVERIFY(!athletes.findKey(30));
        athletes.setFiltered(false);

        // Refresh reads the store as it is now.
        QVERIFY(runStoreWriter(fx.home.path(), {"evaluation", "600", "1"}));
        maval.refresh();
        QStringList numbers;
        for (maval.first(); !maval.eof(); maval.next())
            numbers << maval.fieldByName("Avaliacao").asString();
        QCOMPARE(numbers, QStringList({"10", "500", "600"}));
    }
};

QObject* makeSharedStoreTest() { return new SharedStoreTest; }

#include "tst_shared.moc"
