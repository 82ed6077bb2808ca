#include "PointerConfinement.h"
#include <QGuiApplication>
#include <QWidget>
#ifdef ZARNEL_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#endif

namespace zarnel {

namespace {

constexpr int RetryMs = 100;
constexpr int MaxAttempts = 50;

#ifdef ZARNEL_HAVE_XCB
xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
#endif

} // namespace

PointerConfinement::PointerConfinement(QObject* parent) : QObject(parent)
{
    retry_.setInterval(RetryMs);
    connect(&retry_, &QTimer::timeout, this, [this] {
        if (tryGrab() || ++attempts_ >= MaxAttempts)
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
    return x11Connection() != nullptr;
#else
    return false;
#endif
}

void PointerConfinement::confine(QWidget* window)
{
    window_ = window;
    attempts_ = 0;
    if (!available() || !window)
        return;
    if (!tryGrab())
        retry_.start();
}

bool PointerConfinement::tryGrab()
{
#ifdef ZARNEL_HAVE_XCB
    xcb_connection_t* c = x11Connection();
    if (!c || !window_ || !window_->isVisible())
        return false;
    const xcb_window_t w = xcb_window_t(window_->winId());
    // Events keep going to our own windows (owner events); the pointer
    // cannot leave the window's rectangle.
    const xcb_grab_pointer_cookie_t cookie = xcb_grab_pointer(
        c, 1, w, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, w, XCB_NONE, XCB_CURRENT_TIME);
    std::unique_ptr<xcb_grab_pointer_reply_t, decltype(&std::free)> reply(
        xcb_grab_pointer_reply(c, cookie, nullptr), &std::free);
    confined_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    return confined_;
#else
    return false;
#endif
}

void PointerConfinement::release()
{
    retry_.stop();
#ifdef ZARNEL_HAVE_XCB
    if (confined_) {
        if (xcb_connection_t* c = x11Connection()) {
            xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
            xcb_flush(c);
        }
    }
#endif
    confined_ = false;
}

} // namespace zarnel
