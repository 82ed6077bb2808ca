/*
 * Turns each stored row into one export line, TAB-separated and ending in CR LF. The constructor
 * works out a plan for each field once, and appendLine follows it for every row. Calculated fields
 * get a fixed text computed in advance. Integers, numbers, plain texts and yyyy-mm-dd dates are
 * formatted straight from the reader's cells into the ExportBytes buffer. Any other value goes
 * through appendByTable, which uses the table's displayText. The reader must supply its columns in
 * the order of columns(), because each Column's stored index points into it.
 */
#include "ExportLines.h"
#include "common/IsoDate.h"
#include "common/Utf8Sequence.h"
#include "DataExport.h"
#include "common/Cp1252.h"
#include "data/StoreRowReader.h"
#include "data/StoredValue.h"
#include "data/Table.h"
#include <QDate>
#include <charconv>
#include <cstring>
#include <limits>

namespace zarnel {

namespace {

// Text as the export writes it: TAB "_", CR dropped, LF "*", Windows-1252.
// Only well-formed UTF-8 is decoded here; false leaves the rest to the
// store's own conversion (nothing is then written).
bool appendUtf8Text(ExportBytes& out, QByteArrayView text)
{
    // One byte out for each character in, at most.
    char* w = out.room(std::size_t(text.size()));
    // room reserved text.size() bytes, which is enough because each input byte gives at most one
    // output byte. On a false return nothing is committed, so the bytes already written there are
    // dropped and the fallback writes over them.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            if (b == '\t')
                *w++ = '_';
            else if (b == '\n')
                *w++ = '*';
            else if (b != '\r')
                *w++ = char(b);
            continue;
        }
        char32_t cp;
        // utf8Sequence returns the sequence's length, or 0 when it is malformed. Each multibyte
        // character becomes one Windows-1252 byte, or '?' when that code page has no such
        // character.
        const int n = utf8Sequence(p, end, cp);
        if (n == 0)
            return false;
        p += n;
        const int byte = cp1252Byte(cp);
        *w++ = byte < 0 ? '?' : char(byte);
    }
    out.commit(w);
    return true;
}

// A date kept as "yyyy-mm-dd" written as "dd/mm/yyyy"; false for any other
// text (the table's own reading decides what it is).
bool appendIsoDate(ExportBytes& out, QByteArrayView text)
{
    int year, month, day;
    if (!parseIsoDate(text, year, month, day))
        return false;
    // Ten bytes are written: day and month as two digits each, then the year as four. For example,
    // day 7 and month 3 give "07/03/" ahead of the year's digits.
    char* w = out.room(10);
    const char digits[10] = {char('0' + day / 10),      char('0' + day % 10),          '/',
                             char('0' + month / 10),    char('0' + month % 10),        '/',
                             char('0' + year / 1000),   char('0' + year / 100 % 10),   char('0' + year / 10 % 10),
                             char('0' + year % 10)};
    std::memcpy(w, digits, 10);
    out.commit(w + 10);
    return true;
}

} // namespace

ExportLines::ExportLines(const Table& table) : table_(table)
{
    // Without an onCalcFields handler the table fills no field itself, so rows can be written from
    // the reader directly.
    direct_ = !table.onCalcFields;
    for (int i = 0; i < table.fieldCount(); ++i) {
        const Field& f = table.field(i);
        Column c;
        c.field = i;
        if (f.calculated()) {
            // Never read from the store: the text of an empty value.
            c.kind = Kind::Fixed;
            // This text is computed once here and written unchanged in every line. Such a field
            // takes no reader column, so stored stays -1.
            appendCp1252(c.fixed, CleanExportText(table.displayText(i, QVariant())));
            fields_.push_back(std::move(c));
            continue;
        }
        // stored counts the stored fields before this one, so it equals the position of this
        // field's name in columns_ and therefore its reader column.
        c.stored = int(columns_.size());
        columns_ << f.fieldName();
        // A field with its own onGetText keeps the default Kind::Table, so its text always comes
        // from the table.
        if (!f.onGetText) {
            const FieldDef& d = f.def();
            switch (d.type) {
            case FieldType::Integer:
            case FieldType::AutoInc:
                c.kind = Kind::Integer;
                c.pictured = !d.displayFormat.isEmpty();
                break;
            case FieldType::Number: c.kind = Kind::Number; break;
            case FieldType::Text:
            case FieldType::Memo: c.kind = Kind::Text; break;
            case FieldType::Date: c.kind = Kind::Date; break;
            }
            c.picture = NumberPicture(d.displayFormat);
            // A picture with text of its own is left to the table.
            if ((c.kind == Kind::Number || c.pictured) && c.picture.hasLiteralText())
                c.kind = Kind::Table;
        }
        fields_.push_back(std::move(c));
    }
}

void ExportLines::appendByTable(ExportBytes& out, const Column& c, const StoreRowReader& row) const
{
    const QVariant v = fromStoredValue(table_.def().fields[c.field], row.value(c.stored));
    QByteArray text;
    appendCp1252(text, CleanExportText(table_.displayText(c.field, v)));
    out.append(text);
}

void ExportLines::appendLine(ExportBytes& out, const StoreRowReader& row) const
{
    bool first = true;
    for (const Column& c : fields_) {
        if (!first)
            out.append('\t');
        first = false;
        if (c.kind == Kind::Fixed) {
            out.append(c.fixed);
            continue;
        }
        if (c.kind == Kind::Table) {
            appendByTable(out, c, row);
            continue;
        }
        const StoreRowReader::Cell cell = row.cell(c.stored);
        const StoreRowReader::Kind stored = cell.kind;
        // A null cell writes nothing, which leaves two adjacent separators.
        if (stored == StoreRowReader::Kind::Null)
            continue; // an empty value's text is empty
        switch (c.kind) {
        case Kind::Integer:
            if (stored == StoreRowReader::Kind::Integer) {
                const qint64 v = cell.integer;
                // Values outside the int range go to the table's conversion. For the rest, room
                // holds at least 24 bytes, which is enough for to_chars of any such value, or the
                // picture's maximum length if that is larger.
                if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                    char* w = out.room(std::size_t(std::max(c.picture.maxLength, 24)));
                    if (c.pictured)
                        w = writeIntegerDigits(w, v, c.picture);
                    else
                        w = std::to_chars(w, w + 24, v).ptr;
                    out.commit(w);
                    continue;
                }
            }
            break;
        case Kind::Number:
            if (stored == StoreRowReader::Kind::Real) {
                out.commit(writeFloatDigits(out.room(std::size_t(c.picture.maxLength)), cell.real, c.picture));
                continue;
            }
            break;
        case Kind::Text:
            if (stored == StoreRowReader::Kind::Text && appendUtf8Text(out, cell.utf8))
                continue;
            break;
        case Kind::Date:
            if (stored == StoreRowReader::Kind::Text && appendIsoDate(out, cell.utf8))
                continue;
            break;
        default: break;
        }
        // Reached when the stored kind does not match the field's type, an integer is out of
        // range, the UTF-8 is malformed, or a date is not yyyy-mm-dd.
        appendByTable(out, c, row);
    }
    // Every line ends in CR LF, with no TAB after the last field.
    out.append("\r\n", 2);
}

} // namespace zarnel
