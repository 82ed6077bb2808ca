#pragma once
// The child side of bench_windows: a program's window is opened through its
// own start-up code in this process, and the probe tells the benchmark on
// stdout when that window has been painted for the first time (its grids'
// first screen of rows read) and how much memory the process held at most.
#include <QElapsedTimer>
#include <QObject>
#include <functional>

class QWidget;

namespace zarnel::bench {

// Peak resident memory of this process (VmHWM), in MB.
double peakResidentMb();

class WindowProbe : public QObject {
public:
    // isTarget picks the top-level window to wait for; shown runs once,
    // from the event loop, after that window's first paint is complete.
    WindowProbe(std::function<bool(QWidget*)> isTarget, std::function<void(QWidget*)> shown);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QWidget*)> isTarget_;
    std::function<void(QWidget*)> shown_;
    bool seen_ = false;
};

// One line "name value" on stdout, flushed at once.
void report(const char* name, double value);

// Answers every message and question of the suite with No: a benchmark has
// no one to click.
void answerEverythingNo();

} // namespace zarnel::bench
