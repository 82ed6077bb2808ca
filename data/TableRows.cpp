// Keys and rows: reading them, the row cache and the detail groups.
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
#include "TableScan.h"

namespace zarnel {

namespace {
// Lower case: a server's names are, and SQLite's compare without case.
QString quoted(const QString& n) { return QLatin1Char('"') + n.toLower() + QLatin1Char('"'); }

// The stored fields' columns, in the order every row query lists them.
QStringList storedColumns(const TableDef& def, const std::vector<int>& stored)
{
    QStringList cols;
    for (int i : stored)
        cols << quoted(def.fields[i].name);
    return cols;
}
} // namespace

// A keyless table lists the store's row id column first, then the key fields; keyFromQuery() reads
// them back in this order.
QStringList Table::keyColumns() const
{
    QStringList out;
    if (keyless())
        out << Store::rowIdColumn();
    for (int k : keyIdx_)
        out << quoted(def_.fields[k].name);
    return out;
}

// Reads up to two key columns starting at firstKeyColumn, or just the row id when keyless, which
// skips the integer check. An unused slot stays 0; for example, a one-field key 17 gives
// Key{17,0}.
Table::Key Table::keyFromQuery(const QSqlQuery& q, int firstKeyColumn) const
{
    Key k{0, 0};
    const int n = keyless() ? 1 : std::min(2, keyCount());
    for (int i = 0; i < n; ++i) {
        const QVariant v = q.value(firstKeyColumn + i);
        // A key that is not an integer (another program wrote text there)
        // would read as 0 and show another row's data.
        if (!keyless() && !isIntegerKey(v))
        {
            // The error text gets every key value of the row and the position of the bad one.
            QVariantList kv;
            for (int j = 0; j < n; ++j)
                kv << q.value(firstKeyColumn + j);
            throw DatasetError(TableScan::badKeyText(def_, kv, i));
        }
        k[size_t(i)] = v.toLongLong();
    }
    return k;
}

bool Table::isIntegerKey(const QVariant& v)
{
    // Only integer types pass; a double or a string read from the key column fails.
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::ULongLong || t == QMetaType::UInt;
}

// The stored fields in their order, as every row query of this table lists them.
Record Table::readRecord(const QSqlQuery& q) const
{
    // Query column c holds field storedIdx_[c]. The odd flag sends the row to the store's
    // oddValues() only when at least one value needed it, and calculated fields are applied last,
    // once every stored value is set.
    Record r(&def_);
    bool odd = false;
    for (size_t c = 0; c < storedIdx_.size(); ++c) {
        const QVariant v = q.value(int(c));
        odd = odd || isOddStoredValue(def_.fields[storedIdx_[c]], v);
        r[storedIdx_[c]] = fromStored(storedIdx_[c], v);
    }
    if (odd)
        store_.oddValues().foundIn(def_, storedIdx_, [&q](int c) { return q.value(c); }, r);
    applyCalc(r);
    return r;
}

std::optional<Record> Table::lookup(const QVariantList& key) const
{
    // A read-only table and an empty key give no record.
    if (readOnly() || key.isEmpty())
        return std::nullopt;
    QStringList cols = storedColumns(def_, storedIdx_), where;
    const QStringList keyCols = keyColumns();
    // One condition for each position that both the key values and the key columns have; extra
    // values are ignored.
    for (qsizetype i = 0; i < key.size() && i < keyCols.size(); ++i)
        where << keyCols[i] + QStringLiteral("=?");
    QSqlQuery q(store_.db());
    q.setForwardOnly(!store_.isServer());
    if (!q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                       .arg(cols.join(QLatin1Char(',')), quoted(def_.name), where.join(QStringLiteral(" AND ")))))
        throw DatasetError(QStringLiteral("Erro ao ler a tabela %1: %2").arg(def_.name, sqlErrorText(q.lastError())));
    for (qsizetype i = 0; i < where.size(); ++i)
        q.bindValue(int(i), QVariant(key[i].toLongLong()));
    if (!q.exec())
        throw DatasetError(QStringLiteral("Erro ao ler a tabela %1: %2").arg(def_.name, sqlErrorText(q.lastError())));
    // Only the first matching row is read; none gives nullopt.
    if (!q.next())
        return std::nullopt;
    return readRecord(q);
}

// ---- keys and rows ---------------------------------------------------------

Table::Key Table::keyOf(const Record& r) const
{
    // A missing second key field leaves 0, the same as keyFromQuery(), so the keys compare alike.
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
    // onCalcFields takes a non-const table, so the const method casts its own constness away.
    if (onCalcFields)
        onCalcFields(const_cast<Table&>(*this), r);
}

std::optional<Record> Table::fetchStored(const Key& k) const
{
    // qFetch_ takes its bind values in keyValues() order, positionally.
    const QVariantList kv = keyValues(k);
    for (int i = 0; i < kv.size(); ++i)
        qFetch_->bindValue(i, kv[i]);
    if (!qFetch_->exec()) {
        // The error text is taken before finish() releases the query.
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
        // A read error is treated as a missing row, so the caller still gets a record rather than
        // an exception.
        stored = fetchStored(k);
    } catch (const DatasetError&) {
    }
    if (stored)
        return *stored;
    // Removed by another program: keep the key so the row is recognisable.
    Record r(&def_);
    // Only the key fields are set; the other fields stay empty and calculated fields still run.
    for (size_t i = 0; i < keyIdx_.size() && i < 2; ++i)
        r[keyIdx_[i]] = int(k[i]);
    applyCalc(r);
    return r;
}

// Another program deleted the row at `row` (the current one): it leaves the
// visible rows, the table is left browsing, and the error names the row.
void Table::prefetch(int row) const
{
    // Reads a block of rows around row into cache_ with one query, so scrolling does not fetch row
    // by row. Read-only tables and keys of more than two fields are not prefetched.
    constexpr int kBlock = 64;
    if (readOnly() || keyIdx_.size() > 2)
        return;
    // Blocks start at multiples of kBlock, so scrolling either way reads
    // each block once.
    int firstRow = row - row % kBlock;
    // For example, row 130 gives firstRow 128 and lastRow min(size - 1, 191).
    int lastRow = std::min(int(keys_.size()) - 1, firstRow + kBlock - 1);
    // A two-field key ranges over the second field within one first value.
    const qint64 within = keys_[size_t(row)][0];
    // With a two-field key the block shrinks to the rows sharing this row's first value, so one
    // condition on the first field plus a range on the second covers them all.
    while (keyIdx_.size() == 2 && firstRow < row && keys_[size_t(firstRow)][0] != within)
        ++firstRow;
    while (keyIdx_.size() == 2 && lastRow > row && keys_[size_t(lastRow)][0] != within)
        --lastRow;
    // A single-row block is left to fetch().
    if (lastRow == firstRow)
        return;
    const Key first = keys_[size_t(firstRow)];
    const Key last = keys_[size_t(lastRow)];
    const int rangeField = keyIdx_.size() == 2 ? 1 : 0;
    QString list;
    // Visible rows far apart (a filter left few): the block names its keys,
    // so the read brings no rows between them. Keys are stored integers.
    if (last[size_t(rangeField)] - first[size_t(rangeField)] > 4 * kBlock) {
        QStringList keys;
        for (int r = firstRow; r <= lastRow; ++r)
            keys << QString::number(keys_[size_t(r)][size_t(rangeField)]);
        list = keys.join(QLatin1Char(','));
    }
    // listQuery is built for each call, while qBlock_ is prepared once and reused.
    std::unique_ptr<QSqlQuery> listQuery;
    if (!list.isEmpty()) {
        QStringList cols = storedColumns(def_, storedIdx_);
        const QStringList keyCols = keyColumns();
        cols << keyCols;
        const QString where = keyIdx_.size() == 2
            ? QStringLiteral("%1=%2 AND %3 IN (%4)").arg(keyCols[0], QString::number(first[0]), keyCols[1], list)
            : QStringLiteral("%1 IN (%2)").arg(keyCols[0], list);
        listQuery = std::make_unique<QSqlQuery>(store_.db());
        listQuery->setForwardOnly(!store_.isServer());
        // On a failed read nothing is cached, and recordAtRow() falls back to fetch().
        if (!listQuery->exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                 .arg(cols.join(QLatin1Char(',')), quoted(def_.name), where)))
            return;
    } else if (!qBlock_) {
        QStringList cols = storedColumns(def_, storedIdx_);
        const QStringList keyCols = keyColumns();
        cols << keyCols;
        const QString range = keyIdx_.size() == 2
            ? QStringLiteral("%1=? AND %2 BETWEEN ? AND ?").arg(keyCols[0], keyCols[1])
            : QStringLiteral("%1 BETWEEN ? AND ?").arg(keyCols[0]);
        qBlock_ = std::make_unique<QSqlQuery>(store_.db());
        qBlock_->setForwardOnly(!store_.isServer());
        if (!qBlock_->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                  .arg(cols.join(QLatin1Char(',')), quoted(def_.name), range))) {
            // A failed prepare is not kept, so the next call tries again.
            qBlock_.reset();
            return;
        }
    }
    if (!listQuery) {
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
    }
    QSqlQuery& q = listQuery ? *listQuery : *qBlock_;
    // The key columns follow the stored ones, while readRecord() reads columns from 0.
    const int keyColumn = int(storedIdx_.size());
    std::vector<std::pair<Key, Record>> block;
    try {
        while (q.next()) {
            const Key k = keyFromQuery(q, keyColumn);
            block.emplace_back(k, readRecord(q));
        }
    } catch (...) {
        // keyFromQuery() throws on a bad key; the query is released and no part of the block
        // reaches the cache.
        q.finish();
        throw;
    }
    q.finish();
    cache_.putSegment(std::move(block));
}

bool Table::matchesDetail(const Record& r) const
{
    // A table with no master, or no detail field, matches every record.
    if (!master_ || detailIdx_ < 0)
        return true;
    return r.at(detailIdx_) == masterValue();
}

QVariant Table::masterValue() const
{
    // No value while the master is inactive, empty or inserting; loadKeys() then shows no rows.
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
    q.setForwardOnly(!store_.isServer());
    if (!q.exec(query_))
        throw DatasetError(QStringLiteral("Erro ao ler a consulta %1: %2").arg(def_.name, sqlErrorText(q.lastError())));
    const bool scan = filtered_ && filter_;
    while (q.next()) {
        Record r = readRecord(q);
        if (scan && !filter_(r))
            continue;
        // A query row's key is its position in queryRows_, which recordAtRow() indexes through
        // k[0].
        keys_.push_back(Key{qint64(queryRows_.size()), 0});
        queryRows_.push_back(std::move(r));
    }
}

void Table::loadKeys()
{
    // Keys are tried in order: the column scan, then the detail groups, then a key query.
    if (readOnly()) {
        loadQueryRows();
        return;
    }
    keys_.clear();
    cache_.clear();
    group_ = nullptr;
    // Noted before the read: a commit during it shows as a change.
    keysVersion_ = scanUsable() ? store_.dataVersion() : -1;
    const bool scan = filtered_ && filter_;
    if (scanKeys(scan))
        return;
    // Groups serve only unfiltered reads; a filtered detail reads through the query below.
    if (groupsUsable() && !scan) {
        const QVariant mv = masterValue();
        // A master without a usable value leaves the detail with no rows.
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
        // group_ points into groups_, and the keys are copied in the group's key order.
        group_ = &it->second;
        keys_.reserve(group_->size());
        for (const auto& e : *group_)
            keys_.push_back(e.first);
        return;
    }
    const QStringList keyCols = keyColumns();
    QStringList cols;
    // A filtered read brings every stored column plus the keys, so filter_ sees whole records; an
    // unfiltered read brings the keys only.
    if (scan) {
        cols = storedColumns(def_, storedIdx_);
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
    // Ordering by the keys keeps keys_ sorted, which rowsByScan() and TableModel's merge rely on.
    sql += QStringLiteral(" ORDER BY ") + keyCols.join(QLatin1Char(','));
    QSqlQuery q(store_.db());
    q.setForwardOnly(!store_.isServer());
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

Record Table::recordAtRow(int row) const
{
    // Tried in order: query rows, the current detail group, the row cache, a prefetched block,
    // then a single fetch kept in the cache.
    const Key& k = keys_[size_t(row)];
    if (readOnly())
        return queryRows_[size_t(k[0])];
    if (const Record* r = groupRow(k))
        return *r;
    if (const Record* r = cache_.find(k))
        return *r;
    prefetch(row);
    if (const Record* r = cache_.find(k))
        return *r;
    Record r = fetch(k);
    cache_.put(k, r);
    return r;
}

Record Table::recordAt(int row) const
{
    // The current row answers from current_, which holds its edits, except in Insert state; a row
    // outside the keys gives an empty record.
    if (row == row_ && state_ != DataState::Insert)
        return current_;
    if (row < 0 || row >= int(keys_.size()))
        return Record(&def_);
    return recordAtRow(row);
}

void Table::dropGroups() const
{
    // group_ is reset before the map it points into is cleared.
    group_ = nullptr;
    groups_.clear();
}

const Record* Table::groupRow(const Key& k) const
{
    if (!group_)
        return nullptr;
    // The binary search needs the group sorted by key, which the ORDER BY in loadGroups() gives.
    auto it = std::lower_bound(group_->begin(), group_->end(), k,
                               [](const std::pair<Key, Record>& e, const Key& key) { return e.first < key; });
    return it != group_->end() && it->first == k ? &it->second : nullptr;
}

void Table::loadGroups(qint64 wanted) const
{
    // Reads in one query the details of wanted and of up to 63 master rows after the current one.
    constexpr int kBlock = 64;
    // The master's value on its current row and on the rows a walk visits next.
    QList<qint64> values{wanted};
    if (master_ && master_->active() && master_->row_ >= 0 && master_->state_ == DataState::Browse) {
        const int mf = master_->def_.indexOf(masterField_);
        // For example, master row 10 adds values from rows 11 to 73 at most, 64 values in all.
        for (int r = master_->row_ + 1; mf >= 0 && r < int(master_->keys_.size()) && values.size() < kBlock; ++r)
            values << master_->recordAtRow(r).at(mf).toLongLong();
    }
    // Earlier groups are dropped, so only this block is held; the write stamp lets loadKeys()
    // notice later writes.
    dropGroups();
    groupsStamp_ = store_.writeStamp();
    // The values are the master's stored integers, written as literals:
    // binding 64 parameters per block costs more than the read itself.
    QStringList cols = storedColumns(def_, storedIdx_), list;
    const QStringList keyCols = keyColumns();
    cols << keyCols;
    for (qint64 v : values) {
        list << QString::number(v);
        // Creating the entry makes find() succeed for a master value with no details, so it is not
        // read again.
        groups_[v]; // a master row without details is known too
    }
    if (!qGroups_) {
        qGroups_ = std::make_unique<QSqlQuery>(store_.db());
        qGroups_->setForwardOnly(!store_.isServer());
    }
    if (!qGroups_->exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4) ORDER BY %5")
                            .arg(cols.join(QLatin1Char(',')), quoted(def_.name), quoted(def_.fields[detailIdx_].name),
                                 list.join(QLatin1Char(',')), keyCols.join(QLatin1Char(',')))))
        throw DatasetError(QStringLiteral("Erro ao ler a tabela %1: %2").arg(def_.name, sqlErrorText(qGroups_->lastError())));
    const int keyColumn = int(storedIdx_.size());
    try {
        while (qGroups_->next()) {
            Record r = readRecord(*qGroups_);
            // Each row goes to the group of its own detail field value.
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

} // namespace zarnel
