// Filters, step finder and kinetic fits of the measurements window on 9,999 points.
// Aims: each commanded fit (bleaching in both builds, spots curve, FRAP over a recovery section of the
// whole record) at most 1 s on one core; the rise and drop search (fitLen 200, run on every rebuild)
// and each filter or the step finder at most 5 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "fitting/CurveFits.h"
#include "measures/CurveFilters.h"

namespace {

constexpr int kN = 9999;

struct Trace {
    std::vector<float> t, y, out, out2, out3;
    Trace() : t(kN), y(kN), out(kN), out2(kN), out3(kN) {
        std::mt19937 rng(7);
        std::normal_distribution<float> noise(0, 10);
        for (int i = 0; i < kN; ++i) {
            t[i] = 0.05f * i;
            y[i] = 300 + 700 * std::exp(-0.01f * t[i]) + noise(rng);
        }
    }
};

void BM_FitBleaching(benchmark::State& state) {
    Trace tr;
    const bool buildL = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pxfit::FitBleaching(tr.t.data(), tr.y.data(), kN, buildL, tr.out.data()));
}
BENCHMARK(BM_FitBleaching)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FitSpotsCurve(benchmark::State& state) {
    Trace tr;
    for (auto _ : state) benchmark::DoNotOptimize(pxfit::FitSpotsCurve(tr.t.data(), tr.y.data(), kN, tr.out.data()));
}
BENCHMARK(BM_FitSpotsCurve)->Unit(benchmark::kMillisecond);

void BM_FitFrap(benchmark::State& state) {
    Trace tr;
    // Minimum at the first point, rising to the last: the section is the whole record.
    for (int i = 0; i < kN; ++i) tr.y[i] = 500 + 300 * (1 - std::exp(-tr.t[i] / 100)) + 0.001f * i;
    std::vector<float> row1(kN);
    for (auto _ : state) {
        row1 = tr.y;
        benchmark::DoNotOptimize(pxfit::FitFrap(tr.t.data(), row1.data(), tr.out.data(), kN));
    }
}
BENCHMARK(BM_FitFrap)->Unit(benchmark::kMillisecond);

void BM_RiseAndDrop(benchmark::State& state) {
    Trace tr;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            pxfit::FitRiseAndDrop(tr.t.data(), tr.y.data(), kN, int(state.range(0)), 0.0501, tr.out.data()));
}
BENCHMARK(BM_RiseAndDrop)->Arg(200)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_Filters(benchmark::State& state) {
    Trace tr;
    const int which = int(state.range(0));
    for (auto _ : state) {
        tr.out = tr.y;
        switch (which) {
        case 7: pxcurve::MedianRow(tr.out.data(), tr.out2.data(), 7, kN); break;
        case 10: pxcurve::SmoothSpikes(tr.out.data(), kN, 10); break;
        case 1: pxcurve::LocalSpread(tr.y.data(), tr.out.data(), kN); break;
        default: pxcurve::FindSteps(tr.y.data(), tr.out.data(), tr.out2.data(), tr.out3.data(), kN); break;
        }
        benchmark::ClobberMemory();
    }
}
// 7: 7-point median of one row, 10: spike smoothing, 1: local spread, 0: step finder.
BENCHMARK(BM_Filters)->Arg(7)->Arg(10)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}   // namespace
