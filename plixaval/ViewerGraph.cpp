/*
 * Builds the graph's caption and draws its curves. draw scans every point once for the vertical
 * range and the widest whole horizontal value, sets axis names, margins and ranges on the canvas
 * and draws the frame; then each curve gets the palette colour of its position, a tag when the
 * palette has one, and segments joining its points.
 */
#include "ViewerGraph.h"
#include "charts/ChartCanvas.h"
#include "charts/CurvePalette.h"
#include <cmath>
#include <limits>

namespace zarnel {

QString ViewerGraph::caption(const QString& quantityLabel, bool rast)
{
    return (rast ? QStringLiteral("Gráfico RAST - ") : QStringLiteral("Gráfico ")) + quantityLabel;
}

void ViewerGraph::draw(ChartCanvas& canvas, const QString& quantityLabel, const std::vector<GraphCurve>& curves)
{
    // Ranges start from the first evaluation's first value (0 when it has none).
    double lowest = 0;
    // Seeding from a real value lets an all-positive range start above zero: speeds from 5 to 9
    // give a range of 5..9.
    if (!curves.empty() && !curves.front().points.empty())
        lowest = curves.front().points.front().y();
    double highest = lowest;
    // Starts at 1, so a graph with no point past 1 still spans 0..1.
    double widest = 1;
    for (const GraphCurve& c : curves)
        for (const QPointF& p : c.points) {
            lowest = std::min(lowest, p.y());
            highest = std::max(highest, p.y());
            // Horizontal values are whole split or sprint numbers.
            const double x = std::trunc(p.x());
            // NaN and values at or past the int limit are skipped; a horizontal value of 6.7
            // counts as 6.
            if (x > widest && x < double(std::numeric_limits<int>::max()))
                widest = x;
        }

    canvas.SetAxisNames(QStringLiteral("Intervalo"), quantityLabel);
    canvas.SetMargins(45, 10);
    canvas.SetYRange(float(lowest), float(highest));
    canvas.SetXRange(0, float(widest));
    canvas.DrawFrame();
    canvas.setFont(chartFont(QStringLiteral("courier new"), 8));

    const QColor white(255, 255, 255);
    for (size_t k = 0; k < curves.size(); ++k) {
        const QColor colour = curveColor(int(k));
        canvas.SetColors(colour, white);
        // Curves past the palette size are drawn but carry no tag; tags sit 50 px apart near the
        // bottom edge.
        if (k < CurvePaletteSize)
            canvas.DrawTag(int(k) * 50 + 10, canvas.height() - 20, curves[k].tag);
        canvas.SetColors(colour, white);
        QPointF previous(0, 0);
        for (const QPointF& p : curves[k].points) {
            canvas.DrawSegment(float(previous.x()), float(previous.y()), float(p.x()), float(p.y()));
            previous = p;
        }
    }
}

} // namespace zarnel
