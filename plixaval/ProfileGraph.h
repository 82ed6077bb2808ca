#pragma once
// The viewer's profile graphs, drawn with the chart operations in their
// viewer variant: the model's speed curve of each run of an evaluation with
// the measured mean speed of each split at its mid-time, and an athlete's
// MSS, MAC and PMAX against the evaluation date.
#include "EvaluationProfile.h"
#include "Trend.h"
#include <QString>
#include <vector>

namespace zarnel {

class ChartCanvas;

class ProfileGraph {
public:
    // Caption of the graph's box for each graph.
    static QString curveCaption(const profile::EvaluationProfile& p);
    static QString trendCaption(const QString& athleteName, const std::vector<profile::TrendPoint>& points);

    // Runs in the curve palette's colours, tagged "C1", "C2" ...; a run
    // without a model shows its measured speeds only.
    static void drawCurve(ChartCanvas& canvas, const profile::EvaluationProfile& p);
    // MSS red, MAC blue, PMAX green, against days since the first date.
    static void drawTrend(ChartCanvas& canvas, const std::vector<profile::TrendPoint>& points);
};

} // namespace zarnel
