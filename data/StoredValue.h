#pragma once
// How a field's value is kept in the store and read back: dates as ISO
// text, empty values as typed nulls. Read paths that bypass a Table's
// current row use these to see exactly what the table would.
#include "FieldDef.h"
#include <QVariant>

namespace zarnel {

// A value read from the store as the field's type (int, double, QDate,
// QString); null stays an invalid QVariant.
QVariant fromStoredValue(const FieldDef& f, const QVariant& v);
// A field value (as coerce() makes it) in the form it is bound to a statement.
QVariant toStoredValue(const FieldDef& f, const QVariant& v);

} // namespace zarnel
