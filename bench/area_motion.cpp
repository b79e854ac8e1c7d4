// Motion measures of the measurements window: CalcDlat's MSD and Dlat over the longest section the
// tracking window measures (4,999 points; aim: at most 5 ms on one core, once per track).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "measures/Motion.h"

namespace {

void BM_MsdAndDlat(benchmark::State& state) {
    const int n = int(state.range(0));
    std::mt19937 rng(3);
    std::normal_distribution<float> step(0, 0.05f);   // µm
    std::vector<float> x(n), y(n), msd(n + 1), dlat(n + 1);
    for (int i = 1; i < n; ++i) {
        x[i] = x[i - 1] + step(rng);
        y[i] = y[i - 1] + step(rng);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(MsdAndDlat(x.data(), y.data(), msd.data(), dlat.data(), 0.03f, n));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t(n) * (n - 1) / 2));   // displacement terms
}
BENCHMARK(BM_MsdAndDlat)->Arg(4999)->Arg(1000)->Arg(100)->Unit(benchmark::kMillisecond);

}   // namespace
