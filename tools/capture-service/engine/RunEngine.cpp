/*
 * Runs each test through Idle, Armed and Running: arm() copies the rules into running_, and
 * onEvent starts a run on a start edge at gate 0 and passes gates in order. A run ends with
 * runFinished at the last gate or through fail(), both via afterRun, which re-arms when auto-arm
 * is on.
 */
#include "RunEngine.h"

namespace zarnel::service {

qint64 roundToMs(qint64 micros)
{
    // Rounds halves away from zero: 1500 µs gives 2 ms, -1500 gives -2, and 1499 gives 1.
    return micros >= 0 ? (micros + 500) / 1000 : -((-micros + 500) / 1000);
}

void RunEngine::arm()
{
    if (phase_ == Phase::Running)
        return;
    running_ = rules_;
    phase_ = Phase::Armed;
}

void RunEngine::cancel()
{
    if (phase_ == Phase::Running) {
        // Auto-arm is held off during fail() so a cancelled run leaves the engine idle, then
        // restored for later runs.
        const bool again = autoArm_;
        autoArm_ = false;
        fail(RunFailure::Cancelled, QStringLiteral("descartado pelo operador"));
        autoArm_ = again;
        return;
    }
    phase_ = Phase::Idle;
}

void RunEngine::linkLost()
{
    if (phase_ == Phase::Running)
        fail(RunFailure::LinkLost, QStringLiteral("o dispositivo foi desconectado durante a corrida"));
}

void RunEngine::abort(const QString& why)
{
    if (phase_ == Phase::Running)
        fail(RunFailure::LinkLost, why);
}

QString RunEngine::missingText(int gate) const
{
    return QStringLiteral("a %1 não disparou").arg(gateName(running_.layout, gate));
}

QString RunEngine::timeoutText(int gate) const
{
    return QStringLiteral("tempo esgotado (%1 s): a %2 não disparou")
        .arg(running_.timeoutMs / 1000)
        .arg(gateName(running_.layout, gate));
}

void RunEngine::onEvent(const DeviceEvent& e, qint64 wallMs)
{
    if (phase_ == Phase::Running) {
        const qint64 sinceStart = e.micros - startMicros_;
        if (e.continuity == DeviceEvent::Continuity::Overflowed
            || (e.continuity == DeviceEvent::Continuity::Exact && sinceStart > qint64(running_.timeoutMs) * 1000))
            fail(RunFailure::Timeout, timeoutText(gate_ + 1));
        else if (e.continuity == DeviceEvent::Continuity::Lost)
            fail(RunFailure::ClockLost, QStringLiteral("o relógio do dispositivo se perdeu (quadro inválido ou "
                                                       "reinício): os tempos desta corrida não são confiáveis"));
        else {
            runningEvent(e);
            return;
        }
        // The event that ended the run may begin the next one.
    }
    if (phase_ != Phase::Armed)
        return;
    const bool sharedInput = running_.sharedInput;
    // Exact events before quietUntilMicros_ are the tail of the last run's final passage; the
    // first event let through clears the window.
    if (sharedInput && e.continuity == DeviceEvent::Continuity::Exact && e.micros < quietUntilMicros_)
        return;
    quietUntilMicros_ = -1;
    const int gate = sharedInput ? 0 : running_.layout.gateOfTerminal(e.input);
    if (gate < 0) {
        listener_.ignored(QStringLiteral("terminal %1 fora do arranjo").arg(e.input));
        return;
    }
    if (gate != 0)
        return; // someone crossing a later gate before the start
    // FirstGate starts on the cut; LeaveBeam starts when the beam is restored (cut false).
    const bool starts = running_.start == StartMode::FirstGate ? e.cut : !e.cut;
    if (starts)
        startRun(e, wallMs);
}

void RunEngine::startRun(const DeviceEvent& e, qint64 wallMs)
{
    phase_ = Phase::Running;
    startMicros_ = e.micros;
    passageMicros_ = e.micros;
    startWallMs_ = wallMs;
    lastGateMs_ = 0;
    gate_ = 0;
    listener_.runStarted();
}

void RunEngine::runningEvent(const DeviceEvent& e)
{
    if (!e.cut)
        return; // a passage is timed by its first cut
    // The gap counts from the passage's first cut: with 300 ms and a passage at 1 000 000 µs, a
    // cut at 1 250 000 is ignored and one at 1 300 000 passes the next gate.
    if (running_.sharedInput) {
        // Gates in series: a cut within the gap is the same passage (legs,
        // arms); the next one is the next gate.
        if (e.micros - passageMicros_ < qint64(running_.minGapMs) * 1000)
            return;
        passGate(gate_ + 1, e.micros);
        return;
    }
    const int gate = running_.layout.gateOfTerminal(e.input);
    if (gate < 0) {
        listener_.ignored(QStringLiteral("terminal %1 fora do arranjo").arg(e.input));
        return;
    }
    if (gate <= gate_)
        return; // a gate already passed, cut again
    if (gate > gate_ + 1) {
        fail(RunFailure::MissingGate, missingText(gate_ + 1));
        return;
    }
    passGate(gate, e.micros);
}

void RunEngine::passGate(int gate, qint64 micros)
{
    gate_ = gate;
    passageMicros_ = micros;
    GateTime t;
    t.gate = gate;
    // Times are rounded once from the exact sum and splits are differences of rounded times, so 1
    // 234 500 µs gives 1235 ms, then 2 000 400 gives 2000 and a 765 ms split.
    t.fromStartMs = roundToMs(micros - startMicros_);
    t.splitMs = t.fromStartMs - lastGateMs_;
    t.metres = running_.layout.splitMetres(gate);
    lastGateMs_ = t.fromStartMs;
    listener_.gateFired(t);
    if (gate == running_.layout.gates() - 1) {
        // afterRun precedes runFinished, so the listener sees the engine idle or re-armed; for
        // shared input the quiet window keeps the last passage's trailing cuts from starting
        // another run.
        quietUntilMicros_ = running_.sharedInput ? micros + qint64(running_.minGapMs) * 1000 : -1;
        afterRun();
        listener_.runFinished();
    }
}

void RunEngine::checkTimeout(qint64 wallMs)
{
    // Strictly longer than the time-out on the wall clock, which also ends a run whose next gate
    // sends no event at all.
    if (phase_ == Phase::Running && wallMs - startWallMs_ > running_.timeoutMs)
        fail(RunFailure::Timeout, timeoutText(gate_ + 1));
}

void RunEngine::fail(RunFailure::Reason reason, const QString& text)
{
    RunFailure f;
    f.reason = reason;
    f.gate = gate_ + 1;
    f.text = text;
    afterRun();
    listener_.runFailed(f);
}

void RunEngine::afterRun()
{
    // Re-arming copies rules_ again, so rules set during the run apply to the next one.
    phase_ = autoArm_ ? Phase::Armed : Phase::Idle;
    if (autoArm_)
        running_ = rules_;
}

} // namespace zarnel::service
