/*
 * Recognises stored values that do not fit a numeric or date field and turns each into a message
 * for the user. foundIn checks every stored column of a row just read. found keeps one message per
 * table and field in given_ and passes it to onNotice. oddValueText writes that message, naming
 * the row by its key fields.
 */
#include "OddValues.h"
#include "Record.h"
#include <QDate>

namespace zarnel {

bool isOddStoredValue(const FieldDef& f, const QVariant& v)
{
    if (v.isNull())
        return false;
    const int t = v.typeId();
    const bool text = t == QMetaType::QString;
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Number: {
        // Bytes are never a number. Any other non-text kind, such as a stored integer or double,
        // is taken as fitting.
        if (t == QMetaType::QByteArray)
            return true;
        if (!text)
            return false;
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return false;
        bool ok = false;
        // Number accepts decimals such as "3.5". Integer and AutoInc need an int, so "3.5" or
        // "setenta" is odd there.
        if (f.type == FieldType::Number)
            s.toDouble(&ok);
        else
            s.toInt(&ok);
        return !ok;
    }
    case FieldType::Date: {
        if (t == QMetaType::QDate)
            return !v.toDate().isValid();
        const QString s = v.toString().trimmed();
        // Only the first ten characters are parsed, so "2024-02-10 08:00" passes while
        // "31/02/2024" does not.
        return !s.isEmpty() && !QDate::fromString(s.left(10), Qt::ISODate).isValid();
    }
    default: return false;
    }
}

QString oddValueText(const TableDef& def, int field, const QVariant& raw, const Record& row)
{
    const FieldDef& f = def.fields[field];
    const QString what = f.type == FieldType::Date     ? QStringLiteral("uma data")
                         : f.type == FieldType::Number ? QStringLiteral("um número")
                                                       : QStringLiteral("um número inteiro");
    const QString value = raw.typeId() == QMetaType::QByteArray
                              ? QStringLiteral("um valor binário")
                              : QStringLiteral("\"%1\"").arg(raw.toString().left(40));
    QStringList keys;
    for (const QString& k : def.keyFields)
        keys << QStringLiteral("%1 = %2").arg(k, row.value(k).toString());
    QString text = QStringLiteral("A tabela \"%1\" tem um valor inválido no campo \"%2\": %3 não é %4")
                       .arg(def.name, f.name, value, what);
    if (!keys.isEmpty())
        text += QStringLiteral(" (na linha de %1)").arg(keys.join(QStringLiteral(", ")));
    return text + QStringLiteral(". O valor é mostrado vazio; corrija o banco de dados ou restaure um backup.");
}

void OddValueNotices::found(const TableDef& def, int field, const QVariant& raw, const Record& row)
{
    const QString name = def.name + QLatin1Char('.') + def.fields[field].name;
    // Notices are deduplicated by table and field, not by row, so a second bad row in the same
    // field gives no new notice.
    if (named_.contains(name))
        return;
    named_.insert(name);
    given_ << oddValueText(def, field, raw, row);
    if (onNotice)
        onNotice(given_.last());
}

void OddValueNotices::foundIn(const TableDef& def, const std::vector<int>& storedIdx,
                              const std::function<QVariant(int)>& raw, const Record& row)
{
    for (size_t c = 0; c < storedIdx.size(); ++c) {
        const QVariant v = raw(int(c));
        if (isOddStoredValue(def.fields[storedIdx[c]], v))
            found(def, storedIdx[c], v, row);
    }
}

} // namespace zarnel
