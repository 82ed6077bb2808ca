/*
 * Drives menus and grids with synthesised mouse clicks at the centre of the target's on-screen
 * rectangle, so the widgets get the same press and release events a user's click would produce.
 * Each function first works out that point from the widget's own geometry: the menu title and
 * item, the cell after scrolling to it, or the column's header section.
 */
#include "UserActions.h"
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>

namespace zarnel::test {

void chooseMenuItem(QMenuBar* bar, QAction* item)
{
    // Only the menu bar's direct menus are searched, each by its own list of actions; when none
    // holds item the run stops with the message at the end.
    for (QAction* title : bar->actions()) {
        QMenu* menu = title->menu();
        if (!menu || !menu->actions().contains(item))
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        // The item's rectangle is only meaningful once the popup is shown, so the click waits for
        // the menu to appear, and the run stops if qWaitFor's default timeout passes first.
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            qFatal("the menu %s did not open", qPrintable(title->text()));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        return;
    }
    qFatal("no menu holds %s", qPrintable(item->text()));
}

void clickRow(QTableView* grid, int row, int column)
{
    const QModelIndex index = grid->model()->index(row, column);
    // Scrolling first keeps the row's rectangle inside the viewport, so the click lands on the
    // intended cell and not outside the visible area.
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

void clickTitle(QTableView* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    // The section's viewport position already accounts for horizontal scrolling, so the point is
    // the middle of the title as it is drawn.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace zarnel::test
