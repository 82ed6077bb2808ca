/*
 * Opens one legacy table and readies each of its records for the store. The constructor opens the
 * file, settles its code page and pairs every stored (non-calculated) field of the store's table
 * with a column of the file, matched by name. It throws ParadoxError when the table cannot be
 * used, so a TableSource that exists always has a known code page and a fitting column or a marked
 * gap for each stored field. convert then goes through that pairing for the file's current record,
 * using valueOf to turn each raw value into the store's form and then applying the per-table
 * checks.
 */
#include "TableSource.h"
#include "data/Schema.h"
#include <cmath>

namespace zarnel {

namespace {

// A code page number of zero or below means the table names none, and any other number CodePage
// cannot resolve is one it cannot convert. Either case throws, with a different Portuguese
// message, so the constructor fails before any record is read.
CodePage pageOf(const ParadoxFile& file)
{
    std::optional<CodePage> page = CodePage::forNumber(file.codePage());
    if (!page) {
        if (file.codePage() <= 0)
            throw ParadoxError(QStringLiteral("A tabela \"%1\" não informa a sua página de código; nada foi importado.")
                                   .arg(file.fileName()));
        throw ParadoxError(QStringLiteral("A tabela \"%1\" usa a página de código %2, que este sistema não sabe "
                                          "converter; nada foi importado.")
                               .arg(file.fileName())
                               .arg(file.codePage()));
    }
    return std::move(*page);
}

// Gives the legacy kinds that can hold each store type. A Number field also accepts an Integer
// column, which valueOf widens to double. A Memo field also accepts a Text column. A type not
// listed falls through to false.
bool kindFits(FieldType store, ParadoxKind legacy)
{
    switch (store) {
    case FieldType::Integer:
    case FieldType::AutoInc: return legacy == ParadoxKind::Integer;
    case FieldType::Number: return legacy == ParadoxKind::Number || legacy == ParadoxKind::Integer;
    case FieldType::Text: return legacy == ParadoxKind::Text;
    case FieldType::Memo: return legacy == ParadoxKind::Memo || legacy == ParadoxKind::Text;
    case FieldType::Date: return legacy == ParadoxKind::Date;
    }
    return false;
}

// The Portuguese name of the store's type, used only in the constructor's type-mismatch message.
QString typeText(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::Integer: return QStringLiteral("inteiro");
    case FieldType::AutoInc: return QStringLiteral("autonumeração");
    case FieldType::Number: return QStringLiteral("número");
    case FieldType::Text: return QStringLiteral("texto");
    case FieldType::Memo: return QStringLiteral("memorando");
    case FieldType::Date: return QStringLiteral("data");
    }
    return QString();
}

} // namespace

// page_ is computed from file_, so file_ must stay declared before page_ in the class, because
// members are initialized in declaration order.
TableSource::TableSource(const QString& path, const QString& memoPath, const TableDef& def)
    : file_(path, memoPath), page_(pageOf(file_)), def_(def)
{
    // Calculated fields are skipped, so sources_ and columns_ hold only stored fields, and
    // position i of convert's output is the field columns_[i] names.
    for (int i = 0; i < def_.fields.size(); ++i) {
        const FieldDef& f = def_.fields[i];
        if (f.calculated)
            continue;
        Column c;
        c.field = i;
        c.source = file_.fieldIndex(f.name);
        // A missing key field refuses the whole table. A missing ordinary field is still appended
        // with source -1, so valueOf leaves it null and it is imported empty.
        if (c.source < 0) {
            if (def_.keyFields.contains(f.name))
                throw ParadoxError(QStringLiteral("A tabela \"%1\" não tem o campo %2, a sua chave; nada foi importado.")
                                       .arg(file_.fileName(), f.name));
            missing_ << f.name;
        } else if (!kindFits(f.type, file_.fields()[c.source].kind)) {
            throw ParadoxError(QStringLiteral("O campo %1 da tabela \"%2\" é do tipo %3, que não guarda um valor de "
                                              "%4; nada foi importado.")
                                   .arg(f.name, file_.fileName(), file_.fields()[c.source].typeName, typeText(f)));
        }
        sources_ << c;
        columns_ << f.name;
    }
}

// v is reset to null first, so every early return that finds no value leaves a null. A column
// absent from the file (source -1) is null and never a problem.
bool TableSource::valueOf(const Column& c, QVariant& v, QString& problem) const
{
    const FieldDef& f = def_.fields[c.field];
    v = QVariant();
    if (c.source < 0)
        return true;
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const std::optional<qint64> n = file_.integer(c.source);
        if (n)
            v = int(*n);
        return true;
    }
    case FieldType::Number: {
        std::optional<double> d;
        // An Integer legacy column feeding a Number field is read as an integer and turned into a
        // double, because kindFits allows that pairing.
        if (file_.fields()[c.source].kind == ParadoxKind::Integer) {
            if (const std::optional<qint64> n = file_.integer(c.source))
                d = double(*n);
        } else {
            d = file_.number(c.source);
        }
        if (!d)
            return true;
        // NaN or infinity from the file is refused instead of being stored.
        if (!std::isfinite(*d)) {
            problem = QStringLiteral("%1 não é um número").arg(f.name);
            return false;
        }
        v = *d;
        return true;
    }
    case FieldType::Date: {
        const std::optional<QDate> d = file_.date(c.source);
        if (!d)
            return true;
        // A date the file yields must be valid and have a year of at least 1. It is stored as ISO
        // text of the form yyyy-MM-dd.
        if (!d->isValid() || d->year() < 1) {
            problem = QStringLiteral("%1 não é uma data válida").arg(f.name);
            return false;
        }
        v = d->toString(Qt::ISODate);
        return true;
    }
    case FieldType::Text:
    case FieldType::Memo: {
        const std::optional<QByteArray> bytes = file_.bytes(c.source);
        // Empty bytes count as no value, so an empty text is stored as null and not as an empty
        // string.
        if (!bytes || bytes->isEmpty())
            return true;
        const std::optional<QString> text = page_.decode(*bytes);
        // decode gives nullopt when a byte has no character in the table's code page, and the
        // whole record is refused.
        if (!text) {
            problem = QStringLiteral("%1 tem um caractere que não existe na página de código %2")
                          .arg(f.name)
                          .arg(page_.number());
            return false;
        }
        // The length limit applies only to Text, counted after decoding. For example, 12 decoded
        // characters in a field of size 10 give "… tem 12 caracteres (no máximo 10)". Memo has no
        // limit.
        if (f.type == FieldType::Text && text->size() > f.size) {
            problem = QStringLiteral("%1 tem %2 caracteres (no máximo %3)").arg(f.name).arg(text->size()).arg(f.size);
            return false;
        }
        v = *text;
        return true;
    }
    }
    return true;
}

// out gets one slot per stored field. The checks run per column in this order: conversion,
// non-null key, then the table-specific rules. The first failure returns and leaves the later
// slots as they were.
bool TableSource::convert(QVariantList& out, QString& problem) const
{
    out.resize(sources_.size());
    for (int i = 0; i < sources_.size(); ++i) {
        const Column& c = sources_[i];
        if (!valueOf(c, out[i], problem))
            return false;
        const FieldDef& f = def_.fields[c.field];
        if (def_.keyFields.contains(f.name) && out[i].isNull()) {
            problem = QStringLiteral("%1 vazio").arg(f.name);
            return false;
        }
        // A null Protocolo reads as 0 through toInt and so passes this range check.
        if (def_.name == QLatin1String("protocolos") && f.name == QLatin1String("Protocolo")) {
            const int n = out[i].toInt();
            if (n < 0 || n > schema::kMaxProtocol) {
                problem = QStringLiteral("Protocolo %1 fora de 0 a %2").arg(n).arg(schema::kMaxProtocol);
                return false;
            }
        }
        // Only the exact upper-case letters pass. A null Sexo is allowed.
        if (def_.name == QLatin1String("avaliados") && f.name == QLatin1String("Sexo") && !out[i].isNull()) {
            const QString s = out[i].toString();
            if (s != QLatin1String("M") && s != QLatin1String("F")) {
                problem = QStringLiteral("Sexo \"%1\" (somente \"M\" ou \"F\")").arg(s);
                return false;
            }
        }
    }
    return true;
}

} // namespace zarnel
