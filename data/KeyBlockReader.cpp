#include "KeyBlockReader.h"
#include "DatasetError.h"
#include "SqlErrorText.h"
#include "Store.h"
#include "StoreRowReader.h"
#include "StoredValue.h"
#include "Table.h"
#include <unordered_map>

namespace zarnel {

namespace {
QString quoted(const QString& n) { return QLatin1Char('"') + n.toLower() + QLatin1Char('"'); }
} // namespace

KeyBlockReader::KeyBlockReader(Table& table) : table_(table)
{
    const TableDef& def = table.def();
    for (int i = 0; i < int(def.fields.size()); ++i)
        if (!def.fields[i].calculated)
            storedIdx_.push_back(i);
    if (def.keyFields.isEmpty())
        throw DatasetError(QStringLiteral("A tabela %1 não tem chave.").arg(def.name));
    QStringList cols, keyCols;
    for (int i : storedIdx_)
        cols << quoted(def.fields[i].name);
    for (const QString& k : def.keyFields)
        keyCols << quoted(k);
    select_ = QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%5) ORDER BY %4")
                  .arg(cols.join(QLatin1Char(',')), quoted(def.name), keyCols.first(), keyCols.join(QLatin1Char(',')));
}

KeyBlockReader::~KeyBlockReader() = default;

std::vector<std::vector<Record>> KeyBlockReader::read(const std::vector<qint64>& firstKeys)
{
    const TableDef& def = table_.def();
    const int keyField = def.indexOf(def.keyFields.first());
    std::vector<std::vector<Record>> out(firstKeys.size());
    for (size_t from = 0; from < firstKeys.size(); from += kBlock) {
        const size_t to = std::min(firstKeys.size(), from + size_t(kBlock));
        std::unordered_map<qint64, std::vector<size_t>> where;
        for (size_t i = from; i < to; ++i)
            where[firstKeys[i]].push_back(i);
        // The keys are integers, written as literals: binding hundreds of
        // parameters costs more than the read.
        QString list;
        for (size_t i = from; i < to; ++i) {
            if (i > from)
                list += QLatin1Char(',');
            list += QString::number(firstKeys[i]);
        }
        StoreRowReader q(table_.store(), select_.arg(list), def.name);
        while (q.next()) {
            Record r(&def);
            bool odd = false;
            for (size_t c = 0; c < storedIdx_.size(); ++c) {
                const QVariant v = q.value(int(c));
                odd = odd || isOddStoredValue(def.fields[storedIdx_[c]], v);
                r[storedIdx_[c]] = fromStoredValue(def.fields[storedIdx_[c]], v);
            }
            if (odd)
                table_.store().oddValues().foundIn(def, storedIdx_, [&q](int c) { return q.value(c); }, r);
            if (table_.onCalcFields)
                table_.onCalcFields(table_, r);
            const auto it = where.find(r.at(keyField).toLongLong());
            if (it == where.end())
                continue;
            // A key asked for twice gets its rows twice.
            for (size_t k = 1; k < it->second.size(); ++k)
                out[it->second[k]].push_back(r);
            out[it->second.front()].push_back(std::move(r));
        }
    }
    return out;
}

} // namespace zarnel
