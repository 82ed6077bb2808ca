/*
 * Maps three common font names to their Liberation equivalents after trimming and lowercasing
 * them; any other name comes back untouched, spaces and case included.
 */
#include "FontNames.h"

namespace zarnel {

QString platformFontFamily(const QString& requested)
{
    const QString r = requested.trimmed().toLower();
    if (r == QLatin1String("courier new"))
        return QStringLiteral("Liberation Mono");
    if (r == QLatin1String("arial"))
        return QStringLiteral("Liberation Sans");
    if (r == QLatin1String("times new roman"))
        return QStringLiteral("Liberation Serif");
    return requested;
}

} // namespace zarnel
