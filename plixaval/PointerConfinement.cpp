/*
 * Keeps the pointer inside a window by creating XFixes pointer barriers on the root window along
 * the four edges of the widget's frame, converted to screen pixels. confine records the window,
 * installs this object as its event filter, tries once and starts a 100 ms timer. Each tick calls
 * tryConfine until it has succeeded ten times or the tick limit is reached. While confined, Move,
 * Resize and WindowActivate events re-run tryConfine. tryConfine rebuilds the barriers only when
 * the rectangle has changed; release stops the timer, drops the filter and deletes the barriers,
 * and the destructor calls release.
 */
#include "PointerConfinement.h"
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#ifdef ZARNEL_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#endif

namespace zarnel {

namespace {

// With 50 attempts 100 ms apart, the timer gives up on a window after about five seconds.
constexpr int RetryMs = 100;
constexpr int MaxAttempts = 50;
constexpr int SettleLooks = 10;

#ifdef ZARNEL_HAVE_XCB
xcb_connection_t* x11Connection()
{
    // Only the xcb platform has an X connection; under offscreen or Wayland this returns null, and
    // every barrier operation then does nothing.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Barriers came with version 5 of the extension; the version is asked once.
bool barriersSupported(xcb_connection_t* c)
{
    // A function-local static is initialised on the first call, with the connection passed at that
    // time; later calls get the same answer whatever connection they pass.
    static const bool supported = [c] {
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
        if (!ext || !ext->present)
            return false;
        // xcb replies are allocated with malloc and released with free, hence the unique_ptr with
        // std::free; a null reply counts as unsupported.
        std::unique_ptr<xcb_xfixes_query_version_reply_t, decltype(&std::free)> v(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr), &std::free);
        return v && v->major_version >= 5;
    }();
    return supported;
}
#endif

} // namespace

PointerConfinement::PointerConfinement(QObject* parent) : QObject(parent)
{
    retry_.setInterval(RetryMs);
    connect(&retry_, &QTimer::timeout, this, [this] {
        // Once confined, a few more looks: the window manager reports the
        // frame only after it has decorated the window.
        const bool done = tryConfine() && ++settled_ >= SettleLooks;
        // settled_ grows only on successful tries and attempts_ on every tick that does not
        // finish. If the window maps on the third tick, settled_ reaches 10 on the twelfth tick
        // and the timer stops; if it never maps, attempts_ reaches 50 and the timer stops.
        if (done || ++attempts_ >= MaxAttempts)
            retry_.stop();
    });
}

PointerConfinement::~PointerConfinement()
{
    release();
}

bool PointerConfinement::available()
{
#ifdef ZARNEL_HAVE_XCB
    xcb_connection_t* c = x11Connection();
    return c && barriersSupported(c);
#else
    return false;
#endif
}

void PointerConfinement::confine(QWidget* window)
{
    // When switching windows, the filter is removed from the previous window and both counters
    // restart for the new one.
    if (window_ && window_ != window)
        window_->removeEventFilter(this);
    window_ = window;
    attempts_ = 0;
    settled_ = 0;
    // Without barrier support, or with a null window, no filter is installed and no timer runs.
    if (!available() || !window)
        return;
    window->installEventFilter(this);
    // One try right away; the timer then covers a window that is not yet mapped or decorated.
    tryConfine();
    retry_.start();
}

// Reacts only for window_ and only while confined; before the first success the timer does the
// retrying. The event is always passed on through the base class.
bool PointerConfinement::eventFilter(QObject* watched, QEvent* event)
{
    // The window manager moved or resized the frame: the barriers go with it.
    if (watched == window_ && confined_
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::WindowActivate))
        tryConfine();
    return QObject::eventFilter(watched, event);
}

bool PointerConfinement::tryConfine()
{
#ifdef ZARNEL_HAVE_XCB
    xcb_connection_t* c = x11Connection();
    // A hidden window has no frame on screen, so the try fails and the timer tries again.
    if (!c || !window_ || !window_->isVisible())
        return false;
    // The outer rectangle as the window manager reports its frame
    // (_NET_FRAME_EXTENTS), in the screen's pixels.
    const qreal dpr = window_->devicePixelRatioF();
    const QRect frame = window_->frameGeometry();
    // Qt geometry is in device-independent pixels and barriers need screen pixels, so each value
    // is scaled; a frame at x 100 and width 800 with ratio 1.5 becomes x 150 and width 1200.
    const QRect r(QPoint(qRound(frame.x() * dpr), qRound(frame.y() * dpr)), QSize(qRound(frame.width() * dpr), qRound(frame.height() * dpr)));
    if (r.isEmpty())
        return false;
    // With an unchanged rectangle the existing barriers are kept, so the repeated settle checks
    // create nothing new.
    if (confined_ && r == area_)
        return true;
    removeBarriers();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // right and bottom are left + width and top + height, one past what QRect's own right() and
    // bottom() return.
    const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    struct Edge {
        int x1, y1, x2, y2;
        uint32_t allowed; // the direction that leads back inside
    };
    // Each barrier lets the pointer cross only in the direction given, toward the inside: the left
    // edge allows +x, the right -x, the top +y and the bottom -y, so a pointer that is outside can
    // still come in.
    const Edge edges[4] = {
        {left, top, left, bottom, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_X},
        {right, top, right, bottom, XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_X},
        {left, top, right, top, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_Y},
        {left, bottom, right, bottom, XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_Y},
    };
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        const Edge& e = edges[i];
        barriers_[size_t(i)] = xcb_generate_id(c);
        // The checked request and xcb_request_check wait for the server's answer to each barrier,
        // so a failure is known before the loop moves on.
        const xcb_void_cookie_t cookie = xcb_xfixes_create_pointer_barrier_checked(
            c, barriers_[size_t(i)], root, uint16_t(e.x1), uint16_t(e.y1), uint16_t(e.x2), uint16_t(e.y2), e.allowed, 0,
            nullptr);
        if (xcb_generic_error_t* err = xcb_request_check(c, cookie)) {
            std::free(err);
            // A failed id is zeroed so that removeBarriers skips it.
            barriers_[size_t(i)] = 0;
            ok = false;
        }
    }
    // confined_ is set even after a failure so the barriers that were made are deleted by
    // removeBarriers, which clears confined_ again; returning false keeps the timer retrying.
    confined_ = true; // what was made is removed on release
    area_ = r;
    if (!ok) {
        removeBarriers();
        return false;
    }
    xcb_flush(c);
    return true;
#else
    return false;
#endif
}

void PointerConfinement::removeBarriers()
{
#ifdef ZARNEL_HAVE_XCB
    if (xcb_connection_t* c = x11Connection()) {
        // Only non-zero slots hold created barriers; each slot is reset after its delete.
        for (uint32_t& b : barriers_) {
            if (b)
                xcb_xfixes_delete_pointer_barrier(c, b);
            b = 0;
        }
        xcb_flush(c);
    }
#endif
    // The ids are cleared even without a connection, so a later try starts from an empty set.
    barriers_.fill(0);
    confined_ = false;
}

void PointerConfinement::release()
{
    retry_.stop();
    if (window_)
        window_->removeEventFilter(this);
    removeBarriers();
}

} // namespace zarnel
