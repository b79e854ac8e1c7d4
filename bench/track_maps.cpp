// The tracking window's maps and mobility by region on synthetic random walks in a 512 x 512 frame of
// 0.1 µm pixels. Aims: each map over 10,000 tracks x 1,000 points at R 0 within 0.3 s on one core;
// "Calc. Mobility in Quadrats" over 10,000 tracks x 100 points within 1 s with 2 µm and 0.1 µm quadrats.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "measures/Quadrats.h"
#include "measures/TrackMaps.h"

namespace {

constexpr int kSide = 512;

// Builds count random walks of len points each in flat x, y and in arrays, track k at offset k *
// len, every point at intensity 200; tracks point into this object's own vectors, so a copy of
// Walks would still point into the original's arrays.
struct Walks {
    std::vector<float> x, y, in, time;
    std::vector<pxmeas::MapTrack> tracks;
    Walks(int count, int len) : x(std::size_t(count) * len), y(x.size()), in(x.size(), 200.0f), time(std::size_t(len)) {
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> start(1, 50);
        // Per-axis step spread is sqrt(2 * 0.1 * 0.01) ≈ 0.045 per point, and time advances 0.01 s
        // per point.
        std::normal_distribution<double> step(0, std::sqrt(2 * 0.1 * 0.01));   // D 0.1 µm²/s, 10 ms
        for (int i = 0; i < len; ++i) time[std::size_t(i)] = 0.01f * float(i);
        for (int k = 0; k < count; ++k) {
            double px = start(rng), py = start(rng);
            const std::size_t o = std::size_t(k) * len;
            for (int i = 0; i < len; ++i) {
                x[o + i] = float(px);
                y[o + i] = float(py);
                px += step(rng);
                py += step(rng);
            }
            // cX, cY and spInt of track k point at its slice, so track 3 of the long set starts at
            // element 3,000.
            tracks.push_back({0, len, x.data() + o, y.data() + o, in.data() + o});
        }
    }
    pxmeas::MapFrame Frame() const { return {kSide, kSide, 10.0, time.data(), int(time.size())}; }
};

// Each set is built once, on the first call before any timed loop, and shared by every benchmark
// after; the long set holds 10 million points in three float arrays.
const Walks& Long() {
    static const Walks w(10000, 1000);
    return w;
}
const Walks& Short() {
    static const Walks w(10000, 100);
    return w;
}

// Two float planes and one 16-bit image, each of 512 x 512 = 262,144 values, reused by every
// iteration.
struct Buffers {
    std::vector<float> a = std::vector<float>(kSide * kSide), b = std::vector<float>(kSide * kSide);
    std::vector<std::uint16_t> out = std::vector<std::uint16_t>(kSide * kSide);
};

void BM_MobilityMap(benchmark::State& st) {
    // The second argument picks the set (1000 selects the long walks, anything else the short
    // ones) and the first is passed as R, so {0, 1000} is the aim case of R 0 over 1,000 points.
    const Walks& w = st.range(1) == 1000 ? Long() : Short();
    Buffers m;
    for (auto _ : st)
        benchmark::DoNotOptimize(
            pxmeas::MobilityMap(w.tracks, w.Frame(), {int(st.range(0)), 3}, m.a.data(), m.b.data()));
}
BENCHMARK(BM_MobilityMap)->Args({0, 1000})->Args({25, 100})->Unit(benchmark::kMillisecond);

void BM_VelocityMap(benchmark::State& st) {
    const Walks& w = st.range(1) == 1000 ? Long() : Short();
    Buffers m;
    for (auto _ : st)
        pxmeas::VelocityMap(w.tracks, w.Frame(), {int(st.range(0)), 3}, 1, m.a.data(), m.b.data(), m.out.data());
}
BENCHMARK(BM_VelocityMap)->Args({0, 1000})->Args({25, 100})->Unit(benchmark::kMillisecond);

void BM_DensityMap(benchmark::State& st) {
    const Walks& w = st.range(1) == 1000 ? Long() : Short();
    Buffers m;
    for (auto _ : st) pxmeas::DensityMap(w.tracks, w.Frame(), int(st.range(0)), m.a.data(), m.b.data(), m.out.data());
}
BENCHMARK(BM_DensityMap)->Args({0, 1000})->Args({25, 100})->Unit(benchmark::kMillisecond);

void BM_SpotMap(benchmark::State& st) {
    const Walks& w = Long();
    Buffers m;
    for (auto _ : st)
        pxmeas::SpotMapImage(w.tracks, w.Frame(), 250.0 / (100 * 2.4), m.a.data(), m.b.data(), m.out.data());
}
BENCHMARK(BM_SpotMap)->Unit(benchmark::kMillisecond);

// The same points with intensities that change from point to point (log-normal around 200 counts).
void BM_SpotMapVariedIntensity(benchmark::State& st) {
    const Walks& w = Long();
    // Drawn once, with median 200 counts and log spread 0.5, and kept for later runs.
    static const std::vector<float> in = [&] {
        std::mt19937 rng(2);
        std::lognormal_distribution<double> d(std::log(200.0), 0.5);
        std::vector<float> v(w.in.size());
        for (float& x : v) x = float(d(rng));
        return v;
    }();
    std::vector<pxmeas::MapTrack> tracks = w.tracks;
    // cX minus the start of x gives the track's offset (k * len), so each copied track reads its
    // intensities at the same place in the new array.
    for (std::size_t k = 0; k < tracks.size(); ++k) tracks[k].spInt = in.data() + (tracks[k].cX - w.x.data());
    Buffers m;
    for (auto _ : st)
        pxmeas::SpotMapImage(tracks, w.Frame(), 250.0 / (100 * 2.4), m.a.data(), m.b.data(), m.out.data());
}
BENCHMARK(BM_SpotMapVariedIntensity)->Unit(benchmark::kMillisecond);

void BM_TrackMap(benchmark::State& st) {
    Buffers m;
    // The float plane is all zeros here, so only the conversion of 262,144 values is timed.
    for (auto _ : st) pxmeas::TrackMapImage(m.b.data(), kSide * kSide, m.out.data());
}
BENCHMARK(BM_TrackMap)->Unit(benchmark::kMillisecond);

void BM_Quadrats(benchmark::State& st) {
    const Walks& w = Short();
    // The argument is tenths of a unit: 20 gives 2.0 µm quadrats and 1 gives 0.1 µm, one pixel
    // each at 0.1 µm pixels.
    const double q = st.range(0) / 10.0;
    const pxmeas::QuadratGrid g = pxmeas::MakeQuadratGrid(kSide, kSide, 0.1, q);
    std::vector<float> msd(5000), dl(5000), av(5000), n(5000), fit(5000), tm(5000);
    // Lag times come from the 100 shared time points once, outside the timed loop.
    pxmeas::MeanIntervalLagTimes(w.time.data(), int(w.time.size()), tm.data());
    pxmeas::QuadratSettings set;
    set.minPieces = 20;
    set.sizeX = set.sizeY = kSide;
    set.tm_s = tm.data();
    std::vector<std::uint16_t> img(kSide * kSide);
    for (auto _ : st) {
        const pxmeas::QuadratResult r =
            pxmeas::QuadratMobility(w.tracks, g, set, {msd.data(), dl.data(), av.data(), n.data(), fit.data()});
        pxmeas::QuadratImage(r, kSide, kSide, img.data());
        benchmark::DoNotOptimize(img.data());
    }
}
BENCHMARK(BM_Quadrats)->Arg(20)->Arg(1)->Unit(benchmark::kMillisecond);

}   // namespace
