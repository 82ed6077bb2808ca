/*
 * Runs the criteria, criteria-grid and prefilter test objects one after another in one
 * QApplication, with the watchdog started at 240000, and exits 1 when any of them has a failure,
 * otherwise 0.
 */
#include "TestHome.h"
#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

QObject* makeCriteriaTest();
QObject* makeCriteriaGridTest();
QObject* makePrefilterTest();

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("plix"));
    zarnel::test::startWatchdog(240000);
    std::vector<std::unique_ptr<QObject>> tests;
    tests.emplace_back(makeCriteriaTest());
    tests.emplace_back(makeCriteriaGridTest());
    tests.emplace_back(makePrefilterTest());
    int failed = 0;
    for (auto& t : tests)
        failed += QTest::qExec(t.get(), argc, argv);
    return failed ? 1 : 0;
}
