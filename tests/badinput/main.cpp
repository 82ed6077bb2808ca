// The bad-input tests of one program: the shared table of bad stores, then
// the program's own.
#include "ProgramUnderTest.h"
#include "TestHome.h"
#include "common/Guard.h"
#include <QTest>
#include <memory>

QObject* makeBadStoreTests();

int main(int argc, char** argv)
{
    zarnel::GuardedApplication app(argc, argv);
    zarnel::test::startWatchdog(550000);
    qputenv("ZARNEL_STARTUP_WAIT_MS", "0");
    qputenv("ZARNEL_SHM_SUFFIX", "-bad" + QByteArray::number(QCoreApplication::applicationPid()));
    QList<QObject*> tests{makeBadStoreTests()};
    tests += zarnel::test::programSpecificTests();
    int status = 0;
    for (QObject* t : tests) {
        status |= QTest::qExec(t, argc, argv);
        delete t;
    }
    return status;
}
