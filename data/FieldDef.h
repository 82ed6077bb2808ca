#pragma once
// Static description of a table's fields, as the catalogue and evaluation
// tables define them.
#include <QList>
#include <QString>

namespace zarnel {

enum class FieldType {
    Integer,    // 32-bit signed
    AutoInc,    // 32-bit, numbered by the table's own rule
    Text,       // fixed maximum size
    Date,       // calendar date
    Number,     // double
    Memo,       // text of any length
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Integer;
    int size = 0;             // Text: maximum characters
    QString label;            // display label; empty = the field name
    int displayWidth = 0;     // characters; 0 = from size/type
    QString displayFormat;    // numeric picture, e.g. "##0.00"
    bool visible = true;
    bool derived = false;     // computed by the program; no edit in dialogs
    bool calculated = false;  // not stored (e.g. Idade)
    QString editFormat;       // edit picture, e.g. "0"
    int tag = 0;

    QString displayLabel() const { return label.isEmpty() ? name : label; }
};

struct TableDef {
    QString name;                 // SQL table name
    QList<FieldDef> fields;       // in field order
    QList<QString> keyFields;     // primary key, in order (integer fields); none: the row id
    QList<QStringList> indexes;   // secondary indexes, each its fields in order
    int indexOf(const QString& field) const;
};

} // namespace zarnel
