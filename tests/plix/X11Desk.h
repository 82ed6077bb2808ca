#pragma once
// The desktop as the X server and its window manager have it: a window
// manager (openbox) started for the tests, the stacking order the manager
// publishes, where a window's frame really is, a real pointer click and a
// close asked through the manager, and a picture of the whole screen.
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>

struct xcb_connection_t;
class QWidget;

namespace zarnel::test {

class X11Desk {
public:
    X11Desk();
    ~X11Desk();
    X11Desk(const X11Desk&) = delete;
    X11Desk& operator=(const X11Desk&) = delete;

    bool connected() const { return c_ != nullptr; }
    // Starts openbox on this display and waits until it manages windows;
    // false (with the reason) when it cannot.
    bool startWindowManager(QString* why);
    bool windowManagerRunning() const;

    // Client windows from the bottom to the top, as the manager stacks them.
    QList<quint32> stacking() const;
    // Whether the window is stacked above every visible one of others.
    bool above(const QWidget* window, const QList<QWidget*>& others) const;
    // Whether the manager keeps the window in the stay-on-top layer.
    bool inStayOnTopLayer(const QWidget* window) const;
    // The outer rectangle of the window's frame on the screen.
    QRect frame(const QWidget* window) const;

    // A click of the real pointer (through the X server, as a user's).
    static bool click(const QPoint& global);
    // Asks the window manager to close the window (its close box does this).
    void closeByWindowManager(const QWidget* window) const;
    // Saves the whole screen into the folder named by ZARNEL_TEST_SHOTS, if set.
    static void shoot(const QString& name);

private:
    quint32 atom(const char* name) const;
    xcb_connection_t* c_ = nullptr;
    quint32 root_ = 0;
    QProcess wm_;
};

} // namespace zarnel::test
