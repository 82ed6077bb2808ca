/*
 * Places and finds top-level widgets. screenFor tries the parent's screen, then the widget's own,
 * then the primary one; centreOnScreen uses that screen to centre the frame; findWindowNamed looks
 * through the application's top-level widgets.
 */
#include "WindowPlacement.h"
#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace zarnel {

QScreen* screenFor(const QWidget* w)
{
    if (w && w->parentWidget() && w->parentWidget()->screen())
        return w->parentWidget()->screen();
    if (w && w->screen())
        return w->screen();
    return QGuiApplication::primaryScreen();
}

void centreOnScreen(QWidget* w)
{
    const QScreen* s = screenFor(w);
    if (!s)
        return;
    const QRect g = s->geometry();
    const QSize size = w->frameGeometry().size();
    w->move(g.left() + (g.width() - size.width()) / 2, g.top() + (g.height() - size.height()) / 2);
}

QWidget* findWindowNamed(const QString& name)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The list is walked backwards, so when two windows share a name, the one later in Qt's list
    // is returned.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if ((*it)->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return *it;
    return nullptr;
}

} // namespace zarnel
