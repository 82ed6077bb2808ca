#pragma once
// Starting and stopping a capture period (the "&Capturar" item and the
// BitBtn1 button): evaluator and laboratory confirmation, the picker, the
// progress window and the M/S graph at start; the pending test offered for
// recording and the capture windows closed at stop.
#include "RecordingFlags.h"
#include "TestBuffer.h"
#include <QObject>
#include <QPointer>
#include <QString>

namespace zarnel {

class CaptureHost;
class TestRecorder;
class TfrmCapturando;

class CaptureControl : public QObject {
    Q_OBJECT
public:
    // recorder works on state and flags; host is the main window.
    CaptureControl(CaptureState& state, RecordingFlags& flags, TestRecorder& recorder, CaptureHost& host,
                   QObject* parent = nullptr);

    static QString startCaption() { return QStringLiteral("Iniciar &Captura"); }
    static QString stopCaption() { return QStringLiteral("Finalizar &Captura"); }

    // Starts a capture period when none is active, otherwise stops it.
    void Capturar1Click();
    void start();
    void stop();

    // A capture period is active (other windows refuse some actions then).
    bool CaptureActive() const { return active_; }
    // Whether the idle poll may take messages: a period is active and not
    // still being set up or taken down.
    bool pollingAllowed() const { return active_ && !changing_; }
    // The item's current caption.
    QString caption() const { return active_ ? stopCaption() : startCaption(); }

    bool ConfirmEachTest() const;
    QString EvaluatorName() const;
    QString LabName() const { return labName_; }

    // The deferred-stop mark: set when the user cancels during a recording;
    // the message handler stops the capture once its message is done.
    void setDeferredStop() { deferredStop_ = true; }
    bool deferredStopPending() const { return deferredStop_; }
    void clearDeferredStop() { deferredStop_ = false; }

    // The progress window of the latest capture period (none before the first).
    TfrmCapturando* progressWindow() const;
    // Shows it for a data message of testNumber, when there is one.
    void showProgress(int testNumber);

signals:
    void activeChanged(bool active);

private:
    void setActive(bool on);
    void recordPendingAtStop();

    CaptureState& state_;
    RecordingFlags& flags_;
    TestRecorder& recorder_;
    CaptureHost& host_;
    bool active_ = false;
    bool changing_ = false;
    bool deferredStop_ = false;
    QString labName_;
    QPointer<TfrmCapturando> progress_;
};

// Holds Busy set for a scope and gives back its earlier value, so no capture
// message is taken meanwhile.
class BusyHold {
public:
    explicit BusyHold(CaptureState& s) : s_(s), was_(s.Busy) { s_.Busy = true; }
    ~BusyHold() { s_.Busy = was_; }
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;

private:
    CaptureState& s_;
    bool was_;
};

} // namespace zarnel
