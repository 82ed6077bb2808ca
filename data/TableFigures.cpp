// Filters and figures over the visible rows: a table that is no detail
// reads just the columns they need in one pass, in key order; a detail or a
// small table reads through its rows and their cache.
#include "Table.h"
#include "Store.h"
#include <algorithm>

namespace zarnel {

// The keys of a table that is no detail, filtered by its callback when
// scan is set. Returns false when this table reads its keys otherwise.
bool Table::scanKeys(bool scan)
{
    if (!scanUsable())
        return false;
    FilterScope scope;
    if (scan && scope_)
        scope = scope_();
    const TableScan reader(store_, def_);
    if (!scan || scope.everyRow) {
        if (columnCache_.load(store_, def_, {}))
            keys_ = columnCache_.keys();
        else
            keys_ = reader.keys();
        return true;
    }
    bool partial = !scope.allFields;
    for (int f : scope.fields)
        if (f < 0 || f >= fieldCount() || def_.fields[f].calculated)
            partial = false;
    const std::vector<int>& fields = partial ? scope.fields : storedIdx_;
    Record r(&def_);
    // The columns held in memory answer, every row checked exactly by the
    // callback as a store's answer would be; a range ("Maior ou Igual")
    // keeps too many rows for the store's prefilter to save much, so its
    // columns are read and held for the next criterion. A filter of equal
    // values only, which the store's indexes answer, reads no column that
    // is not held or being read ahead (the viewer's athlete filter stays on
    // its index).
    const bool equalOnly = !scope.where.empty()
                           && std::all_of(scope.where.begin(), scope.where.end(), [](const StoreCondition& c) {
                                  return c.op == StoreCondition::Op::Equal;
                              });
    const bool held = partial && (!equalOnly || columnCache_.available(fields));
    if (held && heldColumns(fields)) {
        const std::vector<Key>& all = columnCache_.keys();
        if (judgedByTests(scope, fields)) {
            std::vector<char> keep(all.size(), 1);
            for (const FieldTest& t : scope.tests)
                columnCache_.column(t.field).narrow(t.value, t.number, keep);
            for (size_t i = 0; i < all.size(); ++i)
                if (keep[i])
                    keys_.push_back(all[i]);
            return true;
        }
        std::vector<const ColumnCache::Column*> cols;
        for (int f : fields)
            cols.push_back(&columnCache_.column(f));
        for (size_t i = 0; i < all.size(); ++i) {
            for (size_t c = 0; c < fields.size(); ++c)
                r[fields[c]] = cols[c]->at(i);
            if (filter_(r))
                keys_.push_back(all[i]);
        }
        return true;
    }
    reader.rows(fields, scope.where, [&](const Key& k, const std::vector<QVariant>& values) {
        if (!partial)
            r = Record(&def_);
        for (size_t c = 0; c < fields.size(); ++c)
            r[fields[c]] = values[c];
        if (!partial)
            applyCalc(r);
        if (filter_(r))
            keys_.push_back(k);
    }, TableScan::Order::Any);
    // The engine may answer from an index, in its order.
    if (!std::is_sorted(keys_.begin(), keys_.end()))
        std::sort(keys_.begin(), keys_.end());
    return true;
}

// Whether the scope's tests decide alone, each on a field the pass holds.
bool Table::judgedByTests(const FilterScope& scope, const std::vector<int>& fields)
{
    if (scope.tests.empty())
        return false;
    return std::all_of(scope.tests.begin(), scope.tests.end(), [&](const FieldTest& t) {
        return t.value && std::find(fields.begin(), fields.end(), t.field) != fields.end();
    });
}

const Record& Table::rowRef(int row, Record& scratch) const
{
    if (row == row_ && state_ == DataState::Edit)
        return current_;
    const Key& k = keys_[size_t(row)];
    if (const Record* r = groupRow(k))
        return *r;
    scratch = recordAtRow(row);
    return scratch;
}

void Table::rowsByCache(const std::vector<int>& fields, const ColumnFunc& each) const
{
    Record scratch;
    std::vector<QVariant> values(fields.size());
    for (int row = 0; row < int(keys_.size()); ++row) {
        const Record& r = rowRef(row, scratch);
        for (size_t c = 0; c < fields.size(); ++c)
            values[c] = r.at(fields[c]);
        each(row, values);
    }
}

// Whether the columns are held in memory as the store holds them now
// (read into the cache when missing).
bool Table::heldColumns(const std::vector<int>& fields) const
{
    if (fields.empty() || fields.size() > columnCache_.columnLimit())
        return false;
    for (int f : fields)
        if (f < 0 || f >= fieldCount() || !ColumnCache::holds(def_.fields[f]))
            return false;
    return columnCache_.load(store_, def_, fields);
}

// One pass over the columns, merged with the visible keys (both in key
// order): rows the filter left out are skipped, rows another program
// removed read empty but their key, as fetch() shows them.
void Table::rowsByScan(const std::vector<int>& fields, const ColumnFunc& each) const
{
    const size_t n = keys_.size();
    size_t row = 0;
    std::vector<QVariant> values(fields.size());
    auto gone = [&](size_t at) {
        for (size_t c = 0; c < fields.size(); ++c) {
            values[c] = QVariant();
            for (size_t i = 0; i < keyIdx_.size() && i < 2; ++i)
                if (fields[c] == keyIdx_[i])
                    values[c] = int(keys_[at][i]);
        }
        each(int(at), values);
    };
    auto edited = [&](size_t at) {
        if (int(at) != row_ || state_ != DataState::Edit)
            return false;
        for (size_t c = 0; c < fields.size(); ++c)
            values[c] = current_.at(fields[c]);
        each(int(at), values);
        return true;
    };
    auto merge = [&](const Key& k, const std::vector<QVariant>& stored) {
        for (; row < n && keys_[row] < k; ++row)
            if (!edited(row))
                gone(row);
        if (row < n && keys_[row] == k) {
            if (!edited(row))
                each(int(row), stored);
            ++row;
        }
    };
    if (heldColumns(fields)) {
        const std::vector<Key>& all = columnCache_.keys();
        std::vector<const ColumnCache::Column*> cols;
        for (int f : fields)
            cols.push_back(&columnCache_.column(f));
        std::vector<QVariant> stored(fields.size());
        for (size_t i = 0; i < all.size() && row < n; ++i) {
            if (all[i] < keys_[row])
                continue; // left out by the filter: not even converted
            for (size_t c = 0; c < fields.size(); ++c)
                stored[c] = cols[c]->at(i);
            merge(all[i], stored);
        }
    } else {
        TableScan(store_, def_).rows(fields, {}, merge);
    }
    for (; row < n; ++row)
        if (!edited(row))
            gone(row);
}

void Table::forEachRow(const std::vector<int>& fields, const ColumnFunc& each)
{
    if (!active())
        return;
    followStore();
    const bool stored = std::all_of(fields.begin(), fields.end(), [&](int f) {
        return f >= 0 && f < fieldCount() && !def_.fields[f].calculated;
    });
    if (stored && scanUsable() && keys_.size() > RowCache::kDefaultRowLimit)
        rowsByScan(fields, each);
    else
        rowsByCache(fields, each);
}

void Table::forEachNumber(const std::vector<int>& fields, const NumberFunc& each)
{
    if (!active())
        return;
    followStore();
    const bool stored = std::all_of(fields.begin(), fields.end(), [&](int f) {
        return f >= 0 && f < fieldCount() && !def_.fields[f].calculated;
    });
    std::vector<double> values(fields.size());
    if (!(stored && scanUsable() && keys_.size() > RowCache::kDefaultRowLimit && heldColumns(fields))) {
        forEachRow(fields, [&](int row, const std::vector<QVariant>& v) {
            for (size_t c = 0; c < fields.size(); ++c)
                values[c] = v[c].toDouble();
            each(row, values.data());
        });
        return;
    }
    // As rowsByScan merges them: the visible keys and the held ones, both
    // in key order.
    const std::vector<Key>& all = columnCache_.keys();
    std::vector<const ColumnCache::Column*> cols;
    for (int f : fields)
        cols.push_back(&columnCache_.column(f));
    size_t i = 0;
    for (size_t row = 0; row < keys_.size(); ++row) {
        const Key& k = keys_[row];
        while (i < all.size() && all[i] < k)
            ++i;
        if (int(row) == row_ && state_ == DataState::Edit) {
            for (size_t c = 0; c < fields.size(); ++c)
                values[c] = current_.at(fields[c]).toDouble();
        } else if (i < all.size() && all[i] == k) {
            for (size_t c = 0; c < fields.size(); ++c)
                values[c] = cols[c]->number(i);
        } else {
            // Removed by another program: empty but its key.
            for (size_t c = 0; c < fields.size(); ++c) {
                values[c] = 0;
                for (size_t j = 0; j < keyIdx_.size() && j < 2; ++j)
                    if (fields[c] == keyIdx_[j])
                        values[c] = int(k[j]);
            }
        }
        each(int(row), values.data());
    }
}

void Table::readColumnsAhead(const std::vector<int>& fields) const
{
    if (active() && scanUsable())
        columnCache_.readAhead(store_, def_, fields);
}

Table::ColumnStats Table::columnStats(int field)
{
    ColumnStats st;
    if (!active() || field < 0 || field >= fieldCount())
        return st;
    forEachRow({field}, [&](int, const std::vector<QVariant>& values) {
        const QVariant& v = values.front();
        if (v.isNull())
            return;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            return;
        if (st.count == 0) {
            st.min = st.max = d;
        } else {
            st.min = std::min(st.min, d);
            st.max = std::max(st.max, d);
        }
        st.sum += d;
        ++st.count;
    });
    return st;
}

} // namespace zarnel
