#pragma once
// The printer's own view of maval and saval: field order, display labels,
// widths and formats (they differ from the main program's).
#include "data/FieldDef.h"

namespace zarnel {

class Table;

namespace printfields {

// maval in the printer's field order (34 fields; ProtocoloN and GrupoN hidden).
const TableDef& maval();
// saval with the printer's labels and formats.
const TableDef& saval();
// The list work table: maval's fields, no key, two narrower widths.
const TableDef& s2();

// Attaches the total-time text to Tempototal of a table with that field.
void attachTotalTimeText(Table& t);

} // namespace printfields
} // namespace zarnel
