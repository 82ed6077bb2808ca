/*
 * A field reads and writes its table's current row through its column index. Reads go through
 * Table::current. A write is coerced to the field's type, shown to onValidate, and only then
 * handed to Table::setFieldValue.
 */
#include "Field.h"
#include "DatasetError.h"
#include "FieldValue.h"
#include "Table.h"

namespace zarnel {

Field::Field(Table* table, int index, const FieldDef& def) : table_(table), index_(index), def_(def) {}

int Field::displayWidth() const
{
    // An explicit width wins; otherwise a text field uses its size and every other type uses 10.
    if (def_.displayWidth > 0)
        return def_.displayWidth;
    switch (def_.type) {
    case FieldType::Text: return def_.size;
    case FieldType::Date: return 10;
    case FieldType::Memo: return 10;
    default: return 10;
    }
}

QVariant Field::value() const { return table_->current().at(index_); }
bool Field::isNull() const { const QVariant v = value(); return !v.isValid() || v.isNull(); }
int Field::asInteger() const { return value().toInt(); }
double Field::asFloat() const { return value().toDouble(); }
QDate Field::asDate() const { return value().toDate(); }
QString Field::asString() const { return plainText(def_, value()); }

void Field::setValue(const QVariant& v)
{
    QVariant stored;
    // A value the type cannot take throws before validation. A throw from onValidate also leaves
    // the row unchanged, because setFieldValue is never reached.
    if (!coerce(def_, v, stored))
        throw DatasetError(QStringLiteral("Invalid value for field '%1'").arg(def_.name));
    if (onValidate)
        onValidate(*this, stored);
    table_->setFieldValue(index_, stored);
}

void Field::setAsString(const QString& text) { setValue(parseText(def_, text)); }

QString Field::displayText() const { return table_->displayText(index_, value()); }

} // namespace zarnel
