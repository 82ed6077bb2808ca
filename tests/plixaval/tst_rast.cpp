/*
 * Tests the RAST sprint analysis and the SQLite work table built from its rows.
 * RastAnalysis::qualifies and RastAnalysis::compute are given plain lists of splits (metres,
 * milliseconds) at a mass of 70 kg, and their rows, extremes, total time and formatted summary
 * lines are checked against figures worked out by hand. RastWorkTable::rebuild is then fed
 * compute's rows inside a TestHome folder. The file it writes, rast.db, is read back by the two
 * helpers at the top through a connection named "probe", which each helper removes again before
 * returning, so they can be called one after another. runRastTests hands the suite to QTest.
 */
#include "RastAnalysis.h"
#include "RastWorkTable.h"
#include "TestHome.h"
#include "data/Table.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <cmath>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace zarnel;

namespace {

// Six 35 m sprints taking 5.0 s to 5.5 s in steps of 0.1 s; at 70 kg they give the expected
// figures used below, from 686,0 W down to 515,4 W, over a total of 31500 ms.
std::vector<RastSplit> sixSprints()
{
    return {{35, 5000}, {35, 5100}, {35, 5200}, {35, 5300}, {35, 5400}, {35, 5500}};
}

// Columns of a SQLite file read through a connection of its own; keys:
// only those that are part of the primary key.
QStringList columnsOf(const QString& file, bool keys = false)
{
    QStringList cols;
    {
        // The QSqlDatabase handle and its query live in an inner block so both are destroyed
        // before removeDatabase below; Qt warns about a connection still in use if a handle
        // outlives that call.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        d.setDatabaseName(file);
        if (d.open()) {
            QSqlQuery q(d);
            // In SQLite's table_info result, column 1 is the column name and column 5 is its place
            // in the primary key, 0 when the column is not part of it; that is why keys filters on
            // a value above zero.
            q.exec(QStringLiteral("PRAGMA table_info(\"rast\")"));
            while (q.next())
                if (!keys || q.value(5).toInt() > 0)
                    cols << q.value(1).toString();
        }
        d.close();
    }
    // Removing the connection lets the next call add "probe" again from scratch.
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return cols;
}

int rowsIn(const QString& file)
{
    // Stays -1 when the file cannot be opened or the count query fails, so a missing table does
    // not look like an empty one.
    int n = -1;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        d.setDatabaseName(file);
        if (d.open()) {
            QSqlQuery q(d);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM \"rast\"")) && q.next())
                n = q.value(0).toInt();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return n;
}

} // namespace

class TestRast : public QObject {
    Q_OBJECT
private slots:
    void qualification_data();
    void qualification();
    void sixSprintSeries();
    void sprintClosing_data();
    void sprintClosing();
    void undefinedFiguresAreZero_data();
    void undefinedFiguresAreZero();
    void workTableHoldsTheRowsInDisplayForm();
    void workTableIsReplacedAndStaleJournalDropped();
    void workTableThatCannotBeDeletedOrCreated();
};

// The rows expect qualification only when distance divided by runs is exactly 35 m, both are
// positive, and the mass is above zero and not NaN; 210/6 = 35 qualifies, 200/6 and 420/6 do not.
void TestRast::qualification_data()
{
    QTest::addColumn<qint64>("distance");
    QTest::addColumn<qint64>("runs");
    QTest::addColumn<double>("mass");
    QTest::addColumn<bool>("qualifies");
    QTest::newRow("210 m, 6 runs, 70 kg") << qint64(210) << qint64(6) << 70.0 << true;
    QTest::newRow("one sprint") << qint64(35) << qint64(1) << 0.5 << true;
    QTest::newRow("200 m in 6 runs") << qint64(200) << qint64(6) << 70.0 << false;
    QTest::newRow("mass 0") << qint64(210) << qint64(6) << 0.0 << false;
    QTest::newRow("negative mass") << qint64(210) << qint64(6) << -70.0 << false;
    QTest::newRow("no mass (NaN)") << qint64(210) << qint64(6) << std::nan("") << false;
    QTest::newRow("no runs") << qint64(210) << qint64(0) << 70.0 << false;
    QTest::newRow("no distance") << qint64(0) << qint64(6) << 70.0 << false;
    // -70 / -2 is also 35, yet the row expects a refusal, so negative inputs must be rejected
    // before any ratio is taken.
    QTest::newRow("both negative, ratio 35") << qint64(-70) << qint64(-2) << 70.0 << false;
    QTest::newRow("70 m per run") << qint64(420) << qint64(6) << 70.0 << false;
}

void TestRast::qualification()
{
    QFETCH(qint64, distance);
    QFETCH(qint64, runs);
    QFETCH(double, mass);
    QFETCH(bool, qualifies);
    QCOMPARE(RastAnalysis::qualifies(distance, runs, mass), qualifies);
}

void TestRast::sixSprintSeries()
{
    // At 70 kg the first sprint gives 35/5.0 = 7 m/s and power 70·35²/5.0³ = 85750/125 = 686 W,
    // which is also the maximum because the times only grow.
    const RastResult r = RastAnalysis::compute(sixSprints(), 70);
    QCOMPARE(r.rows.size(), size_t(6));
    QCOMPARE(r.rows[0].parcial, 1);
    QCOMPARE(r.rows[5].parcial, 6);
    QVERIFY(qAbs(r.rows[0].potenciaW - 686.0) < 1e-9);
    QVERIFY(qAbs(r.pmax - 686.0) < 1e-9);
    // The slowest sprint, 5.5 s, gives the minimum: 70·1225/166.375 ≈ 515.4 W.
    QVERIFY(qAbs(r.pmin - 70 * 35.0 * 35 / (5.5 * 5.5 * 5.5)) < 1e-9);
    QCOMPARE(r.totalMs, qint64(31500));
    // Fatigue is the power drop over the total time in seconds: (686 − 515.4) / 31.5 ≈ 5.4, shown
    // below as "5,4%".
    QVERIFY(qAbs(r.fatigue * 31.5 - (r.pmax - r.pmin)) < 1e-9);
    // The lines use a comma as the decimal mark and fixed spacing; the W/Kg part is the power over
    // the mass, for example 686 / 70 = 9,8.
    QCOMPARE(r.lpmax(), QStringLiteral("Potência  Max:  686,0W    9,8W/Kg"));
    QCOMPARE(r.lpmin(), QStringLiteral("Potência  Min:  515,4W    7,4W/Kg"));
    QCOMPARE(r.lpmed(), QStringLiteral("Potência  Med:  596,4W    8,5W/Kg"));
    QCOMPARE(r.lifad(), QStringLiteral("Indice Fadiga:    5,4%"));
}

void TestRast::sprintClosing_data()
{
    // Each row gives splits as parallel lists of metres and milliseconds, and the times of the
    // sprints compute is expected to close from them.
    QTest::addColumn<QList<int>>("metres");
    QTest::addColumn<QList<int>>("millis");
    QTest::addColumn<QList<int>>("sprintTimes"); // T of every closed sprint
    // The metres add up to exactly 35, so one sprint closes and its time is the sum 1800 + 1500 +
    // 1900 = 5200 ms.
    QTest::newRow("10+10+15 closes one") << QList<int>{10, 10, 15} << QList<int>{1800, 1500, 1900}
                                          << QList<int>{5200};
    QTest::newRow("20+20 closes none") << QList<int>{20, 20} << QList<int>{3000, 2900} << QList<int>{};
    // The running total goes 20, 40, 70: it passes 35 without landing on it, and no sprint closes
    // even when the total later reaches a multiple of 35.
    QTest::newRow("passing 35 never closes") << QList<int>{20, 20, 30} << QList<int>{3000, 2900, 4000}
                                             << QList<int>{};
    // A 0 m split adds its 250 ms to the sprint that follows, giving 5250 ms for the first sprint,
    // then 5100 ms for the second.
    QTest::newRow("reaction row counts") << QList<int>{0, 35, 35} << QList<int>{250, 5000, 5100}
                                         << QList<int>{5250, 5100};
    QTest::newRow("two runs of 17+18") << QList<int>{17, 18, 17, 18} << QList<int>{2500, 2400, 2600, 2500}
                                       << QList<int>{4900, 5100};
}

void TestRast::sprintClosing()
{
    QFETCH(QList<int>, metres);
    QFETCH(QList<int>, millis);
    QFETCH(QList<int>, sprintTimes);
    std::vector<RastSplit> splits;
    for (int i = 0; i < metres.size(); ++i)
        splits.push_back({metres[i], millis[i]});
    const RastResult r = RastAnalysis::compute(splits, 70);
    QCOMPARE(int(r.rows.size()), int(sprintTimes.size()));
    // Each closed sprint must carry its 1-based number, speed 35/t and power 70·35²/t³, with t
    // taken from the expected times in seconds.
    for (int i = 0; i < sprintTimes.size(); ++i) {
        const double t = sprintTimes[i] / 1000.0;
        QCOMPARE(r.rows[size_t(i)].parcial, i + 1);
        QVERIFY(qAbs(r.rows[size_t(i)].ms - 35 / t) < 1e-9);
        QVERIFY(qAbs(r.rows[size_t(i)].potenciaW - 70 * 35.0 * 35 / (t * t * t)) < 1e-6);
    }
}

// Zero-millisecond sprints would divide by zero; the rows expect finite numbers and zero figures
// in their place.
void TestRast::undefinedFiguresAreZero_data()
{
    QTest::addColumn<QList<int>>("millis");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("lpmax");
    QTest::addColumn<QString>("lpmed");
    QTest::addColumn<QString>("lifad");
    QTest::newRow("no sprint closed") << QList<int>{} << 0 << QStringLiteral("Potência  Max:    0,0W    0,0W/Kg")
                                      << QStringLiteral("Potência  Med:    0,0W    0,0W/Kg")
                                      << QStringLiteral("Indice Fadiga:    0,0%");
    QTest::newRow("one sprint of 0 ms") << QList<int>{0} << 1 << QStringLiteral("Potência  Max:    0,0W    0,0W/Kg")
                                        << QStringLiteral("Potência  Med:    0,0W    0,0W/Kg")
                                        << QStringLiteral("Indice Fadiga:    0,0%");
    // The 0 ms sprint counts as 0 W: the mean is (686 + 0) / 2 = 343 W, and the fatigue is (686 −
    // 0) / 5.0 s = 137,2 %.
    QTest::newRow("0 ms beside 5000 ms") << QList<int>{5000, 0} << 2
                                         << QStringLiteral("Potência  Max:  686,0W    9,8W/Kg")
                                         << QStringLiteral("Potência  Med:  343,0W    4,9W/Kg")
                                         << QStringLiteral("Indice Fadiga:  137,2%");
}

void TestRast::undefinedFiguresAreZero()
{
    QFETCH(QList<int>, millis);
    QFETCH(int, rows);
    std::vector<RastSplit> splits;
    for (int ms : millis)
        splits.push_back({35, ms});
    const RastResult r = RastAnalysis::compute(splits, 70);
    QCOMPARE(int(r.rows.size()), rows);
    // Every per-row figure is checked for NaN and infinity, not only the summary lines.
    for (const RastRow& row : r.rows)
        for (double v : {row.ms, row.ms2, row.forcaN, row.potenciaW, row.potenciaRelativa})
            QVERIFY(std::isfinite(v));
    QTEST(r.lpmax(), "lpmax");
    QTEST(r.lpmed(), "lpmed");
    QTEST(r.lifad(), "lifad");
}

void TestRast::workTableHoldsTheRowsInDisplayForm()
{
    test::TestHome home;
    // The work table lives in the home folder and has no open table until the first rebuild.
    RastWorkTable work(home.path());
    QVERIFY(!work.table());
    QString error;
    // On failure rebuild fills the error text, which becomes the failure message here.
    QVERIFY2(work.rebuild(RastAnalysis::compute(sixSprints(), 70).rows, &error), qPrintable(error));
    QCOMPARE(columnsOf(home.file(QStringLiteral("rast.db"))),
             (QStringList{"Parcial", "Ms", "ms2", "ForcaN", "PotenciaW", "PotenciaRelativaW/Kg"}));
    // The table has no key; the rows stand in sprint order all the same.
    QCOMPARE(columnsOf(home.file(QStringLiteral("rast.db")), true), QStringList());
    Table* t = work.table();
    QVERIFY(t);
    QCOMPARE(t->recordCount(), 6);
    // After a rebuild the table is positioned on its first record.
    QCOMPARE(t->recNo(), 0);
    auto rowText = [t](int row) {
        QStringList cells;
        for (int f = 0; f < t->fieldCount(); ++f)
            cells << t->displayTextAt(row, f);
        return cells.join(QStringLiteral("; "));
    };
    // Row 0 traced: 7 m/s, 7/5 = 1,4 m/s², 70·1,4 = 98 N, 98·7 = 686 W and 686/70 = 9,8 W/Kg, each
    // shown with one decimal.
    QCOMPARE(rowText(0), QStringLiteral("1; 7,0; 1,4; 98,0; 686,0; 9,8"));
    QCOMPARE(rowText(5), QStringLiteral("6; 6,4; 1,2; 81,0; 515,4; 7,4"));
    QStringList labels;
    for (int f = 0; f < t->fieldCount(); ++f)
        labels << t->field(f).displayLabel();
    // Display labels differ from the stored column names, for example "Ms" shows as "M/S" and
    // "ForcaN" as "N".
    QCOMPARE(labels, (QStringList{"Parcial", "M/S", "M/S²", "N", "W", "W/Kg"}));
}

void TestRast::workTableIsReplacedAndStaleJournalDropped()
{
    test::TestHome home;
    const QString file = home.file(QStringLiteral("rast.db"));
    {
        RastWorkTable work(home.path());
        QVERIFY(work.rebuild(RastAnalysis::compute(sixSprints(), 70).rows, nullptr));
    }
    // The first RastWorkTable has left its block, so the six rows are already written to the file.
    QCOMPARE(rowsIn(file), 6);
    // A journal left behind by a killed viewer must not come back.
    QFile junk(file + QStringLiteral("-wal"));
    // 4096 bytes of filler next to rast.db under the name SQLite uses for its write-ahead log; the
    // next rebuild must not replay it.
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();

    RastWorkTable work(home.path());
    // Counted from the start of this object's life; its first rebuild has no table open yet.
    QSignalSpy closing(&work, &RastWorkTable::aboutToClose);
    QVERIFY(work.rebuild(RastAnalysis::compute({{35, 4000}, {35, 4100}}, 80).rows, nullptr));
    QCOMPARE(work.table()->recordCount(), 2);
    // Rebuilding with no rows is allowed and leaves an empty table, not a missing one.
    QVERIFY(work.rebuild({}, nullptr));
    // Only the rebuild that replaced an open table announced the close, hence exactly one signal
    // for two rebuilds.
    QCOMPARE(closing.count(), 1);
    QCOMPARE(work.table()->recordCount(), 0);
    work.close();
    // After close the file itself holds no rows, so the empty rebuild reached the disk.
    QCOMPARE(rowsIn(file), 0);
}

void TestRast::workTableThatCannotBeDeletedOrCreated()
{
    test::TestHome home;
    // A folder in the place of the file cannot be deleted as a file.
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("rast.db/x")));
    // The folder rast.db, with a subfolder x inside it, stands where the work table file goes.
    RastWorkTable blocked(home.path());
    QString error;
    // The rebuild fails without leaving a table open, and its error names the file and says it
    // cannot be deleted.
    QVERIFY(!blocked.rebuild(RastAnalysis::compute(sixSprints(), 70).rows, &error));
    QVERIFY(!blocked.table());
    QVERIFY2(error.contains(QStringLiteral("rast.db")) && error.contains(QStringLiteral("não pode ser apagado")),
             qPrintable(error));
    // The blocking folder must survive the failed attempt.
    QVERIFY(QFileInfo(home.file(QStringLiteral("rast.db/x"))).isDir());

    RastWorkTable nowhere(home.file(QStringLiteral("pasta-que-nao-existe")));
    // A home folder that does not exist makes even an empty rebuild fail, with the error starting
    // with the words for failing to recreate the work table.
    QVERIFY(!nowhere.rebuild({}, &error));
    QVERIFY(!nowhere.table());
    QVERIFY2(error.startsWith(QStringLiteral("Não foi possível recriar a tabela de trabalho")), qPrintable(error));
}

// Returns QTest::qExec's result, zero only when every test in the suite passed.
int runRastTests(int argc, char** argv)
{
    TestRast t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_rast.moc"
