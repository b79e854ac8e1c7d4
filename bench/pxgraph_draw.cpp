// DrawBmp of an 800 x 500 graph with three curves of 10,000 points (default pen width 2), as the
// analysis windows redraw on every mouse move (aim: at least 200 draws/s).
#include "PxgraphClass.h"

#include "Graphics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Builds one fixed scene per benchmark. m holds four blocks of n floats: the x values first, then
// curves 1 to 3. g.data points at them with sizeX = n. The x values are t = i * 0.01 s, so they
// run from 0 to 99.99.
struct Scene {
    static constexpr int n = 10000;
    std::vector<float> m = std::vector<float>(4 * size_t(n));
    // Target of g.OutputCanvas, sized like g.Bmp at 551.
    TBitmap window{800, 500, pf32bit};
    TPxgraph g;

    explicit Scene(TGraphType type, int width = 2) {
        for (int i = 0; i < n; ++i) {
            const double t = i * 0.01;   // s
            m[size_t(i)] = float(t);
            // Curve 1 stays between 5 - 3 - 0.3 = 1.7 and 8.3. Curve 2 stays between 0.8 and 3.2.
            // Both therefore fit the Y0 axis set up for 10.
            m[size_t(n + i)] = float(5 + 3 * std::sin(t) + 0.3 * std::sin(i * 1.7));
            m[size_t(2 * n + i)] = float(2 + std::cos(t * 0.3) + 0.2 * std::cos(i * 2.3));
            // Curve 3 falls from 70 at t = 0 to about 41 at t = 100. That is why 568 puts it on
            // the Y1 axis, whose last value is 100.
            m[size_t(3 * n + i)] = float(40 + 30 * std::exp(-t / 30));
        }
        g.Bmp->SetSize(800, 500);
        g.OutputCanvas = window.Canvas;
        g.data = m.data();
        g.sizeX = n;
        g.numOfGraphs = 3;
        g.lastXval = n;
        g.lastXaxVal = 100;
        g.tickDistXax = TPxgraph::RoundTickDist(100, 7);
        g.tickDistY0ax = TPxgraph::RoundTickDist(10, 5);
        g.lastY1axVal = 100;
        g.tickDistY1ax = TPxgraph::RoundTickDist(100, 5);
        g.Caption = "three curves of 10000 points";
        // graphAttr is indexed from 1 here. Only entries 1 to 3 are set.
        for (int k = 1; k <= 3; ++k) {
            g.graphAttr[k].show = true;
            g.graphAttr[k].grType = type;
            g.graphAttr[k].width = width;
        }
        g.graphAttr[3].useY1 = true;
        g.dataReady = true;
    }
};

void BM_DrawBmpLines(benchmark::State& state) {
    Scene s(gtLine);
    for (auto _ : state) s.g.DrawBmp();
    // kIsRate divides the iteration count by the measured time, giving draws per second.
    state.counters["draws/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawBmpLines)->Unit(benchmark::kMillisecond);

// The same with 1-pixel pens.
void BM_DrawBmpThinLines(benchmark::State& state) {
    Scene s(gtLine, 1);
    for (auto _ : state) s.g.DrawBmp();
    state.counters["draws/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawBmpThinLines)->Unit(benchmark::kMillisecond);

// Axes, grid, labels and titles without curves.
void BM_DrawBmpFrameOnly(benchmark::State& state) {
    Scene s(gtLine);
    // Only dataReady differs from the BM_DrawBmpLines scene.
    s.g.dataReady = false;
    for (auto _ : state) s.g.DrawBmp();
    state.counters["draws/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawBmpFrameOnly)->Unit(benchmark::kMillisecond);

}   // namespace
