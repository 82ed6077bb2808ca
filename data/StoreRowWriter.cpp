/*
 * Appends rows to one table. On a file store, a single-row INSERT is prepared once, and each row
 * clears its bindings, binds its values, steps and resets. On a server store, values collect in
 * held_ and go out kBatchRows rows at a time through one prepared multi-row INSERT. flush() sends
 * any shorter remainder through a statement prepared for it alone. Constraint failures on either
 * path become the same texts a table's post gives. The calling order is: construct, insert rows,
 * flush, then commit.
 */
#include "StoreRowWriter.h"
#include "DatasetError.h"
#include "Store.h"
#include "common/Error.h"
#include "SqlErrorText.h"
#include "StoreRowReader.h"
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace zarnel {

namespace {

sqlite3* connectionOf(Store& store)
{
    const QVariant h = store.db().driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(h.data());
    return nullptr;
}

} // namespace

StoreRowWriter::StoreRowWriter(Store& store, const QString& table, const QStringList& columns)
    : store_(store), table_(table), columns_(int(columns.size()))
{
    // Names are lowered and then quoted. The quotes keep a name exactly as written, so its case is
    // settled here.
    for (const QString& c : columns)
        quotedColumns_ << QLatin1Char('"') + c.toLower() + QLatin1Char('"');
    if (store.isServer()) {
        server_ = std::make_unique<QSqlQuery>(store.db());
        // The parameter count is kBatchRows times the column count. For example, 5 columns give
        // 1000 parameters.
        if (!server_->prepare(insertText(kBatchRows)))
            throw DatasetError(QStringLiteral("Erro ao preparar a tabela %1: %2").arg(table, sqlErrorText(server_->lastError())));
        held_.reserve(kBatchRows * columns_);
        return;
    }
    const QString text = insertText(1);
    sqlite3* db = connectionOf(store);
    if (!db)
        throw DatasetError(QStringLiteral("Erro ao preparar a tabela %1: conexão indisponível").arg(table));
    const QByteArray sql = text.toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        throw DatasetError(QStringLiteral("Erro ao preparar a tabela %1: %2").arg(table, sqliteErrorText(rc)));
    }
    statement_ = st;
}

StoreRowWriter::~StoreRowWriter()
{
    sqlite3_finalize(static_cast<sqlite3_stmt*>(statement_));
}

void StoreRowWriter::insert(const QVariantList& values)
{
    if (values.size() != columns_)
        throw DatasetError(QStringLiteral("Não foi possível gravar na tabela %1: %2 valores para %3 campos")
                               .arg(table_)
                               .arg(values.size())
                               .arg(columns_));
    insert(values.constData());
}

QString StoreRowWriter::insertText(int rows) const
{
    QStringList marks;
    for (int i = 0; i < columns_; ++i)
        marks << QStringLiteral("?");
    const QString row = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList values;
    for (int r = 0; r < rows; ++r)
        values << row;
    // For example, table "Splits" with columns a and b and rows 2 gives INSERT INTO "splits"
    // ("a","b") VALUES (?,?),(?,?).
    return QStringLiteral("INSERT INTO \"%1\" (%2) VALUES %3")
        .arg(table_.toLower(), quotedColumns_.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

void StoreRowWriter::send(QSqlQuery& q, int rows)
{
    const int n = rows * columns_;
    for (int i = 0; i < n; ++i)
        q.bindValue(i, held_[i]);
    // held_ is emptied before exec, so a batch that fails is dropped rather than sent again by a
    // later flush.
    held_.clear();
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        if (isCheckViolation(e))
            throw DatasetError(QStringLiteral("Invalid value for field"));
        if (isKeyViolation(e))
            throw DatasetError(QStringLiteral("Key violation."));
        throw DatasetError(QStringLiteral("Não foi possível gravar na tabela %1: %2").arg(table_, sqlErrorText(e)));
    }
}

void StoreRowWriter::flush()
{
    if (!server_ || held_.isEmpty())
        return;
    // For example, 450 rows make insert() send two full batches and leave 50 held. flush() then
    // prepares a 50-row statement.
    const int rows = int(held_.size()) / columns_;
    if (rows == kBatchRows) {
        send(*server_, rows);
        return;
    }
    // The last, shorter batch: its own statement, used once.
    QSqlQuery q(store_.db());
    if (!q.prepare(insertText(rows))) {
        // Clearing here, too, keeps a later flush from retrying rows whose statement could not be
        // prepared.
        held_.clear();
        throw DatasetError(QStringLiteral("Erro ao preparar a tabela %1: %2").arg(table_, sqlErrorText(q.lastError())));
    }
    send(q, rows);
}

void StoreRowWriter::bind(int column, const QVariant& v)
{
    auto* st = static_cast<sqlite3_stmt*>(statement_);
    // SQLite numbers its parameters from 1.
    const int p = column + 1;
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(st, p);
    } else {
        switch (v.typeId()) {
        case QMetaType::Int:
        // A Bool is stored as the integer 0 or 1.
        case QMetaType::Bool: rc = sqlite3_bind_int(st, p, v.toInt()); break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: rc = sqlite3_bind_int64(st, p, v.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(st, p, v.toDouble()); break;
        default: {
            // Any other type, such as a QString or QDate, is bound as the UTF-8 text of
            // toString(). SQLITE_TRANSIENT makes the engine copy it before the local array goes
            // away.
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text(st, p, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK) {
        sqlite3_reset(st);
        throw DatasetError(QStringLiteral("Não foi possível gravar na tabela %1: %2").arg(table_, sqliteErrorText(rc)));
    }
}

void StoreRowWriter::step()
{
    auto* st = static_cast<sqlite3_stmt*>(statement_);
    const int rc = sqlite3_step(st);
    // The reset comes right after the step, so the statement is ready for the next row whatever
    // the outcome.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        // Read as a table's post reads a refused write.
        if ((rc & 0xff) == SQLITE_CONSTRAINT) {
            if (QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st))).contains(QLatin1String("CHECK constraint")))
                throw DatasetError(QStringLiteral("Invalid value for field"));
            throw DatasetError(QStringLiteral("Key violation."));
        }
        throw DatasetError(QStringLiteral("Não foi possível gravar na tabela %1: %2").arg(table_, sqliteErrorText(rc)));
    }
}

void StoreRowWriter::insert(const QVariant* values)
{
    if (server_) {
        for (int i = 0; i < columns_; ++i)
            held_.append(values[i]);
        // The product is computed in qsizetype.
        if (held_.size() == qsizetype(kBatchRows) * columns_)
            flush();
        return;
    }
    sqlite3_clear_bindings(static_cast<sqlite3_stmt*>(statement_));
    for (int i = 0; i < columns_; ++i)
        bind(i, values[i]);
    step();
}

void StoreRowWriter::insert(const QVariant* values, const StoreRowReader& reader, const int* from)
{
    auto* st = static_cast<sqlite3_stmt*>(statement_);
    auto* source = static_cast<sqlite3_stmt*>(reader.statement_);
    // A server writer, or a reader without an SQLite statement, copies through value(). That gives
    // values already widened as the reader gives them.
    if (server_ || !source) {
        // Through the values as the reader gives them, as stored.
        QVariantList row(columns_);
        for (int i = 0; i < columns_; ++i)
            row[i] = from[i] >= 0 ? reader.value(from[i]) : values[i];
        insert(row.constData());
        return;
    }
    sqlite3_clear_bindings(st);
    for (int i = 0; i < columns_; ++i) {
        if (from[i] < 0) {
            bind(i, values[i]);
            continue;
        }
        // The value is bound with its own storage class, so text stays text and integers stay
        // integers, with no QVariant in between. The reader must be on a current row.
        const int rc = sqlite3_bind_value(st, i + 1, sqlite3_column_value(source, from[i]));
        if (rc != SQLITE_OK) {
            sqlite3_reset(st);
            throw DatasetError(QStringLiteral("Não foi possível gravar na tabela %1: %2").arg(table_, sqliteErrorText(rc)));
        }
    }
    step();
}

} // namespace zarnel
