/*
 * Tests of the viewer's graph. Each test fills the store, opens the window, selects evaluations
 * and waits for drawCount to rise, then checks the ChartCanvas's segments, tags, axis state and
 * bitmap. The helpers read one colour per curve from the segments that start at the origin, and
 * the tag texts in drawing order. idleRuns waits on the window's idle counter so a test can show
 * that nothing was redrawn. paletteOrder checks curveColor by itself.
 */
#include "ViewerTests.h"
#include "charts/CurvePalette.h"
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

using namespace zarnel;
using namespace zarnel::test;

namespace {

// The colours of the curves in drawing order, one entry per curve (a curve
// is the run of segments that starts at the origin).
QList<QColor> curveColours(const ChartCanvas& c)
{
    QList<QColor> colours;
    // A segment starting at (0,0) opens a new curve, so taking its colour gives exactly one entry
    // per curve.
    for (const DrawnSegment& s : c.segments())
        if (s.x1 == 0 && s.y1 == 0)
            colours << s.color;
    return colours;
}

QStringList tagTexts(const ChartCanvas& c)
{
    QStringList t;
    for (const DrawnTag& tag : c.tags())
        t << tag.text;
    return t;
}

// Lets the idle handler run a few more times.
void idleRuns(const viewer::TForm1& w, int times)
{
    // The target is counted from now, so this waits for that many further idle passes however many
    // ran before; QTRY_VERIFY retries until it holds or times out.
    const int until = w.idleTicks() + times;
    QTRY_VERIFY(w.idleTicks() >= until);
}

} // namespace

class TestGraph : public QObject {
    Q_OBJECT
private slots:
    void storedPictureWhileNothingIsSelected();
    void twoEvaluationsInRedAndBlue();
    void nineEvaluationsWrapThePalette();
    void unchangedSelectionCostsNoRedraw();
    void titleClickRedrawsWithTheNewQuantity();
    void rastColumnGraphsTheSprints();
    void secondSelectionLeavesTheRastColumn();
    void rastColumnForANonRastEvaluationFallsBackToSpeed();
    void reselectingAfterClearingDrawsAgain();
    void paletteOrder();
};

void TestGraph::storedPictureWhileNothingIsSelected()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    run.open();
    // With nothing selected the window shows its stored image, and drawCount 0 shows that nothing
    // has been drawn yet.
    QTRY_VERIFY(run.w->showingStoredPicture());
    QCOMPARE(run.w->storedImage().size(), QSize(639, 461));
    QCOMPARE(run.w->storedImage().format(), QImage::Format_Indexed8);
    QCOMPARE(run.w->graphImage()->pixmap().size(), QSize(510, 317));
    QCOMPARE(run.w->drawCount(), 0);
}

void TestGraph::twoEvaluationsInRedAndBlue()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    run.open();
    run.select({12, 15});
    // QTRY_COMPARE retries, since the draw follows the selection only after the event loop has
    // run.
    QTRY_COMPARE(run.w->drawCount(), 1);
    const ChartCanvas& c = run.w->canvas();
    QCOMPARE(run.w->graphBox()->title(), QStringLiteral("Gráfico M/S"));
    QCOMPARE(tagTexts(c), (QStringList{"    12", "    15"}));
    QCOMPARE(c.tags()[0].boxColor, QColor(255, 0, 0));
    QCOMPARE(c.tags()[1].boxColor, QColor(0, 0, 255));
    QCOMPARE(c.tags()[0].textColor, QColor(255, 255, 255));
    // Tags sit 20 px above the bottom of the 317 px high picture, the second 50 px right of the
    // first at x = 10.
    QCOMPARE(QPoint(c.tags()[0].x, c.tags()[0].y), QPoint(10, 317 - 20));
    QCOMPARE(QPoint(c.tags()[1].x, c.tags()[1].y), QPoint(60, 317 - 20));
    QCOMPARE(curveColours(c), (QList<QColor>{QColor(255, 0, 0), QColor(0, 0, 255)}));
    // Three splits of 12 (its reaction row left out), four of 15.
    QCOMPARE(int(c.segments().size()), 3 + 4);
    // Index 2 is the third and last split of 12, ending at x = 3; XMax is 4 because the longest
    // curve, that of 15, has four splits.
    QCOMPARE(c.segments()[2].x2, 3.0f);
    QCOMPARE(c.state().XMax, 4.0f);
    QCOMPARE(c.state().YAxisName, QStringLiteral("M/S"));
    QCOMPARE(c.state().XAxisName, QStringLiteral("Intervalo"));
    // The last selected evaluation is the current one; the graph is on the clipboard.
    QCOMPARE(run.maval().current().asInteger(QStringLiteral("Avaliacao")), 15);
    // Both sides are converted to RGB32, so pixels are compared rather than image formats.
    QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             c.bitmap().convertToFormat(QImage::Format_RGB32));
    QCOMPARE(run.w->graphImage()->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
             c.bitmap().convertToFormat(QImage::Format_RGB32));
}

void TestGraph::nineEvaluationsWrapThePalette()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    run.open();
    run.showAthlete(3);
    run.select({31, 32, 33, 34, 35, 36, 37, 38, 39});
    QTRY_COMPARE(run.w->drawCount(), 1);
    const ChartCanvas& c = run.w->canvas();
    // Nine curves but only eight tags: the last tag is 38, so 39 gets no tag.
    QCOMPARE(c.tags().size(), size_t(8));
    QCOMPARE(c.tags().back().text, QStringLiteral("    38"));
    const QList<QColor> colours = curveColours(c);
    QCOMPARE(colours.size(), 9);
    for (int k = 0; k < 9; ++k)
        QCOMPARE(colours[k], curveColor(k));
    // curveColor wraps after eight colours, so the ninth curve, index 8, is red again like the
    // first.
    QCOMPARE(colours[8], QColor(255, 0, 0));
}

void TestGraph::unchangedSelectionCostsNoRedraw()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    run.open();
    run.select({12});
    QTRY_COMPARE(run.w->drawCount(), 1);
    // The generation is taken after the first draw; it staying the same through the idle passes
    // shows the canvas was not drawn again.
    const quint64 generation = run.w->canvas().generation();
    idleRuns(*run.w, 10);
    QCOMPARE(run.w->drawCount(), 1);
    QCOMPARE(run.w->canvas().generation(), generation);
    // The same count and first evaluation: still no redraw.
    run.select({12});
    idleRuns(*run.w, 5);
    QCOMPARE(run.w->drawCount(), 1);
    // A change of the first selected evaluation redraws.
    run.select({15});
    QTRY_COMPARE(run.w->drawCount(), 2);
}

void TestGraph::titleClickRedrawsWithTheNewQuantity()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    run.open();
    run.select({12, 15});
    QTRY_COMPARE(run.w->drawCount(), 1);
    // DBGrid3TitleClick is called directly with column 5, and the title and Y axis change to M/S².
    run.w->DBGrid3TitleClick(5);
    QTRY_COMPARE(run.w->drawCount(), 2);
    QCOMPARE(run.w->graphBox()->title(), QStringLiteral("Gráfico M/S²"));
    QCOMPARE(run.w->canvas().state().YAxisName, QStringLiteral("M/S²"));
}

void TestGraph::rastColumnGraphsTheSprints()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    run.open();
    // Making 20 current before selecting it lets the Rast page and its grid be used after the
    // draw.
    run.clickEvaluation(20);
    run.select({20});
    QTRY_COMPARE(run.w->drawCount(), 1);
    QVERIFY(run.w->rastGrid());
    run.w->pages()->setCurrentWidget(run.w->findChild<QWidget*>(QStringLiteral("Rast")));
    QHeaderView* titles = run.w->rastGrid()->horizontalHeader();
    // Clicks 5 px inside header section 4 with the mouse, so the click goes through the header
    // instead of a direct handler call.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(titles->sectionViewportPosition(4) + 5, 5));
    QTRY_COMPARE(run.w->drawCount(), 2);
    const ChartCanvas& c = run.w->canvas();
    QCOMPARE(run.w->graphBox()->title(), QStringLiteral("Gráfico RAST - W"));
    QCOMPARE(tagTexts(c), QStringList{QStringLiteral("     1")});
    QCOMPARE(int(c.segments().size()), 6);
    QCOMPARE(c.segments()[0].x2, 1.0f);
    // 686 = 70 × 35² / 5.0³, the power of 70 kg over 35 m in 5000 ms, at x = 1 for the first
    // sprint.
    QCOMPARE(c.segments()[0].y2, 686.0f);
    QCOMPARE(run.w->pages()->currentWidget()->objectName(), QStringLiteral("Rast"));
    // The column drawn has a red title; the other titles stay black.
    QCOMPARE(run.w->titleColor(run.w->rastGrid(), 4), QColor(255, 0, 0));
    QCOMPARE(run.w->titleColor(run.w->rastGrid(), 1), QColor(0, 0, 0));
}

void TestGraph::secondSelectionLeavesTheRastColumn()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    run.open();
    run.clickEvaluation(20);
    run.select({20});
    QTRY_COMPARE(run.w->drawCount(), 1);
    // Column 4 is picked by calling the handler directly; drawCount reaching 2 confirms the
    // redraw.
    run.w->DBGrid4TitleClick(4);
    QTRY_COMPARE(run.w->drawCount(), 2);
    // Adds 12 without clearing, so two are selected; the graph leaves the Rast column, graphColumn
    // is empty and the curves are splits in M/S again.
    run.select({12}, false);
    QTRY_COMPARE(run.w->drawCount(), 3);
    QCOMPARE(run.w->graphColumn(), viewer::GraphColumnRef{});
    QCOMPARE(run.w->graphBox()->title(), QStringLiteral("Gráfico M/S"));
    QCOMPARE(run.w->titleColor(run.w->splitGrid(), 3), QColor(255, 0, 0));
    // Tags follow row order: 12 comes before 20 even though 20 was selected first.
    QCOMPARE(tagTexts(run.w->canvas()), (QStringList{"    12", "    20"}));
    // The last evaluation drawn (20) is current again: its page may show, but
    // the graph stays on the splits.
    QCOMPARE(run.w->pages()->currentWidget()->objectName(), QStringLiteral("Resultados"));
}

void TestGraph::rastColumnForANonRastEvaluationFallsBackToSpeed()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    run.open();
    run.clickEvaluation(20);
    run.select({20});
    QTRY_COMPARE(run.w->drawCount(), 1);
    run.w->DBGrid4TitleClick(4);
    QTRY_COMPARE(run.w->drawCount(), 2);
    // Evaluation 15 alone is no series of sprints: its splits are drawn, not
    // the work table of evaluation 20.
    run.select({15});
    // One selected evaluation that is not a sprint series also leaves the column, so this is a
    // third draw.
    QTRY_COMPARE(run.w->drawCount(), 3);
    QCOMPARE(run.w->graphColumn(), viewer::GraphColumnRef{});
    QCOMPARE(run.w->graphBox()->title(), QStringLiteral("Gráfico M/S"));
    QCOMPARE(tagTexts(run.w->canvas()), QStringList{QStringLiteral("    15")});
}

void TestGraph::reselectingAfterClearingDrawsAgain()
{
    ViewerRun run;
    fillViewerStore(run.fx);
    run.open();
    run.select({12});
    QTRY_COMPARE(run.w->drawCount(), 1);
    QVERIFY(!run.w->showingStoredPicture());
    // An empty selection brings the stored picture back.
    run.select({});
    QTRY_VERIFY(run.w->showingStoredPicture());
    run.select({12});
    // The same evaluation as before the clearing is drawn again, so drawCount must rise to 2.
    QTRY_COMPARE(run.w->drawCount(), 2);
    QVERIFY(!run.w->showingStoredPicture());
}

void TestGraph::paletteOrder()
{
    const QList<QColor> expected = {QColor(255, 0, 0),   QColor(0, 0, 255),   QColor(0, 128, 0),
                                    QColor(255, 0, 255), QColor(0, 255, 255), QColor(0, 255, 0),
                                    QColor(255, 255, 0), QColor(192, 192, 192)};
    // Sixteen indices check the eight colours and that index k and k + 8 give the same colour.
    for (int k = 0; k < 16; ++k)
        QCOMPARE(curveColor(k), expected[k % 8]);
}

int runGraphTests(int argc, char** argv)
{
    TestGraph t;
    // qExec returns the number of failed tests in this class.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_graph.moc"
