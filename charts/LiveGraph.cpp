/*
 * Draws and manages the two live speed charts. One template draws a refresh on either a bare
 * canvas or a chart window, so both get the same steps; the window refresh also hides the border
 * icons and repaints. LiveGraphs holds guarded pointers to the two windows: toggle creates and
 * places one or deletes it, refresh redraws those that exist, and destroyAll gives both up.
 */
#include "LiveGraph.h"
#include "common/FramedPlacement.h"
#include <memory>

namespace zarnel {

namespace {

const QColor Green(0, 128, 0);
const QColor White(255, 255, 255);
constexpr int SplitsShown = 6;

float valueAt(const LiveGraphData& d, int i)
{
    // Indices outside the vector, negative ones included, plot at 0 rather than reading past it.
    return i >= 0 && std::size_t(i) < d.values.size() ? float(d.values[std::size_t(i)]) : 0.0f;
}

// The refresh, for the bare canvas and for the window alike.
template <class Chart>
void drawOn(Chart& c, const LiveGraphData& d)
{
    // A negative lastSensor counts as 0, so nothing is drawn.
    const int last = std::max(0, d.lastSensor);
    const int first = liveGraphFirst(last);
    c.setBannerText(reactionBanner(d.reactionMs)); // before the vertical range, which applies it
    c.SetXRange(float(first), float(first + SplitsShown));
    c.SetYRange(0, float(d.yMax));
    c.SetTitle(liveGraphTitle());
    c.SetColors(Green, White);
    c.DrawFrame();
    float px = 0, py = 0;
    int i = 1;
    // Before the range slides, the polyline starts at (0, 0). After it slides, for example last 9
    // giving first 3, it starts at split 3's own value, so no segment comes in from outside the
    // range.
    if (first != 0) {
        px = float(first);
        py = valueAt(d, first);
        i = first;
    }
    for (; i <= last; ++i) {
        const float y = valueAt(d, i);
        c.DrawSegment(px, py, float(i), y);
        px = float(i);
        py = y;
    }
}

} // namespace

QString liveGraphWindowName(LiveGraphKind kind)
{
    return kind == LiveGraphKind::Ms ? QStringLiteral("grafms") : QStringLiteral("grafkh");
}

QString liveGraphOpenTitle(LiveGraphKind kind)
{
    return kind == LiveGraphKind::Ms ? QStringLiteral("Gráfico de velocidade em M/S")
                                     : QStringLiteral("Gráfico de velocidade em Km/H");
}

QString liveGraphTitle() { return QStringLiteral("Gráfico de Velocidade"); }

// Example: lastSensor 7 gives 1 and lastSensor 6 gives 0, so the range stays 0 to 6 until the
// seventh split.
int liveGraphFirst(int lastSensor) { return lastSensor - SplitsShown >= 1 ? lastSensor - SplitsShown : 0; }

QString reactionBanner(int reactionMs)
{
    return reactionMs != 0 ? QStringLiteral("Tempo de reação: ") + QString::number(reactionMs) + QStringLiteral("ms")
                           : QString();
}

void drawLiveGraph(ChartCanvas& canvas, const LiveGraphData& data) { drawOn(canvas, data); }

void configureLiveGraph(Tformgvms& w, LiveGraphKind kind, double yMax)
{
    w.setObjectName(liveGraphWindowName(kind));
    w.SetTitle(liveGraphOpenTitle(kind));
    w.SetAxisNames(QStringLiteral("Intervalo"), kind == LiveGraphKind::Ms ? QStringLiteral("M/S") : QStringLiteral("Km/h"));
    w.SetMargins(45, 10);
    w.SetYRange(0, float(yMax));
    w.SetXRange(0, SplitsShown);
    // The user cannot close a live graph.
    w.setBorderIcons(false);
    w.DrawFrame();
}

QPoint liveGraphPosition(LiveGraphKind kind, const QRect& mainFrame, const QRect& chartFrame)
{
    if (kind == LiveGraphKind::Kmh)
        return {0, chartFrame.top()};
    // Example: main top 100, height 800 and chart height 300 give y = 250 + 100 = 350.
    return {0, (mainFrame.height() - chartFrame.height()) / 2 + mainFrame.top()};
}

void refreshLiveGraph(Tformgvms& w, const LiveGraphData& data)
{
    w.setBorderIcons(false);
    drawOn(w, data);
    w.Refresh();
}

// Destruction goes through destroyAll, so windows still open get the same handling.
LiveGraphs::~LiveGraphs() { destroyAll(); }

Tformgvms* LiveGraphs::window(LiveGraphKind kind) const
{
    return kind == LiveGraphKind::Ms ? grafms.data() : grafkh.data();
}

bool LiveGraphs::toggle(LiveGraphKind kind, double yMax, const QRect& mainFrame)
{
    QPointer<Tformgvms>& r = ref(kind);
    if (r) {
        r->setTag(1);
        // Deleted at once, so the next toggle of this kind opens a new window.
        delete r.data();
        r.clear();
        return false;
    }
    // The unique_ptr deletes the window if configuring or showing throws before ownership passes
    // to the pointer.
    auto w = std::make_unique<Tformgvms>(owner_.data());
    configureLiveGraph(*w, kind, yMax);
    const FramePlace place = [kind, mainFrame](const QRect& frame) {
        return liveGraphPosition(kind, mainFrame, frame);
    };
    // The M/S graph's place is known before it shows (it has no frame of the
    // window manager's); the Km/H graph keeps the top the manager gives it.
    if (kind == LiveGraphKind::Ms)
        w->move(place(w->frameGeometry()));
    w->show();
    placeOnceFramed(w.get(), place);
    r = w.release(); // owned by this object from here on
    return true;
}

void LiveGraphs::showOrOpen(LiveGraphKind kind, double yMax, const QRect& mainFrame)
{
    // An existing window is only shown; its scale and place stay as first set.
    if (Tformgvms* w = window(kind))
        w->show();
    else
        toggle(kind, yMax, mainFrame);
}

void LiveGraphs::refresh(const LiveGraphData& ms, const LiveGraphData& kmh)
{
    if (grafms)
        refreshLiveGraph(*grafms, ms);
    if (grafkh)
        refreshLiveGraph(*grafkh, kmh);
}

void LiveGraphs::destroyAll()
{
    for (QPointer<Tformgvms>* r : {&grafms, &grafkh}) {
        if (*r) {
            (*r)->setTag(1);
            (*r)->destroySoon();
        }
        r->clear();
    }
}

} // namespace zarnel
