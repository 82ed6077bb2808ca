#include "DBGrid.h"
#include "DatasetError.h"
#include "Table.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

namespace zarnel {

DBGrid::DBGrid(Table& table, QWidget* parent) : QTableView(parent), model_(new TableModel(table, this))
{
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (onTitleClick)
            onTitleClick(col, model_->fieldAt(col));
    });
    connect(&table, &Table::currentChanged, this, &DBGrid::followTable);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { followTable(this->table().recNo()); });
    fitColumns();
    followTable(table.recNo());
}

void DBGrid::setColumnNames(const QStringList& fieldNames)
{
    model_->setColumnNames(fieldNames);
    fitColumns();
}

void DBGrid::setColumnTitle(const QString& fieldName, const QString& title)
{
    model_->setColumnTitle(fieldName, title);
    fitColumns();
}

void DBGrid::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void DBGrid::fitColumns()
{
    const int cw = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < model_->columnCount(); ++c) {
        const Field& f = table().field(model_->fieldAt(c));
        const QString title = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const int titleW = fontMetrics().horizontalAdvance(title) + 12;
        setColumnWidth(c, std::max(titleW, std::min(f.displayWidth(), 60) * cw + 8));
    }
}

QList<int> DBGrid::selectedRowsInOrder() const
{
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        if (i.row() < table().recordCount())
            rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DBGrid::keyPressEvent(QKeyEvent* e)
{
    if (onKey && onKey(e))
        return;
    QTableView::keyPressEvent(e);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid())
        return;
    Table& t = table();
    if (!t.active() || current.row() >= t.recordCount() || current.row() == t.recNo())
        return;
    try {
        t.moveTo(current.row());
    } catch (const DatasetError&) {
        followTable(t.recNo());
    }
}

void DBGrid::followTable(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    syncing_ = true;
    const int col = std::max(0, currentIndex().column());
    const QModelIndex idx = model_->index(row, col);
    if (selectionMode() == QAbstractItemView::SingleSelection)
        setCurrentIndex(idx);
    else
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    scrollTo(idx);
    syncing_ = false;
}

} // namespace zarnel
