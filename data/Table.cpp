/*
 * Holds the core of Table: opening and closing, the current row, navigation over the visible rows,
 * key search, filter and refresh, the master-detail link and the gate that holds back notices
 * while controls are disabled. The visible rows are the sorted vector keys_, and row_ indexes into
 * it. setRow is the one place that loads current_ through recordAtRow, resets original_ and
 * modified_, makes each detail re-read, then notifies and calls afterScroll. Each navigation step
 * first calls requireBrowse, which posts a modified edit or cancels an untouched one, so moving
 * never leaves an edit open. Every row notice goes through a notify helper that, while disabled_
 * is above zero, only sets a pending flag for enableControls to send.
 */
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

Table::Table(Store& store, const TableDef& def, QObject* parent)
    : QObject(parent), store_(store), def_(def)
{
    setObjectName(def.name);
    store_.attach(this);
    // A Field is made for each definition entry, so field index i always matches def_.fields[i].
    // Calculated fields stay out of storedIdx_, which is the list prepare and post build columns
    // and bind values from.
    for (int i = 0; i < def_.fields.size(); ++i) {
        fields_.push_back(std::make_unique<Field>(this, i, def_.fields[i]));
        if (!def_.fields[i].calculated)
            storedIdx_.push_back(i);
    }
    for (const QString& k : def_.keyFields)
        keyIdx_.push_back(def_.indexOf(k));
    // current_ is a blank record of this definition even while closed, so field reads on a closed
    // table have a record of the right shape.
    current_ = Record(&def_);
    original_ = current_;
}

Table::Table(Store& store, const TableDef& def, const QString& select, QObject* parent)
    : Table(store, def, parent)
{
    // A non-empty query_ makes readOnly() true, and then prepare builds no write statements.
    query_ = select;
}

Table::~Table()
{
    // The link is undone from both sides: the master's details_ loses this table, and each
    // detail's master_ is cleared, so no pointer to a destroyed table is left behind.
    if (attached_)
        store_.detach(this);
    if (master_)
        master_->details_.erase(std::remove(master_->details_.begin(), master_->details_.end(), this),
                                master_->details_.end());
    for (Table* d : details_)
        d->master_ = nullptr;
}

QVariantList Table::currentKey() const
{
    // There is no key while inserting because the new row has no entry in keys_ yet.
    if (row_ < 0 || keys_.empty() || state_ == DataState::Insert)
        return {};
    return keyValues(keys_[size_t(row_)]);
}

void Table::storeChanged()
{
    if (!active())
        return;
    // An open edit is never disturbed here; post and cancel run the re-read through
    // reloadIfPending once the table is back in Browse.
    if (state_ == DataState::Edit || state_ == DataState::Insert) {
        reloadPending_ = true;
        return;
    }
    reloadPending_ = false;
    refresh();
}

void Table::followStore()
{
    // A detail re-reads as its master moves; a query is read whole.
    if (!active() || state_ != DataState::Browse || !scanUsable())
        return;
    const qint64 v = store_.dataVersion();
    // keysVersion_ is the data version the keys were read at, so an equal version means nothing
    // was committed since. A negative version means the store cannot tell, and the table always
    // refreshes.
    if (v >= 0 && v == keysVersion_)
        return;
    refresh();
}

void Table::reloadIfPending()
{
    if (!reloadPending_ || state_ != DataState::Browse)
        return;
    reloadPending_ = false;
    refresh();
}

void Table::open()
{
    // Opening twice is a no-op.
    if (active())
        return;
    // The statements are built before the keys are read. setRow is passed notify false because
    // notifyReload follows. bof_ is forced true because setRow clears it when there are rows; for
    // example, with 3 rows the table stands on row 0 with bof true and eof false.
    prepare();
    state_ = DataState::Browse;
    loadKeys();
    if (keys_.empty())
        setRow(-1, false);
    else
        setRow(0, false);
    bof_ = true;
    notifyReload();
    emit stateChanged();
}

void Table::close()
{
    if (!active())
        return;
    // Closing never fails, so it is safe while an error unwinds (a recording
    // whose server went away): the edit is dropped even when the row it
    // stood on cannot be read back.
    if (state_ == DataState::Edit || state_ == DataState::Insert) {
        try {
            cancel();
        } catch (...) {
        }
    }
    // The table is already inactive and row_ is -1 before the details are told, so they re-read
    // against a closed master.
    state_ = DataState::Inactive;
    keys_.clear();
    cache_.clear();
    dropGroups();
    qGroups_.reset();
    row_ = -1;
    current_ = Record(&def_);
    qFetch_.reset();
    qInsert_.reset();
    qUpdates_.clear();
    qDelete_.reset();
    qBlock_.reset();
    for (Table* d : details_) {
        try {
            d->masterScrolled();
        } catch (...) {
            // The detail shows no rows of a closed master; it re-reads when
            // the master opens again.
        }
    }
    notifyReload();
    emit stateChanged();
}

void Table::requireActive() const
{
    if (!active())
        throw DatasetError(QStringLiteral("A tabela %1 está fechada.").arg(def_.name));
}

void Table::requireWritable() const
{
    if (readOnly())
        throw DatasetError(QStringLiteral("A consulta %1 é somente para leitura.").arg(def_.name));
}

void Table::requireBrowse()
{
    // A post that throws leaves the edit in place and stops the navigation that asked for Browse.
    if (state_ == DataState::Edit || state_ == DataState::Insert) {
        if (modified_)
            post();
        else
            cancel();
    }
}

// A row out of range is clamped: with 5 keys, setRow(9) lands on row 4 and setRow(-3) on row 0.
// Callers such as first and last set bof_ and eof_ again afterwards, because this clears both
// whenever there are rows.
void Table::setRow(int row, bool notify)
{
    if (keys_.empty()) {
        // With no rows the current record is blank with its calculated fields filled, and both bof
        // and eof are true.
        row_ = -1;
        current_ = Record(&def_);
        applyCalc(current_);
        bof_ = eof_ = true;
    } else {
        row_ = std::clamp(row, 0, int(keys_.size()) - 1);
        current_ = recordAtRow(row_);
        bof_ = eof_ = false;
    }
    original_ = current_;
    modified_ = false;
    for (Table* d : details_)
        d->masterScrolled();
    if (notify)
        notifyCurrent();
    if (afterScroll)
        afterScroll(*this);
}

QString Table::displayTextAt(int row, int field) const
{
    // The row being inserted shows at index recordCount() and is drawn from current_, since it has
    // no key to read it by.
    const Record r = (state_ == DataState::Insert && row == int(keys_.size())) ? current_ : recordAt(row);
    return displayText(field, r.at(field));
}

QString Table::displayText(int field, const QVariant& value) const
{
    const Field& f = *fields_[size_t(field)];
    // An onGetText handler replaces the field's standard formatting entirely.
    if (f.onGetText)
        return f.onGetText(value);
    return formattedText(f.def(), value);
}

// ---- navigation ------------------------------------------------------------

void Table::first()
{
    requireActive();
    requireBrowse();
    setRow(0);
    bof_ = true;
    eof_ = keys_.empty();
}

void Table::last()
{
    requireActive();
    requireBrowse();
    // On an empty table this asks for row -1, which setRow treats as the empty case.
    setRow(int(keys_.size()) - 1);
    eof_ = true;
    bof_ = keys_.empty();
}

void Table::next()
{
    requireActive();
    requireBrowse();
    // At the last row, eof is set without moving or sending any notice; for example, with 3 rows
    // on row 2, next() only sets eof.
    if (keys_.empty() || row_ >= int(keys_.size()) - 1) {
        eof_ = true;
        return;
    }
    setRow(row_ + 1);
}

void Table::prior()
{
    requireActive();
    requireBrowse();
    if (keys_.empty() || row_ <= 0) {
        bof_ = true;
        return;
    }
    setRow(row_ - 1);
}

void Table::moveTo(int row)
{
    requireActive();
    // The early return applies only in Browse. During an edit, even on the same row, requireBrowse
    // posts or cancels it and setRow reloads the row.
    if (row == row_ && state_ == DataState::Browse)
        return;
    requireBrowse();
    setRow(row);
}

bool Table::findKey(const QVariantList& key)
{
    requireActive();
    requireBrowse();
    if (key.isEmpty())
        return false;
    // The second part of the probe is the smallest value, so lower_bound stops at the first key
    // whose first part matches. For example, with keys (5,1),(5,2) and key {5}, the probe (5,min)
    // lands on (5,1). With two values the probe is exact.
    Key probe{key[0].toLongLong(), std::numeric_limits<qint64>::min()};
    if (key.size() > 1)
        probe[1] = key[1].toLongLong();
    auto it = std::lower_bound(keys_.begin(), keys_.end(), probe);
    if (it == keys_.end() || (*it)[0] != probe[0] || (key.size() > 1 && (*it)[1] != probe[1]))
        return findStoredKey(key);
    setRow(int(it - keys_.begin()));
    return true;
}

// A row another program wrote after this table read its keys: it joins the
// visible rows when it belongs to them.
bool Table::findStoredKey(const QVariantList& key)
{
    if (readOnly() || key.size() < (keyless() ? 1 : keyCount()))
        return false;
    std::optional<Record> r = lookup(key);
    if (!r || !matchesDetail(*r) || (filtered_ && filter_ && !filter_(*r)))
        return false;
    // The key is built with 0 in the second part for a one-value key, the same way refresh builds
    // its default key.
    Key k{key[0].toLongLong(), key.size() > 1 ? key[1].toLongLong() : 0};
    auto it = std::lower_bound(keys_.begin(), keys_.end(), k);
    // A key already among the visible rows is not added twice, and the table does not move.
    if (it != keys_.end() && *it == k)
        return false;
    it = keys_.insert(it, k);
    const int row = int(it - keys_.begin());
    cache_.put(k, std::move(*r));
    notifyInserted(row, row);
    setRow(row);
    return true;
}

// ---- filter, refresh, master-detail ---------------------------------------

void Table::setFiltered(bool on)
{
    // The flag is kept even while closed, and open's key read then applies it.
    filtered_ = on;
    if (!active())
        return;
    requireBrowse();
    loadKeys();
    notifyReload();
    setRow(0);
    bof_ = true;
}

void Table::refresh()
{
    requireActive();
    requireBrowse();
    // Refresh keeps the position by key. For example, with keys 10,20,30 on 20, if 20 was deleted
    // the new keys are 10,30 and lower_bound(20) gives index 1, which is 30. Past the end, setRow
    // clamps to the last row.
    const bool had = row_ >= 0 && !keys_.empty();
    const Key k = had ? keys_[size_t(row_)] : Key{0, 0};
    dropGroups();
    loadKeys();
    int row = 0;
    if (had) {
        auto it = std::lower_bound(keys_.begin(), keys_.end(), k);
        row = int(it - keys_.begin());
    }
    notifyReload();
    setRow(row);
}

void Table::setMaster(Table* master, const QString& masterField, const QString& detailField)
{
    // The table leaves its old master's list before it joins the new one, so it is never
    // registered twice.
    if (master_)
        master_->details_.erase(std::remove(master_->details_.begin(), master_->details_.end(), this),
                                master_->details_.end());
    master_ = master;
    masterField_ = masterField;
    detailIdx_ = master ? def_.indexOf(detailField) : -1;
    if (master_)
        master_->details_.push_back(this);
    if (active())
        masterScrolled();
}

void Table::masterScrolled()
{
    if (!active())
        return;
    // While the master's controls are disabled the detail only marks itself stale; the master's
    // enableControls re-runs this.
    if (master_ && master_->controlsDisabled()) {
        staleDetail_ = true;
        return;
    }
    staleDetail_ = false;
    const QVariant mv = masterValue();
    // A pending detail edit is cancelled, not posted, when the master moves.
    if (state_ == DataState::Edit || state_ == DataState::Insert)
        cancel();
    // Same master row as before: keep the position.
    if (mv == shownMaster_ && !keys_.empty() && mv.isValid()) {
        return;
    }
    shownMaster_ = mv;
    loadKeys();
    notifyReload();
    setRow(0);
    bof_ = true;
}

void Table::disableControls() { ++disabled_; }

void Table::enableControls()
{
    // An unmatched enable is ignored. The notices go out only when the outermost disable is
    // undone; for example, two disables and one enable leave disabled_ at 1 and send nothing.
    if (disabled_ == 0)
        return;
    if (--disabled_ > 0)
        return;
    if (pendingReset_) {
        pendingReset_ = false;
        emit rowsReloaded();
        emit rowsReset();
    }
    if (pendingCurrent_) {
        pendingCurrent_ = false;
        emit currentChanged(row_);
    }
    // Details skipped while controls were disabled re-read now.
    for (Table* d : details_)
        if (d->staleDetail_)
            d->masterScrolled();
}

void Table::notifyReload()
{
    if (disabled_ > 0) {
        pendingReset_ = true;
        return;
    }
    emit rowsReloaded();
    emit rowsReset();
}

void Table::notifyInserted(int first, int last)
{
    if (disabled_ > 0) {
        pendingReset_ = true;
        return;
    }
    emit rowsInserted(first, last);
    emit rowsReset();
}

void Table::notifyRemoved(int first, int last)
{
    // An empty range, such as deleteAll on no rows, sends nothing.
    if (last < first)
        return;
    if (disabled_ > 0) {
        pendingReset_ = true;
        return;
    }
    emit rowsRemoved(first, last);
    emit rowsReset();
}

// A changed value is read again when a view paints; no notice is owed while
// controls are disabled.
void Table::notifyChanged(int row)
{
    if (disabled_ == 0 && row >= 0)
        emit rowChanged(row);
}

void Table::notifyCurrent()
{
    if (disabled_ > 0) {
        pendingCurrent_ = true;
        return;
    }
    emit currentChanged(row_);
}

Field& Table::fieldByName(const QString& name) const
{
    // fieldByName throws for an unknown name, while findField returns nullptr.
    Field* f = findField(name);
    if (!f)
        throw DatasetError(QStringLiteral("%1: campo '%2' não encontrado.").arg(def_.name, name));
    return *f;
}

Field* Table::findField(const QString& name) const
{
    const int i = def_.indexOf(name);
    return i < 0 ? nullptr : fields_[size_t(i)].get();
}

} // namespace zarnel
