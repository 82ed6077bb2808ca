/*
 * Runs every catalogue test object inside one QApplication under a 240 s watchdog, sums their
 * failure counts and exits with 1 if any check failed.
 */
#include "TestHome.h"
#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

QObject* makeRecordDialogTest();
QObject* makeSearchTest();
QObject* makeWindowsTest();
QObject* makePickerTest();
QObject* makeEditorTest();
QObject* makeRowGoneWindowsTest();

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("plix"));
    zarnel::test::startWatchdog(240000);
    std::vector<std::unique_ptr<QObject>> tests;
    tests.emplace_back(makeRecordDialogTest());
    tests.emplace_back(makeSearchTest());
    tests.emplace_back(makeWindowsTest());
    tests.emplace_back(makePickerTest());
    tests.emplace_back(makeEditorTest());
    tests.emplace_back(makeRowGoneWindowsTest());
    int failed = 0;
    // Each object is run even after an earlier one fails.
    for (auto& t : tests)
        failed += QTest::qExec(t.get(), argc, argv);
    return failed ? 1 : 0;
}
