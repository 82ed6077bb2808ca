#pragma once
// Work a window leaves until it has been painted once: queued from its first
// paint, so it runs after the paint pass, before the next input the user
// gives. Nothing runs for a window that is never painted.
#include <QObject>
#include <functional>

class QWidget;

namespace zarnel {

class AfterFirstPaint : public QObject {
    Q_OBJECT
public:
    // A child of window; gone once the work ran.
    static void run(QWidget* window, std::function<void()> work);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AfterFirstPaint(QWidget* window, std::function<void()> work);
    std::function<void()> work_;
    bool queued_ = false;
};

} // namespace zarnel
