#pragma once
// The live speed graphs of a capture period: an M/S and a Km/H chart window
// following the test being captured over a sliding range of six splits.
// Plain inputs only; the capture code fills LiveGraphData from its buffer.
#include "ChartWindow.h"
#include <QPointer>
#include <QRect>
#include <vector>

namespace zarnel {

enum class LiveGraphKind { Ms, Kmh };

struct LiveGraphData {
    int lastSensor = 0;
    std::vector<double> values; // index = sensor 0..lastSensor (entry 0 unused); missing entries plot at 0
    int reactionMs = 0;         // 0: no banner
    double yMax = 9;            // top of the vertical scale (MsMax or KmhMax)
};

QString liveGraphWindowName(LiveGraphKind kind);  // "grafms" / "grafkh"
QString liveGraphOpenTitle(LiveGraphKind kind);   // title given when the window opens
QString liveGraphTitle();                         // title of every refresh
// First split of the sliding range: LastSensor - 6, or 0 while that is below 1.
int liveGraphFirst(int lastSensor);
// The banner: "Tempo de reação: <ms>ms", empty for a reaction time of 0.
QString reactionBanner(int reactionMs);

// One refresh drawn on a bare canvas (banner, ranges, title, colours, frame
// and the polyline); what the window refresh draws, without a window.
void drawLiveGraph(ChartCanvas& canvas, const LiveGraphData& data);

// Sets up a new chart window as the M/S or Km/H live graph and draws its
// empty frame (it is not shown or placed).
void configureLiveGraph(Tformgvms& w, LiveGraphKind kind, double yMax);
// Where the live graph goes beside the main window (outer geometries): left
// edge of the screen; the M/S graph vertically centred on the main window,
// the Km/H graph at its current top.
QPoint liveGraphPosition(LiveGraphKind kind, const QRect& mainFrame, const QRect& chartFrame);
// Redraws the window for the current state of the test, and repaints it.
void refreshLiveGraph(Tformgvms& w, const LiveGraphData& data);

// The main window's two live graph references and their open/close toggle.
// Windows are top-level; this object deletes them when closed by the toggle or
// at its own end; destroyAllChartWindows() may take them away too.
class LiveGraphs {
public:
    LiveGraphs() = default;
    LiveGraphs(const LiveGraphs&) = delete;
    LiveGraphs& operator=(const LiveGraphs&) = delete;
    ~LiveGraphs();

    Tformgvms* window(LiveGraphKind kind) const;
    // The window the graphs belong to (the main window): the window manager
    // keeps them above it even out of the stay-on-top layer.
    void setOwnerWindow(QWidget* owner) { owner_ = owner; }
    // Closes the window if it exists (returns false), otherwise opens, shows
    // and places it (returns true).
    bool toggle(LiveGraphKind kind, double yMax, const QRect& mainFrame);
    // Shows the window, opening it first when it does not exist.
    void showOrOpen(LiveGraphKind kind, double yMax, const QRect& mainFrame);
    // Refreshes each window that exists.
    void refresh(const LiveGraphData& ms, const LiveGraphData& kmh);
    // Gives both windows Tag 1 and destroys them.
    void destroyAll();

private:
    QPointer<Tformgvms>& ref(LiveGraphKind kind) { return kind == LiveGraphKind::Ms ? grafms : grafkh; }
    QPointer<Tformgvms> grafms;
    QPointer<Tformgvms> grafkh;
    QPointer<QWidget> owner_;
};

} // namespace zarnel
