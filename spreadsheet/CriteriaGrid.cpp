/*
 * Wires criteria editing into a DBGrid. The constructor hooks the grid's title click and cell
 * background, and it keeps the selected column in column_, because a table refresh resets the
 * grid's current cell. Each action changes the CriteriaList and then calls refresh(), which
 * reloads the table, restores the column, repaints the cells and header, and emits
 * criteriaChanged.
 */
#include "CriteriaGrid.h"
#include "CriterionDialog.h"
#include "data/DBGrid.h"
#include "data/Table.h"
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace zarnel {

CriteriaGrid::CriteriaGrid(DBGrid& grid, CriteriaList& criteria, std::function<bool()> ignoreTitleClick)
    : QObject(&grid), grid_(grid), criteria_(criteria), ignoreTitleClick_(std::move(ignoreTitleClick))
{
    // By default the dialog runs with exec; a caller may replace this to place the dialog.
    runDialog = [](TForm7& d) { return d.exec(); };
    grid_.onTitleClick = [this](int column, int) { DBGrid1TitleClick(column); };
    grid_.model().cellBackground = [this](int, int column) { return DBGrid1DrawColumnCell(column); };
    // A refresh resets the grid's current cell; the selected column is kept here.
    connect(grid_.selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        if (i.isValid())
            column_ = i.column();
    });
}

void CriteriaGrid::selectColumn(int column)
{
    column_ = column;
    // The current cell moves only when the table's record number is a row of the model; NoUpdate
    // leaves the selection itself as it is.
    const int row = grid_.table().recNo();
    if (row >= 0 && row < grid_.model().rowCount())
        grid_.selectionModel()->setCurrentIndex(grid_.model().index(row, column), QItemSelectionModel::NoUpdate);
}

QString CriteriaGrid::fieldOfColumn(int column) const
{
    // A negative index means the column shows no field, which gives an empty name.
    const int f = grid_.model().fieldAt(column);
    return f < 0 ? QString() : grid_.table().field(f).fieldName();
}

QString CriteriaGrid::selectedField() const
{
    return fieldOfColumn(column_);
}

void CriteriaGrid::refresh()
{
    Table& t = grid_.table();
    // The column is saved first because the refresh resets the grid's current cell.
    const int column = column_;
    if (t.active())
        t.refresh();
    selectColumn(column);
    grid_.viewport()->update();
    grid_.horizontalHeader()->viewport()->update();
    emit criteriaChanged();
}

void CriteriaGrid::DBGrid1TitleClick(int column)
{
    if (ignoreTitleClick_ && ignoreTitleClick_())
        return;
    const QString field = fieldOfColumn(column);
    if (field.isEmpty())
        return;
    // The click selects the column: "/" and "?" act on it afterwards.
    selectColumn(column);

    TForm7 dialog(grid_.window());
    dialog.campo->setText(grid_.table().fieldByName(field).displayLabel());
    if (criteria_.has(field)) {
        dialog.criter->setCurrentIndex(criteria_.operatorOf(field));
        dialog.valor->setText(criteria_.valueOf(field));
    }
    const int result = runDialog(dialog);
    const QString value = criterionText(dialog.valor->text());
    // An empty value removes the entry whatever the button. Accepted stores the operator and
    // value, Ignore removes the entry, and any other result leaves the list, though the refresh
    // still runs.
    if (value.isEmpty()) {
        criteria_.remove(field);
    } else if (result == QDialog::Accepted) {
        criteria_.set(field, dialog.criter->currentIndex(), value);
    } else if (result == TForm7::Ignore) {
        criteria_.remove(field);
    }
    refresh();
}

void CriteriaGrid::removeSelectedCriterion()
{
    const QString field = selectedField();
    if (field.isEmpty())
        return;
    criteria_.remove(field);
    refresh();
}

void CriteriaGrid::criterionFromCurrentCell()
{
    const QString field = selectedField();
    Table& t = grid_.table();
    if (field.isEmpty() || !t.active() || t.isEmpty())
        return;
    // Takes the current record's display text of the selected field as the value, with operator
    // code 0.
    criteria_.set(field, 0, t.fieldByName(field).displayText());
    refresh();
}

void CriteriaGrid::clearCriteria()
{
    criteria_.clear();
    refresh();
}

std::optional<QColor> CriteriaGrid::DBGrid1DrawColumnCell(int column) const
{
    if (criteria_.isEmpty())
        return std::nullopt;
    // Column 0 turns aqua whenever any criterion is set, marking a filtered grid.
    if (column == 0 || criteria_.has(fieldOfColumn(column)))
        return aqua();
    return std::nullopt;
}

} // namespace zarnel
