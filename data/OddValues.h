#pragma once
// Values of the wrong kind that another program wrote in a typed field
// ("setenta" as a weight, bytes as a speed, "31/02/2024" as a date). They
// read as empty, never as a number they are not, and the user is told once
// per table and field, naming the row, so that the store gets mended. A
// whole store is never refused for them: the rest of its rows are sound.
#include "FieldDef.h"
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace zarnel {

class Record;

// Whether v, as read from the store, is not of f's kind. Nulls and empty
// text are empty values; texts and memos take anything.
bool isOddStoredValue(const FieldDef& f, const QVariant& v);

// "A tabela "maval" tem um valor inválido no campo "Avaliadopesokg": ..."
QString oddValueText(const TableDef& def, int field, const QVariant& raw, const Record& row);

class OddValueNotices {
public:
    // Told the message the first time a table's field is found holding such
    // a value; may be called while a row is read (a grid painting), so it
    // must not open a dialog there and then.
    std::function<void(const QString&)> onNotice;

    // raw: the stored value of row's field, found odd.
    void found(const TableDef& def, int field, const QVariant& raw, const Record& row);
    // Every odd value of a row just read: raw(c) is the stored value of the
    // field storedIdx[c].
    void foundIn(const TableDef& def, const std::vector<int>& storedIdx, const std::function<QVariant(int)>& raw,
                 const Record& row);
    // The messages given so far, oldest first.
    const QStringList& given() const { return given_; }

private:
    QSet<QString> named_; // "table.field"
    QStringList given_;
};

} // namespace zarnel
