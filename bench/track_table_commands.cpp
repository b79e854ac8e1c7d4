// The tracking window's table commands on large synthetic track tables: "Calculate Drift" over
// 10,000 tracks of 100 points in a 10,000-frame record (aim 0.2 s), the region cut of 10,000 tracks
// of 1,000 points (aim 0.5 s), and "Save Intens + X +Y Data" of the same tracks in both layouts
// (aim 3 s each; µm, and pixel coordinates).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "measures/Drift.h"
#include "writing/TrackText.h"

namespace {

struct Tr {
    bool good = true, closed = true;
    int first = 0, len = 0;
    float *spInt = nullptr, *cX = nullptr, *cY = nullptr, *redInt = nullptr;
};

// tracks of len points laid end to end in lanes of `frames` frames (each lane one set of arrays).
struct Tables {
    Tables(int tracks, int len, int frames) : frames(frames) {
        const int perLane = frames / len, lanes = (tracks + perLane - 1) / perLane;
        g.assign(std::size_t(lanes) * frames, 0);
        x = g;
        y = g;
        std::mt19937 rng(1);
        std::normal_distribution<float> step(0, 0.05f);
        for (int l = 0; l < lanes; ++l)
            for (int f = 0; f < frames; ++f) {
                const std::size_t i = std::size_t(l) * frames + f;
                g[i] = 100 + float(f % 17);
                x[i] = (f % len == 0 ? 5.0f + float(l % 20) : x[i - 1] + step(rng));
                y[i] = (f % len == 0 ? 5.0f + float(l % 13) : y[i - 1] + step(rng));
            }
        for (int k = 0; k < tracks; ++k) {
            const int l = k / perLane;
            Tr r;
            r.first = (k % perLane) * len;
            r.len = len;
            r.spInt = g.data() + std::size_t(l) * frames;
            r.cX = x.data() + std::size_t(l) * frames;
            r.cY = y.data() + std::size_t(l) * frames;
            t.push_back(r);
        }
        time.resize(std::size_t(frames));
        for (int f = 0; f < frames; ++f) time[f] = 0.03f * float(f);
    }
    int frames;
    std::vector<float> g, x, y, time;
    std::vector<Tr> t;
};

void BM_CalculateDrift(benchmark::State& st) {
    Tables tb(10000, 100, 10000);
    std::vector<float> cx(10000), cy(10000);
    for (auto _ : st) benchmark::DoNotOptimize(pxmeas::CalcDrift(tb.t.data(), 10000, 10000, cx.data(), cy.data()));
}
BENCHMARK(BM_CalculateDrift)->Unit(benchmark::kMillisecond);

void BM_RegionCut(benchmark::State& st) {
    Tables tb(10000, 1000, 10000);
    for (auto _ : st)
        benchmark::DoNotOptimize(pxmeas::CutToRegion(tb.t.data(), 10000, 10000, {6, 6, 20, 14}).pieces.size());
}
BENCHMARK(BM_RegionCut)->Unit(benchmark::kMillisecond);

void BM_SaveIntXY(benchmark::State& st) {
    Tables tb(10000, 1000, 10000);
    pxwrite::TrackTextOptions o;
    o.columns = st.range(0) != 0;
    o.pixels = st.range(1) != 0;
    o.xNmPix = 107;
    o.yNmPix = 107;
    o.includeTime = true;
    const std::string path = bench::TmpPath("bench_tracks.txt");
    for (auto _ : st) {
        pxwrite::TextOut out;
        if (!out.Open(path)) st.SkipWithError("cannot write");
        pxwrite::TrackedDataText(tb.t.data(), 10000, 10000, tb.time.data(), o, out);
        if (!out.Commit()) st.SkipWithError("write failed");
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveIntXY)
    ->ArgNames({"columns", "pixels"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}   // namespace
