#pragma once
// Drives the idle poll of the capture block from the event loop.
//
// A short interval while nothing waits keeps the program near 0 % CPU; a
// zero interval while a backlog waits takes one message per pass of the
// event loop, between user input. Qt does not fire a timer again while its
// own handler runs, so a second timer stands in while a step is in progress:
// the poll keeps running (the waiting count stays current) behind dialogs
// that the handling of a message opens.
#include <QObject>
#include <QTimer>
#include <functional>

namespace zarnel {

class PollTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int IdleIntervalMs = 10;

    // step returns true when it took a message.
    explicit PollTimer(std::function<bool()> step, QObject* parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return main_.isActive(); }
    // The interval of the next tick: 0 while a backlog waits.
    int interval() const { return main_.interval(); }

private:
    void tick();
    void nestedTick();

    std::function<bool()> step_;
    QTimer main_;
    QTimer nested_;
    bool inStep_ = false;
};

} // namespace zarnel
