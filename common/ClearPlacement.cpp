#include "ClearPlacement.h"
#include <algorithm>
#include <limits>

namespace zarnel {

namespace {

qint64 covered(const QRect& a, const QRect& b)
{
    const QRect i = a.intersected(b);
    return i.isEmpty() ? 0 : qint64(i.width()) * i.height();
}

// A coordinate kept inside [low, high - size]; the low side wins when the
// window is larger than the area.
int clampInto(int v, int low, int high, int size) { return std::max(low, std::min(v, high - size + 1)); }

} // namespace

QPoint placeClearOf(const QRect& area, const QSize& frame, const QList<QRect>& keepInView, const QRect& owner)
{
    // Against the area's edges, beside the owner, and beside each part to
    // keep in view: the places a window is best tried at.
    QList<int> xs{area.left(), area.right() - frame.width() + 1, owner.left() - frame.width(), owner.right() + 1};
    QList<int> ys{area.top(), area.bottom() - frame.height() + 1, owner.top() - frame.height(), owner.bottom() + 1};
    for (const QRect& k : keepInView) {
        xs << k.left() - frame.width() << k.right() + 1;
        ys << k.top() - frame.height() << k.bottom() + 1;
    }
    QPoint best = area.topLeft();
    qint64 bestKeep = std::numeric_limits<qint64>::max();
    qint64 bestOwner = std::numeric_limits<qint64>::max();
    for (int y : ys) {
        for (int x : xs) {
            const QPoint at(clampInto(x, area.left(), area.right(), frame.width()),
                            clampInto(y, area.top(), area.bottom(), frame.height()));
            const QRect r(at, frame);
            qint64 keep = 0;
            for (const QRect& k : keepInView)
                keep += covered(r, k);
            const qint64 own = covered(r, owner);
            // The first of equal places wins: the candidates' order decides.
            if (keep < bestKeep || (keep == bestKeep && own < bestOwner)) {
                best = at;
                bestKeep = keep;
                bestOwner = own;
            }
        }
    }
    return best;
}

} // namespace zarnel
