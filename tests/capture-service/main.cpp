// The capture service's tests, one executable: the devices' streams, the
// run engine, the service on fake devices, the headless executable, the
// operator's window.
#include "TestHome.h"
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

int runProtocolTests(int argc, char** argv);
int runEngineTests(int argc, char** argv);
int runDeviceTests(int argc, char** argv);
int runHeadlessTests(int argc, char** argv);
int runWindowTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zarnel::test::startWatchdog(300000);
    // Settings the in-process service writes stay out of the user's.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    int status = 0;
    status |= runProtocolTests(argc, argv);
    status |= runEngineTests(argc, argv);
    status |= runDeviceTests(argc, argv);
    status |= runHeadlessTests(argc, argv);
    status |= runWindowTests(argc, argv);
    return status;
}
