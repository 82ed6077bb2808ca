// The chart canvas without a window: ranges, mapping and what DrawFrame,
// DrawSegment and DrawTag put on the bitmap.
#include "ChartTests.h"
#include "charts/ChartCanvas.h"
#include <QtTest>
#include <cmath>

using namespace zarnel;

namespace {

// These are the exact colours the pixel checks compare with. Antialiased edges would not match
// them, so the checks target solid strokes or count matches.
const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);

// Reads one pixel of the canvas bitmap as a QColor, for exact comparison.
QColor px(const ChartCanvas& c, int x, int y) { return c.bitmap().pixelColor(x, y); }

// Texts written at exactly one place, in drawing order.
QStringList textsOf(const ChartCanvas& c)
{
    QStringList out;
    for (const DrawnText& t : c.texts())
        out << t.text;
    return out;
}

// Pixels of text ink (antialiased, so dark rather than pure black).
int countDark(const ChartCanvas& c, const QRect& r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(c.bitmap().pixel(x, y)) < 96;
    return n;
}

// Counts pixels exactly equal to colour in r, with inclusive bounds: QRect(150, 3, 320, 20) covers
// x 150..469 and y 3..22.
int countColour(const ChartCanvas& c, const QRect& r, const QColor& colour)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += px(c, x, y) == colour;
    return n;
}

// The chart the live M/S graph starts with: margins 45/10, 0..6 by 0..9.
void liveFrame(ChartCanvas& c)
{
    c.SetAxisNames(QStringLiteral("Intervalo"), QStringLiteral("M/S"));
    c.SetTitle(QStringLiteral("Gráfico de Velocidade"));
    c.SetMargins(45, 10);
    c.SetYRange(0, 9);
    c.SetXRange(0, 6);
    c.DrawFrame();
}

} // namespace

// QTest runs these slots in declaration order, feeding each test from the rows of its _data slot.
class CanvasTest : public QObject {
    Q_OBJECT
private slots:
    void initialState();

    void xRange_data();
    void xRange();
    void yRange_data();
    void yRange();
    void wildRangesStayFinite();

    void toPixel_data();
    void toPixel();
    void bannerResizesBitmap();

    void frameBorderAxesAndBackground();
    void frameTexts();
    void frameWithNegativeBottom();
    void manyHorizontalTicks();
    void segmentsInPenColour();
    void tagBoxAndColours();
    void viewerVariantDifferences();
    void readout_data();
    void readout();
};

// A fresh canvas is 601 by 467, with a 0..1 range and scale 1 and black on white, before any range
// or margin is set.
void CanvasTest::initialState()
{
    ChartCanvas c;
    const ChartState& s = c.state();
    QCOMPARE(c.width(), 601);
    QCOMPARE(c.height(), 467);
    QCOMPARE(s.XMin, 0.f);
    QCOMPARE(s.XMax, 1.f);
    QCOMPARE(s.YMax, 1.f);
    QCOMPARE(s.XScale, 1.f);
    QCOMPARE(s.BackColor, QColor(Qt::white));
    QCOMPARE(s.PenColor, QColor(Qt::black));
    QCOMPARE(c.font().family(), QStringLiteral("Liberation Mono"));
    QCOMPARE(c.font().pixelSize(), 11); // 8 points at 96 dpi
    QVERIFY(s.Title.isEmpty());
}

// The window variant widens some spans: 0..10 to 0..20, and 0..20 and 0..25 to 0..30. It rounds
// 3.2..9.7 out to 3..10, while 0..6, 0..9 and a sliding 4..10 stay as they are. For 0..20 the
// window keeps step 2, while the viewer, stepping on the widened 30, gets 3.
void CanvasTest::xRange_data()
{
    QTest::addColumn<float>("lo");
    QTest::addColumn<float>("hi");
    QTest::addColumn<bool>("viewer");
    QTest::addColumn<float>("expMin");
    QTest::addColumn<float>("expMax");
    QTest::addColumn<int>("expStep");
    QTest::newRow("0..6") << 0.f << 6.f << false << 0.f << 6.f << 1;
    QTest::newRow("0..25 widened to 30") << 0.f << 25.f << false << 0.f << 30.f << 2;
    QTest::newRow("0..10 grows by ten") << 0.f << 10.f << false << 0.f << 20.f << 1;
    QTest::newRow("3.2..9.7 rounded out") << 3.2f << 9.7f << false << 3.f << 10.f << 1;
    QTest::newRow("0..20 grows by ten") << 0.f << 20.f << false << 0.f << 30.f << 2;
    QTest::newRow("0..9") << 0.f << 9.f << false << 0.f << 9.f << 1;
    QTest::newRow("sliding 4..10") << 4.f << 10.f << false << 4.f << 10.f << 1;
    QTest::newRow("viewer 0..20 steps on widened span") << 0.f << 20.f << true << 0.f << 30.f << 3;
    QTest::newRow("viewer 0..6") << 0.f << 6.f << true << 0.f << 6.f << 1;
}

void CanvasTest::xRange()
{
    QFETCH(float, lo);
    QFETCH(float, hi);
    QFETCH(bool, viewer);
    QFETCH(float, expMin);
    QFETCH(float, expMax);
    QFETCH(int, expStep);
    ChartCanvas c(601, 467, viewer ? ChartVariant::Viewer : ChartVariant::Window);
    c.SetMargins(45, 10);
    c.SetXRange(lo, hi);
    QCOMPARE(c.state().XMin, expMin);
    QCOMPARE(c.state().XMax, expMax);
    QCOMPARE(c.state().XStep, expStep);
    // The scale is plot width over span. 601 less 80 less the 45 left margin is 476, so 0..30
    // gives 476 / 30 ≈ 15.87 px per unit, worked in double and then cast to float.
    QCOMPARE(c.state().XScale, float(double(601 - 80 - 45) / double(expMax - expMin)));
}

void CanvasTest::yRange_data()
{
    QTest::addColumn<float>("lo");
    QTest::addColumn<float>("hi");
    QTest::addColumn<float>("expMin");
    QTest::addColumn<float>("expMax");
    QTest::addColumn<int>("expStep");
    QTest::newRow("0..7.3") << 0.f << 7.3f << 0.f << 8.f << 1;
    QTest::newRow("0..2.2 at least five") << 0.f << 2.2f << 0.f << 5.f << 1;
    QTest::newRow("0..23.5") << 0.f << 23.5f << 0.f << 24.f << 3;
    QTest::newRow("0..25 raised to whole steps") << 0.f << 25.f << 0.f << 27.f << 3;
    QTest::newRow("-3.5..12") << -3.5f << 12.f << -4.f << 12.f << 2;
    QTest::newRow("5..20 includes zero") << 5.f << 20.f << 0.f << 20.f << 2;
    QTest::newRow("0..0") << 0.f << 0.f << 0.f << 5.f << 1;
    QTest::newRow("3..4") << 3.f << 4.f << 0.f << 5.f << 1;
    QTest::newRow("0..21") << 0.f << 21.f << 0.f << 22.f << 2;
    QTest::newRow("milliseconds 1000..1400") << 1000.f << 1400.f << 0.f << 1408.f << 128;
    QTest::newRow("live M/S 0..9") << 0.f << 9.f << 0.f << 9.f << 1;
    QTest::newRow("live Km/H 0..32.4") << 0.f << 32.4f << 0.f << 36.f << 4;
    QTest::newRow("-3..10 both ends snapped") << -3.f << 10.f << -4.f << 12.f << 2;
    QTest::newRow("all negative") << -10.f << -2.f << -10.f << 0.f << 1;
}

void CanvasTest::yRange()
{
    QFETCH(float, lo);
    QFETCH(float, hi);
    QFETCH(float, expMin);
    QFETCH(float, expMax);
    QFETCH(int, expStep);
    ChartCanvas c;
    c.SetMargins(45, 10);
    c.SetYRange(lo, hi);
    QCOMPARE(c.state().YMin, expMin);
    QCOMPARE(c.state().YMax, expMax);
    QCOMPARE(c.state().YStep, expStep);
    // Without a banner, setting the vertical range leaves the height alone.
    QCOMPARE(c.height(), 467);
    // Plot height is 467 less 80 less the 10 margin, which is 377; for 0..9 that gives 377 / 9 ≈
    // 41.89 px per unit.
    QCOMPARE(c.state().YScale, float(double(467 - 80 - 10) / double(expMax - expMin)));
}

// A zero span is widened to one unit. NaN or infinite limits must still leave finite, positive
// scales, so that the frame and a segment with huge ends can be drawn.
void CanvasTest::wildRangesStayFinite()
{
    ChartCanvas c;
    c.SetXRange(5, 5); // no caller does this; the chart must still draw
    QCOMPARE(c.state().XMax - c.state().XMin, 1.f);
    c.SetYRange(std::nanf(""), INFINITY);
    c.SetXRange(-INFINITY, 1e30f);
    QVERIFY(std::isfinite(c.state().XScale) && c.state().XScale > 0);
    QVERIFY(std::isfinite(c.state().YScale) && c.state().YScale > 0);
    c.DrawFrame();
    c.DrawSegment(0, 1e30f, 1, -1e30f);
    QCOMPARE(int(c.segments().size()), 1);
}

void CanvasTest::toPixel_data()
{
    QTest::addColumn<float>("xmax");
    QTest::addColumn<float>("ymax");
    QTest::addColumn<int>("left");
    QTest::addColumn<float>("dx");
    QTest::addColumn<float>("dy");
    QTest::addColumn<int>("expX");
    QTest::addColumn<int>("expY");
    // 521 / 8 = 65.125 px per unit: 4 units are 260.5 px, 12 units 781.5 px.
    // 387 / 8 = 48.375 px per unit: 4 units are 193.5 px, 12 units 580.5 px.
    QTest::newRow("origin") << 8.f << 7.3f << 0 << 0.f << 0.f << 40 << 427;
    // Offsets are rounded half to even: 260.5 becomes 260 and 193.5 becomes 194, giving y 427 -
    // 194 = 233.
    QTest::newRow("half rounds down to even") << 8.f << 7.3f << 0 << 4.f << 4.f << 40 + 260 << 427 - 194;
    QTest::newRow("half rounds up to even") << 8.f << 7.3f << 0 << 12.f << 12.f << 40 + 782 << 427 - 580;
    // Other fractions round to nearest: 2 units are 130.25 px and 1 unit is 48.375 px, giving 130
    // and 48.
    QTest::newRow("quarter rounds down") << 8.f << 7.3f << 0 << 2.f << 1.f << 40 + 130 << 427 - 48;
    // With a 45 left margin the plot is 476 px wide for 0..6, or 79.33 px per unit, so x = 85 +
    // 79.
    QTest::newRow("left margin 45") << 6.f << 7.3f << 45 << 1.f << 0.f << 85 + 79 << 427;
}

// Margins (left, 0) put the origin at x 40 + left and y 467 - 40. ToPixel leaves its result in
// PixelX and PixelY.
void CanvasTest::toPixel()
{
    QFETCH(float, xmax);
    QFETCH(float, ymax);
    QFETCH(int, left);
    QFETCH(float, dx);
    QFETCH(float, dy);
    QFETCH(int, expX);
    QFETCH(int, expY);
    ChartCanvas c;
    c.SetMargins(left, 0);
    c.SetXRange(0, xmax);
    c.SetYRange(0, ymax);
    c.ToPixel(dx, dy);
    QCOMPARE(c.state().PixelX, expX);
    QCOMPARE(c.state().PixelY, expY);
}

// A banner shrinks the bitmap to 411 high, but only when the vertical range is next set. The scale
// and origin then use 411, so y 0 maps to 411 - 40 - 10 = 361. Clearing the banner and setting the
// range again restores 467.
void CanvasTest::bannerResizesBitmap()
{
    ChartCanvas c;
    c.SetMargins(45, 10);
    c.setBannerText(QStringLiteral("Tempo de reação: 153ms"));
    QCOMPARE(c.height(), 467); // only the vertical range applies it
    c.SetYRange(0, 9);
    QVERIFY(c.bannerShown());
    QCOMPARE(c.bitmap().size(), QSize(601, 411));
    QCOMPARE(c.state().YScale, float(double(411 - 80 - 10) / 9.0));
    c.ToPixel(0, 0);
    QCOMPARE(c.state().PixelY, 411 - 50);

    c.setBannerText(QString());
    c.SetYRange(0, 9);
    QVERIFY(!c.bannerShown());
    QCOMPARE(c.bitmap().size(), QSize(601, 467));
}

// Colours are set before liveFrame, so the frame is drawn with a green pen on a light yellow plot
// background.
void CanvasTest::frameBorderAxesAndBackground()
{
    ChartCanvas c;
    c.SetColors(Green, QColor(255, 255, 224));
    liveFrame(c);
    // Blue border on all four edges.
    for (const QPoint& p : {QPoint(0, 0), QPoint(600, 0), QPoint(600, 466), QPoint(0, 466), QPoint(300, 0),
                            QPoint(600, 200), QPoint(300, 466), QPoint(0, 200)})
        QCOMPARE(px(c, p.x(), p.y()), Blue);
    // Axes: x = 40 + 45, zero line at 467 - 40 - 10.
    QCOMPARE(px(c, 85, 250), QColor(Qt::black));
    QCOMPARE(px(c, 120, 417), QColor(Qt::black));
    // Vertical grid lines stop 3 pixels below the zero line.
    QCOMPARE(px(c, 164, 420), QColor(Qt::black));
    QCOMPARE(px(c, 164, 421), QColor(255, 255, 224));
    // Horizontal grid lines reach 3 pixels left of the axis.
    const int y1 = c.pixelY(1);
    QCOMPARE(px(c, 82, y1), QColor(Qt::black));
    // Plot background between grid lines.
    QCOMPARE(px(c, 120, 400), QColor(255, 255, 224));
    // Red title in the top band, and the pen back to the chart's pen colour.
    QVERIFY(countColour(c, QRect(150, 3, 320, 20), Red) > 20);
    QCOMPARE(c.penColor(), Green);
    QCOMPARE(c.font().family(), QStringLiteral("Liberation Mono"));
    QCOMPARE(c.fontColor(), QColor(Qt::black));
}

// texts() lists the labels in drawing order: x ticks, the x axis name in brackets, y ticks with
// one decimal and a comma, the y axis name, a repeated zero tick, then the title.
void CanvasTest::frameTexts()
{
    ChartCanvas c;
    liveFrame(c);
    const QStringList texts = textsOf(c);
    QCOMPARE(texts.mid(0, 7), QStringList({"0", "1", "2", "3", "4", "5", "6"}));
    QCOMPARE(texts.at(7), QStringLiteral("(Intervalo)"));
    QCOMPARE(texts.mid(8, 10), QStringList({"0,0", "1,0", "2,0", "3,0", "4,0", "5,0", "6,0", "7,0", "8,0", "9,0"}));
    QCOMPARE(texts.at(18), QStringLiteral("(M/S)"));
    QCOMPARE(texts.at(19), QStringLiteral("0,0")); // the downward pass repeats the zero tick
    QCOMPARE(texts.last(), QStringLiteral("Gráfico de Velocidade"));

    // Labels are opaque: a label's box is filled with the background colour
    // and holds black text; tick labels centre on their line.
    const DrawnText& three = c.texts().at(3);
    // Tick labels sit 5 px below the zero line at 417, so at y 422.
    QCOMPARE(three.at.y(), 417 + 5);
    const int lineX = c.pixelX(3);
    const QFontMetrics fm(c.font(), &c.bitmap());
    QCOMPARE(three.at.x(), lineX - fm.horizontalAdvance(QStringLiteral("3")) / 2);
    QVERIFY(countDark(c, QRect(three.at, QSize(fm.horizontalAdvance("3"), fm.height()))) > 5);
    // Axis name right-aligned on the last tick, one line under the labels.
    const DrawnText& xName = c.texts().at(7);
    QCOMPARE(xName.at.x() + fm.horizontalAdvance(xName.text), c.pixelX(6));
    QCOMPARE(xName.at.y(), 417 + 5 + fm.height());
    // Vertical labels right-aligned 5 pixels left of the axis, bottom on the line.
    const DrawnText& nine = c.texts().at(17);
    QCOMPARE(nine.at.x() + fm.horizontalAdvance(nine.text), 85 - 5);
    QCOMPARE(nine.at.y() + fm.height(), c.pixelY(9));
    // Title centred on the window width at y = 3.
    const DrawnText& title = c.texts().back();
    QCOMPARE(title.at.y(), 3);
    const QFontMetrics tfm(chartFont(QStringLiteral("arial"), 13, true), &c.bitmap());
    // The title is measured with its own font from chartFont, not the canvas font, before
    // centring.
    QCOMPARE(title.at.x(), (622 - tfm.horizontalAdvance(title.text)) / 2);
}

// -3.5..12 becomes -4..12, so the frame has a zero label from each pass and labels at -4,0 and
// 12,0.
void CanvasTest::frameWithNegativeBottom()
{
    ChartCanvas c;
    c.SetMargins(45, 10);
    c.SetYRange(-3.5f, 12);
    c.SetXRange(0, 6);
    c.DrawFrame();
    const QStringList texts = textsOf(c);
    QCOMPARE(texts.count(QStringLiteral("0,0")), 2);
    QVERIFY(texts.contains(QStringLiteral("-4,0")));
    QVERIFY(texts.contains(QStringLiteral("12,0")));
    // The vertical axis spans lowest to highest tick.
    const int low = c.pixelY(-4);
    const int high = c.pixelY(12);
    // Sampling every 7th pixel from the 12 tick down to the -4 tick checks that the axis is
    // continuous across zero.
    for (int y = high; y <= low; y += 7)
        QCOMPARE(px(c, 85, y), QColor(Qt::black));
    // Horizontal labels stand under the zero line, inside the plot.
    QCOMPARE(c.texts().front().at.y(), c.pixelY(0) + 5);
    // With a negative bottom, the zero line is above the plot's floor, and the x labels follow it
    // there rather than the bottom edge.
    QVERIFY(c.pixelY(0) + 5 < low);
}

// 0..20 widens to 0..30 with step 2, so 16 labels (0, 2, ..., 30) come before the empty axis name,
// written as ().
void CanvasTest::manyHorizontalTicks()
{
    ChartCanvas c;
    c.SetMargins(45, 10);
    c.SetYRange(0, 5);
    c.SetXRange(0, 20);
    c.DrawFrame();
    const QStringList texts = textsOf(c);
    const int name = int(texts.indexOf(QStringLiteral("()")));
    QCOMPARE(name, 16); // 0, 2, ..., 30
    QCOMPARE(texts.at(15), QStringLiteral("30"));
}

// SetColors after the frame changes only what comes next. The segment is recorded in data units
// and drawn in green, with both end pixels and a point next to the midpoint green.
void CanvasTest::segmentsInPenColour()
{
    ChartCanvas c;
    liveFrame(c);
    c.SetColors(Green, Qt::white);
    c.DrawSegment(1, 5, 4, 8);
    QCOMPARE(int(c.segments().size()), 1);
    const DrawnSegment& s = c.segments().front();
    QCOMPARE(s.x1, 1.f);
    QCOMPARE(s.y2, 8.f);
    QCOMPARE(s.color, Green);
    c.ToPixel(1, 5);
    QCOMPARE(px(c, c.state().PixelX, c.state().PixelY), Green);
    c.ToPixel(4, 8);
    QCOMPARE(px(c, c.state().PixelX, c.state().PixelY), Green);
    c.ToPixel(2.5f, 6.5f); // midpoint, within a pixel of the line
    const QRect near(c.state().PixelX - 1, c.state().PixelY - 1, 3, 3);
    QVERIFY(countColour(c, near, Green) > 0);
    c.DrawFrame();
    QVERIFY(c.segments().empty()); // a new pass starts empty
}

// SetColors(Red, black) makes the tag box red and its text black, and afterwards the brush is
// black again.
void CanvasTest::tagBoxAndColours()
{
    ChartCanvas c;
    liveFrame(c);
    c.SetColors(Red, Qt::black);
    c.DrawTag(80, 437, QStringLiteral("SILVA          "));
    QCOMPARE(px(c, 81, 438), Red); // box in the pen colour
    const DrawnTag& t = c.tags().front();
    QCOMPARE(t.boxColor, Red);
    QCOMPARE(t.textColor, QColor(Qt::black));
    QCOMPARE(c.brushColor(), QColor(Qt::black)); // brush restored
    QCOMPARE(c.fontColor(), QColor(Qt::black));  // font keeps the old brush colour
    const QFontMetrics fm(c.font(), &c.bitmap());
    // The box spans from x 80 to 80 + text width + 4, exclusive, and down to 437 + line height +
    // 3, so the pixel at right is already outside.
    const int right = 80 + fm.horizontalAdvance(t.text) + 4;
    QCOMPARE(px(c, right - 1, 437 + fm.height() + 3), Red);
    QVERIFY(px(c, right, 437) != Red);
    QVERIFY(countDark(c, QRect(82, 439, fm.horizontalAdvance(QStringLiteral("SILVA")), fm.height())) > 20);
}

// The viewer variant ignores the banner and the title and keeps its 510 by 317 bitmap. It draws
// labels black whatever the font colour, and pads tag text, so 12 is stored with four leading
// spaces.
void CanvasTest::viewerVariantDifferences()
{
    ChartCanvas c(510, 317, ChartVariant::Viewer);
    c.setBannerText(QStringLiteral("ignored"));
    c.SetMargins(45, 10);
    c.SetYRange(0, 9);
    QCOMPARE(c.bitmap().size(), QSize(510, 317)); // never resized
    c.SetXRange(0, 6);
    c.SetTitle(QStringLiteral("no title here"));
    c.setFontColor(Red);
    c.DrawFrame();
    QVERIFY(!textsOf(c).contains(QStringLiteral("no title here")));
    QCOMPARE(countColour(c, c.bitmap().rect(), Red), 0); // labels black, no title
    c.SetColors(Red, Qt::white);
    c.DrawTag(10, 297, QStringLiteral("12"));
    QCOMPARE(c.tags().front().text, QStringLiteral("    12"));
}

// With liveFrame's 0..6 by 0..9, x is (px - 85) / 79.33 and y is (417 - py) / 41.89. So (323, 40)
// gives 238 and 377 px, exactly 3 and 9, and (45, 467) gives -40 / 79.33 = -0.50 and -50 / 41.89 =
// -1.19.
void CanvasTest::readout_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QString>("expected");
    QTest::newRow("origin") << QPoint(85, 417) << QStringLiteral("[X:   0,00][Y:   0,00]");
    QTest::newRow("three, nine") << QPoint(323, 40) << QStringLiteral("[X:   3,00][Y:   9,00]");
    QTest::newRow("left of and below the plot") << QPoint(45, 467) << QStringLiteral("[X:  -0,50][Y:  -1,19]");
}

// Each value is printed with two decimals and a comma, padded to seven characters.
void CanvasTest::readout()
{
    QFETCH(QPoint, pixel);
    QFETCH(QString, expected);
    ChartCanvas c;
    liveFrame(c);
    QCOMPARE(c.readout(pixel.x(), pixel.y()), expected);
}

// Runs every CanvasTest slot and returns QTest's count of failed tests, for main to add up.
int zarnel::test::runCanvasTests(int argc, char** argv)
{
    CanvasTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_canvas.moc"
