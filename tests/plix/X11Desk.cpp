/*
 * Reads the desktop directly from the X server over one xcb connection, which the constructor
 * opens and the destructor closes, to see windows as the window manager arranges them.
 * startWindowManager launches openbox as a child process and waits until it announces itself on
 * the root window. The stacking, layer and frame queries then read the properties and window tree
 * that the manager maintains. If no display can be reached, the connection stays null: connected()
 * returns false and startWindowManager refuses with a reason. Clicks go through the external
 * xdotool program and screenshots through Qt's primary screen, so neither of them uses the
 * connection.
 */
#include "X11Desk.h"
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace zarnel::test {

X11Desk::X11Desk()
{
    // A null display name makes xcb use the DISPLAY environment variable.
    c_ = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that object must still be
    // disconnected; c_ is then left null so connected() and startWindowManager can tell.
    if (xcb_connection_has_error(c_)) {
        xcb_disconnect(c_);
        c_ = nullptr;
        return;
    }
    // Only the first screen's root is kept, and every manager property is read from it.
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

X11Desk::~X11Desk()
{
    // The manager is only stopped when this object started it: first a terminate, then a kill
    // after five seconds, and a second wait so the process has ended before the QProcess is
    // destroyed.
    if (wm_.state() != QProcess::NotRunning) {
        wm_.terminate();
        if (!wm_.waitForFinished(5000))
            wm_.kill();
        wm_.waitForFinished(5000);
    }
    if (c_)
        xcb_disconnect(c_);
}

quint32 X11Desk::atom(const char* name) const
{
    // The request is sent and its reply awaited at once. Because only_if_exists is 0, the server
    // creates the atom if it is new; the reply is allocated by xcb, so free releases it.
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const quint32 a = r ? r->atom : 0;
    std::free(r);
    return a;
}

bool X11Desk::windowManagerRunning() const
{
    if (!c_)
        return false;
    // An EWMH manager sets this root property to one window of its own; a single 32-bit id, 4
    // bytes long, means a manager is present.
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, root_, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool running = p && xcb_get_property_value_length(p) == 4;
    std::free(p);
    return running;
}

bool X11Desk::startWindowManager(QString* why)
{
    if (!c_) {
        *why = QStringLiteral("no X display (run under xvfb-run)");
        return false;
    }
    if (windowManagerRunning())
        return true;
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) {
        *why = QStringLiteral("openbox is not installed (scripts/install-deps.sh installs it)");
        return false;
    }
    // openbox's error output reaches the test's stderr, while its standard output is discarded.
    wm_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    wm_.setStandardOutputFile(QProcess::nullDevice());
    wm_.start(openbox, {QStringLiteral("--sm-disable")});
    if (!wm_.waitForStarted(10000)) {
        *why = QStringLiteral("openbox did not start");
        return false;
    }
    // A started process is not enough: this waits up to 20 s for the manager to publish its
    // supporting window, which shows it has taken over the screen.
    if (!QTest::qWaitFor([this] { return windowManagerRunning(); }, 20000)) {
        *why = QStringLiteral("openbox did not take the screen");
        return false;
    }
    return true;
}

QList<quint32> X11Desk::stacking() const
{
    QList<quint32> list;
    // Up to 1024 32-bit values are read, so at most 1024 windows are returned, ordered from bottom
    // to top.
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, root_, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 1024), nullptr);
    if (p) {
        const auto* ids = static_cast<const quint32*>(xcb_get_property_value(p));
        // The value length is in bytes, so dividing by 4 gives the count of ids; for example, 12
        // bytes give 3 windows.
        for (int i = 0; i < xcb_get_property_value_length(p) / 4; ++i)
            list << ids[i];
        std::free(p);
    }
    return list;
}

bool X11Desk::above(const QWidget* window, const QList<QWidget*>& others) const
{
    const QList<quint32> order = stacking();
    // A window the manager does not list is never reported as above.
    const qsizetype at = order.indexOf(quint32(window->winId()));
    if (at < 0)
        return false;
    // Hidden windows are ignored. A visible one that comes later in the bottom-to-top list, for
    // example at index 5 when the window is at 3, is stacked over it.
    for (const QWidget* o : others)
        if (o && o->isVisible() && order.indexOf(quint32(o->winId())) > at)
            return false;
    return true;
}

bool X11Desk::inStayOnTopLayer(const QWidget* window) const
{
    const quint32 above = atom("_NET_WM_STATE_ABOVE");
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, xcb_window_t(window->winId()), atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
        nullptr);
    bool found = false;
    if (p) {
        const auto* atoms = static_cast<const quint32*>(xcb_get_property_value(p));
        for (int i = 0; i < xcb_get_property_value_length(p) / 4; ++i)
            found |= atoms[i] == above;
        std::free(p);
    }
    return found;
}

QRect X11Desk::frame(const QWidget* window) const
{
    // The child of the root that holds the window: the manager's frame.
    xcb_window_t w = xcb_window_t(window->winId());
    // Walks up from the client window until the parent is the root. The manager reparents clients
    // into frames, so the last window below the root is the frame; with no manager, the client
    // itself is the result.
    for (;;) {
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
        if (!t)
            return {};
        const xcb_window_t parent = t->parent;
        std::free(t);
        if (parent == root_ || parent == XCB_WINDOW_NONE)
            break;
        w = parent;
    }
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    if (!g)
        return {};
    // X geometry leaves out the border, so the border width is added on both sides; x and y are
    // relative to the root because w is the root's child.
    const QRect r(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    std::free(g);
    return r;
}

bool X11Desk::click(const QPoint& global)
{
    // xdotool moves the pointer to the global point and presses button 1. A nonzero exit, or a
    // negative status when the program cannot be started, gives false.
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                              QStringLiteral("click"), QStringLiteral("1")})
           == 0;
}

void X11Desk::closeByWindowManager(const QWidget* window) const
{
    // An EWMH close request is a client message sent to the root, where the manager listens
    // through substructure redirect; the manager then closes the window just as its close box
    // would.
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = xcb_window_t(window->winId());
    e.type = atom("_NET_CLOSE_WINDOW");
    e.data.data32[0] = XCB_CURRENT_TIME;
    e.data.data32[1] = 2; // asked by a pager: the user's request
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    // xcb buffers requests and nothing here waits for a reply, so the flush is what actually sends
    // the message.
    xcb_flush(c_);
}

void X11Desk::shoot(const QString& name)
{
    // Without the variable, no picture is taken.
    const QString folder = qEnvironmentVariable("ZARNEL_TEST_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // grabWindow(0) captures the whole screen; the file name.png in the folder is replaced if it
    // already exists.
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace zarnel::test
