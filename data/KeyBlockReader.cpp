/*
 * Reads a stored table's rows for a list of first-key values without moving the table. The
 * constructor collects the non-calculated fields and builds one KeySelect over their columns. read
 * then sends the keys in blocks of kBlock, one IN statement per block through StoreRowReader. Each
 * row gets its calculated fields from onCalcFields and is filed under every input position that
 * asked for its first key.
 */
#include "KeyBlockReader.h"
#include "DatasetError.h"
#include "KeySelect.h"
#include "SqlErrorText.h"
#include "Store.h"
#include "StoreRowReader.h"
#include "StoredValue.h"
#include "Table.h"
#include <unordered_map>

namespace zarnel {

KeyBlockReader::KeyBlockReader(Table& table) : table_(table)
{
    const TableDef& def = table.def();
    for (int i = 0; i < int(def.fields.size()); ++i)
        if (!def.fields[i].calculated)
            storedIdx_.push_back(i);
    // The check comes before the select is built, because KeySelect filters on the first key
    // field.
    if (def.keyFields.isEmpty())
        throw DatasetError(QStringLiteral("A tabela %1 não tem chave.").arg(def.name));
    QStringList cols;
    for (int i : storedIdx_)
        cols << KeySelect::quotedColumn(def.fields[i].name);
    select_ = KeySelect(def, cols);
}

KeyBlockReader::~KeyBlockReader() = default;

std::vector<std::vector<Record>> KeyBlockReader::read(const std::vector<qint64>& firstKeys)
{
    const TableDef& def = table_.def();
    const int keyField = def.indexOf(def.keyFields.first());
    std::vector<std::vector<Record>> out(firstKeys.size());
    // For example, 600 keys give the blocks [0,256), [256,512) and [512,600).
    for (size_t from = 0; from < firstKeys.size(); from += kBlock) {
        const size_t to = std::min(firstKeys.size(), from + size_t(kBlock));
        // Positions are grouped by key, so a key listed at positions 3 and 9 maps to both.
        std::unordered_map<qint64, std::vector<size_t>> where;
        for (size_t i = from; i < to; ++i)
            where[firstKeys[i]].push_back(i);
        StoreRowReader q(table_.store(), select_.forList(firstKeys.data() + from, firstKeys.data() + to), def.name);
        while (q.next()) {
            Record r = q.record(def, storedIdx_, table_.store().oddValues());
            if (table_.onCalcFields)
                table_.onCalcFields(table_, r);
            const auto it = where.find(r.at(keyField).toLongLong());
            if (it == where.end())
                continue;
            // A key asked for twice gets its rows twice.
            for (size_t k = 1; k < it->second.size(); ++k)
                out[it->second[k]].push_back(r);
            // The first position takes the row by move, so the copies for the other positions must
            // be made before this line.
            out[it->second.front()].push_back(std::move(r));
        }
    }
    return out;
}

} // namespace zarnel
