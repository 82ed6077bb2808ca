// The spreadsheet acts on the evaluation its grid marks, whatever changed
// the rows shown; Esc never closes it nor stores a half-typed value; a
// return from another program leaves the current evaluation alone; the
// comparison graphs it opens work while it is open; and an evaluation
// another program deleted is named instead of failing in silence.
#include "ModalDriver.h"
#include "SheetFixture.h"
#include "StoreWriter.h"
#include "catalogues/SearchState.h"
#include "charts/ChartWindow.h"
#include "data/DBEdit.h"
#include "data/DBGrid.h"
#include "data/Table.h"
#include "spreadsheet/CriteriaGrid.h"
#include "spreadsheet/CriteriaList.h"
#include "spreadsheet/DataSpreadsheet.h"
#include "spreadsheet/SheetActions.h"
#include "data/EvaluationTables.h"
#include "data/Store.h"
#include <QSqlQuery>
#include <QApplication>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// Forty evaluations named "ATLETA n", each with fadiga 44.06 and two split entries; only
// evaluation 30 has 0 as the first value of its second entry.
struct TruthFixture : SheetFixture {
    CriteriaList criteria;
    SearchState search;
    std::unique_ptr<TForm5> form;

    TruthFixture()
    {
        for (int n = 1; n <= 40; ++n)
            addEvaluation(n, {{"AvaliadoNome", QString("ATLETA %1").arg(n)}, {"fadiga", 44.06}},
                          {{10, 1800 + n}, {n == 30 ? 0 : 10, 1500}}, 2, 0);
    }
    // Services that report no capture as active and discard any shown text, so no extra window
    // opens during the tests.
    TForm5::Services services()
    {
        TForm5::Services s;
        s.captureActive = [] { return false; };
        s.showText = [](const QString&, QWidget*) {};
        return s;
    }
    // Opens the spreadsheet and waits until it is exposed and active, since the key clicks and the
    // activation test depend on focus.
    void open()
    {
        form = std::make_unique<TForm5>(*db, criteria, search, services());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QApplication::setActiveWindow(form.get());
        QTRY_VERIFY(form->isActiveWindow());
    }
    Table& maval() { return db->maval(); }
    int current() { return maval().fieldByName("Avaliacao").asInteger(); }
    // Scrolls first because a row off screen has no visible rectangle to click.
    void clickCell(int row, const QString& field)
    {
        DBGrid* g = form->DBGrid1;
        const int column = int(TForm5::evaluationColumns().indexOf(field));
        g->scrollTo(g->model().index(row, column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model().index(row, column)).center());
    }
    // The row the grid marks, highlights and focuses, as an evaluation number.
    int marked()
    {
        DBGrid* g = form->DBGrid1;
        const int row = g->indicatedRow();
        // marked returns -1 when the grid's indicator row, its current index and the table's
        // record number disagree, -2 when any other row is selected, and otherwise the key, so one
        // comparison checks all of them.
        if (row != g->currentIndex().row() || row != maval().recNo())
            return -1;
        const QModelIndexList sel = g->selectionModel()->selectedRows();
        if (sel.size() > 1 || (sel.size() == 1 && sel.first().row() != row))
            return -2;
        return int(maval().keyAt(row)[0]);
    }
    DBEdit* resultEdit(const QString& field)
    {
        // Returns the first DBEdit bound to the field, or nullptr when none is.
        for (DBEdit* e : form->findChildren<DBEdit*>())
            if (e->field().fieldName() == field)
                return e;
        return nullptr;
    }
};

} // namespace

class SheetTruthTest : public QObject {
    Q_OBJECT
private slots:
    // Chart windows are destroyed after each test so a graph opened in one cannot take focus or
    // keys in the next.
    void cleanup() { destroyAllChartWindows(); }

    void deleteAfterAllTakesTheMarkedEvaluation()
    {
        TruthFixture fx;
        fx.open();
        // The criterion leaves only evaluation 30 shown; 'T' on the grid brings back all 40 while
        // 30 stays current and marked.
        fx.criteria.set("Avaliacao", 0, "30");
        fx.maval().refresh();
        QCOMPARE(fx.maval().recordCount(), 1);
        fx.clickCell(0, "AvaliadoNome");
        QTest::keyClick(fx.form->DBGrid1, 'T');
        QCOMPARE(fx.maval().recordCount(), 40);
        QCOMPARE(fx.current(), 30);
        QTRY_COMPARE(fx.marked(), 30);
        // The answer is queued before the click because Excluir asks for confirmation in a modal
        // dialog.
        fx.dialogs.answerButton(Yes);
        fx.form->Excluir->click();
        QCOMPARE(fx.storedRows("maval", "Avaliacao=30"), 0);
        QCOMPARE(fx.storedRows("maval", "Avaliacao=1"), 1);
        // Only evaluation 30 leaves the store, and the mark then follows whatever evaluation
        // became current.
        QCOMPARE(fx.storedRows("maval"), 39);
        QTRY_COMPARE(fx.marked(), fx.current());
    }

    void aCriterionKeepsTheMarkOnTheCurrentEvaluation()
    {
        TruthFixture fx;
        fx.open();
        // Row 8 holds evaluation 9, as rows follow key order; "at least 5" moves it to row 4, yet
        // it stays current and marked.
        fx.clickCell(8, "AvaliadoNome");
        QCOMPARE(fx.current(), 9);
        fx.criteria.set("Avaliacao", int(CriterionOp::AtLeast), "5");
        fx.maval().refresh();
        QCOMPARE(fx.current(), 9);
        QTRY_COMPARE(fx.marked(), 9);
    }

    void escCancelsTheFieldAndKeepsTheWindow()
    {
        TruthFixture fx;
        fx.open();
        DBEdit* fadiga = fx.resultEdit("fadiga");
        QVERIFY(fadiga);
        fadiga->setFocus();
        QTRY_VERIFY(fadiga->hasFocus());
        fadiga->selectAll();
        // Typing 99 over the selected text starts an edit; the first Esc cancels it and the second
        // reaches the window, which must stay visible.
        QTest::keyClicks(fadiga, "99");
        QTest::keyClick(fadiga, Qt::Key_Escape);
        QTest::keyClick(fx.form.get(), Qt::Key_Escape);
        QVERIFY(fx.form->isVisible());
        // Focus leaves the edit, so any pending post would happen now; the table stays in Browse,
        // the store holds no 99 and the edit shows 44,06 again.
        fx.form->DBGrid1->setFocus();
        QTRY_VERIFY(!fadiga->hasFocus());
        QCOMPARE(fx.maval().state(), DataState::Browse);
        QCOMPARE(fx.storedRows("maval", "Avaliacao=1 AND fadiga=99"), 0);
        QCOMPARE(fadiga->text(), QString("44,06"));
    }

    // The current evaluation moves back to the first when the user comes
    // back from a window of ours (a graph), never from another program.
    void activationMovesOnlyFromOurOwnWindows()
    {
        TruthFixture fx;
        fx.open();
        fx.clickCell(5, "AvaliadoNome");
        QCOMPARE(fx.current(), 6);
        // Clearing the active window stands for switching to another program; coming back must
        // leave evaluation 6 current.
        QApplication::setActiveWindow(nullptr);
        QTRY_VERIFY(!fx.form->isActiveWindow());
        QApplication::setActiveWindow(fx.form.get());
        QTRY_VERIFY(fx.form->isActiveWindow());
        QCOMPARE(fx.current(), 6);
        QTRY_COMPARE(fx.marked(), 6);

        // A plain widget of this process stands for one of our windows; returning from it moves
        // the current evaluation to 1.
        QWidget ours;
        ours.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ours));
        QApplication::setActiveWindow(&ours);
        QTRY_VERIFY(ours.isActiveWindow());
        QApplication::setActiveWindow(fx.form.get());
        QTRY_VERIFY(fx.form->isActiveWindow());
        QCOMPARE(fx.current(), 1);
        QTRY_COMPARE(fx.marked(), 1);
    }

    // The spreadsheet runs in its own event loop as plix opens it; the graph
    // it opens still takes the print key through the window system.
    void comparisonGraphsWorkWhileTheSpreadsheetIsOpen()
    {
        TruthFixture fx;
        QWidget main;
        main.resize(400, 300);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTemporaryDir out;
        bool printed = false;
        // onModal runs the callback once the spreadsheet opens in its own event loop, because
        // showDataSpreadsheet returns only after the window closes.
        onModal(
            [&](QDialog* d) {
                auto* form = qobject_cast<TForm5*>(d);
                QVERIFY(form);
                QItemSelectionModel* sel = form->DBGrid1->selectionModel();
                // Two rows are selected as the evaluations to compare before grafcomp opens the
                // graph.
                for (int row : {0, 1})
                    sel->select(form->DBGrid1->model().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
                form->grafcomp->click();
                Tformgvms* graph = form->comparisonWindow();
                QVERIFY(graph);
                QVERIFY(QTest::qWaitForWindowExposed(graph));
                // Printing goes to a PDF in the temporary directory, and the flag records that a
                // device was asked for.
                graph->setPrintDeviceProvider([&](QWidget*) {
                    printed = true;
                    return std::make_unique<QPdfWriter>(out.filePath("grafico.pdf"));
                });
                // The key goes to the window handle, so it travels through the window system
                // rather than straight to a widget.
                QTest::keyClick(graph->windowHandle(), Qt::Key_I);
                QTRY_VERIFY(printed);
                // BitBtn1 closes the spreadsheet, so the modal loop ends and showDataSpreadsheet
                // returns.
                form->BitBtn1->click();
            },
            &main);
        showDataSpreadsheet(*fx.db, fx.criteria, fx.search, fx.services(), &main);
        QVERIFY(printed);
    }

    // On a store past the row cache the columns of "<", ">" and "&Médias"
    // are read ahead as the window opens; what another program commits
    // meanwhile still counts, as a fresh read would have it.
    void figuresOfALargeStoreSeeAnotherProgramsCommits()
    {
        TruthFixture fx;
        {
            Transaction tx(fx.maval().store());
            QSqlQuery q(fx.maval().store().db());
            QVERIFY(q.prepare("INSERT INTO maval (Avaliacao, AvaliadoNome, Velocidademaxima, Velocidademinima, "
                              "Aceleracaomaxima, fadiga) VALUES (?, ?, ?, ?, ?, ?)"));
            // 5000 rows with keys 41 to 5040 go in one transaction; Velocidademaxima is null for
            // multiples of 7 and otherwise 5.0 + (n * 37 % 400) / 100, at most 8,99.
            for (int n = 41; n <= 5040; ++n) {
                q.addBindValue(n);
                q.addBindValue(QString("ATLETA %1").arg(n % 17));
                // A QVariant of the double type with no value binds SQL NULL.
                q.addBindValue(n % 7 ? QVariant(5.0 + (n * 37 % 400) / 100.0) : QVariant(QMetaType::fromType<double>()));
                q.addBindValue(4.0 + (n % 11) / 10.0);
                q.addBindValue(n % 5 * 0.25);
                q.addBindValue(n % 3 ? QVariant(20 + n % 9) : QVariant(QMetaType::fromType<double>()));
                QVERIFY(q.exec());
            }
            tx.commit();
        }
        fx.maval().refresh();
        QString shown;
        auto services = fx.services();
        services.showText = [&](const QString& text, QWidget*) { shown = text; };
        fx.form = std::make_unique<TForm5>(*fx.db, fx.criteria, fx.search, services);
        fx.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
        QCoreApplication::processEvents(); // the columns are being read now
        // Another process changes evaluation 4321 after the read-ahead began; '>' on the selected
        // speed column must still find its 99.
        QVERIFY(runStoreWriter(fx.home.path(), {"set", "maval", "4321", "Velocidademaxima", "99"}));

        const int speed = int(TForm5::evaluationColumns().indexOf("Velocidademaxima"));
        fx.form->criteriaGrid()->selectColumn(speed);
        QTest::keyClick(fx.form->DBGrid1, '>');
        QCOMPARE(fx.current(), 4321);
        // Evaluation 4321 drops back to 1 and 77 gets fadiga 5000, so the next '>' and the
        // averages must see both commits.
        QVERIFY(runStoreWriter(fx.home.path(), {"set", "maval", "4321", "Velocidademaxima", "1"}));
        QVERIFY(runStoreWriter(fx.home.path(), {"set", "maval", "77", "fadiga", "5000"}));
        // For n = 227, 227 * 37 = 8399 and 8399 % 400 = 399, so 5.0 + 3.99 = 8,99; 227 is not a
        // multiple of 7, so its value is not null.
        QTest::keyClick(fx.form->DBGrid1, '>');
        QCOMPARE(fx.current(), 227); // the first 8,99 in key order

        // ToolButton3 sends its text to showText, which must match the averages that a newly
        // opened copy of the store computes.
        fx.form->ToolButton3->click();
        EvaluationTables fresh(fx.home.path()); // the store as a new program reads it
        QCOMPARE(shown, averagesText(fresh.maval()));
    }

    void splitMetresOfAnEvaluationDeletedMeanwhile()
    {
        TruthFixture fx;
        fx.open();
        // Evaluation 30 and its split (30, 2) are made current before another process deletes the
        // evaluation.
        QVERIFY(fx.maval().findKey(30));
        Table& s = fx.db->saval();
        QVERIFY(s.findKey(QVariantList{30, 2}));
        QVERIFY(runStoreWriter(fx.home.path(), {"delete", "maval", "30"}));
        // The metres prompt is answered with 10; the write must then stop with a message naming
        // evaluation 30 instead of storing a split.
        fx.dialogs.answerText("10");
        QTest::keyClick(fx.form->DBGrid3, Qt::Key_Return);
        QCOMPARE(fx.dialogs.texts(),
                 QStringList({"Digite a metragem desta parcial",
                              "A avaliação 30 foi excluída por outro programa; a alteração não foi gravada."}));
        QCOMPARE(fx.storedRows("saval", "Avaliacao=30"), 0);
        // The deleted evaluation is gone from the table in memory too, and the current evaluation
        // moves off it with the mark following.
        QVERIFY(!fx.maval().lookup(30));
        QTRY_VERIFY(fx.current() != 30);
        QTRY_COMPARE(fx.marked(), fx.current());
    }
};

QObject* makeSheetTruthTest() { return new SheetTruthTest; }
#include "tst_sheettruth.moc"
