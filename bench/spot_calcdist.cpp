// The tracking window's pair of spot distributions as the detection pass computes them on every frame:
// CalcDist on the spot table (intensity and nearest-spot distance histograms, the intensity row of the
// frame, the notes and ticks) with the redraw of both graphs onto the 760 x 330 window. The pass runs at
// 200 frames/s or more, so this must stay a small part of 5 ms per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include "BenchSupport.h"
#include "spot.h"

namespace {

void StartProgram() {
    static bool started = false;
    if (started) return;
    started = true;
    bench::StartPixolan();
    MainForm->maxFrNum = 1000;
    MainForm->filename = "/data/bench_record.pxv";
    SpotForm->AllocBuf();
    SpotForm->FormResize(nullptr);
}

void BM_CalcDistWithRedraw(benchmark::State& state) {
    StartProgram();
    TSpotForm& s = *SpotForm;
    const int n = int(state.range(0));
    std::mt19937 rng(4);
    std::gamma_distribution<float> intens(4, 50), dist(3, 0.4f);
    for (int i = 0; i < n; ++i) {
        s.spot[i].greenInt = intens(rng) + 1;
        s.spot[i].dist = dist(rng) + 0.01f;
    }
    s.numOFspots = n;
    s.showDlat = false;
    int frame = 0;
    for (auto _ : state) {
        MainForm->frNum = frame++ % MainForm->maxFrNum;
        s.CalcDist(s.spot.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CalcDistWithRedraw)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}   // namespace
