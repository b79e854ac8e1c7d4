// The track-statistics program's hub with its default analyses (Dlat distribution left, averaged MSD
// curve right) and the repaint of both graphs, at 100,000 selected tracks of 100 points: after a menu
// choice and after a threshold change (what a threshold key does). Aim: 50 ms each.
// The MSD per lag of each track comes from its measure pass; the hub checks each kept MSD against the
// track's points and forms the per-track Dlat and the per-lag sums from it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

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
    // Brownian tracks with D from 0.01 to 0.5 µm²/s, every third also directed, every fifth with a stop,
    // measured as the reader does.
    std::mt19937 rng(7);
    glidex::synth::TrackSpec spec;
    spec.len = kPoints;
    for (int i = 0; i < kTracks; ++i) {
        spec.D_um2PerS = 0.01 + 0.49 * (i % 1000) / 1000.0;
        spec.speed_umPerS = i % 3 == 0 ? 1.5 : 0.0;
        spec.angle_rad = 0.01 * (i % 628);
        spec.stops = i % 5 == 0 ? std::vector<glidex::synth::Run>{{20, 15}} : std::vector<glidex::synth::Run>{};
        SPOT& t = f.spot[i];
        glidex::synth::FillSpot(t, glidex::synth::MakeTrack(spec, rng), f.dTime);
        f.MeasureTrack(t, true);
    }
    f.objNum = kTracks;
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

}  // namespace
