#pragma once
// Conversions between stored values, plain text and display text.
#include "FieldDef.h"
#include <QVariant>

namespace zarnel {

// Plain text of a value: dates dd/mm/yyyy, numbers with a comma, no format.
QString plainText(const FieldDef& f, const QVariant& v);
// Display text: the display format when there is one, else the plain text.
QString formattedText(const FieldDef& f, const QVariant& v);
// A value of the field's type from any variant; text is cut to the size.
// Returns false when v cannot be taken by the field.
bool coerce(const FieldDef& f, const QVariant& v, QVariant& out);
// text with every unpaired surrogate replaced by U+FFFD, so that what is
// stored reads back as it was given.
QString wholeCharacters(const QString& text);
// Typed text to a value; throws DatasetError with the conversion message.
QVariant parseText(const FieldDef& f, const QString& text);

} // namespace zarnel
