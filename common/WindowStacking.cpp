/*
 * Scans the application's top-level windows for a visible stay-on-top one other than a given
 * window, and when one shows, gives that window the stay-on-top flag too.
 */
#include "WindowStacking.h"
#include <QApplication>
#include <QWidget>

namespace zarnel {

bool stayOnTopWindowShown(const QWidget* except)
{
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w != except && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint))
            return true;
    }
    return false;
}

void keepAboveStayOnTopWindows(QWidget* window)
{
    if (!window || !stayOnTopWindowShown(window))
        return;
    // Only a window lacking the flag gets it set, so one already in that layer is left untouched.
    if (!(window->windowFlags() & Qt::WindowStaysOnTopHint))
        window->setWindowFlags(window->windowFlags() | Qt::WindowStaysOnTopHint);
}

} // namespace zarnel
