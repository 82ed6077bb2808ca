#pragma once
// What the message handler and the idle poll need from the main window.
// plix plugs its real windows in; tests use a recording fake.
#include <QString>

class QWidget;

namespace zarnel {

class CaptureUi {
public:
    virtual ~CaptureUi() = default;

    // The status bar's one simple panel.
    virtual void setStatusText(const QString& text) = 0;
    virtual void appendStatusText(const QString& text) = 0;
    // Show the M/S live graph, opening it if it does not exist.
    virtual void showLiveGraph() = 0;
    // Redraw whichever live graphs are open.
    virtual void refreshLiveGraphs() = 0;
    // Progress window: stop its hide timer, show it with "Processando
    // Teste: " + testNumber, start the timer again.
    virtual void showProgress(int testNumber) = 0;
    // Store the test in the buffer (the end of a pending test).
    virtual void recordTest() = 0;
    // The main window's deferred-stop mark (set when the user cancels during
    // a recording) and the capture stop it leads to.
    virtual bool deferredStopPending() const = 0;
    virtual void clearDeferredStop() = 0;
    virtual void stopCapture() = 0;
    // Parent for the split-length input boxes.
    virtual QWidget* dialogParent() const { return nullptr; }
    // An error escaped the handling of a message (a failed recording, say).
    virtual void reportError(const QString& text);
    // A message waits in the ring because the store refused its journal row.
    virtual void reportStoreHold(const QString& text) { Q_UNUSED(text); }
    // The lab's server stopped answering with a test waiting on this
    // station, or answers again and the test is stored. Told without
    // holding anything up: no modal box, one notice however many outages.
    virtual void showServerNotice(const QString& text) { Q_UNUSED(text); }
};

} // namespace zarnel
