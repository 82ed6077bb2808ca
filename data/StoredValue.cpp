/*
 * Converts between the form a field's value has in the store and the form tables use.
 * fromStoredValue reads: a null becomes an invalid QVariant, a number is taken from text only when
 * the text is neither odd nor blank, and a date is read from its ISO prefix. toStoredValue writes:
 * an empty value becomes a null typed after the field, and a date becomes ISO text.
 */
#include "StoredValue.h"
#include "OddValues.h"
#include <QDate>

namespace zarnel {

QVariant fromStoredValue(const FieldDef& f, const QVariant& v)
{
    if (v.isNull())
        return QVariant();
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Number:
        // Words or bytes another program wrote are no number: empty, not 0.
        if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
            // For example, " " in a Number field reads as empty rather than 0.
            if (isOddStoredValue(f, v) || v.toString().trimmed().isEmpty())
                return QVariant();
        }
        break;
    default: break;
    }
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc: return v.toInt();
    case FieldType::Number: return v.toDouble();
    case FieldType::Date: {
        // Taking the first ten characters lets a text with a time after the date still read. A
        // text that does not parse reads as empty.
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    default: return v.toString();
    }
}

QVariant toStoredValue(const FieldDef& f, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        switch (f.type) {
        case FieldType::Integer:
        // The null carries the column's type, so the driver binds it as that type.
        case FieldType::AutoInc: return QVariant(QMetaType::fromType<int>());
        case FieldType::Number: return QVariant(QMetaType::fromType<double>());
        default: return QVariant(QMetaType::fromType<QString>());
        }
    }
    if (f.type == FieldType::Date)
        return v.toDate().toString(Qt::ISODate);
    return v;
}

} // namespace zarnel
