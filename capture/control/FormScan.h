#pragma once
// Finding a window of the application by its name, as the capture stop and
// the editor's picker look for "concap".
#include <QString>

class QWidget;

namespace zarnel {

// A top-level window whose object name is name (case ignored), or nullptr.
// A capture period has one "concap" window at most.
QWidget* findFormByName(const QString& name);

// Destroys that window; false when there is none.
bool destroyFormByName(const QString& name);

} // namespace zarnel
