#pragma once
// One legacy table opened for the import: its file, its code page and where
// each stored field of the store's table comes from, and the conversion of
// its current record into the store's values by the field's rules.
#include "CodePage.h"
#include "ParadoxFile.h"
#include "data/FieldDef.h"
#include <QStringList>
#include <QVariantList>

namespace zarnel {

class TableSource {
public:
    // Opens the file and matches its fields to def's stored fields by name
    // (letter case ignored). Throws ParadoxError: the file cannot be read,
    // its code page is unknown, a key field is missing or a field has a
    // type that cannot hold the store's values.
    TableSource(const QString& path, const QString& memoPath, const TableDef& def);

    ParadoxFile& file() { return file_; }
    const TableDef& def() const { return def_; }
    // The stored fields, in the store's order.
    const QStringList& columns() const { return columns_; }
    // Stored fields the file lacks: imported empty.
    const QStringList& missingFields() const { return missing_; }
    int codePage() const { return page_.number(); }

    // The current record as the store's values (null, int, double, text,
    // ISO date text). False, with problem set, when a value lies outside its
    // field's rules; out is then incomplete.
    bool convert(QVariantList& out, QString& problem) const;

private:
    struct Column {
        int field = -1;       // index in def
        int source = -1;      // index in the file; -1 when missing
    };
    bool valueOf(const Column& c, QVariant& v, QString& problem) const;
    ParadoxFile file_;
    CodePage page_;
    TableDef def_;
    QList<Column> sources_;
    QStringList columns_;
    QStringList missing_;
};

} // namespace zarnel
