/*
 * Sizes a table's columns to exactly fill its viewport. The constructor turns off sideways
 * scrolling and wrapping, watches the viewport's resizes and fits once. Each fit keeps the fixed
 * columns at their natural widths and scales the others to share the remaining room. The last
 * column gets whatever is left.
 */
#include "ColumnsInView.h"
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

namespace zarnel {

ColumnsInView::ColumnsInView(QTableView* grid, QList<int> natural, int fixedColumns)
    : QObject(grid), grid_(grid), viewport_(grid->viewport()), natural_(std::move(natural)), fixed_(fixedColumns)
{
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setTextElideMode(Qt::ElideRight);
    grid->setWordWrap(false);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    grid->viewport()->installEventFilter(this);
    fit();
}

void ColumnsInView::fit()
{
    const int columns = int(natural_.size());
    if (columns == 0)
        return;
    const int room = grid_->viewport()->width();
    int fixedWidth = 0;
    int shared = 0;
    for (int c = 0; c < columns; ++c)
        (c < fixed_ ? fixedWidth : shared) += natural_[c];
    // Example: room 500, natural widths {100, 100, 200} and one fixed column give rest 400 and
    // shared 300. Column 1 gets 100*400/300 = 133, and the last column gets 500 - 233 = 267,
    // absorbing the rounding.
    const int rest = std::max(0, room - fixedWidth);
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        int w = natural_[c];
        if (c == columns - 1)
            w = std::max(0, room - used); // the last column takes what is left
        else if (c >= fixed_ && shared > 0)
            w = int(qint64(natural_[c]) * rest / shared);
        grid_->setColumnWidth(c, w);
        used += w;
    }
    // Any earlier sideways offset is reset so the first column starts at the left edge.
    grid_->horizontalScrollBar()->setValue(0);
}

// The viewport is compared, not asked of the grid: its last events come
// while the grid is half destroyed.
bool ColumnsInView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == viewport_)
        fit();
    return QObject::eventFilter(watched, event);
}

QList<int> columnWidths(const QTableView* grid)
{
    QList<int> widths;
    // A grid without a model gives an empty list.
    const int n = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < n; ++c)
        widths << grid->columnWidth(c);
    return widths;
}

void compactRows(QTableView* grid)
{
    const int text = grid->fontMetrics().height();
    grid->verticalHeader()->setMinimumSectionSize(text + 2);
    grid->verticalHeader()->setDefaultSectionSize(text + 4);
}

} // namespace zarnel
