/*
 * Defers work until a window's first paint is done, through a self-deleting event filter parented
 * to the window.
 */
#include "AfterFirstPaint.h"
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace zarnel {

AfterFirstPaint::AfterFirstPaint(QWidget* window, std::function<void()> work)
    : QObject(window), work_(std::move(work))
{
    window->installEventFilter(this);
}

void AfterFirstPaint::run(QWidget* window, std::function<void()> work)
{
    new AfterFirstPaint(window, std::move(work));
}

bool AfterFirstPaint::eventFilter(QObject* watched, QEvent* event)
{
    if (!queued_ && event->type() == QEvent::Paint && watched == parent()) {
        queued_ = true;
        watched->removeEventFilter(this);
        // The window's children paint in the same pass: the work comes after it.
        QTimer::singleShot(0, this, [this] {
            // The work is moved out first because the object is scheduled for deletion before the
            // work runs, so the work must not rely on it.
            const auto work = std::move(work_);
            deleteLater();
            work();
        });
    }
    return false;
}

} // namespace zarnel
