/*
 * Keeps the selection criteria as a map from field name to a stored string: the operator digit
 * followed by the value. set checks and stores an entry. setEntry splits a stored string and
 * passes it to set, so both paths follow the same rules. version_ grows only when the map actually
 * changes.
 */
#include "CriteriaList.h"
#include "common/TextFormats.h"

namespace zarnel {

const QStringList& CriteriaList::operatorCaptions()
{
    static const QStringList captions{QStringLiteral("Igual a"), QStringLiteral("Inicia com"),
                                      QStringLiteral("Contem"), QStringLiteral("Maior ou Igual que"),
                                      QStringLiteral("Menor ou Igual que")};
    return captions;
}

int CriteriaList::operatorOf(const QString& field) const
{
    const QString e = entries_.value(field);
    // A field without an entry reads as operator 0 (Equal). "2SPRINT" gives 2.
    return e.isEmpty() ? 0 : e.at(0).digitValue();
}

QString CriteriaList::valueOf(const QString& field) const
{
    return entries_.value(field).mid(1);
}

void CriteriaList::set(const QString& field, int op, const QString& value)
{
    // An empty value or an operator outside 0..4 removes the field's entry, so a bad code never
    // gets stored.
    if (value.isEmpty() || op < 0 || op > 4) {
        remove(field);
        return;
    }
    entries_.insert(field, QString::number(op) + value);
    // The version grows even when the same entry is written again.
    ++version_;
}

void CriteriaList::setEntry(const QString& field, const QString& stored)
{
    // "" and a lone digit such as "3" are removed here. A digit above 4, as in "7X", reaches set
    // and is removed there.
    if (stored.size() < 2 || !stored.at(0).isDigit()) {
        remove(field);
        return;
    }
    set(field, stored.at(0).digitValue(), stored.mid(1));
}

void CriteriaList::remove(const QString& field)
{
    // The version grows only when an entry was really there to remove.
    if (entries_.remove(field))
        ++version_;
}

void CriteriaList::clear()
{
    // Clearing an empty list leaves the version unchanged, so a compiled filter is not rebuilt for
    // nothing.
    if (entries_.isEmpty())
        return;
    entries_.clear();
    ++version_;
}

QString criterionText(const QString& typed)
{
    const QString up = upperAccents(typed);
    int b = 0, e = int(up.size());
    // Blanks and control characters (code 0x20 or below) are trimmed after upper-casing, so "
    // sprint\t" becomes "SPRINT".
    while (b < e && up.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && up.at(e - 1).unicode() <= 0x20)
        --e;
    return up.mid(b, e - b);
}

} // namespace zarnel
