// Filters over rows held in memory, column figures and details read in
// blocks: they must show exactly what the store holds, after this table's
// writes, another table's writes on the same store and another program's.
#include "DataFixture.h"
#include "StoreWriter.h"
#include "data/DatasetError.h"
#include "data/Schema.h"
#include "data/SplitRowsWriter.h"
#include <QSqlQuery>
#include <QTest>
#include <map>

using namespace zarnel;
using namespace zarnel::test;

namespace {

QList<int> visible(Table& t, const char* field)
{
    QList<int> out;
    for (t.first(); !t.eof(); t.next())
        out << t.fieldByName(field).asInteger();
    return out;
}

// Evaluations 1..n of athlete (number % 3), with number % 5 splits.
void fill(DataFixture& fx, int n)
{
    for (int i = 1; i <= n; ++i) {
        QList<QPair<int, int>> splits;
        for (int s = 0; s < i % 5; ++s)
            splits << qMakePair(10, 1500 + 10 * i + s);
        fx.addEvaluation(i, 2, 0, splits);
        Table& m = fx.db->maval();
        QVERIFY(m.findKey(i));
        m.edit();
        m.fieldByName("AvaliadoN").setValue(i % 3);
        m.fieldByName("Tempototal").setValue(1000 + i);
        m.post();
    }
}

void reapply(Table& t, std::function<bool(const Record&)> f)
{
    t.setFiltered(false);
    t.setFilterFunc(std::move(f));
    t.setFiltered(true);
}

} // namespace

class FastPathTest : public QObject {
    Q_OBJECT
private slots:
    void filterFollowsEveryWriter()
    {
        DataFixture fx;
        fill(fx, 12);
        Table& m = fx.db->maval();
        const auto ofAthlete1 = [](const Record& r) { return r.asInteger("AvaliadoN") == 1; };
        reapply(m, ofAthlete1);
        QCOMPARE(visible(m, "Avaliacao"), QList<int>({1, 4, 7, 10}));

        // This table's own edit, insert and delete.
        QVERIFY(m.findKey(4));
        m.edit();
        m.fieldByName("AvaliadoN").setValue(2);
        m.post();
        m.setFiltered(false);
        QVERIFY(m.findKey(5));
        m.edit();
        m.fieldByName("AvaliadoN").setValue(1);
        m.post();
        m.append();
        m.fieldByName("Avaliacao").setValue(13);
        m.fieldByName("AvaliadoN").setValue(1);
        m.post();
        QVERIFY(m.findKey(7));
        m.deleteRecord();
        reapply(m, ofAthlete1);
        QCOMPARE(visible(m, "Avaliacao"), QList<int>({1, 5, 10, 13}));

        // Another table on the same store (as recording writes).
        {
            BackgroundTables bg(*fx.db);
            QVERIFY(bg.maval().findKey(2));
            bg.maval().edit();
            bg.maval().fieldByName("AvaliadoN").setValue(1);
            bg.maval().post();
        }
        reapply(m, ofAthlete1);
        QCOMPARE(visible(m, "Avaliacao"), QList<int>({1, 2, 5, 10, 13}));

        // A plain statement through the store's own connection.
        QVERIFY(QSqlQuery(fx.db->store().db()).exec("UPDATE maval SET AvaliadoN = 1 WHERE Avaliacao = 3"));
        reapply(m, ofAthlete1);
        QCOMPARE(visible(m, "Avaliacao"), QList<int>({1, 2, 3, 5, 10, 13}));
        QVERIFY(QSqlQuery(fx.db->store().db()).exec("UPDATE maval SET AvaliadoN = 2 WHERE Avaliacao = 3"));

        // Another program.
        QVERIFY(runStoreWriter(fx.home.path(), {"evaluation", "700", "1"}));
        reapply(m, ofAthlete1);
        QCOMPARE(visible(m, "Avaliacao"), QList<int>({1, 2, 5, 10, 13, 700}));

        // An edit starts from the store, not from rows read for the filter.
        QVERIFY(runStoreWriter(fx.home.path(), {"evaluation", "701", "2"}));
        QVERIFY(m.findKey(700));
        m.edit();
        QCOMPARE(m.fieldByName("AvaliadoN").asInteger(), 1);
        m.cancel();
    }

    void columnFiguresOverVisibleRows()
    {
        DataFixture fx;
        fill(fx, 9);
        Table& m = fx.db->maval();
        const int total = m.def().indexOf("Tempototal");
        Table::ColumnStats st = m.columnStats(total);
        QCOMPARE(st.count, 9);
        QCOMPARE(st.min, 1001.0);
        QCOMPARE(st.max, 1009.0);
        QCOMPARE(st.sum, 9045.0);

        reapply(m, [](const Record& r) { return r.asInteger("AvaliadoN") == 0; });
        st = m.columnStats(total);
        QCOMPARE(st.count, 3);
        QCOMPARE(st.sum, 1003.0 + 1006 + 1009);

        // The row being edited counts as typed; an empty value does not count.
        QVERIFY(m.findKey(6));
        m.edit();
        m.fieldByName("Tempototal").setValue(5000);
        st = m.columnStats(total);
        QCOMPARE(st.max, 5000.0);
        m.fieldByName("Tempototal").clear();
        st = m.columnStats(total);
        QCOMPARE(st.count, 2);
        QCOMPARE(st.min, 1003.0);
        m.cancel();
    }

    // The recording's bulk split writer: every row once, whatever the rows'
    // count against the server's batches; a taken key refuses the lot.
    void bulkSplitsAreWrittenWhole_data()
    {
        QTest::addColumn<int>("rows");
        for (int n : {1, 199, 200, 201, 450})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void bulkSplitsAreWrittenWhole()
    {
        QFETCH(int, rows);
        DataFixture fx;
        Store& store = fx.db->store();
        const int seqField = schema::saval().indexOf("Sequencia");
        const int msField = schema::saval().indexOf("Milisegundos");
        const int avField = schema::saval().indexOf("Avaliacao");
        auto row = [&](int seq) {
            std::vector<QVariant> v(size_t(schema::saval().fields.size()));
            v[size_t(avField)] = 7;
            v[size_t(seqField)] = seq;
            v[size_t(msField)] = 1000 + seq;
            return v;
        };
        {
            Transaction tx(store);
            SplitRowsWriter w(store);
            for (int i = 1; i <= rows; ++i)
                w.write(row(i));
            w.flush();
            QCOMPARE(w.rowsOf(7), rows);
            tx.commit();
        }
        QSqlQuery q(store.db());
        QVERIFY(q.exec("SELECT COUNT(*), SUM(Milisegundos), MAX(Sequencia) FROM saval WHERE Avaliacao = 7"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), rows);
        QCOMPARE(q.value(1).toLongLong(), qint64(rows) * 1000 + qint64(rows) * (rows + 1) / 2);
        QCOMPARE(q.value(2).toInt(), rows);
        q.finish();

        // The same rows again: refused as a taken key, nothing more kept.
        bool refused = false;
        try {
            Transaction tx(store);
            SplitRowsWriter w(store);
            w.removeAll(8);
            for (int i = 1; i <= rows; ++i)
                w.write(row(i));
            w.flush();
            tx.commit();
        } catch (const DatasetError& e) {
            refused = e.text() == QLatin1String("Key violation.");
        }
        QVERIFY(refused);
        QVERIFY(q.exec("SELECT COUNT(*) FROM saval WHERE Avaliacao = 7"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), rows);
    }

    void walkReadsEveryDetailAsStored()
    {
        DataFixture fx;
        fill(fx, 150); // more than one block of evaluations
        Table& m = fx.db->maval();
        Table& s = fx.db->saval();

        const auto storedSplits = [&] {
            std::map<int, QList<int>> out;
            QSqlQuery q(fx.db->store().db());
            q.exec("SELECT Avaliacao, Milisegundos FROM saval ORDER BY Avaliacao, Sequencia");
            while (q.next())
                out[q.value(0).toInt()] << q.value(1).toInt();
            return out;
        };
        const auto walked = [&] {
            std::map<int, QList<int>> out;
            for (m.first(); !m.eof(); m.next()) {
                const int av = m.fieldByName("Avaliacao").asInteger();
                for (s.first(); !s.eof(); s.next())
                    out[av] << s.fieldByName("Milisegundos").asInteger();
            }
            return out;
        };
        QCOMPARE(walked(), storedSplits());

        // A split written through another table on the store shows when the
        // walk comes back, though its block was read before.
        QVERIFY(m.findKey(3));
        {
            BackgroundTables bg(*fx.db);
            QVERIFY(bg.maval().findKey(3));
            bg.saval().append();
            bg.saval().fieldByName("Sequencia").setValue(9);
            bg.saval().fieldByName("Metros").setValue(10);
            bg.saval().fieldByName("Milisegundos").setValue(4242);
            bg.saval().post();
        }
        QVERIFY(m.findKey(4));
        QVERIFY(m.findKey(3));
        QCOMPARE(visible(s, "Milisegundos").last(), 4242);
        QCOMPARE(walked(), storedSplits());

        // The same through a plain statement.
        QVERIFY(QSqlQuery(fx.db->store().db()).exec("UPDATE saval SET Milisegundos = 4343 WHERE Avaliacao = 3 AND Sequencia = 9"));
        QVERIFY(m.findKey(4));
        QVERIFY(m.findKey(3));
        QCOMPARE(visible(s, "Milisegundos").last(), 4343);

        // Deleting this detail's rows and walking on.
        QVERIFY(m.findKey(64));
        s.deleteAll();
        QCOMPARE(s.recordCount(), 0);
        QCOMPARE(walked(), storedSplits());

        // Another program's splits show after a refresh.
        QVERIFY(runStoreWriter(fx.home.path(), {"evaluation", "900", "1"}));
        m.refresh();
        QCOMPARE(walked(), storedSplits());
        QVERIFY(m.findKey(900));
        QCOMPARE(s.recordCount(), 3);
    }
};

QObject* makeFastPathTest() { return new FastPathTest; }

#include "tst_fastpaths.moc"
