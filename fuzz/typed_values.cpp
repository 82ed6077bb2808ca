// Typed text as a user enters it in an edit or a grid cell: the date and
// number parsers, the field conversions of every table's fields, and the
// display formats the parsed value is then shown in. A value that parses
// must read back the same from its own display text.
#include "FuzzCheck.h"
#include "common/TextFormats.h"
#include "data/DatasetError.h"
#include "data/FieldValue.h"
#include "data/Schema.h"
#include <cmath>

using namespace zarnel;

namespace {

void checkDate(const QString& text)
{
    const auto d = parseDate(text);
    if (!d)
        return;
    fuzzCheck(d->isValid(), "parseDate gave an invalid date");
    const auto again = parseDate(formatDate(*d));
    fuzzCheck(again && *again == *d, "a parsed date does not read back from its display text");
}

void checkInteger(const QString& text)
{
    const auto v = parseInteger(text);
    if (!v)
        return;
    const auto again = parseInteger(QString::number(*v));
    fuzzCheck(again && *again == *v, "a parsed integer does not read back");
    formatInt(*v, 12, 3);
}

void checkNumber(const QString& text)
{
    const auto v = parseNumber(text);
    if (!v)
        return;
    fuzzCheck(std::isfinite(*v), "parseNumber gave a value that is not finite");
    // 15 significant digits: the general format reads back within rounding.
    const auto again = parseNumber(formatGeneral(*v));
    fuzzCheck(again.has_value(), "the general format of a parsed number does not parse");
    fuzzCheck(std::abs(*again - *v) <= 1e-14 * std::abs(*v), "the general format of a number reads back another number");
    formatFixed(*v, 8, 2);
    formatPrintf(QStringLiteral("%6.2f|%d|%s"), {*v, *v, *v});
    roundHalfEven(*v);
}

void checkFields(const QString& text)
{
    for (const TableDef& table : schema::all()) {
        for (const FieldDef& f : table.fields) {
            QVariant v;
            try {
                v = parseText(f, text);
            } catch (const DatasetError&) {
                continue;
            }
            // What the grid then shows of it, in the field's own format.
            formattedText(f, v);
            QVariant back;
            fuzzCheck(coerce(f, v, back), "a parsed value is refused by its own field");
            if (f.type == FieldType::Text && f.size > 0)
                fuzzCheck(back.toString().size() <= f.size, "a text value is longer than its field");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    checkDate(text);
    checkInteger(text);
    checkNumber(text);
    checkFields(text);
    fuzzCheck(upperAccents(text).size() == text.size(), "upper case changed the length of a text");
    return 0;
}
