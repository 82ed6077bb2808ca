// bench_windows' child for plix: runs plix's own start-up. "main" reports
// when the main window is painted; "spreadsheet" then clicks "Planilha de
// dados" (after the work the start-up queued behind its first paint) and
// reports the time from the click to the spreadsheet painted;
// "actions" also times, once it is shown, what a user does there: a
// criterion from the current cell, "<" and ">" on a speed, "&Médias", the
// criteria cleared, "&Excluir" (undone afterwards: the stores a run keeps
// stay whole), and PageDown through the grid (the longest step). The window
// reads the columns of its actions in the background as it opens, and a
// column's as it is selected: "columns_ready_ms" is how long after the
// window is painted that read ends (what a user who acts at once waits at
// most), "column_ready_ms" the same after another column is selected; the
// actions are timed after it, as a user reaches them.
#include "ChildStore.h"
#include "MainWindow.h"
#include "PlixApp.h"
#include "WindowProbe.h"
#include "common/Guard.h"
#include "data/DBGrid.h"
#include "data/Store.h"
#include "data/Table.h"
#include "spreadsheet/CriteriaGrid.h"
#include "spreadsheet/DataSpreadsheet.h"
#include "spreadsheet/SheetActions.h"
#include <QKeyEvent>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstring>

using namespace zarnel;

namespace {

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// A key typed on the evaluations grid, painted as the user sees it.
void typeKey(DBGrid& grid, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&grid, &press);
    grid.viewport()->repaint();
}

// Runs the window until the columns read in the background are in.
double columnsReady(const Table& t)
{
    QElapsedTimer waited;
    waited.start();
    QCoreApplication::processEvents();
    while (t.readingColumnsAhead())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return msSince(waited);
}

void timeActions(TForm5& form)
{
    DBGrid& grid = *form.DBGrid1;
    const QStringList& columns = TForm5::evaluationColumns();
    bench::report("columns_ready_ms", columnsReady(grid.table()));
    const int speedColumn = int(columns.indexOf(QStringLiteral("Velocidademaxima")));
    form.criteriaGrid()->selectColumn(speedColumn);
    QElapsedTimer t;
    t.start();
    typeKey(grid, Qt::Key_Greater, QStringLiteral(">"));
    bench::report("greatest_ms", msSince(t));
    t.start();
    typeKey(grid, Qt::Key_Greater, QStringLiteral(">"));
    bench::report("greatest_again_ms", msSince(t));
    t.start();
    typeKey(grid, Qt::Key_Less, QStringLiteral("<"));
    bench::report("least_ms", msSince(t));
    // A column none of the window's actions reads until it is selected.
    form.criteriaGrid()->selectColumn(int(columns.indexOf(QStringLiteral("Kmhmax"))));
    bench::report("column_ready_ms", columnsReady(grid.table()));
    t.start();
    typeKey(grid, Qt::Key_Greater, QStringLiteral(">"));
    bench::report("greatest_other_ms", msSince(t));
    form.criteriaGrid()->selectColumn(speedColumn);
    t.start();
    typeKey(grid, Qt::Key_Question, QStringLiteral("?")); // the current cell's value as a criterion
    bench::report("criterion_ms", msSince(t));
    t.start();
    typeKey(grid, Qt::Key_T, QStringLiteral("T")); // "&Todos": every evaluation again
    bench::report("all_again_ms", msSince(t));
    t.start();
    (void)averagesText(grid.table()); // "&Médias" without its text box
    bench::report("averages_ms", msSince(t));
    t.start();
    (void)averagesText(grid.table());
    bench::report("averages_again_ms", msSince(t));
    {
        // "&Excluir" as confirmed, on the current evaluation with its splits.
        Transaction undone(grid.table().store());
        t.start();
        deleteEvaluation(grid.table(), form.DBGrid3->table());
        grid.viewport()->repaint();
        bench::report("delete_ms", msSince(t));
    }
    grid.table().first();
    grid.setFocus();
    double longest = 0;
    for (int i = 0; i < 3000; ++i) {
        t.start();
        typeKey(grid, Qt::Key_PageDown);
        longest = std::max(longest, msSince(t));
    }
    bench::report("pagedown_longest_ms", longest);
}

} // namespace

int main(int argc, char** argv)
{
    const bool actions = argc > 1 && std::strcmp(argv[1], "actions") == 0;
    const bool sheet = actions || (argc > 1 && std::strcmp(argv[1], "spreadsheet") == 0);
    GuardedApplication app(argc, argv);
    {
        // The store of ZARNEL_HOME, or the server --database names: nothing else.
        QStringList args = QCoreApplication::arguments();
        test::configureProgramStore(test::takeDatabaseArgument(args));
    }
    bench::answerEverythingNo();
    QElapsedTimer click;

    bench::WindowProbe sheetProbe([](QWidget* w) { return qobject_cast<TForm5*>(w) != nullptr; },
                                  [&](QWidget* w) {
                                      bench::report("click_ms", double(click.nsecsElapsed()) / 1e6);
                                      auto* form = static_cast<TForm5*>(w);
                                      if (actions)
                                          timeActions(*form);
                                      bench::report("peak_mb", bench::peakResidentMb());
                                      form->reject();
                                  });
    bench::WindowProbe mainProbe([](QWidget* w) { return qobject_cast<TForm1*>(w) != nullptr; },
                                 [&](QWidget* w) {
                                     bench::report("shown", 1);
                                     auto* main = static_cast<TForm1*>(w);
                                     if (!sheet) {
                                         bench::report("peak_mb", bench::peakResidentMb());
                                         main->close();
                                         return;
                                     }
                                     // The click comes after the work the start-up queued
                                     // behind its first paint (plix reads the evaluations
                                     // then), as a user's click does.
                                     QTimer::singleShot(0, main, [&, main] {
                                         app.installEventFilter(&sheetProbe);
                                         click.start();
                                         // The menu item, as a user clicks it; returns when
                                         // the spreadsheet closes.
                                         main->Planilhadedados1->trigger();
                                         main->close();
                                     });
                                 });
    app.installEventFilter(&mainProbe);
    return runPlix(app);
}
