#pragma once
// The list work table filled with the selected evaluations, read from the
// store in blocks. A stored value that the work table's field takes
// unchanged (a whole number of 32 bits, a finite number, a date kept as
// "yyyy-mm-dd", a short well-formed text, an empty value) is copied as it
// is; a row with any other value goes through each field's own conversion
// and validation, as Field::setValue does. The stored rows are the same
// either way.
#include <QList>

namespace zarnel {

class Table;

// Appends the given rows of maval, in that order, to the table t (empty and
// on a store of its own), field by position: calculated fields of t are
// left out. An evaluation another program removed meanwhile reads as its
// key alone. Throws StoreError or DatasetError.
void copyEvaluations(Table& maval, Table& t, const QList<int>& mavalRows);

} // namespace zarnel
