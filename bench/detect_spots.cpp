// Spot detection (scan, grouping, centres, distances) on 512 x 512 16-bit frames:
// a generated record with about 100 spots (aim: >= 400 frames/s on one core), and dense noisy
// fields near and at the 50,000-pixel limit. items_per_second is frames per second.
// Grouping alone over growing pixel counts shows it stays linear.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "detection/Filaments.h"
#include "detection/SpotDetect.h"
#include "synth/PxvSynth.h"

namespace {

// Width and height of every frame; Run and the detection calls also pass it as both upper scan
// bounds, so every frame built here must hold kSize * kSize pixels.
constexpr int kSize = 512;

const std::vector<std::vector<WORD>>& SparseFrames() {
    // Generated once, on the first call, through a function-local static, so building the 16
    // frames is never timed; Run cycles through them.
    static const auto frames = [] {
        pxvsynth::Options o;
        o.width = kSize;
        o.height = kSize;
        o.frames = 16;
        o.spots = 100;
        o.fwhmNm = 250;
        o.peakCounts = 1000;
        o.backgroundCounts = 100;
        std::vector<std::vector<WORD>> f;
        for (auto& fr : pxvsynth::Generate(o).frames) f.push_back(fr.pixels);
        return f;
    }();
    return frames;
}

// Spots every `spacing` pixels (jittered, FWHM 250 nm at 100 nm per pixel) with Gaussian noise.
std::vector<WORD> DenseField(int spacing, double peak, unsigned seed) {
    // Every pixel starts at a flat background of 100 counts before the spots are added.
    std::vector<double> v(static_cast<std::size_t>(kSize) * kSize, 100.0);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    // Holds 2σ² for σ ≈ 1.0616 px, which is 2.5 px FWHM (250 nm at 100 nm per pixel) divided by
    // 2.3548.
    const double s2 = 2 * 1.0616 * 1.0616;
    // Spot centres start at 2 and repeat every `spacing` pixels. With spacing 5 that is 102 per
    // row (2..507), about 10,400 spots. With spacing 7 it is 73 per row, about 5,300 spots.
    for (int cy = 2; cy < kSize; cy += spacing)
        for (int cx = 2; cx < kSize; cx += spacing) {
            const double sx = cx + jitter(rng), sy = cy + jitter(rng);
            // Each spot only adds to its 13 x 13 patch around the unjittered centre, clipped at
            // the frame edges.
            for (int y = std::max(0, cy - 6); y < std::min(kSize, cy + 7); ++y)
                for (int x = std::max(0, cx - 6); x < std::min(kSize, cx + 7); ++x)
                    v[y * kSize + x] += peak * std::exp(-((x - sx) * (x - sx) + (y - sy) * (y - sy)) / s2);
        }
    // Noise comes from the same generator after the jitter, so one seed fixes the whole frame.
    // Rounding and clamping keep each value within the WORD range.
    std::normal_distribution<double> noise(0, 8);
    std::vector<WORD> f(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        f[i] = static_cast<WORD>(std::clamp(std::round(v[i] + noise(rng)), 0.0, 65535.0));
    return f;
}

// Takes frames in turn on each iteration. The pixels and spots counters are averages per frame,
// and max(n, 1) keeps them finite if the loop never runs.
void Run(benchmark::State& state, const std::vector<std::vector<WORD>>& frames, const pxdet::DetectSettings& s) {
    pxdet::Detection d;
    std::vector<std::uint16_t> curMap(static_cast<std::size_t>(kSize) * kSize);
    std::size_t k = 0;
    long pixels = 0, spots = 0, n = 0;
    for (auto _ : state) {
        const auto& f = frames[k++ % frames.size()];
        benchmark::DoNotOptimize(
            pxdet::DetectGaussSpots(f.data(), kSize, kSize, 0, kSize, 0, kSize, s, d, f.data(), curMap.data()));
        pixels += static_cast<long>(d.pix.size());
        spots += static_cast<long>(d.spots.size());
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["pixels"] = static_cast<double>(pixels) / std::max(n, 1L);
    state.counters["spots"] = static_cast<double>(spots) / std::max(n, 1L);
}

void BM_Detect512_100Spots(benchmark::State& state) {
    pxdet::DetectSettings s;
    s.fwhmNm = 250;
    Run(state, SparseFrames(), s);
}
BENCHMARK(BM_Detect512_100Spots)->Unit(benchmark::kMillisecond);

// About 40,000 accepted pixels (Q threshold 4).
void BM_Detect512_NearPixelLimit(benchmark::State& state) {
    // Static, so both fields are built only once. Seeds 1 and 2 give two noise and jitter draws
    // that alternate between iterations.
    static const std::vector<std::vector<WORD>> frames{DenseField(5, 2000, 1), DenseField(5, 2000, 2)};
    pxdet::DetectSettings s;
    s.sensThr = 4;
    Run(state, frames, s);
}
BENCHMARK(BM_Detect512_NearPixelLimit)->Unit(benchmark::kMillisecond);

// The scan stops at 50,000 pixels.
void BM_Detect512_AtPixelLimit(benchmark::State& state) {
    // Uses default settings, so the pixel cap is what limits the scan.
    static const std::vector<std::vector<WORD>> frames{DenseField(7, 2000, 1), DenseField(7, 2000, 2)};
    Run(state, frames, pxdet::DetectSettings{});
}
BENCHMARK(BM_Detect512_AtPixelLimit)->Unit(benchmark::kMillisecond);

// The filament variant on the generated frames (19 x 19 windows, response map into a copy).
void BM_Filaments512_100Spots(benchmark::State& state) {
    pxdet::DetectSettings s;
    s.fwhmNm = 250;
    pxdet::ActinMasks masks;
    pxdet::FillActinMasks(s.fwhmNm, s.nmPerPixel, masks);
    pxdet::Detection d;
    std::vector<WORD> shown(static_cast<std::size_t>(kSize) * kSize);
    std::size_t k = 0;
    for (auto _ : state) {
        // SparseFrames returns the same static vector on each call, so calling it inside the loop
        // rebuilds nothing.
        const auto& f = SparseFrames()[k++ % SparseFrames().size()];
        benchmark::DoNotOptimize(pxdet::DetectFilaments(f.data(), kSize, kSize, 0, kSize, 0, kSize, s, masks,
                                                        shown.data(), d, shown.data()));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Filaments512_100Spots)->Unit(benchmark::kMillisecond);

// Grouping alone over the first n pixels of the frame at the limit.
void BM_Grouping(benchmark::State& state) {
    // The pixel list from one default detection of the seed-1 field, captured once. Each range
    // below takes a prefix of it.
    static const auto pix = [] {
        const auto f = DenseField(7, 2000, 1);
        pxdet::Detection d;
        pxdet::DetectGaussSpots(f.data(), kSize, kSize, 0, kSize, 0, kSize, pxdet::DetectSettings{}, d);
        return d.pix;
    }();
    const auto n = static_cast<std::size_t>(state.range(0));
    // n is capped at the captured count, so a range larger than the list reuses the whole list.
    std::vector<pxdet::DetectedPixel> p(pix.begin(), pix.begin() + static_cast<long>(std::min(n, pix.size())));
    pxdet::Detection::Scratch sc;
    for (auto _ : state) benchmark::DoNotOptimize(pxdet::Grouping(p, pxdet::kMaxGroups, sc));
    // Reports the real prefix length, so the oN fit uses the pixels actually grouped.
    state.SetComplexityN(static_cast<long>(p.size()));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(p.size()));
}
// Range with multiplier 2 runs 6,250, 8,192, 16,384, 32,768 and 50,000 pixels.
BENCHMARK(BM_Grouping)
    ->RangeMultiplier(2)
    ->Range(6250, 50000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}   // namespace
