#pragma once
// Keeps every open modal window above the stay-on-top windows it blocks
// (the capture windows: progress, live graphs, picker), whatever the window
// manager does. Opened last is not enough: a click on a blocked window
// raises it, and some managers stack a new window below the one in use.
// So while a modal window is open the stay-on-top windows it blocks leave
// the stay-on-top layer and it takes their place there; they come back
// once it closes. The windows' own settings are not changed.
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace zarnel {

class ModalLayer : public QObject {
    Q_OBJECT
public:
    // Watches the application's windows for as long as it lives.
    explicit ModalLayer(QObject* parent = nullptr);
    ~ModalLayer() override;

    // Whether modal blocks input to window (the toolkit's own rule: an
    // application-modal window blocks every other window, a window-modal one
    // the windows of its parent's line).
    static bool blocks(const QWidget* modal, const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    QList<QPointer<QWidget>> lowered_; // stay-on-top windows out of their layer
    QList<QPointer<QWidget>> joined_;  // modal windows put into it
};

} // namespace zarnel
