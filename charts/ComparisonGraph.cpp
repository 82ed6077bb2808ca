/*
 * Builds a chart comparing one split quantity against interval number, with one curve for each
 * selected master row. openComparison picks the field, collectComparison walks the split table
 * once per row into ComparisonData, and drawComparison sets the ranges from that data and draws a
 * legend tag and a polyline for each curve on a new chart window. comparisonRefusal returns the
 * message for a comparison that cannot start.
 */
#include "ComparisonGraph.h"
#include "ChartWindow.h"
#include "common/TextFormats.h"
#include "data/Field.h"
#include "data/Table.h"
#include <QCoreApplication>
#include <QHash>
#include <algorithm>

namespace zarnel {

QString comparisonQuantityName(const QString& savalField)
{
    // Unknown field names give an empty QString here.
    static const QHash<QString, QString> names{
        {QStringLiteral("Avaliacao"), QStringLiteral("Avaliação")},
        {QStringLiteral("Sequencia"), QStringLiteral("Sequencia")},
        {QStringLiteral("Metros"), QStringLiteral("Distancia")},
        {QStringLiteral("Milisegundos"), QStringLiteral("Tempo")},
        {QStringLiteral("Ms"), QStringLiteral("Velocidade")},
        {QStringLiteral("Kmh"), QStringLiteral("Velocidade")},
        {QStringLiteral("Aceleracao"), QStringLiteral("Aceleração")},
        {QStringLiteral("Metrosacm"), QStringLiteral("Distancia (acumulado)")},
        {QStringLiteral("Milisegundosacm"), QStringLiteral("Tempo (acumulado)")},
        {QStringLiteral("Msacm"), QStringLiteral("Velocidade (acumulado)")},
        {QStringLiteral("Kmhacm"), QStringLiteral("Velocidade (acumulado)")},
        {QStringLiteral("Aceleracaoacm"), QStringLiteral("Aceleração (acumulado)")},
    };
    return names.value(savalField);
}

int markedSplitField(const Table& saval)
{
    // The last field with tag 1 wins; -1 when none is marked.
    int found = -1;
    for (int i = 0; i < saval.fieldCount(); ++i)
        if (saval.field(i).tag() == 1)
            found = i;
    return found;
}

ComparisonData collectComparison(Table& maval, Table& saval, const QList<int>& rows, int savalField)
{
    ComparisonData data;
    const Field& f = saval.field(savalField);
    data.title = QStringLiteral("Comparativo ") + comparisonQuantityName(f.fieldName()) + QStringLiteral(" x Intervalo");
    data.axisName = f.displayLabel();
    Field& seq = saval.fieldByName(QStringLiteral("Sequencia"));
    // Controls stay disabled during the walk; the catch turns them back on before rethrowing, so
    // an exception never leaves them off.
    saval.disableControls();
    try {
        for (int row : rows) {
            maval.moveTo(row);
            ComparisonCurve curve;
            curve.athlete = maval.fieldByName(QStringLiteral("AvaliadoNome")).asString();
            saval.first();
            // A first row with Sequencia 0 is skipped, so a curve begins at its first split.
            if (!saval.eof() && seq.asInteger() == 0)
                saval.next();
            // Only split rows: past the end there is nothing (the reaction row is not a split).
            for (; !saval.eof(); saval.next())
                curve.points.append(QPointF(seq.asInteger(), f.asFloat()));
            data.curves.append(curve);
        }
    } catch (...) {
        saval.enableControls();
        throw;
    }
    saval.enableControls();
    return data;
}

void drawComparison(Tformgvms& w, const ComparisonData& data)
{
    const int count = int(data.curves.size());
    // Legend tags fit up to eight curves, in two rows of four; with more curves the legend is
    // dropped and the bottom margin shrinks from 50 to 10.
    const bool legend = count <= 8;
    bool any = false;
    // The Y range starts from the first point, not from zero. widest starts at 1, so with no
    // points the X axis still spans 0 to 1.
    double lowest = 0, highest = 0;
    int widest = 1;
    for (const ComparisonCurve& c : data.curves) {
        for (const QPointF& p : c.points) {
            if (!any) {
                lowest = highest = p.y();
                any = true;
            }
            lowest = std::min(lowest, p.y());
            highest = std::max(highest, p.y());
            widest = std::max(widest, int(p.x()));
        }
    }
    w.SetTitle(data.title);
    w.SetAxisNames(QStringLiteral("Intervalo"), data.axisName);
    w.SetMargins(45, legend ? 50 : 10);
    w.SetYRange(float(lowest), float(highest));
    w.SetXRange(0, float(widest));
    w.DrawFrame();
    ChartCanvas& canvas = w.canvas();
    for (int k = 0; k < count; ++k) {
        const ComparisonCurve& c = data.curves[k];
        if (legend) {
            canvas.setFont(chartFont(QStringLiteral("courier new"), 8));
            w.SetColors(curveColor(k), Qt::black);
            // For example, k = 5 puts the tag at x = 1 * 120 + 80 = 200 and y = height - 50, in
            // the second legend row.
            const int x = (k % 4) * 120 + 80;
            const int y = canvas.height() - (k < 4 ? 30 : 50);
            w.DrawTag(x, y, formatPrintf(QStringLiteral("%-15.15s"), {c.athlete.left(15)}));
        }
        w.SetColors(curveColor(k), Qt::white);
        // Each curve starts at the origin, so its first segment runs from (0, 0) to its first
        // split.
        QPointF previous(0, 0);
        for (const QPointF& p : c.points) {
            w.DrawSegment(float(previous.x()), float(previous.y()), float(p.x()), float(p.y()));
            previous = p;
        }
    }
}

// Capture is checked first, so an active capture is reported even with nothing selected; an empty
// result lets the comparison proceed.
QString comparisonRefusal(bool captureActive, int selectedCount)
{
    if (captureActive)
        return QStringLiteral("Esta operação não é possível quando a captura está ativa!");
    if (selectedCount < 1)
        return QStringLiteral("Pelo menos um item deve ser selecionado...");
    return QString();
}

Tformgvms* openComparison(Table& maval, Table& saval, const QList<int>& rows, const FramePlace& place,
                          const QWidget* like)
{
    int field = markedSplitField(saval);
    if (field < 0)
        field = saval.def().indexOf(QStringLiteral("Ms"));
    const ComparisonData data = collectComparison(maval, saval, rows, field);
    auto* w = new Tformgvms(nullptr);
    // Owned by the application: gone with the other chart windows, or at exit.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, w, &QObject::deleteLater);
    drawComparison(*w, data);
    // The window is moved before it is shown, using the frame it is expected to get, and placed
    // again once its frame exists.
    if (place)
        w->move(place(expectedFrame(w, like)));
    w->show();
    if (place)
        placeOnceFramed(w, place);
    w->Refresh();
    return w;
}

} // namespace zarnel
