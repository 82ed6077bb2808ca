/*
 * Places a top-level window by its frame once it has been painted. It also estimates a
 * not-yet-shown window's frame by borrowing another window's decoration size.
 */
#include "FramedPlacement.h"
#include "AfterFirstPaint.h"
#include <QPointer>
#include <QWidget>

namespace zarnel {

void placeOnceFramed(QWidget* window, FramePlace place)
{
    QPointer<QWidget> w(window);
    AfterFirstPaint::run(window, [w, place = std::move(place)] {
        if (w && w->isVisible())
            w->move(place(w->frameGeometry()));
    });
}

QRect expectedFrame(const QWidget* window, const QWidget* like)
{
    // A top-level window's position is its frame's.
    QRect frame(window->pos(), window->size());
    // The decoration is like's frame minus its client area, added to window's own size.
    if (like && like->isVisible())
        frame.setSize(window->size() + like->frameGeometry().size() - like->geometry().size());
    return frame;
}

} // namespace zarnel
