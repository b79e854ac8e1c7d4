// The per-point and per-step distributions of the track-statistics program at 100,000 selected tracks
// of 100 points (10^7 points, 9.8·10^6 steps of one frame): each analysis as the hub calls it, after a
// hub run has selected the tracks. Aim: 100 ms each.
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
    f.FormResize(nullptr);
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
        t.first = i % 500;
    }
    f.objNum = kTracks;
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
BENCHMARK(BM_Analysis<&TMainForm::CalcInstantIntensDist>)->Name("CalcInstantIntensDist")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Analysis<&TMainForm::InstVelocityDist>)->Name("InstVelocityDist")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Analysis<&TMainForm::AngleDist>)->Name("AngleDist")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Analysis<&TMainForm::VelocityTime>)->Name("VelocityTime")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Analysis<&TMainForm::IntensVersTime>)->Name("IntensVersTime")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
