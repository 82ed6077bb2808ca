#pragma once
// mavalFilterRecord: whether a record of the evaluations table satisfies
// every selection criterion. Values are only ever compared, never turned into
// a query, so any text is harmless.
#include "CriteriaList.h"
#include "data/FieldDef.h"
#include "data/Table.h"
#include <QDate>
#include <QHash>
#include <QVariant>
#include <vector>

namespace zarnel {

class Record;

// How a field takes part in the comparisons, by its data type.
enum class CriterionClass { Integer, Float, Date, Text };
CriterionClass criterionClassOf(FieldType t);

// One entry made ready for comparison against one field.
struct CompiledCriterion {
    int field = -1;
    CriterionClass cls = CriterionClass::Text;
    CriterionOp op = CriterionOp::Equal;
    QString text;     // the value text as stored
    qint64 integer = 0;
    double number = 0;
    QDate date;
    bool valid = false; // the text fits the field's class for this operator

    // The comparison of the field's value (and its display text) with the entry.
    bool holds(const QVariant& value, const QString& displayText) const;
    // Whether the comparison needs the display text.
    bool needsDisplayText() const;
    // The comparison of an integer or number field given as a number (an
    // empty value as 0), when it needs no display text.
    bool holdsNumber(double value) const;
};

// Parses value text for a class and operator; valid stays false when the
// text does not fit (an integer field wants a whole number, a floating one a
// number with a decimal comma, a date one dd/mm/yyyy for =, >=, <=).
CompiledCriterion compileCriterion(int field, FieldType type, int op, const QString& text);

class CriteriaFilter {
public:
    // table supplies the field order and the display texts; both outlive the filter.
    CriteriaFilter(CriteriaList& criteria, const Table& table);

    // mavalFilterRecord. An entry whose value does not fit its field is
    // removed from the list (silently) and plays no part.
    bool operator()(const Record& r);

    // Entries compiled for the list as it is now (invalid ones removed).
    const std::vector<CompiledCriterion>& compiled();

    // What the filter reads, for the table's scan: no scan without entries;
    // else the entries' fields alone, and for numbers compared by value a
    // condition the store checks first. Leaves the list as it is.
    Table::FilterScope scope() const;

private:
    void compile();
    Table::FieldTest testOf(const CompiledCriterion& c) const;
    CriteriaList& criteria_;
    const Table& table_;
    std::vector<CompiledCriterion> compiled_;
    quint64 version_ = ~quint64(0);
    // Each criterion's verdict on the texts and dates met so far (a value's
    // display text depends on it alone); emptied past the limit.
    struct Memo {
        QHash<QString, bool> texts;
        QHash<qint64, bool> dates;
    };
    static constexpr qsizetype kMemoLimit = 65536;
    std::vector<Memo> memos_;
};

// Installs the filter as the table's filter callback (the table keeps a copy
// that refers to criteria, which must outlive the table's use of it).
void attachCriteriaFilter(Table& table, CriteriaList& criteria);

} // namespace zarnel
