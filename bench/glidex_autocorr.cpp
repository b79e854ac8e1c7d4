// Distance autocorrelation of the track-statistics program, in the running program: the right graph's
// view at 100,000 selected tracks of 100 points (aim: 1 s), "M-GaussFit" with its redraw (aim: 0.5 s),
// and the track window's distance histogram and MSD-over-lag views of a 10,000-point track (aim: 100 ms
// each).
#include <benchmark/benchmark.h>

#include "../Glidex23/Graph.h"
#include "GlidexBench.h"
#include "stats/AutoCorr.h"

#include <cmath>
#include <memory>

namespace {

void StepView(TMainForm& f, int tracks) {
    static int filled = 0;
    if (filled != tracks) {
        filled = tracks;
        glidexbench::FillSyntheticTracks(f, tracks, 100, 0);
    }
    f.R_ShowStepDistr->Checked = true;
}

void BM_StepViewInHub(benchmark::State& state) {
    TMainForm& f = glidexbench::StartGlidex();
    StepView(f, 100000);
    f.CalcDist(f.spot);
    for (auto _ : state) f.CalcStepDist(f.spot, f.RightGraph);
    state.counters["selected"] = f.numOFgood;
}
BENCHMARK(BM_StepViewInHub)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same histograms on one thread (the work the view spreads over the cores).
void BM_StepHistogramsOneThread(benchmark::State& state) {
    TMainForm& f = glidexbench::StartGlidex();
    StepView(f, 100000);
    f.CalcDist(f.spot);
    auto h = std::make_unique<glidex::StepHistograms>();
    for (auto _ : state) glidex::StepDistanceHistograms(f.spot, f.objNum, f.distanceBin, *h, 1);
    state.counters["pairs"] = double(h->pairs);
}
BENCHMARK(BM_StepHistogramsOneThread)->Unit(benchmark::kMillisecond);

void BM_MGaussFit(benchmark::State& state) {
    TMainForm& f = glidexbench::StartGlidex();
    StepView(f, 3000);
    f.ShowFreq->Checked = true;
    f.CalcDist(f.spot);
    for (auto _ : state) f.MGaussFitClick(nullptr);
    state.counters["stepFit_nm"] = f.stepFit;
}
BENCHMARK(BM_MGaussFit)->Unit(benchmark::kMillisecond)->UseRealTime();

void WindowTrack(TMenuItem* TGraphForm::*view, benchmark::State& state) {
    TMainForm& f = glidexbench::StartGlidex();
    TGraphForm& g = *GraphForm;
    SPOT& t = f.spot[0];
    t.len = 10000;
    t.AllocatePoints(10000);
    for (int i = 0; i < 10000; ++i) {
        t.X[i] = float(std::sin(i * 0.01) * 3 + i * 0.0005);
        t.Y[i] = float(std::cos(i * 0.013) * 2);
        t.I[i] = float(100 + (i % 37));
    }
    t.good = t.selected = true;
    t.doubleInd = -1;
    f.curSpot = 0;
    g.ClientWidth = 1000;
    g.ClientHeight = 600;
    (g.*view)->Checked = true;
    for (auto _ : state) g.ShowTrack(t);
}

void BM_WindowDistAutoCorr(benchmark::State& state) { WindowTrack(&TGraphForm::ShowDistAutoCorr, state); }
BENCHMARK(BM_WindowDistAutoCorr)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowMsdOverLag(benchmark::State& state) { WindowTrack(&TGraphForm::Show_MSD_dT, state); }
BENCHMARK(BM_WindowMsdOverLag)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace
