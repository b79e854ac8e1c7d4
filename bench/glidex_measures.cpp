// The measure pass of the track-statistics program (Dlat, speed, S-test, mobility profile) over
// 100,000 synthetic tracks of 100 points on one core (aim: at most 0.5 s), and each measure alone
// over the same tracks for its share; and the MSD and Dlat of long tracks (10,000 points, the most a
// track keeps), whose all-lag MSD is quadratic in the window.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "measures/Measures.h"
#include "tracksynth/TrackSynth.h"

namespace {

constexpr int kTracks = 100000;
constexpr int kPoints = 100;

// The table as the reader leaves it: Brownian, directed and stopping tracks with one intensity step.
struct Table {
    Table() : spot(new glidex::SPOT[kTracks]) {
        std::mt19937 rng(17);
        glidex::synth::TrackSpec spec;
        spec.len = kPoints;
        spec.intensityBefore = 150;
        spec.intensityAfter = 80;
        spec.intensityNoise_SD = 10;
        std::vector<pxi::Track> pool;
        for (int i = 0; i < 1000; ++i) {
            spec.D_um2PerS = 0.01 + 0.001 * (i % 100);
            spec.speed_umPerS = i % 3 == 0 ? 1.5 : 0.0;
            spec.angle_rad = 0.01 * i;
            spec.stops = i % 5 == 0 ? std::vector<glidex::synth::Run>{{20, 15}} : std::vector<glidex::synth::Run>{};
            spec.stepPoint = 10 + i % 80;
            pool.push_back(glidex::synth::MakeTrack(spec, rng));
        }
        for (int k = 0; k < kTracks; ++k) glidex::synth::FillSpot(spot[k], pool[size_t(k) % pool.size()]);
    }
    std::unique_ptr<glidex::SPOT[]> spot;
    glidex::GlidexSettings s;
    float msd[glidex::kTimeTable] = {};
    float dl[glidex::kTimeTable] = {};
};

Table& Tracks() {
    static Table t;
    return t;
}

void BM_MeasurePass(benchmark::State& state) {
    Table& t = Tracks();
    for (auto _ : state)
        for (int k = 0; k < kTracks; ++k) glidex::MeasureTrack(t.spot[k], t.s, t.msd, t.dl, true);
    state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_MeasurePass)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Dlat(benchmark::State& state) {
    Table& t = Tracks();
    for (auto _ : state)
        for (int k = 0; k < kTracks; ++k)
            benchmark::DoNotOptimize(glidex::SpotMsdDlat_um2PerT(t.spot[k], t.msd, t.dl, t.s.MsdInterval(), t.s));
}
BENCHMARK(BM_Dlat)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DlatLongTracks(benchmark::State& state) {
    static std::vector<glidex::SPOT> spots = [] {
        std::vector<glidex::SPOT> v(10);
        std::mt19937 rng(5);
        glidex::synth::TrackSpec spec;
        spec.len = glidex::kMaxPoints;
        spec.D_um2PerS = 0.05;
        for (auto& spot : v) {
            glidex::synth::FillSpot(spot, glidex::synth::MakeTrack(spec, rng));
            for (int p = 0; p < spot.len; ++p) spot.Z[p] = spot.X[p] - spot.Y[p];   // a third coordinate
        }
        return v;
    }();
    Table& t = Tracks();
    glidex::GlidexSettings s = t.s;
    s.useZ = state.range(0) != 0;
    for (auto _ : state)
        for (const glidex::SPOT& spot : spots)
            benchmark::DoNotOptimize(glidex::SpotMsdDlat_um2PerT(spot, t.msd, t.dl, s.MsdInterval(), s));
    state.SetItemsProcessed(state.iterations() * std::int64_t(spots.size()));
}
BENCHMARK(BM_DlatLongTracks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Speed(benchmark::State& state) {
    Table& t = Tracks();
    for (auto _ : state)
        for (int k = 0; k < kTracks; ++k) benchmark::DoNotOptimize(glidex::MeanSpeed_umPerT(t.spot[k], t.s));
}
BENCHMARK(BM_Speed)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StepTest(benchmark::State& state) {
    Table& t = Tracks();
    for (auto _ : state)
        for (int k = 0; k < kTracks; ++k)
            benchmark::DoNotOptimize(glidex::SingleStepTest(t.spot[k].I, kPoints, t.s.filterLen));
}
BENCHMARK(BM_StepTest)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Mobility(benchmark::State& state) {
    Table& t = Tracks();
    for (auto _ : state)
        for (int k = 0; k < kTracks; ++k) glidex::MobilityProfile_um2PerS(t.spot[k], t.s.dTime);
}
BENCHMARK(BM_Mobility)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace
