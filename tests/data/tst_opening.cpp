// The five tables opened together, with what a program sets before they
// first read the store: a filter in place from the first row on, or the
// evaluations left for later and opened, once, when first asked for.
#include "DataFixture.h"
#include "data/EvaluationTables.h"
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

int current(Table& t, const char* field) { return t.fieldByName(QString::fromLatin1(field)).asInteger(); }

} // namespace

class OpeningTest : public QObject {
    Q_OBJECT
private slots:
    void setupComesBeforeAnyRead()
    {
        DataFixture fx;
        fx.addAthlete(1, QStringLiteral("ANA"), QDate(2001, 2, 3));
        fx.addAthlete(2, QStringLiteral("BIA"), QDate(2002, 3, 4));
        for (int e = 1; e <= 6; ++e)
            fx.addAthleteEvaluation(e, e <= 3 ? 1 : 2, QDate(2024, 3, e), 60, 150);

        bool readBefore = true;
        QList<int> scrolledTo; // every current evaluation maval had
        EvaluationTables t(fx.home.path(), true, [&](EvaluationTables& tables) {
            readBefore = tables.avaliados().active() || tables.maval().active() || tables.saval().active();
            Table& m = tables.maval();
            const int athlete = m.def().indexOf(QStringLiteral("AvaliadoN"));
            m.setFilterFunc([athlete](const Record& r) { return r.at(athlete).toInt() == 2; });
            m.setFiltered(true);
            m.afterScroll = [&scrolledTo](Table& m) { scrolledTo << current(m, "Avaliacao"); };
        });
        QVERIFY(!readBefore);
        // The filter held from the first row: no other athlete's evaluation
        // was ever current.
        QCOMPARE(scrolledTo, QList<int>{4});
        Table& m = t.maval();
        QCOMPARE(m.recordCount(), 3);
        QCOMPARE(current(m, "Avaliacao"), 4);
        QCOMPARE(t.saval().recordCount(), 3); // reaction and two splits of evaluation 4
        QCOMPARE(current(t.saval(), "Avaliacao"), 4);
    }

    void evaluationsLeftForLater_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("opened");
        QTest::newRow("maval asked for") << "maval" << true;
        QTest::newRow("saval asked for") << "saval" << true;
        QTest::newRow("openPending") << "openPending" << true;
        QTest::newRow("store changed meanwhile") << "storeChanged" << false;
        QTest::newRow("every table refreshed") << "refreshAll" << false;
        QTest::newRow("closed first") << "closeAll" << false;
    }
    void evaluationsLeftForLater()
    {
        QFETCH(QString, then);
        QFETCH(bool, opened);
        DataFixture fx;
        fx.addAthlete(1, QStringLiteral("ANA"), QDate(2001, 2, 3));
        fx.addAthleteEvaluation(5, 1, QDate(2024, 3, 1), 60, 150);

        EvaluationTables t(fx.home.path(), true, [](EvaluationTables& tables) { tables.openEvaluationsLater(); });
        QVERIFY(t.evaluationsPending());
        QVERIFY(t.avaliados().active());
        QCOMPARE(t.avaliados().recordCount(), 1);
        // Another program stores an evaluation before they are read: it shows.
        fx.addAthleteEvaluation(3, 1, QDate(2024, 3, 2), 61, 0);

        if (then == QLatin1String("maval"))
            (void)t.maval();
        else if (then == QLatin1String("saval"))
            (void)t.saval();
        else if (then == QLatin1String("openPending"))
            t.openPending();
        else if (then == QLatin1String("storeChanged"))
            t.storeChanged();
        else if (then == QLatin1String("refreshAll"))
            t.refreshAll();
        else if (then == QLatin1String("closeAll"))
            t.closeAll();
        QCOMPARE(t.evaluationsPending(), !opened && then != QLatin1String("closeAll"));
        if (then == QLatin1String("closeAll")) {
            // Closed stays closed: asking for it later opens nothing.
            QVERIFY(!t.maval().active());
            QVERIFY(!t.saval().active());
            return;
        }
        Table& m = t.maval(); // opens them when still pending
        QVERIFY(!t.evaluationsPending());
        QVERIFY(m.active());
        QCOMPARE(m.recordCount(), 2);
        QCOMPARE(current(m, "Avaliacao"), 3);
        QVERIFY(t.saval().active());
        QCOMPARE(t.saval().recordCount(), 2); // evaluation 3: two splits, no reaction
        // Once: a later call leaves the rows where the user moved them.
        m.last();
        t.openPending();
        QCOMPARE(current(m, "Avaliacao"), 5);
        QCOMPARE(t.saval().recordCount(), 3);
    }
};

QObject* makeOpeningTest() { return new OpeningTest; }

#include "tst_opening.moc"
