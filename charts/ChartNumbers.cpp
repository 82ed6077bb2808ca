#include "ChartNumbers.h"
#include <cmath>

namespace zarnel::charts_detail {

QString fixedComma(double value, int width, int decimals)
{
    if (value == 0)
        value = 0; // no "-0"
    QString s = QString::asprintf("%*.*f", width, decimals, value);
    // "-0,0" for tiny negatives would read oddly next to a zero tick.
    if (s.trimmed().startsWith(QLatin1Char('-')) && std::fabs(value) < 0.5 * std::pow(10.0, -decimals))
        s = QString::asprintf("%*.*f", width, decimals, 0.0);
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace zarnel::charts_detail
