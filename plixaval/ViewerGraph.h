#pragma once
// The viewer's graph of one quantity for the selected evaluations, drawn with
// the chart operations in their viewer variant: one curve per evaluation,
// coloured by its position in the selection, a tag for the first eight.
#include <QPointF>
#include <QString>
#include <vector>

namespace zarnel {

class ChartCanvas;

struct GraphCurve {
    QString tag;                 // the evaluation number, or the first sprint
    std::vector<QPointF> points; // (horizontal value, quantity), reaction row left out
};

class ViewerGraph {
public:
    // Caption of the graph's box: "Gráfico M/S", "Gráfico RAST - W".
    static QString caption(const QString& quantityLabel, bool rast);

    // Frame with ranges over every curve, then tags and curves. Every curve
    // starts with a segment from the origin.
    static void draw(ChartCanvas& canvas, const QString& quantityLabel, const std::vector<GraphCurve>& curves);
};

} // namespace zarnel
