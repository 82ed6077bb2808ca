#include "ColumnCache.h"
#include "ColumnPass.h"
#include "Store.h"
#include "StoreRowReader.h"
#include <algorithm>

namespace zarnel {

ColumnCache::~ColumnCache() = default;

bool ColumnCache::holds(const FieldDef& f)
{
    return !f.calculated
           && (f.type == FieldType::Integer || f.type == FieldType::AutoInc || f.type == FieldType::Number
               || f.type == FieldType::Text || f.type == FieldType::Date);
}

bool ColumnCache::fresh(Store& store) const
{
    return valid_ && store.writeStamp() == stamp_ && store.dataVersion() == version_;
}

// A text column with nearly as many values as rows would cost more held
// than read again.
bool ColumnCache::tooVaried(const Column& c)
{
    return c.kind() == Column::Kind::Values && c.distinctCount() > std::max<size_t>(4096, c.size() / 4);
}

void ColumnCache::clear()
{
    varied_.clear();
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

// Brings the held ones of fields to the front; returns the others.
std::vector<int> ColumnCache::promote(const std::vector<int>& fields)
{
    std::vector<int> missing;
    for (auto f = fields.rbegin(); f != fields.rend(); ++f) {
        auto it = std::find_if(columns_.begin(), columns_.end(), [&](const auto& e) { return e.first == *f; });
        if (it != columns_.end())
            columns_.splice(columns_.begin(), columns_, it);
        else if (std::find(missing.begin(), missing.end(), *f) == missing.end())
            missing.insert(missing.begin(), *f);
    }
    return missing;
}

void ColumnCache::trim()
{
    while (columns_.size() > limit_)
        columns_.pop_back();
}

// Adds what one read found, as the store was at (stamp, version), behind
// what is held; held columns of other keys go.
void ColumnCache::keep(quint64 stamp, qint64 version, std::vector<Key>&& keys, std::vector<int> fields,
                       std::vector<Column>&& columns)
{
    if (valid_ && (keys != keys_ || stamp != stamp_ || version != version_)) {
        columns_.clear();
        varied_.clear();
    }
    keys_ = std::move(keys);
    valid_ = true;
    stamp_ = stamp;
    version_ = version;
    for (size_t c = 0; c < fields.size(); ++c) {
        if (tooVaried(columns[c]))
            varied_.push_back(fields[c]);
        else if (std::none_of(columns_.begin(), columns_.end(), [&](const auto& e) { return e.first == fields[c]; }))
            columns_.emplace_back(fields[c], std::move(columns[c]));
    }
}

// A read ahead that holds some of the missing fields and still matches the
// store is waited for and kept; one that no longer matches is dropped.
void ColumnCache::takeReadAhead(Store& store, const std::vector<int>& missing)
{
    if (!ahead_)
        return;
    const quint64 stamp = store.writeStamp();
    const qint64 version = store.dataVersion();
    if (ahead_->stamp() != stamp || ahead_->version() != version) {
        ahead_.reset();
        return;
    }
    // Keys alone are quicker read than waited for.
    const bool wanted = (!valid_ && missing.empty() && ahead_->finished())
                        || std::any_of(missing.begin(), missing.end(), [&](int f) { return ahead_->covers({f}); });
    if (!wanted)
        return;
    std::optional<ColumnReadAhead::Columns> read = ahead_->take();
    const std::vector<int> fields = ahead_->fields();
    ahead_.reset();
    // The wait ran no event: nothing of this program wrote meanwhile, but
    // another program may have committed.
    if (!read || store.writeStamp() != stamp || store.dataVersion() != version)
        return;
    keep(stamp, version, std::move(read->keys), fields, std::move(read->columns));
}

bool ColumnCache::load(Store& store, const TableDef& def, const std::vector<int>& fields)
{
    if (fields.size() > limit_)
        return false;
    if (valid_ && !fresh(store))
        clear();
    auto varied = [&] {
        return std::any_of(fields.begin(), fields.end(),
                           [&](int f) { return std::find(varied_.begin(), varied_.end(), f) != varied_.end(); });
    };
    if (valid_ && varied())
        return false;
    std::vector<int> missing = promote(fields);
    if (valid_ && missing.empty()) {
        trim();
        return true;
    }
    if (ahead_) {
        takeReadAhead(store, missing);
        missing = promote(fields);
        if (valid_ && missing.empty()) {
            trim();
            return true;
        }
    }

    const quint64 stamp = store.writeStamp();
    const qint64 version = store.dataVersion();
    if (version < 0)
        return false;
    std::vector<Key> keys;
    keys.reserve(keys_.size());
    std::vector<Column> read;
    for (int f : missing) {
        read.push_back(HeldColumn::forField(def.fields[f]));
        read.back().reserve(keys_.size());
    }
    const TableScan scan(store, def);
    if (missing.empty()) {
        // Keys alone come fastest from the smallest index, in its order.
        keys = scan.keys();
    } else {
        StoreRowReader reader(store, scan.columnsSelect(missing), def.name);
        readColumnPass(reader, def, int(scan.keyColumns().size()), missing, keys, read);
    }
    // Another program committed while the pass ran: what was read may mix
    // two states of the store with what is held.
    if (store.writeStamp() != stamp || store.dataVersion() != version) {
        clear();
        return false;
    }
    keep(stamp, version, std::move(keys), missing, std::move(read));
    promote(fields);
    // The fields asked for are in front; the least recently used go.
    trim();
    return !varied();
}

bool ColumnCache::available(const std::vector<int>& fields) const
{
    return std::all_of(fields.begin(), fields.end(), [&](int f) {
        return (valid_ && column(f).size() == keys_.size()
                && std::any_of(columns_.begin(), columns_.end(), [&](const auto& e) { return e.first == f; }))
               || (ahead_ && ahead_->covers({f}));
    });
}

void ColumnCache::readAhead(Store& store, const TableDef& def, const std::vector<int>& fields)
{
    // A scratch file keeps no write-ahead log: a reader there would hold
    // off this program's own writes.
    if (store.isServer() || store.durability() != Store::Durability::Shared || store.inTransaction())
        return;
    std::vector<int> wanted;
    for (int f : fields)
        if (f >= 0 && f < int(def.fields.size()) && holds(def.fields[f])
            && std::find(wanted.begin(), wanted.end(), f) == wanted.end() && wanted.size() < limit_
            && !(valid_ && std::find(varied_.begin(), varied_.end(), f) != varied_.end()))
            wanted.push_back(f);
    if (wanted.empty())
        return;
    const quint64 stamp = store.writeStamp();
    const qint64 version = store.dataVersion();
    if (version < 0)
        return;
    if (valid_ && stamp == stamp_ && version == version_) {
        wanted.erase(std::remove_if(wanted.begin(), wanted.end(),
                                    [&](int f) {
                                        return std::any_of(columns_.begin(), columns_.end(),
                                                           [&](const auto& e) { return e.first == f; });
                                    }),
                     wanted.end());
        if (wanted.empty())
            return;
    }
    if (ahead_ && ahead_->stamp() == stamp && ahead_->version() == version && ahead_->covers(wanted))
        return;
    const TableScan scan(store, def);
    ahead_.reset(); // an older read stops first
    ahead_ = std::make_unique<ColumnReadAhead>(store.fileName(), def, scan.columnsSelect(wanted),
                                               int(scan.keyColumns().size()), wanted, stamp, version);
}

} // namespace zarnel
