/*
 * Turns the first command-line argument into an X11 window id and, when built with XCB, sends that
 * window a WM_DELETE_WINDOW client message over a new connection to the display named by DISPLAY.
 * Without XCB, requestWindowClose always returns false.
 */
#include "CloseRequest.h"
#include <cstdlib>
#include <cstring>
#include <memory>
#ifdef ZARNEL_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace zarnel {

std::optional<quint32> windowHandleArgument(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return std::nullopt;
    const QString& text = arguments.at(1);
    // Ten characters is enough for any allowed id (the largest, 536870911, has nine) and keeps the
    // conversion from overflowing.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    // Digits only, so signs and spaces are refused before conversion.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const qulonglong v = text.toULongLong();
    // X11 window ids are 29-bit; 0 is no window.
    if (v == 0 || v > 0x1FFFFFFFull)
        return std::nullopt;
    return quint32(v);
}

#ifdef ZARNEL_HAVE_XCB
namespace {

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // With only_if_exists 0, the server creates the atom if it is missing.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                     &std::free);
    // A failed reply gives XCB_ATOM_NONE, which the caller treats as failure.
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

bool requestWindowClose(quint32 window)
{
    if (!std::getenv("DISPLAY"))
        return false;
    // Disconnect closes the connection on every return path.
    std::unique_ptr<xcb_connection_t, Disconnect> conn(xcb_connect(nullptr, nullptr));
    xcb_connection_t* c = conn.get();
    if (!c || xcb_connection_has_error(c))
        return false;

    // An id that names no window is refused here, before anything is sent.
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attrs(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    if (!attrs)
        return false;

    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE)
        return false;

    xcb_client_message_event_t ev {};
    ev.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 makes the server read the payload as data32 words.
    ev.format = 32;
    ev.window = window;
    ev.type = protocols;
    ev.data.data32[0] = deleteWindow;
    ev.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t sent =
        xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    // The checked request makes the server report an error; no error reply means it accepted the
    // event.
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> err(xcb_request_check(c, sent), &std::free);
    return !err;
}
#else
bool requestWindowClose(quint32) { return false; }
#endif

} // namespace zarnel
