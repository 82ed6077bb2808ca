// Row-level notices of a table: what a view is told after each operation,
// and that a full reload is announced only when the visible set is re-read.
#include "DataFixture.h"
#include <QTest>
#include <functional>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Writes each notice as a short line: "ins 3-3", "rem 0-0", "chg 1", "reload".
// The connections end with the log (the table outlives it).
struct NoticeLog {
    QStringList lines;
    // Receiver of every connection below; as a member it is destroyed with the log, and Qt then
    // drops the lambdas that capture this.
    QObject context;
    explicit NoticeLog(Table& t)
    {
        QObject::connect(&t, &Table::rowsInserted, &context,
                         [this](int a, int b) { lines << QStringLiteral("ins %1-%2").arg(a).arg(b); });
        QObject::connect(&t, &Table::rowsRemoved, &context,
                         [this](int a, int b) { lines << QStringLiteral("rem %1-%2").arg(a).arg(b); });
        QObject::connect(&t, &Table::rowChanged, &context, [this](int r) { lines << QStringLiteral("chg %1").arg(r); });
        QObject::connect(&t, &Table::rowsReloaded, &context, [this] { lines << QStringLiteral("reload"); });
    }
};

using Op = std::function<void(Table&)>;

void setName(Table& t, const char* name) { t.fieldByName("Nome").setValue(QString::fromUtf8(name)); }

} // namespace

// Lets the data table hold std::function operations in a QTest column.
Q_DECLARE_METATYPE(Op)

class NoticeTest : public QObject {
    Q_OBJECT
private slots:
    void noticesPerOperation_data()
    {
        // Athletes 2, 4, 6 are rows 0, 1, 2; the current row is 1 (athlete 4).
        // Appending numbers the new row (7) before any typed key.
        QTest::addColumn<Op>("op");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("countAfter");
        QTest::newRow("append shows an extra row")
            << Op([](Table& t) { t.append(); }) << QStringList{"ins 3-3", "chg 3"} << 3;
        // Key 8 sorts after 6, so the posted row stays at 3 with only change notices, while key 1
        // sorts first, so posting removes row 3 and inserts it at 0.
        QTest::newRow("append, post at the end")
            << Op([](Table& t) { t.append(); t.fieldByName("Avaliado").setValue(8); t.post(); })
            << QStringList{"ins 3-3", "chg 3", "chg 3", "chg 3"} << 4;
        QTest::newRow("append, post before the others")
            << Op([](Table& t) { t.append(); t.fieldByName("Avaliado").setValue(1); t.post(); })
            << QStringList{"ins 3-3", "chg 3", "chg 3", "rem 3-3", "ins 0-0"} << 4;
        QTest::newRow("append, cancel")
            << Op([](Table& t) { t.append(); t.cancel(); }) << QStringList{"ins 3-3", "chg 3", "rem 3-3"} << 3;
        QTest::newRow("edit a value, post")
            << Op([](Table& t) { t.edit(); setName(t, "X"); t.post(); }) << QStringList{"chg 1", "chg 1"} << 3;
        QTest::newRow("edit, cancel")
            << Op([](Table& t) { t.edit(); setName(t, "X"); t.cancel(); }) << QStringList{"chg 1", "chg 1"} << 3;
        // Renumbering athlete 4 to 7 removes row 1; with 2 and 6 left at rows 0 and 1, key 7 is
        // inserted at row 2.
        QTest::newRow("edit the key, the row moves")
            << Op([](Table& t) { t.edit(); t.fieldByName("Avaliado").setValue(7); t.post(); })
            << QStringList{"chg 1", "rem 1-1", "ins 2-2"} << 3;
        // Deleting the current row 1 leaves two rows.
        QTest::newRow("delete") << Op([](Table& t) { t.deleteRecord(); }) << QStringList{"rem 1-1"} << 2;
        QTest::newRow("refresh") << Op([](Table& t) { t.refresh(); }) << QStringList{"reload"} << 3;
        // Only athletes 4 and 6 pass the filter, and the whole visible set is re-read, so there is
        // one reload and no row notices.
        QTest::newRow("filter on")
            << Op([](Table& t) {
                   t.setFilterFunc([](const Record& r) { return r.value("Avaliado").toInt() > 2; });
                   t.setFiltered(true);
               })
            << QStringList{"reload"} << 2;
        // Deleting 4 and adding 9 leaves 2, 6, 9; while controls are disabled no row notice is
        // sent, and enabling them announces one reload.
        QTest::newRow("changes with controls disabled come as one reload")
            << Op([](Table& t) {
                   t.disableControls();
                   t.deleteRecord();
                   t.append();
                   t.fieldByName("Avaliado").setValue(9);
                   t.post();
                   t.enableControls();
               })
            << QStringList{"reload"} << 3;
    }

    // Each case starts from fresh tables with athlete 4 current; the log attaches only after
    // setup, so adding the athletes and the findKey are not recorded.
    void noticesPerOperation()
    {
        QFETCH(Op, op);
        QFETCH(QStringList, expected);
        QFETCH(int, countAfter);
        DataFixture fx;
        for (int n : {2, 4, 6})
            fx.addAthlete(n, QStringLiteral("A%1").arg(n), QDate(2000, 1, 1));
        Table& t = fx.db->avaliados();
        QVERIFY(t.findKey(4));
        NoticeLog log(t);
        op(t);
        QCOMPARE(log.lines, expected);
        QCOMPARE(t.recordCount(), countAfter);
    }
};

// Creates the test object without a parent; its lifetime is left to the caller.
QObject* makeNoticeTest() { return new NoticeTest; }

#include "tst_notices.moc"
