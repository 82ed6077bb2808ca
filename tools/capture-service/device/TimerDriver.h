#pragma once
// The open single-channel timer: 9600 baud, 8N1. Detection is 'J' echoed;
// then the version ('V') and the input's state ('E') are asked. Frames
// become events on the one input, the ticks summed exactly into the clock.
#include "DeviceDriver.h"
#include "TimerFrames.h"

namespace zarnel::service {

class TimerDriver : public DeviceDriver {
    Q_OBJECT
public:
    using DeviceDriver::DeviceDriver;
    DeviceKind kind() const override { return DeviceKind::Timer; }
    QString deviceName() const override { return QStringLiteral("cronômetro aberto"); }

    // The input's state as last reported (false before any report).
    bool inputCut() const { return cut_; }
    // The debounce in milliseconds as the device told it (0: unknown).
    int debounceMs() const { return debounceMs_; }

protected:
    qint32 baudRate() const override { return 9600; }
    void opened() override;
    void received(QByteArrayView bytes) override;
    void reset() override;
    void answerTimedOut() override;

private:
    void ask(char command);
    void answered(const TimerAnswer& a);
    void framed(const TimerFrame& f);

    TimerFrames frames_;
    qint64 clockMicros_ = 0;
    bool cut_ = false;
    int debounceMs_ = 0;
};

} // namespace zarnel::service
