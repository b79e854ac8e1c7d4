// The tracking window's passes through the main window's frame loop offscreen, painting included:
// "Detect" (detection and linking) and "Tracking" (edge and brightness tests, 13 x 13 fits) on a
// 200-frame 512 x 512 16-bit record with 100 moving spots per frame, "Detect" also with "Build Spot
// Map"; and the loop alone beside them.
// Message boxes and on-image message waits go to a scripted host that answers at once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "spot.h"

namespace {

constexpr int kFrames = 200, kW = 512, kH = 512, kSpots = 100;

std::string WriteRecord() {
    pxvsynth::Options o;
    o.width = kW;
    o.height = kH;
    o.frames = kFrames;
    o.spots = kSpots;
    o.fwhmNm = 250;
    o.peakCounts = 1000;
    o.backgroundCounts = 100;
    o.diffusionUm2PerS = 0.05;
    o.frameIntervalMs = 40.0;
    return bench::WriteRecord("bench_spot_passes.pxv", o);
}

// The program started offscreen with the record loaded and the tracking window open.
bool StartProgram() {
    static int state = 0;   // 0: not tried, 1: ready, -1: failed
    if (state) return state > 0;
    state = -1;
    bench::StartPixolan(true);
    MainForm->ClientWidth = 1000;
    MainForm->ClientHeight = 800;
    if (!bench::OpenInProgram(WriteRecord(), kFrames)) return false;
    MainForm->curFWHMnm = 250;
    MainForm->SpotingClick(nullptr);
    if (!MainForm->spotOpen) return false;
    SpotForm->clustThr = 100000;
    state = 1;
    return true;
}

// Argument 1: with "Build Spot Map", which detects and fits every spot of every frame besides.
void BM_DetectionPassThroughLoop(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("record could not be made or opened");
        return;
    }
    SpotForm->SpotMap->Checked = state.range(0) != 0;
    for (auto _ : state) SpotForm->DetectClick(nullptr);
    SpotForm->SpotMap->Checked = false;
    state.counters["tracks"] = SpotForm->numOfClosed;
    state.SetItemsProcessed(state.iterations() * kFrames);   // frames/s
}
BENCHMARK(BM_DetectionPassThroughLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_TrackingPassThroughLoop(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("record could not be made or opened");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        SpotForm->DetectClick(nullptr);
        state.ResumeTiming();
        SpotForm->TrackingClick(nullptr);
    }
    state.counters["tracks"] = SpotForm->numOfClosed;
    state.SetItemsProcessed(state.iterations() * kFrames);   // frames/s
}
BENCHMARK(BM_TrackingPassThroughLoop)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same loop without a pass: reading and painting alone.
void BM_LoopWithoutPass(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("record could not be made or opened");
        return;
    }
    for (auto _ : state) MainForm->PlayClick(nullptr);
    state.SetItemsProcessed(state.iterations() * kFrames);   // frames/s
}
BENCHMARK(BM_LoopWithoutPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}   // namespace
