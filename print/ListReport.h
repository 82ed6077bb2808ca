#pragma once
// A list: the chosen columns of the selected evaluations, each column as
// wide as its label or its widest value, in pages of at most 56 rows.
#include <QList>
#include <QStringList>

namespace zarnel {

class ReportPackage;

struct ListColumn {
    QString label;
    bool text = false; // left-aligned; numbers and dates are right-aligned
    int width = 0;
};

struct ListData {
    QList<ListColumn> columns;
    QList<QStringList> rows; // display texts, one per column
};

class Table;

// The columns (label, alignment, display width) and display texts of a
// list query's rows, each text cleaned as the export cleans it (no TAB, CR
// or LF), so that widths are measured on what is printed.
ListData listOfTable(const Table& query);

inline constexpr int kListMaxWidth = 300;
inline constexpr int kListMinWidth = 80;

// Each column's width: its label's length or its longest trimmed text.
void measureListColumns(ListData& list);
// Sum of (width + 1) over the columns, minus 1.
int listWidth(const ListData& list);
// "%-*.*s " for a text column, "%*.*s " otherwise.
QString listCell(const ListColumn& c, const QString& text);

// Geometry header (L = W / 2, W at least 80) and the pages. width is the
// measured width (not above 300).
void writeList(ReportPackage& package, const ListData& list, int width);

} // namespace zarnel
