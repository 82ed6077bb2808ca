#pragma once
// The comparison graph: one split quantity of several evaluations against
// the split number, one curve per evaluation in the palette's colours, with a
// legend of the athletes' names for up to eight of them. Each run draws into
// a new chart window.
#include "CurvePalette.h"
#include "common/FramedPlacement.h"
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

namespace zarnel {

class Table;
class Tformgvms;

// The quantity's name in the title, by saval field ("" for an unknown one).
QString comparisonQuantityName(const QString& savalField);

// The saval field whose graph mark (its Tag) is 1, the last one in field
// order when several are; -1 when none is.
int markedSplitField(const Table& saval);

struct ComparisonCurve {
    QString athlete;       // AvaliadoNome
    QList<QPointF> points; // (Sequencia, value) of each split, reaction row left out
};

struct ComparisonData {
    QString title;    // "Comparativo " + quantity + " x Intervalo"
    QString axisName; // the field's display label
    QList<ComparisonCurve> curves;
};

// Reads the curves of the evaluations at the given maval rows, in that
// order, through the master-detail link; saval's display is suspended
// meanwhile. Afterwards the last of them is maval's current evaluation.
ComparisonData collectComparison(Table& maval, Table& saval, const QList<int>& rows, int savalField);

// Draws the data on a chart window: ranges, margins, frame, legend, curves.
void drawComparison(Tformgvms& window, const ComparisonData& data);

// Why a comparison cannot run ("" when it can).
QString comparisonRefusal(bool captureActive, int selectedCount);

// grafcompClick: a new chart window (owned by the application, destroyed
// with the other chart windows) showing the comparison, placed by place when
// given (its frame guessed from like's until it has one). Throws nothing;
// the caller checks comparisonRefusal first.
Tformgvms* openComparison(Table& maval, Table& saval, const QList<int>& rows, const FramePlace& place = {},
                          const QWidget* like = nullptr);

} // namespace zarnel
