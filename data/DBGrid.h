#pragma once
// A grid over a Table: follows and moves the table's current row, with hooks
// for title clicks, keys and cell colours, and multi-row selection whose list
// is kept in table (key) order.
#include "TableModel.h"
#include <QTableView>
#include <functional>

namespace zarnel {

class Table;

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

    // Selected rows (indices into the table's visible rows), in table order.
    QList<int> selectedRowsInOrder() const;

    // Hooks. onKey returns true when it handled the key.
    std::function<void(int column, int fieldIndex)> onTitleClick;
    std::function<bool(QKeyEvent*)> onKey;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void followTable(int row);
    TableModel* model_;
    bool readOnly_ = true;
    bool syncing_ = false;
};

} // namespace zarnel
