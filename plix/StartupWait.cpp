/*
 * Reads the start-up pause from the environment, using the default when the value is unset, not a
 * number or outside 0 to 600000. The pause is waited out in a local event loop.
 */
#include "StartupWait.h"
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

namespace zarnel {

int startupWaitMs()
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("ZARNEL_STARTUP_WAIT_MS", &ok);
    return ok && v >= 0 && v <= 600000 ? v : kStartupWaitMs;
}

void waitProcessingEvents(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace zarnel
