#pragma once
// Placing a top-level window where its frame (title bar and borders included)
// must be. A window manager places a new window itself when it maps it; a
// move asked before that is lost, or undone. So the window is placed again
// once the manager has framed it and it has shown.
#include <QPoint>
#include <QRect>
#include <functional>

class QWidget;

namespace zarnel {

// Where the frame's top-left goes, given the frame's rectangle as it is now.
using FramePlace = std::function<QPoint(const QRect& frame)>;

// Moves the window where place says once it has been framed and painted
// (before the user's next input); nothing for a window never shown.
void placeOnceFramed(QWidget* window, FramePlace place);
// The frame a window not shown yet will have, when it gets the same
// decoration as like (a shown window of the same kind); its bare rectangle
// without one.
QRect expectedFrame(const QWidget* window, const QWidget* like);

} // namespace zarnel
