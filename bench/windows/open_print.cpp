// bench_windows' child for print: runs print's own start-up and reports
// when its main window is painted. "select" then times what a user waits
// for while narrowing the evaluations by criteria: a click on a column
// title until the criterion dialog shows, and its answer until the grid is
// re-read and painted. Each step is reported in ms; "click_ms" is the
// longest of them.
#include "ChildStore.h"
#include "print/PrinterApp.h"
#include "print/PrinterWindow.h"
#include "WindowProbe.h"
#include "common/Guard.h"
#include "data/DBGrid.h"
#include "data/Table.h"
#include "spreadsheet/CriteriaGrid.h"
#include "spreadsheet/CriterionDialog.h"
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <cstring>
#include <string>

using namespace zarnel;

namespace {

struct Step {
    const char* name;  // reported as name_ms
    const char* field; // the column's field
    int op;            // operator index in the dialog; -1: "Remover este Critério"
    const char* value;
};

// A user narrowing a million evaluations step by step: a text, a speed, a
// date, an exact type, then criteria taken away again.
constexpr Step kSteps[] = {
    {"name_contains", "AvaliadoNome", 2, "SILVA"},
    {"speed_at_least", "Velocidademaxima", 3, "8,00"},
    {"date_from", "Data", 3, "01/01/2025"},
    {"type_equal", "Tipo", 0, "TELEMETRIA"},
    {"name_removed", "AvaliadoNome", -1, ""},
    {"speed_removed", "Velocidademaxima", -1, ""},
    {"date_removed", "Data", -1, ""},
    {"type_removed", "Tipo", -1, ""},
    {"name_starts_again", "AvaliadoNome", 1, "ANA"},
    {"athlete_equal", "AvaliadoN", 0, "7"},
};

int columnOf(const DBGrid& grid, const QString& field)
{
    for (int c = 0; c < grid.model().columnCount(); ++c) {
        const int f = grid.model().fieldAt(c);
        if (f >= 0 && grid.table().field(f).fieldName() == field)
            return c;
    }
    return -1;
}

// A left click on a column title, as the mouse gives it.
void clickTitle(DBGrid& grid, int column)
{
    QHeaderView* h = grid.horizontalHeader();
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    const QPointF global = h->viewport()->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(h->viewport(), &release);
}

void timeSelections(TForm1& form)
{
    DBGrid& grid = form.grid();
    CriteriaGrid& criteria = form.criteriaGrid();
    double longest = 0;
    for (const Step& s : kSteps) {
        const int column = columnOf(grid, QString::fromUtf8(s.field));
        if (column < 0)
            continue;
        // The real dialog shown and answered as the user would: operator,
        // value, button. A user takes a second or more over it, while the
        // window reads the column in the background; the dialog is answered
        // as soon as that read is done, and how long it took is reported
        // (a user who answers sooner waits the difference).
        QElapsedTimer t;
        double dialogMs = 0;
        criteria.runDialog = [&](TForm7& d) {
            if (s.op < 0)
                return TForm7::Ignore;
            d.criter->setCurrentIndex(s.op);
            d.valor->setText(QString::fromUtf8(s.value));
            d.show();
            QElapsedTimer open;
            open.start();
            do
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            while (grid.table().readingColumnsAhead());
            dialogMs = double(open.nsecsElapsed()) / 1e6;
            d.hide();
            return int(QDialog::Accepted);
        };
        // The title brought into view first, as the user scrolls to it.
        if (grid.model().rowCount() > 0)
            grid.scrollTo(grid.model().index(std::max(0, grid.currentIndex().row()), column));
        QApplication::processEvents();
        t.start();
        clickTitle(grid, column);
        grid.viewport()->repaint();
        grid.horizontalHeader()->viewport()->repaint();
        const double ms = double(t.nsecsElapsed()) / 1e6 - dialogMs;
        bench::report((std::string(s.name) + "_ms").c_str(), ms);
        if (s.op >= 0)
            bench::report((std::string(s.name) + "_column_read_ms").c_str(), dialogMs);
        bench::report((std::string(s.name) + "_rows").c_str(), grid.table().recordCount());
        longest = std::max(longest, ms);
    }
    bench::report("click_ms", longest);
}

} // namespace

int main(int argc, char** argv)
{
    const bool select = argc > 1 && std::strcmp(argv[1], "select") == 0;
    GuardedApplication app(argc, argv);
    {
        // The store of ZARNEL_HOME, or the server --database names: nothing else.
        QStringList args = QCoreApplication::arguments();
        test::configureProgramStore(test::takeDatabaseArgument(args));
    }
    bench::answerEverythingNo();
    bench::WindowProbe probe([](QWidget* w) { return qobject_cast<TForm1*>(w) != nullptr; },
                             [select](QWidget* w) {
                                 bench::report("shown", 1);
                                 if (select)
                                     timeSelections(*static_cast<TForm1*>(w));
                                 bench::report("peak_mb", bench::peakResidentMb());
                                 w->close();
                             });
    app.installEventFilter(&probe);
    return runPrinter(app);
}
