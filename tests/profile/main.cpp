/*
 * Runs the model and tool test objects one after another under a watchdog. The exit code is the
 * total number of failures across both.
 */
#include "TestHome.h"
#include <QCoreApplication>
#include <QTest>
#include <memory>
#include <vector>

QObject* makeModelTest();
QObject* makeToolTest();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    zarnel::test::startWatchdog(300000);
    std::vector<std::unique_ptr<QObject>> tests;
    tests.emplace_back(makeModelTest());
    tests.emplace_back(makeToolTest());
    int failed = 0;
    for (auto& t : tests)
        failed += QTest::qExec(t.get(), argc, argv);
    return failed;
}
