/*
 * Builds the list query text from ticked items only, in their given order: columns after SELECT
 * and sort keys after ORDER BY.
 */
#include "ListQuery.h"

namespace zarnel {

QString listQueryText(const QList<ListItem>& columns, const QList<ListItem>& sortKeys)
{
    QString q = QStringLiteral("SELECT");
    bool any = false;
    for (const ListItem& i : columns) {
        if (!i.ticked)
            continue;
        q += (any ? QLatin1Char(',') : QLatin1Char(' ')) + i.fieldName;
        any = true;
    }
    // With no ticked column, the sort keys are ignored.
    if (!any)
        return QString();
    q += QStringLiteral(" from s2");
    bool first = true;
    for (const ListItem& i : sortKeys) {
        if (!i.ticked)
            continue;
        q += (first ? QStringLiteral(" ORDER BY ") : QStringLiteral(",")) + i.fieldName;
        first = false;
    }
    return q;
}

} // namespace zarnel
