/*
 * Describes the result columns of a SELECT and builds a read-only table over it. describeSelect
 * runs the SELECT once and reads only its record. Each column that matches a known field by name,
 * ignoring case, takes a copy of that field. Any other column gets a type from the column's value
 * type. QueryTable hands that TableDef, with the SELECT itself, to the Table base.
 */
#include "QueryTable.h"
#include "DatasetError.h"
#include "SqlErrorText.h"
#include "Store.h"
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace zarnel {

TableDef describeSelect(Store& store, const QString& select, const QList<FieldDef>& knownFields)
{
    QSqlQuery q(store.db());
    q.setForwardOnly(!store.isServer());
    // A SELECT that fails here throws before any Table is built, so a QueryTable never exists over
    // a broken query.
    if (!q.exec(select))
        throw DatasetError(QStringLiteral("Erro na consulta: %1").arg(sqlErrorText(q.lastError())));
    const QSqlRecord rec = q.record();
    // Only the column layout is needed, so the statement is released before any row is read.
    q.finish();
    TableDef def;
    def.name = QStringLiteral("consulta");
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        FieldDef f;
        bool known = false;
        for (const FieldDef& k : knownFields) {
            if (k.name.compare(name, Qt::CaseInsensitive) == 0) {
                f = k;
                // The column's value comes from the result, so a copy of a computed field must not
                // be computed again.
                f.calculated = false;
                known = true;
                break;
            }
        }
        if (!known) {
            f.name = name;
            switch (rec.field(i).metaType().id()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong: f.type = FieldType::Integer; break;
            case QMetaType::Double: f.type = FieldType::Number; break;
            // Every other value type, dates included, is treated as text of size 255.
            default:
                f.type = FieldType::Text;
                f.size = 255;
                break;
            }
        }
        def.fields << f;
    }
    return def;
}

QueryTable::QueryTable(Store& store, const QString& select, const QList<FieldDef>& knownFields, QObject* parent)
    : Table(store, describeSelect(store, select, knownFields), select, parent), select_(select)
{
}

} // namespace zarnel
