// Windows reached from the main window the way a user reaches them (menu
// items, toolbar buttons, clicks and keys inside them): the comparison graphs
// stay alive beside the spreadsheet, the editor shows "Tipo" in upper case,
// Alt+E edits in the catalogue windows and the picker shows whole names.
#include "ModalDriver.h"
#include "PlixOnStore.h"
#include "UserActions.h"
#include "catalogues/Picker.h"
#include "common/Settings.h"
#include "charts/ChartWindow.h"
#include "data/DBGrid.h"
#include "data/Table.h"
#include "spreadsheet/DataSpreadsheet.h"
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// The texts of a grid's column that do not fit its width (they show cut).
QStringList cutTexts(const DBGrid* grid, int column)
{
    QStringList cut;
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const int room = grid->columnWidth(column) - 2 * margin;
    for (int r = 0; r < grid->model().rowCount(); ++r) {
        const QString text = grid->model().index(r, column).data().toString();
        if (grid->fontMetrics().horizontalAdvance(text) > room)
            cut << text;
    }
    return cut;
}

// The grid's own sideways scroll bar brings the end of the last column
// into view.
bool lastColumnInReach(DBGrid* grid)
{
    const int last = grid->model().columnCount() - 1;
    QScrollBar* bar = grid->horizontalScrollBar();
    auto endShown = [&] {
        return grid->columnViewportPosition(last) + grid->columnWidth(last) <= grid->viewport()->width();
    };
    if (endShown())
        return true;
    if (!bar->isVisible())
        return false;
    bar->setValue(bar->maximum());
    const bool shown = endShown();
    bar->setValue(0);
    return shown;
}

// Drags the right edge of a column's title as a user widens it.
void widenColumn(QTableView* grid, int column, int by)
{
    QHeaderView* header = grid->horizontalHeader();
    QWidget* v = header->viewport();
    const int y = header->height() / 2;
    const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(edge, y));
    for (int step = 10; step <= by; step += 10)
        QTest::mouseMove(v, QPoint(edge + step, y));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(edge + by, y));
}

// The checks of the athletes and groups grids of a picker: whole texts, the
// last column in reach, also after the user widened the name.
void checkPickerGrids(TForm6* picker, QStringList& problems)
{
    for (DBGrid* grid : {picker->athletesGrid(), picker->groupsGrid()}) {
        if (!grid->isVisible())
            continue;
        const QString which = grid->objectName();
        for (int c = 1; c < grid->model().columnCount(); ++c)
            if (const QStringList cut = cutTexts(grid, c); !cut.isEmpty())
                problems << which + QStringLiteral(": cut in column %1: ").arg(c) + cut.join(QStringLiteral(", "));
        if (!lastColumnInReach(grid))
            problems << which + QStringLiteral(": the last column is out of reach");
        const int before = grid->columnWidth(1);
        widenColumn(grid, 1, 120);
        if (grid->columnWidth(1) < before + 100)
            problems << which + QStringLiteral(": the name column did not widen (%1 -> %2)").arg(before).arg(grid->columnWidth(1));
        if (!lastColumnInReach(grid))
            problems << which + QStringLiteral(": the last column is out of reach once the name is wider");
        // The picker keeps its size.
        if (picker->size() != QSize(162, 488))
            problems << which + QStringLiteral(": the picker changed its size");
    }
}

// Answers the next modal window while it lives: a watch whose window never
// came must not take the next test's window.
struct NextModal {
    QPointer<QTimer> watch;
    explicit NextModal(std::function<void(QDialog*)> f, QWidget* except) : watch(onModal(std::move(f), except)) {}
    ~NextModal() { delete watch.data(); }
};

} // namespace

class MenuWindowsTests : public QObject {
    Q_OBJECT

private slots:
    // The spreadsheet opened by its menu item or its toolbar button: the
    // graph a split title opens takes the mouse and the print key while the
    // spreadsheet stays open.
    void comparisonGraphsWorkBesideTheSpreadsheet_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("menu item") << true;
        QTest::newRow("toolbar button") << false;
    }

    void comparisonGraphsWorkBesideTheSpreadsheet()
    {
        QFETCH(bool, fromMenu);
        PlixOnStore p;
        QVERIFY(p.fx.start());
        QTemporaryDir out;
        bool printed = false;
        QString readout;
        QString title;
        bool opened = false;
        NextModal window(
            [&](QDialog* d) {
                auto* form = qobject_cast<TForm5*>(d);
                if (!form)
                    return;
                opened = true;
                clickRow(form->DBGrid1, 0);
                clickTitle(form->DBGrid3, 4); // "Km/H"
                Tformgvms* graph = form->comparisonWindow();
                if (!graph || !QTest::qWaitForWindowExposed(graph))
                    return;
                title = graph->windowTitle();
                graph->setPrintDeviceProvider([&](QWidget*) -> std::unique_ptr<QPagedPaintDevice> {
                    printed = true;
                    return std::make_unique<QPdfWriter>(out.filePath(QStringLiteral("grafico.pdf")));
                });
                // The mouse crosses the chart: the read-out follows it.
                const QPoint inChart = graph->imageWidget()->mapTo(graph, QPoint(300, 200));
                QTest::mouseMove(graph->windowHandle(), inChart);
                QTest::mouseMove(graph->windowHandle(), inChart + QPoint(5, 5));
                readout = graph->hint();
                QTest::keyClick(graph->windowHandle(), Qt::Key_I);
                if (!QTest::qWaitFor([&] { return printed; }, 2000))
                    qWarning("the print key printed nothing");
                QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
            },
            p.main());
        if (fromMenu)
            p.openSpreadsheetFromTheMenu();
        else
            QTest::mouseClick(p.main()->ToolButton12, Qt::LeftButton);
        QVERIFY(opened);
        QCOMPARE(title, QStringLiteral("Comparativo Velocidade x Intervalo (Pressione <I> para imprimir)"));
        QVERIFY2(readout.startsWith(QStringLiteral("[X:")), qPrintable("read-out: " + readout));
        QVERIFY(printed);
        QVERIFY(!p.main()->spreadsheet());
    }

    // "Tipo" reads in upper case in the editor the spreadsheet's Enter opens;
    // the stored text is not changed by showing it.
    void editorShowsTipoInUpperCase()
    {
        PlixOnStore p;
        QVERIFY(p.fx.start());
        QString shown;
        NextModal window(
            [&](QDialog* sheet) {
                auto* form = qobject_cast<TForm5*>(sheet);
                if (!form)
                    return;
                clickRow(form->DBGrid1, 1); // evaluation 2, "Telemetria"
                NextModal editor([&](QDialog* e) {
                    if (auto* tipo = e->findChild<QLineEdit*>(QStringLiteral("Tipo")))
                        shown = tipo->text();
                }, sheet);
                QTest::keyClick(form->DBGrid1, Qt::Key_Return);
                QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
            },
            p.main());
        p.openSpreadsheetFromTheMenu();
        QCOMPARE(shown, QStringLiteral("TELEMETRIA"));
        EvaluationTables stored(p.store.home.path());
        QVERIFY(stored.maval().findKey(2));
        QCOMPARE(stored.maval().fieldByName(QStringLiteral("Tipo")).asString(), QStringLiteral("Telemetria"));
    }

    // Alt+E in the athlete and group windows opened from the menu edits the
    // current row ("&Editar" comes first); it deletes nothing.
    void altEEditsInTheCatalogueWindows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("athletes") << QStringLiteral("Usuarios1") << QStringLiteral("Alterar Avaliado");
        QTest::newRow("groups") << QStringLiteral("Grupos1") << QStringLiteral("Alterar Grupo");
    }

    void altEEditsInTheCatalogueWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, dialog);
        PlixOnStore p;
        QVERIFY(p.fx.start());
        QStringList opened;
        NextModal window(
            [&](QDialog* catalogue) {
                NextModal edit([&](QDialog* d) { opened << d->windowTitle(); }, catalogue);
                QTest::keyClick(catalogue->windowHandle(), Qt::Key_E, Qt::AltModifier);
                // A key presses its button as a click does, shown for a moment.
                if (!QTest::qWaitFor([&] { return !opened.isEmpty(); }, 3000))
                    qWarning("Alt+E opened nothing");
            },
            p.main());
        chooseMenuItem(p.main()->menuBar(), p.main()->findChild<QAction*>(item));
        QCOMPARE(opened, QStringList{dialog});
        QVERIFY2(!p.fx.dialogs.texts().contains(QStringLiteral("Confirma a exclusão?")), "Alt+E asked to delete");
    }

    // The picker the editor's "?" opens shows each name whole; the grids
    // scroll sideways for the rest.
    void editorPickerShowsWholeNames()
    {
        PlixOnStore p;
        QVERIFY(p.fx.start());
        QStringList problems;
        int checked = 0;
        NextModal window(
            [&](QDialog* sheet) {
                auto* form = qobject_cast<TForm5*>(sheet);
                if (!form)
                    return;
                clickRow(form->DBGrid1, 0);
                NextModal editor([&](QDialog* e) {
                    // "?" beside Nome (athletes), then "?" beside Grupo (groups).
                    for (const char* chooser : {"Button1", "Button2"}) {
                        NextModal picker([&](QDialog* d) {
                            if (auto* t = qobject_cast<TForm6*>(d)) {
                                checkPickerGrids(t, problems);
                                ++checked;
                            }
                        }, e);
                        QTest::mouseClick(e->findChild<QPushButton*>(QString::fromLatin1(chooser)), Qt::LeftButton);
                    }
                }, sheet);
                QTest::keyClick(form->DBGrid1, Qt::Key_Return);
                QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
            },
            p.main());
        p.openSpreadsheetFromTheMenu();
        QCOMPARE(checked, 2);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The capture period's picker, opened by "Iniciar Captura".
    void capturePickerShowsWholeNames()
    {
        PlixOnStore p;
        QVERIFY(p.fx.start());
        Settings::write(QStringLiteral("Laboratorio"), QStringLiteral("LAB"));
        p.fx.dialogs.answerText(QStringLiteral("ANA"));
        p.fx.dialogs.answerButton(No);
        QTest::mouseClick(p.main()->BitBtn1, Qt::LeftButton);
        auto* concap = qobject_cast<TForm6*>(findCapturePicker());
        QVERIFY(concap);
        QVERIFY(QTest::qWaitForWindowExposed(concap));
        QStringList problems;
        checkPickerGrids(concap, problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QTest::mouseClick(p.main()->BitBtn1, Qt::LeftButton);
        QVERIFY(!findCapturePicker());
    }
};

int runMenuWindowsTests(int argc, char** argv)
{
    MenuWindowsTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_menuwindows.moc"
