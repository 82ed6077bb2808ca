#include "PageRenderer.h"
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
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
    f.setPixelSize(std::max(1, int(pixelSize)));
    f.setBold(bold);
    return f;
}
} // namespace

bool landscape(const Report& r)
{
    return r.linesPerPage * 10 < r.lineWidth * 7;
}

QPageLayout pageLayoutFor(const Report& r)
{
    return QPageLayout(QPageSize(QPageSize::A4), landscape(r) ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

void renderPage(QPainter& p, const QRectF& target, const Report& r, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= r.pages.size())
        return;
    const Page& page = r.pages[pageIndex];
    // A page holding more lines than declared is shrunk to fit.
    const int rows = std::max<int>(r.linesPerPage, int(page.lines.size()));
    const double lineH = target.height() / rows;
    // A line longer than W (blanks at its end aside) narrows the characters
    // so that nothing is cut off at the right edge.
    int cols = r.lineWidth;
    for (const TextLine& l : page.lines) {
        qsizetype n = l.text.size();
        while (n > 0 && l.text.at(n - 1) == QLatin1Char(' '))
            --n;
        cols = std::max(cols, int(n));
    }
    const double charW = target.width() / cols;

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (int bold = 0; bold < 2; ++bold) {
        const QFont font = monoFont(lineH * 0.82, bold);
        const QFontMetricsF fm(font, p.device());
        const double advance = fm.horizontalAdvance(QLatin1Char('M'));
        const double sx = advance > 0 ? charW / advance : 1;
        p.setFont(font);
        p.setPen(bold ? QColor(0, 0, 128) : QColor(0, 0, 0));
        for (int i = 0; i < page.lines.size(); ++i) {
            const TextLine& l = page.lines[i];
            if (l.header != bool(bold) || l.text.trimmed().isEmpty())
                continue;
            p.save();
            p.translate(target.left(), target.top() + i * lineH);
            p.scale(sx, 1);
            p.drawText(QPointF(0, (lineH + fm.ascent() - fm.descent()) / 2), l.text);
            p.restore();
        }
    }

    auto gx = [&](double x) { return target.left() + x / kGraphWidth * target.width(); };
    auto gy = [&](double y) { return target.top() + (y - kGraphTop) / kGraphPerLine * lineH; };
    const QPen framePen(QColor(96, 96, 96), std::max(1.0, lineH * 0.04));
    const QPen curvePen(QColor(255, 0, 0), std::max(1.0, lineH * 0.12), Qt::SolidLine, Qt::RoundCap);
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
            p.drawText(box, int(align | Qt::AlignVCenter | Qt::TextDontClip), c.text.trimmed());
            break;
        }
        }
    }
    p.restore();
}

bool writePdf(const Report& r, const QString& file, QString* error)
{
    {
        QFile probe(file);
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(file, probe.errorString());
            return false;
        }
    }
    QPdfWriter pdf(file);
    pdf.setResolution(300);
    pdf.setCreator(QStringLiteral("Zarnel"));
    pdf.setPageLayout(pageLayoutFor(r));
    QPainter p;
    if (!p.begin(&pdf)) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(file);
        return false;
    }
    const QRectF area(QPointF(0, 0), QSizeF(pdf.width(), pdf.height()));
    for (int i = 0; i < r.pages.size(); ++i) {
        if (i > 0)
            pdf.newPage();
        renderPage(p, area, r, i);
    }
    p.end();
    return true;
}

} // namespace mlq
