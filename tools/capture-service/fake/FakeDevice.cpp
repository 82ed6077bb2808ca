/*
 * Stands in for a serial device on a pseudo-terminal: the master side is read and written here,
 * and a symbolic link at the given path points to the slave. Bytes from the host are recorded,
 * signalled with hostSent and passed to answer() unless muted; FakeTimer replies to the timer's
 * commands and FakeController to the controller's lines. comeBack() drops and reopens the
 * terminal, giving a new slave path behind the same link.
 */
#include "FakeDevice.h"
#include "device/TimerFrames.h"
#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace zarnel::service {

FakeDevice::FakeDevice(const QString& link, QObject* parent) : QObject(parent), link_(link)
{
    openTerminal();
}

FakeDevice::~FakeDevice()
{
    hangUp();
    QFile::remove(link_);
}

bool FakeDevice::openTerminal()
{
    char name[256] = {};
    // Raw mode, so the line discipline neither echoes nor rewrites bytes.
    struct termios raw {};
    ::cfmakeraw(&raw);
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        error_ = QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        master_ = slave_ = -1;
        return false;
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    terminal_ = QString::fromLocal8Bit(name);
    // Replaced in one step, so the host never sees the path missing.
    const QString temp = link_ + QStringLiteral(".new");
    QFile::remove(temp);
    if (::symlink(name, temp.toLocal8Bit().constData()) != 0
        || ::rename(temp.toLocal8Bit().constData(), link_.toLocal8Bit().constData()) != 0) {
        error_ = QStringLiteral("symlink %1: %2").arg(link_, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &FakeDevice::readHost);
    return true;
}

void FakeDevice::readHost()
{
    char buf[512];
    QByteArray got;
    // The master is non-blocking, so the loop drains all waiting bytes and stops once read returns
    // nothing or fails.
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, n);
            continue;
        }
        break;
    }
    if (got.isEmpty())
        return;
    received_ += got;
    emit hostSent(got);
    if (!mute_)
        answer(got);
}

void FakeDevice::write(const QByteArray& bytes)
{
    if (master_ < 0)
        return;
    qsizetype done = 0;
    // Retries on EAGAIN and EINTR until all bytes are out; any other error returns with the rest
    // unwritten.
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

void FakeDevice::hangUp()
{
    delete notifier_;
    notifier_ = nullptr;
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    master_ = slave_ = -1;
}

bool FakeDevice::comeBack()
{
    hangUp();
    received_.clear();
    // After hangUp and pluggedIn, openTerminal gets a fresh pty and points the link at it.
    pluggedIn();
    return openTerminal();
}

void FakeTimer::frame(bool c, quint32 ticks)
{
    cut = c;
    write(TimerFrames::frame(c, ticks));
}

void FakeTimer::edgeAfter(bool c, qint64 micros)
{
    // 8 µs per tick, truncated and capped at the saturated count: 10 005 µs gives 1250 ticks, and
    // 200 s gives 0xFFFFFF.
    frame(c, quint32(qMin<qint64>(micros / 8, kTimerSaturated)));
}

void FakeTimer::answer(const QByteArray& bytes)
{
    pending_ += bytes;
    while (!pending_.isEmpty()) {
        const char c = pending_.at(0);
        if (c == 'b') {
            // A 'b' waits for its value byte, which sets debounceTens, the value the 'a' command
            // reports.
            if (pending_.size() < 2)
                return;
            debounceTens = uchar(pending_.at(1));
            pending_.remove(0, 2);
            continue;
        }
        pending_.remove(0, 1);
        // 'J' and 'E' are echoed while 'V' and 'a' are not, matching what TimerFrames expects.
        switch (c) {
        case 'J': write("J"); break;
        case 'V': write(version.left(3)); break;
        case 'E': write(QByteArray("E") + char(cut ? 1 : 0)); break;
        case 'a': write(QByteArray(1, char(debounceTens))); break;
        default: break;
        }
    }
}

void FakeController::event(int terminal, qint64 ms, bool cut)
{
    // Sends "terminal;ms;state": event(3, 1500, true) writes "3;1500;1\r\n".
    write(QByteArray::number(terminal) + ';' + QByteArray::number(ms) + ';' + (cut ? "1" : "0") + "\r\n");
}

void FakeController::restart()
{
    write("Wifi-Controller-" + version + "\r\n");
}

void FakeController::answer(const QByteArray& bytes)
{
    if (!started_) {
        // The board starts as its port opens.
        started_ = true;
        restart();
    }
    line_ += bytes;
    qsizetype end;
    while ((end = line_.indexOf('\n')) >= 0) {
        const QByteArray line = line_.left(end).trimmed();
        line_.remove(0, end + 1);
        for (const QByteArray& item : line.split(';')) {
            if (item == "local:discover") {
                QByteArray t = "terminals:";
                // Each terminal is followed by ';', so terminals 1 and 2 give "terminals:1;2;".
                for (int n : terminals)
                    t += QByteArray::number(n) + ';';
                write(t + "\r\n");
            } else if (item == "local:reset_time") {
                ++resets;
            }
        }
    }
}

} // namespace zarnel::service
