// Two-colour playback with the LUT window open: a 1,000-frame 512 x 512 16-bit record and a red
// record of the same size played through the frame loop (PlayClick) offscreen, the red frame built
// and drawn over every green frame and the LUT window repainted with each (aim: at least 150
// frames/s); and the LUT window's paint alone at 65,536 levels (aim: at least 300 paints/s).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "LUTset.h"

namespace {

constexpr int kFrames = 1000, kW = 512, kH = 512;

std::string Write(const std::string& name, std::uint32_t seed) {
    pxvsynth::Options o;
    o.width = kW;
    o.height = kH;
    o.frames = kFrames;
    o.frameIntervalMs = 40.0;
    o.poissonNoise = false;
    o.seed = seed;
    return bench::WriteRecord(name, o);
}

// The program started offscreen with both records loaded and the LUT window active.
bool StartProgram() {
    static int state = 0;   // 0: not tried, 1: ready, -1: failed
    if (state) return state > 0;
    state = -1;
    bench::StartPixolan();
    MainForm->ClientWidth = 1000;
    MainForm->ClientHeight = 800;
    if (!bench::OpenInProgram(Write("bench_lut_green.pxv", 1), kFrames)) return false;
    const std::string red = Write("bench_lut_red.pxv", 2);
    if (red.empty()) return false;
    auto host = std::make_unique<TScriptedHost>();
    host->ExpectOpen(red);
    SetDialogHost(std::move(host));
    MainForm->LoadNewRedClick(nullptr);
    std::remove(red.c_str());
    if (!MainForm->UnloadRed->Enabled() || MainForm->maxRedNum != kFrames) return false;
    MainForm->LUTClick(nullptr);
    LUTform->FormActivate(nullptr);
    state = MainForm->activeLUT && MainForm->palSize == 65536 ? 1 : -1;
    return state > 0;
}

void BM_PlayTwoColourWithLut(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("records could not be made or loaded");
        return;
    }
    for (auto _ : state) MainForm->PlayClick(nullptr);
    state.SetItemsProcessed(state.iterations() * kFrames);   // frames/s
}
BENCHMARK(BM_PlayTwoColourWithLut)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same playback with the LUT window closed, for comparison.
void BM_PlayTwoColour(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("records could not be made or loaded");
        return;
    }
    MainForm->activeLUT = false;
    for (auto _ : state) MainForm->PlayClick(nullptr);
    MainForm->activeLUT = true;
    state.SetItemsProcessed(state.iterations() * kFrames);   // frames/s
}
BENCHMARK(BM_PlayTwoColour)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LutPaint65536(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("records could not be made or loaded");
        return;
    }
    if (!LUTform->mainLUT) LUTform->LUTtypeClick(nullptr);   // the green table: 65,536 levels
    for (auto _ : state) LUTform->FormPaint(nullptr);
    state.SetItemsProcessed(state.iterations());   // paints/s
}
BENCHMARK(BM_LutPaint65536)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}   // namespace
