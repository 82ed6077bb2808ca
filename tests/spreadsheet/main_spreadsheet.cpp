/*
 * Runs the split-editing, sheet-actions, comparison, spreadsheet and sheet-truth test objects in
 * one QApplication, with the watchdog started at 300000, and exits 1 if any object reports a
 * failure.
 */
#include "TestHome.h"
#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

QObject* makeSplitEditingTest();
QObject* makeSheetActionsTest();
QObject* makeComparisonTest();
QObject* makeSpreadsheetTest();
QObject* makeSheetTruthTest();

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("plix"));
    zarnel::test::startWatchdog(300000);
    // The vector is declared after app, so the test objects are destroyed before the QApplication.
    std::vector<std::unique_ptr<QObject>> tests;
    tests.emplace_back(makeSplitEditingTest());
    tests.emplace_back(makeSheetActionsTest());
    tests.emplace_back(makeComparisonTest());
    tests.emplace_back(makeSpreadsheetTest());
    tests.emplace_back(makeSheetTruthTest());
    int failed = 0;
    for (auto& t : tests)
        failed += QTest::qExec(t.get(), argc, argv);
    return failed ? 1 : 0;
}
