#pragma once
// The colours of the curves of a graph of several evaluations, by the
// evaluation's position among the selected ones: red, blue, green, fuchsia,
// aqua, lime, yellow, silver, then again from red.
#include <QColor>

namespace zarnel {

inline constexpr int CurvePaletteSize = 8;

QColor curveColor(int position);

} // namespace zarnel
