// The criteria on a live grid: the criterion dialog answered in its own
// event loop, the keys' actions, the title click refused during capture and
// the aqua columns.
#include "ModalDriver.h"
#include "SheetFixture.h"
#include "data/DBGrid.h"
#include "data/Table.h"
#include "spreadsheet/CriteriaFilter.h"
#include "spreadsheet/CriteriaGrid.h"
#include "spreadsheet/CriterionDialog.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// A window with a grid over maval filtered by list, four columns and a CriteriaGrid; window is
// declared last so it is destroyed first, taking the grid (its child) while list and the base
// fixture's tables still exist.
struct GridFixture : SheetFixture {
    CriteriaList list;
    DBGrid* grid = nullptr;
    CriteriaGrid* criteria = nullptr;
    bool capture = false;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    GridFixture()
    {
        // Names and types differ only in case (Ana/ANA, Cabo/cabo) so that case-insensitive
        // matches give two rows; 7.499 displays like 7.5 but is not equal to it.
        addEvaluation(1, {{"AvaliadoNome", "Ana"}, {"Tipo", "Cabo"}, {"Velocidademaxima", 7.5}});
        addEvaluation(2, {{"AvaliadoNome", "ANA"}, {"Tipo", "Telemetria"}, {"Velocidademaxima", 7.499}});
        addEvaluation(3, {{"AvaliadoNome", "Bruno"}, {"Tipo", "cabo"}, {"Velocidademaxima", 8.0}});
        Table& m = db->maval();
        attachCriteriaFilter(m, list);
        m.setFiltered(true);
        grid = new DBGrid(m, window.get());
        grid->setColumnNames({"Avaliacao", "AvaliadoNome", "Tipo", "Velocidademaxima"});
        // The capture callback reads the fixture's capture flag, so a test can turn capture on
        // before clicking.
        criteria = new CriteriaGrid(*grid, list, [this] { return capture; });
        window->resize(600, 300);
        grid->resize(600, 300);
        window->show();
    }
    // Makes the cell current, which the criterion-from-cell action reads.
    void selectCell(int row, int column) { grid->setCurrentIndex(grid->model().index(row, column)); }
};

} // namespace

class CriteriaGridTest : public QObject {
    Q_OBJECT
private slots:
    void dialogResults_data();
    void dialogResults();
    void dialogShowsTheEntry();
    void titleClickIgnoredDuringCapture();
    void slashAndQuestionKeys();
    void questionOnFloatKeepsOnlyExactValues();
    void aquaColumns();
};

void CriteriaGridTest::dialogResults_data()
{
    QTest::addColumn<QString>("before");   // entry of Tipo before ("" none)
    QTest::addColumn<int>("op");           // operator chosen in the dialog
    QTest::addColumn<QString>("typed");    // replaces the value text
    QTest::addColumn<QString>("button");   // Button1 OK, Button2 Cancel, Button3 Ignore, Esc
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("rows");

    // Tipo is column 2. Contains "ABO" keeps Cabo and cabo (2 rows); starts with "TEL" keeps
    // Telemetria only; a blank value or Ignore removes the entry (3 rows); Cancel and Esc keep the
    // old entry unless the value was left empty.
    QTest::newRow("ok sets") << "" << 2 << "abo" << "Button1" << "2ABO" << 2;
    QTest::newRow("ok replaces") << "0CABO" << 1 << "tel" << "Button1" << "1TEL" << 1;
    QTest::newRow("ok accents") << "" << 0 << "  cabo  " << "Button1" << "0CABO" << 2;
    QTest::newRow("ok blank removes") << "0CABO" << 0 << "   " << "Button1" << "" << 3;
    QTest::newRow("ignore removes") << "0CABO" << 0 << "cabo" << "Button3" << "" << 3;
    QTest::newRow("ignore nothing") << "" << 0 << "cabo" << "Button3" << "" << 3;
    QTest::newRow("cancel empty removes") << "0CABO" << 0 << "" << "Button2" << "" << 3;
    QTest::newRow("cancel keeps") << "0CABO" << 3 << "x" << "Button2" << "0CABO" << 2;
    QTest::newRow("esc keeps") << "0CABO" << 4 << "x" << "Esc" << "0CABO" << 2;
    QTest::newRow("esc empty removes") << "0CABO" << 0 << "" << "Esc" << "" << 3;
}

void CriteriaGridTest::dialogResults()
{
    QFETCH(QString, before);
    QFETCH(int, op);
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(QString, after);
    QFETCH(int, rows);

    GridFixture fx;
    // An empty text as entry means Tipo starts with no criterion.
    fx.list.setEntry("Tipo", before);
    fx.db->maval().refresh();
    bool answered = false;
    // The handler answers the dialog inside its own event loop; answered is checked after the
    // title click returns.
    onModal([&](QDialog* d) {
        auto* dlg = qobject_cast<TForm7*>(d);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QString("Critério de Seleção"));
        dlg->criter->setCurrentIndex(op);
        dlg->valor->clear();
        typeText(dlg->valor, typed);
        if (button == "Esc")
            QTest::keyClick(dlg, Qt::Key_Escape);
        else
            QTest::mouseClick(dlg->findChild<QPushButton*>(button), Qt::LeftButton);
        answered = true;
    });
    // Clicking the title of column 2 opens the dialog for Tipo; Tipo becomes the selected field
    // whatever the answer.
    fx.criteria->DBGrid1TitleClick(2);
    QVERIFY(answered);
    QCOMPARE(fx.list.entry("Tipo"), after);
    QCOMPARE(fx.db->maval().recordCount(), rows);
    QCOMPARE(fx.criteria->selectedField(), QString("Tipo"));
}

// The dialog opens filled from the field's entry: the field box shows the column's label "Nome",
// disabled, and the operator list has five items; a column with no entry opens with operator 0 and
// an empty value.
void CriteriaGridTest::dialogShowsTheEntry()
{
    GridFixture fx;
    fx.list.set("AvaliadoNome", 4, "BRUNO");
    QString campo, valor;
    int op = -1;
    onModal([&](QDialog* d) {
        auto* dlg = static_cast<TForm7*>(d);
        campo = dlg->campo->text();
        valor = dlg->valor->text();
        op = dlg->criter->currentIndex();
        QVERIFY(!dlg->campo->isEnabled());
        QCOMPARE(dlg->criter->count(), 5);
        QCOMPARE(dlg->criter->itemText(3), QString("Maior ou Igual que"));
        dlg->Button1->click();
    });
    fx.criteria->DBGrid1TitleClick(1);
    QCOMPARE(campo, QString("Nome"));
    QCOMPARE(valor, QString("BRUNO"));
    QCOMPARE(op, 4);

    onModal([&](QDialog* d) {
        auto* dlg = static_cast<TForm7*>(d);
        op = dlg->criter->currentIndex();
        valor = dlg->valor->text();
        dlg->Button2->click();
    });
    fx.criteria->DBGrid1TitleClick(3);
    QCOMPARE(op, 0);
    QCOMPARE(valor, QString());
}

// During capture the title click opens no dialog and leaves the list as it was; settle lets
// pending events run before the recorder is checked.
void CriteriaGridTest::titleClickIgnoredDuringCapture()
{
    GridFixture fx;
    fx.capture = true;
    fx.list.set("Tipo", 0, "CABO");
    ModalRecorder rec;
    fx.criteria->DBGrid1TitleClick(2);
    settle();
    QVERIFY(rec.captions.isEmpty());
    QCOMPARE(fx.list.entry("Tipo"), QString("0CABO"));
}

// The cell's display text becomes an equality entry ("0Ana"), which ANA matches as well;
// removeSelectedCriterion then removes Tipo's entry and clearCriteria empties the list.
void CriteriaGridTest::slashAndQuestionKeys()
{
    GridFixture fx;
    Table& m = fx.db->maval();
    fx.selectCell(0, 1); // "Ana"
    fx.criteria->criterionFromCurrentCell();
    QCOMPARE(fx.list.entry("AvaliadoNome"), QString("0Ana"));
    QCOMPARE(m.recordCount(), 2); // Ana and ANA
    fx.selectCell(0, 2);
    fx.criteria->criterionFromCurrentCell();
    QCOMPARE(fx.list.entry("Tipo"), QString("0Cabo"));
    QCOMPARE(m.recordCount(), 1);
    fx.criteria->removeSelectedCriterion();
    QVERIFY(!fx.list.has("Tipo"));
    QCOMPARE(m.recordCount(), 2);
    fx.criteria->clearCriteria();
    QVERIFY(fx.list.isEmpty());
    QCOMPARE(m.recordCount(), 3);
}

void CriteriaGridTest::questionOnFloatKeepsOnlyExactValues()
{
    GridFixture fx;
    Table& m = fx.db->maval();
    // Evaluation 2 becomes current and its row in the grid comes from recNo.
    m.findKey(2);              // 7,499 shows as 7,50
    fx.selectCell(m.recNo(), 3);
    fx.criteria->criterionFromCurrentCell();
    // The entry takes the display text 7,50, and exact equality then keeps only evaluation 1
    // (7.5), dropping evaluation 2 itself.
    QCOMPARE(fx.list.entry("Velocidademaxima"), QString("07,50"));
    QCOMPARE(m.recordCount(), 1);
    QCOMPARE(m.fieldByName("Avaliacao").asInteger(), 1);
}

// Column 0 and every column with a criterion turn aqua (0, 255, 255) once a criterion is in force;
// other columns have no background.
void CriteriaGridTest::aquaColumns()
{
    GridFixture fx;
    auto bg = [&](int column) { return fx.grid->model().index(0, column).data(Qt::BackgroundRole); };
    QVERIFY(!bg(0).isValid());
    fx.list.set("Tipo", 0, "CABO");
    fx.db->maval().refresh();
    QCOMPARE(bg(0).value<QColor>(), QColor(0, 255, 255));
    QCOMPARE(bg(2).value<QColor>(), QColor(0, 255, 255));
    QVERIFY(!bg(1).isValid());
    QVERIFY(!bg(3).isValid());
    // An invalid value goes at the refresh and its column loses the colour.
    fx.list.set("Velocidademaxima", 0, "ABC");
    fx.db->maval().refresh();
    QVERIFY(!fx.list.has("Velocidademaxima"));
    QVERIFY(!bg(3).isValid());
}

QObject* makeCriteriaGridTest() { return new CriteriaGridTest; }
#include "tst_criteriagrid.moc"
