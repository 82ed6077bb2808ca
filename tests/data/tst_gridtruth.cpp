// The grid's row indicator, its focused cell, a single highlight and the
// scroll position stay on the table's current row through every change of
// the visible rows, and a refused move leaves them where the table stayed.
#include "DataFixture.h"
#include "StoreWriter.h"
#include "common/ScriptedDialogs.h"
#include "data/DBGrid.h"
#include "data/DatasetError.h"
#include <QHeaderView>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

enum class Change {
    FilterKeepsCurrent,   // a criterion that keeps the current row
    FilterTakesFirst,     // the filter switched on: the table goes to its first row
    AllAfterClick,        // one row shown and clicked, then all rows again ("T")
    InsertedAbove,        // another program adds a row above the current one
    DeletedAbove,         // another program deletes a row above the current one
    RefusedClick,         // a click on another row whose move the table refuses
    RefusedKey,           // the same by the arrow key
};

struct GridFixture : DataFixture {
    ScriptedDialogs dialogs;
    std::unique_ptr<DBGrid> grid;
    Table& t = db->grupos();

    explicit GridFixture(bool multi)
    {
        for (int n = 10; n <= 400; n += 10) {
            t.append();
            t.fieldByName("Grupo").setValue(n);
            t.fieldByName("Temporada").setValue(QString("T%1").arg(n));
            t.post();
        }
        grid = std::make_unique<DBGrid>(t);
        grid->setMultiSelect(multi);
        grid->resize(320, 200);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    }
    int rowOf(int key) const
    {
        for (int r = 0; r < t.recordCount(); ++r)
            if (t.keyAt(r)[0] == key)
                return r;
        return -1;
    }
    void click(int row)
    {
        const QRect r = grid->visualRect(grid->model().index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    void filterFrom(int lowest)
    {
        t.setFilterFunc([lowest](const Record& r) { return r.asInteger("Grupo") >= lowest; });
    }
    void filterOnly(int key)
    {
        t.setFilterFunc([key](const Record& r) { return r.asInteger("Grupo") == key; });
    }
    int currentKey() const { return t.currentKey().value(0).toInt(); }
};

// ▶ row = focused row = highlighted row = current row, shown on screen.
void checkOneTruth(GridFixture& fx, int expectedKey)
{
    DBGrid& g = *fx.grid;
    QCOMPARE(fx.currentKey(), expectedKey);
    const int row = fx.t.recNo();
    QTRY_COMPARE(g.indicatedRow(), row);
    QTRY_COMPARE(g.currentIndex().row(), row);
    QCOMPARE(g.model().data(g.model().index(row, 0), Qt::DisplayRole).toInt(), expectedKey);
    const QModelIndexList sel = g.selectionModel()->selectedRows();
    QCOMPARE(sel.size(), qsizetype(1));
    QCOMPARE(sel.first().row(), row);
    const QRect shown = g.visualRect(g.model().index(row, 0));
    QVERIFY(shown.top() >= 0 && shown.bottom() <= g.viewport()->height());
}

} // namespace

class GridTruthTest : public QObject {
    Q_OBJECT
private slots:
    void followsTheCurrentRow_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<int>("change");
        const std::pair<const char*, Change> changes[] = {
            {"filter keeps current", Change::FilterKeepsCurrent}, {"filter takes first", Change::FilterTakesFirst},
            {"all after click", Change::AllAfterClick},          {"inserted above", Change::InsertedAbove},
            {"deleted above", Change::DeletedAbove},             {"refused click", Change::RefusedClick},
            {"refused key", Change::RefusedKey},
        };
        for (bool multi : {false, true})
            for (const auto& [name, change] : changes)
                QTest::addRow("%s, %s", multi ? "multi" : "single", name) << multi << int(change);
    }

    void followsTheCurrentRow()
    {
        QFETCH(bool, multi);
        QFETCH(int, change);
        GridFixture fx(multi);
        Table& t = fx.t;
        QVERIFY(t.findKey(150));
        fx.click(fx.rowOf(150));
        checkOneTruth(fx, 150);
        switch (Change(change)) {
        case Change::FilterKeepsCurrent:
            fx.filterFrom(50);
            t.setFiltered(true);
            QVERIFY(t.findKey(150));
            t.refresh();
            checkOneTruth(fx, 150);
            break;
        case Change::FilterTakesFirst:
            fx.filterFrom(50);
            t.setFiltered(true);
            checkOneTruth(fx, 50);
            break;
        case Change::AllAfterClick:
            fx.filterOnly(150);
            t.setFiltered(true);
            QCOMPARE(t.recordCount(), 1);
            fx.click(0);
            checkOneTruth(fx, 150);
            fx.filterFrom(0);
            t.refresh();
            QCOMPARE(t.recordCount(), 40);
            checkOneTruth(fx, 150);
            break;
        case Change::InsertedAbove:
            QVERIFY(runStoreWriter(fx.home.path(), {"group", "5", "NOVO"}));
            t.refresh();
            QCOMPARE(fx.rowOf(150), 15);
            checkOneTruth(fx, 150);
            break;
        case Change::DeletedAbove:
            QVERIFY(runStoreWriter(fx.home.path(), {"delete", "grupos", "10"}));
            t.refresh();
            QCOMPARE(fx.rowOf(150), 13);
            checkOneTruth(fx, 150);
            break;
        case Change::RefusedClick:
        case Change::RefusedKey:
            t.beforePost = [](Table&) { throw DatasetError("Recusado."); };
            t.edit();
            t.fieldByName("Temporada").setValue("X");
            if (Change(change) == Change::RefusedClick)
                fx.click(fx.rowOf(150) + 2);
            else
                QTest::keyClick(fx.grid.get(), Qt::Key_Down);
            QTRY_COMPARE(fx.dialogs.texts(), QStringList{"Recusado."});
            QCOMPARE(t.state(), DataState::Edit);
            checkOneTruth(fx, 150);
            break;
        }
        // The row an action takes is the marked one.
        QCOMPARE(t.keyAt(fx.grid->indicatedRow())[0], qint64(fx.currentKey()));
    }

    // Several rows chosen with control are the user's bookmarks: they stay
    // while the current row follows the table.
    void aSelectionOfSeveralRowsStays()
    {
        GridFixture fx(true);
        fx.click(2);
        const QRect r = fx.grid->visualRect(fx.grid->model().index(4, 1));
        QTest::mouseClick(fx.grid->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
        QCOMPARE(fx.grid->selectedRowsInOrder(), QList<int>({2, 4}));
        QCOMPARE(fx.currentKey(), 50);
        QVERIFY(runStoreWriter(fx.home.path(), {"group", "5", "NOVO"}));
        fx.t.refresh();
        QCOMPARE(fx.grid->selectedRowsInOrder(), QList<int>({3, 5}));
        QTRY_COMPARE(fx.grid->indicatedRow(), 5);
        QCOMPARE(fx.grid->currentIndex().row(), 5);
        fx.t.first();
        QCOMPARE(fx.grid->selectedRowsInOrder(), QList<int>({3, 5}));
        QCOMPARE(fx.grid->indicatedRow(), 0);
        QCOMPARE(fx.grid->currentIndex().row(), 0);
    }

    // The row being inserted is the marked one; cancelling goes back.
    void insertMarksTheNewRow()
    {
        GridFixture fx(false);
        QVERIFY(fx.t.findKey(30));
        fx.t.append();
        QCOMPARE(fx.grid->indicatedRow(), 40);
        fx.t.cancel();
        QCOMPARE(fx.grid->indicatedRow(), fx.t.recNo());
        QCOMPARE(fx.grid->currentIndex().row(), fx.t.recNo());
    }
};

QObject* makeGridTruthTest() { return new GridTruthTest; }
#include "tst_gridtruth.moc"
