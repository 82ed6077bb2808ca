#pragma once
// The reaction time as the results show it: right-aligned in its box by
// single spaces in front, as long as the text is narrower than 80 per cent
// of the box (in the box's font, truncated to whole pixels).
#include <QFontMetrics>
#include <QString>

namespace zarnel {

QString padReactionText(const QString& text, const QFontMetrics& metrics, int boxWidth);

} // namespace zarnel
