// The 3-D relief and the profile window in the running program, offscreen, 512 x 512 16-bit frames:
// PolygonPaint of the whole frame at zoom 1 (262,144 quadrilaterals), aim <= 0.5 s; of a 100 x 100
// region at zoom 2, aim <= 30 ms; the profile window's Stat and DrawBmp for a 5,000-point profile with
// both edge modes on, items_per_second = repaints per second, aim >= 200.
#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchSupport.h"
#include "DDDout.h"
#include "profile.h"

namespace {

TMainForm& Program() {
    static TMainForm* form = [] {
        bench::StartPixolan(true);
        pxvsynth::Options o;
        o.width = 512;
        o.height = 512;
        o.frames = 2;
        o.spots = 20;
        o.bitsPix = 16;
        bench::OpenInProgram(bench::WriteRecord("bench_relief.pxv", o), o.frames);
        MainForm->FormPaint(nullptr);
        for (int i = 0; i < kPalEntries; ++i) MainForm->lut[i] = i % 250;   // every pixel drawn
        return MainForm;
    }();
    return *form;
}

void Relief(benchmark::State& state, bool region, int zoom) {
    TMainForm& m = Program();
    if (!m.fileLoaded) {
        state.SkipWithError("record not opened");
        return;
    }
    m.zoom = zoom;
    m.dr_rect = region;
    m.area = TRect(100, 100, 201, 201);
    for (auto _ : state)
        if (!DDDform->PolygonPaint()) state.SkipWithError("picture refused");
    m.dr_rect = false;
    m.zoom = 1;
}
void BM_ReliefWholeFrameZoom1(benchmark::State& s) { Relief(s, false, 1); }
void BM_ReliefRegion100Zoom2(benchmark::State& s) { Relief(s, true, 2); }
BENCHMARK(BM_ReliefWholeFrameZoom1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReliefRegion100Zoom2)->Unit(benchmark::kMillisecond);

void SetUpProfile() {
    TMainForm& m = Program();
    m.profLen = 5000;
    m.profWidth = 1;
    m.profScaleUmPix = 0.1;   // a line of 500 µm at 0.1 µm per point
    for (int i = 0; i < 5000; ++i) m.prof[1][i] = float(1000 + 500 * std::sin(i / 300.0));
    ProfForm->FindEdges->Checked = true;
    ProfForm->BeadEdges->Checked = true;
    ProfForm->SetData();
}
void BM_ProfileRepaint5000(benchmark::State& state) {
    SetUpProfile();
    for (auto _ : state) ProfForm->FormPaint(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProfileRepaint5000)->Unit(benchmark::kMillisecond);
// The statistics and edge passes alone.
void BM_ProfileStat5000(benchmark::State& state) {
    SetUpProfile();
    for (auto _ : state) ProfForm->Stat();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProfileStat5000)->Unit(benchmark::kMillisecond);

}   // namespace
