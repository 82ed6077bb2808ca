/*
 * Converts field values between stored form, plain text and display text. coerce is the gate for
 * every value a field stores: it maps a variant to the field's type or reports failure. For text
 * it strips NUL, cuts to size and repairs lone surrogates through wholeCharacters. parseText reads
 * typed text, throws a Portuguese message on a bad number or date, and passes text to coerce. A
 * null value always reads back as an empty string.
 */
#include "FieldValue.h"
#include "DatasetError.h"
#include "common/TextFormats.h"
#include <cmath>
#include <limits>

namespace zarnel {

QString plainText(const FieldDef& f, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc: return QString::number(v.toLongLong());
    case FieldType::Number: return formatGeneral(v.toDouble());
    case FieldType::Date: return formatDate(v.toDate());
    case FieldType::Text:
    case FieldType::Memo: return v.toString();
    }
    return v.toString();
}

QString formattedText(const FieldDef& f, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    // The format applies to numeric fields only; integers are formatted as doubles, so 7 is given
    // to formatFloat as 7.0.
    if (!f.displayFormat.isEmpty()
        && (f.type == FieldType::Number || f.type == FieldType::Integer || f.type == FieldType::AutoInc))
        return formatFloat(v.toDouble(), f.displayFormat);
    return plainText(f, v);
}

QString wholeCharacters(const QString& text)
{
    // The engine turns a lone high surrogate and whatever follows it into
    // one character, so the stored text would lose the next letter.
    QString out = text;
    // A valid surrogate pair is stepped over as one character. A lone half becomes U+FFFD, and the
    // letter after it is kept.
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            out[i] = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

bool coerce(const FieldDef& f, const QVariant& v, QVariant& out)
{
    // Null or invalid input becomes null for every type, so any field can be emptied.
    if (!v.isValid() || v.isNull()) {
        out = QVariant();
        return true;
    }
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok) {
            // A string that toLongLong rejects is retried with parseInteger and must still fit in
            // an int.
            if (v.typeId() == QMetaType::QString) {
                const auto p = parseInteger(v.toString());
                if (!p)
                    return false;
                if (*p < std::numeric_limits<int>::min() || *p > std::numeric_limits<int>::max())
                    return false;
                out = int(*p);
                return true;
            }
            return false;
        }
        // 3000000000 converts to qlonglong but lies outside int, so it is refused instead of
        // wrapping.
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return false;
        out = int(n);
        return true;
    }
    case FieldType::Number: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // NaN and infinity are refused.
        if (!ok || !std::isfinite(d))
            return false;
        out = d;
        return true;
    }
    case FieldType::Date: {
        // A QDate passes only if it is valid; a QDateTime keeps only its date part.
        if (v.typeId() == QMetaType::QDate) {
            out = v;
            return v.toDate().isValid();
        }
        if (v.typeId() == QMetaType::QDateTime) {
            out = v.toDateTime().date();
            return true;
        }
        const QString s = v.toString();
        // Text is tried as ISO yyyy-MM-dd first, then through parseDate.
        QDate d = QDate::fromString(s, Qt::ISODate);
        if (!d.isValid()) {
            const auto p = parseDate(s);
            if (!p)
                return false;
            d = *p;
        }
        out = d;
        return true;
    }
    case FieldType::Text: {
        // A NUL pasted from another program is invisible, and a server
        // cannot hold it in a text: it never reaches a field.
        QString s = v.toString().remove(QChar(u'\0'));
        // With size 5 and a fifth unit that is a high surrogate, the truncation leaves 5 units and
        // the dangling half is chopped, leaving 4.
        if (f.size > 0 && s.size() > f.size) {
            s.truncate(f.size);
            // Never half a character: a pair cut in two loses its first half too.
            if (s.back().isHighSurrogate())
                s.chop(1);
        }
        s = wholeCharacters(s);
        // Empty text is stored as null, so an empty string and no value read the same.
        out = s.isEmpty() ? QVariant() : QVariant(s);
        return true;
    }
    case FieldType::Memo: {
        const QString s = wholeCharacters(v.toString().remove(QChar(u'\0')));
        out = s.isEmpty() ? QVariant() : QVariant(s);
        return true;
    }
    }
    return false;
}

QVariant parseText(const FieldDef& f, const QString& text)
{
    // Spaces alone count as empty. Error messages quote the untrimmed text.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const auto p = parseInteger(t);
        if (!p || *p < std::numeric_limits<int>::min() || *p > std::numeric_limits<int>::max())
            throw DatasetError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
        return int(*p);
    }
    case FieldType::Number: {
        const auto p = parseNumber(t);
        if (!p)
            throw DatasetError(QStringLiteral("'%1' não é um número válido").arg(text));
        return *p;
    }
    case FieldType::Date: {
        const auto p = parseDate(t);
        if (!p)
            throw DatasetError(QStringLiteral("'%1' não é uma data válida").arg(text));
        return *p;
    }
    case FieldType::Text:
    case FieldType::Memo: {
        QVariant out;
        // Text fields get the untrimmed text, so its spaces are kept. The result of coerce can be
        // ignored because text and memo always coerce.
        coerce(f, text, out);
        return out;
    }
    }
    return QVariant();
}

} // namespace zarnel
