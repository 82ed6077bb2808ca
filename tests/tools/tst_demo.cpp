// The demo a new user meets first (scripts/run.sh): its store has the
// athletes, groups and protocols the sample sessions name, each session's
// tests fit their protocol, the demo session is stored with names and
// without a question, and the viewer shows a RAST page and a sprint profile.
#include "DemoStore.h"
#include "PlixFixture.h"
#include "ProfilePage.h"
#include "SessionFile.h"
#include "Simulator.h"
#include "ViewerWindow.h"
#include "data/DBGrid.h"
#include "data/EvaluationTables.h"
#include "data/ProtocolSeed.h"
#include "data/Store.h"
#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <algorithm>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Read once at static initialisation; empty when the variable is absent, which the session tests
// check before using the folder.
const QString kSessions = qEnvironmentVariable("ZARNEL_TEST_SESSIONS"); // set by CTest

// A test as a session sends it, ended (not discarded).
struct SentTest {
    // Overwritten by each Data step inside the test, so a test with several data steps keeps the
    // last header.
    TestHeader header;
    std::vector<RecordSpec> splits; // sensors above 0
};

// A small state machine over the steps: Control 1 opens a test, Data steps fill it, Control 2
// moves it to the output and Control 3 drops it. Data outside an open test is ignored, and a
// second Control 1 replaces an open test unsaved; steps 1, Data, 3, 1, Data, 2 yield one test, the
// second.
std::vector<SentTest> endedTests(const sim::Session& s)
{
    std::vector<SentTest> out;
    std::optional<SentTest> open;
    for (const sim::Step& step : s.steps) {
        if (step.kind == sim::Step::Control && step.value == 1)
            open = SentTest{};
        else if (step.kind == sim::Step::Data && open) {
            open->header = step.header;
            for (const RecordSpec& r : step.records)
                if (r.sensor > 0)
                    open->splits.push_back(r);
        } else if (step.kind == sim::Step::Control && step.value == 2 && open) {
            out.push_back(*open);
            open.reset();
        } else if (step.kind == sim::Step::Control && step.value == 3)
            open.reset();
    }
    return out;
}

// Linear search over any container whose elements carry an int number; the result points into the
// list, or is null when no element matches.
template <typename List, typename T = typename List::value_type>
const T* byNumber(const List& list, int number)
{
    const auto it = std::find_if(list.begin(), list.end(), [number](const T& x) { return x.number == number; });
    return it == list.end() ? nullptr : &*it;
}

QString text(Store& store, const QString& sql)
{
    QSqlQuery q(store.db());
    return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

} // namespace

class DemoTests : public QObject {
    Q_OBJECT

private slots:
    // Made-up athletes and evaluations never go into a lab's server.
    void demoRefusesAServer()
    {
        TestHome home;
        // With no test server the home has no database, and the refusal cannot be exercised.
        if (!home.database())
            QSKIP("needs the test server (ctest -L postgres)");
        EvaluationTables tables(home.path());
        try {
            fillDemoStore(tables);
            // Reaching this line means fillDemoStore returned normally, so the server took demo
            // rows.
            QFAIL("the demo wrote into a server");
        } catch (const StoreError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("não grava num servidor")), qPrintable(e.text()));
        }
        // A count of zero shows the refusal came before any athlete was written, not partway
        // through.
        QCOMPARE(text(tables.store(), QStringLiteral("SELECT COUNT(*) FROM avaliados")), QStringLiteral("0"));
    }

    void sessionsNameWhatTheDemoStoreHas_data()
    {
        // Failing here, rather than listing an empty folder, keeps an unset variable from passing
        // with zero rows.
        QVERIFY2(!kSessions.isEmpty(), "ZARNEL_TEST_SESSIONS is not set (run through ctest)");
        QTest::addColumn<QString>("file");
        for (const QString& f : QDir(kSessions).entryList({QStringLiteral("*.session")}, QDir::Files))
            QTest::newRow(qPrintable(f)) << f;
    }
    void sessionsNameWhatTheDemoStoreHas()
    {
        QFETCH(QString, file);
        sim::Session session;
        QString error;
        QVERIFY2(sim::loadSession(QDir(kSessions).filePath(file), session, error), qPrintable(error));
        const std::vector<SentTest> tests = endedTests(session);
        QVERIFY(!tests.empty());
        for (const SentTest& t : tests) {
            const QString which = QStringLiteral("%1, test %2").arg(file).arg(t.header.testNumber);
            QVERIFY2(byNumber(demoAthletes(), t.header.athlete), qPrintable(which + ": athlete not in the demo"));
            QVERIFY2(byNumber(demoGroups(), t.header.group), qPrintable(which + ": group not in the demo"));
            // Byte 8 exists only for its two-byte sensor numbers (3000 gates).
            if (file == QLatin1String("big3000.session"))
                continue;
            // Controller tests carry the protocol plus 128, so 129 is read as protocol 1; a value
            // of exactly 128 stays 128.
            const int protocol = t.header.protocol > 128 ? t.header.protocol - 128 : t.header.protocol;
            const DemoProtocol* p = byNumber(demoProtocols(), protocol);
            QVERIFY2(p, qPrintable(which + ": protocol not in a new store"));
            QCOMPARE(t.header.intervalsPerRun, p->splitsPerRun);
            // Each run sends splitsPerRun records, so 2 runs of 4 splits must give 8 records with
            // a sensor above 0.
            QCOMPARE(int(t.splits.size()), p->runs * p->splitsPerRun);
            // Split lengths left at 0 (plix asks for them) belong to their own session.
            for (const RecordSpec& r : t.splits)
                QVERIFY2(r.metres == p->metresPerSplit
                             || (r.metres == 0 && file == QLatin1String("zero-metres.session")),
                         qPrintable(which + QStringLiteral(": a split of %1 m").arg(r.metres)));
        }
    }

    // The demo's protocols are those of a new store, numbers and all.
    void demoProtocolsAreANewStores()
    {
        QList<int> shapes, seeded;
        for (const DemoProtocol& p : demoProtocols())
            shapes << p.number;
        for (const ProtocolEntry& p : commonSprintProtocols())
            seeded << p.number;
        // Lists are compared in order, so a reordering fails just as a missing number does.
        QCOMPARE(shapes, seeded);
    }

    // The demo session as plix takes it from scripts/run.sh's looping
    // service: every test stored under its athlete's name, group and a
    // fitting protocol, later passes as new tests, and nothing asked.
    void demoSessionIsStoredNamedWithoutAQuestion()
    {
        QVERIFY2(!kSessions.isEmpty(), "ZARNEL_TEST_SESSIONS is not set (run through ctest)");
        PlixFixture fx;
        {
            EvaluationTables tables(fx.home.path());
            // The tables are destroyed at the end of this scope, before the fixture starts plix,
            // so plix opens a store that already holds the demo rows.
            fillDemoStore(tables);
        }
        QVERIFY(fx.start());
        fx.startCapture();
        // Dialogs raised during start-up are not counted; only texts from this index on must be
        // empty.
        const int asked = int(fx.dialogs.calls().size());
        sim::Session session;
        QString error;
        QVERIFY2(sim::loadSession(QDir(kSessions).filePath(QStringLiteral("demo.session")), session, error),
                 qPrintable(error));
        sim::Simulator simulator({}, 1);
        for (int pass = 0; pass < 3; ++pass) {
            // Each pass sends the same session under other test numbers; the expected numbers
            // below differ by 1000 between passes.
            simulator.setNumberOffset(sim::Simulator::passOffset(pass));
            for (const sim::Step& step : session.steps)
                simulator.forEachMessage(step, [&fx](const QByteArray& m) {
                    fx.send(m);
                    return true;
                });
        }
        QVERIFY(fx.drain());
        QCOMPARE(fx.dialogs.texts().mid(asked), QStringList());
        Store& store = fx.w->tables().store();
        // Nine rows are expected: three tests in each of the three passes, as listed next.
        QCOMPARE(text(store, QStringLiteral("SELECT COUNT(*) FROM maval WHERE Avaliacao > 100")), QStringLiteral("9"));
        for (int n : {101, 102, 201, 1101, 1102, 1201, 2101, 2102, 2201}) {
            const QString where = QStringLiteral(" FROM maval WHERE Avaliacao = %1").arg(n);
            QVERIFY2(!text(store, QStringLiteral("SELECT AvaliadoNome") + where).isEmpty(), qPrintable(where));
            QVERIFY2(!text(store, QStringLiteral("SELECT GrupoTemporada") + where).isEmpty(), qPrintable(where));
        }
        QCOMPARE(text(store, QStringLiteral("SELECT ProtocoloD FROM maval WHERE Avaliacao = 201")),
                 QStringLiteral("RAST - 6 X 35 M"));
        // Evaluation 201 is the RAST test and must be stored as telemetry; 101 is the 40 m sprint
        // with its total distance filled in.
        QCOMPARE(text(store, QStringLiteral("SELECT Tipo FROM maval WHERE Avaliacao = 201")), QStringLiteral("Telemetria"));
        QCOMPARE(text(store, QStringLiteral("SELECT ProtocoloD FROM maval WHERE Avaliacao = 101")),
                 QStringLiteral("40 M - PARCIAIS DE 10 M"));
        QCOMPARE(text(store, QStringLiteral("SELECT Distanciatotal FROM maval WHERE Avaliacao = 101")), QStringLiteral("40"));
    }

    // What a new user looks for in the viewer: a RAST page and a profile.
    void viewerShowsARastPageAndAProfile()
    {
        TestHome home;
        {
            EvaluationTables tables(home.path());
            // The counts show every demo athlete and group went into the empty store.
            const DemoCount c = fillDemoStore(tables);
            QCOMPARE(c.athletes, int(demoAthletes().size()));
            QCOMPARE(c.groups, int(demoGroups().size()));
            QVERIFY(c.evaluations > 0);
        }
        viewer::TForm1 w(home.path());
        w.FormCreate();
        w.show();
        // Positions aval, then maval, then selects the grid row at maval's current record number,
        // replacing any earlier selection.
        auto select = [&w](int athlete, int evaluation) {
            QVERIFY(w.aval().findKey(athlete));
            QVERIFY(w.maval().findKey(evaluation));
            DBGrid* g = w.evaluationGrid();
            g->selectionModel()->select(g->model().index(w.maval().recNo(), 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        };
        // Athlete 14's RAST series by telemetry, with his body mass.
        bool rastSeen = false;
        QVERIFY(w.aval().findKey(14));
        QList<int> evaluations;
        // Numbers are collected before any is selected, since select() moves maval's current
        // record.
        for (int row = 0; row < w.maval().recordCount(); ++row)
            evaluations << w.maval().recordAt(row).asInteger(QStringLiteral("Avaliacao"));
        QVERIFY(!evaluations.isEmpty());
        for (int e : evaluations) {
            select(14, e);
            // Any one of athlete 14's evaluations showing the RAST page is enough.
            rastSeen = rastSeen || w.rastPageVisible();
        }
        QVERIFY2(rastSeen, "no RAST page for the demo's RAST series");
        // Athlete 7's 40 m sprint: the model and, with the mass, the force-velocity profile.
        select(7, 1);
        w.pages()->setCurrentWidget(w.profilePage());
        QTableWidget* figures = w.profilePage()->figures();
        QCOMPARE(figures->columnCount(), 1);
        QStringList shown;
        for (int row = 0; row < figures->rowCount(); ++row)
            if (figures->item(row, 0) && !figures->item(row, 0)->text().isEmpty())
                shown << figures->verticalHeaderItem(row)->text();
        // On failure the message lists the shown row names and the page's notes.
        QVERIFY2(shown.contains(QStringLiteral("MSS (m/s)")) && shown.contains(QStringLiteral("F0 (N)")),
                 qPrintable(shown.join(u'|') + QLatin1Char('\n') + w.profilePage()->notes()));
    }

    // A lab's own store keeps what it has; the demo only adds what is missing.
    void labsOwnRowsStay()
    {
        TestHome home;
        EvaluationTables tables(home.path());
        {
            QSqlQuery q(tables.store().db());
            // Rows go straight in through SQL, bypassing the tables, so refreshAll is needed
            // before the demo can see them.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO avaliados (Avaliado, Nome) VALUES (7, 'JOSÉ DA SILVA')")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO maval (Avaliacao, AvaliadoN) VALUES (500, 7)")));
        }
        tables.refreshAll();
        const DemoCount first = fillDemoStore(tables);
        // Athlete 7 already exists, so one athlete fewer is added and the lab's name for 7 is
        // kept.
        QCOMPARE(first.athletes, int(demoAthletes().size()) - 1);
        // The store already holds an evaluation, and the demo is expected to add none then.
        QCOMPARE(first.evaluations, 0);
        QCOMPARE(text(tables.store(), QStringLiteral("SELECT Nome FROM avaliados WHERE Avaliado = 7")),
                 QStringLiteral("JOSÉ DA SILVA"));
        QCOMPARE(text(tables.store(), QStringLiteral("SELECT COUNT(*) FROM maval")), QStringLiteral("1"));
        // A second fill finds everything present and adds nothing of any kind.
        const DemoCount again = fillDemoStore(tables);
        QCOMPARE(again.athletes + again.groups + again.protocols + again.evaluations, 0);
    }
};

int main(int argc, char** argv)
{
    // QApplication rather than QCoreApplication, since the viewer test builds widgets.
    QApplication app(argc, argv);
    startWatchdog(240000);
    DemoTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_demo.moc"
