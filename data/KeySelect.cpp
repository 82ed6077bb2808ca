/*
 * Builds the two statement templates once per table, filtered on the first key field and ordered
 * by all of them. It then fills their placeholders with integer literals for a given set of keys.
 */
#include "KeySelect.h"

namespace zarnel {

QString KeySelect::quotedColumn(const QString& name) { return QLatin1Char('"') + name.toLower() + QLatin1Char('"'); }

KeySelect::KeySelect(const TableDef& def, const QStringList& columns)
{
    QStringList keys;
    for (const QString& k : def.keyFields)
        keys << quotedColumn(k);
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ")
                               .arg(columns.join(QLatin1Char(',')), quotedColumn(def.name), keys.value(0));
    const QString order = QStringLiteral(" ORDER BY ") + keys.join(QLatin1Char(','));
    selectIn_ = select + QStringLiteral("IN (%1)") + order;
    selectRange_ = select + QStringLiteral("BETWEEN %1 AND %2") + order;
}

QString KeySelect::forList(const qint64* begin, const qint64* end) const
{
    QString list;
    for (const qint64* k = begin; k != end; ++k) {
        if (k != begin)
            list += QLatin1Char(',');
        list += QString::number(*k);
    }
    return selectIn_.arg(list);
}

QString KeySelect::forKeys(const std::vector<qint64>& keys, qint64 low, qint64 high, size_t distinct) const
{
    // A range is used when the span is under twice the count of distinct keys. Keys 10, 12 and 15
    // have span 5 and 3 distinct keys; 5 < 6, so they read BETWEEN 10 AND 15. Keys 1 and 100 have
    // span 99, so they read IN (1,100).
    if (quint64(high - low) < 2 * quint64(distinct))
        return selectRange_.arg(low).arg(high);
    return forList(keys.data(), keys.data() + keys.size());
}

} // namespace zarnel
