#pragma once
// Turns the device's events into one run: waits, armed, for the start, takes
// each gate's first cut (later cuts within the minimum gap belong to the
// same passage), sums the device's clock exactly from the start and rounds
// each gate's time once. A gate that does not fire, a clock that cannot be
// trusted or a lost link ends the run as failed, never as whole.
#include "device/DeviceEvent.h"
#include "GateLayout.h"
#include <QString>

namespace zarnel::service {

enum class StartMode { FirstGate, LeaveBeam };

struct RunRules {
    GateLayout layout;
    StartMode start = StartMode::FirstGate;
    int minGapMs = 300;
    int timeoutMs = 60000;
    bool sharedInput = true; // the timer: every gate on one input, in series
};

struct GateTime {
    int gate = 0;       // 1 .. gates - 1
    qint64 fromStartMs = 0;
    qint64 splitMs = 0; // difference of two rounded times
    int metres = 0;
};

struct RunFailure {
    enum Reason { MissingGate, Timeout, ClockLost, LinkLost, Cancelled } reason = MissingGate;
    int gate = 0;       // the first gate that did not fire
    QString text;       // for the operator, in Portuguese
};

class RunListener {
public:
    virtual ~RunListener() = default;
    virtual void runStarted() = 0;
    virtual void gateFired(const GateTime& t) = 0;
    virtual void runFinished() = 0;
    virtual void runFailed(const RunFailure& f) = 0;
    // An event that played no part, and why (for the operator's eyes).
    virtual void ignored(const QString&) {}
};

class RunEngine {
public:
    enum class Phase { Idle, Armed, Running };

    explicit RunEngine(RunListener& listener) : listener_(listener) {}

    // New rules take effect at once when armed, after the run when running.
    void setRules(const RunRules& rules)
    {
        rules_ = rules;
        if (phase_ == Phase::Armed)
            running_ = rules_;
    }
    const RunRules& rules() const { return rules_; }
    // The rules of the armed or running test.
    const RunRules& runningRules() const { return running_; }
    // Arms again by itself after each run (headless mode).
    void setAutoArm(bool on) { autoArm_ = on; }

    void arm();
    // The operator's "Descartar": a running test fails as cancelled; armed, disarms.
    void cancel();
    void linkLost();
    // Ends a running test as failed for the reason given (the service stops).
    void abort(const QString& why);

    // wallMs: a monotonic clock in milliseconds, for the time-out.
    void onEvent(const DeviceEvent& e, qint64 wallMs);
    // Ends a run that took longer than the time-out on the wall clock.
    void checkTimeout(qint64 wallMs);

    Phase phase() const { return phase_; }
    // The last gate passed (0: the start) while running.
    int currentGate() const { return gate_; }
    // Milliseconds of the running test since its start, on the wall clock.
    qint64 runningMs(qint64 wallMs) const { return phase_ == Phase::Running ? wallMs - startWallMs_ : 0; }

private:
    void startRun(const DeviceEvent& e, qint64 wallMs);
    void runningEvent(const DeviceEvent& e);
    void passGate(int gate, qint64 micros);
    void fail(RunFailure::Reason reason, const QString& text);
    QString missingText(int gate) const;
    QString timeoutText(int gate) const;
    void afterRun();

    RunListener& listener_;
    RunRules rules_;
    RunRules running_; // the rules of the run in progress
    bool autoArm_ = false;
    Phase phase_ = Phase::Idle;
    qint64 startMicros_ = 0;
    qint64 startWallMs_ = 0;
    qint64 passageMicros_ = 0; // the current passage's first event
    qint64 lastGateMs_ = 0;
    int gate_ = 0;
    // Gates in series: cuts until then still belong to the last run's last passage.
    qint64 quietUntilMicros_ = -1;
};

// Microseconds to whole milliseconds, halves away from zero (the timer's
// 8 µs ticks never fall on a half).
qint64 roundToMs(qint64 micros);

} // namespace zarnel::service
