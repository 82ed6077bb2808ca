// The tests of plix's main window and of capture control, one executable.
#include "TestHome.h"
#include <QApplication>

int runStartupTests(int argc, char** argv);
int runPollTests(int argc, char** argv);
int runCaptureControlTests(int argc, char** argv);
int runCloseTests(int argc, char** argv);
int runWindowTests(int argc, char** argv);
int runResumeTests(int argc, char** argv);
int runBehindModalTests(int argc, char** argv);
int runMenuWindowsTests(int argc, char** argv);
int runTableImportTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // One QApplication serves every suite, because Qt allows only one per process.
    QApplication app(argc, argv);
    // The watchdog is given 300000 ms, five minutes, for the whole run.
    zarnel::test::startWatchdog(300000);
    int status = 0;
    // Every suite runs even if an earlier one failed. OR-ing the results makes the exit code
    // nonzero when any suite fails, though the combined value no longer counts the failures.
    status |= runStartupTests(argc, argv);
    status |= runPollTests(argc, argv);
    status |= runCaptureControlTests(argc, argv);
    status |= runCloseTests(argc, argv);
    status |= runWindowTests(argc, argv);
    status |= runResumeTests(argc, argv);
    status |= runBehindModalTests(argc, argv);
    status |= runMenuWindowsTests(argc, argv);
    status |= runTableImportTests(argc, argv);
    return status;
}
