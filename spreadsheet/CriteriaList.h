#pragma once
// The selection criteria of an evaluation grid: at most one entry per field,
// each an operator digit (0..4) followed by the value text, e.g. "2SPRINT".
// An entry with an empty value never exists: setting one removes the field's.
#include <QMap>
#include <QString>
#include <QStringList>

namespace zarnel {

enum class CriterionOp { Equal = 0, StartsWith = 1, Contains = 2, AtLeast = 3, AtMost = 4 };

class CriteriaList {
public:
    // The operator captions, in code order.
    static const QStringList& operatorCaptions();

    bool isEmpty() const { return entries_.isEmpty(); }
    int count() const { return int(entries_.size()); }
    bool has(const QString& field) const { return entries_.contains(field); }
    QStringList fields() const { return entries_.keys(); }

    // The stored form ("" when the field has none).
    QString entry(const QString& field) const { return entries_.value(field); }
    // Operator code (its first character) and value text (the rest).
    int operatorOf(const QString& field) const;
    QString valueOf(const QString& field) const;

    // Sets the field's entry; an empty value removes it.
    void set(const QString& field, int op, const QString& value);
    // Sets the stored form directly ("" or a lone digit removes the entry).
    void setEntry(const QString& field, const QString& stored);
    void remove(const QString& field);
    void clear();

    // Grows with every change, so a compiled filter knows when to recompile.
    quint64 version() const { return version_; }

private:
    QMap<QString, QString> entries_;
    quint64 version_ = 0;
};

// The text as the dialog stores it: upper case (accented letters too), then
// trimmed of blanks and control characters at both ends.
QString criterionText(const QString& typed);

} // namespace zarnel
