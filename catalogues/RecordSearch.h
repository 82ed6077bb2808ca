#pragma once
// Word search over any table: the record text of a row is every field's plain
// text between "/[" and "]\", and a row matches when that text contains the
// last search word, compared character for character.
#include "SearchState.h"

class QWidget;

namespace zarnel {

class Table;

// The record text of the table's current row.
QString recordText(const Table& table);

// Asks for a word (the last one is offered; cancelling keeps it), stores it
// in upper case, then searches from the first row. Returns whether a row
// was found.
bool FindWord(QWidget* parent, Table& table, SearchState& search);

// From the current row forward: stops on the first row whose record text
// contains the last word and differs from the last hit. When none does, the
// table ends past its last row. Returns whether a row was found.
bool FindNext(Table& table, SearchState& search);

} // namespace zarnel
