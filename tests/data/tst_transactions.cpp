// Nested transactions: an inner failure fails the whole outer transaction,
// and every open table shows only what is stored after a rollback.
#include "DataFixture.h"
#include "data/DatasetError.h"
#include <QSqlQuery>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Whether the inner part reaches its own commit() or throws a DatasetError before it.
enum class Inner { Commits, Fails };
// What the outer transaction does once the inner part is over. It can commit, throw after the
// inner part, or post one more row and then commit.
enum class Outer { Commits, FailsAfterInner, WritesMoreThenCommits };

// post() is what writes the row, so a call made while a Transaction is open puts the row inside
// that transaction.
void addGroupRow(Table& g, const QString& name)
{
    g.append();
    g.fieldByName("Temporada").setValue(name);
    g.post();
}

// Reads grupos with its own query, past any Table, so that the rows a Table shows can be checked
// against what the database really holds. The expected lists assume that Grupo grows in the order
// rows are appended.
QStringList storedGroups(Store& store)
{
    QStringList out;
    QSqlQuery q(store.db());
    q.exec("SELECT Temporada FROM grupos ORDER BY Grupo");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

// QTest::addColumn and QFETCH only carry types known to the meta-type system.
Q_DECLARE_METATYPE(Inner)
Q_DECLARE_METATYPE(Outer)

class TransactionTest : public QObject {
    Q_OBJECT
private slots:
    void nestedCases_data()
    {
        QTest::addColumn<Inner>("inner");
        QTest::addColumn<Outer>("outer");
        QTest::addColumn<bool>("commitThrows");
        QTest::addColumn<QStringList>("stored");
        // All three rows survive, in the order they were appended.
        QTest::newRow("inner ok, outer ok") << Inner::Commits << Outer::Commits << false
                                            << QStringList{"KEEP", "OUTER", "INNER"};
        // The inner failure is caught and ignored, yet the outer commit() still throws a
        // StoreError and nothing of the transaction is kept. Only KEEP survives, because it was
        // posted before the transaction began.
        QTest::newRow("inner fails, outer commits") << Inner::Fails << Outer::Commits << true
                                                    << QStringList{"KEEP"};
        QTest::newRow("inner fails, outer writes more, commits") << Inner::Fails << Outer::WritesMoreThenCommits
                                                                 << true << QStringList{"KEEP"};
        // The inner commit() is not final: the outer DatasetError leaves tx without a commit, and
        // its end drops INNER as well as OUTER. No StoreError is thrown here, so commitThrows is
        // false.
        QTest::newRow("outer fails after inner commit") << Inner::Commits << Outer::FailsAfterInner << false
                                                        << QStringList{"KEEP"};
    }
    void nestedCases()
    {
        QFETCH(Inner, inner);
        QFETCH(Outer, outer);
        QFETCH(bool, commitThrows);
        QFETCH(QStringList, stored);
        DataFixture fx;
        Store& store = fx.db->store();
        Table& g = fx.db->grupos();
        // Posted outside any transaction, so it is expected to survive every case.
        addGroupRow(g, "KEEP");
        bool threw = false;
        try {
            Transaction tx(store);
            addGroupRow(g, "OUTER");
            try {
                // Opened while tx is still open, so the depth is 2 until part ends.
                Transaction part(store);
                addGroupRow(g, "INNER");
                if (inner == Inner::Fails)
                    throw DatasetError("falha da parte interna");
                part.commit();
            } catch (const DatasetError&) {
                // The caller goes on as if the part did not matter.
            }
            if (outer == Outer::WritesMoreThenCommits)
                addGroupRow(g, "AFTER");
            if (outer == Outer::FailsAfterInner)
                throw DatasetError("falha da parte externa");
            // In the Fails cases this throws StoreError instead of writing.
            tx.commit();
        } catch (const StoreError& e) {
            threw = true;
            QVERIFY(e.userText().contains("Nada foi gravado"));
        } catch (const DatasetError&) {
        }
        QCOMPARE(threw, commitThrows);
        // Every path, whether it commits, throws or rolls back, must leave no transaction open.
        QCOMPARE(store.transactionDepth(), 0);
        QCOMPARE(storedGroups(store), stored);
        // The open table shows exactly what is stored.
        QStringList shown;
        // The table's rows must match the stored ones, with no row that was rolled back still
        // showing.
        for (g.first(); !g.eof(); g.next())
            shown << g.fieldByName("Temporada").asString();
        QCOMPARE(shown, stored);
        // The store takes new work afterwards.
        addGroupRow(g, "NEXT");
        QCOMPARE(storedGroups(store).last(), QString("NEXT"));
    }

    // A window with an edit open while another part's transaction rolls back:
    // its edit stays, and its rows are re-read once the edit ends.
    void rollbackLeavesAnOpenEditAlone()
    {
        DataFixture fx;
        fx.addAthlete(1, "ANA", QDate(2000, 1, 1));
        Table& athletes = fx.db->avaliados();
        QVERIFY(athletes.findKey(1));
        athletes.edit();
        athletes.fieldByName("Nome").setValue("ANA MARIA");
        {
            Transaction tx(fx.db->store());
            addGroupRow(fx.db->grupos(), "PERDIDO");
        } // rolled back
        QCOMPARE(athletes.state(), DataState::Edit);
        QCOMPARE(athletes.fieldByName("Nome").asString(), QString("ANA MARIA"));
        // The row posted in the rolled-back transaction is gone from grupos, while the unrelated
        // edit on athletes survived.
        QVERIFY(fx.db->grupos().isEmpty());
        athletes.post();
        QCOMPARE(athletes.lookup(1)->asString("Nome"), QString("ANA MARIA"));
    }
};

QObject* makeTransactionTest() { return new TransactionTest; }

#include "tst_transactions.moc"
