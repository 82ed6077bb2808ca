#pragma once
// The list's query text from the ticked items of the column chooser: only
// field names of the work table ever reach it.
#include <QList>
#include <QString>

namespace zarnel {

struct ListItem {
    QString label;     // shown in the check list
    QString fieldName; // the work table's field the item stands for
    bool ticked = false;
};

// "SELECT a,b from s2 ORDER BY b"; empty when no column is ticked.
QString listQueryText(const QList<ListItem>& columns, const QList<ListItem>& sortKeys);

} // namespace zarnel
