#pragma once
// Draws a page of a report: L lines of W fixed-pitch characters scaled to
// the target rectangle, header lines set apart from body lines, and the
// graph commands.
//
// Graph units: X 0..1000 spans the line width; vertically 17 units make
// one text line and Y 45 is the top of the page's first line, which puts
// the report's speed graph (Y 487..720) beside the statistics lines.
#include "PackageReader.h"
#include <QRectF>

class QPainter;
class QPageLayout;
class QPagedPaintDevice;

namespace mlq {

// Landscape pages for lists (L about W / 2), portrait for reports.
bool landscape(const Report& r);
// The sheet the report is laid out on (A4, 10 mm margins) and shown on screen.
QPageLayout pageLayoutFor(const Report& r);

// Rows and columns of the character grid, the same for every page of the
// report: W columns, and L rows unless a page holds more lines than L.
int gridRows(const Report& r);
int gridColumns(const Report& r);

// A line longer than the width, blanks at its end aside, loses blanks from
// its inner runs of blanks (the longest first, one blank kept in each) so
// that it ends at the rule; what still does not fit is left for the caller.
QString fitLine(const QString& text, int width);

// The largest rectangle with the proportions of the report's sheet inside
// area, centred across it and at its top.
QRectF fitPage(const QRectF& area, const Report& r);

void renderPage(QPainter& p, const QRectF& target, const Report& r, int page);

// Pages from..to (0-based, inclusive) on a paper device (a printer or a PDF)
// as it is set: its paper, orientation and margins; each page fitted into
// the printable area keeping its proportions. The painter is active on device.
void printPages(QPainter& p, QPagedPaintDevice& device, const Report& r, int from, int to);

// All pages into a PDF on the report's sheet, one PDF page per page. False
// with error set when the file cannot be written.
bool writePdf(const Report& r, const QString& file, QString* error);

} // namespace mlq
