#pragma once
// The window named on plix's command line: a decimal window handle that
// plix asks to close when it ends.
#include <QStringList>
#include <optional>

namespace zarnel {

// The first argument after the program name as a window handle; none when
// it is missing or not a decimal number in the range of X11 window ids.
std::optional<quint32> windowHandleArgument(const QStringList& arguments);

// Asks the X11 window to close as its close box would (a WM_DELETE_WINDOW
// client message). False when there is no X display, no such window, or
// the request could not be sent.
bool requestWindowClose(quint32 window);

} // namespace zarnel
