#pragma once
// The suite's two window fonts on this platform: "courier new" and "arial"
// are the metric-compatible Liberation Mono and Liberation Sans.
#include <QFont>

namespace zarnel {

// pixelSize 0 keeps the application's default size.
QFont courierNewFont(int pixelSize = 0);
QFont arialFont(int pixelSize = 0);

} // namespace zarnel
