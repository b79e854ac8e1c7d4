// The single-fluorophore detection window's drop and rise pass over a 1,000-frame 512 x 512 16-bit
// record: DetectPixs' work on plain data on one core (box sums and evaluation; aim: at least 200
// frames/s), the whole "Detect" through the frame loop offscreen with the frame pipeline and painting,
// and opening the window (AllocBuf; aim: at most 50 ms) with the peak memory after "Detect".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "detect.h"
#include "sfda/DropRise.h"

namespace {

constexpr int kFrames = 1000, kW = 512, kH = 512;

pxvsynth::Options RecordOptions(int frames) {
    pxvsynth::Options o;
    o.width = kW;
    o.height = kH;
    o.frames = frames;
    o.spots = 200;
    o.frameIntervalMs = 40.0;
    o.diffusionUm2PerS = 0.0;
    o.bleachFrame = frames / 2;
    return o;
}

void BM_DetectPixsPlain(benchmark::State& state) {
    // 40 distinct frames played as frames 0 .. 999.
    const pxvsynth::SynthRecord rec = pxvsynth::Generate(RecordOptions(40));
    const std::size_t n = std::size_t(kW) * kH;
    std::vector<std::int32_t> ring(pxsfda::kRingSlots * n), maps(4 * n);
    pxsfda::Ring r;
    r.buf = ring.data();
    r.sizeX = kW;
    r.sizeY = kH;
    const pxsfda::Maps m{maps.data(), maps.data() + n, maps.data() + 2 * n, maps.data() + 3 * n};
    const pxsfda::PassSettings s{10, 2, 0};
    for (auto _ : state) {
        std::fill(maps.begin(), maps.end(), 0);
        r.current = 0;
        pxsfda::ClearRingBorder(r, s.span);
        for (int f = 0; f < kFrames; ++f) pxsfda::DetectFrame(r, m, rec.frames[f % 40].pixels.data(), f, s);
        pxsfda::Normalise(m, n, 25);
        benchmark::DoNotOptimize(maps.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);   // frames/s
}
BENCHMARK(BM_DetectPixsPlain)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The box sums alone (the part of a frame's work that is not the evaluation).
void BM_BoxSumsPlain(benchmark::State& state) {
    const pxvsynth::SynthRecord rec = pxvsynth::Generate(RecordOptions(40));
    std::vector<std::int32_t> slot(std::size_t(kW) * kH);
    int f = 0;
    for (auto _ : state) {
        pxsfda::BoxSums(rec.frames[f++ % 40].pixels.data(), kW, kH, 2, slot.data());
        benchmark::DoNotOptimize(slot.data());
    }
    state.SetItemsProcessed(state.iterations());   // frames/s
}
BENCHMARK(BM_BoxSumsPlain)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The program started offscreen with the record loaded; false when it could not be made.
bool StartProgram() {
    static int state = 0;   // 0: not tried, 1: ready, -1: failed
    if (state) return state > 0;
    state = -1;
    bench::StartPixolan(true);
    MainForm->ClientWidth = 1000;
    MainForm->ClientHeight = 800;
    if (!bench::OpenInProgram(bench::WriteRecord("bench_sfda_detect.pxv", RecordOptions(kFrames)), kFrames))
        return false;
    state = 1;
    return true;
}

void BM_OpenWindow(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("record could not be made or opened");
        return;
    }
    for (auto _ : state) {
        MainForm->DetectingClick(nullptr);
        state.PauseTiming();
        DetectForm->Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_DetectThroughFrameLoop(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("record could not be made or opened");
        return;
    }
    MainForm->DetectingClick(nullptr);
    for (auto _ : state) DetectForm->StartTrClick(nullptr);
    state.SetItemsProcessed(state.iterations() * kFrames);   // frames/s
    state.counters["peakMB"] = bench::PeakMb();
}
BENCHMARK(BM_DetectThroughFrameLoop)->Unit(benchmark::kMillisecond)->Iterations(2);

}   // namespace
