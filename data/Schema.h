#pragma once
// The five tables of the store: fields, labels, widths, formats, keys.
#include "FieldDef.h"

namespace zarnel::schema {

const TableDef& protocolos();
const TableDef& grupos();
const TableDef& avaliados();
const TableDef& maval();
const TableDef& saval();
QList<TableDef> all();

inline constexpr int kMaxProtocol = 128;

} // namespace zarnel::schema
