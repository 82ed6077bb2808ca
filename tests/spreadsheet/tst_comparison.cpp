// The comparison graph: ranges, margins, legend, curve colours on the
// bitmap, and its refusals.
#include "SheetFixture.h"
#include "charts/ChartWindow.h"
#include "charts/ComparisonGraph.h"
#include "data/Table.h"
#include <QPointer>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {
// n evaluations, each with three splits whose times grow with its number,
// so the curves of Milisegundos lie apart.
void addEvaluations(SheetFixture& fx, int n)
{
    // Evaluation k gets split times 1000+40k, 1100+40k and 1200+40k, so evaluation 2 has 1080,
    // 1180 and 1280; its name is "ATLETA NUMERO k DA SILVA".
    for (int k = 1; k <= n; ++k)
        fx.addEvaluation(k, {{"AvaliadoNome", QString("ATLETA NUMERO %1 DA SILVA").arg(k)}},
                         {{10, 1000 + 40 * k}, {10, 1100 + 40 * k}, {10, 1200 + 40 * k}}, 3, 150);
}

// Gives the row indices 0 to recordCount()-1, so every evaluation of the table is selected; an
// empty table gives an empty list.
QList<int> allRows(Table& m)
{
    QList<int> rows;
    for (int i = 0; i < m.recordCount(); ++i)
        rows << i;
    return rows;
}

// Clears the tag of every split field and sets 1 on the named one, because markedSplitField picks
// a tagged field and the comparison plots that quantity.
void markOnly(Table& s, const QString& field)
{
    for (int i = 0; i < s.fieldCount(); ++i)
        s.field(i).setTag(0);
    s.fieldByName(field).setTag(1);
}
} // namespace

// Each slot builds its own SheetFixture; cleanup calls destroyAllChartWindows after every slot so
// the windows of one slot do not stay into the next.
class ComparisonTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { destroyAllChartWindows(); }
    void markedField();
    void refusals();
    void legendAndMarginsByCount_data();
    void legendAndMarginsByCount();
    void curveColoursOnTheBitmap();
    void millisecondsAxis();
    void eachRunOpensANewWindow();
};

void ComparisonTest::markedField()
{
    SheetFixture fx;
    Table& s = fx.db->saval();
    // With no field tagged, markedSplitField gives -1.
    QCOMPARE(markedSplitField(s), -1);
    s.fieldByName("Ms").setTag(1);
    s.fieldByName("Kmh").setTag(1);
    // Both Ms and Kmh are tagged here, so the choice between several tagged fields is what is
    // checked.
    QCOMPARE(s.field(markedSplitField(s)).fieldName(), QString("Kmh")); // the last in field order
    QCOMPARE(comparisonQuantityName("Msacm"), QString("Velocidade (acumulado)"));
    QCOMPARE(comparisonQuantityName("Metros"), QString("Distancia"));
}

void ComparisonTest::refusals()
{
    // An active capture is refused whatever the count; with no capture, a count of 0 is refused
    // and 1 gives an empty text, which means the graph may open.
    QCOMPARE(comparisonRefusal(true, 3), QString("Esta operação não é possível quando a captura está ativa!"));
    QCOMPARE(comparisonRefusal(false, 0), QString("Pelo menos um item deve ser selecionado..."));
    QVERIFY(comparisonRefusal(false, 1).isEmpty());
}

void ComparisonTest::legendAndMarginsByCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("bottomMargin");
    QTest::addColumn<int>("tags");
    // Up to eight evaluations each get a legend tag and a bottom margin of 50; at nine there are
    // no tags and the margin is 10.
    QTest::newRow("one") << 1 << 50 << 1;
    QTest::newRow("eight") << 8 << 50 << 8;
    QTest::newRow("nine") << 9 << 10 << 0;
}

void ComparisonTest::legendAndMarginsByCount()
{
    QFETCH(int, count);
    QFETCH(int, bottomMargin);
    QFETCH(int, tags);
    SheetFixture fx;
    addEvaluations(fx, count);
    Table& m = fx.db->maval();
    Table& s = fx.db->saval();
    markOnly(s, "Ms");
    // A QPointer, so the later checks would see a null pointer if the window were deleted.
    QPointer<Tformgvms> w = openComparison(m, s, allRows(m));
    QVERIFY(w);
    const ChartCanvas& c = w->canvas();
    QCOMPARE(c.state().Title, QString("Comparativo Velocidade x Intervalo"));
    QCOMPARE(w->windowTitle(), QString("Comparativo Velocidade x Intervalo (Pressione <I> para imprimir)"));
    QCOMPARE(c.state().YAxisName, QString("M/S"));
    QCOMPARE(c.state().XAxisName, QString("Intervalo"));
    QCOMPARE(c.state().BottomMargin, bottomMargin);
    QCOMPARE(c.state().LeftMargin, 45);
    QCOMPARE(c.height(), 467);
    QCOMPARE(int(c.tags().size()), tags);
    for (int k = 0; k < tags; ++k) {
        const DrawnTag& t = c.tags()[size_t(k)];
        // The name is cut or padded to 15 characters: "ATLETA NUMERO 1" is exactly 15, so " DA
        // SILVA" is dropped.
        QCOMPARE(t.text, QString("ATLETA NUMERO %1").arg(k + 1).leftJustified(15, ' ', true));
        QCOMPARE(t.text.size(), 15);
        QCOMPARE(t.boxColor, curveColor(k));
        QCOMPARE(t.textColor, QColor(Qt::black));
        // Four tags per line: k=4 starts the second line at x 80, y 467-50 = 417, while the first
        // line sits at y 437.
        QCOMPARE(t.x, (k % 4) * 120 + 80);
        QCOMPARE(t.y, k < 4 ? 467 - 30 : 467 - 50);
    }
    // Three segments per curve, the first from the origin; the ninth is red again.
    QCOMPARE(int(c.segments().size()), 3 * count);
    for (int k = 0; k < count; ++k) {
        // Each curve's segments are consecutive, three per curve, so curve k starts at index 3k;
        // the ninth curve (k=8) starts at 24.
        const DrawnSegment& first = c.segments()[size_t(3 * k)];
        QCOMPARE(first.x1, 0.0f);
        QCOMPARE(first.y1, 0.0f);
        QCOMPARE(first.color, curveColor(k));
    }
    if (count == 9)
        QCOMPARE(c.segments()[24].color, QColor(255, 0, 0));
    // After opening, the current evaluation is the last selected one, number count.
    QCOMPARE(m.fieldByName("Avaliacao").asInteger(), count); // the last one is current
}

void ComparisonTest::curveColoursOnTheBitmap()
{
    SheetFixture fx;
    addEvaluations(fx, 3);
    Table& m = fx.db->maval();
    Table& s = fx.db->saval();
    markOnly(s, "Milisegundos");
    QPointer<Tformgvms> w = openComparison(m, s, allRows(m));
    ChartCanvas& c = w->canvas();
    for (int k = 0; k < 3; ++k) {
        // The end of each curve's last segment (split 3) carries its colour.
        const float y = float(1200 + 40 * (k + 1));
        // Split 3 of evaluation k+1 lies at time 1200+40(k+1), so for k=0 the pixel is read at x
        // of split 3 and y of 1240.
        const QPoint p(c.pixelX(3), c.pixelY(y));
        QCOMPARE(QColor(c.bitmap().pixel(p)), curveColor(k));
    }
    // The legend box of the second evaluation is blue with black text.
    const DrawnTag& t = c.tags()[1];
    // The pixel just inside the top-left corner of the second tag's box.
    QCOMPARE(QColor(c.bitmap().pixel(t.x + 1, t.y + 1)), QColor(0, 0, 255));
}

void ComparisonTest::millisecondsAxis()
{
    SheetFixture fx;
    fx.addEvaluation(1, {{"AvaliadoNome", "ANA"}}, {{10, 1000}, {10, 1200}, {10, 1400}}, 3, 0);
    Table& m = fx.db->maval();
    Table& s = fx.db->saval();
    markOnly(s, "Milisegundos");
    QPointer<Tformgvms> w = openComparison(m, s, {0});
    const ChartState& st = w->canvas().state();
    QCOMPARE(st.YMin, 0.0f);
    // 1408 is 11 × 128, the smallest multiple of the step 128 that is not below the largest time
    // 1400.
    QCOMPARE(st.YMax, 1408.0f);
    QCOMPARE(st.YStep, 128);
    QCOMPARE(st.XMin, 0.0f);
    QCOMPARE(st.Title, QString("Comparativo Tempo x Intervalo"));
}

void ComparisonTest::eachRunOpensANewWindow()
{
    SheetFixture fx;
    addEvaluations(fx, 2);
    Table& m = fx.db->maval();
    Table& s = fx.db->saval();
    markOnly(s, "Ms");
    QPointer<Tformgvms> a = openComparison(m, s, {0});
    QPointer<Tformgvms> b = openComparison(m, s, {0, 1});
    // Two runs give two distinct windows, and the first stays open when the second is closed.
    QVERIFY(a && b && a != b);
    b->close();
    QTRY_VERIFY(!b->isVisible());
    QVERIFY(a->isVisible());
    QVERIFY(b); // closing only hides it
}

QObject* makeComparisonTest() { return new ComparisonTest; }
#include "tst_comparison.moc"
