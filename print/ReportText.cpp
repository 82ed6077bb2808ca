/*
 * Fixed-width field and trimming helpers for report text lines.
 */
#include "ReportText.h"

namespace zarnel::report {

QString alignLeft(const QString& text, int width)
{
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

QString alignRight(const QString& text, int width)
{
    return text.right(width).rightJustified(width, QLatin1Char(' '));
}

QString trimText(const QString& text)
{
    qsizetype b = 0, e = text.size();
    // Any code unit at or below U+0020 counts as blank, so tabs, CR, LF and the STX, ETX, FF and
    // SUB markers are stripped too.
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

} // namespace zarnel::report
