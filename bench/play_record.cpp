// Playback of a 1,000-frame 512 x 512 16-bit record through the main window's frame loop (PlayClick)
// offscreen, no filter and no analysis pass: every frame read through the pipeline and painted
// (aim: at least 300 frames/s).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchSupport.h"

namespace {

constexpr int kFrames = 1000, kW = 512, kH = 512;

std::string WriteRecord() {
    pxvsynth::Options o;
    o.width = kW;
    o.height = kH;
    o.frames = kFrames;
    o.frameIntervalMs = 40.0;
    o.poissonNoise = false;
    return bench::WriteRecord("bench_play_record.pxv", o);
}

// The program started offscreen with the record loaded; false when the record could not be made.
bool StartProgram() {
    static int state = 0;   // 0: not tried, 1: ready, -1: failed
    if (state) return state > 0;
    state = -1;
    bench::StartPixolan();
    MainForm->ClientWidth = 1000;
    MainForm->ClientHeight = 800;
    if (!bench::OpenInProgram(WriteRecord(), kFrames)) return false;
    state = 1;
    return true;
}

void BM_PlayRecord(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("record could not be made or opened");
        return;
    }
    for (auto _ : state) MainForm->PlayClick(nullptr);
    state.SetItemsProcessed(state.iterations() * kFrames);   // frames/s
}
BENCHMARK(BM_PlayRecord)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}   // namespace
