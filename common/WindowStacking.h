#pragma once
// The capture windows (progress, live graphs, picker) stay on top of every
// other window. A modal window opened while one of them shows must come out
// above them, or the user answers a question he can hardly see.
class QWidget;

namespace zarnel {

// Whether a visible top-level window other than except stays on top.
bool stayOnTopWindowShown(const QWidget* except = nullptr);

// Before a modal window is shown: when a stay-on-top window is visible, the
// window joins their layer (opened last, it stacks above them). Call before
// show/exec; does nothing otherwise.
void keepAboveStayOnTopWindows(QWidget* window);

} // namespace zarnel
