/*
 * Writes Paradox tables for the tests through pxlib, with the store's schema as the source of the
 * field layouts. legacyFields turns a table definition into pxlib field types and byte lengths.
 * ParadoxWriter creates the table file and an optional memo file, packs each row into a zeroed
 * record buffer in that layout, and on close writes the primary index over the leading fields.
 * writeStoreAsParadox runs this for every schema table, reading rows from the store in key order.
 * Calls must go constructor, add for each row, then close; the destructor closes a table that
 * close did not.
 */
#include "ParadoxWriter.h"
#include "CodePage.h"
#include "data/Schema.h"
#include "data/Store.h"
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>
extern "C" {
#include <paradox.h>
}

namespace zarnel::test {

namespace {

// A date is stored as PX_GregorianToSdn of the day minus this constant, so a day whose serial
// number equals it is stored as 0.
constexpr long kSerialDayOfYearOne = 1721425;
// Bytes of a memo kept in the record itself; longer memos go to the memo file.
constexpr int kMemoLeader = 10;

// The message reaches std::runtime_error as UTF-8 through toStdString.
void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

// Handed to PX_new2 so pxlib prints nothing; failures are caught from the negative return values
// instead.
void noMessage(pxdoc_t*, int, const char*, void*) {}

// pxlib owns the field list it is given and frees it with the table.
pxfield_t* fieldList(const QList<LegacyField>& fields)
{
    // calloc zeroes every entry, so any pxfield_t member not set below is 0; names pass through
    // toLatin1, which turns characters outside Latin-1 into '?'.
    auto* list = static_cast<pxfield_t*>(std::calloc(size_t(fields.size()), sizeof(pxfield_t)));
    for (int i = 0; i < fields.size(); ++i) {
        list[i].px_fname = strdup(fields[i].name.toLatin1().constData());
        list[i].px_ftype = char(fields[i].type);
        list[i].px_flen = fields[i].length;
        list[i].px_fdc = 0;
    }
    return list;
}

} // namespace

// Calculated fields are skipped; the others keep the schema's order, and Text takes its length
// from the field's size while the other types have fixed lengths (Memo gets 10 + 10 = 20 bytes).
QList<LegacyField> legacyFields(const TableDef& def)
{
    QList<LegacyField> out;
    for (const FieldDef& f : def.fields) {
        if (f.calculated)
            continue;
        switch (f.type) {
        case FieldType::Integer: out.append({f.name, pxfLong, 4}); break;
        case FieldType::AutoInc: out.append({f.name, pxfAutoInc, 4}); break;
        case FieldType::Text: out.append({f.name, pxfAlpha, f.size}); break;
        case FieldType::Date: out.append({f.name, pxfDate, 4}); break;
        case FieldType::Number: out.append({f.name, pxfNumber, 8}); break;
        case FieldType::Memo: out.append({f.name, pxfMemoBLOb, kMemoLeader + 10}); break;
        }
    }
    return out;
}

// The record buffer is reused for every add(); close() sets doc to null, so the destructor only
// closes a table that is still open.
struct ParadoxWriter::State {
    pxdoc_t* doc = nullptr;
    QList<LegacyField> fields;
    int keyFields = 0;
    std::optional<CodePage> page;
    std::vector<char> record;
    QString path;
    ~State()
    {
        if (doc) {
            PX_close(doc);
            PX_delete(doc);
        }
    }
};

ParadoxWriter::ParadoxWriter(const QString& path, const QList<LegacyField>& fields, int keyFields, int codePage,
                             const QString& memoPath)
    : s_(std::make_unique<State>())
{
    // pxlib has to be booted before any other call into it.
    PX_boot();
    s_->fields = fields;
    s_->keyFields = keyFields;
    s_->path = path;
    // A code page the system cannot convert is still written in the header;
    // its text is then written as Windows-1252.
    s_->page = CodePage::forNumber(codePage);
    if (!s_->page)
        s_->page = CodePage::forNumber(1252);
    s_->doc = PX_new2(noMessage, nullptr, nullptr, nullptr);
    // On failure the doc is deleted and nulled so that State's destructor does not close it a
    // second time before the exception leaves the constructor.
    if (PX_create_file(s_->doc, fieldList(fields), int(fields.size()), QFile::encodeName(path).constData(),
                       pxfFileTypIndexDB)
        < 0) {
        PX_delete(s_->doc);
        s_->doc = nullptr;
        fail(QStringLiteral("cannot create %1").arg(path));
    }
    // PX_set_value takes a float; the header gets the requested code page even when the text falls
    // back to 1252.
    PX_set_value(s_->doc, "numprimkeys", float(keyFields));
    PX_set_value(s_->doc, "codepage", float(codePage));
    // If this fails, s_ is already constructed, so the exception destroys State and that closes
    // the new table.
    if (!memoPath.isEmpty() && PX_set_blob_file(s_->doc, QFile::encodeName(memoPath).constData()) < 0)
        fail(QStringLiteral("cannot create %1").arg(memoPath));
    // The buffer has exactly pxlib's record size, which add() fills field by field.
    s_->record.resize(size_t(PX_get_recordsize(s_->doc)));
}

ParadoxWriter::~ParadoxWriter() = default;

void ParadoxWriter::add(const QVariantList& values)
{
    // Zeroing first leaves every field that is not written below blank.
    std::fill(s_->record.begin(), s_->record.end(), 0);
    char* at = s_->record.data();
    for (int i = 0; i < s_->fields.size(); ++i) {
        const LegacyField& f = s_->fields[i];
        // QList::value gives an invalid QVariant past the end, so a short value list leaves the
        // trailing fields empty.
        const QVariant v = values.value(i);
        if (!v.isNull() && v.isValid()) {
            switch (f.type) {
            case pxfShort: PX_put_data_short(s_->doc, at, f.length, short(v.toInt())); break;
            case pxfLong:
            case pxfAutoInc: PX_put_data_long(s_->doc, at, f.length, v.toInt()); break;
            case pxfNumber: PX_put_data_double(s_->doc, at, f.length, v.toDouble()); break;
            case pxfDate: {
                // Accepts a QDate or an ISO string; an invalid date leaves the field blank.
                const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString(), Qt::ISODate);
                if (d.isValid())
                    PX_put_data_long(s_->doc, at, f.length,
                                     int(PX_GregorianToSdn(d.year(), d.month(), d.day()) - kSerialDayOfYearOne));
                break;
            }
            case pxfAlpha:
            case pxfMemoBLOb: {
                QByteArray bytes;
                if (v.typeId() == QMetaType::QByteArray) {
                    bytes = v.toByteArray(); // already in the code page
                } else {
                    // Text that the code page cannot represent throws instead of being written
                    // with substitutes.
                    const std::optional<QByteArray> encoded = s_->page ? s_->page->encode(v.toString()) : std::nullopt;
                    if (!encoded)
                        fail(QStringLiteral("%1 cannot be written in the table's code page").arg(v.toString()));
                    bytes = *encoded;
                }
                // Empty text stays blank, and no memo block is written for it.
                if (bytes.isEmpty())
                    break;
                if (f.type == pxfAlpha)
                    PX_put_data_alpha(s_->doc, at, f.length, bytes.data());
                else if (PX_put_data_blob(s_->doc, at, f.length, bytes.data(), int(bytes.size())) < 0)
                    fail(QStringLiteral("memo not written"));
                break;
            }
            // Only the types listed above can be written; any other type throws.
            default: fail(QStringLiteral("field type %1 not written").arg(f.type));
            }
        }
        // The offset advances on every field, written or not, so fields of 4, 20 and 4 bytes start
        // at offsets 0, 4 and 24.
        at += f.length;
    }
    if (PX_put_record(s_->doc, s_->record.data()) < 0)
        fail(QStringLiteral("record not written to %1").arg(s_->path));
}

void ParadoxWriter::close(const QString& indexPath)
{
    // A second call, or a call after a failed close, returns here.
    if (!s_->doc)
        return;
    if (!indexPath.isEmpty() && s_->keyFields > 0) {
        pxdoc_t* index = PX_new2(noMessage, nullptr, nullptr, nullptr);
        // The index covers the first keyFields fields of the table's layout.
        const QList<LegacyField> keys = s_->fields.mid(0, s_->keyFields);
        if (PX_create_file(index, fieldList(keys), int(keys.size()), QFile::encodeName(indexPath).constData(),
                           pxfFileTypPrimIndex)
                < 0
            || PX_write_primary_index(s_->doc, index) < 0) {
            // The table stays open here, and State's destructor closes it.
            PX_delete(index);
            fail(QStringLiteral("primary index %1 not written").arg(indexPath));
        }
        PX_close(index);
        PX_delete(index);
    }
    PX_close(s_->doc);
    PX_delete(s_->doc);
    // Nulled so that State's destructor does not close it again.
    s_->doc = nullptr;
}

QString legacyFileName(const QString& table, bool upperCase)
{
    // As the main program opens them.
    QString name = table == QLatin1String("maval") ? QStringLiteral("maval.DB") : table + QStringLiteral(".db");
    // For example, "saval" gives "saval.db", or "SAVAL.DB" in upper case; "maval" gives
    // "maval.DB".
    return upperCase ? name.toUpper() : name;
}

void writeStoreAsParadox(Store& store, const QString& folder, const LegacyWriteOptions& options)
{
    const QDir dir(folder);
    for (const TableDef& def : schema::all()) {
        const QList<LegacyField> fields = legacyFields(def);
        QStringList columns;
        bool memo = false;
        for (const LegacyField& f : fields) {
            columns << QLatin1Char('"') + f.name.toLower() + QLatin1Char('"');
            // A memo file is created only for tables with at least one memo field.
            memo |= f.type == pxfMemoBLOb;
        }
        const QString file = dir.filePath(legacyFileName(def.name, options.upperCaseNames));
        // The name without its extension, for example folder/maval, which the memo and index files
        // share.
        const QString base = file.left(file.lastIndexOf(QLatin1Char('.')));
        const QString ext = options.upperCaseNames ? QStringLiteral(".MB") : QStringLiteral(".mb");
        const QString pxExt = options.upperCaseNames ? QStringLiteral(".PX") : QStringLiteral(".px");
        ParadoxWriter w(file, fields, int(def.keyFields.size()), options.codePage, memo ? base + ext : QString());
        QStringList keys;
        for (const QString& k : def.keyFields)
            keys << QLatin1Char('"') + k.toLower() + QLatin1Char('"');
        QSqlQuery q(store.db());
        q.setForwardOnly(true);
        // Ordering by the key fields puts the records in primary key order; a failed query throws,
        // and w's destructor closes the table that was just created.
        if (!q.exec(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3")
                        .arg(columns.join(QLatin1Char(',')), def.name, keys.join(QLatin1Char(',')))))
            fail(q.lastError().text());
        // Every slot is overwritten on each row, so the list is reused without being cleared.
        QVariantList values(fields.size());
        while (q.next()) {
            for (int i = 0; i < fields.size(); ++i)
                values[i] = q.value(i);
            w.add(values);
        }
        w.close(options.primaryIndex ? base + pxExt : QString());
    }
}

} // namespace zarnel::test
