#include "ListTableFill.h"
#include "common/IsoDate.h"
#include "common/Utf8Sequence.h"
#include "data/DatasetError.h"
#include "data/FieldValue.h"
#include "data/KeyBlockReader.h"
#include "data/KeySelect.h"
#include "data/OddValues.h"
#include "data/Store.h"
#include "data/StoreRowReader.h"
#include "data/StoreRowWriter.h"
#include "data/StoredValue.h"
#include "data/Table.h"
#include <QDate>
#include <algorithm>
#include <climits>
#include <cmath>

namespace zarnel {

namespace {

// Well-formed UTF-8 that the engine's own reading and ours turn into the
// same characters: no NUL, no overlong form, no surrogate, nothing past
// U+10FFFF, neither U+FFFE nor U+FFFF (the engine reads those as U+FFFD).
bool plainUtf8(QByteArrayView text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            if (b == 0)
                return false;
            ++p;
            continue;
        }
        char32_t cp;
        const int n = utf8Sequence(p, end, cp);
        if (n == 0 || cp == 0xFFFE || cp == 0xFFFF)
            return false;
        p += n;
    }
    return true;
}

// "yyyy-mm-dd" of a valid date from year 1 on: what a date field keeps.
bool isoDate(QByteArrayView text)
{
    int year, month, day;
    return parseIsoDate(text, year, month, day);
}

class Filler {
public:
    Filler(Table& maval, Table& t) : maval_(maval), t_(t)
    {
        const TableDef& def = maval.def();
        for (int i = 0; i < int(def.fields.size()); ++i)
            if (!def.fields[i].calculated)
                storedIdx_.push_back(i);
        // Field by position: the work table's stored fields among maval's.
        for (int i = 0; i < t.fieldCount() && i < maval.fieldCount(); ++i) {
            if (t.field(i).calculated())
                continue;
            stored_.push_back(i);
            columns_ << t.field(i).fieldName();
        }
        keyField_ = def.indexOf(def.keyFields.first());
        // Copying needs every value straight from the store: no field of
        // maval filled by the table, no check of the work table's own.
        copyable_ = !maval.onCalcFields && !maval.store().isServer();
        for (int i : stored_) {
            const auto at = std::find(storedIdx_.begin(), storedIdx_.end(), i);
            const FieldDef& to = t.field(i).def();
            if (at == storedIdx_.end() || def.fields[i].type != to.type || t.field(i).onValidate)
                copyable_ = false;
            from_.push_back(at == storedIdx_.end() ? -1 : int(at - storedIdx_.begin()));
        }
        const auto keyAt = std::find(storedIdx_.begin(), storedIdx_.end(), keyField_);
        keyColumn_ = keyAt == storedIdx_.end() ? -1 : int(keyAt - storedIdx_.begin());
        copyable_ = copyable_ && keyColumn_ >= 0;
        QStringList cols;
        for (int i : storedIdx_)
            cols << KeySelect::quotedColumn(def.fields[i].name);
        select_ = KeySelect(def, cols);
        row_.resize(qsizetype(stored_.size()));
    }

    const QStringList& columns() const { return columns_; }

    void fill(StoreRowWriter& insert, const QList<int>& mavalRows)
    {
        KeyBlockReader reader(maval_);
        for (qsizetype from = 0; from < mavalRows.size(); from += KeyBlockReader::kBlock) {
            const qsizetype to = std::min(mavalRows.size(), from + KeyBlockReader::kBlock);
            std::vector<qint64> keys;
            for (qsizetype r = from; r < to; ++r)
                keys.push_back(maval_.keyAt(mavalRows[r])[0]);
            if (copyable_ && std::is_sorted(keys.begin(), keys.end())
                && std::adjacent_find(keys.begin(), keys.end()) == keys.end()) {
                copyBlock(insert, keys);
                continue;
            }
            const auto rows = reader.read(keys);
            for (size_t r = 0; r < rows.size(); ++r)
                insertConverted(insert, rows[r].empty() ? removed(keys[r]) : rows[r].front());
        }
    }

private:
    // An evaluation another program removed meanwhile: only its key.
    Record removed(qint64 key) const
    {
        Record m(&maval_.def());
        m[keyField_] = int(key);
        return m;
    }

    // Each value taken as its work table field takes it (Field::setValue's
    // conversion and validation).
    void insertConverted(StoreRowWriter& insert, const Record& m)
    {
        for (size_t c = 0; c < stored_.size(); ++c) {
            Field& f = t_.field(stored_[c]);
            QVariant v;
            if (!coerce(f.def(), m.at(stored_[c]), v))
                throw DatasetError(QStringLiteral("Invalid value for field '%1'").arg(f.fieldName()));
            if (f.onValidate)
                f.onValidate(f, v);
            row_[qsizetype(c)] = toStoredValue(f.def(), v);
        }
        insert.insert(row_);
    }

    // maval's row as its table reads it, odd values told as it tells them.
    Record recordOf(const StoreRowReader& q) const
    {
        return q.record(maval_.def(), storedIdx_, maval_.store().oddValues());
    }

    // Whether every value of the row is one the work table keeps as stored.
    bool unchanged(const StoreRowReader& q) const
    {
        for (size_t c = 0; c < stored_.size(); ++c) {
            const int column = from_[c];
            const StoreRowReader::Kind kind = q.kind(column);
            if (kind == StoreRowReader::Kind::Null)
                continue;
            const FieldDef& f = t_.field(stored_[c]).def();
            switch (f.type) {
            case FieldType::Integer:
            case FieldType::AutoInc:
                if (kind != StoreRowReader::Kind::Integer || q.integer(column) < INT_MIN || q.integer(column) > INT_MAX)
                    return false;
                break;
            case FieldType::Number:
                if (kind != StoreRowReader::Kind::Real || !std::isfinite(q.real(column)))
                    return false;
                break;
            case FieldType::Date:
                if (kind != StoreRowReader::Kind::Text || !isoDate(q.utf8(column)))
                    return false;
                break;
            case FieldType::Text:
            case FieldType::Memo: {
                if (kind != StoreRowReader::Kind::Text)
                    return false;
                const QByteArrayView text = q.utf8(column);
                // Bytes at least as many as characters: never cut.
                if (text.isEmpty() || (f.type == FieldType::Text && f.size > 0 && text.size() > f.size)
                    || !plainUtf8(text))
                    return false;
                break;
            }
            }
        }
        return true;
    }

    qint64 keyOf(const StoreRowReader& q) const
    {
        if (q.kind(keyColumn_) == StoreRowReader::Kind::Integer && q.integer(keyColumn_) >= INT_MIN
            && q.integer(keyColumn_) <= INT_MAX)
            return q.integer(keyColumn_);
        return fromStoredValue(maval_.def().fields[keyField_], q.value(keyColumn_)).toLongLong();
    }

    // Keys ascending, each once: the block's rows merged in key order.
    void copyBlock(StoreRowWriter& insert, const std::vector<qint64>& keys)
    {
        StoreRowReader q(maval_.store(), select_.forKeys(keys, keys.front(), keys.back(), keys.size()),
                         maval_.def().name);
        bool more = q.next();
        qint64 key = more ? keyOf(q) : 0;
        for (const qint64 wanted : keys) {
            while (more && key < wanted) {
                more = q.next();
                key = more ? keyOf(q) : 0;
            }
            if (!more || key != wanted) {
                insertConverted(insert, removed(wanted));
                continue;
            }
            if (unchanged(q))
                insert.insert(row_.constData(), q, from_.data());
            else
                insertConverted(insert, recordOf(q));
            more = q.next();
            key = more ? keyOf(q) : 0;
        }
    }

    Table& maval_;
    Table& t_;
    std::vector<int> storedIdx_; // maval's stored fields, the reader's columns
    std::vector<int> stored_;    // the work table's stored fields
    std::vector<int> from_;      // for each of them, its reader column
    QStringList columns_;
    int keyField_ = 0;
    int keyColumn_ = -1;
    bool copyable_ = false;
    KeySelect select_;
    QVariantList row_;
};

} // namespace

void copyEvaluations(Table& maval, Table& t, const QList<int>& mavalRows)
{
    if (mavalRows.isEmpty())
        return;
    Filler filler(maval, t);
    Transaction tx(t.store());
    StoreRowWriter insert(t.store(), t.tableName(), filler.columns());
    filler.fill(insert, mavalRows);
    tx.commit();
}

} // namespace zarnel
