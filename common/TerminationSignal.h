#pragma once
// SIGTERM and SIGHUP (a logout, a kill) become a close of the program's main
// window, run from the event loop: the handler only writes a byte to a pipe,
// a socket notifier reads it on the user-interface thread.
//
// The close runs at a moment at which it is safe: no modal dialog open and
// no nested event loop running (the code that opened a dialog still uses the
// window's tables when the dialog returns). When no such moment comes soon
// (a message box nobody answers, a question over an unsaved edit) the
// program is abandoned instead: nothing is answered on the user's behalf and
// no handler is returned to; the stores are closed with whatever is
// uncommitted rolled back (a pending edit is not posted, a waiting test
// stays in the capture journal) and the process ends with status 0.
#include <QElapsedTimer>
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

    // What abandoning does before the process ends: close the stores (the
    // program's own release; Store::abandonAll at least). end: how the
    // process ends (tests); by default _exit(0) without returning.
    void setAbandon(std::function<void()> abandon, std::function<void()> end = {});
    // How long after the signal the close may wait for a safe moment.
    static constexpr int kGraceMs = 1000;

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
    void abandonNow();

    std::function<bool()> closeWindow_;
    std::function<void()> abandon_;
    std::function<void()> end_;
    QElapsedTimer sinceSignal_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* retry_ = nullptr;
    bool received_ = false;
    bool done_ = false;
};

} // namespace zarnel
