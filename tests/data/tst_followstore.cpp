// Figures over a table's visible rows are those of the rows that meet its
// filter in the store now: a row another program deleted is not counted as
// 0, a row it added is a candidate, a row whose value left the filter is
// out; the same above and below the row cache's size, with the columns held
// in memory or not. A row deleted and stored again under its number is
// another row: an action on the one seen stops and says so. On a server the
// version a held read is kept under moves with the commit, not with the
// statement, so a late notice does not leave an old answer standing.
#include "DataFixture.h"
#include "data/DatasetError.h"
#include "data/Store.h"
#include "data/StoreWatch.h"
#include "data/Table.h"
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace zarnel;
using namespace zarnel::test;

namespace {

constexpr double kBound = 7.0; // the filter: Velocidademaxima >= 7

void fill(Table& m, int count)
{
    Store& store = m.store();
    Transaction tx(store);
    QSqlQuery q(store.db());
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO maval (Avaliacao, AvaliadoN, Velocidademaxima) VALUES (?, ?, ?)")));
    for (int n = 1; n <= count; ++n) {
        q.addBindValue(n);
        q.addBindValue(n % 13);
        q.addBindValue(n % 7 == 0 ? QVariant(QMetaType::fromType<double>()) : QVariant(5.0 + (n * 37 % 400) / 100.0));
        QVERIFY(q.exec());
    }
    tx.commit();
}

// What another program does to the store, on a connection of its own.
enum class Change { DeleteOne, DeleteRange, InsertHighest, UpdateOut, UpdateIn };

void change(const QString& home, Change c, int count)
{
    EvaluationTables other(home);
    QSqlQuery q(other.maval().store().db());
    switch (c) {
    case Change::DeleteOne:
        QVERIFY(q.exec(QStringLiteral("DELETE FROM maval WHERE Avaliacao = (SELECT min(Avaliacao) FROM maval "
                                      "WHERE Avaliacao >= %1 AND Velocidademaxima >= %2)").arg(count / 2).arg(kBound)));
        break;
    case Change::DeleteRange:
        QVERIFY(q.exec(QStringLiteral("DELETE FROM maval WHERE Avaliacao BETWEEN %1 AND %2").arg(count / 2).arg(count * 3 / 5)));
        break;
    case Change::InsertHighest:
        QVERIFY(q.exec(QStringLiteral("INSERT INTO maval (Avaliacao, AvaliadoN, Velocidademaxima) VALUES (%1, 1, 12.5)")
                           .arg(count + 1)));
        break;
    case Change::UpdateOut: // half of the rows over the bound fall under it
        QVERIFY(q.exec(QStringLiteral("UPDATE maval SET Velocidademaxima = 3.0 WHERE Velocidademaxima >= %1 "
                                      "AND Avaliacao % 2 = 0").arg(kBound)));
        break;
    case Change::UpdateIn:
        QVERIFY(q.exec(QStringLiteral("UPDATE maval SET Velocidademaxima = 8.25 WHERE Velocidademaxima < %1 "
                                      "AND Avaliacao % 3 = 0").arg(kBound)));
        break;
    }
}

struct Truth {
    int count = 0;
    double max = 0, min = 0, sum = 0;
    int maxKey = -1;
};

// The store's own answer, through another connection.
Truth truth(const QString& home)
{
    EvaluationTables fresh(home);
    QSqlQuery q(fresh.maval().store().db());
    Truth t;
    const QString where = QStringLiteral(" FROM maval WHERE Velocidademaxima >= %1").arg(kBound);
    if (q.exec(QStringLiteral("SELECT count(*), max(Velocidademaxima), min(Velocidademaxima), sum(Velocidademaxima)") + where)
        && q.next()) {
        t.count = q.value(0).toInt();
        t.max = q.value(1).toDouble();
        t.min = q.value(2).toDouble();
        t.sum = q.value(3).toDouble();
    }
    q.finish();
    if (q.exec(QStringLiteral("SELECT Avaliacao") + where + QStringLiteral(" ORDER BY Velocidademaxima DESC, Avaliacao LIMIT 1"))
        && q.next())
        t.maxKey = q.value(0).toInt();
    return t;
}

void filterBySpeed(Table& m)
{
    const int speed = m.def().indexOf(QStringLiteral("Velocidademaxima"));
    m.setFilterFunc([speed](const Record& r) { return r.at(speed).toDouble() >= kBound; });
    m.setFilterScope([speed] {
        Table::FilterScope s;
        s.allFields = false;
        s.fields = {speed};
        s.where = {StoreCondition{speed, StoreCondition::Op::AtLeast, kBound}};
        return s;
    });
    m.setFiltered(true);
}

} // namespace

class FollowStoreTest : public QObject {
    Q_OBJECT
private slots:
    void figuresAreThoseOfTheStoreNow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("what");
        const QList<QPair<const char*, Change>> changes{{"delete one", Change::DeleteOne},
                                                        {"delete a range", Change::DeleteRange},
                                                        {"insert the highest", Change::InsertHighest},
                                                        {"update out of the filter", Change::UpdateOut},
                                                        {"update into the filter", Change::UpdateIn}};
        // Below and above the row cache's 4,096 rows; above it with the
        // column held in memory by an earlier figure or not.
        for (const auto& [name, c] : changes) {
            QTest::addRow("%s, 300 rows", name) << 300 << false << int(c);
            QTest::addRow("%s, 5000 rows", name) << 5000 << false << int(c);
            QTest::addRow("%s, 5000 rows held", name) << 5000 << true << int(c);
        }
    }
    void figuresAreThoseOfTheStoreNow()
    {
        QFETCH(int, rows);
        QFETCH(bool, held);
        QFETCH(int, what);
        DataFixture fx;
        Table& m = fx.db->maval();
        fill(m, rows);
        filterBySpeed(m);
        const int speed = m.def().indexOf(QStringLiteral("Velocidademaxima"));
        const int key = m.def().indexOf(QStringLiteral("Avaliacao"));
        if (held)
            (void)m.columnStats(speed);
        const int before = m.recordCount();
        change(fx.home.path(), Change(what), rows);
        const Truth t = truth(fx.home.path());
        QVERIFY(t.count != before || Change(what) == Change::UpdateIn);

        // No event handled between: the figure itself finds the change.
        const Table::ColumnStats st = m.columnStats(speed);
        QCOMPARE(st.count, t.count);
        QCOMPARE(st.max, t.max);
        QCOMPARE(st.min, t.min);
        QVERIFY(std::abs(st.sum - t.sum) < 1e-6);
        QCOMPARE(m.recordCount(), t.count);

        int walked = 0, best = -1;
        double top = 0;
        m.forEachNumber({speed, key}, [&](int, const double* v) {
            if (walked++ == 0 || v[0] > top) {
                top = v[0];
                best = int(v[1]);
            }
        });
        QCOMPARE(walked, t.count);
        QCOMPARE(best, t.maxKey);
    }

    // While idle the store's watch brings the visible rows up to date, the
    // current row kept.
    void theWatchFollowsAnotherProgramsCommits()
    {
        DataFixture fx;
        Table& m = fx.db->maval();
        fill(m, 50);
        QVERIFY(m.findKey(20));
        QSignalSpy reloaded(&m, &Table::rowsReloaded);
        change(fx.home.path(), Change::InsertHighest, 50);
        QTRY_COMPARE(m.recordCount(), 51);
        QCOMPARE(m.currentKey(), QVariantList{20});
        QCOMPARE(m.fieldByName("Avaliacao").asInteger(), 20);
        // One re-read a commit: the looks in between read nothing.
        QCOMPARE(reloaded.size(), 1);
        change(fx.home.path(), Change::DeleteOne, 50);
        QTRY_COMPARE(m.recordCount(), 50);
        QCOMPARE(reloaded.size(), 2);
    }

    // An edit open in the window is never posted or dropped by the watch;
    // the rows follow when it ends.
    void theWatchWaitsForAnEdit()
    {
        DataFixture fx;
        Table& m = fx.db->maval();
        fill(m, 50);
        QVERIFY(m.findKey(10));
        m.edit();
        m.fieldByName("AvaliadoN").setValue(99);
        QSignalSpy others(&fx.db->grupos(), &Table::rowsReloaded);
        change(fx.home.path(), Change::InsertHighest, 50);
        QTRY_VERIFY(!others.isEmpty()); // the watch has looked
        QCOMPARE(m.state(), DataState::Edit);
        QCOMPARE(m.fieldByName("AvaliadoN").asInteger(), 99);
        m.post();
        QCOMPARE(m.recordCount(), 51);
        QCOMPARE(m.lookup(10)->asInteger("AvaliadoN"), 99);
    }

    // {deleted, replaced} × {delete, edit's post, a check before a write}.
    void anActionActsOnTheRowSeen_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<int>("action"); // 0 delete, 1 post, 2 requireSame for a write
        QTest::addColumn<QString>("text");
        QTest::newRow("deleted, delete") << false << 0 << "A avaliação 7 já tinha sido excluída por outro programa.";
        QTest::newRow("replaced, delete") << true << 0
                                          << "A avaliação 7 foi substituída por outro programa; nada foi excluído.";
        QTest::newRow("deleted, post") << false << 1
                                       << "A avaliação 7 foi excluída por outro programa; a alteração não foi gravada.";
        QTest::newRow("replaced, post") << true << 1
                                        << "A avaliação 7 foi substituída por outro programa; a alteração não foi gravada.";
        QTest::newRow("deleted, write") << false << 2
                                        << "A avaliação 7 foi excluída por outro programa; a alteração não foi gravada.";
        QTest::newRow("replaced, write") << true << 2
                                         << "A avaliação 7 foi substituída por outro programa; a alteração não foi gravada.";
    }
    void anActionActsOnTheRowSeen()
    {
        QFETCH(bool, replaced);
        QFETCH(int, action);
        QFETCH(QString, text);
        DataFixture fx;
        Table& m = fx.db->maval();
        fill(m, 20);
        QVERIFY(m.findKey(7));
        const Table::SeenRow seen = m.seenRow();
        if (action == 1) {
            m.edit();
            m.fieldByName("AvaliadoN").setValue(55);
        }
        {
            EvaluationTables other(fx.home.path());
            QSqlQuery q(other.maval().store().db());
            QVERIFY(q.exec("DELETE FROM maval WHERE Avaliacao = 7"));
            if (replaced)
                QVERIFY(q.exec("INSERT INTO maval (Avaliacao, AvaliadoN, Velocidademaxima) VALUES (7, 12, 6.5)"));
        }
        QString said;
        try {
            if (action == 0) {
                Transaction tx(m.store());
                m.requireSame(seen, true);
                m.deleteRecord();
                tx.commit();
            } else if (action == 1) {
                m.post();
            } else {
                m.requireSame(seen, false);
            }
        } catch (const RowGoneError& e) {
            said = e.userText();
        }
        QCOMPARE(said, text);
        QCOMPARE(m.state(), DataState::Browse);
        const auto stored = m.lookup(7);
        QCOMPARE(bool(stored), replaced);
        if (replaced) {
            // The new row is untouched and is what the table shows now.
            QCOMPARE(stored->asInteger("AvaliadoN"), 12);
            QCOMPARE(m.fieldByName("Avaliacao").asInteger(), 7);
            QCOMPARE(m.fieldByName("AvaliadoN").asInteger(), 12);
        } else {
            QVERIFY(!m.findKey(7));
        }
    }

    // Another program's change to another field of the same row is no
    // replacement: the edit goes through and both changes stay.
    void anUpdateIsNoReplacement()
    {
        DataFixture fx;
        Table& m = fx.db->maval();
        fill(m, 20);
        QVERIFY(m.findKey(7));
        const Table::SeenRow seen = m.seenRow();
        QVERIFY(seen.identity >= 0);
        m.edit();
        m.fieldByName("AvaliadoN").setValue(55);
        {
            EvaluationTables other(fx.home.path());
            QSqlQuery q(other.maval().store().db());
            QVERIFY(q.exec("UPDATE maval SET Velocidademaxima = 9.5 WHERE Avaliacao = 7"));
        }
        m.post();
        m.requireSame(seen, false);
        const auto stored = m.lookup(7);
        QCOMPARE(stored->asInteger("AvaliadoN"), 55);
        QCOMPARE(stored->value("Velocidademaxima").toDouble(), 9.5);
    }

    // A transaction of another station still open while this one reads and
    // holds a column; its commit must count at once, before any notice of it
    // is taken from the link.
    void aHeldReadDoesNotOutliveAnotherStationsCommit()
    {
        DataFixture fx;
        Table& m = fx.db->maval();
        fill(m, 5000);
        const int speed = m.def().indexOf(QStringLiteral("Velocidademaxima"));
        EvaluationTables other(fx.home.path());
        Store& os = other.maval().store();
        QSqlQuery q(os.db());
        if (os.isServer()) {
            os.begin();
            QVERIFY(q.exec("UPDATE maval SET Velocidademaxima = 42.0 WHERE Avaliacao = 4321"));
        }
        // Read and held while the other transaction is open (on the file the
        // other program commits before, as its write lock would have it).
        const double before = m.columnStats(speed).max;
        QVERIFY(before < 42.0);
        if (os.isServer())
            os.commit();
        else
            QVERIFY(q.exec("UPDATE maval SET Velocidademaxima = 42.0 WHERE Avaliacao = 4321"));
        // No event handled: the notice of that commit has not been read.
        QCOMPARE(m.columnStats(speed).max, 42.0);
    }

    // Any role may send the programs' notice; a burst of them, or one that
    // is not a table's, re-reads nothing. A commit re-reads once.
    void noticesWithoutACommitReadNothing()
    {
        DataFixture fx;
        Table& m = fx.db->maval();
        if (!m.store().isServer())
            QSKIP("notices are the server's");
        fill(m, 30);
        m.refresh();
        QSignalSpy reloaded(&m, &Table::rowsReloaded);
        EvaluationTables other(fx.home.path());
        QSqlQuery q(other.maval().store().db());
        for (int i = 0; i < 20; ++i)
            QVERIFY(q.exec(i % 2 ? "NOTIFY zarnel_mudancas, 'maval'" : "NOTIFY zarnel_mudancas, 'qualquer'"));
        QVERIFY(q.exec("INSERT INTO maval (Avaliacao, AvaliadoN) VALUES (31, 1)"));
        QTRY_COMPARE(m.recordCount(), 31);
        QCOMPARE(reloaded.size(), 1);
        // Notices come in order: once the next commit shows, the burst
        // before it has been weighed.
        for (int i = 0; i < 20; ++i)
            QVERIFY(q.exec("NOTIFY zarnel_mudancas, 'maval'"));
        QVERIFY(q.exec("INSERT INTO maval (Avaliacao, AvaliadoN) VALUES (32, 1)"));
        QTRY_COMPARE(m.recordCount(), 32);
        QCOMPARE(reloaded.size(), 2);
    }
};

QObject* makeFollowStoreTest() { return new FollowStoreTest; }
#include "tst_followstore.moc"
