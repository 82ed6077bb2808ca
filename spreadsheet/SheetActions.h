#pragma once
#include "data/Table.h"
#include <optional>
// What the data spreadsheet does to the evaluations shown, without its
// window: the averages text, the jump to a column's extreme, deleting an
// evaluation with its splits.
#include <QString>
#include <vector>

namespace zarnel {

class Table;

// "&Médias": walks the shown evaluations from the first to the last (which
// stays current) and builds the text of the seven means (single precision
// sums, as the figures were summed before).
QString averagesText(Table& maval);
// The seven fields it averages, in the order of the text.
std::vector<int> averagedFields(const Table& maval);

// Whether "<" and ">" work on a field (the integer and floating-point ones).
bool extremeAllowed(const Table& maval, int field);
inline const char* const kExtremeRefusal = "Opção não disponível neste campo";

// The Avaliacao of the shown evaluation with the greatest (or smallest)
// value of the field, the first in table order on a tie; empty values read
// as 0. -1 when nothing is shown.
int extremeEvaluation(Table& maval, int field, bool greatest);
// The key handler's walk and the move to the evaluation found.
void jumpToExtreme(Table& maval, int field, bool greatest);

// Deletes the evaluation the user saw (maval's current one when none is
// given) and all its splits in one transaction. Throws DatasetError (nothing
// deleted) when the store refuses, RowGoneError or RowReplacedError when
// another program deleted it or stored another under its number.
void deleteEvaluation(Table& maval, Table& saval, std::optional<Table::SeenRow> seen = std::nullopt);

} // namespace zarnel
