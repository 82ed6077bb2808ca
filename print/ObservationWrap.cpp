#include "ObservationWrap.h"

namespace zarnel::report {

QString flattenObservation(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
        if (c == QLatin1Char(' ') && out.endsWith(QLatin1Char(' ')))
            continue;
        out += c;
    }
    return out;
}

QStringList wrapObservation(const QString& raw, int width)
{
    const QString text = flattenObservation(raw);
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype lastCut = -1, end = -1;
        QChar quote;
        for (qsizetype i = start; i < n; ++i) {
            const QChar c = text[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                // An apostrophe without a partner (D'ÁVILA) is a plain letter;
                // taking it as an open quote would keep the rest on one line.
                if (text.indexOf(c, i + 1) >= 0)
                    quote = c;
            } else if (i != start && (c == QLatin1Char(' ') || c == QLatin1Char('-'))) {
                if (i - start + 1 > width) { // past the width: the first cut point ends the line
                    end = i;
                    break;
                }
                lastCut = i;
            }
            if (quote.isNull() && i - start + 1 >= width && lastCut >= 0) {
                end = lastCut;
                break;
            }
        }
        if (end < 0) {
            lines << text.mid(start);
            break;
        }
        lines << text.mid(start, end - start + 1);
        start = end + 1;
    }
    return lines;
}

} // namespace zarnel::report
