/*
 * Runs the canvas, window and live-graph test classes in turn under one QApplication and returns
 * the sum of their failure counts as the exit code.
 */
#include "ChartTests.h"
#include "TestHome.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("plix"));
    zarnel::test::startWatchdog(120000);
    zarnel::test::TestHome home;
    int failed = 0;
    failed += zarnel::test::runCanvasTests(argc, argv);
    failed += zarnel::test::runWindowTests(argc, argv);
    failed += zarnel::test::runLiveGraphTests(argc, argv);
    return failed;
}
