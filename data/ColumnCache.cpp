#include "ColumnCache.h"
#include "Store.h"
#include <algorithm>

namespace zarnel {

bool ColumnCache::holds(const FieldDef& f)
{
    return !f.calculated
           && (f.type == FieldType::Integer || f.type == FieldType::AutoInc || f.type == FieldType::Number);
}

bool ColumnCache::fresh(Store& store) const
{
    return valid_ && store.writeStamp() == stamp_ && store.dataVersion() == version_;
}

void ColumnCache::clear()
{
    valid_ = false;
    keys_ = {};
    columns_.clear();
}

const ColumnCache::Column& ColumnCache::column(int field) const
{
    for (const auto& [f, c] : columns_)
        if (f == field)
            return c;
    static const Column none;
    return none;
}

bool ColumnCache::load(Store& store, const TableDef& def, const std::vector<int>& fields)
{
    if (fields.size() > limit_)
        return false;
    if (valid_ && !fresh(store))
        clear();
    std::vector<int> missing;
    for (int f : fields) {
        auto it = std::find_if(columns_.begin(), columns_.end(), [&](const auto& e) { return e.first == f; });
        if (it != columns_.end())
            columns_.splice(columns_.begin(), columns_, it);
        else if (std::find(missing.begin(), missing.end(), f) == missing.end())
            missing.push_back(f);
    }
    if (valid_ && missing.empty())
        return true;

    const quint64 stamp = store.writeStamp();
    const qint64 version = store.dataVersion();
    if (version < 0)
        return false;
    std::vector<Key> keys;
    keys.reserve(keys_.size());
    std::vector<Column> read(missing.size());
    for (size_t c = 0; c < missing.size(); ++c) {
        const FieldType t = def.fields[missing[c]].type;
        read[c].integer_ = t == FieldType::Integer || t == FieldType::AutoInc;
        read[c].values_.reserve(keys_.size());
        read[c].empty_.reserve(keys_.size());
    }
    if (missing.empty()) {
        // Keys alone come fastest from the smallest index, in its order.
        keys = TableScan(store, def).keys();
    } else {
        TableScan(store, def).rows(missing, {}, [&](const Key& k, const std::vector<QVariant>& values) {
            keys.push_back(k);
            for (size_t c = 0; c < values.size(); ++c) {
                const bool empty = values[c].isNull();
                read[c].values_.push_back(empty ? 0.0 : values[c].toDouble());
                read[c].empty_.push_back(empty);
            }
        });
    }
    // Another program committed while the pass ran: what was read may mix
    // two states of the store with what is held.
    if (store.writeStamp() != stamp || store.dataVersion() != version) {
        clear();
        return false;
    }
    if (valid_ && keys != keys_)
        columns_.clear();
    keys_ = std::move(keys);
    valid_ = true;
    stamp_ = stamp;
    version_ = version;
    for (size_t c = read.size(); c-- > 0;)
        columns_.emplace_front(missing[c], std::move(read[c]));
    // The fields asked for are in front; the least recently used go.
    while (columns_.size() > limit_)
        columns_.pop_back();
    return true;
}

} // namespace zarnel
