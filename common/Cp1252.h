#pragma once
// Windows-1252, the encoding of report packages and export files. Written out
// as a table: Qt's converters do not all know it without ICU.
#include <QByteArray>
#include <QString>

namespace zarnel {

// Encodes text; a character Windows-1252 cannot hold becomes one '?'
// (a surrogate pair counts as one character).
QByteArray toCp1252(const QString& text);
// The same appended to out (long outputs written line by line).
void appendCp1252(QByteArray& out, QStringView text);

// Decodes bytes. The five bytes Windows-1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the control characters of the same number, so
// decoding and encoding again gives back the same bytes.
QString fromCp1252(const QByteArray& bytes);

// The byte for a code point, or -1 when Windows-1252 has none.
int cp1252Byte(char32_t codePoint);

} // namespace zarnel
