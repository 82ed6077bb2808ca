// Tables without a key, read-only query tables, work tables in their own
// file, and the secondary index the viewer searches by.
#include "DataFixture.h"
#include "data/DatasetError.h"
#include "data/QueryTable.h"
#include "data/Schema.h"
#include "data/WorkTable.h"
#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Copies three field definitions from the maval schema by name and sets no key, so the table it
// describes has no key at all.
TableDef listDef()
{
    TableDef d;
    d.name = QStringLiteral("s2");
    for (const char* n : {"Avaliacao", "AvaliadoNome", "Tempototal"}) {
        const int i = schema::maval().indexOf(QString::fromLatin1(n));
        d.fields << schema::maval().fields[i];
    }
    return d; // no key fields
}

void addRow(Table& t, int av, const QString& name, int total)
{
    t.append();
    t.fieldByName("Avaliacao").setValue(av);
    t.fieldByName("AvaliadoNome").setValue(name);
    t.fieldByName("Tempototal").setValue(total);
    t.post();
}

// Leaves the cursor at eof, so a caller that needs a row must move there again.
QStringList names(Table& t)
{
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.fieldByName("AvaliadoNome").asString();
    return out;
}

} // namespace

class WorkTableTest : public QObject {
    Q_OBJECT
private slots:
    void keylessTableKeepsRowsByRowId()
    {
        TestHome home;
        WorkTable w(home.file("S2.DB"), listDef());
        w.rebuild();
        Table& t = w.table();
        // Duplicate values are fine: nothing is a key.
        addRow(t, 5, "CARLA", 900);
        addRow(t, 5, "ANA", 800);
        addRow(t, 2, "BIA", 700);
        // With no key to sort by, rows come back in the order they were posted.
        QCOMPARE(names(t), QStringList({"CARLA", "ANA", "BIA"})); // insertion order
        t.first();
        t.next();
        t.edit();
        t.fieldByName("AvaliadoNome").setValue("ANA MARIA");
        t.post();
        // The edited row stays at position 1 (ANA's), so an edit on a keyless table keeps the row
        // where it was rather than moving it.
        QCOMPARE(t.recNo(), 1);
        t.first();
        // Deletes CARLA. The refresh that follows re-reads the rows, and only ANA MARIA and BIA
        // remain.
        t.deleteRecord();
        t.refresh();
        QCOMPARE(names(t), QStringList({"ANA MARIA", "BIA"}));
        // Closing and reopening the file shows that the edit and the delete were written, not just
        // held in memory.
        w.close();
        QVERIFY(w.openExisting());
        QCOMPARE(names(w.table()), QStringList({"ANA MARIA", "BIA"}));
    }

    void rebuildEmptiesTheFile_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("a foreign file") << QByteArray("not a database at all");
        QTest::newRow("an earlier list") << QByteArray("earlier");
    }
    void rebuildEmptiesTheFile()
    {
        QFETCH(QByteArray, before);
        TestHome home;
        const QString file = home.file("rast.db");
        // Writes a real list holding VELHO. The old WorkTable ends with this block, before w opens
        // the same file.
        if (before == "earlier") {
            WorkTable old(file, listDef());
            old.rebuild();
            addRow(old.table(), 1, "VELHO", 1);
        } else if (!before.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        WorkTable w(file, listDef());
        // All three starting states must give an empty, usable table.
        w.rebuild();
        QVERIFY(w.table().isEmpty());
        addRow(w.table(), 3, "NOVO", 3);
        QCOMPARE(names(w.table()), QStringList({"NOVO"}));
        // The store of the three programs is not involved.
        QVERIFY(!QFile::exists(home.file("zarnel.db")));
    }

    void queryTableServesWalksAndRefusesEdits()
    {
        TestHome home;
        WorkTable w(home.file("S2.DB"), listDef());
        w.rebuild();
        addRow(w.table(), 1, "CARLA", 900);
        addRow(w.table(), 2, "ANA", 61234);
        addRow(w.table(), 3, "BIA", 700);
        // Passing maval's field definitions gives the result columns their types and labels, such
        // as "Nome" for AvaliadoNome.
        QueryTable q(w.store(), "SELECT Avaliacao,AvaliadoNome,Tempototal from s2 ORDER BY AvaliadoNome",
                     schema::maval().fields);
        q.open();
        QCOMPARE(q.fieldCount(), 3);
        QCOMPARE(q.field(2).type(), FieldType::Integer);
        QCOMPARE(q.field(1).displayLabel(), QString("Nome"));
        QCOMPARE(names(q), QStringList({"ANA", "BIA", "CARLA"}));
        // After ORDER BY AvaliadoNome, row 0 is ANA, whose total is 61234.
        QCOMPARE(q.recordAt(0).asInteger("Tempototal"), 61234);
        // Row 1 is BIA, and column 1 is AvaliadoNome.
        QCOMPARE(q.displayTextAt(1, 1), QString("BIA"));
        // The filter keeps totals under 1000, so ANA (61234) drops out while BIA (700) and CARLA
        // (900) remain.
        q.setFilterFunc([](const Record& r) { return r.asInteger("Tempototal") < 1000; });
        q.setFiltered(true);
        QCOMPARE(names(q), QStringList({"BIA", "CARLA"}));
        QVERIFY_THROWS_EXCEPTION(DatasetError, q.edit());
        QVERIFY_THROWS_EXCEPTION(DatasetError, q.append());
        QVERIFY_THROWS_EXCEPTION(DatasetError, q.deleteRecord());
        QVERIFY_THROWS_EXCEPTION(DatasetError, q.fieldByName("AvaliadoNome").setValue("X"));
        // A refresh runs the SELECT again.
        addRow(w.table(), 4, "ALICE", 10);
        q.refresh();
        QCOMPARE(names(q), QStringList({"ALICE", "BIA", "CARLA"}));
    }

    void badSelectIsAPortugueseError()
    {
        TestHome home;
        WorkTable w(home.file("S2.DB"), listDef());
        w.rebuild();
        try {
            // The column does not exist, so the constructor itself must throw, before open() is
            // ever called.
            QueryTable q(w.store(), "SELECT nada FROM s2");
            QFAIL("a bad SELECT was accepted");
        } catch (const DatasetError& e) {
            QVERIFY2(e.userText().startsWith("Erro na consulta"), qPrintable(e.userText()));
        }
    }

    void evaluationsAreIndexedByAthlete()
    {
        // The plan checked below is SQLite's, so it has no meaning on the server.
        if (serverRun())
            QSKIP("SQLite's query plan");
        DataFixture fx;
        QSqlQuery q(fx.db->store().db());
        QVERIFY(q.exec("EXPLAIN QUERY PLAN SELECT Avaliacao FROM maval WHERE AvaliadoN=3"));
        QString plan;
        while (q.next())
            plan += q.value(3).toString();
        QVERIFY2(plan.contains("maval_AvaliadoN"), qPrintable(plan));
    }
};

QObject* makeWorkTableTest() { return new WorkTableTest; }

#include "tst_worktables.moc"
