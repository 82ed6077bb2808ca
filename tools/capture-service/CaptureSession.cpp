/*
 * Ties a device link, a run engine and a test sender into one capture. Device events reach the
 * engine together with the elapsed wall time, and the engine answers through the RunListener
 * methods as a run starts, a gate fires, and the run ends or fails. A run start takes a test
 * number and writes the test header through the sender. Each gate adds a record, and the end or a
 * failure closes or discards the test. Every write is flushed at once or retried by a 20 ms timer,
 * and current_ is 0 outside a numbered test, so gate and end callbacks are ignored then.
 */
#include "CaptureSession.h"
#include "ServiceBlock.h"
#include <QDate>

namespace zarnel::service {

CaptureSession::CaptureSession(ServiceBlock& block, TestNumbering& numbering, QObject* parent)
    : QObject(parent), engine_(*this), sender_(block), numbering_(numbering)
{
    // wall_ is started once and every engine call gets its elapsed milliseconds, so all engine
    // times share this one origin.
    wall_.start();
    timeoutCheck_.setInterval(200);
    connect(&timeoutCheck_, &QTimer::timeout, this, [this] {
        // The 200 ms timer only polls for a run timeout; it stops itself once the engine leaves
        // Running, and runStarted starts it again.
        engine_.checkTimeout(wall_.elapsed());
        if (engine_.phase() != RunEngine::Phase::Running)
            timeoutCheck_.stop();
    });
    flushTimer_.setInterval(20);
    connect(&flushTimer_, &QTimer::timeout, this, [this] {
        // Retries stop as soon as flush() reports true.
        if (sender_.flush())
            flushTimer_.stop();
    });
    connect(&link_, &DeviceLink::event, this, &CaptureSession::onDeviceEvent);
    connect(&link_, &DeviceLink::connected, this, [this](DeviceKind kind) {
        // A reconnect to the same kind changes nothing; a new kind ends any run as a lost link and
        // reapplies the rules, so sharedInput follows the new kind.
        if (kind == kind_)
            return;
        engine_.linkLost();
        kind_ = kind;
        setRules(engine_.rules());
        emit deviceKindChanged(kind);
        emit phaseChanged();
    });
    connect(&link_, &DeviceLink::lost, this, [this] {
        engine_.linkLost();
        emit phaseChanged();
    });
}

CaptureSession::~CaptureSession() = default;

void CaptureSession::connectDevice(const QString& port, const QList<DeviceKind>& kinds)
{
    engine_.linkLost();
    // With a single kind the kind is known before the device answers, so the rules are set for it
    // now; with several, the connected handler decides once a device answers.
    if (kinds.size() == 1 && kinds.first() != kind_) {
        kind_ = kinds.first();
        setRules(engine_.rules());
        emit deviceKindChanged(kind_);
    }
    link_.open(port, kinds);
}

void CaptureSession::disconnectDevice()
{
    engine_.linkLost();
    link_.close();
    emit phaseChanged();
}

void CaptureSession::setRules(const RunRules& rules)
{
    RunRules r = rules;
    // The caller's sharedInput is always overridden: only the Timer kind has a shared input.
    r.sharedInput = kind_ == DeviceKind::Timer;
    engine_.setRules(r);
}

int CaptureSession::protocolByte(int protocol, DeviceKind kind)
{
    // Protocol 5 is sent as 133 by Controller and as 5 by Timer.
    return kind == DeviceKind::Controller ? protocol + 128 : protocol;
}

QString CaptureSession::setupProblem(const TestChoice& c, const RunRules& rules, DeviceKind kind)
{
    if (kind == DeviceKind::Timer && (c.protocol < 0 || c.protocol > 128))
        return QStringLiteral("O protocolo deve estar entre 0 e 128.");
    // Controller stops at 127, so protocol plus 128 is at most 255.
    if (kind == DeviceKind::Controller && (c.protocol < 0 || c.protocol > 127))
        return QStringLiteral("Por telemetria o protocolo deve estar entre 0 e 127 (o número mais 128 vai na mensagem).");
    if (c.group < 0 || c.group > 255)
        return QStringLiteral("O grupo %1 não cabe na mensagem de captura (0 a 255).").arg(c.group);
    if (c.athlete < 0 || c.athlete > 65535)
        return QStringLiteral("O avaliado %1 não cabe na mensagem de captura (0 a 65535).").arg(c.athlete);
    if (const QString p = rules.layout.problem(kind == DeviceKind::Controller); !p.isEmpty())
        return QStringLiteral("Arranjo das fotocélulas inválido: %1.").arg(p);
    if (rules.minGapMs < 0 || rules.minGapMs > 10000)
        return QStringLiteral("O intervalo mínimo deve estar entre 0 e 10000 ms.");
    // 1000 to 134000 ms matches the headless --timeout-s range of 1 to 134.
    if (rules.timeoutMs < 1000 || rules.timeoutMs > 134000)
        return QStringLiteral("O tempo limite de uma corrida deve estar entre 1 e 134 s.");
    return {};
}

QString CaptureSession::setupProblem() const { return setupProblem(choice_, engine_.rules(), kind_); }

bool CaptureSession::arm()
{
    if (engine_.phase() == RunEngine::Phase::Running)
        return false;
    if (const QString p = setupProblem(); !p.isEmpty()) {
        emit refused(p);
        return false;
    }
    engine_.arm();
    emit phaseChanged();
    return true;
}

void CaptureSession::discard()
{
    engine_.cancel();
    emit phaseChanged();
}

void CaptureSession::shutDown()
{
    engine_.setAutoArm(false);
    engine_.abort(QStringLiteral("o serviço de captura foi encerrado durante a corrida"));
    sender_.flush();
}

void CaptureSession::onDeviceEvent(const DeviceEvent& e)
{
    emit deviceEvent(e);
    engine_.onEvent(e, wall_.elapsed());
}

void CaptureSession::flushLater()
{
    if (!sender_.flush() && !flushTimer_.isActive())
        flushTimer_.start();
}

void CaptureSession::runStarted()
{
    QString warn;
    // The number is taken when a run starts, not at arming, so an armed run that never starts uses
    // none.
    const std::optional<int> number = numbering_.take(&warn);
    if (!warn.isEmpty())
        emit warning(warn);
    if (!number) {
        // Auto-arm goes off before the cancel, and current_ stays 0, so gate and end callbacks for
        // this run are ignored.
        current_ = 0;
        engine_.setAutoArm(false);
        engine_.cancel();
        emit refused(QStringLiteral("Os números de teste chegaram a %1, o maior que a mensagem de captura leva.")
                         .arg(TestNumbering::kLargest));
        return;
    }
    current_ = *number;
    gates_.clear();
    const QDate today = QDate::currentDate();
    TestHeader h;
    h.testNumber = current_;
    h.protocol = protocolByte(choice_.protocol, kind_);
    h.day = today.day();
    h.month = today.month();
    // Two-digit year: 2024 is sent as 24.
    h.year = today.year() - 2000;
    h.group = choice_.group;
    // runningRules is used rather than rules(), since setRules takes effect only at the next
    // arming.
    h.intervalsPerRun = engine_.runningRules().layout.intervals();
    h.athlete = choice_.athlete;
    sender_.begin(h);
    flushLater();
    timeoutCheck_.start();
    emit testStarted(current_);
    emit phaseChanged();
}

void CaptureSession::gateFired(const GateTime& t)
{
    // Gates of a run that got no test number are dropped.
    if (!current_)
        return;
    gates_.append(t);
    sender_.record(t.gate, t.metres, t.splitMs);
    flushLater();
    emit gateTimed(current_, t);
}

void CaptureSession::runFinished()
{
    // The timeout poll stops even when no test was numbered, since the run is over either way.
    timeoutCheck_.stop();
    if (!current_)
        return;
    sender_.end();
    flushLater();
    ++sent_;
    // The number is copied before current_ is cleared, so testSent listeners already see
    // currentTest() as 0.
    const int number = current_;
    current_ = 0;
    emit testSent(number, gates_);
    emit phaseChanged();
}

void CaptureSession::runFailed(const RunFailure& f)
{
    timeoutCheck_.stop();
    const int number = current_;
    current_ = 0;
    if (!number) {
        emit phaseChanged();
        return;
    }
    sender_.discard();
    flushLater();
    // A cancel reports -1 as the missing gate; other failures pass the gate the engine names.
    emit testDiscarded(number, f.text, f.reason == RunFailure::Cancelled ? -1 : f.gate);
    emit phaseChanged();
}

void CaptureSession::ignored(const QString& why) { emit eventIgnored(why); }

} // namespace zarnel::service
