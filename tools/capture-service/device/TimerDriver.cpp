/*
 * Drives the single-channel timer over the serial link: opening asks 'J', and each answer asks the
 * next of 'V', 'E' and 'a' before the device is marked identified. Incoming bytes go through the
 * TimerFrames parser, where answers advance that chain and frames become events whose times are
 * the running sum of their ticks.
 */
#include "TimerDriver.h"

namespace zarnel::service {

void TimerDriver::reset()
{
    frames_.clear();
    clockMicros_ = 0;
    cut_ = false;
    debounceMs_ = 0;
}

void TimerDriver::opened() { ask('J'); }

void TimerDriver::ask(char command)
{
    frames_.expect(command);
    send(QByteArray(1, command));
    awaitAnswer();
}

void TimerDriver::received(QByteArrayView bytes)
{
    frames_.feed(bytes);
    const qint64 droppedBefore = frames_.droppedFrames();
    while (auto item = frames_.next()) {
        if (const auto* a = std::get_if<TimerAnswer>(&*item))
            answered(*a);
        else
            framed(std::get<TimerFrame>(*item));
    }
    // The count is read before the loop, so one notice covers every frame dropped while parsing
    // this batch of bytes.
    if (frames_.droppedFrames() != droppedBefore)
        emit notice(QStringLiteral("Quadro inválido recebido do cronômetro (descartado)"));
}

void TimerDriver::answered(const TimerAnswer& a)
{
    answerCame();
    switch (a.command) {
    case 'J':
        ask('V');
        break;
    case 'V':
        version_ = QString::fromLatin1(a.data).trimmed();
        ask('E');
        break;
    case 'E':
        cut_ = a.data.size() == 1 && a.data.at(0) == 1;
        ask('a');
        break;
    case 'a':
        // The byte counts tens of milliseconds: 5 gives 50 ms.
        debounceMs_ = a.data.isEmpty() ? 0 : int(uchar(a.data.at(0))) * 10;
        markIdentified(version_);
        break;
    default:
        break;
    }
}

void TimerDriver::answerTimedOut()
{
    // A device that echoed 'J' but answers nothing more is a timer whose
    // version is unknown; one that never echoed is not a timer.
    if (frames_.expected() != 'J' && !identified()) {
        frames_.expect(0);
        markIdentified(version_.isEmpty() ? QStringLiteral("?") : version_);
        return;
    }
    frames_.expect(0);
    DeviceDriver::answerTimedOut();
}

void TimerDriver::framed(const TimerFrame& f)
{
    DeviceEvent e;
    e.input = 0;
    e.cut = f.cut;
    // Each tick is 8 µs: 1250 ticks add 10 000 µs, and a saturated count of 0xFFFFFF adds 134 217
    // 720 µs and marks the event Overflowed.
    clockMicros_ += qint64(f.ticks) * kTimerTickMicros;
    e.micros = clockMicros_;
    if (f.afterDropped)
        e.continuity = DeviceEvent::Continuity::Lost;
    else if (f.saturated())
        e.continuity = DeviceEvent::Continuity::Overflowed;
    cut_ = f.cut;
    // Events before the detection is done still belong to the device.
    emit event(e);
}

} // namespace zarnel::service
