// The capture subsystem's tests, one executable.
#include "TestHome.h"
#include <QCoreApplication>

int runMessageTests(int argc, char** argv);
int runHandlerTests(int argc, char** argv);
int runBlockTests(int argc, char** argv);
int runRobustnessTests(int argc, char** argv);
int runEndToEndTests(int argc, char** argv);
int runJournalTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Passes 300000 ms to the watchdog before any test group starts.
    zarnel::test::startWatchdog(300000);
    // The group results are OR-ed rather than short-circuited, so every group still runs after a
    // failure and any nonzero result makes the exit status nonzero.
    int status = 0;
    status |= runMessageTests(argc, argv);
    status |= runHandlerTests(argc, argv);
    status |= runBlockTests(argc, argv);
    status |= runRobustnessTests(argc, argv);
    status |= runEndToEndTests(argc, argv);
    status |= runJournalTests(argc, argv);
    return status;
}
