#pragma once
// A read-only table over the rows of a SELECT the program builds (e.g. a
// list's work table in another order). Grids, walks, filters and the current
// row behave as on a stored table; editing is refused.
#include "Table.h"

namespace zarnel {

class QueryTable : public Table {
    Q_OBJECT
public:
    // Columns named like a field of knownFields take that field's type,
    // label, width and format; others get a plain type from the result.
    // Throws DatasetError when the SELECT does not run.
    QueryTable(Store& store, const QString& select, const QList<FieldDef>& knownFields = {},
               QObject* parent = nullptr);

    const QString& select() const { return select_; }

private:
    QString select_;
};

// The fields of a SELECT's result, described as above.
TableDef describeSelect(Store& store, const QString& select, const QList<FieldDef>& knownFields);

} // namespace zarnel
