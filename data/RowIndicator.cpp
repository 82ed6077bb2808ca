#include "RowIndicator.h"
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

void RowIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (logicalIndex != row_ || !rect.isValid())
        return;
    // A triangle pointing right, centred in the section.
    const int h = std::max(3, std::min(rect.width() - 4, rect.height() - 6) / 2);
    const QPoint c = rect.center();
    const QPolygon arrow({QPoint(c.x() - h / 2, c.y() - h), QPoint(c.x() - h / 2, c.y() + h),
                          QPoint(c.x() + h / 2 + 1, c.y())});
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawPolygon(arrow);
    painter->restore();
}

} // namespace zarnel
