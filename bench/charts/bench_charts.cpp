// One live-graph refresh: frame plus six segments on the 601 x 467 bitmap.
#include "charts/LiveGraph.h"
#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_LiveGraphRefresh(benchmark::State& state)
{
    zarnel::ChartCanvas canvas;
    zarnel::LiveGraphData d;
    d.lastSensor = 6;
    d.values = {0, 5.2, 7.9, 8.6, 9.1, 9.4, 9.3};
    d.reactionMs = 0;
    d.yMax = 16;
    for (auto _ : state) {
        zarnel::drawLiveGraph(canvas, d);
        benchmark::DoNotOptimize(canvas.bitmap().constBits());
    }
    if (canvas.segments().size() != 6 || canvas.height() != 467)
        state.SkipWithError("unexpected chart");
}
BENCHMARK(BM_LiveGraphRefresh)->Unit(benchmark::kMillisecond);

// The same refresh through a shown chart window: drawing, the copy shown on
// screen and the clipboard.
void BM_LiveGraphWindowRefresh(benchmark::State& state)
{
    zarnel::Tformgvms w;
    zarnel::configureLiveGraph(w, zarnel::LiveGraphKind::Ms, 16);
    w.show();
    zarnel::LiveGraphData d;
    d.lastSensor = 6;
    d.values = {0, 5.2, 7.9, 8.6, 9.1, 9.4, 9.3};
    d.yMax = 16;
    for (auto _ : state)
        zarnel::refreshLiveGraph(w, d);
    w.setTag(1);
}
BENCHMARK(BM_LiveGraphWindowRefresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // fonts and windows need an application
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
