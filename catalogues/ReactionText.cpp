/*
 * Right-aligns text by prepending one space at a time until its pixel width reaches 80% of
 * boxWidth; a font whose space has no width returns the text unchanged, since padding could never
 * grow it.
 */
#include "ReactionText.h"

namespace zarnel {

QString padReactionText(const QString& text, const QFontMetrics& metrics, int boxWidth)
{
    const int limit = int(0.8 * boxWidth);
    if (metrics.horizontalAdvance(QLatin1Char(' ')) <= 0)
        return text;
    QString out = text;
    while (metrics.horizontalAdvance(out) < limit)
        out.prepend(QLatin1Char(' '));
    return out;
}

} // namespace zarnel
