// The live speed graphs: configuration of the M/S and Km/H windows, the
// sliding six-split refresh, the reaction-time banner and the toggle.
#include "ChartTests.h"
#include "charts/LiveGraph.h"
#include <QLabel>
#include <QtTest>

using namespace zarnel;

namespace {

// Colour every live-graph segment must have; refreshSegments checks each segment's color field
// against it, and refreshPixels checks the bitmap pixels under the vertices.
const QColor Green(0, 128, 0);

// Endpoints of a drawn segment without its colour, so a whole list of lines can be compared with
// one QCOMPARE while the colour is checked separately.
struct Seg {
    float x1, y1, x2, y2;
};
using Segs = QList<Seg>;

// Exact float equality with no tolerance, so the plotted coordinates must match the whole numbers
// in the expected rows exactly.
bool operator==(const Seg& a, const Seg& b)
{
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Keeps the canvas drawing order, so the order of an expected list matters.
Segs segmentsOf(const ChartCanvas& c)
{
    Segs out;
    for (const DrawnSegment& s : c.segments())
        out.append({s.x1, s.y1, s.x2, s.y2});
    return out;
}

// Speeds of split i: 10 + i / 2 for every split 1..last.
LiveGraphData rising(int last, int reaction)
{
    LiveGraphData d;
    d.lastSensor = last;
    d.reactionMs = reaction;
    d.yMax = 16;
    // One slot per split plus index 0, which stays 0 so the line starts at the origin; rising(3,
    // r) gives {0, 10.5, 11, 11.5}.
    d.values.assign(std::size_t(last) + 1, 0.0);
    for (int i = 1; i <= last; ++i)
        d.values[std::size_t(i)] = 10 + i / 2.0;
    return d;
}

} // namespace

// Registers the segment list with the meta-type system so it can be a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(Segs)

namespace QTest {
// QCOMPARE prints mismatching list elements through this; the text is copied with qstrdup because
// QTest frees it with delete[].
template <>
char* toString(const Seg& s)
{
    return qstrdup(QStringLiteral("(%1,%2)-(%3,%4)").arg(s.x1).arg(s.y1).arg(s.x2).arg(s.y2).toLatin1());
}
} // namespace QTest

class LiveGraphTest : public QObject {
    Q_OBJECT
private slots:
    void texts();
    void refreshSegments_data();
    void refreshSegments();
    void refreshPixels();
    void reactionBannerAndImageHeight_data();
    void reactionBannerAndImageHeight();
    void refreshedWindow();
    void configure_data();
    void configure();
    void position_data();
    void position();
    void toggleOpensAndCloses();
    void destroyedWindowsLeaveNoReference();
};

// liveGraphFirst gives the first split shown: 0 up to six splits, then last - 6, so 7 gives 1 and
// 10 gives 4, a window six splits wide.
void LiveGraphTest::texts()
{
    QCOMPARE(reactionBanner(0), QString());
    QCOMPARE(reactionBanner(153), QStringLiteral("Tempo de reação: 153ms"));
    QCOMPARE(liveGraphFirst(0), 0);
    QCOMPARE(liveGraphFirst(6), 0);
    QCOMPARE(liveGraphFirst(7), 1);
    QCOMPARE(liveGraphFirst(10), 4);
}

void LiveGraphTest::refreshSegments_data()
{
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<float>("xmin");
    QTest::addColumn<float>("xmax");
    QTest::addColumn<Segs>("expected");

    // Up to six splits, split i adds a segment from i - 1 to i, starting at the origin, and the X
    // axis stays at 0..6.
    QTest::newRow("four splits from the origin")
        << 4 << QList<double>{0, 5, 10, 5, 10} << 0.f << 6.f
        << Segs{{0, 0, 1, 5}, {1, 5, 2, 10}, {2, 10, 3, 5}, {3, 5, 4, 10}};
    // Once the window slides the axis runs 4..10 and the list begins with a zero-length segment at
    // the first split shown, so ten splits give seven segments.
    QTest::newRow("ten splits slide to 4..10")
        << 10 << QList<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 4.f << 10.f
        << Segs{{4, 4, 4, 4}, {4, 4, 5, 5}, {5, 5, 6, 6}, {6, 6, 7, 7}, {7, 7, 8, 8}, {8, 8, 9, 9}, {9, 9, 10, 10}};
    QTest::newRow("six splits still from the origin")
        << 6 << QList<double>{0, 1, 2, 3, 4, 5, 6} << 0.f << 6.f
        << Segs{{0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}, {3, 3, 4, 4}, {4, 4, 5, 5}, {5, 5, 6, 6}};
    QTest::newRow("nothing yet") << 0 << QList<double>{0} << 0.f << 6.f << Segs{};
    // values holds fewer than lastSensor + 1 entries: splits 2 and 3 have none and are plotted at
    // 0 rather than left out.
    QTest::newRow("missing entries plot at zero")
        << 3 << QList<double>{0, 7} << 0.f << 6.f << Segs{{0, 0, 1, 7}, {1, 7, 2, 0}, {2, 0, 3, 0}};
}

// Builds the data by hand with no reaction time, then checks the axis state drawLiveGraph sets (X
// step 1, YMax from yMax) as well as the segments.
void LiveGraphTest::refreshSegments()
{
    QFETCH(int, last);
    QFETCH(QList<double>, values);
    QFETCH(float, xmin);
    QFETCH(float, xmax);
    QFETCH(Segs, expected);
    LiveGraphData d;
    d.lastSensor = last;
    d.values.assign(values.begin(), values.end());
    d.yMax = 16;
    ChartCanvas c;
    drawLiveGraph(c, d);
    QCOMPARE(c.state().XMin, xmin);
    QCOMPARE(c.state().XMax, xmax);
    QCOMPARE(c.state().XStep, 1);
    QCOMPARE(c.state().YMax, 16.f);
    QCOMPARE(segmentsOf(c), expected);
    for (const DrawnSegment& s : c.segments())
        QCOMPARE(s.color, Green);
}

// Checks that the segments reach the bitmap, not only the segment list.
void LiveGraphTest::refreshPixels()
{
    LiveGraphData d;
    d.lastSensor = 4;
    d.values = {0, 5, 10, 5, 10};
    d.yMax = 16;
    ChartCanvas c;
    drawLiveGraph(c, d);
    for (auto [x, y] : {std::pair{1.f, 5.f}, {2.f, 10.f}, {3.f, 5.f}, {4.f, 10.f}}) {
        // ToPixel is expected to leave the converted point in state().PixelX and PixelY, which the
        // next line reads.
        c.ToPixel(x, y);
        QCOMPARE(c.bitmap().pixelColor(c.state().PixelX, c.state().PixelY), Green);
    }
    QCOMPARE(c.state().BackColor, QColor(Qt::white));
    // The title must be the last text drawn on the canvas.
    QCOMPARE(c.texts().back().text, QStringLiteral("Gráfico de Velocidade"));
}

void LiveGraphTest::reactionBannerAndImageHeight_data()
{
    QTest::addColumn<int>("reaction");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<int>("height");
    // The banner costs the image 56 pixels of height: 467 without it, 411 with it.
    QTest::newRow("no reaction time") << 0 << QString() << 467;
    QTest::newRow("153 ms") << 153 << QStringLiteral("Tempo de reação: 153ms") << 411;
}

// Runs configure then refresh on a window never shown and checks that banner text, label
// visibility and the heights of canvas and image widget agree.
void LiveGraphTest::reactionBannerAndImageHeight()
{
    QFETCH(int, reaction);
    QFETCH(QString, banner);
    QFETCH(int, height);
    Tformgvms w;
    configureLiveGraph(w, LiveGraphKind::Ms, 9);
    refreshLiveGraph(w, rising(3, reaction));
    QCOMPARE(w.bannerText(), banner);
    QCOMPARE(w.bannerWidget()->text(), banner);
    QCOMPARE(w.bannerWidget()->isVisibleTo(&w), !banner.isEmpty());
    QCOMPARE(w.canvas().height(), height);
    QCOMPARE(w.imageWidget()->height(), height);
    // The zero line sits 50 pixels above the bottom of whichever image.
    QCOMPARE(w.canvas().pixelY(0), height - 50);
    // configureLiveGraph leaves the window without border icons, and such a window only accepts a
    // close once its Tag is 1, so the window is marked closable before it goes out of scope.
    w.setTag(1);
}

// After a refresh the caption follows the drawn title rather than the M/S caption set by
// configureLiveGraph, and ten splits give the seven segments of the sliding case.
void LiveGraphTest::refreshedWindow()
{
    Tformgvms w;
    configureLiveGraph(w, LiveGraphKind::Ms, 9);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    refreshLiveGraph(w, rising(10, 153));
    QCOMPARE(w.windowTitle(), QStringLiteral("Gráfico de Velocidade (Pressione <I> para imprimir)"));
    QVERIFY(!w.hasBorderIcons());
    QVERIFY(!w.close()); // the user cannot close a live graph
    QVERIFY(w.isVisible());
    QCOMPARE(w.shownImage(), w.canvas().bitmap()); // repainted
    QCOMPARE(int(w.canvas().segments().size()), 7);
    w.setTag(1);
}

void LiveGraphTest::configure_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("yMax");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("yAxis");
    QTest::addColumn<float>("expYMax");
    QTest::newRow("M/S") << int(LiveGraphKind::Ms) << 9.0 << "grafms"
                         << "Gráfico de velocidade em M/S (Pressione <I> para imprimir)" << "M/S" << 9.f;
    // Km/H passes 3.6 × 9 computed in float, about 32.4, and expects an axis maximum of 36, while
    // M/S keeps 9; the axis name is Km/h where the caption says Km/H.
    QTest::newRow("Km/H") << int(LiveGraphKind::Kmh) << double(3.6f * 9.0f) << "grafkh"
                          << "Gráfico de velocidade em Km/H (Pressione <I> para imprimir)" << "Km/h" << 36.f;
}

// Checks what configureLiveGraph sets before any data arrives, including an X axis six splits
// wide, no border icons and the 467-pixel image of a window without banner.
void LiveGraphTest::configure()
{
    QFETCH(int, kind);
    QFETCH(double, yMax);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, yAxis);
    QFETCH(float, expYMax);
    Tformgvms w;
    configureLiveGraph(w, LiveGraphKind(kind), yMax);
    const ChartState& s = w.canvas().state();
    QCOMPARE(w.objectName(), name);
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(s.XAxisName, QStringLiteral("Intervalo"));
    QCOMPARE(s.YAxisName, yAxis);
    QCOMPARE(s.LeftMargin, 45);
    QCOMPARE(s.BottomMargin, 10);
    QCOMPARE(s.XMin, 0.f);
    QCOMPARE(s.XMax, 6.f);
    QCOMPARE(s.YMax, expYMax);
    QVERIFY(!w.hasBorderIcons());
    QCOMPARE(w.canvas().height(), 467);
    QVERIFY(w.canvas().texts().size() > 10); // the frame is drawn
    w.setTag(1);
}

void LiveGraphTest::position_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("chart");
    QTest::addColumn<QPoint>("expected");
    // M/S centres vertically and moves to x 0 whatever either x is: 200 + (600 - 512) / 2 = 244.
    QTest::newRow("M/S centred on the main window")
        << int(LiveGraphKind::Ms) << QRect(100, 200, 800, 600) << QRect(300, 10, 628, 512) << QPoint(0, 244);
    // 601 - 512 = 89, and 89 / 2 truncates to 44.
    QTest::newRow("M/S odd difference rounds towards zero")
        << int(LiveGraphKind::Ms) << QRect(0, 0, 800, 601) << QRect(0, 0, 628, 512) << QPoint(0, 44);
    // 301 - 512 = -211, which halves to -105, and 50 - 105 = -55, so the chart may start above the
    // main window.
    QTest::newRow("M/S taller than the main window")
        << int(LiveGraphKind::Ms) << QRect(0, 50, 800, 301) << QRect(0, 0, 628, 512) << QPoint(0, -55);
    QTest::newRow("Km/H keeps its top")
        << int(LiveGraphKind::Kmh) << QRect(100, 200, 800, 600) << QRect(300, 77, 628, 512) << QPoint(0, 77);
}

void LiveGraphTest::position()
{
    QFETCH(int, kind);
    QFETCH(QRect, main);
    QFETCH(QRect, chart);
    QFETCH(QPoint, expected);
    QCOMPARE(liveGraphPosition(LiveGraphKind(kind), main, chart), expected);
}

// toggle returns true when it opens a window and false when it closes one; the closed window is
// deleted, and refresh then updates only the window left.
void LiveGraphTest::toggleOpensAndCloses()
{
    LiveGraphs graphs;
    const QRect mainFrame(0, 100, 1024, 700);
    QVERIFY(graphs.toggle(LiveGraphKind::Ms, 9, mainFrame));
    QPointer<Tformgvms> ms = graphs.window(LiveGraphKind::Ms);
    QVERIFY(ms);
    QVERIFY(ms->isVisible());
    QCOMPARE(ms->objectName(), QStringLiteral("grafms"));
    QCOMPARE(ms->x(), 0);
    QVERIFY(!graphs.window(LiveGraphKind::Kmh));

    // showOrOpen creates the missing Km/H window; rising(2, 0) then yields two segments from the
    // origin.
    graphs.showOrOpen(LiveGraphKind::Kmh, 32.4, mainFrame);
    QVERIFY(graphs.window(LiveGraphKind::Kmh));
    graphs.refresh(rising(2, 0), rising(2, 0));
    QCOMPARE(int(graphs.window(LiveGraphKind::Kmh)->canvas().segments().size()), 2);

    QVERIFY(!graphs.toggle(LiveGraphKind::Ms, 9, mainFrame));
    QVERIFY(ms.isNull());
    QVERIFY(!graphs.window(LiveGraphKind::Ms));
    graphs.refresh(rising(3, 0), rising(3, 0)); // only the Km/H window is left
    QCOMPARE(int(graphs.window(LiveGraphKind::Kmh)->canvas().segments().size()), 3);
}

// After destroyAllChartWindows, window() must return null for both kinds, refresh must do nothing,
// and showOrOpen must build a new window.
void LiveGraphTest::destroyedWindowsLeaveNoReference()
{
    LiveGraphs graphs;
    graphs.toggle(LiveGraphKind::Ms, 9, QRect(0, 0, 800, 600));
    graphs.toggle(LiveGraphKind::Kmh, 32.4, QRect(0, 0, 800, 600));
    destroyAllChartWindows();
    QVERIFY(!graphs.window(LiveGraphKind::Ms));
    QVERIFY(!graphs.window(LiveGraphKind::Kmh));
    graphs.refresh(rising(1, 0), rising(1, 0)); // nothing to refresh, nothing breaks
    // The next message brings the M/S graph back.
    graphs.showOrOpen(LiveGraphKind::Ms, 9, QRect(0, 0, 800, 600));
    QVERIFY(graphs.window(LiveGraphKind::Ms));
}

// Returns QTest::qExec's result, which is nonzero when any test function failed.
int zarnel::test::runLiveGraphTests(int argc, char** argv)
{
    LiveGraphTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_livegraph.moc"
