#pragma once
// Timing devices that answer as the real ones do, on a pseudo-terminal
// (openpty), for the tests, the benchmark and demonstrations without
// hardware. The port is a symbolic link to the terminal, so a device that
// hangs up and comes back appears on the same path, as an unplugged USB
// adapter plugged in again does.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;

namespace zarnel::service {

class FakeDevice : public QObject {
    Q_OBJECT
public:
    // link: the path of the port to create (a symbolic link).
    explicit FakeDevice(const QString& link, QObject* parent = nullptr);
    ~FakeDevice() override;

    bool isOpen() const { return master_ >= 0; }
    QString portPath() const { return link_; }
    QString terminalPath() const { return terminal_; }
    const QString& error() const { return error_; }

    // Raw bytes to the host.
    void write(const QByteArray& bytes);
    // Everything the host sent so far.
    const QByteArray& received() const { return received_; }
    // Answers nothing at all: another device on the port.
    void setMute(bool on) { mute_ = on; }

    // The cable pulled: the terminal goes away.
    void hangUp();
    // Plugged in again: a new terminal behind the same path.
    bool comeBack();

signals:
    void hostSent(const QByteArray& bytes);

protected:
    virtual void answer(const QByteArray& bytes) = 0;
    // A new terminal after comeBack(): the device starts afresh.
    virtual void pluggedIn() {}

private:
    bool openTerminal();
    void readHost();

    QString link_;
    QString terminal_;
    QString error_;
    int master_ = -1;
    int slave_ = -1; // kept open so the master never reads a hang-up
    QSocketNotifier* notifier_ = nullptr;
    QByteArray received_;
    bool mute_ = false;
};

// The open single-channel timer.
class FakeTimer : public FakeDevice {
    Q_OBJECT
public:
    explicit FakeTimer(const QString& link, QObject* parent = nullptr) : FakeDevice(link, parent) {}

    // A frame: the new state and the 8 µs ticks since the previous frame.
    void frame(bool cut, quint32 ticks);
    // A frame the given microseconds (a multiple of 8) after the previous one.
    void edgeAfter(bool cut, qint64 micros);

    QByteArray version = "1.1";
    bool cut = false;
    int debounceTens = 5;

protected:
    void answer(const QByteArray& bytes) override;

private:
    QByteArray pending_;
};

// The open wireless gate controller.
class FakeController : public FakeDevice {
    Q_OBJECT
public:
    explicit FakeController(const QString& link, QObject* parent = nullptr) : FakeDevice(link, parent) {}

    // An event line "term;ms;state".
    void event(int terminal, qint64 ms, bool cut);
    // The start line, as after a power-on.
    void restart();

    QByteArray version = "1.4";
    QList<int> terminals{1, 2, 3, 4, 5};
    int resets = 0;

protected:
    void answer(const QByteArray& bytes) override;
    void pluggedIn() override { started_ = false; line_.clear(); }

private:
    QByteArray line_;
    bool started_ = false;
};

} // namespace zarnel::service
