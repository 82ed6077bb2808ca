#pragma once
// The program entry of plixaval, shared by main() and the tests.
#include <QApplication>

namespace zarnel::viewer {

// The application with the platform's standard error report: an error of
// the tables that escapes a handler is shown in an error box and the program
// goes on; a post the user refused says nothing.
class ViewerApplication : public QApplication {
public:
    ViewerApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* e) override;
};

// Application title "Zarnel Viewer", the window with its tables, the message
// loop until the window closes. A store that cannot be opened is told and
// ends the program with 1.
int runViewer(QApplication& app);

} // namespace zarnel::viewer
