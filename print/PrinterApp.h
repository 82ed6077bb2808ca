#pragma once
// The program entry of print, shared by main() and the tests.
class QApplication;

namespace zarnel {

// Application title "Zarnel Printer", the data module and the main window,
// the message loop until the window closes. A store that cannot be opened is
// told to the user and ends the program with 1.
int runPrinter(QApplication& app);

} // namespace zarnel
