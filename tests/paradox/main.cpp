/*
 * Runs the three paradox test objects in turn under one QCoreApplication and returns the sum of
 * their QTest::qExec results, so any failure gives a non-zero exit status.
 */
#include "TestHome.h"
#include <QCoreApplication>
#include <QTest>
#include <memory>
#include <vector>

QObject* makeImportTest();
QObject* makeRoundTripTest();
QObject* makeToolTest();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    zarnel::test::startWatchdog(600000);
    std::vector<std::unique_ptr<QObject>> tests;
    tests.emplace_back(makeImportTest());
    tests.emplace_back(makeRoundTripTest());
    tests.emplace_back(makeToolTest());
    int failed = 0;
    for (auto& t : tests)
        failed += QTest::qExec(t.get(), argc, argv);
    return failed;
}
