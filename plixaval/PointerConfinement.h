#pragma once
// Keeps the mouse pointer inside one window while it is confined, through an
// X11 pointer grab confined to the window. Nothing happens where the display
// is not X11 (offscreen tests, Wayland).
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace zarnel {

class PointerConfinement : public QObject {
    Q_OBJECT
public:
    explicit PointerConfinement(QObject* parent = nullptr);
    ~PointerConfinement() override;

    // Confines the pointer to window. A grab refused because the window is
    // not mapped yet or another client holds the pointer is tried again for
    // a few seconds.
    void confine(QWidget* window);
    // Releases the pointer; harmless when it is not confined.
    void release();

    bool confined() const { return confined_; }
    // True when the display is X11 and the grab can be tried at all.
    static bool available();

private:
    bool tryGrab();

    QPointer<QWidget> window_;
    QTimer retry_;
    int attempts_ = 0;
    bool confined_ = false;
};

} // namespace zarnel
