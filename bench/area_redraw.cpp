// The measurements window rebuilding and redrawing a 10,000-frame XY view (SetData, Stat, DrawBmp on
// an 800 x 500 client area), as a selection drag does on every mouse move (aim: at least 60 per second).
// SetData alone is measured beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "BenchSupport.h"
#include "area.h"

namespace {

void StartProgram() {
    static bool started = false;
    if (started) return;
    started = true;
    bench::StartPixolan();
    TMainForm& m = *MainForm;
    m.maxFrNum = 10000;
    for (int i = 0; i < 10000; ++i) {
        m.Carea[0][i] = 0.01f * i;                                          // s
        m.Carea[4][i] = std::sin(i * 0.01f) + 0.02f * std::sin(i * 1.3f);   // µm
        m.Carea[5][i] = std::cos(i * 0.013f) + 0.02f * std::cos(i * 1.7f);
    }
    m.Ftime = 99.99;
    AreaForm->ClientWidth = 800;
    AreaForm->ClientHeight = 500;
    AreaForm->ShowXYClick(nullptr);
}

void BM_XYViewRebuildAndRedraw(benchmark::State& state) {
    StartProgram();
    int k = 0;
    for (auto _ : state) {
        AreaForm->firstSelected = 2000;
        AreaForm->lastSelected = 3000 + (k++ % 500);
        AreaForm->SetData();
        AreaForm->FormPaint(nullptr);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_XYViewRebuildAndRedraw)->Unit(benchmark::kMillisecond);

void BM_XYViewRebuildOnly(benchmark::State& state) {
    StartProgram();
    for (auto _ : state) AreaForm->SetData();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_XYViewRebuildOnly)->Unit(benchmark::kMicrosecond);

}   // namespace
