// A grid's multi-row selection is kept as keys: it survives what the table
// does and what another program writes, rows that leave the view drop out,
// and the views hear of single rows coming and going; only a change too wide
// to tell row by row resets the model.
#include "DataFixture.h"
#include "data/DBGrid.h"
#include <QSignalSpy>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// One value for each action survivesTableOperations applies to the table after building the
// selection.
enum class Op {
    Walk, Edit, EditPost, EditCancel, AppendPost, AppendCancel, DeleteSelected, DeleteOther,
    KeyChange, Refresh, FilterOn, FilterOnOff, DisabledControls
};

// Reads only the first component of each key, as an int.
QList<int> numbers(const QList<Table::Key>& keys)
{
    QList<int> out;
    for (const Table::Key& k : keys)
        out << int(k[0]);
    return out;
}

// Sets the key explicitly and gives each athlete a distinct birth date, n days after 2001-01-01.
// Sexo is "F" so the sex check lets the post through.
void addAthlete(Table& t, int n)
{
    t.append();
    t.fieldByName("Avaliado").setValue(n);
    t.fieldByName("Nome").setValue(QStringLiteral("ATLETA %1").arg(n));
    t.fieldByName("Nascimento").setValue(QDate(2001, 1, 1).addDays(n));
    t.fieldByName("Sexo").setValue(QStringLiteral("F"));
    t.post();
}

} // namespace

// Needed so Op can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Op)

class SelectionTest : public QObject {
    Q_OBJECT
private slots:
    void survivesTableOperations_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<QList<int>>("after");
        // Athletes 1 2 4 5 6 8; 2, 4 and 5 are selected; 4 is current.
        QTest::newRow("walk") << Op::Walk << QList<int>{2, 4, 5};
        QTest::newRow("edit") << Op::Edit << QList<int>{2, 4, 5};
        QTest::newRow("edit and post") << Op::EditPost << QList<int>{2, 4, 5};
        QTest::newRow("edit and cancel") << Op::EditCancel << QList<int>{2, 4, 5};
        QTest::newRow("insert before selected rows") << Op::AppendPost << QList<int>{2, 4, 5};
        QTest::newRow("insert cancelled") << Op::AppendCancel << QList<int>{2, 4, 5};
        // Athlete 4 is the current row, so deleting it drops only that key.
        QTest::newRow("delete a selected row") << Op::DeleteSelected << QList<int>{2, 5};
        QTest::newRow("delete another row") << Op::DeleteOther << QList<int>{2, 4, 5};
        // Athlete 4 is renumbered to 7. The selection is kept by key, so the old key drops out and
        // the new one is not selected.
        QTest::newRow("key of a selected row changed") << Op::KeyChange << QList<int>{2, 5};
        // The other program adds 3 and deletes 5, so after refresh only 2 and 4 remain selected.
        QTest::newRow("refresh after another program wrote") << Op::Refresh << QList<int>{2, 4};
        QTest::newRow("filter hides a selected row") << Op::FilterOn << QList<int>{2, 5};
        // A key hidden by the filter leaves the selection and does not come back when the filter
        // is lifted.
        QTest::newRow("filter on and off") << Op::FilterOnOff << QList<int>{2, 5};
        // Athlete 2 is deleted and 3 added while controls are off. Once they are back on, the
        // selection is 4 and 5.
        QTest::newRow("changes with controls disabled") << Op::DisabledControls << QList<int>{4, 5};
    }

    void survivesTableOperations()
    {
        QFETCH(Op, op);
        QFETCH(QList<int>, after);
        DataFixture fx;
        Table& t = fx.db->avaliados();
        for (int n : {1, 2, 4, 5, 6, 8})
            addAthlete(t, n);
        DBGrid grid(t);
        grid.setMultiSelect(true);
        // With athletes 1 2 4 5 6 8 in key order, rows 1 to 3 are athletes 2, 4 and 5.
        for (int row : {1, 2, 3})
            grid.selectionModel()->select(grid.model().index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Makes athlete 4 current, the row that the edit, delete and key-change cases act on.
        QVERIFY(t.findKey(4));
        QCOMPARE(numbers(grid.selectedKeys()), QList<int>({2, 4, 5}));
        // The spies start after setup, so they count only what the chosen operation causes.
        QSignalSpy modelResets(&grid.model(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(&grid.model(), &QAbstractItemModel::dataChanged);

        switch (op) {
        case Op::Walk:
            for (t.first(); !t.eof(); t.next()) {
            }
            break;
        case Op::Edit:
            t.edit();
            break;
        case Op::EditPost:
            t.edit();
            t.fieldByName("Nome").setValue(QStringLiteral("OUTRO NOME"));
            t.post();
            QVERIFY(!changed.isEmpty());
            // Row 2 is athlete 4, and column 1 shows the new Nome right after post.
            QCOMPARE(grid.model().data(grid.model().index(2, 1), Qt::DisplayRole).toString(), QString("OUTRO NOME"));
            break;
        case Op::EditCancel:
            t.edit();
            t.fieldByName("Nome").setValue(QStringLiteral("OUTRO NOME"));
            t.cancel();
            break;
        case Op::AppendPost:
            addAthlete(t, 3);
            break;
        case Op::AppendCancel:
            t.append();
            // An appended row shows in the model before it is posted, as a seventh row.
            QCOMPARE(grid.model().rowCount(), 7);
            t.cancel();
            break;
        case Op::DeleteSelected:
            t.deleteRecord();
            break;
        case Op::DeleteOther:
            QVERIFY(t.findKey(1));
            t.deleteRecord();
            break;
        case Op::KeyChange:
            t.edit();
            t.fieldByName("Avaliado").setValue(7);
            t.post();
            break;
        case Op::Refresh: {
            // A second set of tables on the same directory writes as another program would. t sees
            // those writes only after refresh.
            EvaluationTables other(fx.home.path());
            addAthlete(other.avaliados(), 3);
            QVERIFY(other.avaliados().findKey(5));
            other.avaliados().deleteRecord();
            t.refresh();
            break;
        }
        case Op::FilterOn:
            t.setFilterFunc([](const Record& r) { return r.value("Avaliado").toInt() != 4; });
            t.setFiltered(true);
            break;
        case Op::FilterOnOff:
            t.setFilterFunc([](const Record& r) { return r.value("Avaliado").toInt() != 4; });
            t.setFiltered(true);
            t.setFiltered(false);
            break;
        case Op::DisabledControls:
            t.disableControls();
            QVERIFY(t.findKey(2));
            t.deleteRecord();
            addAthlete(t, 3);
            // Meanwhile the views show what they were told of.
            QCOMPARE(numbers(grid.selectedKeys()), QList<int>({2, 4, 5}));
            t.enableControls();
            break;
        }

        QCOMPARE(numbers(grid.selectedKeys()), after);
        // No operation in this list may reset the model. Each must reach the views as row-level
        // signals.
        QCOMPARE(modelResets.size(), 0); // told row by row
        QCOMPARE(grid.model().rowCount(), t.recordCount());
        // Rows and keys agree, in table order.
        QList<int> fromRows;
        // Mapping the selected rows back through keyAt must give the same keys, in table order.
        for (int row : grid.selectedRowsInOrder())
            fromRows << int(t.keyAt(row)[0]);
        QCOMPARE(fromRows, after);
    }

    void wideChangesResetTheModelAndKeepTheSelectionByKey()
    {
        DataFixture fx;
        Table& t = fx.db->avaliados();
        for (int n = 1; n <= 100; ++n)
            addAthlete(t, n);
        DBGrid grid(t);
        grid.setMultiSelect(true);
        // With 100 athletes, keys 10, 11, 50 and 99 are selected by key rather than by row.
        grid.selectKeys({{10, 0}, {11, 0}, {50, 0}, {99, 0}});
        QCOMPARE(numbers(grid.selectedKeys()), QList<int>({10, 11, 50, 99}));
        QSignalSpy modelResets(&grid.model(), &QAbstractItemModel::modelReset);
        // Every other row leaves: far more ranges than are told row by row.
        t.setFilterFunc([](const Record& r) { return r.value("Avaliado").toInt() % 2 == 1; });
        // The odd filter removes 50 scattered rows, which is reported as one reset. 10 and 50
        // leave the selection. 11 and 99 sit at rows 5 and 49, since odd n is at row (n-1)/2.
        t.setFiltered(true);
        QCOMPARE(modelResets.size(), 1);
        QCOMPARE(grid.model().rowCount(), 50);
        QCOMPARE(numbers(grid.selectedKeys()), QList<int>({11, 99}));
        QCOMPARE(grid.selectedRowsInOrder(), QList<int>({5, 49}));
        // The second reset comes from turning the filter off. 10 and 50 are visible again but stay
        // unselected.
        t.setFiltered(false);
        QCOMPARE(modelResets.size(), 2);
        QCOMPARE(numbers(grid.selectedKeys()), QList<int>({11, 99}));
    }

    void selectKeysKeepsOnlyVisibleRowsInTableOrder()
    {
        DataFixture fx;
        Table& t = fx.db->avaliados();
        for (int n : {1, 2, 3, 4})
            addAthlete(t, n);
        DBGrid grid(t);
        grid.setMultiSelect(true);
        // Key 9 has no row and is dropped. The rest come back in table order, 1 then 4, at rows 0
        // and 3, not in the order given.
        grid.selectKeys({{4, 0}, {9, 0}, {1, 0}});
        QCOMPARE(numbers(grid.selectedKeys()), QList<int>({1, 4}));
        QCOMPARE(grid.selectedRowsInOrder(), QList<int>({0, 3}));
    }

    void userClicksReplaceAndExtendTheSelection()
    {
        DataFixture fx;
        Table& t = fx.db->avaliados();
        for (int n : {1, 2, 3, 4, 5})
            addAthlete(t, n);
        DBGrid grid(t);
        grid.setMultiSelect(true);
        grid.resize(400, 300);
        grid.show();
        // Waiting until the grid is exposed makes visualRect return real geometry for the clicks.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        auto click = [&](int row, Qt::KeyboardModifiers mods) {
            const QRect r = grid.visualRect(grid.model().index(row, 1));
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, r.center());
        };
        // A plain click on row 3 (athlete 4) replaces the selection, and a Ctrl click on row 1
        // adds athlete 2.
        click(3, Qt::NoModifier);
        click(1, Qt::ControlModifier);
        QCOMPARE(numbers(grid.selectedKeys()), QList<int>({2, 4}));
        // Clicking also moves the table's current row to the last clicked row.
        QCOMPARE(t.fieldByName("Avaliado").asInteger(), 2); // the grid moved the table
        t.refresh();
        QCOMPARE(numbers(grid.selectedKeys()), QList<int>({2, 4}));
        // Shift-click extends from row 1, the last clicked row, to row 4, giving athletes 2 to 5.
        click(4, Qt::ShiftModifier);
        QCOMPARE(numbers(grid.selectedKeys()), QList<int>({2, 3, 4, 5}));
    }
};

// Returns a new heap object owned by the caller.
QObject* makeSelectionTest() { return new SelectionTest; }
#include "tst_selection.moc"
