// The data spreadsheet window: opening and closing, keys, timer, buttons,
// the reaction box, split grids and the editor on Enter.
#include "ModalDriver.h"
#include "SheetFixture.h"
#include "charts/ChartWindow.h"
#include "data/DBGrid.h"
#include "data/Table.h"
#include "spreadsheet/CriteriaGrid.h"
#include "spreadsheet/DataSpreadsheet.h"
#include "catalogues/SearchState.h"
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace zarnel;
using namespace zarnel::test;

namespace {
// Three evaluations are created. Evaluations 1 and 3 have Tipo "Cabo" and "cabo", so the criterion
// "CABO" matches two records. Evaluation 3 has a 0 m split and a 210 ms reaction. Evaluation 2 has
// a reaction of 0.
struct WindowFixture : SheetFixture {
    CriteriaList criteria;
    SearchState search;
    // The form reads this flag through its captureActive service, so a test switches capture on
    // and off by setting it.
    bool capture = false;
    // Collects what the form sends to its text box through the showText service.
    QStringList shownTexts;
    // Declared last, so the form is destroyed before the criteria and search state it holds
    // references to, and before the lambdas' this.
    std::unique_ptr<TForm5> form;

    WindowFixture()
    {
        fill();
    }
    void fill()
    {
        addEvaluation(1, {{"AvaliadoNome", "ANA"}, {"Tipo", "Cabo"}}, {{10, 2000}, {10, 1000}}, 2, 180);
        addEvaluation(2, {{"AvaliadoNome", "BIA"}, {"Tipo", "Telemetria"}}, {{10, 1000}, {10, 1000}}, 2, 0);
        addEvaluation(3, {{"AvaliadoNome", "CAIO"}, {"Tipo", "cabo"}}, {{10, 1000}, {0, 1000}}, 2, 210);
    }
    // The services capture this, so the fixture must outlive the form. The form is shown and the
    // call waits until its window is exposed.
    void open()
    {
        TForm5::Services s;
        s.captureActive = [this] { return capture; };
        s.showText = [this](const QString& t, QWidget*) { shownTexts << t; };
        form = std::make_unique<TForm5>(*db, criteria, search, s);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    Table& maval() { return db->maval(); }
    // Sends a key press to the evaluation grid. Only Latin-1 keys are used.
    void key(QChar c) { QTest::keyClick(form->DBGrid1, c.toLatin1()); }
    void selectColumn(const QString& field)
    {
        // The criteria grid column is the field's index in the form's evaluation column list.
        form->criteriaGrid()->selectColumn(TForm5::evaluationColumns().indexOf(field));
    }
};
} // namespace

class SpreadsheetTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function, so no chart window opened by one test is still open in the
    // next.
    void cleanup() { destroyAllChartWindows(); }
    void opensWithNoCriteriaAndClosesUnfiltered();
    void gridKeys_data();
    void gridKeys();
    void greatestKeyTakesTheFirstOnATie();
    void timerFollowsTheCapture();
    void enterDuringCaptureIsNotTaken();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void averagesGoToTheTextBox();
    void reactionBoxRightAligned();
    void splitGridsShowEveryColumn();
    void splitTitleChoosesTheQuantity();
    void enterOnASplitAsksForMetres();
    void enterOpensTheEditorAndRecomputes();
    void comparisonNeedsASelection();
};

// Criteria left over from before are cleared when the form opens. A criterion set while it is open
// filters to 2 of the 3 records. Closing accepts the dialog and removes the filter, but keeps the
// criterion, stored as "0CABO", for the next opening.
void SpreadsheetTest::opensWithNoCriteriaAndClosesUnfiltered()
{
    WindowFixture fx;
    fx.criteria.set("Tipo", 0, "X");
    fx.open();
    QVERIFY(fx.criteria.isEmpty());
    QVERIFY(fx.maval().filtered());
    QCOMPARE(fx.form->DBGrid1->model().columnCount(), 31);
    fx.criteria.set("Tipo", 0, "CABO");
    fx.maval().refresh();
    QCOMPARE(fx.maval().recordCount(), 2);
    fx.form->BitBtn1Click();
    QTRY_VERIFY(!fx.form->isVisible());
    QCOMPARE(fx.form->result(), int(QDialog::Accepted));
    QVERIFY(!fx.maval().filtered());
    QCOMPARE(fx.maval().recordCount(), 3);
    QCOMPARE(fx.criteria.entry("Tipo"), QString("0CABO")); // kept until the next opening
}

// Each row gives the key pressed on a column, whether the Tipo criterion survives, and the single
// message expected, if any. Upper-case T clears all criteria, and '/' clears only the selected
// column's criterion. '>' and '<' are refused on text and date columns. While capture is active,
// every key is refused.
void SpreadsheetTest::gridKeys_data()
{
    QTest::addColumn<bool>("capture");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("criteriaLeft");
    QTest::addColumn<QString>("message");
    QTest::newRow("lower t does nothing") << false << "Tipo" << QChar('t') << true << "";
    QTest::newRow("upper T clears") << false << "Tipo" << QChar('T') << false << "";
    QTest::newRow("slash removes") << false << "Tipo" << QChar('/') << false << "";
    QTest::newRow("slash elsewhere") << false << "Data" << QChar('/') << true << "";
    QTest::newRow("extreme on text") << false << "AvaliadoNome" << QChar('>') << true
                                     << "Opção não disponível neste campo";
    QTest::newRow("extreme on date") << false << "Data" << QChar('<') << true << "Opção não disponível neste campo";
    QTest::newRow("capture refuses T") << true << "Tipo" << QChar('T') << true
                                       << "Esta operação não é possível quando a captura está ativa!";
    QTest::newRow("capture refuses any") << true << "Tipo" << QChar('x') << true
                                         << "Esta operação não é possível quando a captura está ativa!";
}

void SpreadsheetTest::gridKeys()
{
    QFETCH(bool, capture);
    QFETCH(QString, column);
    QFETCH(QChar, key);
    QFETCH(bool, criteriaLeft);
    QFETCH(QString, message);
    WindowFixture fx;
    fx.open();
    fx.criteria.set("Tipo", 0, "CABO");
    fx.maval().refresh();
    fx.capture = capture;
    fx.selectColumn(column);
    fx.key(key);
    QCOMPARE(!fx.criteria.isEmpty(), criteriaLeft);
    // With the criterion left, only the 2 "cabo" records remain; without it, all 3.
    QCOMPARE(fx.maval().recordCount(), criteriaLeft ? 2 : 3);
    QCOMPARE(fx.dialogs.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
}

// When several evaluations share the greatest maximum speed, '>' lands on evaluation 1, the first
// of them. '<' on the minimum speed lands on evaluation 3.
void SpreadsheetTest::greatestKeyTakesTheFirstOnATie()
{
    WindowFixture fx;
    fx.open();
    fx.selectColumn("Velocidademaxima"); // 10 M/S in evaluations 1 and 2
    fx.key('>');
    QCOMPARE(fx.maval().fieldByName("Avaliacao").asInteger(), 1);
    fx.selectColumn("Velocidademinima");
    fx.key('<');
    QCOMPARE(fx.maval().fieldByName("Avaliacao").asInteger(), 3); // the 0 m split makes 0 M/S
}

// A 500 ms timer polls the capture state. QTRY_VERIFY waits for a tick to disable the comparison,
// delete, BitBtn2 and averages buttons, and for a later tick to enable them again.
void SpreadsheetTest::timerFollowsTheCapture()
{
    WindowFixture fx;
    fx.open();
    QVERIFY(fx.form->grafcomp->isEnabled());
    QCOMPARE(fx.form->Timer1->interval(), 500);
    fx.capture = true;
    QTRY_VERIFY(!fx.form->grafcomp->isEnabled() && !fx.form->Excluir->isEnabled()
                && !fx.form->BitBtn2->isEnabled() && !fx.form->ToolButton3->isEnabled());
    fx.capture = false;
    QTRY_VERIFY(fx.form->Excluir->isEnabled());
}

void SpreadsheetTest::enterDuringCaptureIsNotTaken()
{
    WindowFixture fx;
    fx.open();
    fx.capture = true;
    // During capture, Enter is not taken by the grid.
    QVERIFY(!fx.form->DBGrid1KeyDown(Qt::Key_Return));
    fx.capture = false;
    fx.criteria.set("Tipo", 0, "NADA");
    fx.maval().refresh();
    QVERIFY(fx.maval().isEmpty());
    // With an empty filtered set, Enter is taken but no editor opens.
    QVERIFY(fx.form->DBGrid1KeyDown(Qt::Key_Return)); // taken, nothing opens
}

void SpreadsheetTest::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("evaluationsLeft");
    QTest::newRow("yes") << int(Yes) << 2;
    QTest::newRow("no") << int(No) << 3;
}

// The form asks a single Yes/No question before deleting evaluation 3. Yes removes the evaluation
// and all its split rows. No leaves both tables as they were, including the reaction row and two
// splits of evaluation 3.
void SpreadsheetTest::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(int, evaluationsLeft);
    WindowFixture fx;
    fx.open();
    fx.maval().findKey(3);
    fx.dialogs.answerButton(MsgButton(answer));
    fx.form->Excluir->click();
    QCOMPARE(fx.dialogs.calls().size(), 1);
    const DialogCall& c = fx.dialogs.calls().first();
    QCOMPARE(c.caption, QString("Atenção"));
    QCOMPARE(c.text, QString("Deseja excluir?"));
    QCOMPARE(c.buttons, int(Yes | No));
    QCOMPARE(c.icon, MsgIcon::Question);
    QCOMPARE(fx.storedRows("maval"), evaluationsLeft);
    QCOMPARE(fx.storedRows("saval", "Avaliacao=3"), evaluationsLeft == 2 ? 0 : 3);
}

// The averages go to the text box once, in a text that starts with the maximum speed. After the
// button, the cursor is on evaluation 3.
void SpreadsheetTest::averagesGoToTheTextBox()
{
    WindowFixture fx;
    fx.open();
    fx.form->ToolButton3->click();
    QCOMPARE(fx.shownTexts.size(), 1);
    QVERIFY(fx.shownTexts[0].startsWith("Média das avaliações\nVelocidade  (M/S) -> Max:   "));
    QCOMPARE(fx.maval().fieldByName("Avaliacao").asInteger(), 3);
}

// The two split grids show their 6 and 5 columns whole at the window's
// size: nothing behind a sideways scroll bar, every title readable.
void SpreadsheetTest::splitGridsShowEveryColumn()
{
    WindowFixture fx;
    fx.open();
    for (DBGrid* g : {fx.form->DBGrid3, fx.form->DBGrid2}) {
        // Waits until the grid is laid out and its viewport has a width.
        QTRY_VERIFY(g->isVisible() && g->viewport()->width() > 0);
        int total = 0;
        for (int c = 0; c < g->model().columnCount(); ++c) {
            total += g->columnWidth(c);
            const QString title = g->model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            // Each column is at least as wide as its title in the header's font.
            QVERIFY2(g->columnWidth(c) >= g->horizontalHeader()->fontMetrics().horizontalAdvance(title),
                     qPrintable(g->objectName() + ": " + title));
        }
        QVERIFY2(total <= g->viewport()->width(), qPrintable(g->objectName()));
        // There is no sideways scroll range at all, and the scroll bar stays hidden.
        QCOMPARE(g->horizontalScrollBar()->maximum(), 0);
        QVERIFY(!g->horizontalScrollBar()->isVisible());
    }
    QCOMPARE(fx.form->DBGrid3->model().columnCount(), 6);
    QCOMPARE(fx.form->DBGrid2->model().columnCount(), 5);
}

// Evaluation 3's reaction of 210 is padded with leading spaces. The padded text spans at least 80%
// of the box, and with one space fewer it would not. Moving to evaluation 2 leaves the previous
// value in the box.
void SpreadsheetTest::reactionBoxRightAligned()
{
    WindowFixture fx;
    fx.open();
    fx.maval().findKey(3);
    fx.db->saval().first();
    QLineEdit* r = fx.form->reacao;
    QCOMPARE(r->text().trimmed(), QString("210"));
    const QFontMetrics fm(fx.form->font());
    QVERIFY(r->text().startsWith(' '));
    QVERIFY(fm.horizontalAdvance(r->text()) >= int(0.8 * r->width()));
    QVERIFY(fm.horizontalAdvance(r->text().mid(1)) < int(0.8 * r->width()));
    fx.maval().findKey(2); // no reaction row: the last value stays
    QCOMPARE(r->text().trimmed(), QString("210"));
}

// Opening the form resets field tags, so a Kmhacm tag left behind is cleared and Ms is tagged.
// Clicking the grid's fifth title tags Kmh alone, opens the comparison chart with a "Km/H" Y axis,
// and colours that column yellow while its neighbour has no background.
void SpreadsheetTest::splitTitleChoosesTheQuantity()
{
    WindowFixture fx;
    Table& s = fx.db->saval();
    s.fieldByName("Kmhacm").setTag(1); // left by an earlier opening
    fx.open();
    QCOMPARE(s.fieldByName("Ms").tag(), 1);
    QCOMPARE(s.fieldByName("Kmhacm").tag(), 0);
    fx.form->DBGrid1->selectRow(0);
    fx.form->DBGrid3->horizontalHeader()->sectionClicked(4); // "Km/H"
    for (int i = 0; i < s.fieldCount(); ++i)
        QCOMPARE(s.field(i).tag(), s.field(i).fieldName() == "Kmh" ? 1 : 0);
    QVERIFY(fx.form->comparisonWindow());
    QCOMPARE(fx.form->comparisonWindow()->canvas().state().YAxisName, QString("Km/H"));
    const auto yellow = fx.form->DBGrid3->model().index(0, 4).data(Qt::BackgroundRole);
    QCOMPARE(yellow.value<QColor>(), QColor(255, 255, 0));
    QVERIFY(!fx.form->DBGrid3->model().index(0, 3).data(Qt::BackgroundRole).isValid());
}

// Enter on evaluation 3's 0 m split asks for metres, stores 10, and raises the total distance to
// 20.
void SpreadsheetTest::enterOnASplitAsksForMetres()
{
    WindowFixture fx;
    fx.open();
    fx.maval().findKey(3);
    fx.db->saval().findKey(QVariantList{3, 2});
    fx.dialogs.answerText("10");
    QTest::keyClick(fx.form->DBGrid3, Qt::Key_Return);
    QCOMPARE(fx.storedRows("saval", "Avaliacao=3 AND Sequencia=2 AND Metros=10"), 1);
    QCOMPARE(fx.maval().fieldByName("Distanciatotal").asInteger(), 20);
}

// Enter on the evaluation grid opens the "Editar Avaliação" dialog. onModal rejects it inside its
// own loop and skips the form itself. Even after a reject, the total is recomputed from the splits
// (999 back to 20), and the split cursor is back on its first row.
void SpreadsheetTest::enterOpensTheEditorAndRecomputes()
{
    // The editor runs in its own event loop; it is answered there.
    WindowFixture fx;
    fx.open();
    fx.maval().findKey(2);
    {
        // A stale total that the recomputation after the editor corrects.
        Table& m = fx.maval();
        m.edit();
        m.fieldByName("Distanciatotal").setValue(999);
        m.post();
    }
    QString caption;
    onModal([&](QDialog* d) {
        caption = d->windowTitle();
        d->reject();
    }, fx.form.get());
    QTest::keyClick(fx.form->DBGrid1, Qt::Key_Return);
    QCOMPARE(caption, QString("Editar Avaliação"));
    QCOMPARE(fx.maval().fieldByName("Distanciatotal").asInteger(), 20);
    QCOMPARE(fx.db->saval().recNo(), 0);
}

// Without a selected evaluation, the comparison button only shows a message and opens no chart
// window.
void SpreadsheetTest::comparisonNeedsASelection()
{
    WindowFixture fx;
    fx.open();
    fx.form->DBGrid1->clearSelection();
    fx.form->grafcomp->click();
    QCOMPARE(fx.dialogs.texts(), QStringList{"Pelo menos um item deve ser selecionado..."});
    QVERIFY(!fx.form->comparisonWindow());
}

// Hands a new test object to the test runner, which then owns it.
QObject* makeSpreadsheetTest() { return new SpreadsheetTest; }
#include "tst_spreadsheet.moc"
