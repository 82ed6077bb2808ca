// Grid over a table: follows the current row, moves it, keeps the selected
// rows in table order and shows display texts.
#include "DataFixture.h"
#include "data/DBEdit.h"
#include "data/DBGrid.h"
#include <QHeaderView>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

// Each slot builds its own DataFixture and binds a grid or field editor to one of its tables, then
// checks that widget and table agree.
class GridTest : public QObject {
    Q_OBJECT
private slots:
    // Checks both directions: finding key 3, the third group added, puts the grid's current index
    // on row 2, and setting the grid's index on row 0 makes the table's current row the one named
    // A.
    void followsAndMovesTheTable()
    {
        DataFixture fx;
        for (const char* n : {"A", "B", "C"})
            fx.addGroup(n);
        DBGrid grid(fx.db->grupos());
        QCOMPARE(grid.model().rowCount(), 3);
        QCOMPARE(grid.model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Grupo"));
        fx.db->grupos().findKey(3);
        QCOMPARE(grid.currentIndex().row(), 2);
        grid.setCurrentIndex(grid.model().index(0, 1));
        QCOMPARE(fx.db->grupos().fieldByName("Temporada").asString(), QString("A"));
    }

    void selectedRowsInTableOrder()
    {
        DataFixture fx;
        for (const char* n : {"A", "B", "C", "D"})
            fx.addGroup(n);
        DBGrid grid(fx.db->grupos());
        grid.setMultiSelect(true);
        auto* sel = grid.selectionModel();
        // Row 3 is selected before row 1, so the expected {1, 3} shows that the result follows
        // table order, not the order of selection.
        sel->select(grid.model().index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(grid.model().index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(grid.selectedRowsInOrder(), QList<int>({1, 3}));
    }

    void displayFormats()
    {
        DataFixture fx;
        Table& m = fx.db->maval();
        m.append();
        m.fieldByName("Avaliacao").setValue(1);
        m.fieldByName("Velocidademedia").setValue(7.5);
        m.fieldByName("Tempototal").setValue(83456);
        m.post();
        DBGrid grid(m);
        const int vm = m.def().indexOf("Velocidademedia");
        const int tt = m.def().indexOf("Tempototal");
        // Display texts come from the table: 7.5 shows with a comma and two decimals, and 83456 ms
        // shows as minutes, seconds and milliseconds, 60000 + 23456 giving 01:23.456.
        QCOMPARE(m.displayTextAt(0, vm), QString("7,50"));
        QCOMPARE(m.displayTextAt(0, tt), QString("01:23.456"));
        // hidden by default
        QVERIFY(!grid.model().columns().contains(m.def().indexOf("ProtocoloN")));
    }

    void insertShowsAnExtraRow()
    {
        DataFixture fx;
        fx.addGroup("A");
        DBGrid grid(fx.db->grupos());
        // While the append is pending the grid counts one row more than is stored, and cancel
        // takes it away again.
        fx.db->grupos().append();
        QCOMPARE(grid.model().rowCount(), 2);
        fx.db->grupos().cancel();
        QCOMPARE(grid.model().rowCount(), 1);
    }

    void rowIndicatorMarksTheCurrentRow()
    {
        DataFixture fx;
        for (const char* n : {"A", "B", "C"})
            fx.addGroup(QString::fromLatin1(n));
        Table& t = fx.db->grupos();
        DBGrid grid(t);
        // The grid is sized and shown, and its exposure awaited, because the mark check below
        // grabs the painted header.
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(t.findKey(2));
        QCOMPARE(grid.indicatedRow(), 1);
        // Moving in the grid moves the mark with the table's row.
        grid.setCurrentIndex(grid.model().index(2, 0));
        QCOMPARE(t.recNo(), 2);
        QCOMPARE(grid.indicatedRow(), 2);
        QVERIFY(grid.verticalHeader()->width() > 0);

        // The mark is drawn: black pixels in the current row's section only.
        QHeaderView* h = grid.verticalHeader();
        // Counts the near-black pixels (gray below 40) in the grabbed header viewport, from the
        // top of the row's section to its end, across the full width.
        const auto darkPixels = [&](int row) {
            const QImage img = h->viewport()->grab().toImage();
            int dark = 0;
            for (int y = h->sectionViewportPosition(row); y < h->sectionViewportPosition(row) + h->sectionSize(row); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qGray(img.pixel(x, y)) < 40)
                        ++dark;
            return dark;
        };
        // Retried, since the repaint after the move may not have happened yet.
        QTRY_VERIFY(darkPixels(2) > 4);
        // Row 0 is not current and must show no dark pixels.
        QCOMPARE(darkPixels(0), 0);
    }

    void boundEditWritesThroughTheField()
    {
        DataFixture fx;
        fx.addAthlete(1, "ANA", QDate(2000, 1, 1), "F");
        Table& t = fx.db->avaliados();
        DBEdit nome(t, "Nome");
        nome.setUpperCase(true);
        DBEdit sexo(t, "Sexo");
        QString error;
        sexo.onError = [&](const QString& e) { error = e; };
        QCOMPARE(nome.text(), QString("ANA"));
        nome.clear();
        QTest::keyClicks(&nome, "silva");
        QCOMPARE(nome.text(), QString("SILVA"));
        QVERIFY(nome.commit());
        QCOMPARE(nome.text(), QString("SILVA"));
        // An invalid sex code, set directly and marked modified, must be refused by commit with
        // the error message, leaving the stored F.
        sexo.setText("x");
        sexo.setModified(true);
        QVERIFY(!sexo.commit());
        QCOMPARE(error, QString("Sexo somente \"M\"asculino ou \"F\"eminino"));
        t.post();
        // A second set of tables over the same home path reads the store, so these checks show
        // that the post was written.
        EvaluationTables other(fx.home.path());
        QCOMPARE(other.avaliados().fieldByName("Nome").asString(), QString("SILVA"));
        QCOMPARE(other.avaliados().fieldByName("Sexo").asString(), QString("F"));
    }

    void boundMemoFollowsTheRow()
    {
        DataFixture fx;
        Table& p = fx.db->protocolos();
        for (int n : {1, 2}) {
            p.append();
            p.fieldByName("Protocolo").setValue(n);
            p.fieldByName("Complemento").setValue(QString("texto %1\nsegunda linha").arg(n));
            p.post();
        }
        // The memo is bound after both rows exist and must show each row's two-line text as
        // findKey changes the current row.
        DBMemo memo(p, "Complemento");
        p.findKey(1);
        QCOMPARE(memo.toPlainText(), QString("texto 1\nsegunda linha"));
        p.findKey(2);
        QCOMPARE(memo.toPlainText(), QString("texto 2\nsegunda linha"));
    }
};

// Creates the test object without a parent, so its lifetime is left to the caller.
QObject* makeGridTest() { return new GridTest; }
#include "tst_grid.moc"
