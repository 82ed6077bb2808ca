/*
 * Reads and writes one row's values by field name, finding the slot through the TableDef's
 * indexOf. With no TableDef or an unknown name, reads give a null value or empty text and writes
 * are ignored.
 */
#include "Record.h"
#include "FieldValue.h"

namespace zarnel {

QVariant Record::value(const QString& field) const
{
    const int i = def_ ? def_->indexOf(field) : -1;
    return i < 0 ? QVariant() : values_[i];
}

// These convert the looked-up value, so an unknown name gives 0, 0.0 or an invalid date.
int Record::asInteger(const QString& field) const { return value(field).toInt(); }
double Record::asFloat(const QString& field) const { return value(field).toDouble(); }
QDate Record::asDate(const QString& field) const { return value(field).toDate(); }

QString Record::asString(const QString& field) const
{
    const int i = def_ ? def_->indexOf(field) : -1;
    return i < 0 ? QString() : plainText(def_->fields[i], values_[i]);
}

void Record::setValue(const QString& field, const QVariant& v)
{
    const int i = def_ ? def_->indexOf(field) : -1;
    if (i >= 0)
        values_[i] = v;
}

} // namespace zarnel
