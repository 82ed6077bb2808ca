/*
 * Reads one result row at a time into a key list and one held column per field, turning each value
 * into what the table's own conversion would give while calling that conversion as seldom as it
 * can. For text and date columns, each distinct stored value is converted once: a per-column
 * dictionary maps the value's kind and raw bytes to a code, and each row appends only its code.
 * Numeric columns append the engine's integer or real directly when the field's type allows. Other
 * values go through fromStoredValue. Only readColumnPass is visible outside; it picks the helper
 * from each column's kind.
 */
#include "ColumnPass.h"
#include "StoreRowReader.h"
#include "StoredValue.h"
#include <QHash>
#include <limits>

namespace zarnel {

namespace {

using Kind = StoreRowReader::Kind;

// A text or date column's codes: the stored value's kind and bytes name
// it, so each distinct stored value is converted once.
using Dictionary = QHash<QByteArray, quint32>;

// Each field has its own Coder, so the codes of one column never mix with another's.
struct Coder {
    Dictionary codes;
    QByteArray key; // reused: a row whose value is known allocates nothing
};

void appendCoded(StoreRowReader& r, int column, const FieldDef& f, HeldColumn& out, Coder& coder)
{
    // A null skips the dictionary entirely and is appended as code 0.
    const Kind kind = r.kind(column);
    if (kind == Kind::Null) {
        out.appendCode(0);
        return;
    }
    QByteArray& key = coder.key;
    // The first byte is the stored kind, so the integer 5 and the real 5.0 give different keys
    // even though both are five.
    key.resize(1);
    key[0] = char(kind);
    switch (kind) {
    case Kind::Integer: {
        const qint64 v = r.integer(column);
        key.append(reinterpret_cast<const char*>(&v), sizeof v);
        break;
    }
    case Kind::Real: {
        const double v = r.real(column);
        key.append(reinterpret_cast<const char*>(&v), sizeof v);
        break;
    }
    case Kind::Text: key.append(r.utf8(column)); break;
    default: key.append(r.value(column).toByteArray()); break;
    }
    auto it = coder.codes.constFind(key);
    // The inserted key is a separate copy, so coder.key is never shared and the next row's resize
    // and append do not make Qt detach it.
    if (it == coder.codes.constEnd())
        it = coder.codes.insert(QByteArray(key.constData(), key.size()),
                                out.addDistinct(fromStoredValue(f, r.value(column))));
    out.appendCode(*it);
}

void appendValue(StoreRowReader& r, int column, const FieldDef& f, HeldColumn& out)
{
    // An AutoInc field is held under the same int-range rule as an Integer field.
    const bool integer = f.type == FieldType::Integer || f.type == FieldType::AutoInc;
    switch (r.kind(column)) {
    case Kind::Null: out.append(0, true); return;
    case Kind::Integer: {
        const qint64 v = r.integer(column);
        if (!integer) {
            out.append(double(v), false);
            return;
        }
        // Only values that fit an int are taken as they are; for example, 3000000000 in an integer
        // field falls through to fromStoredValue.
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            out.append(double(v), false);
            return;
        }
        break; // wider than the field: as the table converts it
    }
    case Kind::Real:
        if (!integer) {
            out.append(r.real(column), false);
            return;
        }
        // A real in an integer field is never appended directly; the table's conversion decides
        // what it becomes.
        break;
    default: break;
    }
    const QVariant v = fromStoredValue(f, r.value(column));
    // A value the conversion makes null is held as 0 with its null flag set, the same as a stored
    // null.
    out.append(v.isNull() ? 0.0 : v.toDouble(), v.isNull());
}

} // namespace

bool readColumnPass(StoreRowReader& r, const TableDef& def, int keyColumns, const std::vector<int>& fields,
                    std::vector<TableScan::Key>& keys, std::vector<HeldColumn>& columns,
                    const std::atomic<bool>* cancel)
{
    std::vector<Coder> coders(fields.size());
    size_t rows = 0;
    while (r.next()) {
        // Cancel is read every 1024 rows (after the 1024th, the 2048th, and so on); stopping
        // returns false and leaves keys and columns partly filled.
        if (cancel && (++rows & 1023) == 0 && cancel->load(std::memory_order_relaxed))
            return false;
        keys.push_back(TableScan::readKey(r, def, keyColumns));
        for (size_t c = 0; c < fields.size(); ++c) {
            if (columns[c].kind() == HeldColumn::Kind::Values)
                appendCoded(r, keyColumns + int(c), def.fields[fields[c]], columns[c], coders[c]);
            else
                appendValue(r, keyColumns + int(c), def.fields[fields[c]], columns[c]);
        }
    }
    return true;
}

} // namespace zarnel
