// Editing: insert, edit, post, cancel and delete, and a row another program removed.
#include "Table.h"
#include "DatasetError.h"
#include "FieldValue.h"
#include "RowNames.h"
#include "SqlErrorText.h"
#include "StoredValue.h"
#include "Store.h"
#include <QSqlError>
#include <algorithm>
#include <limits>

namespace zarnel {

namespace {
// Lower case: a server's names are, and SQLite's compare without case.
QString quoted(const QString& n) { return QLatin1Char('"') + n.toLower() + QLatin1Char('"'); }

// Whether a stored value changed: a null and a value differ; numbers compare
// as numbers.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // An invalid QVariant and a null one both count as empty, so moving from one to the other is
    // not a change.
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    return a == b;
}

bool isConstraintError(const QSqlError& e) { return isKeyViolation(e); }

// The transaction a table's beforeWrite opened for one post: committed once
// the row is written and read back, rolled back when the post fails.
class HeldWrite {
public:
    // beforeWrite is called only when it is set and no transaction is open yet. held_ records
    // whether it really opened one, so a transaction the caller already holds is never committed
    // or rolled back here.
    explicit HeldWrite(Table& t) : store_(t.store())
    {
        if (!t.beforeWrite || store_.inTransaction())
            return;
        t.beforeWrite(t);
        held_ = store_.inTransaction();
    }
    ~HeldWrite()
    {
        // This runs when commit was never reached, for example when post throws. Rollback errors
        // are swallowed because this may run while an exception unwinds.
        if (held_)
            try { store_.rollback(); } catch (...) {}
    }
    void commit()
    {
        if (!held_)
            return;
        // held_ is cleared before committing, so a commit that fails is not rolled back again by
        // the destructor. A StoreError from the commit becomes a DatasetError.
        held_ = false;
        try {
            store_.commit();
        } catch (const StoreError& e) {
            throw DatasetError(e.text());
        }
    }
    HeldWrite(const HeldWrite&) = delete;
    HeldWrite& operator=(const HeldWrite&) = delete;
private:
    Store& store_;
    bool held_ = false;
};
} // namespace

void Table::prepare()
{
    if (readOnly())
        return;
    // Columns and placeholders come from storedIdx_ only. post and deleteRecord bind keyValues to
    // the WHERE placeholders in order.
    QStringList cols, params, sets, where;
    for (int i : storedIdx_) {
        cols << quoted(def_.fields[i].name);
        params << QStringLiteral("?");
        sets << quoted(def_.fields[i].name) + QStringLiteral("=?");
    }
    for (const QString& k : keyColumns())
        where << k + QStringLiteral("=?");
    const QString t = quoted(def_.name);
    const QString w = where.join(QStringLiteral(" AND "));
    auto make = [&](const QString& sql) {
        auto q = std::make_unique<QSqlQuery>(store_.db());
        if (!q->prepare(sql))
            throw DatasetError(QStringLiteral("Erro ao preparar a tabela %1: %2").arg(def_.name, sqlErrorText(q->lastError())));
        return q;
    };
    qFetch_ = make(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(cols.join(QLatin1Char(',')), t, w));
    qInsert_ = make(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t, cols.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
    // UPDATE statements are built lazily by updateFor, so earlier ones are dropped whenever the
    // table is prepared again.
    qUpdates_.clear();
    qDelete_ = make(QStringLiteral("DELETE FROM %1 WHERE %2").arg(t, w));
}

QSqlQuery& Table::updateFor(const std::vector<int>& changedFields)
{
    // The cache is keyed by the exact list of changed field indices. For example, an edit that
    // changes fields {2,5} builds its UPDATE once, and later edits of the same two fields reuse
    // it.
    auto it = qUpdates_.find(changedFields);
    if (it != qUpdates_.end())
        return *it->second;
    QStringList sets, where;
    for (int i : changedFields)
        sets << quoted(def_.fields[i].name) + QStringLiteral("=?");
    // Nothing changed: the statement still tells whether the row is there.
    if (sets.isEmpty()) {
        const QString first = quoted(def_.fields[storedIdx_.front()].name);
        sets << first + QLatin1Char('=') + first;
    }
    for (const QString& k : keyColumns())
        where << k + QStringLiteral("=?");
    auto q = std::make_unique<QSqlQuery>(store_.db());
    if (!q->prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                        .arg(quoted(def_.name), sets.join(QLatin1Char(',')), where.join(QStringLiteral(" AND ")))))
        throw DatasetError(QStringLiteral("Erro ao preparar a tabela %1: %2").arg(def_.name, sqlErrorText(q->lastError())));
    return *qUpdates_.emplace(changedFields, std::move(q)).first->second;
}

void Table::rowGone(int row, bool deleting)
{
    // The row may differ from row_ when requireSame finds a gone row elsewhere among the visible
    // rows.
    const Key k = keys_[size_t(row)];
    const QString text = deleting ? rowGoneOnDeleteText(def_, keyValues(k)) : rowGoneOnWriteText(def_, keyValues(k));
    // The edit is dropped without cancel or afterCancel running. reloadPending_ is cleared because
    // the rows are fixed up here directly.
    const bool wasEditing = state_ != DataState::Browse;
    state_ = DataState::Browse;
    modified_ = false;
    reloadPending_ = false;
    keys_.erase(keys_.begin() + row);
    cache_.erase(k);
    dropGroups();
    if (wasEditing)
        emit stateChanged();
    notifyRemoved(row, row);
    // setRow keeps the same index, so the row after the removed one takes its place, clamped to
    // the last row. For example, removing row 4 of 5 lands on row 3.
    setRow(row_);
    throw RowGoneError(text);
}

void Table::requireStored()
{
    requireActive();
    // Read-only tables, the row being inserted and an empty table have nothing in the store to
    // check.
    if (readOnly() || state_ == DataState::Insert || keys_.empty() || row_ < 0)
        return;
    if (!fetchStored(keys_[size_t(row_)]))
        rowGone(row_, false);
}

Table::SeenRow Table::seenRow() const
{
    SeenRow seen;
    seen.key = currentKey();
    // An identity is taken only for keyed tables, from the first part of the key; otherwise it
    // stays -1.
    if (!seen.key.isEmpty() && !keyless())
        seen.identity = store_.rowIdentity(def_, keys_[size_t(row_)][0]);
    return seen;
}

void Table::rowReplaced(const Key& k, bool deleting)
{
    const QString text = rowReplacedText(def_, keyValues(k), deleting);
    // The state becomes Browse first, so refresh's requireBrowse neither posts nor cancels the
    // abandoned edit.
    if (state_ != DataState::Browse) {
        state_ = DataState::Browse;
        modified_ = false;
        emit stateChanged();
    }
    reloadPending_ = false;
    cache_.erase(k);
    dropGroups();
    // The window shows the row that stands there now.
    refresh();
    findKey(keyValues(k));
    throw RowReplacedError(text);
}

void Table::requireSame(const SeenRow& seen, bool deleting)
{
    requireActive();
    if (readOnly() || keyless() || seen.key.isEmpty())
        return;
    Key k{0, 0};
    // Only the first two key values fit in a Key; a missing second part stays 0.
    for (qsizetype i = 0; i < seen.key.size() && i < 2; ++i)
        k[size_t(i)] = seen.key[i].toLongLong();
    if (!fetchStored(k)) {
        auto it = std::lower_bound(keys_.begin(), keys_.end(), k);
        // A row still among the visible rows leaves them through rowGone, which throws. Otherwise
        // the error is thrown directly with the key as it was seen.
        if (it != keys_.end() && *it == k)
            rowGone(int(it - keys_.begin()), deleting);
        throw RowGoneError(deleting ? rowGoneOnDeleteText(def_, seen.key) : rowGoneOnWriteText(def_, seen.key));
    }
    if (seen.identity >= 0) {
        const qint64 now = store_.rowIdentity(def_, k[0], true);
        // A negative identity now means the store cannot tell, and then no replacement is claimed.
        if (now >= 0 && now != seen.identity)
            rowReplaced(k, deleting);
    }
    // The window may have moved while a question was open: act on that row.
    if (currentKey() != seen.key)
        findKey(seen.key);
}

// Reads the rows from `row` on in one range query, so walking a table does
// not cost one query per row.
// ---- editing ---------------------------------------------------------------

void Table::append()
{
    requireActive();
    requireWritable();
    // An open edit is posted or cancelled before the new row starts.
    requireBrowse();
    if (beforeInsert)
        beforeInsert(*this);
    state_ = DataState::Insert;
    current_ = Record(&def_);
    // The detail field takes the master's value before onNewRecord runs, so the handler already
    // sees it.
    if (master_ && detailIdx_ >= 0)
        current_[detailIdx_] = masterValue();
    modified_ = false;
    // The new row shows before its defaults are written, so views hear of it
    // before they hear of its values.
    notifyInserted(int(keys_.size()), int(keys_.size()));
    if (onNewRecord)
        onNewRecord(*this);
    // Calculated fields are filled after onNewRecord has set the defaults.
    applyCalc(current_);
    emit stateChanged();
}

void Table::edit()
{
    requireActive();
    requireWritable();
    if (state_ == DataState::Edit || state_ == DataState::Insert)
        return;
    // Editing an empty table starts an insert instead.
    if (keys_.empty()) {
        append();
        return;
    }
    // Start from what the store holds now.
    cache_.erase(keys_[size_t(row_)]);
    std::optional<Record> stored = fetchStored(keys_[size_t(row_)]);
    if (!stored)
        rowGone(row_, false);
    // The row's identity now, compared by post just before writing.
    editIdentity_ = keyless() ? -1 : store_.rowIdentity(def_, keys_[size_t(row_)][0]);
    current_ = std::move(*stored);
    original_ = current_;
    state_ = DataState::Edit;
    modified_ = false;
    emit stateChanged();
}

void Table::setFieldValue(int index, const QVariant& v)
{
    if (state_ != DataState::Edit && state_ != DataState::Insert)
        throw DatasetError(QStringLiteral("A tabela %1 não está em edição.").arg(def_.name));
    current_[index] = v;
    modified_ = true;
    applyCalc(current_);
    // The edited row's notice goes to its own index, and the row being inserted is notified at
    // index recordCount().
    if (state_ == DataState::Edit && row_ >= 0)
        notifyChanged(row_);
    else if (state_ == DataState::Insert)
        notifyChanged(int(keys_.size()));
}

void Table::post()
{
    requireActive();
    if (state_ != DataState::Edit && state_ != DataState::Insert)
        return;
    // beforePost runs before HeldWrite, so a beforePost that throws leaves no transaction open.
    if (beforePost)
        beforePost(*this);
    HeldWrite held(*this);
    // An edit writes only the fields it changed: what another program
    // wrote meanwhile to the others stays.
    std::vector<int> changed;
    // For example, with stored fields {0,1,3} and only field 3 changed, the UPDATE sets field 3
    // alone, binding one value and then the key values. An insert binds every stored field.
    if (state_ == DataState::Edit)
        for (int i : storedIdx_)
            if (!sameValue(current_.at(i), original_.at(i)))
                changed.push_back(i);
    QSqlQuery& q = state_ == DataState::Insert ? *qInsert_ : updateFor(changed);
    int p = 0;
    for (int i : state_ == DataState::Insert ? storedIdx_ : changed)
        q.bindValue(p++, toStored(i, current_.at(i)));
    // The row's identity before this edit: its key fields, or the row id.
    const Key editedKey = state_ == DataState::Edit
        ? (keyless() ? keys_[size_t(row_)] : keyOf(original_)) : Key{0, 0};
    // The row the edit started on, not one another program stored since
    // under the same key: that one keeps what it holds.
    if (state_ == DataState::Edit && editIdentity_ >= 0) {
        const qint64 now = store_.rowIdentity(def_, editedKey[0], true);
        // finish runs before rowReplaced because that throws, and HeldWrite's destructor then
        // rolls the transaction back.
        if (now > 0 && now != editIdentity_) {
            q.finish();
            rowReplaced(editedKey, false);
        }
    }
    if (state_ == DataState::Edit)
        for (const QVariant& kv : keyValues(editedKey))
            q.bindValue(p++, kv);
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        q.finish();
        // A key or check violation gets its own short message; any other error carries the
        // driver's text.
        if (isConstraintError(e))
            throw DatasetError(QStringLiteral("Key violation."));
        if (isCheckViolation(e))
            throw DatasetError(QStringLiteral("Invalid value for field"));
        throw DatasetError(QStringLiteral("Não foi possível gravar na tabela %1: %2").arg(def_.name, sqlErrorText(e)));
    }
    // The insert id is used only to key a new row of a table without key fields.
    const QVariant rowId = q.lastInsertId();
    const int affected = q.numRowsAffected();
    q.finish();
    // An edit that touched no row means another program deleted the row, and rowGone throws before
    // the commit, which rolls the write back.
    if (state_ == DataState::Edit && affected == 0)
        rowGone(row_, false);
    if (state_ == DataState::Edit) {
        // The row as stored now: this edit's fields and another program's.
        std::optional<Record> stored = fetchStored(keyless() ? editedKey : keyOf(current_));
        if (stored)
            current_ = std::move(*stored);
    }
    // The commit comes after the read-back, so the read-back sees the row inside the same
    // transaction.
    held.commit();
    dropGroups();
    const Key newKey = !keyless() ? keyOf(current_)
        : state_ == DataState::Insert ? Key{rowId.toLongLong(), 0} : editedKey;
    const bool wasInsert = state_ == DataState::Insert;
    // Where the row showed before: the extra row at the end when inserting.
    const int oldRow = wasInsert ? int(keys_.size()) : row_;
    if (!wasInsert) {
        const Key oldKey = editedKey;
        // When the key changed, the old entry leaves keys_ and the new one is placed in order
        // below.
        if (oldKey != newKey) {
            auto it = std::lower_bound(keys_.begin(), keys_.end(), oldKey);
            if (it != keys_.end() && *it == oldKey)
                keys_.erase(it);
        }
    }
    // Whether the row still belongs to this detail's master row decides whether it stays among the
    // visible rows.
    const bool visible = matchesDetail(current_);
    auto it = std::lower_bound(keys_.begin(), keys_.end(), newKey);
    if (visible && (it == keys_.end() || *it != newKey))
        it = keys_.insert(it, newKey);
    else if (!visible && it != keys_.end() && *it == newKey)
        keys_.erase(it); // moved to another master row
    state_ = DataState::Browse;
    modified_ = false;
    applyCalc(current_);
    if (!wasInsert)
        cache_.erase(editedKey);
    original_ = current_;
    cache_.put(newKey, current_);
    if (visible) {
        row_ = int(it - keys_.begin());
    } else if (!keys_.empty()) {
        // When the row is no longer visible, the table stays at the same index, clamped, and loads
        // that row.
        row_ = std::clamp(row_, 0, int(keys_.size()) - 1);
        current_ = recordAtRow(row_);
        original_ = current_;
    } else {
        row_ = -1;
    }
    bof_ = eof_ = keys_.empty();
    // Details re-read because their master's values may have changed.
    for (Table* d : details_)
        d->masterScrolled();
    emit stateChanged();
    // For example, inserting into 3 rows gives oldRow 3. If the new key sorts to index 1, views
    // get rowsRemoved(3,3) and then rowsInserted(1,1). When the row keeps its index, only
    // rowChanged is sent.
    if (!visible) {
        notifyRemoved(oldRow, oldRow);
    } else if (oldRow == row_) {
        notifyChanged(row_);
    } else {
        notifyRemoved(oldRow, oldRow);
        notifyInserted(row_, row_);
    }
    notifyCurrent();
    if (afterPost)
        afterPost(*this);
    // A store change that arrived during the edit is applied only after afterPost.
    reloadIfPending();
}

void Table::cancel()
{
    if (state_ != DataState::Edit && state_ != DataState::Insert)
        return;
    const bool wasInsert = state_ == DataState::Insert;
    state_ = DataState::Browse;
    modified_ = false;
    // row_ is not moved by append, so cancelling an insert returns to the row the table stood on.
    // Calculated fields are applied here only for the blank record.
    if (wasInsert) {
        current_ = row_ >= 0 && !keys_.empty() ? recordAtRow(row_) : Record(&def_);
        if (keys_.empty())
            applyCalc(current_);
        // Back on a real row: the numbering's move to the last row is over.
        bof_ = eof_ = keys_.empty();
    } else {
        current_ = original_;
    }
    original_ = current_;
    emit stateChanged();
    // The extra insert row at index recordCount() disappears; a cancelled edit only repaints its
    // row.
    if (wasInsert)
        notifyRemoved(int(keys_.size()), int(keys_.size()));
    else if (row_ >= 0)
        notifyChanged(row_);
    if (afterCancel)
        afterCancel(*this);
    reloadIfPending();
}

void Table::deleteRecord()
{
    requireActive();
    requireWritable();
    // Deleting a row that was never written just cancels it.
    if (state_ == DataState::Insert) {
        cancel();
        return;
    }
    // An edit is cancelled, not posted, before its row is deleted.
    if (state_ == DataState::Edit)
        cancel();
    if (keys_.empty())
        throw DatasetError(QStringLiteral("Não há registro para esta operação."));
    const Key k = keys_[size_t(row_)];
    const QVariantList kv = keyValues(k);
    for (int i = 0; i < kv.size(); ++i)
        qDelete_->bindValue(i, kv[i]);
    if (!qDelete_->exec()) {
        const QString err = sqlErrorText(qDelete_->lastError());
        qDelete_->finish();
        throw DatasetError(QStringLiteral("Não foi possível excluir da tabela %1: %2").arg(def_.name, err));
    }
    const int affected = qDelete_->numRowsAffected();
    qDelete_->finish();
    // No row deleted means another program removed it first, and rowGone throws with the delete's
    // wording.
    if (affected == 0)
        rowGone(row_, true);
    dropGroups();
    keys_.erase(keys_.begin() + row_);
    cache_.erase(k);
    notifyRemoved(row_, row_);
    // The same index now holds the following row, clamped to the last, or the blank record when
    // none are left.
    setRow(row_);
    if (afterDelete)
        afterDelete(*this);
}

void Table::deleteAll()
{
    requireActive();
    requireWritable();
    if (state_ == DataState::Insert || state_ == DataState::Edit)
        cancel();
    if (keys_.empty())
        return;
    // A filtered table, or one that is no detail, deletes row by row through deleteRecord.
    // Controls stay disabled so views get a single reset, and the catch re-enables them before
    // rethrowing so the counter stays balanced.
    if (filtered_ || !master_ || detailIdx_ < 0) {
        disableControls();
        try {
            first();
            while (!isEmpty())
                deleteRecord();
        } catch (...) {
            enableControls();
            throw;
        }
        enableControls();
        return;
    }
    // A whole detail set in one statement.
    QSqlQuery q(store_.db());
    // This removes every stored row whose detail field holds the master's current value in one
    // statement.
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(quoted(def_.name), quoted(def_.fields[detailIdx_].name)));
    q.addBindValue(masterValue());
    if (!q.exec())
        throw DatasetError(QStringLiteral("Não foi possível excluir da tabela %1: %2").arg(def_.name, sqlErrorText(q.lastError())));
    q.finish();
    dropGroups();
    for (const Key& k : keys_)
        cache_.erase(k);
    const int removed = int(keys_.size());
    keys_.clear();
    // The removed range is reported as 0..n-1 in one notice, and setRow(0) on the now empty table
    // loads the blank record.
    notifyRemoved(0, removed - 1);
    setRow(0);
    if (afterDelete)
        afterDelete(*this);
}

} // namespace zarnel
