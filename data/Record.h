#pragma once
// The values of one row, with access by field name. Filters and the grid
// read rows through it without moving the table.
#include "FieldDef.h"
#include <QDate>
#include <QVariant>
#include <QVector>

namespace zarnel {

class Record {
public:
    Record() = default;
    explicit Record(const TableDef* def) : def_(def), values_(def ? def->fields.size() : 0) {}

    const TableDef* def() const { return def_; }
    int size() const { return int(values_.size()); }
    const QVariant& at(int i) const { return values_[i]; }
    QVariant& operator[](int i) { return values_[i]; }
    const QVector<QVariant>& values() const { return values_; }

    QVariant value(const QString& field) const;   // null for an unknown name
    int asInteger(const QString& field) const;
    double asFloat(const QString& field) const;
    QString asString(const QString& field) const; // plain text, as Field::asString
    QDate asDate(const QString& field) const;
    void setValue(const QString& field, const QVariant& v);

private:
    const TableDef* def_ = nullptr;
    QVector<QVariant> values_;
};

} // namespace zarnel
