// The criteria's prefilter answered by the store picks exactly the rows the
// exact check in memory picks, on every class of field and operator, with
// empty values, display-text criteria ("7,5" on a speed, "/2004" on a date)
// and values of another type written by another program.
#include "SheetFixture.h"
#include "data/Record.h"
#include "data/Store.h"
#include "data/Table.h"
#include "spreadsheet/CriteriaFilter.h"
#include <QSqlQuery>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Collects the first key column of each shown row, in shown order, so the two filtering paths
// below can be compared row for row.
std::vector<int> visibleKeys(Table& m)
{
    std::vector<int> out;
    for (int row = 0; row < m.recordCount(); ++row)
        out.push_back(int(m.keyAt(row)[0]));
    return out;
}

} // namespace

class PrefilterTest : public QObject {
    Q_OBJECT
private slots:
    void sameRowsAsTheExactCheck_data()
    {
        QTest::addColumn<QStringList>("criteria"); // "field|op|value"
        QTest::addColumn<bool>("narrowed");        // the store is asked a condition
        // Each criterion is "field|op|value"; by the row names, op 0 is =, 1 starts with, 2
        // contains, 3 is >= and 4 is <=. narrowed says whether the store must be handed a
        // condition: every row on Data or Tipo alone, and every starts or contains row, expects
        // none.
        auto row = [](const char* name, QStringList c, bool narrowed) { QTest::newRow(name) << c << narrowed; };
        row("speed = 7,5", {"Velocidademaxima|0|7,5"}, true);
        row("speed starts 7,5", {"Velocidademaxima|1|7,5"}, false);
        row("speed contains ,5", {"Velocidademaxima|2|,5"}, false);
        row("speed >= 7,5", {"Velocidademaxima|3|7,5"}, true);
        row("speed <= 7,5", {"Velocidademaxima|4|7,5"}, true);
        row("speed <= 0 takes empties", {"Velocidademaxima|4|0"}, true);
        row("speed >= -1", {"Velocidademaxima|3|-1"}, true);
        row("age = 20", {"Avaliadoidade|0|20"}, true);
        row("age = 0 takes empties", {"Avaliadoidade|0|0"}, true);
        row("age = 8 takes a real", {"Avaliadoidade|0|8"}, true);
        row("age >= 20", {"Avaliadoidade|3|20"}, true);
        row("age <= 20", {"Avaliadoidade|4|20"}, true);
        row("age <= -5", {"Avaliadoidade|4|-5"}, true);
        row("athlete = 3 (indexed)", {"AvaliadoN|0|3"}, true);
        row("athlete >= 3 (indexed)", {"AvaliadoN|3|3"}, true);
        row("athlete <= 2 (indexed)", {"AvaliadoN|4|2"}, true);
        row("date contains /2004", {"Data|2|/2004"}, false);
        row("date >= 01/01/2004", {"Data|3|01/01/2004"}, false);
        row("date = 15/03/2004", {"Data|0|15/03/2004"}, false);
        row("type = CABO", {"Tipo|0|CABO"}, false);
        row("athlete and speed", {"AvaliadoN|0|3", "Velocidademaxima|3|7"}, true);
        row("speed and date", {"Velocidademaxima|4|8", "Data|2|/2004"}, true);
        row("invalid value plays no part", {"Avaliadoidade|0|ABC", "Velocidademaxima|3|7"}, true);
        // Texts and display texts judged once per distinct value.
        row("type starts tel", {"Tipo|1|tel"}, false);
        row("type contains ELE", {"Tipo|2|ELE"}, false);
        row("type >= D (ordinal)", {"Tipo|3|D"}, false);
        row("type <= Cabo", {"Tipo|4|Cabo"}, false);
        row("age starts 2", {"Avaliadoidade|1|2"}, false);
        row("date starts 1", {"Data|1|1"}, false);
        row("type, date and speed", {"Tipo|2|ABO", "Data|3|01/06/2003", "Velocidademaxima|4|7,25"}, true);
    }

    void sameRowsAsTheExactCheck()
    {
        QFETCH(QStringList, criteria);
        QFETCH(bool, narrowed);
        SheetFixture fx;
        for (int n = 1; n <= 120; ++n) {
            // Tipo is Telemetria only when n is a multiple of 3, and AvaliadoN cycles through 0 to
            // 5.
            QVariantMap v{{"Tipo", n % 3 ? "Cabo" : "Telemetria"},
                          {"Data", QDate(2002 + n % 4, 1 + n % 12, 1 + n % 28)},
                          {"AvaliadoN", n % 6}};
            // Multiples of 9 get no Velocidademaxima and multiples of 5 no Avaliadoidade, so the
            // "takes empties" rows have empty values to meet.
            if (n % 9)
                v["Velocidademaxima"] = 5.0 + (n % 11) * 0.25; // 7,5 among them
            if (n % 5)
                v["Avaliadoidade"] = 15 + n % 10;
            fx.addEvaluation(n, v);
        }
        Table& m = fx.db->maval();
        {
            // Values of another type, as another program may leave them.
            QSqlQuery q(m.store().db());
            // Raw SQL goes around Table, so each value lands in the row keyed by Avaliacao with
            // the type written here.
            QVERIFY(q.exec("UPDATE maval SET Velocidademaxima = 'abc' WHERE Avaliacao = 7"));
            QVERIFY(q.exec("UPDATE maval SET Velocidademaxima = '7.5x' WHERE Avaliacao = 8"));
            QVERIFY(q.exec("UPDATE maval SET Avaliadoidade = 7.6 WHERE Avaliacao = 11"));
            QVERIFY(q.exec("UPDATE maval SET Avaliadoidade = 'vinte' WHERE Avaliacao = 12"));
            QVERIFY(q.exec("UPDATE maval SET Avaliadoidade = 4294967316 WHERE Avaliacao = 13"));
            QVERIFY(q.exec("UPDATE maval SET AvaliadoN = 3.4 WHERE Avaliacao = 14"));
            QVERIFY(q.exec("UPDATE maval SET AvaliadoN = NULL WHERE Avaliacao = 15"));
        }

        CriteriaList list;
        for (const QString& c : criteria) {
            const QStringList p = c.split('|');
            // The operator arrives as text and is turned into the number set expects; field and
            // value text pass as given.
            list.set(p[0], p[1].toInt(), p[2]);
        }
        // Through the scope: the store's condition, then the exact check.
        attachCriteriaFilter(m, list);
        // A second CriteriaFilter over the same list is built only to read its scope; a non-empty
        // where means the store gets a condition.
        CriteriaFilter probe(list, m);
        const Table::FilterScope scope = probe.scope();
        QCOMPARE(!scope.where.empty(), narrowed);
        // Filtering on makes the table show the rows left by the store's condition and then by the
        // exact check attached above.
        m.setFiltered(true);
        const std::vector<int> scoped = visibleKeys(m);
        // Counted before the second list exists, so it reflects what attaching and scoping left in
        // the first list.
        const int kept = list.count();

        // The exact check alone over whole rows.
        CriteriaList again;
        for (const QString& c : criteria) {
            const QStringList p = c.split('|');
            again.set(p[0], p[1].toInt(), p[2]);
        }
        // The filter lives in a shared_ptr so the lambda copied into the table keeps it alive
        // after this block.
        auto exact = std::make_shared<CriteriaFilter>(again, m);
        m.setFilterFunc([exact](const Record& r) { return (*exact)(r); });
        // refresh applies the replaced filter function, which walks whole rows with no condition
        // given to the store.
        m.refresh();
        const std::vector<int> walked = visibleKeys(m);
        QCOMPARE(scoped, walked);
        QCOMPARE(kept, again.count()); // invalid entries left both lists alike
        // Only "age <= -5" may leave nothing, since ages run 15 to 24; any other empty result
        // would let the comparison pass without testing anything.
        QVERIFY(!walked.empty() || criteria.first().startsWith("Avaliadoidade|4|-5"));
    }
};

QObject* makePrefilterTest() { return new PrefilterTest; }

#include "tst_prefilter.moc"
