#pragma once
// Grid adapter: the visible rows of a Table as a Qt model. In Insert state
// the new row shows as an extra last row.
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <functional>
#include <optional>

namespace zarnel {

class Table;

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(Table& table, QObject* parent = nullptr);

    Table& table() const { return table_; }
    // Field indices shown as columns, in order; default: the visible fields.
    void setColumns(const QList<int>& fieldIndices);
    void setColumnNames(const QStringList& fieldNames);
    // A grid's own title for a field's column, instead of its display label.
    void setColumnTitle(const QString& fieldName, const QString& title);
    const QList<int>& columns() const { return columns_; }
    int fieldAt(int column) const { return columns_.value(column, -1); }

    // Cell colour hook: background (and optional text colour) of a cell.
    std::function<std::optional<QColor>(int row, int column)> cellBackground;
    std::function<std::optional<QColor>(int row, int column)> cellForeground;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    void reset();
    Table& table_;
    QList<int> columns_;
    QHash<int, QString> titles_; // by field index
};

} // namespace zarnel
