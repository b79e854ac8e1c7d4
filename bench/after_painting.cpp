// Numerical work of the frame loop right after the window was painted, against the same work with
// no painting in between: the "Smoothing" filter of the pipeline and the tracking step of the
// tracking pass, on a 200-frame 512 x 512 16-bit record with 100 moving spots, in the started
// program offscreen. Argument 1: before each step the frame is read and painted as the frame loop
// does it (pipeline, status bar, window, pending messages); argument 0: the same
// reading, then the processor's vector state as plain code leaves it. Only the steps are timed
// (aim: painted within 1.2x of unpainted). BM_TrackingPass and BM_FrameLoop time the whole pass and
// the whole loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "filtering/Filters.h"
#include "spot.h"

namespace {

constexpr int kFrames = 200, kW = 512, kH = 512, kSpots = 100;

// The program with the record loaded, "Smoothing" on and the tracking window open.
bool StartProgram() {
    static int state = 0;   // 0: not tried, 1: ready, -1: failed
    if (state) return state > 0;
    state = -1;
    bench::StartPixolan(true);
    MainForm->ClientWidth = 1000;
    MainForm->ClientHeight = 800;
    MainForm->Show();   // painted on the screen (offscreen), as the user sees it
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
    if (!bench::OpenInProgram(bench::WriteRecord("bench_after_painting.pxv", o), kFrames)) return false;
    MainForm->Smoothing->Checked = true;
    MainForm->curFWHMnm = 250;
    MainForm->SpotingClick(nullptr);
    if (!MainForm->spotOpen) return false;
    SpotForm->clustThr = 100000;
    state = 1;
    return true;
}

// What plain (non-AVX) code leaves behind: the upper halves of the vector registers not in use.
void PlainVectorState() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx")) asm volatile("vzeroupper" ::: "memory");
#endif
}

// Reads frame f into the processed frame, and paints it when `paint`. Not timed; the steps are timed
// by hand (steady clock), as the benchmark's own pause and resume can clear the vector state.
void ReadFrame(int f, bool paint) {
    MainForm->frNum = f;
    MainForm->ReadFrame();
    if (paint) {   // as the frame loop paints between two frames
        MainForm->StBar->Update();
        MainForm->FormPaint(nullptr);
    } else {
        PlainVectorState();
    }
}

// Runs step() after reading (and painting) every frame; the iteration time is the steps' time alone.
template <class Step>
void TimeSteps(benchmark::State& state, bool paint, Step step) {
    double seconds = 0;
    for (int f = 0; f < kFrames; ++f) {
        ReadFrame(f, paint);
        const auto t0 = std::chrono::steady_clock::now();
        step();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.SetIterationTime(seconds);
}

void BM_SmoothingAfter(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("record could not be made or opened");
        return;
    }
    const bool paint = state.range(0) != 0;
    std::vector<WORD> out(static_cast<std::size_t>(kW) * kH);
    for (auto _ : state)
        TimeSteps(state, paint, [&] {
            pxfilt::SmoothFilter(MainForm->greenOutBuf.get(), out.data(), kW, kH);
            benchmark::DoNotOptimize(out.data());
        });
    state.SetItemsProcessed(state.iterations() * kFrames);   // frames/s
}
BENCHMARK(BM_SmoothingAfter)
    ->ArgName("painted")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_TrackingStepAfter(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("record could not be made or opened");
        return;
    }
    const bool paint = state.range(0) != 0;
    MainForm->Smoothing->Checked = false;
    for (auto _ : state) {
        SpotForm->DetectClick(nullptr);
        pxlink::BeginTracking(SpotForm->passState, SpotForm->TrackTableView(), SpotForm->TrackingSettingsNow());
        MainForm->trackSpots = true;
        TimeSteps(state, paint, [] { SpotForm->TrackDetectedSpots(); });
        MainForm->trackSpots = false;
    }
    MainForm->Smoothing->Checked = true;
    state.SetItemsProcessed(state.iterations() * kFrames);   // frames/s
}
BENCHMARK(BM_TrackingStepAfter)
    ->ArgName("painted")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

// The tracking pass through the frame loop (detection before it not timed).
void BM_TrackingPass(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("record could not be made or opened");
        return;
    }
    MainForm->Smoothing->Checked = false;
    for (auto _ : state) {
        state.PauseTiming();
        SpotForm->DetectClick(nullptr);
        state.ResumeTiming();
        SpotForm->TrackingClick(nullptr);
    }
    MainForm->Smoothing->Checked = true;
    state.counters["tracks"] = SpotForm->numOfClosed;
    state.SetItemsProcessed(state.iterations() * kFrames);   // frames/s
}
BENCHMARK(BM_TrackingPass)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The frame loop itself, "Smoothing" off and on: read, filter, paint every frame.
void BM_FrameLoop(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("record could not be made or opened");
        return;
    }
    MainForm->Smoothing->Checked = state.range(0) != 0;
    for (auto _ : state) MainForm->PlayClick(nullptr);
    MainForm->Smoothing->Checked = true;
    state.SetItemsProcessed(state.iterations() * kFrames);   // frames/s
}
BENCHMARK(BM_FrameLoop)->ArgName("smoothing")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}   // namespace
