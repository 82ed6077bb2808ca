#pragma once
// One timing device on a serial port. Each protocol is a subclass; the base
// owns the port, the answer timeout and the link's loss. start() opens the
// port and runs the protocol's detection: identified() when the device
// answered as it should, noAnswer() when it did not, then event() for each
// change of an input. linkLost() when the port fails (unplugged); the
// driver is closed by then.
#include "DeviceEvent.h"
#include <QObject>
#include <QSerialPort>
#include <QTimer>

namespace zarnel::service {

class DeviceDriver : public QObject {
    Q_OBJECT
public:
    explicit DeviceDriver(QObject* parent = nullptr);
    ~DeviceDriver() override;

    virtual DeviceKind kind() const = 0;
    // The device's name for the operator ("cronômetro aberto").
    virtual QString deviceName() const = 0;

    // False (with a Portuguese reason) when the port cannot be opened.
    bool start(const QString& portPath, QString* error = nullptr);
    void stop();
    bool isOpen() const { return port_.isOpen(); }
    bool identified() const { return identified_; }
    QString portPath() const { return portPath_; }
    // The device's version as it told it (empty until known).
    QString version() const { return version_; }

    // How long an answer may take (detection included); 0: the device's own.
    void setAnswerTimeout(int ms) { answerTimeoutMs_ = ms; }

signals:
    void deviceIdentified(const QString& version);
    void noAnswer();
    void event(const zarnel::service::DeviceEvent& e);
    void linkLost(const QString& reason);
    // Something the operator may want to know (junk, a bad line, a restart).
    void notice(const QString& text);

protected:
    virtual qint32 baudRate() const = 0;
    virtual int defaultAnswerTimeoutMs() const { return 1000; }
    // The port is open: begin the detection.
    virtual void opened() = 0;
    virtual void received(QByteArrayView bytes) = 0;
    // The awaited answer did not come.
    virtual void answerTimedOut();
    // The state is cleared for the next start().
    virtual void reset() = 0;

    void send(const QByteArray& bytes);
    void awaitAnswer() { answerTimer_.start(); }
    void answerCame() { answerTimer_.stop(); }
    void markIdentified(const QString& version);

    QString version_;

private:
    void readAvailable();
    void portError(QSerialPort::SerialPortError error);

    QSerialPort port_;
    QTimer answerTimer_;
    QString portPath_;
    bool identified_ = false;
    int answerTimeoutMs_ = 0;
};

} // namespace zarnel::service
