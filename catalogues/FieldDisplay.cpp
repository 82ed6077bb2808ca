/*
 * Keeps a read-only line edit in step with one field of a table's current row. The field index is
 * resolved once in the constructor, and the box reloads whenever the table reports a current-row,
 * state or row change.
 */
#include "FieldDisplay.h"
#include "data/Table.h"

namespace zarnel {

FieldDisplay::FieldDisplay(Table& table, const QString& fieldName, QWidget* parent)
    : QLineEdit(parent), table_(table), index_(table.def().indexOf(fieldName))
{
    setObjectName(fieldName);
    setReadOnly(true);
    connect(&table, &Table::currentChanged, this, &FieldDisplay::reload);
    connect(&table, &Table::stateChanged, this, &FieldDisplay::reload);
    connect(&table, &Table::rowChanged, this, &FieldDisplay::reload);
    reload();
}

void FieldDisplay::reload()
{
    // A field name missing from the table's definition gives index -1, and an inactive table has
    // no row, so in both cases the box is emptied instead of reading a field.
    if (index_ < 0 || !table_.active()) {
        clear();
        return;
    }
    setText(table_.field(index_).displayText());
}

} // namespace zarnel
