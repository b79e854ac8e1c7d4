// The per-point and per-step distributions of the track-statistics program at 100,000 selected tracks
// of 100 points (10^7 points, 9.8·10^6 steps of one frame): each analysis as the hub calls it, after a
// hub run has selected the tracks. Aim: 100 ms each.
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
    for (int i = 0; i < kTracks; ++i) f.spot[i].first = i % 500;
    f.velStep = 1;
    f.CalcDist(f.spot);
}

template <void (TMainForm::*Routine)(SPOT*, TPxgraph*)>
void BM_Analysis(benchmark::State& state) {
    StartProgram();
    TMainForm& f = *MainForm;
    for (auto _ : state) (f.*Routine)(f.spot, f.RightGraph);
    state.counters["selected"] = f.numOFgood;
}
BENCHMARK(BM_Analysis<&TMainForm::CalcInstantIntensDist>)
    ->Name("CalcInstantIntensDist")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Analysis<&TMainForm::InstVelocityDist>)
    ->Name("InstVelocityDist")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Analysis<&TMainForm::AngleDist>)->Name("AngleDist")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Analysis<&TMainForm::VelocityTime>)->Name("VelocityTime")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Analysis<&TMainForm::IntensVersTime>)
    ->Name("IntensVersTime")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}   // namespace
