// The MSD slope histogram and the distance from the first point over time, each within a hub run at
// 100,000 selected tracks of 100 points (the selection made, the routine timed). Aim: 100 ms each.
// The slopes use each track's MSD per lag kept from its measure pass.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include "../Glidex23/Program.h"
#include "../Glidex23/main.h"
#include "Forms.h"
#include "SysUtils.h"
#include "tracksynth/TrackSynth.h"

namespace {

constexpr int kTracks = 100000;
constexpr int kPoints = 100;

void StartProgram() {
    static bool started = false;
    if (started) return;
    started = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static char prog[] = "Glidex23";
    static char* argv[] = {prog};
    SetCommandLine(1, argv);
    Application->Initialize();
    CreateGlidexForms();
    TMainForm& f = *MainForm;
    f.Timer->Enabled = false;
    std::mt19937 rng(7);
    glidex::synth::TrackSpec spec;
    spec.len = kPoints;
    for (int i = 0; i < kTracks; ++i) {
        spec.D_um2PerS = 0.01 + 0.49 * (i % 1000) / 1000.0;
        spec.speed_umPerS = i % 3 == 0 ? 1.5 : 0.0;
        spec.angle_rad = 0.01 * (i % 628);
        SPOT& t = f.spot[i];
        glidex::synth::FillSpot(t, glidex::synth::MakeTrack(spec, rng), f.dTime);
        f.MeasureTrack(t, true);
    }
    f.objNum = kTracks;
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

}  // namespace
