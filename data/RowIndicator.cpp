#include "RowIndicator.h"
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>

namespace zarnel {

RowIndicator::RowIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
}

void RowIndicator::setMarkedRow(int row)
{
    if (row == row_)
        return;
    const int old = row_;
    row_ = row;
    // Only the two sections that changed are painted again.
    for (int r : {old, row_}) {
        if (r >= 0)
            viewport()->update(0, sectionViewportPosition(r), viewport()->width(), sectionSize(r));
    }
}

void RowIndicator::paintEvent(QPaintEvent* e)
{
    QHeaderView::paintEvent(e);
    if (row_ < 0 || row_ >= count())
        return;
    // Drawn after the sections, over them, with a painter of its own: a
    // mark drawn inside the section painting did not reach the screen.
    const QRect rect(0, sectionViewportPosition(row_), viewport()->width(), sectionSize(row_));
    if (!rect.isValid() || !rect.intersects(e->rect()))
        return;
    const int h = std::max(3, std::min(rect.width() - 4, rect.height() - 6) / 2);
    const QPoint c = rect.center();
    const QPolygon arrow({QPoint(c.x() - h / 2, c.y() - h), QPoint(c.x() - h / 2, c.y() + h),
                          QPoint(c.x() + h / 2 + 1, c.y())});
    QPainter painter(viewport());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow);
}

} // namespace zarnel
