/*
 * Runs the viewer profile test under a widget application, with a watchdog and a `TestHome` kept
 * alive for the whole run.
 */
#include "TestHome.h"
#include <QApplication>
#include <QTest>
#include <memory>

QObject* makeViewerProfileTest();

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zarnel::test::startWatchdog(300000);
    zarnel::test::TestHome home;
    std::unique_ptr<QObject> t(makeViewerProfileTest());
    return QTest::qExec(t.get(), argc, argv);
}
