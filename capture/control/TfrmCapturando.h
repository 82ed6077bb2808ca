#pragma once
// The progress window of a capture period: "Processando Teste: N" for each
// data message, hidden again 30 seconds after the last one.
#include <QWidget>

class QLabel;
class QTimer;

namespace zarnel {

class TfrmCapturando : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 230;
    static constexpr int ClientHeight = 75;
    static constexpr int HideAfterMs = 30000;

    // A hidden tool window owned by the main window and centred on it.
    explicit TfrmCapturando(QWidget* mainWindow);

    // Stops the hide timer, shows the window with "Processando Teste: " +
    // testNumber and starts the timer again.
    void showTest(int testNumber);

    QLabel* label() const { return cpCapturando; }
    QTimer* hideTimer() const { return tmHide; }

    // tmHide's handler: hides the window and disables the timer.
    void tmHideTimer();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void centreOnMainWindow();

    QLabel* cpCapturando = nullptr;
    QTimer* tmHide = nullptr;
    bool placed_ = false;
};

} // namespace zarnel
