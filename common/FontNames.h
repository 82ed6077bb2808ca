#pragma once
// The suite's font names on this platform: "courier new", "arial" and
// "times new roman" are the metric-compatible Liberation fonts.
#include <QString>

namespace zarnel {

// The family to ask for in place of requested (case and spaces ignored);
// other names are returned as given.
QString platformFontFamily(const QString& requested);

} // namespace zarnel
