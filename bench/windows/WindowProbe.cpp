/*
 * Serves a benchmark child process: it reads memory figures from /proc and watches paint events
 * through the filter to report one target window's first paint. It prints results as flushed
 * stdout lines and sets scripted dialogs that answer No.
 */
#include "WindowProbe.h"
#include "common/ScriptedDialogs.h"
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace zarnel::bench {

// VmHWM is given in kB, so "VmHWM: 204800 kB" gives 200 MB; an unreadable file or missing line
// gives 0.
double peakResidentMb()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

WindowProbe::WindowProbe(std::function<bool(QWidget*)> isTarget, std::function<void(QWidget*)> shown)
    : isTarget_(std::move(isTarget)), shown_(std::move(shown))
{
}

bool WindowProbe::eventFilter(QObject* watched, QEvent* event)
{
    // seen_ is set before the deferred call runs, so each probe reports at most once.
    if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
        QWidget* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && isTarget_(w)) {
            seen_ = true;
            // The window's children paint in the same pass: report once the
            // pass is over.
            QTimer::singleShot(0, w, [this, p = QPointer<QWidget>(w)] {
                if (p)
                    shown_(p);
            });
        }
    }
    // Never consumes the event; painting goes on as usual.
    return false;
}

void report(const char* name, double value)
{
    std::printf("%s %.3f\n", name, value);
    std::fflush(stdout);
}

void answerEverythingNo()
{
    // Lives as long as the process: the dialogs seam points at it.
    static std::unique_ptr<ScriptedDialogs> d;
    // A second call replaces, and so destroys, the earlier instance.
    d = std::make_unique<ScriptedDialogs>();
    d->fallback = [](const DialogCall&) { return QVariant(int(No)); };
}

} // namespace zarnel::bench
