// Pairs of tracks at 100,000 tracks of 100 points over a 500 × 500 µm field and 10,000 frames, 1,000
// of them partners of another track (0.05 µm apart, same frames). Aims: "Find Dual Tracks" 2 s, the
// neighbour-distance view 50 ms, "Fit Tracks Together" 1 s. The pair search and the fit are timed
// without the hub run that follows them (the hub has its own benchmark).
#include <benchmark/benchmark.h>

#include "GlidexBench.h"
#include "stats/Duals.h"

namespace {

constexpr int kTracks = 100000;
constexpr int kPoints = 100;
constexpr int kPairs = 1000;

// Brownian tracks (D about 0.1 µm²/s at 30 ms), uniform starts; every 100th track follows the one
// before it.
void FillTable(TMainForm& f) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> field(0, 500);
    std::uniform_int_distribution<int> start(0, 10000 - kPoints);
    std::normal_distribution<float> step(0, 0.08f), offset(0, 0.02f);
    std::uniform_real_distribution<float> bright(50, 300);
    for (int i = 0; i < kTracks; ++i) {
        SPOT& t = f.spot[i];
        t.AllocatePoints(kPoints);
        t.len = kPoints;
        t.good = t.selected = true;
        const bool partner = i % (kTracks / kPairs) == kTracks / kPairs - 1;
        const SPOT& lead = f.spot[i - 1];
        t.first = partner ? lead.first : start(rng);
        float x = field(rng), y = field(rng);
        for (int p = 0; p < kPoints; ++p) {
            if (partner) {
                t.X[p] = lead.X[p] + 0.05f + offset(rng);
                t.Y[p] = lead.Y[p] + offset(rng);
            } else {
                x += step(rng);
                y += step(rng);
                t.X[p] = x;
                t.Y[p] = y;
            }
            t.I[p] = bright(rng);
            t.iRed[p] = -1000;
        }
    }
    f.objNum = kTracks;
}

TMainForm& Program() {
    static bool filled = false;
    TMainForm& f = glidexbench::StartGlidex();
    if (!filled) {
        filled = true;
        FillTable(f);
    }
    return f;
}

void BM_FindDualTracks(benchmark::State& state) {
    TMainForm& f = Program();
    int pairs = 0;
    for (auto _ : state) pairs = glidex::FindDualTracks(f.spot, f.objNum, f.distLimit, f.minNumDataPoints);
    state.counters["pairs"] = pairs;
    for (int i = 0; i < f.objNum; ++i) f.spot[i].good = true;
}
BENCHMARK(BM_FindDualTracks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NeighbourDistanceView(benchmark::State& state) {
    TMainForm& f = Program();
    for (auto _ : state) f.DistanceToNeighbDist(f.spot, f.RightGraph);
    state.counters["selected"] = f.objNum;
}
BENCHMARK(BM_NeighbourDistanceView)->Unit(benchmark::kMillisecond)->UseRealTime();

// Its two steps: the mean positions and the nearest-neighbour search.
void BM_MeanPositions(benchmark::State& state) {
    TMainForm& f = Program();
    std::vector<float> x(std::size_t(f.objNum)), y(std::size_t(f.objNum));
    for (auto _ : state) glidex::MeanPositions(f.spot, f.objNum, x.data(), y.data());
}
BENCHMARK(BM_MeanPositions)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NearestNeighbours(benchmark::State& state) {
    TMainForm& f = Program();
    std::vector<float> x(std::size_t(f.objNum)), y(std::size_t(f.objNum)), d(std::size_t(f.objNum));
    glidex::MeanPositions(f.spot, f.objNum, x.data(), y.data());
    for (auto _ : state) glidex::NearestNeighbourDistances(f.spot, f.objNum, x.data(), y.data(), d.data());
}
BENCHMARK(BM_NearestNeighbours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FitTracksTogether(benchmark::State& state) {
    TMainForm& f = Program();
    for (auto _ : state) glidex::FitTracksTogether(f.spot, f.objNum);
}
BENCHMARK(BM_FitTracksTogether)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace
