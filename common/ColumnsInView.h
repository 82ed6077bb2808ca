#pragma once
// Keeps a grid's columns inside its viewport, refitted whenever the viewport
// changes size (a vertical scroll bar coming or going): the first columns
// keep their natural widths, the others share the rest in proportion to
// theirs, texts elided. Nothing is left to scroll sideways, so a click never
// shifts the grid and cuts a title.
#include <QList>
#include <QObject>

class QTableView;

namespace zarnel {

class ColumnsInView : public QObject {
public:
    // natural: a width per column; fixedColumns: how many of the first keep it.
    ColumnsInView(QTableView* grid, QList<int> natural, int fixedColumns);
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* grid_;
    const QObject* viewport_;
    QList<int> natural_;
    int fixed_;
};

// The widths the grid's columns have now.
QList<int> columnWidths(const QTableView* grid);

// Rows as high as the grid's text needs, so that short tables show whole.
void compactRows(QTableView* grid);

} // namespace zarnel
