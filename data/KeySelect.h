#pragma once
// SELECTs of a table's rows for a set of integer keys, in key order: keys
// close together read as one range, the others by their list. The keys are
// written as literals: binding hundreds of parameters costs more than the
// read.
#include "FieldDef.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace zarnel {

class KeySelect {
public:
    KeySelect() = default;
    // columns as statements name them (see quotedColumn).
    KeySelect(const TableDef& def, const QStringList& columns);

    // keys in any order; low and high their least and greatest, distinct
    // how many differ.
    QString forKeys(const std::vector<qint64>& keys, qint64 low, qint64 high, size_t distinct) const;
    // Always by the list, for keys [begin, end).
    QString forList(const qint64* begin, const qint64* end) const;

    // A column or table name as statements write it: lower case, as a
    // server holds the names (SQLite compares them without case).
    static QString quotedColumn(const QString& name);

private:
    QString selectIn_, selectRange_;
};

} // namespace zarnel
