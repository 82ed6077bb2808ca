#pragma once
// The service at work: the device link, the run engine and the block's
// sender tied together. Each run becomes a test numbered on its start, its
// records written as the gates fire; a failed run is discarded. Used alike
// by the operator's window and the headless mode.
#include "device/DeviceLink.h"
#include "engine/RunEngine.h"
#include "engine/TestNumbering.h"
#include "engine/TestSender.h"
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace zarnel {
class ServiceBlock;
}

namespace zarnel::service {

// What a test is sent as, besides its runs.
struct TestChoice {
    int protocol = 0;
    int group = 0;
    int athlete = 0;
};

class CaptureSession : public QObject, private RunListener {
    Q_OBJECT
public:
    CaptureSession(ServiceBlock& block, TestNumbering& numbering, QObject* parent = nullptr);
    ~CaptureSession() override;

    // The device: a port path or "auto", and its protocol. Reconnects.
    void connectDevice(const QString& port, DeviceKind kind) { connectDevice(port, QList<DeviceKind>{kind}); }
    // Each protocol is tried in turn: the device that answers decides.
    void connectDevice(const QString& port, const QList<DeviceKind>& kinds);
    void disconnectDevice();
    DeviceKind deviceKind() const { return kind_; }

    // Take effect at the next arming.
    void setChoice(const TestChoice& choice) { choice_ = choice; }
    void setRules(const RunRules& rules);
    const TestChoice& choice() const { return choice_; }
    const RunRules& rules() const { return engine_.rules(); }
    void setAutoArm(bool on) { engine_.setAutoArm(on); }

    // Why the choice and rules cannot make a test with this device; empty when they can.
    QString setupProblem() const;
    static QString setupProblem(const TestChoice& choice, const RunRules& rules, DeviceKind kind);

    // False (and refused() says why) when the setup cannot make a test.
    bool arm();
    // Drops the running test (a discard when anything was sent) or disarms.
    void discard();
    // A running test is discarded as on a lost link (SIGTERM, window closed).
    void shutDown();

    RunEngine::Phase phase() const { return engine_.phase(); }
    int testsSent() const { return sent_; }
    // The running test's number (0 when none).
    int currentTest() const { return current_; }
    const QList<GateTime>& currentGates() const { return gates_; }
    // Messages waiting for room in the ring.
    int waiting() const { return sender_.waiting(); }

    DeviceLink& link() { return link_; }
    RunEngine& engine() { return engine_; }
    // The protocol byte of a test: the number, plus 128 by telemetry.
    static int protocolByte(int protocol, DeviceKind kind);

signals:
    void phaseChanged();
    // The device that answered speaks another protocol than the last one.
    void deviceKindChanged(zarnel::service::DeviceKind kind);
    void testStarted(int number);
    void gateTimed(int number, const zarnel::service::GateTime& t);
    void testSent(int number, const QList<zarnel::service::GateTime>& gates);
    void testDiscarded(int number, const QString& why, int missingGate);
    void refused(const QString& why);
    void warning(const QString& text);
    void deviceEvent(const zarnel::service::DeviceEvent& e);
    void eventIgnored(const QString& why);

private:
    void runStarted() override;
    void gateFired(const GateTime& t) override;
    void runFinished() override;
    void runFailed(const RunFailure& f) override;
    void ignored(const QString& why) override;
    void onDeviceEvent(const DeviceEvent& e);
    void flushLater();

    DeviceLink link_;
    RunEngine engine_;
    TestSender sender_;
    TestNumbering& numbering_;
    TestChoice choice_;
    DeviceKind kind_ = DeviceKind::Timer;
    QElapsedTimer wall_;
    QTimer timeoutCheck_;
    QTimer flushTimer_;
    int sent_ = 0;
    int current_ = 0;
    QList<GateTime> gates_;
};

} // namespace zarnel::service
