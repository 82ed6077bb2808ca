#pragma once
// Building blocks of report text: line kinds and the field alignments.
#include <QString>

namespace zarnel::report {

inline constexpr QChar kFF = QChar(0x0C);   // page break
inline constexpr QChar kSTX = QChar(0x02);  // header line
inline constexpr QChar kETX = QChar(0x03);  // body line
inline constexpr QChar kSUB = QChar(0x1A);  // start/end of a graph block
inline const QString kCRLF = QStringLiteral("\r\n");

// Cut to width by dropping characters at the end, or filled with blanks at the end.
QString alignLeft(const QString& text, int width);
// Cut to width by dropping characters at the start, or filled with blanks at the start.
QString alignRight(const QString& text, int width);
// Without leading and trailing blanks and control characters.
QString trimText(const QString& text);

} // namespace zarnel::report
