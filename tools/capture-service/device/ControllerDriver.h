#pragma once
// The open wireless gate controller: 115200 baud, text lines. Detection is
// "local:discover;" answered by "terminals:...;" (or the start line
// "Wifi-Controller-<version>"); then every terminal is set to sense without
// limit and the clock is reset. Event lines become events of their terminal.
#include "ControllerLines.h"
#include "DeviceDriver.h"

namespace zarnel::service {

class ControllerDriver : public DeviceDriver {
    Q_OBJECT
public:
    using DeviceDriver::DeviceDriver;
    DeviceKind kind() const override { return DeviceKind::Controller; }
    QString deviceName() const override { return QStringLiteral("controlador sem fio"); }

    // The terminals the controller said it has (after detection).
    const QList<int>& terminals() const { return terminals_; }

protected:
    qint32 baudRate() const override { return 115200; }
    // A board that resets when its port opens needs a moment to start.
    int defaultAnswerTimeoutMs() const override { return 2500; }
    void opened() override;
    void received(QByteArrayView bytes) override;
    void reset() override;

private:
    void configure();

    ControllerLines lines_;
    QList<int> terminals_;
    qint64 lastMs_ = -1;
    bool clockLost_ = false;
};

} // namespace zarnel::service
