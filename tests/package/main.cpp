// The installed suite's rules that need no package: the data folder and
// the command line.
#include "TestHome.h"
#include <QCoreApplication>
#include <QTest>
#include <memory>

QObject* makeDataFolderTests();
QObject* makeCommandLineTests();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    zarnel::test::startWatchdog(600000);
    int failed = 0;
    for (auto make : {makeDataFolderTests, makeCommandLineTests}) {
        std::unique_ptr<QObject> t(make());
        failed += QTest::qExec(t.get(), argc, argv);
    }
    return failed;
}
