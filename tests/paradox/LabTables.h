#pragma once
// A laboratory's five tables in the other installation's form, held as rows
// and written through the tests' pxlib writer: a small lab (three athletes,
// two groups, the seeded protocols, evaluations with a reaction row, several
// runs, a 0-metre split, an observation, accents in names and memos), and
// the store's rows read back in the same form to compare them.
#include "ParadoxWriter.h"
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>

namespace zarnel {
class Store;
}

namespace zarnel::test {

struct LabTables {
    // Rows per table, fields in legacyFields order; written in key order.
    QMap<QString, QList<QVariantList>> rows;
    // A field declared otherwise than the store's (a wider text, say).
    QMap<QString, QList<LegacyField>> fields;

    static LabTables smallLab();
    // An evaluation recorded as the programs record it: splits (metres,
    // ms) with their figures, a reaction row when reactionMs > 0, totals.
    void addEvaluation(int number, int athlete, int group, int protocol, int npontos, int reactionMs,
                       const QList<QPair<int, int>>& splits, const QString& observation = QString());

    QList<LegacyField> fieldsOf(const QString& table) const;
    int column(const QString& table, const QString& field) const;
    QVariantList& row(const QString& table, int key);
    int count(const QString& table) const { return int(rows.value(table).size()); }

    // Writes the five tables (with memo file and, unless told, primary index).
    void write(const QString& folder, const LegacyWriteOptions& options = {}) const;
};

// Every stored row of a table of the store, in key order, as the fixture
// holds them: integers, doubles, text (empty text as null), ISO dates.
QList<QVariantList> storeRows(Store& store, const QString& table);
// The same of the fixture's rows, for comparison.
QList<QVariantList> normalisedRows(const LabTables& lab, const QString& table);
// The whole store as text, doubles by their bits: equal texts, equal stores.
QString storeSnapshot(Store& store);

} // namespace zarnel::test
