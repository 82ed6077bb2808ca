// Runs the test classes of plixaval/ in one executable.
#include "TestHome.h"
#include <QApplication>

int runRastTests(int argc, char** argv);
int runViewerTests(int argc, char** argv);
int runGraphTests(int argc, char** argv);
int runViewerTruthTests(int argc, char** argv);
int runObservationLockTests(int argc, char** argv);
int runReadOnlyRoleTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // The QApplication must exist before any test creates a window.
    QApplication app(argc, argv);
    // The watchdog is started before the first test class runs.
    zarnel::test::startWatchdog(300000);
    zarnel::test::TestHome home;
    // qExec returns each class's failure count, so the exit code is the total over all six classes
    // and 0 only when every test passed.
    int failed = 0;
    failed += runRastTests(argc, argv);
    failed += runViewerTests(argc, argv);
    failed += runGraphTests(argc, argv);
    failed += runViewerTruthTests(argc, argv);
    failed += runObservationLockTests(argc, argv);
    failed += runReadOnlyRoleTests(argc, argv);
    return failed;
}
