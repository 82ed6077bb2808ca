#include "ModalLayer.h"
#include "AfterFirstPaint.h"
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace zarnel {

namespace {

// The program's own windows: not menus, tooltips or other popups.
bool isForm(const QWidget* w)
{
    const Qt::WindowType t = w->windowType();
    return w->isWindow() && (t == Qt::Window || t == Qt::Tool || t == Qt::Dialog);
}

bool isModal(const QWidget* w) { return w->windowModality() != Qt::NonModal; }

bool staysOnTop(const QWidget* w) { return (w->windowFlags() & Qt::WindowStaysOnTopHint) && !isModal(w); }

// The window that w's window hangs from, if any.
const QWidget* parentWindow(const QWidget* w)
{
    return w->parentWidget() ? w->parentWidget()->window() : nullptr;
}

// The window system's layer only: the widget keeps its own flags.
void setOnTopLayer(QWidget* w, bool on)
{
    QWindow* handle = w->windowHandle();
    if (!handle)
        return;
    Qt::WindowFlags f = handle->flags();
    f.setFlag(Qt::WindowStaysOnTopHint, on);
    if (f != handle->flags())
        handle->setFlags(f);
}

} // namespace

ModalLayer::ModalLayer(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

ModalLayer::~ModalLayer()
{
    qApp->removeEventFilter(this);
    for (const QPointer<QWidget>& w : lowered_)
        if (w)
            setOnTopLayer(w, true);
}

bool ModalLayer::blocks(const QWidget* modal, const QWidget* window)
{
    if (modal == window || !isModal(modal))
        return false;
    // Windows opened from the modal window (its questions) are not blocked.
    for (const QWidget* p = window; p; p = parentWindow(p))
        if (p == modal)
            return false;
    if (modal->windowModality() == Qt::ApplicationModal)
        return true;
    // Window-modal: window, or a window it hangs from, is in the modal
    // window's line of parents.
    for (const QWidget* w = window; w; w = parentWindow(w))
        for (const QWidget* m = parentWindow(modal); m; m = parentWindow(m))
            if (m == w)
                return true;
    return false;
}

bool ModalLayer::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (isForm(w)) {
            update();
            if (event->type() == QEvent::Show && isModal(w)) {
                // Some managers put a new window below the one in use: once
                // shown, it is raised to the top of its layer.
                QPointer<QWidget> shown(w);
                AfterFirstPaint::run(w, [shown] {
                    if (shown && shown->isVisible())
                        shown->raise();
                });
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void ModalLayer::update()
{
    QList<QWidget*> modals;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (isForm(w) && w->isVisible() && isModal(w))
            modals << w;
    for (QWidget* w : windows) {
        if (!isForm(w) || !staysOnTop(w))
            continue;
        QList<QWidget*> blocking;
        for (QWidget* m : modals)
            if (blocks(m, w))
                blocking << m;
        const bool lowered = lowered_.contains(w);
        if (!blocking.isEmpty() && w->isVisible()) {
            if (!lowered) {
                setOnTopLayer(w, false);
                lowered_ << w;
            }
            for (QWidget* m : blocking) {
                setOnTopLayer(m, true);
                if (!joined_.contains(m))
                    joined_ << m;
            }
        } else if (blocking.isEmpty() && lowered) {
            setOnTopLayer(w, true);
            lowered_.removeAll(w);
        }
    }
    lowered_.removeAll(nullptr);
    // A closed modal window takes its own layer again, should it show again.
    for (const QPointer<QWidget>& m : QList<QPointer<QWidget>>(joined_))
        if (m && !m->isVisible())
            setOnTopLayer(m, m->windowFlags() & Qt::WindowStaysOnTopHint);
    joined_.removeIf([](const QPointer<QWidget>& m) { return !m || !m->isVisible(); });
}

} // namespace zarnel
