// The MSD slope histogram and the distance from the first point over time, each within a hub run at
// 100,000 selected tracks of 100 points (the selection made, the routine timed). Aim: 100 ms each.
// The slopes use each track's MSD per lag kept from its measure pass.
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
    glidexbench::FillSyntheticTracks(f, kTracks, kPoints, 0);
    f.CalcDist(f.spot);   // selection and averDlat
}

void BM_MobilitySlopeDist(benchmark::State& state) {
    StartProgram();
    TMainForm& f = *MainForm;
    for (auto _ : state) f.CalcMobSlopeDist(f.spot, f.LeftGraph);
    state.counters["selected"] = f.numOFgood;
}
BENCHMARK(BM_MobilitySlopeDist)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DistanceFromOrigin(benchmark::State& state) {
    StartProgram();
    TMainForm& f = *MainForm;
    for (auto _ : state) f.DistanceFromOrigin(f.spot, f.RightGraph);
    state.counters["selected"] = f.numOFgood;
}
BENCHMARK(BM_DistanceFromOrigin)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace
