// Region and spot-model work on plain frames. Aims: GaussFit on a 15 x 15 window holding a spot
// >= 10,000 fits/s on one core; single-particle map of a 512 x 512 frame <= 100 ms; summary-spot
// width of a 512 x 512 frame <= 200 ms; time course of a 100 x 100 region over 1,000 frames <= 50 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "fitting/GaussFit.h"
#include "fitting/SpotMaps.h"
#include "measures/Region.h"

namespace {

// Background of 100 counts plus a Gaussian of height 1000 at (cx, cy); a pixel exactly at the
// centre gets 1100, and one a sigma away gets lround(100 + 1000 * e^-0.5) = 707.
std::vector<WORD> Spot(int w, int h, double cx, double cy, double sigma) {
    std::vector<WORD> im(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            im[y * w + x] = static_cast<WORD>(
                std::lround(100 + 1000 * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2 * sigma * sigma))));
    return im;
}

void BM_GaussFit15(benchmark::State& state) {
    pxfit::FitSettings s;
    // FWHM = 2.355 sigma; dividing by nm per pixel gives sigma in pixels, for example 250 / (2.355
    // * 100) ≈ 1.06 px.
    const double sigma = s.fwhmNm / (2.355 * s.nmPerPixel);
    std::vector<std::vector<WORD>> wins;
    // Sixteen windows with centres moving from (7, 7.3) at k = 0 to (8.05, 6.55) at k = 15, so
    // successive fits see different sub-pixel positions.
    for (int k = 0; k < 16; ++k) wins.push_back(Spot(15, 15, 7 + 0.07 * k, 7.3 - 0.05 * k, sigma));
    std::size_t k = 0;
    for (auto _ : state) {
        float x = 0, y = 0, amp = 0;
        benchmark::DoNotOptimize(pxfit::GaussFit(15, 15, wins[k++ % wins.size()].data(), &x, &y, s, &amp));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GaussFit15)->Unit(benchmark::kMicrosecond);

void BM_ParticleMap512(benchmark::State& state) {
    // Sigma 1.06 px is 250 / (2.355 * 100), the same width figure as the arguments given to
    // SigmaPx below.
    const std::vector<WORD> src = Spot(512, 512, 200, 300, 1.06);
    std::vector<WORD> fr;
    std::vector<float> work(512 * 512);
    for (auto _ : state) {
        // ParticleMap receives a writable pointer, so the frame is refilled from src inside the
        // timed loop; every run then starts from the same input.
        fr = src;
        pxfit::ParticleMap(fr.data(), 512, 512, pxfit::SigmaPx(250, 100), work.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ParticleMap512)->Unit(benchmark::kMillisecond);

void BM_SummarySpotWidth512(benchmark::State& state) {
    const std::vector<WORD> fr = Spot(512, 512, 256, 256, 3);
    std::vector<float> work(512 * 512);
    for (auto _ : state) benchmark::DoNotOptimize(pxfit::CentredSpotFwhmNm(fr.data(), 512, 512, 100, work.data()));
}
BENCHMARK(BM_SummarySpotWidth512)->Unit(benchmark::kMillisecond);

void BM_TimeCourse100x100x1000(benchmark::State& state) {
    const int w = 512, h = 512, n = 1000;
    std::vector<std::vector<WORD>> frames(n, std::vector<WORD>(static_cast<std::size_t>(w) * h));
    for (int f = 0; f < n; ++f)
        for (std::size_t i = 0; i < frames[f].size(); ++i) frames[f][i] = static_cast<WORD>((i * 7 + f) & 1023);
    pxregion::TimeCourseSettings s;
    s.sizeX = w;
    s.sizeY = h;
    // The benchmark's name describes this as the 100 x 100 region of the aim.
    s.roi = {200, 200, 300, 300};
    std::vector<float> mean(n), rel(n);
    for (auto _ : state) {
        // The lambda returns frame f's pixels by reference, and mean and rel each receive one
        // value for each of the n frames.
        pxregion::RegionTimeCourse([&](int f) { return frames[f].data(); }, n, s, true, true, mean.data(), rel.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TimeCourse100x100x1000)->Unit(benchmark::kMillisecond);

}   // namespace
