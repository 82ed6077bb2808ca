/*
 * Turns a list query into cleaned display texts, sizes each column, and writes the list's pages
 * into a report package. Callers run listOfTable, then measureListColumns and listWidth, then
 * writeList, which relies on the measured widths.
 */
#include "ListReport.h"
#include "DataExport.h"
#include "ReportPackage.h"
#include "ReportText.h"
#include "common/TextFormats.h"
#include "data/Table.h"
#include <algorithm>

namespace zarnel {

ListData listOfTable(const Table& q)
{
    ListData d;
    for (int c = 0; c < q.fieldCount(); ++c) {
        const Field& f = q.field(c);
        // Text and Memo columns are marked left-aligned. Each width starts as the field's display
        // width until measureListColumns replaces it.
        d.columns.append({f.displayLabel(), f.type() == FieldType::Text || f.type() == FieldType::Memo, f.displayWidth()});
    }
    d.rows.reserve(q.recordCount());
    for (int r = 0; r < q.recordCount(); ++r) {
        // The row read once for all its columns.
        const Record values = q.recordAt(r);
        QStringList row;
        row.reserve(q.fieldCount());
        // A line break or TAB in a value would break the list's line; the
        // export's cleaning keeps each row on one line.
        for (int c = 0; c < q.fieldCount(); ++c)
            row << CleanExportText(q.displayText(c, values.at(c)));
        d.rows << row;
    }
    return d;
}

using namespace report;

void measureListColumns(ListData& list)
{
    for (int c = 0; c < list.columns.size(); ++c) {
        int w = int(list.columns[c].label.size());
        for (const QStringList& row : list.rows)
            w = std::max(w, int(trimText(row.value(c)).size()));
        list.columns[c].width = w;
    }
}

int listWidth(const ListData& list)
{
    int w = 0;
    for (const ListColumn& c : list.columns)
        w += c.width + 1;
    // Each column counts its width plus one separating blank, and the last blank is not counted.
    // For example, widths 5 and 3 give 6 + 4 - 1 = 9.
    return w - 1;
}

QString listCell(const ListColumn& c, const QString& text)
{
    const QString cut = text.left(c.width);
    return (c.text ? cut.leftJustified(c.width, QLatin1Char(' ')) : cut.rightJustified(c.width, QLatin1Char(' ')))
           + QLatin1Char(' ');
}

void writeList(ReportPackage& p, const ListData& list, int width)
{
    const int w = std::max(width, kListMinWidth);
    // L is half the width, rounded down; for example, a width of 120 gives L 60.
    const int l = w / 2;
    p.WritePackageLine(formatInt(l, 3, 3) + kCRLF + formatInt(w, 3, 3) + kCRLF);
    const QString rule(w, QLatin1Char('='));
    QString heading;
    for (const ListColumn& c : list.columns)
        heading += listCell(c, c.label);

    // A count above 62 makes the first row open a page with a form feed, the rule, the title, the
    // heading and the rule again.
    p.LineCount = 67;
    QString line;
    for (const QStringList& row : list.rows) {
        if (p.LineCount > 62) {
            p.LineCount = 0;
            p.WritePackageLine(kFF + kCRLF + kSTX + rule + kCRLF);
            p.WritePackageLine(kSTX + QStringLiteral("Zarnel 4.0 QUELRA   -   Listagem de Avaliações") + kCRLF);
            p.WritePackageLine(kSTX + kCRLF);
            p.WritePackageLine(kSTX + kCRLF);
            p.WritePackageLine(kSTX + heading + kCRLF);
            p.WritePackageLine(kSTX + rule + kCRLF);
            p.WritePackageLine(kETX + QStringLiteral(" ") + kCRLF);
        }
        // listCell of each column, written in place.
        line.resize(0); // keeps its room
        line += kETX;
        for (int c = 0; c < list.columns.size(); ++c) {
            const ListColumn& column = list.columns[c];
            const QString text = row.value(c);
            const QStringView cut = column.width < text.size() ? QStringView(text).left(column.width) : QStringView(text);
            // blanks is the width left over after cutting. Right-aligned columns take the blanks
            // before the text, and text columns take them after it.
            const qsizetype blanks = std::max<qsizetype>(0, column.width - cut.size());
            if (!column.text)
                line.resize(line.size() + blanks, QLatin1Char(' '));
            line += cut;
            if (column.text)
                line.resize(line.size() + blanks, QLatin1Char(' '));
            line += QLatin1Char(' ');
        }
        line += kCRLF;
        p.WritePackageLine(line);
    }
}

} // namespace zarnel
