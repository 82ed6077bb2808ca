#pragma once
// printf-style fixed-point texts with the comma decimal separator, for the
// chart's tick labels and mouse read-out. Kept private to the charts until
// the shared text formats offer the same.
#include <QString>

namespace zarnel::charts_detail {

// Like printf("%*.*f", width, decimals, value) with ',' for the decimal point.
QString fixedComma(double value, int width, int decimals);

} // namespace zarnel::charts_detail
