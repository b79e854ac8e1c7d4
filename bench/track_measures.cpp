// Track measures over the whole track table (CalcDlatMSD): 10,000 tracks of 100 points (aim: at most
// 0.2 s) and 1,000 tracks of 4,999 points as Extended Tracking gives them (aim: at most 5 s); and the
// pair of spot distributions that the detection pass computes on every frame (aim: a small part of
// the 5 ms frame budget of 200 frames/s).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "PxgraphClass.h"
#include "measures/Distributions.h"
#include "measures/TrackMeasures.h"

namespace {

// The fields the measures read and write, as in the tracking window's record.
struct Track {
    bool closed = true, good = true;
    int first = 0, len = 0, x = 0, y = 0;
    float greenInt = 0, averRedInt = 0, Dlat = 0, MSD0 = 0, averVel = 0, dist = 0, distToEdge = 0;
    float *spInt = nullptr, *cX = nullptr, *cY = nullptr, *redInt = nullptr;
};

// Tracks over frames 0 .. len-1 of a record of len frames, positions from a pool of random walks.
struct Table {
    Table(int tracks, int len) : time(len), green(len, 120), red(len, 15), t(tracks) {
        for (int i = 0; i < len; ++i) time[i] = 0.03f * float(i);
        std::mt19937 rng(9);
        std::normal_distribution<float> step(0, 0.04f);
        for (int w = 0; w < kWalks; ++w) {
            auto& [x, y] = walks.emplace_back(std::vector<float>(len), std::vector<float>(len));
            for (int i = 1; i < len; ++i) {
                x[i] = x[i - 1] + step(rng);
                y[i] = y[i - 1] + step(rng);
            }
        }
        for (int k = 0; k < tracks; ++k) {
            t[k].len = len;
            t[k].spInt = green.data();
            t[k].redInt = red.data();
            t[k].cX = walks[k % kWalks].first.data();
            t[k].cY = walks[k % kWalks].second.data();
        }
    }
    static constexpr int kWalks = 64;
    std::vector<float> time, green, red;
    std::vector<std::pair<std::vector<float>, std::vector<float>>> walks;
    std::vector<Track> t;
};

void BM_CalcDlatMSD(benchmark::State& state) {
    const int tracks = int(state.range(0)), len = int(state.range(1));
    Table table(tracks, len);
    std::vector<float> msd(pxmeas::kLagTable), dlat(pxmeas::kLagTable), tm(pxmeas::kLagTable), avMSD(pxmeas::kLagTable),
        nMSD(pxmeas::kLagTable), msdSD(pxmeas::kLagTable);
    const pxmeas::LagTables tab{msd.data(), dlat.data(), tm.data(), avMSD.data(), nMSD.data(), msdSD.data()};
    std::vector<Track> summary(tracks);
    for (auto _ : state) {
        const pxmeas::MeasureRun r =
            pxmeas::MeasureTrackTable(table.t.data(), tracks, table.time.data(), len, {}, tab, summary.data(), tracks);
        benchmark::DoNotOptimize(r.lags);
        benchmark::ClobberMemory();
    }
    state.counters["tracks/s"] =
        benchmark::Counter(double(tracks) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CalcDlatMSD)->Args({10000, 100})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcDlatMSD)->Args({1000, 4999})->Unit(benchmark::kMillisecond)->Iterations(2);

// The spot pair of one detected frame (intensities and nearest distances), bins from the graphs' tick rule.
void BM_SpotDistributions(benchmark::State& state) {
    const int n = int(state.range(0));
    std::mt19937 rng(4);
    std::gamma_distribution<float> intens(4, 50), dist(3, 0.4f);
    std::vector<Track> spots(n);
    for (Track& s : spots) {
        s.greenInt = intens(rng);
        s.dist = dist(rng);
    }
    std::vector<float> lx(2000), ly(2000), rx(2000), ry(2000), row(100);
    pxmeas::BinSettings set;
    set.roundTick = &TPxgraph::RoundTickDist;
    for (auto _ : state) {
        const pxmeas::SpotDistRun r = pxmeas::SpotDistributions(
            spots.data(), n, false, set, {lx.data(), ly.data(), 2000}, {rx.data(), ry.data(), 2000}, row.data());
        benchmark::DoNotOptimize(r.averIntens);
    }
}
BENCHMARK(BM_SpotDistributions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}   // namespace
