#pragma once
// What a user does with the mouse, done through the widgets' own events:
// choosing a menu item from the menu bar, clicking a grid's row or a column
// title. A click that opens a modal window returns when that window closes.
#include <QString>

class QAction;
class QMenuBar;
class QTableView;

namespace zarnel::test {

// Opens the menu bar's menu holding item and clicks the item.
void chooseMenuItem(QMenuBar* bar, QAction* item);
// Clicks the cell of the row in the given column.
void clickRow(QTableView* grid, int row, int column = 0);
// Clicks the title of the given column.
void clickTitle(QTableView* grid, int column);

} // namespace zarnel::test
