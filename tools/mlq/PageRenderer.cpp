/*
 * Draws a parsed report onto any QPainter, so the screen view, the printer and the PDF all go
 * through renderPage. Each page is laid on one character grid, gridColumns by gridRows cells over
 * the target rectangle. Text is set in a monospaced font, stretched horizontally so that one
 * character fills one cell. Body lines are drawn in a first pass and header lines in bold in a
 * second. Graph commands are then mapped from graph units onto the same grid and drawn on top.
 * printPages and writePdf fit the sheet's proportions into a paper device's printable area and
 * call renderPage once per page.
 */
#include "PageRenderer.h"
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace mlq {

namespace {
constexpr double kGraphTop = 45;       // graph Y at the top of line 0
constexpr double kGraphPerLine = 17;   // graph Y units per text line
constexpr double kGraphWidth = 1000;   // graph X units across the line width

QFont monoFont(double pixelSize, bool bold)
{
    QFont f(QStringLiteral("Liberation Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    // The monospace hint lets Qt choose another fixed-pitch face when Liberation Mono is missing,
    // and the size is at least 1 pixel so a tiny target still gets a valid font.
    f.setPixelSize(std::max(1, int(pixelSize)));
    f.setBold(bold);
    return f;
}
} // namespace

bool landscape(const Report& r)
{
    // Landscape when L / W is below 0.7, computed in integers: 66 by 80 gives 660 < 560, false, so
    // portrait; 66 by 132 gives 660 < 924, so landscape.
    return r.linesPerPage * 10 < r.lineWidth * 7;
}

QPageLayout pageLayoutFor(const Report& r)
{
    return QPageLayout(QPageSize(QPageSize::A4), landscape(r) ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

int gridRows(const Report& r)
{
    int rows = r.linesPerPage;
    for (const Page& page : r.pages)
        rows = std::max(rows, int(page.lines.size()));
    // At least 1, so the divisions in renderPage never use zero.
    return std::max(1, rows);
}

int gridColumns(const Report& r)
{
    return std::max(1, r.lineWidth);
}

QString fitLine(const QString& text, int width)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    // Trailing blanks do not count toward the width, but a line that fits is returned with them.
    if (n <= width)
        return text;
    QString s = text.left(n);
    qsizetype indent = 0;
    while (indent < s.size() && s.at(indent) == QLatin1Char(' '))
        ++indent;
    // The indentation places a line under its neighbours: it is kept.
    for (qsizetype excess = s.size() - width; excess > 0; --excess) {
        // Each pass removes one blank from the first longest run of two or more blanks. For
        // example, "a   b  c" at width 6 becomes "a  b  c" and then "a b  c".
        qsizetype at = -1;
        qsizetype longest = 1;
        for (qsizetype i = indent; i < s.size();) {
            if (s.at(i) != QLatin1Char(' ')) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < s.size() && s.at(j) == QLatin1Char(' '))
                ++j;
            if (j - i > longest) {
                longest = j - i;
                at = i;
            }
            i = j;
        }
        // When no run of two blanks is left, the line stays too long and renderPage narrows it.
        if (at < 0)
            break;
        s.remove(at, 1);
    }
    return s;
}

QRectF fitPage(const QRectF& area, const Report& r)
{
    const QSizeF sheet = pageLayoutFor(r).paintRect(QPageLayout::Millimeter).size();
    if (sheet.isEmpty() || area.isEmpty())
        return area;
    // For example, a 190 by 277 mm printable area fitted into 1000 by 1000 pixels gives about 686
    // by 1000, centred across the area and kept at its top.
    const QSizeF size = sheet.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(QPointF(area.left() + (area.width() - size.width()) / 2, area.top()), size);
}

void renderPage(QPainter& p, const QRectF& target, const Report& r, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= r.pages.size())
        return;
    const Page& page = r.pages[pageIndex];
    // One grid for the whole report, so every page comes out at one scale.
    const int rows = gridRows(r);
    const int cols = gridColumns(r);
    const double lineH = target.height() / rows;
    const double charW = target.width() / cols;

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Pass 0 draws the body lines and pass 1 the header lines, so each font is set once per page.
    for (int bold = 0; bold < 2; ++bold) {
        const QFont font = monoFont(lineH * 0.82, bold);
        const QFontMetricsF fm(font, p.device());
        const double advance = fm.horizontalAdvance(QLatin1Char('M'));
        // sx stretches the font so that the advance of 'M' equals one grid cell, which makes every
        // character of the fixed-pitch font fill one column.
        const double sx = advance > 0 ? charW / advance : 1;
        p.setFont(font);
        p.setPen(bold ? QColor(0, 0, 128) : QColor(0, 0, 0));
        for (int i = 0; i < page.lines.size(); ++i) {
            const TextLine& l = page.lines[i];
            if (l.header != bool(bold) || l.text.trimmed().isEmpty())
                continue;
            const QString text = fitLine(l.text, cols);
            qsizetype used = text.size();
            while (used > 0 && text.at(used - 1) == QLatin1Char(' '))
                --used;
            // A line that still passes the width is narrowed on its own.
            const double narrow = used > cols ? double(cols) / double(used) : 1.0;
            p.save();
            p.translate(target.left(), target.top() + i * lineH);
            p.scale(sx * narrow, 1);
            // The baseline places the font's ascent and descent in the middle of the row.
            p.drawText(QPointF(0, (lineH + fm.ascent() - fm.descent()) / 2), text);
            p.restore();
        }
    }

    // Graph X 0..1000 spans the target's width; graph Y 45 is the top of row 0 and every 17 units
    // is one row, so Y 62 is the top of row 1.
    auto gx = [&](double x) { return target.left() + x / kGraphWidth * target.width(); };
    auto gy = [&](double y) { return target.top() + (y - kGraphTop) / kGraphPerLine * lineH; };
    const QPen framePen(QColor(96, 96, 96), std::max(1.0, lineH * 0.04));
    const QPen curvePen(QColor(255, 0, 0), std::max(1.0, lineH * 0.12), Qt::SolidLine, Qt::RoundCap);
    // The label font is sized for 10 graph units, that is 10/17 of a row, at 95 %.
    const QFont labelFont = monoFont(10 / kGraphPerLine * lineH * 0.95, false);
    for (const GraphCommand& c : page.graph) {
        switch (c.kind) {
        case GraphCommand::Frame:
            p.setPen(framePen);
            p.drawLine(QPointF(gx(c.x1), gy(c.y1)), QPointF(gx(c.x2), gy(c.y2)));
            break;
        case GraphCommand::Curve:
            p.setPen(curvePen);
            p.drawLine(QPointF(gx(c.x1), gy(c.y1)), QPointF(gx(c.x2), gy(c.y2)));
            break;
        case GraphCommand::Text: {
            p.setPen(QColor(0, 0, 0));
            p.setFont(labelFont);
            // In double: a damaged package may hold coordinates whose int sum overflows.
            const QRectF box(QPointF(gx(c.x1), gy(c.y1)), QPointF(gx(double(c.x1) + c.x2), gy(double(c.y1) + c.y2)));
            // Numbers come padded with blanks: right-aligned in their box.
            const Qt::Alignment align = c.text.startsWith(QLatin1Char(' ')) ? Qt::AlignRight : Qt::AlignHCenter;
            // TextDontClip lets a label wider than its box spill past it instead of being cut.
            p.drawText(box, int(align | Qt::AlignVCenter | Qt::TextDontClip), c.text.trimmed());
            break;
        }
        }
    }
    p.restore();
}

void printPages(QPainter& p, QPagedPaintDevice& device, const Report& r, int from, int to)
{
    // The painter's origin is the top left of the printable area.
    QRectF area = device.pageLayout().paintRectPixels(device.logicalDpiX());
    area.moveTopLeft(QPointF(0, 0));
    const QRectF target = fitPage(area, r);
    for (int i = from; i <= to; ++i) {
        // newPage is called only between pages, so no blank page follows the last; when from is
        // greater than to, nothing is drawn.
        if (i > from)
            device.newPage();
        renderPage(p, target, r, i);
    }
}

bool writePdf(const Report& r, const QString& file, QString* error)
{
    {
        // Opening the file for writing first gives a message with the system's reason when the
        // path cannot be written; it also truncates any existing file.
        QFile probe(file);
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(file, probe.errorString());
            return false;
        }
    }
    QPdfWriter pdf(file);
    // At 300 dpi, renderPage's grid is computed in the writer's device pixels.
    pdf.setResolution(300);
    pdf.setCreator(QStringLiteral("Zarnel"));
    pdf.setPageLayout(pageLayoutFor(r));
    QPainter p;
    if (!p.begin(&pdf)) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(file);
        return false;
    }
    // An empty report gives a last index of -1, so no page is drawn.
    printPages(p, pdf, r, 0, int(r.pages.size()) - 1);
    p.end();
    return true;
}

} // namespace mlq
