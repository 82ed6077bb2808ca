/*
 * Mirrors a Table's visible rows as a Qt table model. shown_ holds the keys the views were last
 * told of, and newRowShown_ marks the Insert state's extra last row. On rowsReset and
 * stateChanged, follow() merges shown_ with the table's current keys and sends precise remove and
 * insert notices, falling back to a full reset when the keys are unsorted or the change is too
 * scattered. rowChanged only repaints one row. data() and headerData() map a column to a field
 * index through columns_ and ask the table for the text, with optional hooks supplying colours.
 */
#include "TableModel.h"
#include <QScopedValueRollback>
#include <algorithm>

namespace zarnel {

// Columns default to the visible fields, and the rows are taken before connecting, so the first
// notice already compares against the table's current keys.
TableModel::TableModel(Table& table, QObject* parent) : QAbstractTableModel(parent), table_(table)
{
    for (int i = 0; i < table.fieldCount(); ++i)
        if (table.field(i).visible())
            columns_ << i;
    takeTableRows();
    connect(&table, &Table::rowsReset, this, &TableModel::follow);
    connect(&table, &Table::stateChanged, this, &TableModel::follow);
    connect(&table, &Table::rowChanged, this, &TableModel::changed);
}

int TableModel::tableRows() const
{
    if (!table_.active())
        return 0;
    // The Insert state adds one row after the recorded ones, matching the extra row that
    // rowCount() counts from newRowShown_.
    return table_.recordCount() + (table_.state() == DataState::Insert ? 1 : 0);
}

bool TableModel::inStep() const
{
    // Only the counts are compared, not the keys. For example, 10 shown keys plus the new row
    // equal 11 when the table has 10 records in Insert state.
    return !table_.controlsDisabled() && int(shown_.size()) + (newRowShown_ ? 1 : 0) == tableRows();
}

void TableModel::takeTableRows()
{
    // Cleared first, so an inactive table leaves the model with zero rows.
    shown_.clear();
    newRowShown_ = false;
    if (!table_.active())
        return;
    shown_ = table_.visibleKeys();
    newRowShown_ = table_.state() == DataState::Insert;
}

void TableModel::follow()
{
    if (table_.controlsDisabled())
        return; // the table tells again when they are enabled
    // changing_ stays true for the whole call and is restored on every return, including the early
    // ones.
    QScopedValueRollback guard(changing_, true);
    // The table's own keys, compared where they are: a million rows are
    // not copied for a change that moved none.
    static const std::vector<Table::Key> none;
    // The static empty vector lets now be a reference in both cases.
    const std::vector<Table::Key>& now = table_.active() ? table_.visibleKeys() : none;
    const int n = int(now.size());
    const bool newRowNow = table_.active() && table_.state() == DataState::Insert;
    // With the same keys, only the extra row can differ, and it sits at row n, after every keyed
    // row.
    if (now == shown_) {
        if (newRowShown_ && !newRowNow) {
            beginRemoveRows({}, n, n);
            newRowShown_ = false;
            endRemoveRows();
        } else if (!newRowShown_ && newRowNow) {
            beginInsertRows({}, n, n);
            newRowShown_ = true;
            endInsertRows();
        }
        return;
    }
    // Rows are in key order: one merge tells which keys left and came.
    const bool ordered = std::is_sorted(now.begin(), now.end()) && std::is_sorted(shown_.begin(), shown_.end());
    std::vector<std::pair<int, int>> gone, came; // ranges of old rows, of new rows
    // A row directly after the last range extends it. For example, rows 4, 5 and 6 give the range
    // (4,6), and a later row 9 starts (9,9).
    auto add = [](std::vector<std::pair<int, int>>& v, int row) {
        if (!v.empty() && v.back().second == row - 1)
            v.back().second = row;
        else
            v.emplace_back(row, row);
    };
    if (ordered) {
        size_t i = 0, j = 0;
        // An old key below the new cursor has left and a new key below the old cursor has come.
        // For example, shown {1,2,4} against now {1,3,4} gives gone (1,1) in old rows and came
        // (1,1) in new rows.
        while (i < shown_.size() || j < now.size()) {
            if (j == now.size() || (i < shown_.size() && shown_[i] < now[j]))
                add(gone, int(i++));
            else if (i == shown_.size() || now[j] < shown_[i])
                add(came, int(j++));
            else
                ++i, ++j;
        }
    }
    if (!ordered || int(gone.size() + came.size()) > MaxRanges) {
        beginResetModel();
        takeTableRows();
        endResetModel();
        return;
    }
    // The extra row goes first: it is the last row, and the removals and insertions below would
    // otherwise shift its number.
    if (newRowShown_) {
        const int last = int(shown_.size());
        beginRemoveRows({}, last, last);
        newRowShown_ = false;
        endRemoveRows();
    }
    // Bottom up, so the rows above keep their numbers.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        beginRemoveRows({}, it->first, it->second);
        // shown_ is edited with each notice, so it always matches what the views were told.
        shown_.erase(shown_.begin() + it->first, shown_.begin() + it->second + 1);
        endRemoveRows();
    }
    // Top down: every row above a new one is already where it belongs.
    for (const auto& [first, last] : came) {
        beginInsertRows({}, first, last);
        // came ranges are in new-row numbers. Once the removals are done and the earlier ranges
        // are inserted, first is already the final position, and the copy from now leaves shown_
        // equal to now.
        shown_.insert(shown_.begin() + first, now.begin() + first, now.begin() + last + 1);
        endInsertRows();
    }
    if (newRowNow) {
        beginInsertRows({}, n, n);
        newRowShown_ = true;
        endInsertRows();
    }
}

void TableModel::changed(int row)
{
    // Skipped when no columns are shown, since index(row, -1) is not a valid cell.
    if (row >= 0 && row < rowCount() && !columns_.isEmpty())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TableModel::setColumns(const QList<int>& fieldIndices)
{
    // The reset also retakes the rows, so the views resynchronise both columns and rows.
    QScopedValueRollback guard(changing_, true);
    beginResetModel();
    columns_ = fieldIndices;
    takeTableRows();
    endResetModel();
}

void TableModel::setColumnNames(const QStringList& fieldNames)
{
    // Names the table does not know are dropped, so there can be fewer columns than names.
    QList<int> idx;
    for (const QString& n : fieldNames) {
        const int i = table_.def().indexOf(n);
        if (i >= 0)
            idx << i;
    }
    setColumns(idx);
}

void TableModel::setColumnTitle(const QString& fieldName, const QString& title)
{
    const int i = table_.def().indexOf(fieldName);
    if (i < 0)
        return;
    // Titles are kept by field index, so they survive setColumns(); a header notice is sent only
    // while that field is shown.
    titles_.insert(i, title);
    const int col = int(columns_.indexOf(i));
    if (col >= 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
}

int TableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size()) + (newRowShown_ ? 1 : 0);
}

int TableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int f = fieldAt(index.column());
    // Between a change and its notice (controls disabled) a row may be gone.
    if (f < 0 || index.row() >= tableRows())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // The model row is passed straight to the table, which holds because shown_ follows the
        // table's key order.
        return table_.displayTextAt(index.row(), f);
    case Qt::TextAlignmentRole: {
        const FieldType t = table_.field(f).type();
        const bool numeric = t == FieldType::Integer || t == FieldType::AutoInc || t == FieldType::Number;
        return QVariant(int((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    case Qt::BackgroundRole:
        if (cellBackground)
            if (auto c = cellBackground(index.row(), index.column()))
                return *c;
        return {};
    case Qt::ForegroundRole:
        if (cellForeground)
            if (auto c = cellForeground(index.row(), index.column()))
                return *c;
        return {};
    default:
        return {};
    }
}

void TableModel::titlesChanged()
{
    if (!columns_.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
}

QVariant TableModel::headerData(int section, Qt::Orientation o, int role) const
{
    // The title colour is answered before the role check below, which would otherwise reject
    // ForegroundRole.
    if (role == Qt::ForegroundRole && o == Qt::Horizontal && titleForeground) {
        if (const std::optional<QColor> c = titleForeground(section))
            return *c;
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Vertical)
        return QString();
    const int f = fieldAt(section);
    if (f < 0)
        return {};
    return titles_.contains(f) ? titles_.value(f) : table_.field(f).displayLabel();
}

} // namespace zarnel
