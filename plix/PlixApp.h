#pragma once
// The program entry of plix, shared by main() and the end-to-end test.
class QApplication;

namespace zarnel {

// Sets the application title, creates the main window with its tables,
// runs the start-up and the message loop. A store that cannot be opened is
// told to the user and ends the program with 1.
int runPlix(QApplication& app);

// Fonts and style common to the suite's windows.
void setUpApplicationLook(QApplication& app);

} // namespace zarnel
