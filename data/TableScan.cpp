#include "TableScan.h"
#include "ColumnPass.h"
#include "DatasetError.h"
#include "Store.h"
#include "StoreRowReader.h"
#include "StoredValue.h"
#include <algorithm>
#include <limits>

namespace zarnel {

namespace {

// Lower case: a server's names are, and SQLite's compare without case.
QString quoted(const QString& n) { return QLatin1Char('"') + n.toLower() + QLatin1Char('"'); }

QString number(const QVariant& v, bool integer)
{
    return integer ? QString::number(v.toLongLong()) : QString::number(v.toDouble(), 'g', 17);
}

} // namespace

TableScan::TableScan(Store& store, const TableDef& def) : store_(store), def_(def)
{
    for (const QString& k : def_.keyFields)
        keyIdx_.push_back(def_.indexOf(k));
}

QStringList TableScan::keyColumns() const
{
    QStringList out;
    if (keyIdx_.empty())
        out << Store::rowIdColumn();
    for (size_t i = 0; i < keyIdx_.size() && i < 2; ++i)
        out << quoted(def_.fields[keyIdx_[i]].name);
    return out;
}

QString TableScan::badKeyText(const TableDef& def, const QVariantList& keyValues, int bad)
{
    const QVariant v = keyValues.value(bad);
    const QString value = v.isNull() ? QStringLiteral("vazio") : QStringLiteral("\"%1\"").arg(v.toString().left(40));
    QStringList row;
    for (int i = 0; i < keyValues.size() && i < def.keyFields.size(); ++i)
        if (i != bad)
            row << QStringLiteral("%1 = %2").arg(def.keyFields[i], keyValues[i].toString().left(40));
    QString text = QStringLiteral("A tabela \"%1\" tem um valor inválido no campo \"%2\": %3 não é um número inteiro")
                       .arg(def.name, def.keyFields.value(bad), value);
    if (!row.isEmpty())
        text += QStringLiteral(" (na linha de %1)").arg(row.join(QStringLiteral(", ")));
    return text + QStringLiteral(". A linha não pode ser mostrada; corrija o banco de dados ou restaure um backup.");
}

// Each condition keeps every row whose value, converted as the table
// converts it, could pass the exact test: empty values (read as 0 by the
// criteria), text and blobs (sorted above numbers by the engine, read as 0
// or as the number they spell), and for an integer field the reals that
// round to it and integers beyond 32 bits. Every term is a range on the
// column, so an index on it answers the whole condition. A server's column
// holds only values of its own type and compares no text with numbers, so
// there the text term goes; the rest keeps the same rows.
QString TableScan::whereClause(const std::vector<StoreCondition>& where) const
{
    const bool server = store_.isServer();
    QStringList terms;
    for (const StoreCondition& c : where) {
        const FieldDef& f = def_.fields[c.field];
        const QString col = quoted(f.name);
        const bool integer = f.type == FieldType::Integer || f.type == FieldType::AutoInc;
        QStringList any{col + QStringLiteral(" IS NULL")};
        if (!server)
            any << col + QStringLiteral(" >= ''");
        if (integer) {
            const qint64 v = c.value.toLongLong();
            const QString lo = QString::number(c.op == StoreCondition::Op::AtMost ? std::numeric_limits<qint64>::min() / 2 : v - 1);
            const QString hi = QString::number(c.op == StoreCondition::Op::AtLeast ? std::numeric_limits<qint64>::max() / 2 : v + 1);
            any << QStringLiteral("%1 BETWEEN %2 AND %3").arg(col, lo, hi)
                << QStringLiteral("%1 > %2").arg(col).arg(std::numeric_limits<qint32>::max())
                << QStringLiteral("%1 < %2").arg(col).arg(std::numeric_limits<qint32>::min());
        } else {
            const QString v = number(c.value, false);
            switch (c.op) {
            case StoreCondition::Op::Equal: any << QStringLiteral("%1 = %2").arg(col, v); break;
            case StoreCondition::Op::AtLeast: any << QStringLiteral("%1 >= %2").arg(col, v); break;
            case StoreCondition::Op::AtMost: any << QStringLiteral("%1 <= %2").arg(col, v); break;
            }
        }
        terms << QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

QString TableScan::select(const QStringList& columns, const std::vector<StoreCondition>& where, bool ordered) const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2%3").arg(columns.join(QLatin1Char(',')), quoted(def_.name), whereClause(where));
    if (ordered)
        sql += QStringLiteral(" ORDER BY ") + keyColumns().join(QLatin1Char(','));
    return sql;
}

namespace {

// Unique integer keys over a range not much wider than their count (an
// evaluation's number, say) sort by one bit each, read back in order;
// false leaves keys as they were for a general sort.
bool sortByBits(std::vector<TableScan::Key>& keys)
{
    qint64 lo = keys.front()[0], hi = lo;
    for (const TableScan::Key& k : keys) {
        lo = std::min(lo, k[0]);
        hi = std::max(hi, k[0]);
    }
    const quint64 range = quint64(hi) - quint64(lo) + 1;
    if (range == 0 || range / 16 > keys.size()) // 0: the whole 64-bit range
        return false;
    std::vector<quint64> bits(size_t((range + 63) / 64));
    for (const TableScan::Key& k : keys) {
        const quint64 at = quint64(k[0]) - quint64(lo);
        quint64& word = bits[size_t(at / 64)];
        const quint64 bit = quint64(1) << (at % 64);
        if (word & bit)
            return false;
        word |= bit;
    }
    size_t n = 0;
    for (size_t w = 0; w < bits.size(); ++w)
        for (quint64 word = bits[w]; word; word &= word - 1)
            keys[n++] = TableScan::Key{qint64(quint64(lo) + w * 64 + quint64(__builtin_ctzll(word))), 0};
    return true;
}

} // namespace

TableScan::Key TableScan::readKey(const StoreRowReader& r, const TableDef& def, int keyColumns)
{
    Key k{0, 0};
    for (int i = 0; i < keyColumns; ++i) {
        if (!def.keyFields.isEmpty() && r.kind(i) != StoreRowReader::Kind::Integer) {
            QVariantList kv;
            for (int j = 0; j < keyColumns; ++j)
                kv << r.value(j);
            throw DatasetError(badKeyText(def, kv, i));
        }
        k[size_t(i)] = r.integer(i);
    }
    return k;
}

std::vector<TableScan::Key> TableScan::keys(const std::vector<StoreCondition>& where) const
{
    const QStringList keyCols = keyColumns();
    StoreRowReader r(store_, select(keyCols, where, false), def_.name);
    std::vector<Key> out;
    std::vector<HeldColumn> none;
    readColumnPass(r, def_, int(keyCols.size()), {}, out, none);
    if (std::is_sorted(out.begin(), out.end()))
        return out;
    if (keyCols.size() == 1 && sortByBits(out))
        return out;
    std::sort(out.begin(), out.end());
    return out;
}

QString TableScan::columnsSelect(const std::vector<int>& fields) const
{
    QStringList cols = keyColumns();
    for (int i : fields)
        cols << quoted(def_.fields[i].name);
    return select(cols, {}, true);
}

void TableScan::rows(const std::vector<int>& fields, const std::vector<StoreCondition>& where,
                     const RowFunc& each, Order order) const
{
    const QStringList keyCols = keyColumns();
    QStringList cols = keyCols;
    for (int i : fields)
        cols << quoted(def_.fields[i].name);
    StoreRowReader r(store_, select(cols, where, order == Order::Key), def_.name);
    const int nKeys = int(keyCols.size());
    std::vector<QVariant> values(fields.size());
    while (r.next()) {
        const Key k = readKey(r, def_, nKeys);
        for (size_t c = 0; c < fields.size(); ++c)
            values[c] = fromStoredValue(def_.fields[fields[c]], r.value(nKeys + int(c)));
        each(k, values);
    }
}

} // namespace zarnel
