#pragma once
// What a capture period needs from the main window it runs in.
#include <QString>

class QWidget;

namespace zarnel {

class CaptureHost {
public:
    virtual ~CaptureHost() = default;

    // The main window: parent of the questions and of the progress window.
    virtual QWidget* hostWindow() = 0;
    // Creates the picker of the capture period (named "concap"), shows it
    // without modality and places it.
    virtual void openCapturePicker() = 0;
    // Opens or closes the M/S live graph, as its menu item does.
    virtual void toggleMsGraph() = 0;
    // The capture item's caption changed ("Iniciar &Captura" / "Finalizar
    // &Captura"); the toolbar button shows the same.
    virtual void captureCaptionChanged(const QString& caption) = 0;
    // The period is set up, before any message is taken: a test kept in the
    // journal is put back together here.
    virtual void captureStarted() {}
    // The pending test was stored or declined at the stop.
    virtual void captureStopped() {}
};

} // namespace zarnel
