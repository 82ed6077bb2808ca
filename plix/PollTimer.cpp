/*
 * Calls the step from main_ at the idle interval, or at zero after a step that took a message.
 * While a step runs, nested_ also calls the step, so event loops nested inside the step keep
 * polling.
 */
#include "PollTimer.h"

namespace zarnel {

PollTimer::PollTimer(std::function<bool()> step, QObject* parent) : QObject(parent), step_(std::move(step))
{
    main_.setInterval(IdleIntervalMs);
    connect(&main_, &QTimer::timeout, this, &PollTimer::tick);
    nested_.setInterval(IdleIntervalMs);
    connect(&nested_, &QTimer::timeout, this, &PollTimer::nestedTick);
}

void PollTimer::start()
{
    main_.setInterval(IdleIntervalMs);
    main_.start();
}

void PollTimer::stop()
{
    main_.stop();
    nested_.stop();
}

void PollTimer::tick()
{
    inStep_ = true;
    nested_.start();
    const bool took = step_();
    nested_.stop();
    inStep_ = false;
    // One step that finds nothing puts the timer back to the idle interval.
    const int want = took ? 0 : IdleIntervalMs;
    if (main_.isActive() && main_.interval() != want)
        main_.setInterval(want);
}

void PollTimer::nestedTick()
{
    // Only reached inside a dialog opened by the step in progress.
    if (inStep_)
        step_();
}

} // namespace zarnel
