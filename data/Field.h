#pragma once
// One field of a Table's current row: value access, text conversion and the
// field-level events (validation, display text).
#include "FieldDef.h"
#include <QDate>
#include <QVariant>
#include <functional>

namespace zarnel {

class Table;

class Field {
public:
    Field(Table* table, int index, const FieldDef& def);

    const QString& fieldName() const { return def_.name; }
    FieldType type() const { return def_.type; }
    int size() const { return def_.size; }
    int index() const { return index_; }
    Table& table() const { return *table_; }

    // Presentation, changeable per program/grid.
    QString displayLabel() const { return def_.displayLabel(); }
    void setDisplayLabel(const QString& l) { def_.label = l; }
    int displayWidth() const;
    void setDisplayWidth(int w) { def_.displayWidth = w; }
    const QString& displayFormat() const { return def_.displayFormat; }
    void setDisplayFormat(const QString& f) { def_.displayFormat = f; }
    bool visible() const { return def_.visible; }
    void setVisible(bool v) { def_.visible = v; }
    bool derived() const { return def_.derived; }
    bool calculated() const { return def_.calculated; }
    int tag() const { return def_.tag; }
    void setTag(int t) { def_.tag = t; }
    const QString& editFormat() const { return def_.editFormat; }
    const FieldDef& def() const { return def_; }

    // Value of the current row (null when empty).
    QVariant value() const;
    bool isNull() const;
    int asInteger() const;     // empty reads 0
    double asFloat() const;    // empty reads 0
    QString asString() const;  // plain text: dates dd/mm/yyyy, comma decimals
    QDate asDate() const;      // empty reads an invalid date

    // Assignment; the table must be in Edit or Insert state. Runs the
    // validation event; throws DatasetError when refused (value unchanged).
    // Text is cut to the field's size.
    void setValue(const QVariant& v);
    void setAsInteger(int v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }
    void setAsDate(const QDate& d) { setValue(d); }
    // Text conversion as typed by a user: "12", "7,5", "dd/mm/yyyy", "" = empty.
    // Throws DatasetError("Invalid value for field ..." / "'x' is not a valid ...").
    void setAsString(const QString& text);
    void clear() { setValue(QVariant()); }

    // Display text: the GetText event if set, else the display format.
    QString displayText() const;

    // Events.
    std::function<void(Field&, const QVariant& newValue)> onValidate; // throw to refuse
    std::function<QString(const QVariant& value)> onGetText;

private:
    Table* table_;
    int index_;
    FieldDef def_;
};

} // namespace zarnel
