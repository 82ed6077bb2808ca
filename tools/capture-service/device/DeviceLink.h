#pragma once
// Finds the device and keeps the link: tries the given port (or, for
// "auto", every /dev/ttyUSB* and /dev/ttyACM*) with each protocol's
// detection, uses the first that answers, and when the link drops tries
// again until the port comes back.
#include "DeviceDriver.h"
#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>

namespace zarnel::service {

inline const QString kAutoPort = QStringLiteral("auto");

class DeviceLink : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Searching, Connected, Lost };

    explicit DeviceLink(QObject* parent = nullptr);
    ~DeviceLink() override;

    // port: a path, or kAutoPort; kinds: the protocols to try, in order.
    void open(const QString& port, const QList<DeviceKind>& kinds);
    void close();

    State state() const { return state_; }
    // The driver of the connected device (null unless connected).
    DeviceDriver* driver() const { return state_ == State::Connected ? driver_.get() : nullptr; }
    // The port the device answered on (empty when not connected).
    QString connectedPort() const;
    // The last status text (searching, connected or lost).
    const QString& statusText() const { return status_; }

    void setRetryInterval(int ms) { retry_.setInterval(ms); }
    void setAnswerTimeout(int ms) { answerTimeoutMs_ = ms; }

    // The ports "auto" tries: ZARNEL_SERIAL_PORTS (glob patterns separated
    // by ':') when set, else /dev/ttyUSB* and /dev/ttyACM*.
    static QStringList candidatePorts();
    static QString kindName(DeviceKind kind);

signals:
    void connected(zarnel::service::DeviceKind kind, const QString& version, const QString& port);
    void statusChanged(const QString& text);
    // The link dropped (or the device stopped answering); a reconnection follows.
    void lost(const QString& text);
    void event(const zarnel::service::DeviceEvent& e);
    void notice(const QString& text);

private:
    void startRound();
    void tryNext();
    void identified(const QString& version);
    void failedAttempt(const QString& why);
    void dropped(const QString& reason);
    void setStatus(const QString& text);
    DeviceDriver* driverFor(DeviceKind kind);

    QString port_;
    QList<DeviceKind> kinds_;
    QList<QPair<QString, DeviceKind>> attempts_;
    QStringList failures_;
    QString lastPort_;
    std::unique_ptr<DeviceDriver> driver_;
    QTimer retry_;
    State state_ = State::Closed;
    QString status_;
    int answerTimeoutMs_ = 0;
};

} // namespace zarnel::service
