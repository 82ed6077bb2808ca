#pragma once
// SIGTERM and SIGHUP (a logout, a kill) become a close of the program's main
// window, run from the event loop: the handler only writes a byte to a pipe,
// a socket notifier reads it on the user-interface thread.
//
// The close waits for a moment at which it is safe: no modal dialog open and
// no nested event loop running (the code that opened a dialog still uses the
// window's tables when the dialog returns). Nothing is answered on the user's
// behalf; what the dialog protects stays in the store or the capture journal
// if the session ends the program harder.
#include <QObject>
#include <functional>

class QSocketNotifier;
class QTimer;

namespace zarnel {

class TerminationSignal : public QObject {
    Q_OBJECT
public:
    // closeWindow: closes the main window as its close box would, without
    // asking the user; returns true once the window has closed (false when
    // it refused for now, e.g. a companion program still runs). One object
    // per process: it owns the signal dispositions and restores the default
    // ones when it goes.
    explicit TerminationSignal(std::function<bool()> closeWindow, QObject* parent = nullptr);
    ~TerminationSignal() override;

    // A signal arrived (the close may still wait for a safe moment).
    bool received() const { return received_; }
    // The close ran and the window agreed.
    bool done() const { return done_; }
    // No modal dialog and no nested event loop.
    static bool safeMoment();

signals:
    void signalReceived(int signalNumber);

private:
    void readSignal();
    void tryClose();

    std::function<bool()> closeWindow_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* retry_ = nullptr;
    bool received_ = false;
    bool done_ = false;
};

} // namespace zarnel
