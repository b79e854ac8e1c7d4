// The track-statistics program's hub with its default analyses (Dlat distribution left, averaged MSD
// curve right) and the repaint of both graphs, at 100,000 selected tracks of 100 points: after a menu
// choice and after a threshold change (what a threshold key does). Aim: 50 ms each.
// The MSD per lag of each track comes from its measure pass; the hub checks each kept MSD against the
// track's points and forms the per-track Dlat and the per-lag sums from it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include "../Glidex23/Program.h"
#include "../Glidex23/main.h"
#include "Forms.h"
#include "SysUtils.h"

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
    // Brownian tracks, D between 0.01 and 0.5 µm²/s, measured as the reader does.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(0.01f, 0.5f);
    std::normal_distribution<float> unit(0, 1);
    for (int i = 0; i < kTracks; ++i) {
        SPOT& t = f.spot[i];
        t.good = true;
        t.len = kPoints;
        t.intens = 100;
        t.AllocatePoints(kPoints);
        const float sigma = std::sqrt(2 * dist(rng) * float(f.dTime));
        for (int p = 1; p < kPoints; ++p) {
            t.X[p] = t.X[p - 1] + sigma * unit(rng);
            t.Y[p] = t.Y[p - 1] + sigma * unit(rng);
        }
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
