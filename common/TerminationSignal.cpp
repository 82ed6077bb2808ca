#include "TerminationSignal.h"
#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zarnel {

namespace {

// The self-pipe: the only state the signal handler touches.
int pipeFds[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGHUP};

extern "C" void onTerminationSignal(int sig)
{
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    // A full pipe already holds a request; nothing more to say.
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &b, 1);
    errno = saved;
}

} // namespace

TerminationSignal::TerminationSignal(std::function<bool()> closeWindow, QObject* parent)
    : QObject(parent), closeWindow_(std::move(closeWindow))
{
    if (pipeFds[0] >= 0 || ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("termination signals are not handled");
        return;
    }
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignal::readSignal);
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    retry_->setInterval(100);
    connect(retry_, &QTimer::timeout, this, &TerminationSignal::tryClose);

    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &sa, nullptr);
}

TerminationSignal::~TerminationSignal()
{
    if (!notifier_)
        return;
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals)
        ::sigaction(s, &sa, nullptr);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void TerminationSignal::setAbandon(std::function<void()> abandon, std::function<void()> end)
{
    abandon_ = std::move(abandon);
    end_ = std::move(end);
}

bool TerminationSignal::safeMoment()
{
    // A program without widgets (a headless mode) has no modal window to wait for.
    const bool widgets = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    return !(widgets && QApplication::activeModalWidget()) && QThread::currentThread()->loopLevel() <= 1;
}

void TerminationSignal::readSignal()
{
    unsigned char buf[16];
    int last = 0;
    ssize_t n;
    while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
        last = buf[n - 1];
    if (last == 0)
        return;
    const bool first = !received_;
    received_ = true;
    if (first)
        sinceSignal_.start();
    emit signalReceived(last);
    if (first)
        tryClose();
}

void TerminationSignal::tryClose()
{
    if (done_)
        return;
    // A window that refuses for now is asked again, for a moment.
    if (safeMoment() && closeWindow_ && closeWindow_()) {
        done_ = true;
        return;
    }
    if (abandon_ && sinceSignal_.isValid() && sinceSignal_.elapsed() >= kGraceMs) {
        abandonNow();
        return;
    }
    retry_->start();
}

void TerminationSignal::abandonNow()
{
    done_ = true;
    retry_->stop();
    // Nothing below this call may run again: the handler that opened the
    // dialog would go on with the user's half-made change.
    abandon_();
    if (end_) {
        end_();
        return;
    }
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace zarnel
