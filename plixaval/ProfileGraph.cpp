/*
 * Draws the two profile graphs on a ChartCanvas in axis units, each starting with frame, which
 * sets axis names, margins and ranges and draws the frame. drawCurve first scans every run to find
 * the ranges. For each run it then draws the model speed curve, sampled every 0.05 s, when the run
 * has a model. It also places a pixel-sized cross at each split's mid-time and mean speed, shifted
 * by the model's time offset. drawTrend plots MSS, MAC and PMAX against days since the first
 * point, joining consecutive points and marking each one.
 */
#include "ProfileGraph.h"
#include "charts/ChartCanvas.h"
#include "charts/CurvePalette.h"
#include "common/TextFormats.h"
#include <algorithm>
#include <cmath>

namespace zarnel {

namespace {

const QColor White(255, 255, 255);
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Green(0, 128, 0);
constexpr double CurveStep = 0.05; // s between the model curve's points
constexpr int MarkPixels = 3;      // half the size of a measured point's cross

// A small cross around a point, sized in pixels whatever the scales.
void mark(ChartCanvas& canvas, double x, double y)
{
    const ChartState& s = canvas.state();
    // Dividing 3 pixels by the scale turns them into axis units, so the cross stays 6 pixels wide
    // at any zoom; the 1e-9 floor prevents division by zero.
    const double dx = MarkPixels / std::max(1e-9, double(s.XScale));
    const double dy = MarkPixels / std::max(1e-9, double(s.YScale));
    canvas.DrawSegment(float(x - dx), float(y - dy), float(x + dx), float(y + dy));
    canvas.DrawSegment(float(x - dx), float(y + dy), float(x + dx), float(y - dy));
}

void frame(ChartCanvas& canvas, const QString& xName, const QString& yName, double xMax, double yMax)
{
    canvas.SetAxisNames(xName, yName);
    canvas.SetMargins(45, 10);
    canvas.SetYRange(0, float(yMax));
    // The x range is at least 1, so an empty evaluation or a single-day trend still gets a usable
    // axis; y always starts at 0.
    canvas.SetXRange(0, float(std::max(1.0, xMax)));
    canvas.DrawFrame();
    canvas.setFont(chartFont(QStringLiteral("courier new"), 8));
}

} // namespace

QString ProfileGraph::curveCaption(const profile::EvaluationProfile& p)
{
    return QStringLiteral("Gráfico Perfil - Avaliação %1 - modelo %2")
        .arg(p.avaliacao)
        .arg(profile::variantName(p.variant));
}

QString ProfileGraph::trendCaption(const QString& athleteName, const std::vector<profile::TrendPoint>& points)
{
    QString text = QStringLiteral("Gráfico Tendência - ") + athleteName;
    // The date named is the first point's, the same origin drawTrend counts days from.
    if (!points.empty())
        text += QStringLiteral(" - dias desde ") + points.front().data.toString(QStringLiteral("dd/MM/yyyy"));
    return text;
}

void ProfileGraph::drawCurve(ChartCanvas& canvas, const profile::EvaluationProfile& p)
{
    // Both maxima start at 1, so with no runs the frame is 0..1 on each axis.
    double xMax = 1;
    double yMax = 1;
    for (const profile::RunProfile& r : p.runs) {
        double end = 0; // each split ends as far past its mid-time as it started before it
        for (const profile::SplitSpeed& s : r.speeds) {
            // Split ends are rebuilt from mid-times: with mid-times 0.6 and 1.5, the first split
            // ends at 1.2 and the second at 3.0 - 1.2 = 1.8, which bounds x.
            end = 2 * s.midTime - end;
            xMax = std::max(xMax, end);
            yMax = std::max(yMax, s.speed);
        }
        if (!r.gates.empty())
            xMax = std::max(xMax, r.gates.back().time + std::max(0.0, r.model.timeOffset));
        if (r.ok())
            yMax = std::max(yMax, r.model.mss);
    }
    frame(canvas, QStringLiteral("s"), QStringLiteral("M/S"), xMax, yMax);
    // The x end is read back from the canvas, so the curve is sampled up to the axis end the
    // canvas actually set.
    const double xEnd = canvas.state().XMax;

    for (size_t k = 0; k < p.runs.size(); ++k) {
        const profile::RunProfile& r = p.runs[k];
        const QColor colour = curveColor(int(k));
        canvas.SetColors(colour, White);
        // Only the first CurvePaletteSize runs get a tag, spaced 50 pixels apart near the bottom;
        // later runs are still drawn, without a tag.
        if (k < CurvePaletteSize)
            canvas.DrawTag(int(k) * 50 + 10, canvas.height() - 20, QStringLiteral("C%1").arg(r.run));
        canvas.SetColors(colour, White);
        if (r.ok()) {
            // Time on the graph is the model's: gate times plus the correction.
            double previousT = 0, previousV = 0;
            // Starts from (0,0) and steps 0.05 s to the axis end; the 1e-9 keeps the final step
            // despite rounding in the repeated additions.
            for (double t = CurveStep; t <= xEnd + 1e-9; t += CurveStep) {
                const double v = profile::modelSpeed(t, r.model.mss, r.model.tau);
                canvas.DrawSegment(float(previousT), float(previousV), float(t), float(v));
                previousT = t;
                previousV = v;
            }
        }
        // Marks use the same time base as the curve: a fitted run adds its offset, and a run
        // without a model shows raw mid-times.
        const double shift = r.ok() ? r.model.timeOffset : 0.0;
        for (const profile::SplitSpeed& s : r.speeds)
            mark(canvas, s.midTime + shift, s.speed);
    }
}

void ProfileGraph::drawTrend(ChartCanvas& canvas, const std::vector<profile::TrendPoint>& points)
{
    double yMax = 1;
    double days = 1;
    for (const profile::TrendPoint& t : points) {
        // yMax covers all three series, so MSS, MAC and PMAX share one y axis.
        yMax = std::max({yMax, t.mss, t.mac, t.pmax});
        // Days count from points.front(); a later point raises the range, and an earlier date
        // gives a negative count that leaves the range at its minimum of 1.
        days = std::max(days, double(points.front().data.daysTo(t.data)));
    }
    frame(canvas, QStringLiteral("dias"), QStringLiteral("MSS MAC PMAX"), days, yMax);

    struct Series {
        const char* tag;
        QColor colour;
        // A pointer to member picks the TrendPoint field each series reads, so one loop draws all
        // three series.
        double profile::TrendPoint::*value;
    };
    const Series series[] = {{"MSS", Red, &profile::TrendPoint::mss},
                             {"MAC", Blue, &profile::TrendPoint::mac},
                             {"PMAX", Green, &profile::TrendPoint::pmax}};
    for (int k = 0; k < 3; ++k) {
        const Series& s = series[k];
        canvas.SetColors(s.colour, White);
        canvas.DrawTag(k * 50 + 10, canvas.height() - 20, QString::fromLatin1(s.tag));
        canvas.SetColors(s.colour, White);
        for (size_t i = 0; i < points.size(); ++i) {
            const double x = points.front().data.daysTo(points[i].data);
            const double y = points[i].*s.value;
            // Each point after the first is joined to the one before and then marked; a single
            // point gets only its cross.
            if (i > 0)
                canvas.DrawSegment(float(points.front().data.daysTo(points[i - 1].data)),
                                   float(points[i - 1].*s.value), float(x), float(y));
            mark(canvas, x, y);
        }
    }
}

} // namespace zarnel
