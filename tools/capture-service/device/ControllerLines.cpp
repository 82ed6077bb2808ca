/*
 * Splits the controller's serial byte stream into lines and turns each line into one of four item
 * kinds. feed() appends bytes, next() takes complete lines off the front one at a time and skips
 * blank ones, and parse() classifies a line by its start marker, its "terminals:" prefix or its
 * semicolon-separated fields, with ControllerOther for anything else.
 */
#include "ControllerLines.h"
#include <limits>

namespace zarnel::service {

namespace {
// Plain digits only, with no sign or spaces. Eighteen digits at most keeps v * 10 inside qint64.
// For example "007" gives 7, and a value above max gives nullopt.
std::optional<qint64> number(QByteArrayView text, qint64 max)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v > max)
        return std::nullopt;
    return v;
}
} // namespace

void ControllerLines::feed(QByteArrayView bytes)
{
    buffer_.append(bytes);
    // Junk without a line end is not kept for ever.
    if (buffer_.size() > kMaxLine && !buffer_.contains('\n'))
        buffer_ = buffer_.right(kMaxLine);
}

std::optional<ControllerLines::Item> ControllerLines::next()
{
    for (;;) {
        const qsizetype end = buffer_.indexOf('\n');
        if (end < 0)
            return std::nullopt;
        QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        // Trailing CR and spaces are stripped, so CR LF and LF lines parse alike.
        while (!line.isEmpty() && (line.endsWith('\r') || line.endsWith(' ')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        return parse(line);
    }
}

ControllerLines::Item ControllerLines::parse(QByteArrayView raw)
{
    const QByteArray line = raw.trimmed().toByteArray();
    static const QByteArray start = "Wifi-Controller-";
    // The marker may appear anywhere in the line, so bytes sent before it are ignored; the version
    // is whatever follows it.
    const qsizetype at = line.indexOf(start);
    if (at >= 0)
        return ControllerStart{QString::fromLatin1(line.mid(at + start.size())).trimmed()};
    if (line.startsWith("terminals:")) {
        ControllerTerminals t;
        // mid(10) skips "terminals:". "terminals:1;3;7;" gives [1, 3, 7]: the empty part after the
        // last ';' and any terminal above 63 are dropped silently.
        for (const QByteArray& part : line.mid(10).split(';'))
            if (const auto n = number(part.trimmed(), kControllerTerminals - 1))
                t.terminals << int(*n);
        return t;
    }
    const QList<QByteArray> parts = line.split(';');
    // "5;1200;1" gives terminal 5, 1200 ms, cut; any fourth field is ignored. State must be 0 or
    // 1, and ms is capped so that ms * 1000 still fits in qint64.
    if (parts.size() >= 3 && parts.size() <= 4) {
        const auto terminal = number(parts[0], kControllerTerminals - 1);
        const auto ms = number(parts[1], std::numeric_limits<qint64>::max() / 1000);
        const auto state = number(parts[2], 1);
        if (terminal && ms && state)
            return ControllerEvent{int(*terminal), *ms, *state == 1};
    }
    return ControllerOther{line};
}

} // namespace zarnel::service
