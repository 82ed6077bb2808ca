#pragma once
// A grid over a Table: follows and moves the table's current row, with hooks
// for title clicks, keys and cell colours, and multi-row selection kept as
// the rows' keys (bookmarks), returned in table order.
//
// The table's current row is the one truth: after any change of the rows
// (filter, refresh, rows another program wrote above, a refused move) the
// row indicator, the focused cell, the highlight of a single selection and
// the scroll position are put back on it.
#include "Table.h"
#include "TableModel.h"
#include <QTableView>
#include <functional>
#include <vector>

namespace zarnel {

class RowIndicator;

class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(Table& table, QWidget* parent = nullptr);

    Table& table() const { return model_->table(); }
    TableModel& model() const { return *model_; }
    void setColumnNames(const QStringList& fieldNames);
    void setColumnTitle(const QString& fieldName, const QString& title);
    void setMultiSelect(bool on);
    void setReadOnly(bool on) { readOnly_ = on; }
    // Sizes columns from the fields' display widths.
    void fitColumns();

    // The selection survives edits, posts, cancels, refreshes and filter
    // changes; rows that left the view drop out of it.
    // Keys of the selected rows, in table order.
    QList<Table::Key> selectedKeys() const;

    // The row the row indicator marks: the current row, the extra row while
    // inserting (-1 when none).
    int indicatedRow() const;
    // Puts the indicator, focused cell, single highlight and scroll position
    // on the table's current row (done by itself after every change).
    void syncToTable();

    // Selected rows (indices into the table's visible rows), in table order.
    QList<int> selectedRowsInOrder() const;
    // Replaces the selection by the visible rows among keys.
    void selectKeys(const QList<Table::Key>& keys);

    // Hooks. onKey returns true when it handled the key.
    std::function<void(int column, int fieldIndex)> onTitleClick;
    std::function<bool(QKeyEvent*)> onKey;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void showEvent(QShowEvent* e) override;

private:
    int tableRow() const;
    void refusedMove(const QString& text);
    void rememberSelection();
    void restoreSelection();
    TableModel* model_;
    RowIndicator* indicator_ = nullptr;
    bool readOnly_ = true;
    bool syncing_ = false;
    bool userMove_ = false; // the user moved the cell; Qt sets the selection
    bool resetting_ = false;
    std::vector<Table::Key> kept_; // selected keys, sorted
};

} // namespace zarnel
