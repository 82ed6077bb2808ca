#include "ColumnCache.h"
#include "ColumnPass.h"
#include "ReadOnlyConnection.h"
#include "Store.h"
#include "StoreRowReader.h"
#include "StoredValue.h"
#include <algorithm>
#include <limits>

namespace zarnel {

namespace {

// The table's one integer key field: its column is the keys themselves, so
// it is made from them instead of read (a pass over a million rows for
// values already in memory). -1 when there is none.
int keyFieldOf(const TableDef& def)
{
    if (def.keyFields.size() != 1)
        return -1;
    const int f = def.indexOf(def.keyFields.first());
    if (f < 0 || (def.fields[f].type != FieldType::Integer && def.fields[f].type != FieldType::AutoInc))
        return -1;
    return f;
}

// The key field's values as a pass reads them: a key wider than the field
// as the table converts it.
HeldColumn keyColumn(const FieldDef& f, const std::vector<TableScan::Key>& keys)
{
    HeldColumn c(HeldColumn::Kind::Integer);
    c.reserve(keys.size());
    for (const TableScan::Key& k : keys) {
        if (k[0] >= std::numeric_limits<int>::min() && k[0] <= std::numeric_limits<int>::max()) {
            c.append(double(k[0]), false);
            continue;
        }
        const QVariant v = fromStoredValue(f, QVariant(qlonglong(k[0])));
        c.append(v.isNull() ? 0.0 : v.toDouble(), v.isNull());
    }
    return c;
}

// Takes the key field out of fields; whether it was there.
bool takeKeyField(std::vector<int>& fields, int key)
{
    const auto it = std::find(fields.begin(), fields.end(), key);
    if (key < 0 || it == fields.end())
        return false;
    fields.erase(it);
    return true;
}

} // namespace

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

// The reads ahead that hold some of the missing fields and still match
// the store are waited for and kept; those that no longer match are dropped.
void ColumnCache::takeReadAhead(Store& store, const std::vector<int>& missing)
{
    const quint64 stamp = store.writeStamp();
    const qint64 version = store.dataVersion();
    for (size_t i = 0; i < ahead_.size();) {
        ColumnReadAhead& read = *ahead_[i];
        if (read.stamp() != stamp || read.version() != version) {
            ahead_.erase(ahead_.begin() + std::ptrdiff_t(i));
            continue;
        }
        // Keys alone are quicker read than waited for.
        const bool wanted = (!valid_ && missing.empty() && read.finished())
                            || std::any_of(missing.begin(), missing.end(), [&](int f) { return read.covers({f}); });
        if (!wanted) {
            ++i;
            continue;
        }
        std::optional<ColumnReadAhead::Columns> columns = read.take();
        const std::vector<int> fields = read.fields();
        ahead_.erase(ahead_.begin() + std::ptrdiff_t(i));
        // The wait ran no event: nothing of this program wrote meanwhile,
        // but another program may have committed.
        if (!columns || store.writeStamp() != stamp || store.dataVersion() != version)
            continue;
        keep(stamp, version, std::move(columns->keys), fields, std::move(columns->columns));
    }
}

// Keeps the reads that have ended while the store is as they read it.
void ColumnCache::takeFinishedReads(Store& store)
{
    const quint64 stamp = store.writeStamp();
    const qint64 version = store.dataVersion();
    for (size_t i = 0; i < ahead_.size();) {
        ColumnReadAhead& read = *ahead_[i];
        const bool current = read.stamp() == stamp && read.version() == version;
        if (current && !read.finished()) {
            ++i;
            continue;
        }
        std::optional<ColumnReadAhead::Columns> columns = current ? read.take() : std::nullopt;
        const std::vector<int> fields = read.fields();
        ahead_.erase(ahead_.begin() + std::ptrdiff_t(i));
        if (columns && store.writeStamp() == stamp && store.dataVersion() == version) {
            if (valid_ && !fresh(store))
                clear();
            keep(stamp, version, std::move(columns->keys), fields, std::move(columns->columns));
            trim();
        }
    }
}

bool ColumnCache::beingRead(int field) const
{
    return std::any_of(ahead_.begin(), ahead_.end(), [&](const auto& r) { return r->covers({field}); });
}

bool ColumnCache::readingAhead() const
{
    return std::any_of(ahead_.begin(), ahead_.end(), [](const auto& r) { return !r->finished(); });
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
    const int key = keyFieldOf(def);
    std::vector<int> missing = promote(fields);
    bool keyMissing = takeKeyField(missing, key);
    if (!(valid_ && missing.empty()) && !ahead_.empty()) {
        takeReadAhead(store, missing);
        missing = promote(fields);
        keyMissing = takeKeyField(missing, key);
    }
    if (valid_ && missing.empty()) {
        if (keyMissing)
            columns_.emplace_front(key, keyColumn(def.fields[key], keys_));
        promote(fields);
        trim();
        return true;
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
    if (keyMissing)
        columns_.emplace_front(key, keyColumn(def.fields[key], keys_));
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
               || beingRead(f);
    });
}

void ColumnCache::readAhead(Store& store, const TableDef& def, const std::vector<int>& fields)
{
    if (!ReadOnlyConnection::usableFor(store))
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
    takeFinishedReads(store);
    takeKeyField(wanted, keyFieldOf(def)); // made from the keys when loaded
    // Reads of an older state of the store stop.
    ahead_.erase(std::remove_if(ahead_.begin(), ahead_.end(),
                                [&](const auto& r) { return r->stamp() != stamp || r->version() != version; }),
                 ahead_.end());
    wanted.erase(std::remove_if(wanted.begin(), wanted.end(),
                                [&](int f) {
                                    return beingRead(f)
                                           || (valid_ && stamp == stamp_ && version == version_
                                               && std::any_of(columns_.begin(), columns_.end(),
                                                              [&](const auto& e) { return e.first == f; }));
                                }),
                 wanted.end());
    if (wanted.empty())
        return;
    if (ahead_.size() >= 2)
        ahead_.pop_back(); // stops first
    const TableScan scan(store, def);
    ahead_.push_back(std::make_unique<ColumnReadAhead>(store.fileName(), def, scan.columnsSelect(wanted),
                                                       int(scan.keyColumns().size()), wanted, stamp, version));
}

} // namespace zarnel
