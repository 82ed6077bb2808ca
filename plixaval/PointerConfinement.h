#pragma once
// Keeps the mouse pointer inside one window's outer rectangle (its frame and
// title bar included) while it is confined, through four X11 pointer barriers
// along the rectangle's edges. Barriers only stop the pointer: clicks still
// reach the title bar's buttons and the window can be moved, which a pointer
// grab would prevent. Nothing happens where the display is not X11 (offscreen
// tests, Wayland) or the server has no barriers.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <array>
#include <cstdint>

class QWidget;

namespace zarnel {

class PointerConfinement : public QObject {
    Q_OBJECT
public:
    explicit PointerConfinement(QObject* parent = nullptr);
    ~PointerConfinement() override;

    // Confines the pointer to window; the barriers follow the window when it
    // moves or changes size. A window not mapped yet is tried again for a
    // few seconds.
    void confine(QWidget* window);
    // Releases the pointer; harmless when it is not confined.
    void release();

    bool confined() const { return confined_; }
    // The rectangle the pointer is kept in (empty when not confined).
    QRect area() const { return confined_ ? area_ : QRect(); }
    // True when the display is X11 with pointer barriers.
    static bool available();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool tryConfine();
    void removeBarriers();

    QPointer<QWidget> window_;
    QTimer retry_;
    int attempts_ = 0;
    int settled_ = 0;
    bool confined_ = false;
    QRect area_;
    std::array<uint32_t, 4> barriers_{};
};

} // namespace zarnel
