/*
 * Turns a run of split speeds into text drawing commands for the report viewer. graphRanges picks
 * axis limits, tick steps and scales, and toX and toY map values to absolute graph units with
 * half-even rounding inside a fixed plot area. speedGraphCommands then emits the vertical grid
 * lines with interval labels, the speed ticks above and below zero, the axis frames, and finally
 * the curve as line segments from the origin through each split in the given order.
 */
#include "SpeedGraph.h"
#include "common/TextFormats.h"
#include <cmath>
#include <cstdlib>

namespace zarnel::report {

namespace {
constexpr int kLeft = 480;   // X of the plot's left edge
constexpr int kBottom = 694; // Y of the plot's bottom edge
constexpr float kWidth = 500;
constexpr float kHeight = 189;

QString frame(int x1, int y1, int x2, int y2)
{
    return QStringLiteral("p%1,%2,%3,%4").arg(x1).arg(y1).arg(x2).arg(y2);
}
QString curve(int x1, int y1, int x2, int y2)
{
    return QStringLiteral("l%1,%2,%3,%4").arg(x1).arg(y1).arg(x2).arg(y2);
}
QString text(int x, int y, int w, int h, const QString& t)
{
    return QStringLiteral("t%1,%2,%3,%4,%5").arg(x).arg(y).arg(w).arg(h).arg(t);
}
} // namespace

int GraphRanges::toX(double x) const
{
    // X grows rightward from the plot's left edge; toY subtracts from the bottom edge because
    // graph Y grows downward.
    return kLeft + int(roundHalfEven((x - double(XMin)) * double(XScale)));
}

int GraphRanges::toY(double y) const
{
    return kBottom - int(roundHalfEven((y - double(YMin)) * double(YScale)));
}

GraphRanges graphRanges(int maxSequencia, double minMs, double maxMs)
{
    GraphRanges r;
    // Horizontal: 0 to the last interval, widened to whole tens past ten.
    r.XMax = float(std::ceil(double(maxSequencia)));
    r.XMin = 0;
    // The tick step is worked out from this unwidened span: for maxSequencia 23, XMax becomes 30
    // but XStep is 23 / 10 = 2. A multiple of ten still gains ten, so 20 becomes 30.
    const int d = int(std::fabs(r.XMax - r.XMin));
    int divisor = d;
    if (d >= 10) {
        r.XMax = r.XMax + float(10 - d % 10);
        divisor = 10;
    }
    r.XStep = divisor > 0 ? d / divisor : 1;
    if (r.XStep < 1)
        r.XStep = 1;
    r.XScale = kWidth / std::fabs(r.XMax - r.XMin);

    // Vertical: from 0 (or below) to the top speed, at least 5 wide, at most
    // ten ticks, both ends on a tick.
    r.YMax = float(std::ceil(maxMs));
    r.YMin = float(std::floor(minMs));
    if (r.YMin > 0)
        r.YMin = 0;
    if (std::fabs(r.YMax - r.YMin) < 5)
        r.YMax = r.YMin + 5;
    auto span = [&r] { return int(std::fabs(r.YMax - r.YMin)); };
    // Example: speeds 3 to 23.4 give YMin 0 and YMax 24. Steps 1 and 2 leave more than ten ticks
    // (24 and 12), so YStep is 3. The span divides evenly and YScale is 189 / 24 = 7.875.
    r.YStep = 1;
    while (span() / r.YStep > 10)
        ++r.YStep;
    // Raising YMax until the span divides by the step: a span of 25 with step 3 climbs to 27.
    while (span() % r.YStep != 0)
        r.YMax = r.YMax + 1;
    // Both ends are rebuilt as multiples of the step counted from 0, so zero always falls on a
    // tick.
    float top = 0;
    while (top < r.YMax)
        top += float(r.YStep);
    r.YMax = top;
    float bottom = 0;
    while (bottom > r.YMin)
        bottom -= float(r.YStep);
    r.YMin = bottom;
    r.YScale = kHeight / std::fabs(r.YMax - r.YMin);
    return r;
}

QStringList speedGraphCommands(const QList<GraphPoint>& splits, const QString& verticalAxisName)
{
    QStringList out;
    if (splits.isEmpty())
        return out;
    double minMs = splits.first().ms, maxMs = splits.first().ms;
    // Starting at 1 keeps XMax at least 1, so the X scale never divides by zero.
    int maxSeq = 1;
    for (const GraphPoint& p : splits) {
        minMs = std::min(minMs, p.ms);
        maxMs = std::max(maxMs, p.ms);
        maxSeq = std::max(maxSeq, p.sequencia);
    }
    const GraphRanges r = graphRanges(maxSeq, minMs, maxMs);
    const int y0 = r.toY(0);

    // After the loop xl holds the X of the last tick, which serves as the right edge for the axis
    // and grid lines below.
    int xl = kLeft;
    for (float v = r.XMin; v <= r.XMax; v += float(r.XStep)) {
        const int x = r.toX(v);
        // Each vertical grid line is drawn in two parts, above and below the zero line.
        out << frame(x, r.toY(r.YMax), x, y0);
        out << frame(x, y0, x, r.toY(r.YMin));
        out << text(x - 35, y0 + 5, 40, 10, formatFixed(v, 5, 0));
        xl = x;
    }
    out << text(xl - 65, y0 + 16, 70, 10, QStringLiteral("(Intervalo)"));
    out << frame(xl, y0, kLeft, y0);

    int yt = y0;
    // Positive ticks run upward from 0; yt ends at the top tick, where the axis name is placed.
    for (float v = 0; v <= r.YMax; v += float(r.YStep)) {
        yt = r.toY(v);
        // Horizontal grid lines run from the right edge to just left of the plot, beside the
        // labels at X 440.
        out << frame(xl, yt, 477, yt);
        out << text(440, yt - 5, 39, 10, formatFixed(v, 5, 1));
    }
    out << text(440, yt - 18, 39, 10, QLatin1Char('(') + verticalAxisName + QLatin1Char(')'));
    out << frame(kLeft, yt, kLeft, y0);

    int yb = y0;
    // Both loops start at 0, so the zero line and its label are emitted twice; with YMin 0 this
    // loop emits only that.
    for (float v = 0; v >= r.YMin; v -= float(r.YStep)) {
        yb = r.toY(v);
        out << frame(xl, yb, 477, yb);
        out << text(440, yb - 5, 39, 10, formatFixed(v, 5, 1));
    }
    out << frame(kLeft, yb, kLeft, y0);

    // The curve starts at the origin, not at the first split.
    int px = r.toX(0), py = r.toY(0);
    for (const GraphPoint& p : splits) {
        const int x = r.toX(p.sequencia), y = r.toY(p.ms);
        out << curve(px, py, x, y);
        px = x;
        py = y;
    }
    return out;
}

} // namespace zarnel::report
