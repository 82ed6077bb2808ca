#pragma once
// The speed graph of an evaluation report as graph commands: axis ranges
// and ticks from the splits' speeds, frame, labels and the curve.
#include <QList>
#include <QStringList>

namespace zarnel::report {

struct GraphRanges {
    float XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    int XStep = 1, YStep = 1;
    float XScale = 0, YScale = 0;

    // Graph units of a value pair: X to the right, Y downward.
    int toX(double x) const;
    int toY(double y) const;
};

struct GraphPoint {
    int sequencia = 0;
    double ms = 0;
};

// Ranges for intervals 0..maxSequencia and speeds minMs..maxMs.
GraphRanges graphRanges(int maxSequencia, double minMs, double maxMs);

// The drawing commands ("p", "l", "t" lines, without line endings) for the
// splits in order (the reaction split left out). Empty without splits.
QStringList speedGraphCommands(const QList<GraphPoint>& splits, const QString& verticalAxisName);

} // namespace zarnel::report
