/*
 * Reads the rows of one SELECT in one of two ways. On a server store it goes through a QSqlQuery.
 * Otherwise it prepares its own sqlite3_stmt on the SQLite connection. The caller constructs the
 * reader, calls next() until it returns false, and reads columns of the current row in between.
 * value(), kind(), integer(), real(), utf8() and cell() give the same shapes on both paths,
 * because server values are widened to qlonglong and dates become ISO text, as SQLite would hold
 * them. The reader owns its statement and finalizes it on destruction. record() turns a row into a
 * Record through fromStoredValue.
 */
#include "StoreRowReader.h"
#include "OddValues.h"
#include "StoredValue.h"
#include "common/Utf8Sequence.h"
#include "DatasetError.h"
#include "Store.h"
#include "common/Error.h"
#include "SqlErrorText.h"
#include <QDate>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace zarnel {

namespace {

enum class TextKind { Ascii, Utf8, Other };

// ASCII; or well-formed UTF-8 that reads as the engine reads it (it turns
// U+FFFE and U+FFFF into U+FFFD) and starts with no byte order mark; or
// anything else, left to the engine's own conversion.
TextKind plainText(QByteArrayView text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    // This is the fast path for pure ASCII. If every byte is below 0x80, Latin-1 decoding is
    // exact.
    while (p < end && *p < 0x80)
        ++p;
    if (p == end)
        return TextKind::Ascii;
    // The byte order mark is tested only once a non-ASCII byte has been seen, since its first byte
    // is one.
    if (text.startsWith("\xEF\xBB\xBF"))
        return TextKind::Other;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        char32_t cp;
        const int n = utf8Sequence(p, end, cp);
        // A zero length, or one of the two code points the engine rewrites, sends the whole text
        // to the engine's UTF-16 conversion.
        if (n == 0 || cp == 0xFFFE || cp == 0xFFFF)
            return TextKind::Other;
        p += n;
    }
    return TextKind::Utf8;
}

} // namespace

StoreRowReader::StoreRowReader(Store& store, const QString& select, const QString& table) : table_(table)
{
    // On the server path statement_ stays null. Every method therefore tests server_ first.
    if (store.isServer()) {
        server_ = std::make_unique<QSqlQuery>(store.db());
        // Read whole at once: the driver reads a forward-only result row by
        // row and drops its rest when the connection runs another statement.
        server_->setForwardOnly(false);
        if (!server_->exec(select))
            throw DatasetError(QStringLiteral("Erro ao ler a tabela %1: %2").arg(table, sqlErrorText(server_->lastError())));
        return;
    }
    const QVariant h = store.db().driver()->handle();
    // The driver hands out its connection inside a QVariant. Any handle whose type name is not
    // "sqlite3*" gives null, which prepare() reports as an unavailable connection.
    sqlite3* db = h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(h.data())
                                                                          : nullptr;
    prepare(db, select);
}

StoreRowReader::StoreRowReader(void* sqliteConnection, const QString& select, const QString& table) : table_(table)
{
    prepare(sqliteConnection, select);
}

void StoreRowReader::prepare(void* sqliteConnection, const QString& select)
{
    auto* db = static_cast<sqlite3*>(sqliteConnection);
    if (!db)
        throw DatasetError(QStringLiteral("Erro ao ler a tabela %1: conexão indisponível").arg(table_));
    const QByteArray sql = select.toUtf8();
    sqlite3_stmt* st = nullptr;
    // The byte count is passed, and text after the first statement is ignored.
    const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        // Preparation can fail and leave st null. Finalizing null does nothing.
        sqlite3_finalize(st);
        throw DatasetError(QStringLiteral("Erro ao ler a tabela %1: %2").arg(table_, sqliteErrorText(rc)));
    }
    statement_ = st;
}

StoreRowReader::~StoreRowReader()
{
    // Finalized at once: no read snapshot stays open.
    sqlite3_finalize(static_cast<sqlite3_stmt*>(statement_));
}

bool StoreRowReader::next()
{
    if (server_)
        return server_->next();
    const int rc = sqlite3_step(static_cast<sqlite3_stmt*>(statement_));
    if (rc == SQLITE_ROW)
        return true;
    // The reset ends the read at once, whether the rows ran out or stepping failed. A further
    // next() would run the select again from its first row.
    sqlite3_reset(static_cast<sqlite3_stmt*>(statement_));
    if (rc == SQLITE_DONE)
        return false;
    throw DatasetError(QStringLiteral("Erro ao ler a tabela %1: %2").arg(table_, sqliteErrorText(rc)));
}

QVariant StoreRowReader::value(int column) const
{
    if (server_) {
        // As SQLite gives them: integers wide, dates as ISO text.
        const QVariant v = server_->value(column);
        if (v.isNull())
            return QVariant();
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        // All of these become one type, so kind() can map LongLong alone to Integer.
        case QMetaType::LongLong: return QVariant(v.toLongLong());
        // ISO text is the form that fromStoredValue's Date branch parses on both stores.
        case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
        default: return v;
        }
    }
    auto* st = static_cast<sqlite3_stmt*>(statement_);
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, column));
    case SQLITE_NULL: return QVariant();
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(st, column);
        // The bytes are copied because the engine's pointer holds only until the next step.
        return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(st, column));
    }
    default: {
        // Read as stored (UTF-8) when our decoding gives what the engine's
        // would: a filter or a list reads a million texts.
        const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        const QByteArrayView bytes(utf8, sqlite3_column_bytes(st, column));
        // For example, "Ana" is ASCII and goes through Latin-1, and "São" is well-formed UTF-8.
        // Both skip the engine's second conversion.
        switch (plainText(bytes)) {
        case TextKind::Ascii: return QString::fromLatin1(bytes);
        case TextKind::Utf8: return QString::fromUtf8(bytes);
        case TextKind::Other: break;
        }
        const auto* text = reinterpret_cast<const char16_t*>(sqlite3_column_text16(st, column));
        // bytes16 counts bytes, so halving it gives the number of char16_t units.
        return QString::fromUtf16(text, sqlite3_column_bytes16(st, column) / 2);
    }
    }
}

StoreRowReader::Kind StoreRowReader::kind(int column) const
{
    if (server_) {
        // The kind is taken from value()'s widened result, so a server date reads as Text and a
        // server Int reads as Integer.
        const QVariant v = value(column);
        switch (v.typeId()) {
        case QMetaType::UnknownType: return Kind::Null;
        case QMetaType::LongLong: return Kind::Integer;
        case QMetaType::Double: return Kind::Real;
        case QMetaType::QByteArray: return Kind::Blob;
        default: return v.isNull() ? Kind::Null : Kind::Text;
        }
    }
    switch (sqlite3_column_type(static_cast<sqlite3_stmt*>(statement_), column)) {
    case SQLITE_INTEGER: return Kind::Integer;
    case SQLITE_FLOAT: return Kind::Real;
    case SQLITE_NULL: return Kind::Null;
    case SQLITE_BLOB: return Kind::Blob;
    default: return Kind::Text;
    }
}

qint64 StoreRowReader::integer(int column) const
{
    if (server_)
        return server_->value(column).toLongLong();
    // The engine converts whatever the column holds, so a null reads as 0. Test kind() first.
    return sqlite3_column_int64(static_cast<sqlite3_stmt*>(statement_), column);
}

double StoreRowReader::real(int column) const
{
    if (server_)
        return server_->value(column).toDouble();
    return sqlite3_column_double(static_cast<sqlite3_stmt*>(statement_), column);
}

QByteArrayView StoreRowReader::utf8(int column) const
{
    if (server_) {
        // text_ is overwritten by every call, which is why a returned view lasts only until the
        // next call.
        text_ = value(column).toString().toUtf8();
        return QByteArrayView(text_);
    }
    auto* st = static_cast<sqlite3_stmt*>(statement_);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    // This points into the statement's memory, which is valid until the next step or reset.
    return QByteArrayView(text, sqlite3_column_bytes(st, column));
}

StoreRowReader::Cell StoreRowReader::cell(int column) const
{
    Cell c;
    if (server_) {
        c.kind = kind(column);
        switch (c.kind) {
        case Kind::Integer: c.integer = integer(column); break;
        case Kind::Real: c.real = real(column); break;
        case Kind::Text: c.utf8 = utf8(column); break;
        default: break;
        }
        return c;
    }
    // The column's value itself: its type and contents are read without
    // a further call per column into the statement.
    sqlite3_value* v = sqlite3_column_value(static_cast<sqlite3_stmt*>(statement_), column);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        c.kind = Kind::Integer;
        c.integer = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT:
        c.kind = Kind::Real;
        c.real = sqlite3_value_double(v);
        break;
    case SQLITE_NULL: c.kind = Kind::Null; break;
    // A Blob carries no contents in the Cell. Use value() for its bytes.
    case SQLITE_BLOB: c.kind = Kind::Blob; break;
    default: {
        c.kind = Kind::Text;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        c.utf8 = QByteArrayView(text, sqlite3_value_bytes(v));
    }
    }
    return c;
}

Record StoreRowReader::record(const TableDef& def, const std::vector<int>& storedIdx, OddValueNotices& notices) const
{
    Record r(&def);
    bool odd = false;
    for (size_t c = 0; c < storedIdx.size(); ++c) {
        // Statement column c holds field storedIdx[c]. Fields not listed keep the Record's
        // default.
        const QVariant v = value(int(c));
        // Once one odd value is found, the check is skipped for the remaining columns. foundIn()
        // gets a reader of raw values so it can check them itself.
        odd = odd || isOddStoredValue(def.fields[storedIdx[c]], v);
        r[storedIdx[c]] = fromStoredValue(def.fields[storedIdx[c]], v);
    }
    if (odd)
        notices.foundIn(def, storedIdx, [this](int c) { return value(c); }, r);
    return r;
}

} // namespace zarnel
