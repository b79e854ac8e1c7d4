// Gaussian fit of one spot in its 13 x 13 window at fitStep 0.1 (about 10,000 exponentials).
// items_per_second is fits per second; "frames/s at 100 tracks" is that over 100
// (aim of the tracking pass: >= 100 frames/s at 100 tracks).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "fitting/GaussFit.h"
#include "synth/PxvSynth.h"

namespace {

void BM_FitSpotInFrame(benchmark::State& state) {
    pxvsynth::Options o;
    o.width = 512;
    o.height = 512;
    o.frames = 1;
    o.spots = 100;
    o.fwhmNm = 250;
    const auto rec = pxvsynth::Generate(o);
    const auto& frame = rec.frames[0].pixels;
    std::vector<std::pair<int, int>> at;
    for (const auto& t : rec.truth)
        at.emplace_back(static_cast<int>(std::lround(t.xPx)), static_cast<int>(std::lround(t.yPx)));
    pxfit::FitSettings s;
    s.fitStep = static_cast<double>(state.range(0)) / 1000;
    std::size_t k = 0;
    long fitted = 0;
    for (auto _ : state) {
        const auto [x, y] = at[k++ % at.size()];
        const auto r = pxfit::FitSpotInFrame(frame.data(), 512, 512, x, y, s);
        fitted += r.fitted();
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/s at 100 tracks"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 100, benchmark::Counter::kIsRate);
    state.counters["fitted"] = static_cast<double>(fitted) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FitSpotInFrame)->Arg(100)->Arg(10)->Unit(benchmark::kMicrosecond);

}   // namespace
