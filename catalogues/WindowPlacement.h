#pragma once
// Placing windows on the screen and finding a window by its name.
#include <QString>

class QWidget;
class QScreen;

namespace zarnel {

// The screen a window will show on: its parent's, else the primary one.
QScreen* screenFor(const QWidget* w);
// left = (screen width - window width) div 2, the same for the top.
void centreOnScreen(QWidget* w);
// The application window with this object name, compared ignoring case.
QWidget* findWindowNamed(const QString& name);

} // namespace zarnel
