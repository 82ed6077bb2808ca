// Entering a split's metres later: the prompt, the recomputation walk with
// its messages, runs, and the whole change in one transaction.
#include "SheetFixture.h"
#include "data/DatasetError.h"
#include "data/Table.h"
#include "spreadsheet/SplitEditing.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {
// One split row's own values and its accumulated ("acm") values, as read back from the saval table
// after a recomputation.
struct Row {
    int metres, ms;
    double v, kmh, acc;
    int metresAcm, msAcm;
    double vAcm, kmhAcm, accAcm;
};

// Moves the cursor of s to the row keyed by the current row's Avaliacao and seq, then reads that
// row. Later checks in the same test therefore see s positioned on the last row read.
Row rowAt(Table& s, int seq)
{
    s.findKey(QVariantList{s.current().value("Avaliacao"), seq});
    auto f = [&](const char* n) { return s.fieldByName(n).asFloat(); };
    auto i = [&](const char* n) { return s.fieldByName(n).asInteger(); };
    return {i("Metros"), i("Milisegundos"), f("Ms"), f("Kmh"), f("Aceleracao"), i("Metrosacm"), i("Milisegundosacm"),
            f("Msacm"), f("Kmhacm"), f("Aceleracaoacm")};
}

// Floating-point results such as 20.0 / 3 are compared within 0.001.
bool near(double a, double b) { return qAbs(a - b) < 1e-3; }
} // namespace

class SplitEditingTest : public QObject {
    Q_OBJECT
private slots:
    void onlySplitsWithoutMetres();
    void promptRepeatsUntilPositiveWhole();
    void secondSplitOfThreeIntervalRun();
    void zeroTimeMessages_data();
    void zeroTimeMessages();
    void firstOfRunKeepsItsAcceleration();
    void noIntervalsPerRunTreatsRowsAsFirstOfRun();
    void refusedWriteChangesNothing();
};

// Row 0 is the reaction row and row 1 has 10 metres, so only row 2, captured with 0 metres, asks
// for metres. On the other rows editar returns false without showing any dialog.
void SplitEditingTest::onlySplitsWithoutMetres()
{
    SheetFixture fx;
    fx.addEvaluation(1, {}, {{10, 1000}, {0, 1000}}, 2, 180);
    Table& s = fx.db->saval();
    s.findKey(QVariantList{1, 0});
    QVERIFY(!splitWantsMetres(s)); // reaction row (0 metres)
    QVERIFY(!editar(fx.db->maval(), s, nullptr));
    s.findKey(QVariantList{1, 1});
    QVERIFY(!splitWantsMetres(s));
    QVERIFY(!editar(fx.db->maval(), s, nullptr));
    QVERIFY(fx.dialogs.calls().isEmpty());
    s.findKey(QVariantList{1, 2});
    QVERIFY(splitWantsMetres(s));
}

// Five rejected answers and one cancel each bring the prompt back, so the accepted " 12 " is the
// seventh input call. Every call has the same caption and text and an empty default, and the
// surrounding spaces are accepted.
void SplitEditingTest::promptRepeatsUntilPositiveWhole()
{
    SheetFixture fx;
    fx.addEvaluation(1, {}, {{10, 1000}, {0, 1000}}, 2);
    Table& s = fx.db->saval();
    s.findKey(QVariantList{1, 2});
    for (const char* a : {"0", "-3", "10,5", "abc", ""})
        fx.dialogs.answerText(QString::fromUtf8(a));
    fx.dialogs.answerCancel();
    fx.dialogs.answerText(" 12 ");
    QVERIFY(editar(fx.db->maval(), s, nullptr));
    QCOMPARE(fx.dialogs.calls().size(), 7);
    for (const DialogCall& c : fx.dialogs.calls()) {
        QCOMPARE(c.kind, DialogCall::Input);
        QCOMPARE(c.caption, QString("Medida da parcial"));
        QCOMPARE(c.text, QString("Digite a metragem desta parcial"));
        QCOMPARE(c.defaultText, QString());
    }
    QCOMPARE(rowAt(s, 2).metres, 12);
}

// With 3 intervals per run, rows 1-3 are one run and rows 4-6 the next. Editing row 2 to 10 m in
// 1000 ms gives v = 10 and kmh = 36. Its acc is (10 - 5) / 1, because row 1 ran 10 m in 2 s. Its
// totals are 20 m in 3000 ms, so vAcm = 20/3, kmhAcm = 24 and accAcm = (20/3) / 3.
void SplitEditingTest::secondSplitOfThreeIntervalRun()
{
    SheetFixture fx;
    fx.addEvaluation(1, {}, {{10, 2000}, {0, 1000}, {10, 1000}, {10, 2000}, {10, 1000}, {10, 1000}}, 3, 180);
    Table& m = fx.db->maval();
    Table& s = fx.db->saval();
    s.findKey(QVariantList{1, 2});
    fx.dialogs.answerText("10");
    QVERIFY(editar(m, s, nullptr));
    // No message besides the metres prompt was shown.
    QVERIFY(fx.dialogs.texts().size() == 1); // the prompt only

    const Row r2 = rowAt(s, 2);
    QCOMPARE(r2.metres, 10);
    QVERIFY(near(r2.v, 10) && near(r2.kmh, 36) && near(r2.acc, 5));
    QCOMPARE(r2.metresAcm, 20);
    QCOMPARE(r2.msAcm, 3000);
    QVERIFY(near(r2.vAcm, 20.0 / 3) && near(r2.kmhAcm, 24) && near(r2.accAcm, 20.0 / 9));
    const Row r3 = rowAt(s, 3);
    // Row 3 has the same speed as row 2 (10 m in 1 s), so its acceleration is 0.
    QVERIFY(near(r3.acc, 0));
    QCOMPARE(r3.metresAcm, 30);
    QCOMPARE(r3.msAcm, 4000);
    QVERIFY(near(r3.vAcm, 7.5) && near(r3.accAcm, 7.5 / 4));
    const Row r4 = rowAt(s, 4); // the next run starts afresh
    QCOMPARE(r4.metresAcm, 10);
    QCOMPARE(r4.msAcm, 2000);
    // Row 4 is the first of the second run, so its acceleration is its own speed over its own
    // time: 5 / 2 = 2.5.
    QVERIFY(near(r4.vAcm, 5) && near(r4.acc, 2.5) && near(r4.accAcm, 2.5));
    const Row r0 = rowAt(s, 0); // the reaction row gets numbers
    QCOMPARE(r0.msAcm, 180);
    QVERIFY(near(r0.v, 0));
    // The total distance is six splits of 10 m. The total time is 8000 ms of splits plus the 180
    // ms reaction.
    QCOMPARE(m.fieldByName("Distanciatotal").asInteger(), 60);
    QCOMPARE(m.fieldByName("Tempototal").asInteger(), 8180);
    // The edited metres are read from the stored table, not only from the cursor.
    QCOMPARE(fx.storedRows("saval", "Avaliacao=1 AND Sequencia=2 AND Metros=10"), 1);
}

void SplitEditingTest::zeroTimeMessages_data()
{
    QTest::addColumn<int>("edited");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("within a run") << 2 << QStringList{"Erro ao calcular Aceleração! Valor ficará zerado."};
    QTest::newRow("first of run") << 1 << QStringList{};
}

// The edited row becomes 0 m in 0 ms, so its speed cannot be computed. Inside a run the
// acceleration error is shown once, in an "Erro" box with only Ok and no icon. The first row of a
// run shows nothing. In both cases v, kmh and acc are stored as 0.
void SplitEditingTest::zeroTimeMessages()
{
    QFETCH(int, edited);
    QFETCH(QStringList, messages);
    SheetFixture fx;
    QList<Split> splits{{10, 1000}, {10, 1000}};
    splits[edited - 1] = {0, 0};
    fx.addEvaluation(1, {}, splits, 2);
    Table& s = fx.db->saval();
    s.findKey(QVariantList{1, edited});
    fx.dialogs.answerText("10");
    QVERIFY(editar(fx.db->maval(), s, nullptr));
    QStringList shown;
    for (const DialogCall& c : fx.dialogs.calls())
        if (c.kind == DialogCall::Message) {
            shown << c.text;
            QCOMPARE(c.caption, QString("Erro"));
            QCOMPARE(c.buttons, int(Ok));
            QCOMPARE(c.icon, MsgIcon::None);
        }
    QCOMPARE(shown, messages);
    const Row r = rowAt(s, edited);
    QVERIFY(near(r.v, 0) && near(r.kmh, 0) && near(r.acc, 0));
}

// Row 1 was captured with 0 m, so its acceleration is 0. Entering 10 m later gives it speeds of 5
// m/s and 18 km/h, but its acceleration stays 0, while row 2 now gets (10 - 5) / 1.
void SplitEditingTest::firstOfRunKeepsItsAcceleration()
{
    SheetFixture fx;
    fx.addEvaluation(1, {}, {{0, 2000}, {10, 1000}}, 2);
    Table& s = fx.db->saval();
    QVERIFY(near(rowAt(s, 1).acc, 0)); // captured with 0 metres
    s.findKey(QVariantList{1, 1});
    fx.dialogs.answerText("10");
    QVERIFY(editar(fx.db->maval(), s, nullptr));
    const Row r1 = rowAt(s, 1);
    QVERIFY(near(r1.v, 5) && near(r1.kmh, 18) && near(r1.vAcm, 5) && near(r1.kmhAcm, 18));
    QVERIFY(near(r1.acc, 0) && near(r1.accAcm, 0));
    QVERIFY(near(rowAt(s, 2).acc, 5)); // (10 - 5) / 1
}

// With Npontos 0, each row is treated as a run of its own, so its accumulated metres and time
// equal its own values. Row 2 is edited to 8 m in 2000 ms, giving 4 m/s, and the total distance is
// 10 + 8 + 10 = 28.
void SplitEditingTest::noIntervalsPerRunTreatsRowsAsFirstOfRun()
{
    SheetFixture fx;
    fx.addEvaluation(1, {{"Npontos", 0}}, {{10, 1000}, {0, 2000}, {10, 500}}, 1);
    Table& m = fx.db->maval();
    QCOMPARE(m.fieldByName("Npontos").asInteger(), 0);
    Table& s = fx.db->saval();
    s.findKey(QVariantList{1, 2});
    fx.dialogs.answerText("8");
    QVERIFY(editar(m, s, nullptr));
    for (int seq : {1, 2, 3}) {
        const Row r = rowAt(s, seq);
        QCOMPARE(r.metresAcm, r.metres);
        QCOMPARE(r.msAcm, r.ms);
    }
    QVERIFY(near(rowAt(s, 2).v, 4));
    QCOMPARE(m.fieldByName("Distanciatotal").asInteger(), 28);
}

// A trigger installed through a second connection aborts the update of row 3. This happens in the
// middle of the recomputation that the edit of row 2 starts.
void SplitEditingTest::refusedWriteChangesNothing()
{
    SheetFixture fx;
    fx.addEvaluation(1, {}, {{10, 1000}, {0, 1000}, {10, 1000}}, 3);
    {
        // Another program's rule refuses the third row's update half-way.
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "other");
        // Opens the same SQLite file that the fixture uses.
        c.setDatabaseName(EvaluationTables::fileNameIn(fx.home.path()));
        QVERIFY(c.open());
        QSqlQuery q(c);
        QVERIFY(q.exec("CREATE TRIGGER refuse BEFORE UPDATE ON saval WHEN NEW.Sequencia = 3 "
                       "BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
    }
    // The block above ends first, so no QSqlDatabase handle to "other" is still alive when Qt
    // removes the connection.
    QSqlDatabase::removeDatabase("other");
    Table& m = fx.db->maval();
    Table& s = fx.db->saval();
    const int before = m.fieldByName("Distanciatotal").asInteger();
    s.findKey(QVariantList{1, 2});
    // storeSplitMetres surfaces the aborted update as a DatasetError.
    QVERIFY_THROWS_EXCEPTION(DatasetError, storeSplitMetres(m, s, 10));
    // The store still holds row 2 with 0 metres and no nonzero speed, so nothing of the change was
    // written. In memory, the evaluation's total and the cursor's metres are also back to their
    // earlier values.
    QCOMPARE(fx.storedRows("saval", "Avaliacao=1 AND Sequencia=2 AND Metros=0"), 1);
    QCOMPARE(fx.storedRows("saval", "Avaliacao=1 AND Ms IS NOT NULL AND Sequencia=2 AND Ms<>0"), 0);
    QCOMPARE(m.fieldByName("Distanciatotal").asInteger(), before);
    QCOMPARE(rowAt(s, 2).metres, 0);
}

// Hands a new test object to the test runner, which then owns it.
QObject* makeSplitEditingTest() { return new SplitEditingTest; }
#include "tst_splitediting.moc"
