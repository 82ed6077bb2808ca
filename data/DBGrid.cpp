#include "DBGrid.h"
#include "RowIndicator.h"
#include "DatasetError.h"
#include "common/Dialogs.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>

namespace zarnel {

DBGrid::DBGrid(Table& table, QWidget* parent) : QTableView(parent), model_(new TableModel(table, this))
{
    // Before the model: setting it reports the current row to the indicator.
    indicator_ = new RowIndicator(this);
    setVerticalHeader(indicator_);
    // Before the model too: a million rows then take this size at once.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (onTitleClick)
            onTitleClick(col, model_->fieldAt(col));
    });
    connect(&table, &Table::currentChanged, this, &DBGrid::syncToTable);
    connect(&table, &Table::stateChanged, this, &DBGrid::syncToTable);
    // The selection model was connected to the model first, so by the time
    // these run it has already followed the inserted or removed rows. Rows
    // that came or went above the current one move it without any notice
    // of the view's own: the grid goes back to the table's row.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &DBGrid::rememberSelection);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, signal, this, [this] {
            rememberSelection();
            syncToTable();
        });
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { resetting_ = true; });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        resetting_ = false;
        restoreSelection();
        syncToTable();
    });
    connect(model_, &QAbstractItemModel::layoutChanged, this, &DBGrid::syncToTable);
    fitColumns();
    syncToTable();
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
    // In single selection the highlight only shows the current row; it is
    // no bookmark.
    selectionModel()->clearSelection();
    kept_.clear();
    syncToTable();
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
    if (!model_->inStep())
        return rows;
    const int n = table().recordCount();
    for (const QModelIndex& i : selectionModel()->selectedRows())
        if (i.row() < n)
            rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<Table::Key> DBGrid::selectedKeys() const
{
    QList<Table::Key> keys;
    if (!model_->inStep()) {
        // Changes wait for the views: the last selection seen stands.
        keys.reserve(qsizetype(kept_.size()));
        for (const Table::Key& k : kept_)
            keys << k;
        return keys;
    }
    for (int row : selectedRowsInOrder())
        keys << table().keyAt(row);
    return keys;
}

void DBGrid::selectKeys(const QList<Table::Key>& keys)
{
    kept_.assign(keys.begin(), keys.end());
    std::sort(kept_.begin(), kept_.end());
    kept_.erase(std::unique(kept_.begin(), kept_.end()), kept_.end());
    resetting_ = true; // clearing must not overwrite kept_
    selectionModel()->clearSelection();
    resetting_ = false;
    restoreSelection();
}

void DBGrid::rememberSelection()
{
    // Mid-notice or while the views lag behind the table, rows do not name
    // the keys they showed.
    if (resetting_ || !model_->inStep())
        return;
    kept_.clear();
    const int n = table().recordCount();
    for (const QModelIndex& i : selectionModel()->selectedRows())
        if (i.row() < n)
            kept_.push_back(table().keyAt(i.row()));
    std::sort(kept_.begin(), kept_.end());
}

void DBGrid::restoreSelection()
{
    if (kept_.empty() || !model_->inStep())
        return;
    if (selectionMode() == QAbstractItemView::SingleSelection) {
        kept_.clear();
        return;
    }
    QItemSelection sel;
    const Table& t = table();
    const int n = t.recordCount();
    const int lastColumn = std::max(0, model_->columnCount() - 1);
    int start = -1;
    auto close = [&](int end) {
        if (start >= 0)
            sel.select(model_->index(start, 0), model_->index(end, lastColumn));
        start = -1;
    };
    for (int r = 0; r < n; ++r) {
        if (std::binary_search(kept_.begin(), kept_.end(), t.keyAt(r))) {
            if (start < 0)
                start = r;
        } else {
            close(r - 1);
        }
    }
    close(n - 1);
    resetting_ = true;
    selectionModel()->select(sel, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    resetting_ = false;
    rememberSelection(); // rows that left the view drop out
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
    if (!t.active() || !model_->inStep() || model_->changingRows() || current.row() >= t.recordCount()
        || current.row() == t.recNo()) {
        if (current.row() != tableRow())
            QTimer::singleShot(0, this, &DBGrid::syncToTable);
        return;
    }
    try {
        // The table's move reaches syncToTable; the selection is the user's
        // to set (Qt sets it after this for a click).
        QScopedValueRollback guard(userMove_, true);
        t.moveTo(current.row());
    } catch (const DatasetError& e) {
        refusedMove(e.userText());
    }
}

// A click selects its row after the move was asked: once the event is over
// the grid goes back to the row the table stayed on. The reason is shown
// then too, outside the view's own event handling.
void DBGrid::refusedMove(const QString& text)
{
    syncToTable();
    QPointer<DBGrid> self(this);
    QTimer::singleShot(0, this, [self, text] {
        if (!self)
            return;
        self->syncToTable();
        if (!text.isEmpty())
            dialogs().showError(self->window(), text);
    });
}

void DBGrid::showEvent(QShowEvent* e)
{
    QTableView::showEvent(e);
    syncToTable();
}

int DBGrid::indicatedRow() const { return indicator_->markedRow(); }

int DBGrid::tableRow() const
{
    const Table& t = table();
    if (!t.active())
        return -1;
    if (t.state() == DataState::Insert)
        return t.recordCount();
    return t.recNo();
}

void DBGrid::syncToTable()
{
    // While the views lag behind the table its rows have no row numbers here
    // yet; the table tells again when they do.
    if (!model_->inStep())
        return;
    const int row = tableRow();
    indicator_->setMarkedRow(row < model_->rowCount() ? row : -1);
    if (userMove_ || row < 0 || row >= model_->rowCount())
        return;
    QScopedValueRollback guard(syncing_, true);
    const int col = std::max(0, currentIndex().column());
    const QModelIndex idx = model_->index(row, col);
    QItemSelectionModel* sel = selectionModel();
    // A single highlight is the current row's; a selection of several rows
    // is the user's own bookmarks and stays.
    const bool lone = selectionMode() == QAbstractItemView::SingleSelection || sel->selectedRows().size() == 1;
    if (lone && !sel->isRowSelected(row, {})) {
        sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else if (currentIndex() != idx) {
        sel->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    }
    if (isVisible())
        scrollTo(idx);
}

} // namespace zarnel
