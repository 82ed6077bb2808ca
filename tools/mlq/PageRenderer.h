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

namespace mlq {

// Landscape pages for lists (L about W / 2), portrait for reports.
bool landscape(const Report& r);
QPageLayout pageLayoutFor(const Report& r);

void renderPage(QPainter& p, const QRectF& target, const Report& r, int page);

// All pages into a PDF, one PDF page per page. False with error set when
// the file cannot be written.
bool writePdf(const Report& r, const QString& file, QString* error);

} // namespace mlq
