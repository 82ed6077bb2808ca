#pragma once
// The X server's view of other processes' windows, for tests under Xvfb:
// which windows a process shows, with or without a window manager (X11Desk
// has the manager's stacking).
#include <QByteArray>
#include <QList>

namespace zarnel::test {

// The top-level windows of process pid (by _NET_WM_PID) whose name starts
// with prefix: the window manager's client list, or the root's children
// when no window manager runs.
QList<quint32> windowsOf(qint64 pid, const QByteArray& prefix);

} // namespace zarnel::test
