/*
 * Finds a timing device on a serial port and keeps the connection. open() records a port, or the
 * automatic choice, and the device kinds to try. Each round then builds a list of port-and-kind
 * attempts and starts one driver at a time. The driver's answer, its silence or a port failure
 * comes back by signal and either moves on to the next attempt or connects. When a round runs out,
 * the reasons are shown and a one-second single-shot timer starts a new round. A connected link
 * that drops goes to Lost and retries the same way. Only one driver object exists at a time, and
 * its events are passed on only while connected.
 */
#include "DeviceLink.h"
#include "ControllerDriver.h"
#include "TimerDriver.h"
#include <QDir>
#include <QFileInfo>
#include <glob.h>

namespace zarnel::service {

DeviceLink::DeviceLink(QObject* parent) : QObject(parent)
{
    retry_.setSingleShot(true);
    retry_.setInterval(1000);
    connect(&retry_, &QTimer::timeout, this, &DeviceLink::startRound);
}

DeviceLink::~DeviceLink() { close(); }

QString DeviceLink::kindName(DeviceKind kind)
{
    return kind == DeviceKind::Timer ? QStringLiteral("cronômetro aberto") : QStringLiteral("controlador sem fio");
}

QStringList DeviceLink::candidatePorts()
{
    // Patterns are separated by colons, and empty entries are skipped; without the variable, USB
    // serial and ACM devices are searched.
    QStringList patterns = qEnvironmentVariable("ZARNEL_SERIAL_PORTS").split(u':', Qt::SkipEmptyParts);
    if (patterns.isEmpty())
        patterns = {QStringLiteral("/dev/ttyUSB*"), QStringLiteral("/dev/ttyACM*")};
    QStringList ports;
    for (const QString& pattern : patterns) {
        glob_t g{};
        // A pattern with no match returns non-zero and adds nothing; globfree runs in every case.
        if (::glob(pattern.toLocal8Bit().constData(), 0, nullptr, &g) == 0)
            for (size_t i = 0; i < g.gl_pathc; ++i)
                ports << QString::fromLocal8Bit(g.gl_pathv[i]);
        ::globfree(&g);
    }
    return ports;
}

void DeviceLink::open(const QString& port, const QList<DeviceKind>& kinds)
{
    close();
    port_ = port;
    kinds_ = kinds;
    // close() left the state Closed, so it must be Searching before startRound will proceed.
    state_ = State::Searching;
    setStatus(port == kAutoPort ? QStringLiteral("Procurando o dispositivo nas portas seriais...")
                                : QStringLiteral("Procurando o dispositivo em %1...").arg(port));
    startRound();
}

void DeviceLink::close()
{
    retry_.stop();
    attempts_.clear();
    if (driver_)
        driver_->stop();
    state_ = State::Closed;
}

QString DeviceLink::connectedPort() const
{
    return state_ == State::Connected && driver_ ? driver_->portPath() : QString();
}

void DeviceLink::setStatus(const QString& text)
{
    if (text == status_)
        return;
    status_ = text;
    emit statusChanged(text);
}

DeviceDriver* DeviceLink::driverFor(DeviceKind kind)
{
    // The driver is reused when the kind matches. Otherwise the old one is destroyed on
    // reassignment, which also drops its connections.
    if (driver_ && driver_->kind() == kind)
        return driver_.get();
    if (kind == DeviceKind::Timer)
        driver_ = std::make_unique<TimerDriver>();
    else
        driver_ = std::make_unique<ControllerDriver>();
    DeviceDriver* d = driver_.get();
    connect(d, &DeviceDriver::deviceIdentified, this, &DeviceLink::identified);
    // The silent driver is stopped before its failure is recorded and the next attempt is queued.
    connect(d, &DeviceDriver::noAnswer, this, [this, d] {
        d->stop();
        failedAttempt(QStringLiteral("%1 não respondeu em %2").arg(kindName(d->kind()), d->portPath()));
    });
    connect(d, &DeviceDriver::linkLost, this, &DeviceLink::dropped);
    // Events that arrive while searching or while the link is lost are dropped.
    connect(d, &DeviceDriver::event, this, [this](const DeviceEvent& e) {
        if (state_ == State::Connected)
            emit event(e);
    });
    connect(d, &DeviceDriver::notice, this, &DeviceLink::notice);
    return d;
}

void DeviceLink::startRound()
{
    // The retry timer also calls this, so a close or a connection in the meantime makes the call
    // do nothing.
    if (state_ == State::Closed || state_ == State::Connected)
        return;
    attempts_.clear();
    failures_.clear();
    QStringList ports = port_ == kAutoPort ? candidatePorts() : QStringList{port_};
    // The port that worked before is tried first.
    if (ports.removeOne(lastPort_))
        ports.prepend(lastPort_);
    // Ports form the outer loop and kinds the inner one: ports A and B with both kinds give
    // A/Timer, A/Controller, B/Timer, B/Controller.
    for (const QString& p : ports)
        for (DeviceKind k : kinds_)
            attempts_.append({p, k});
    // With no attempts, tryNext skips its loop and shows this reason at once.
    if (attempts_.isEmpty())
        failures_ << QStringLiteral("nenhuma porta serial encontrada");
    tryNext();
}

void DeviceLink::tryNext()
{
    while (!attempts_.isEmpty()) {
        const auto [port, kind] = attempts_.takeFirst();
        DeviceDriver* d = driverFor(kind);
        d->setAnswerTimeout(answerTimeoutMs_);
        QString error;
        if (d->start(port, &error))
            return; // the answer, or its absence, comes back by signal
        failures_ << error;
    }
    // Every attempt of this round failed: say why (while searching; a lost
    // link keeps saying it is lost) and try again in a moment.
    if (state_ == State::Searching)
        setStatus(failures_.join(QStringLiteral("; ")));
    retry_.start();
}

void DeviceLink::failedAttempt(const QString& why)
{
    failures_ << why;
    // Not from inside the driver's own signal.
    QMetaObject::invokeMethod(this, &DeviceLink::tryNext, Qt::QueuedConnection);
}

void DeviceLink::identified(const QString& version)
{
    // Attempts not yet tried in this round are discarded.
    attempts_.clear();
    state_ = State::Connected;
    lastPort_ = driver_->portPath();
    setStatus(QStringLiteral("Conectado: %1 %2 em %3").arg(kindName(driver_->kind()), version, lastPort_));
    emit connected(driver_->kind(), version, lastPort_);
}

void DeviceLink::dropped(const QString& reason)
{
    // A port failure during detection counts as one more failed attempt, not as a lost link.
    if (state_ != State::Connected) {
        failedAttempt(QStringLiteral("%1: %2").arg(driver_ ? driver_->portPath() : port_, reason));
        return;
    }
    state_ = State::Lost;
    const QString text = QStringLiteral("O dispositivo foi desconectado... Aguardando a porta %1 voltar.").arg(lastPort_);
    setStatus(text);
    emit lost(text);
    // In Lost, startRound goes ahead, and the port that worked before is tried first.
    retry_.start();
}

} // namespace zarnel::service
