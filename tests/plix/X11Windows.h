#pragma once
// The X server's view of other processes' windows, for tests under Xvfb:
// which windows a process shows and how they stack, with or without a
// window manager.
#include <QByteArray>
#include <QList>

namespace zarnel::test {

// The top-level windows of process pid (by _NET_WM_PID) whose name starts
// with prefix: the window manager's client list, or the root's children
// when no window manager runs.
QList<quint32> windowsOf(qint64 pid, const QByteArray& prefix);

// The window manager's client windows from bottom to top
// (_NET_CLIENT_LIST_STACKING); empty without a window manager.
QList<quint32> stackingOrder();

// Whether a window manager runs (it names itself on the root window).
bool windowManagerRunning();

} // namespace zarnel::test
