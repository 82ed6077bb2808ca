#pragma once
// The windowed service: creates the capture block (plix finds the service
// running from then on), opens the operator's window, and removes the
// block when the window closes or SIGTERM arrives.
class QApplication;

namespace zarnel::service {

int runOperatorWindow(QApplication& app);

} // namespace zarnel::service
