#pragma once
// Where a new window goes beside the window that opened it: inside the
// screen's area, clear of the parts of that window the user still needs
// (or covering as little of them as it can), then covering as little of
// that window as it can. Plain geometry, no window involved.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace zarnel {

// The top-left corner for a window of outer size frame. keepInView: the
// rectangles to leave uncovered; owner: the opening window's outer rectangle.
QPoint placeClearOf(const QRect& area, const QSize& frame, const QList<QRect>& keepInView, const QRect& owner);

} // namespace zarnel
