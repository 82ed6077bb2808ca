#include "TableModel.h"
#include "Table.h"

namespace zarnel {

TableModel::TableModel(Table& table, QObject* parent) : QAbstractTableModel(parent), table_(table)
{
    for (int i = 0; i < table.fieldCount(); ++i)
        if (table.field(i).visible())
            columns_ << i;
    connect(&table, &Table::rowsReset, this, &TableModel::reset);
    connect(&table, &Table::stateChanged, this, &TableModel::reset);
    connect(&table, &Table::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void TableModel::reset()
{
    beginResetModel();
    endResetModel();
}

void TableModel::setColumns(const QList<int>& fieldIndices)
{
    beginResetModel();
    columns_ = fieldIndices;
    endResetModel();
}

void TableModel::setColumnNames(const QStringList& fieldNames)
{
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
    titles_.insert(i, title);
    const int col = int(columns_.indexOf(i));
    if (col >= 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
}

int TableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !table_.active())
        return 0;
    return table_.recordCount() + (table_.state() == DataState::Insert ? 1 : 0);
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
    if (f < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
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

QVariant TableModel::headerData(int section, Qt::Orientation o, int role) const
{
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
