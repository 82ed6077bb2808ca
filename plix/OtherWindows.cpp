/*
 * On minimise, hides every visible top-level window, tool window or dialog other than the main one
 * and remembers it; on restore, shows those still alive plus any window extra_ names, each once.
 */
#include "OtherWindows.h"
#include <QApplication>

namespace zarnel {

namespace {
// The program's own windows: not menus, tooltips or other popups.
bool isForm(const QWidget* w)
{
    const Qt::WindowType t = w->windowType();
    return t == Qt::Window || t == Qt::Tool || t == Qt::Dialog;
}
} // namespace

void OtherWindows::minimised()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == main_ || !w->isVisible() || !isForm(w))
            continue;
        hidden_.append(w);
        w->hide();
    }
}

void OtherWindows::restored()
{
    // The list is copied and cleared first, so a later minimise starts from an empty list.
    QList<QPointer<QWidget>> show = hidden_;
    hidden_.clear();
    if (extra_)
        for (QWidget* w : extra_())
            if (w && !show.contains(w))
                show.append(w);
    for (const QPointer<QWidget>& w : show)
        if (w && w != main_)
            w->show();
}

} // namespace zarnel
