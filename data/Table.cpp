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
constexpr int kCacheLimit = 4096;

// Lower case: a server's names are, and SQLite's compare without case.
QString quoted(const QString& n) { return QLatin1Char('"') + n.toLower() + QLatin1Char('"'); }

// Whether a stored value changed: a null and a value differ; numbers compare
// as numbers.
bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    return a == b;
}

bool isConstraintError(const QSqlError& e) { return isKeyViolation(e); }
} // namespace

Table::Table(Store& store, const TableDef& def, QObject* parent)
    : QObject(parent), store_(store), def_(def)
{
    setObjectName(def.name);
    store_.attach(this);
    for (int i = 0; i < def_.fields.size(); ++i) {
        fields_.push_back(std::make_unique<Field>(this, i, def_.fields[i]));
        if (!def_.fields[i].calculated)
            storedIdx_.push_back(i);
    }
    for (const QString& k : def_.keyFields)
        keyIdx_.push_back(def_.indexOf(k));
    current_ = Record(&def_);
    original_ = current_;
}

Table::Table(Store& store, const TableDef& def, const QString& select, QObject* parent)
    : Table(store, def, parent)
{
    query_ = select;
}

Table::~Table()
{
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
    if (row_ < 0 || keys_.empty() || state_ == DataState::Insert)
        return {};
    return keyValues(keys_[size_t(row_)]);
}

void Table::storeChanged()
{
    if (!active())
        return;
    if (state_ == DataState::Edit || state_ == DataState::Insert) {
        reloadPending_ = true;
        return;
    }
    reloadPending_ = false;
    refresh();
}

void Table::reloadIfPending()
{
    if (!reloadPending_ || state_ != DataState::Browse)
        return;
    reloadPending_ = false;
    refresh();
}

QStringList Table::keyColumns() const
{
    QStringList out;
    if (keyless())
        out << Store::rowIdColumn();
    for (int k : keyIdx_)
        out << quoted(def_.fields[k].name);
    return out;
}

Table::Key Table::keyFromQuery(const QSqlQuery& q, int firstKeyColumn) const
{
    Key k{0, 0};
    const int n = keyless() ? 1 : std::min(2, keyCount());
    for (int i = 0; i < n; ++i) {
        const QVariant v = q.value(firstKeyColumn + i);
        // A key that is not an integer (another program wrote text there)
        // would read as 0 and show another row's data.
        if (!keyless() && !isIntegerKey(v))
            throw DatasetError(badKeyText(q, firstKeyColumn, i));
        k[size_t(i)] = v.toLongLong();
    }
    return k;
}

bool Table::isIntegerKey(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::ULongLong || t == QMetaType::UInt;
}

QString Table::badKeyText(const QSqlQuery& q, int firstKeyColumn, int bad) const
{
    const QVariant v = q.value(firstKeyColumn + bad);
    QString value = v.isNull() ? QStringLiteral("vazio") : QStringLiteral("\"%1\"").arg(v.toString().left(40));
    QStringList row;
    for (int i = 0; i < std::min(2, keyCount()); ++i)
        if (i != bad)
            row << QStringLiteral("%1 = %2").arg(def_.fields[keyIdx_[size_t(i)]].name, q.value(firstKeyColumn + i).toString().left(40));
    QString text = QStringLiteral("A tabela \"%1\" tem um valor inválido no campo \"%2\": %3 não é um número inteiro")
                       .arg(def_.name, def_.fields[keyIdx_[size_t(bad)]].name, value);
    if (!row.isEmpty())
        text += QStringLiteral(" (na linha de %1)").arg(row.join(QStringLiteral(", ")));
    return text + QStringLiteral(". A linha não pode ser mostrada; corrija o banco de dados ou restaure um backup.");
}

// The stored fields in their order, as every row query of this table lists them.
Record Table::readRecord(const QSqlQuery& q) const
{
    Record r(&def_);
    for (size_t c = 0; c < storedIdx_.size(); ++c)
        r[storedIdx_[c]] = fromStored(storedIdx_[c], q.value(int(c)));
    applyCalc(r);
    return r;
}

std::optional<Record> Table::lookup(const QVariantList& key) const
{
    if (readOnly() || key.isEmpty())
        return std::nullopt;
    QStringList cols, where;
    for (int i : storedIdx_)
        cols << quoted(def_.fields[i].name);
    const QStringList keyCols = keyColumns();
    for (qsizetype i = 0; i < key.size() && i < keyCols.size(); ++i)
        where << keyCols[i] + QStringLiteral("=?");
    QSqlQuery q(store_.db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                       .arg(cols.join(QLatin1Char(',')), quoted(def_.name), where.join(QStringLiteral(" AND ")))))
        throw DatasetError(QStringLiteral("Erro ao ler a tabela %1: %2").arg(def_.name, sqlErrorText(q.lastError())));
    for (qsizetype i = 0; i < where.size(); ++i)
        q.bindValue(int(i), QVariant(key[i].toLongLong()));
    if (!q.exec())
        throw DatasetError(QStringLiteral("Erro ao ler a tabela %1: %2").arg(def_.name, sqlErrorText(q.lastError())));
    if (!q.next())
        return std::nullopt;
    return readRecord(q);
}

// ---- open / close ---------------------------------------------------------

void Table::prepare()
{
    if (readOnly())
        return;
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
    qUpdates_.clear();
    qDelete_ = make(QStringLiteral("DELETE FROM %1 WHERE %2").arg(t, w));
}

QSqlQuery& Table::updateFor(const std::vector<int>& changedFields)
{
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

void Table::open()
{
    if (active())
        return;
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
    if (state_ == DataState::Edit || state_ == DataState::Insert)
        cancel();
    state_ = DataState::Inactive;
    keys_.clear();
    cache_.clear();
    dropGroups();
    snap_ = Snapshot();
    qGroups_.reset();
    row_ = -1;
    current_ = Record(&def_);
    qFetch_.reset();
    qInsert_.reset();
    qUpdates_.clear();
    qDelete_.reset();
    qBlock_.reset();
    for (Table* d : details_)
        d->masterScrolled();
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
    if (state_ == DataState::Edit || state_ == DataState::Insert) {
        if (modified_)
            post();
        else
            cancel();
    }
}

// ---- keys and rows ---------------------------------------------------------

Table::Key Table::keyOf(const Record& r) const
{
    Key k{0, 0};
    for (size_t i = 0; i < keyIdx_.size() && i < 2; ++i)
        k[i] = r.at(keyIdx_[i]).toLongLong();
    return k;
}

QVariantList Table::keyValues(const Key& k) const
{
    QVariantList out;
    const size_t n = keyless() ? 1 : keyIdx_.size();
    for (size_t i = 0; i < n && i < 2; ++i)
        out << QVariant(qlonglong(k[i]));
    return out;
}

QVariant Table::fromStored(int field, const QVariant& v) const
{
    return fromStoredValue(def_.fields[field], v);
}

QVariant Table::toStored(int field, const QVariant& v) const
{
    return toStoredValue(def_.fields[field], v);
}

void Table::applyCalc(Record& r) const
{
    if (onCalcFields)
        onCalcFields(const_cast<Table&>(*this), r);
}

std::optional<Record> Table::fetchStored(const Key& k) const
{
    const QVariantList kv = keyValues(k);
    for (int i = 0; i < kv.size(); ++i)
        qFetch_->bindValue(i, kv[i]);
    if (!qFetch_->exec()) {
        const QString err = sqlErrorText(qFetch_->lastError());
        qFetch_->finish();
        throw DatasetError(QStringLiteral("Erro ao ler a tabela %1: %2").arg(def_.name, err));
    }
    std::optional<Record> r;
    if (qFetch_->next())
        r = readRecord(*qFetch_);
    qFetch_->finish();
    return r;
}

Record Table::fetch(const Key& k) const
{
    std::optional<Record> stored;
    try {
        stored = fetchStored(k);
    } catch (const DatasetError&) {
    }
    if (stored)
        return *stored;
    // Removed by another program: keep the key so the row is recognisable.
    Record r(&def_);
    for (size_t i = 0; i < keyIdx_.size() && i < 2; ++i)
        r[keyIdx_[i]] = int(k[i]);
    applyCalc(r);
    return r;
}

// Another program deleted the row at `row` (the current one): it leaves the
// visible rows, the table is left browsing, and the error names the row.
void Table::rowGone(int row, bool deleting)
{
    const Key k = keys_[size_t(row)];
    const QString text = deleting ? rowGoneOnDeleteText(def_, keyValues(k)) : rowGoneOnWriteText(def_, keyValues(k));
    const bool wasEditing = state_ != DataState::Browse;
    state_ = DataState::Browse;
    modified_ = false;
    reloadPending_ = false;
    keys_.erase(keys_.begin() + row);
    cache_.erase(k);
    dropGroups();
    snap_ = Snapshot();
    if (wasEditing)
        emit stateChanged();
    notifyRemoved(row, row);
    setRow(row_);
    throw RowGoneError(text);
}

void Table::requireStored()
{
    requireActive();
    if (readOnly() || state_ == DataState::Insert || keys_.empty() || row_ < 0)
        return;
    if (!fetchStored(keys_[size_t(row_)]))
        rowGone(row_, false);
}

// Reads the rows from `row` on in one range query, so walking a table does
// not cost one query per row.
void Table::prefetch(int row) const
{
    constexpr int kBlock = 64;
    if (readOnly() || keyIdx_.size() > 2)
        return;
    const Key first = keys_[size_t(row)];
    int lastRow = std::min(int(keys_.size()) - 1, row + kBlock - 1);
    // A two-field key ranges over the second field within one first value.
    while (keyIdx_.size() == 2 && lastRow > row && keys_[size_t(lastRow)][0] != first[0])
        --lastRow;
    if (lastRow == row)
        return;
    const Key last = keys_[size_t(lastRow)];
    if (!qBlock_) {
        QStringList cols;
        for (int i : storedIdx_)
            cols << quoted(def_.fields[i].name);
        const QStringList keyCols = keyColumns();
        cols << keyCols;
        const QString range = keyIdx_.size() == 2
            ? QStringLiteral("%1=? AND %2 BETWEEN ? AND ?").arg(keyCols[0], keyCols[1])
            : QStringLiteral("%1 BETWEEN ? AND ?").arg(keyCols[0]);
        qBlock_ = std::make_unique<QSqlQuery>(store_.db());
        qBlock_->setForwardOnly(true);
        if (!qBlock_->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                  .arg(cols.join(QLatin1Char(',')), quoted(def_.name), range))) {
            qBlock_.reset();
            return;
        }
    }
    int p = 0;
    if (keyIdx_.size() == 2) {
        qBlock_->bindValue(p++, QVariant(qlonglong(first[0])));
        qBlock_->bindValue(p++, QVariant(qlonglong(first[1])));
        qBlock_->bindValue(p++, QVariant(qlonglong(last[1])));
    } else {
        qBlock_->bindValue(p++, QVariant(qlonglong(first[0])));
        qBlock_->bindValue(p++, QVariant(qlonglong(last[0])));
    }
    if (!qBlock_->exec())
        return;
    const int keyColumn = int(storedIdx_.size());
    while (qBlock_->next())
        cache_[keyFromQuery(*qBlock_, keyColumn)] = readRecord(*qBlock_);
    qBlock_->finish();
}

bool Table::matchesDetail(const Record& r) const
{
    if (!master_ || detailIdx_ < 0)
        return true;
    return r.at(detailIdx_) == masterValue();
}

QVariant Table::masterValue() const
{
    if (!master_ || !master_->active() || master_->isEmpty() || master_->state() == DataState::Insert)
        return QVariant();
    return master_->current().value(masterField_);
}

void Table::loadQueryRows()
{
    keys_.clear();
    cache_.clear();
    queryRows_.clear();
    QSqlQuery q(store_.db());
    q.setForwardOnly(true);
    if (!q.exec(query_))
        throw DatasetError(QStringLiteral("Erro ao ler a consulta %1: %2").arg(def_.name, sqlErrorText(q.lastError())));
    const bool scan = filtered_ && filter_;
    while (q.next()) {
        Record r = readRecord(q);
        if (scan && !filter_(r))
            continue;
        keys_.push_back(Key{qint64(queryRows_.size()), 0});
        queryRows_.push_back(std::move(r));
    }
}

void Table::loadKeys()
{
    if (readOnly()) {
        loadQueryRows();
        return;
    }
    keys_.clear();
    cache_.clear();
    group_ = nullptr;
    const bool scan = filtered_ && filter_;
    if (snapshotUsable()) {
        // Rows read before another write are not shown again.
        if (snap_.valid && (snap_.stamp != store_.writeStamp() || snap_.dataVersion != store_.dataVersion()))
            snap_ = Snapshot();
        if (scan)
            ensureSnapshot();
        if (snap_.valid) {
            if (!scan) {
                keys_ = snap_.keys;
                return;
            }
            for (size_t i = 0; i < snap_.rows.size(); ++i)
                if (filter_(snap_.rows[i]))
                    keys_.push_back(snap_.keys[i]);
            return;
        }
    }
    if (groupsUsable() && !scan) {
        const QVariant mv = masterValue();
        if (mv.isNull())
            return;
        const qint64 v = mv.toLongLong();
        // Details written through another table on this store since the
        // block was read. Another program's writes show at the next refresh,
        // as the master's own cached rows do.
        if (!groups_.empty() && groupsStamp_ != store_.writeStamp())
            dropGroups();
        auto it = groups_.find(v);
        if (it == groups_.end()) {
            loadGroups(v);
            it = groups_.find(v);
        }
        group_ = &it->second;
        keys_.reserve(group_->size());
        for (const auto& e : *group_)
            keys_.push_back(e.first);
        return;
    }
    const QStringList keyCols = keyColumns();
    QStringList cols;
    if (scan) {
        for (int i : storedIdx_)
            cols << quoted(def_.fields[i].name);
        cols << keyCols;
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg((scan ? cols : keyCols).join(QLatin1Char(',')), quoted(def_.name));
    QVariant mv;
    if (master_) {
        mv = masterValue();
        if (mv.isNull())
            return;
        sql += QStringLiteral(" WHERE %1=?").arg(quoted(def_.fields[detailIdx_].name));
    }
    sql += QStringLiteral(" ORDER BY ") + keyCols.join(QLatin1Char(','));
    QSqlQuery q(store_.db());
    q.setForwardOnly(true);
    q.prepare(sql);
    if (master_)
        q.addBindValue(mv);
    if (!q.exec())
        throw DatasetError(QStringLiteral("Erro ao ler a tabela %1: %2").arg(def_.name, sqlErrorText(q.lastError())));
    if (!scan) {
        while (q.next())
            keys_.push_back(keyFromQuery(q, 0));
        return;
    }
    const int keyColumn = int(storedIdx_.size());
    while (q.next()) {
        const Record r = readRecord(q);
        if (filter_(r))
            keys_.push_back(keyFromQuery(q, keyColumn));
    }
}

void Table::setRow(int row, bool notify)
{
    if (keys_.empty()) {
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

Record Table::recordAtRow(int row) const
{
    const Key& k = keys_[size_t(row)];
    if (readOnly())
        return queryRows_[size_t(k[0])];
    if (const Record* r = groupRow(k))
        return *r;
    if (const Record* r = snapshotRow(k))
        return *r;
    auto it = cache_.find(k);
    if (it != cache_.end())
        return it->second;
    if (cache_.size() > kCacheLimit)
        cache_.clear();
    prefetch(row);
    it = cache_.find(k);
    if (it != cache_.end())
        return it->second;
    Record r = fetch(k);
    cache_.emplace(k, r);
    return r;
}

Record Table::recordAt(int row) const
{
    if (row == row_ && state_ != DataState::Insert)
        return current_;
    if (row < 0 || row >= int(keys_.size()))
        return Record(&def_);
    return recordAtRow(row);
}

QString Table::displayTextAt(int row, int field) const
{
    const Record r = (state_ == DataState::Insert && row == int(keys_.size())) ? current_ : recordAt(row);
    return displayText(field, r.at(field));
}

QString Table::displayText(int field, const QVariant& value) const
{
    const Field& f = *fields_[size_t(field)];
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
    setRow(int(keys_.size()) - 1);
    eof_ = true;
    bof_ = keys_.empty();
}

void Table::next()
{
    requireActive();
    requireBrowse();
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
    Key k{key[0].toLongLong(), key.size() > 1 ? key[1].toLongLong() : 0};
    auto it = std::lower_bound(keys_.begin(), keys_.end(), k);
    if (it != keys_.end() && *it == k)
        return false;
    it = keys_.insert(it, k);
    const int row = int(it - keys_.begin());
    cache_[k] = std::move(*r);
    notifyInserted(row, row);
    setRow(row);
    return true;
}

// ---- editing ---------------------------------------------------------------

void Table::append()
{
    requireActive();
    requireWritable();
    requireBrowse();
    if (beforeInsert)
        beforeInsert(*this);
    state_ = DataState::Insert;
    current_ = Record(&def_);
    if (master_ && detailIdx_ >= 0)
        current_[detailIdx_] = masterValue();
    modified_ = false;
    // The new row shows before its defaults are written, so views hear of it
    // before they hear of its values.
    notifyInserted(int(keys_.size()), int(keys_.size()));
    if (onNewRecord)
        onNewRecord(*this);
    applyCalc(current_);
    emit stateChanged();
}

void Table::edit()
{
    requireActive();
    requireWritable();
    if (state_ == DataState::Edit || state_ == DataState::Insert)
        return;
    if (keys_.empty()) {
        append();
        return;
    }
    // Start from what the store holds now.
    cache_.erase(keys_[size_t(row_)]);
    std::optional<Record> stored = fetchStored(keys_[size_t(row_)]);
    if (!stored)
        rowGone(row_, false);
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
    if (beforePost)
        beforePost(*this);
    // An edit writes only the fields it changed: what another program
    // wrote meanwhile to the others stays.
    std::vector<int> changed;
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
    if (state_ == DataState::Edit)
        for (const QVariant& kv : keyValues(editedKey))
            q.bindValue(p++, kv);
    const quint64 stampBefore = store_.writeStamp();
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        q.finish();
        if (isConstraintError(e))
            throw DatasetError(QStringLiteral("Key violation."));
        if (isCheckViolation(e))
            throw DatasetError(QStringLiteral("Invalid value for field"));
        throw DatasetError(QStringLiteral("Não foi possível gravar na tabela %1: %2").arg(def_.name, sqlErrorText(e)));
    }
    const QVariant rowId = q.lastInsertId();
    const int affected = q.numRowsAffected();
    q.finish();
    if (state_ == DataState::Edit && affected == 0)
        rowGone(row_, false);
    if (state_ == DataState::Edit) {
        // The row as stored now: this edit's fields and another program's.
        std::optional<Record> stored = fetchStored(keyless() ? editedKey : keyOf(current_));
        if (stored)
            current_ = std::move(*stored);
    }
    dropGroups();
    const Key newKey = !keyless() ? keyOf(current_)
        : state_ == DataState::Insert ? Key{rowId.toLongLong(), 0} : editedKey;
    const bool wasInsert = state_ == DataState::Insert;
    // Where the row showed before: the extra row at the end when inserting.
    const int oldRow = wasInsert ? int(keys_.size()) : row_;
    if (!wasInsert) {
        const Key oldKey = editedKey;
        if (oldKey != newKey) {
            auto it = std::lower_bound(keys_.begin(), keys_.end(), oldKey);
            if (it != keys_.end() && *it == oldKey)
                keys_.erase(it);
        }
    }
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
    cache_[newKey] = current_;
    snapshotWrote(stampBefore, wasInsert ? nullptr : &editedKey, &newKey, &current_);
    if (visible) {
        row_ = int(it - keys_.begin());
    } else if (!keys_.empty()) {
        row_ = std::clamp(row_, 0, int(keys_.size()) - 1);
        current_ = recordAtRow(row_);
        original_ = current_;
    } else {
        row_ = -1;
    }
    bof_ = eof_ = keys_.empty();
    for (Table* d : details_)
        d->masterScrolled();
    emit stateChanged();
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
    reloadIfPending();
}

void Table::cancel()
{
    if (state_ != DataState::Edit && state_ != DataState::Insert)
        return;
    const bool wasInsert = state_ == DataState::Insert;
    state_ = DataState::Browse;
    modified_ = false;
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
    if (state_ == DataState::Insert) {
        cancel();
        return;
    }
    if (state_ == DataState::Edit)
        cancel();
    if (keys_.empty())
        throw DatasetError(QStringLiteral("Não há registro para esta operação."));
    const Key k = keys_[size_t(row_)];
    const QVariantList kv = keyValues(k);
    for (int i = 0; i < kv.size(); ++i)
        qDelete_->bindValue(i, kv[i]);
    const quint64 stampBefore = store_.writeStamp();
    if (!qDelete_->exec()) {
        const QString err = sqlErrorText(qDelete_->lastError());
        qDelete_->finish();
        throw DatasetError(QStringLiteral("Não foi possível excluir da tabela %1: %2").arg(def_.name, err));
    }
    const int affected = qDelete_->numRowsAffected();
    qDelete_->finish();
    if (affected == 0)
        rowGone(row_, true);
    dropGroups();
    snapshotWrote(stampBefore, &k, nullptr, nullptr);
    keys_.erase(keys_.begin() + row_);
    cache_.erase(k);
    notifyRemoved(row_, row_);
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
    notifyRemoved(0, removed - 1);
    setRow(0);
    if (afterDelete)
        afterDelete(*this);
}

// ---- filter, refresh, master-detail ---------------------------------------

void Table::setFiltered(bool on)
{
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
    if (master_ && master_->controlsDisabled()) {
        staleDetail_ = true;
        return;
    }
    staleDetail_ = false;
    const QVariant mv = masterValue();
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

// ---- snapshot, detail groups, column figures -------------------------------

void Table::ensureSnapshot() const
{
    if (!snapshotUsable() || !active())
        return;
    const qint64 version = store_.dataVersion();
    if (snap_.valid && snap_.stamp == store_.writeStamp() && snap_.dataVersion == version)
        return;
    snap_ = Snapshot();
    QStringList cols;
    for (int i : storedIdx_)
        cols << quoted(def_.fields[i].name);
    const QStringList keyCols = keyColumns();
    cols << keyCols;
    QSqlQuery q(store_.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                    .arg(cols.join(QLatin1Char(',')), quoted(def_.name), keyCols.join(QLatin1Char(',')))))
        throw DatasetError(QStringLiteral("Erro ao ler a tabela %1: %2").arg(def_.name, sqlErrorText(q.lastError())));
    const int keyColumn = int(storedIdx_.size());
    while (q.next()) {
        snap_.keys.push_back(keyFromQuery(q, keyColumn));
        snap_.rows.push_back(readRecord(q));
    }
    snap_.stamp = store_.writeStamp();
    snap_.dataVersion = version;
    snap_.valid = true;
}

const Record* Table::snapshotRow(const Key& k) const
{
    if (!snap_.valid)
        return nullptr;
    auto it = std::lower_bound(snap_.keys.begin(), snap_.keys.end(), k);
    if (it == snap_.keys.end() || *it != k)
        return nullptr;
    return &snap_.rows[size_t(it - snap_.keys.begin())];
}

// This table's own write: the snapshot follows it when it was current
// before, else it is dropped.
void Table::snapshotWrote(quint64 stampBefore, const Key* removed, const Key* added, const Record* row)
{
    if (!snap_.valid)
        return;
    if (snap_.stamp != stampBefore) {
        snap_ = Snapshot();
        return;
    }
    if (removed) {
        auto it = std::lower_bound(snap_.keys.begin(), snap_.keys.end(), *removed);
        if (it != snap_.keys.end() && *it == *removed) {
            snap_.rows.erase(snap_.rows.begin() + (it - snap_.keys.begin()));
            snap_.keys.erase(it);
        }
    }
    if (added && row) {
        auto it = std::lower_bound(snap_.keys.begin(), snap_.keys.end(), *added);
        const auto at = it - snap_.keys.begin();
        if (it != snap_.keys.end() && *it == *added) {
            snap_.rows[size_t(at)] = *row;
        } else {
            snap_.keys.insert(it, *added);
            snap_.rows.insert(snap_.rows.begin() + at, *row);
        }
    }
    snap_.stamp = store_.writeStamp();
}

void Table::dropGroups() const
{
    group_ = nullptr;
    groups_.clear();
}

const Record* Table::groupRow(const Key& k) const
{
    if (!group_)
        return nullptr;
    auto it = std::lower_bound(group_->begin(), group_->end(), k,
                               [](const std::pair<Key, Record>& e, const Key& key) { return e.first < key; });
    return it != group_->end() && it->first == k ? &it->second : nullptr;
}

void Table::loadGroups(qint64 wanted) const
{
    constexpr int kBlock = 64;
    // The master's value on its current row and on the rows a walk visits next.
    QList<qint64> values{wanted};
    if (master_ && master_->active() && master_->row_ >= 0 && master_->state_ == DataState::Browse) {
        const int mf = master_->def_.indexOf(masterField_);
        for (int r = master_->row_ + 1; mf >= 0 && r < int(master_->keys_.size()) && values.size() < kBlock; ++r)
            values << master_->recordAtRow(r).at(mf).toLongLong();
    }
    dropGroups();
    groupsStamp_ = store_.writeStamp();
    // The values are the master's stored integers, written as literals:
    // binding 64 parameters per block costs more than the read itself.
    QStringList cols, list;
    for (int i : storedIdx_)
        cols << quoted(def_.fields[i].name);
    const QStringList keyCols = keyColumns();
    cols << keyCols;
    for (qint64 v : values) {
        list << QString::number(v);
        groups_[v]; // a master row without details is known too
    }
    if (!qGroups_) {
        qGroups_ = std::make_unique<QSqlQuery>(store_.db());
        qGroups_->setForwardOnly(true);
    }
    if (!qGroups_->exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4) ORDER BY %5")
                            .arg(cols.join(QLatin1Char(',')), quoted(def_.name), quoted(def_.fields[detailIdx_].name),
                                 list.join(QLatin1Char(',')), keyCols.join(QLatin1Char(',')))))
        throw DatasetError(QStringLiteral("Erro ao ler a tabela %1: %2").arg(def_.name, sqlErrorText(qGroups_->lastError())));
    const int keyColumn = int(storedIdx_.size());
    try {
        while (qGroups_->next()) {
            Record r = readRecord(*qGroups_);
            const qint64 v = r.at(detailIdx_).toLongLong();
            groups_[v].emplace_back(keyFromQuery(*qGroups_, keyColumn), std::move(r));
        }
    } catch (...) {
        // No group is kept half-read.
        qGroups_->finish();
        groups_.clear();
        throw;
    }
    qGroups_->finish();
}

const Record& Table::rowRef(int row, Record& scratch) const
{
    if (row == row_ && state_ == DataState::Edit)
        return current_;
    const Key& k = keys_[size_t(row)];
    if (const Record* r = groupRow(k))
        return *r;
    if (const Record* r = snapshotRow(k))
        return *r;
    scratch = recordAtRow(row);
    return scratch;
}

Table::ColumnStats Table::columnStats(int field) const
{
    ColumnStats st;
    if (!active() || field < 0 || field >= fieldCount())
        return st;
    if (keys_.size() > size_t(kCacheLimit))
        ensureSnapshot();
    Record scratch;
    for (int row = 0; row < int(keys_.size()); ++row) {
        const QVariant& v = rowRef(row, scratch).at(field);
        if (v.isNull())
            continue;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            continue;
        if (st.count == 0) {
            st.min = st.max = d;
        } else {
            st.min = std::min(st.min, d);
            st.max = std::max(st.max, d);
        }
        st.sum += d;
        ++st.count;
    }
    return st;
}

Field& Table::fieldByName(const QString& name) const
{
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
