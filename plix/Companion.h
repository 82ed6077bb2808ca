#pragma once
// Starting a companion program (print, plixaval) and waiting for its end.
#include <QString>

class QWidget;

namespace zarnel {

// The companion's executable beside plix (folder), or empty when there is
// no such executable file.
QString companionPath(const QString& folder, const QString& name);

// Starts program with no arguments and workingFolder as working directory
// and waits until it has ended; window takes no input meanwhile but keeps
// repainting. False when the program could not be started.
bool runAndWait(QWidget* window, const QString& program, const QString& workingFolder);

} // namespace zarnel
