/*
 * Writes the saval rows of one evaluation through one StoreRowWriter, built once for saval's
 * stored columns, and counts or deletes that evaluation's rows with single statements. The
 * constructor fixes stored_ as the indexes of the fields that are not calculated, in field order.
 * write() fills row_ in that same order, so each value meets the writer's matching column; flush()
 * follows the last write().
 */
#include "SplitRowsWriter.h"
#include "DatasetError.h"
#include "FieldValue.h"
#include "Schema.h"
#include "SqlErrorText.h"
#include "Store.h"
#include "StoreRowWriter.h"
#include "StoredValue.h"
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace zarnel {

namespace {
// Quotes a name in lower case, the form the server side gives table and column names.
QString quoted(const QString& n) { return QLatin1Char('"') + n.toLower() + QLatin1Char('"'); }

} // namespace

SplitRowsWriter::SplitRowsWriter(Store& store) : store_(store), def_(schema::saval())
{
    QStringList columns;
    for (int i = 0; i < int(def_.fields.size()); ++i)
        if (!def_.fields[i].calculated) {
            stored_.push_back(i);
            columns << def_.fields[i].name;
        }
    insert_ = std::make_unique<StoreRowWriter>(store, def_.name, columns);
}

SplitRowsWriter::~SplitRowsWriter() = default;

int SplitRowsWriter::rowsOf(int evaluation)
{
    QSqlQuery q(store_.db());
    q.setForwardOnly(!store_.isServer());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"avaliacao\"=?").arg(quoted(def_.name)));
    q.addBindValue(evaluation);
    if (!q.exec() || !q.next())
        throw DatasetError(QStringLiteral("Erro ao ler a tabela %1: %2").arg(def_.name, sqlErrorText(q.lastError())));
    return q.value(0).toInt();
}

void SplitRowsWriter::removeAll(int evaluation)
{
    QSqlQuery q(store_.db());
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE \"avaliacao\"=?").arg(quoted(def_.name)));
    q.addBindValue(evaluation);
    if (!q.exec())
        throw DatasetError(QStringLiteral("Não foi possível excluir da tabela %1: %2").arg(def_.name, sqlErrorText(q.lastError())));
}

void SplitRowsWriter::write(const std::vector<QVariant>& values)
{
    // The whole row is converted before any of it is written.
    row_.clear();
    for (int i : stored_) {
        const FieldDef& f = def_.fields[i];
        // values is indexed like def_.fields, calculated fields included. With 4 values, a stored
        // field at index 6 gets an invalid QVariant and goes through coerce().
        const QVariant& given = size_t(i) < values.size() ? values[size_t(i)] : QVariant();
        // A value already of the field's own type is what coerce() would
        // make of it; anything else goes through it.
        if ((f.type == FieldType::Integer && given.typeId() == QMetaType::Int)
            || (f.type == FieldType::Number && given.typeId() == QMetaType::Double && std::isfinite(given.toDouble()))) {
            // A NaN or infinite double skips this path and is left to coerce().
            row_.push_back(given);
            continue;
        }
        QVariant v;
        // Throwing here happens before insert_ sees the row, so the fields already converted into
        // row_ are never written.
        if (!coerce(f, given, v))
            throw DatasetError(QStringLiteral("Invalid value for field '%1'").arg(f.name));
        row_.push_back(toStoredValue(f, v));
    }
    insert_->insert(row_.data());
}

void SplitRowsWriter::flush() { insert_->flush(); }

} // namespace zarnel
