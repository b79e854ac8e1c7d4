// The track-statistics program's hub with its default analyses (Dlat distribution left, averaged MSD
// curve right) and the repaint of both graphs, at 100,000 selected tracks of 100 points: after a menu
// choice and after a threshold change (what a threshold key does). Aim: 50 ms each.
// The MSD per lag of each track comes from its measure pass; the hub checks each kept MSD against the
// track's points and forms the per-track Dlat and the per-lag sums from it.
#include <benchmark/benchmark.h>

#include "GlidexBench.h"

namespace {

constexpr int kTracks = 100000;
constexpr int kPoints = 100;

void StartProgram() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    TMainForm& f = glidexbench::StartGlidex();
    glidexbench::FillSyntheticTracks(f, kTracks, kPoints, 5);
    f.CalcDist(f.spot);
}

void BM_HubAfterMenuChoice(benchmark::State& state) {
    StartProgram();
    TMainForm& f = *MainForm;
    for (auto _ : state) f.L_ShowDlatClick(nullptr);
    state.counters["selected"] = f.numOFgood;
    state.counters["maxMSDlen"] = f.maxMSDlen;
}
BENCHMARK(BM_HubAfterMenuChoice)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HubAfterThresholdChange(benchmark::State& state) {
    StartProgram();
    TMainForm& f = *MainForm;
    int step = 0;
    for (auto _ : state) {
        f.intThresh = 50 + (step++ % 2);   // as the Left/Right keys step it
        f.CalcDist(f.spot);
    }
    state.counters["selected"] = f.numOFgood;
}
BENCHMARK(BM_HubAfterThresholdChange)->Unit(benchmark::kMillisecond)->UseRealTime();

// For comparison: every MSD computed again from the points (what the hub does when no kept MSD fits).
void BM_HubRecomputingEveryMsd(benchmark::State& state) {
    StartProgram();
    TMainForm& f = *MainForm;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kTracks; ++i) f.spot[i].keptMsd.len = -1;
        state.ResumeTiming();
        f.CalcDist(f.spot);
    }
}
BENCHMARK(BM_HubRecomputingEveryMsd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}   // namespace
