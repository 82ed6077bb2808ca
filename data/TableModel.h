#pragma once
// Grid adapter: the visible rows of a Table as a Qt model. In Insert state
// the new row shows as an extra last row.
//
// The model keeps the keys of the rows the views were told of. When the
// table's rows change it compares them with the table's keys and tells the
// views which rows came and went, so selections and the current cell stay
// on their rows through posts, deletes and inserts; only a change too wide to
// tell row by row (a filter or a refresh that moved many rows) resets it.
#include "Table.h"
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <functional>
#include <optional>
#include <vector>

namespace zarnel {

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
    // Title colour hook: text colour of a column's title; call
    // titlesChanged() when what it answers changes.
    std::function<std::optional<QColor>(int column)> titleForeground;
    void titlesChanged();

    // Whether the rows the views know of are the table's rows (false while
    // the table's controls are disabled and changes wait).
    bool inStep() const;
    // True while the model tells the views of rows that came and went: a
    // view moving its current cell then is not the user moving it.
    bool changingRows() const { return changing_; }
    // Row notices wider than this many ranges reset the model instead.
    static constexpr int MaxRanges = 32;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    int tableRows() const;
    void takeTableRows();
    void follow();
    void changed(int row);

    Table& table_;
    QList<int> columns_;
    QHash<int, QString> titles_;       // by field index
    std::vector<Table::Key> shown_;    // keys of the rows the views were told of
    bool newRowShown_ = false;         // the Insert state's extra row
    bool changing_ = false;
};

} // namespace zarnel
