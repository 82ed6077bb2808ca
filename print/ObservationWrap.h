#pragma once
// The evaluation's remarks as the report prints them: line breaks and tabs
// become blanks, runs of blanks one blank, wrapped at blanks and hyphens
// into lines of about 50 characters without splitting a quoted text.
#include <QStringList>

namespace zarnel::report {

// Collapses CR, LF, TAB to blanks and runs of blanks to one.
QString flattenObservation(const QString& text);
// Every wrapped line of the flattened text (not only the first three).
QStringList wrapObservation(const QString& text, int width = 50);

} // namespace zarnel::report
