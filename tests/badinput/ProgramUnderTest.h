#pragma once
// The program whose real start a bad-input test executable drives: each of
// plix, print and plixaval links this test with its own definition.
#include <QList>
#include <QString>

class QObject;
class QWidget;

class QApplication;

namespace zarnel::test {

// Runs the program's entry (the same function its main() calls) in this
// process: the window, its tables, the message loop until it closes.
int runProgramUnderTest(QApplication& app);
QString programUnderTestName();
// What a user does in the program's open main window with the store in
// folder: every window and output that shows the stored texts (the error
// boxes go to the test's scripted dialogs).
void exerciseProgram(QWidget* mainWindow, const QString& folder);
// The tests of this program's own outputs and inputs, beside the shared
// table of bad stores.
QList<QObject*> programSpecificTests();

} // namespace zarnel::test
