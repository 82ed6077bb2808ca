/*
 * Implements the serial handling shared by every device protocol. start() sets the port to 8N1
 * with no flow control at the subclass's baud rate, opens it, discards stale input, sets the
 * answer timeout and hands over to the subclass's opened(). Incoming bytes go straight to
 * received(), and the subclass drives detection with awaitAnswer, answerCame and markIdentified. A
 * port error other than a timeout closes the driver from a queued call and then emits linkLost.
 * stop() clears the shared state and then calls the subclass's reset().
 */
#include "DeviceDriver.h"

namespace zarnel::service {

DeviceDriver::DeviceDriver(QObject* parent) : QObject(parent)
{
    answerTimer_.setSingleShot(true);
    connect(&answerTimer_, &QTimer::timeout, this, &DeviceDriver::answerTimedOut);
    connect(&port_, &QSerialPort::readyRead, this, &DeviceDriver::readAvailable);
    connect(&port_, &QSerialPort::errorOccurred, this, &DeviceDriver::portError);
}

DeviceDriver::~DeviceDriver() = default;

bool DeviceDriver::start(const QString& portPath, QString* error)
{
    // A second start() first closes the port and clears the identification from the previous one.
    stop();
    portPath_ = portPath;
    port_.setPortName(portPath);
    port_.setBaudRate(baudRate());
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) {
        if (error) {
            switch (port_.error()) {
            case QSerialPort::PermissionError:
                *error = QStringLiteral("Sem permissão para abrir a porta %1 (o usuário está no grupo dialout?)").arg(portPath);
                break;
            case QSerialPort::DeviceNotFoundError:
                *error = QStringLiteral("A porta %1 não existe").arg(portPath);
                break;
            default:
                *error = QStringLiteral("Não foi possível abrir a porta %1: %2").arg(portPath, port_.errorString());
            }
        }
        // The reason has already been read into the message, so the port's error state can be
        // cleared.
        port_.clearError();
        return false;
    }
    // Bytes left in the line from before are not this session's.
    port_.clear();
    // Zero or less means the subclass's default, for example 2500 ms for the controller and 1000
    // ms otherwise.
    answerTimer_.setInterval(answerTimeoutMs_ > 0 ? answerTimeoutMs_ : defaultAnswerTimeoutMs());
    opened();
    return true;
}

void DeviceDriver::stop()
{
    answerTimer_.stop();
    if (port_.isOpen())
        port_.close();
    identified_ = false;
    version_.clear();
    reset();
}

void DeviceDriver::answerTimedOut()
{
    // A timeout after the device was identified is ignored.
    if (!identified_)
        emit noAnswer();
}

void DeviceDriver::send(const QByteArray& bytes)
{
    if (port_.isOpen())
        port_.write(bytes);
}

void DeviceDriver::markIdentified(const QString& version)
{
    version_ = version;
    // deviceIdentified is emitted only once per start(); later calls only update the version.
    if (!identified_) {
        identified_ = true;
        emit deviceIdentified(version);
    }
}

void DeviceDriver::readAvailable()
{
    const QByteArray bytes = port_.readAll();
    if (!bytes.isEmpty())
        received(bytes);
}

void DeviceDriver::portError(QSerialPort::SerialPortError error)
{
    // Errors seen while the port is closed, such as a failed open, are ignored here, since start()
    // returns those itself.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return;
    if (!port_.isOpen())
        return;
    const QString reason = port_.errorString();
    // Closed from a queued call: the port is still inside its own handler.
    QMetaObject::invokeMethod(this, [this, reason] {
        // Checked again because stop() may have run between posting this call and its execution.
        if (!port_.isOpen())
            return;
        stop();
        emit linkLost(reason);
    }, Qt::QueuedConnection);
}

} // namespace zarnel::service
