// The track-statistics program's editing commands and running filters over 100,000 tracks of 100 points
// in the running program, each without its hub run (aim: 100 ms each, "Remove Dupicates" 200 ms).
// The tracks start spread over a field of 100 x 100 µm (10 per µm², so each has about 90 neighbours in
// the 3 x 3 cells the duplicate search visits) with intensities of 50 to 150 counts.
// Commands that shrink or rescale the tracks or clear flags get the table back between iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "GlidexBench.h"
#include "stats/Editing.h"

namespace {

constexpr int kTracks = 100000;
constexpr int kPoints = 100;

// Snapshot of the table: the per-point arrays hold each track's kPoints values one track after
// another, so track i, point j sits at i * kPoints + j (track 3, point 7 at 307); first, len and
// good hold one entry per track.
struct Saved {
    std::vector<float> I, X, Y;
    std::vector<int> first, len;
    std::vector<char> good;
};

// Builds the table on the first call only and returns the snapshot on later calls. Each synthetic
// track is moved by one random offset of 0 to 100 on both axes, and its intensities are set to a
// per-track level plus noise of ±10. The fixed seed 23 gives the same table on every run.
Saved& Table() {
    static Saved s;
    static bool filled = false;
    if (filled) return s;
    filled = true;
    TMainForm& f = glidexbench::StartGlidex();
    glidexbench::FillSyntheticTracks(f, kTracks, kPoints, 5);
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> field(0, 100), bright(50, 150), noise(-10, 10);
    for (int i = 0; i < kTracks; ++i) {
        SPOT& t = f.spot[i];
        const float dx = field(rng), dy = field(rng), in = bright(rng);
        for (int j = 0; j < t.len; ++j) {
            t.X[j] += dx;
            t.Y[j] += dy;
            t.I[j] = in + noise(rng);
        }
        // The track's intensity is the level without the noise.
        t.intens = in;
        // Start frames cycle through 0 to 4999.
        t.first = i % 5000;
    }
    // 100,000 x 100 = 10^7 floats per array.
    const std::size_t n = std::size_t(kTracks) * kPoints;
    s.I.resize(n);
    s.X.resize(n);
    s.Y.resize(n);
    for (int i = 0; i < kTracks; ++i) {
        const SPOT& t = f.spot[i];
        // Exactly kPoints values are copied per track, whatever its len.
        std::copy(t.I.get(), t.I.get() + kPoints, s.I.begin() + std::ptrdiff_t(i) * kPoints);
        std::copy(t.X.get(), t.X.get() + kPoints, s.X.begin() + std::ptrdiff_t(i) * kPoints);
        std::copy(t.Y.get(), t.Y.get() + kPoints, s.Y.begin() + std::ptrdiff_t(i) * kPoints);
        s.first.push_back(t.first);
        s.len.push_back(t.len);
        s.good.push_back(t.good);
    }
    return s;
}

// Writes the snapshot back in place into each track's existing arrays, kPoints values each, with
// first, len and good. No other track field is put back.
void RestoreTable() {
    Saved& s = Table();
    TMainForm& f = *MainForm;
    for (int i = 0; i < kTracks; ++i) {
        SPOT& t = f.spot[i];
        const std::ptrdiff_t at = std::ptrdiff_t(i) * kPoints;
        std::copy(s.I.begin() + at, s.I.begin() + at + kPoints, t.I.get());
        std::copy(s.X.begin() + at, s.X.begin() + at + kPoints, t.X.get());
        std::copy(s.Y.begin() + at, s.Y.begin() + at + kPoints, t.Y.get());
        t.first = s.first[std::size_t(i)];
        t.len = s.len[std::size_t(i)];
        t.good = s.good[std::size_t(i)];
    }
}

void Restore(benchmark::State& state) {
    // Pausing keeps the copy back out of the iteration's time.
    state.PauseTiming();
    RestoreTable();
    state.ResumeTiming();
}

TMainForm& F() {
    // Builds the table and starts the program, if not done yet, before any timing starts.
    Table();
    return *MainForm;
}

void BM_CorrectForDrift(benchmark::State& state) {
    TMainForm& f = F();
    // No restore here: each iteration works on the previous iteration's output.
    for (auto _ : state) glidex::CorrectForDrift(f.spot, f.objNum, f.driftX, f.driftY, f.count);
}
BENCHMARK(BM_CorrectForDrift)->Unit(benchmark::kMillisecond)->UseRealTime();

// With the new Dlat and speed of every track.
void BM_RemoveEnds(benchmark::State& state) {
    TMainForm& f = F();
    for (auto _ : state) {
        Restore(state);
        for (int i = 0; i < f.objNum; ++i) glidex::RemoveEnds(f.spot[i]);
        // The remeasure is inside the timed loop, so its time counts with the command's.
        f.RemeasureDlatAndVel();
    }
}
BENCHMARK(BM_RemoveEnds)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RemoveDuplicates(benchmark::State& state) {
    TMainForm& f = F();
    int removed = 0;
    for (auto _ : state) {
        Restore(state);
        removed = glidex::RemoveDuplicates(f.spot, f.objNum);
    }
    // The count comes from the last iteration only.
    state.counters["removed"] = removed;
}
BENCHMARK(BM_RemoveDuplicates)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RemoveLandings(benchmark::State& state) {
    TMainForm& f = F();
    for (auto _ : state) {
        Restore(state);
        glidex::RemoveLandings(f.spot, f.objNum, f.intThresh);
    }
}
BENCHMARK(BM_RemoveLandings)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RemoveStaticSpots(benchmark::State& state) {
    TMainForm& f = F();
    for (auto _ : state) {
        Restore(state);
        glidex::RemoveStaticSpots(f.spot, f.objNum, f.intThresh, f.minNumDataPoints);
    }
}
BENCHMARK(BM_RemoveStaticSpots)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShiftOneFrame(benchmark::State& state) {
    TMainForm& f = F();
    // Shifts pile up over the iterations; the table is restored once afterwards so later
    // benchmarks start from the snapshot.
    for (auto _ : state) glidex::ShiftOneFrame(f.spot, f.objNum);
    RestoreTable();
}
BENCHMARK(BM_ShiftOneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// With the new speed of every track.
void BM_RotateLeftToRight(benchmark::State& state) {
    TMainForm& f = F();
    for (auto _ : state) {
        Restore(state);
        glidex::RotateAllLeftToRight(f.spot, f.objNum, f.MeasureSettings());
    }
}
BENCHMARK(BM_RotateLeftToRight)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NormIntensity(benchmark::State& state) {
    TMainForm& f = F();
    for (auto _ : state) {
        Restore(state);
        glidex::NormIntensityAt(f.spot, f.objNum, 2500);
    }
}
BENCHMARK(BM_NormIntensity)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NormIntensByThresh(benchmark::State& state) {
    TMainForm& f = F();
    for (auto _ : state) {
        Restore(state);
        glidex::NormIntensityBy(f.spot, f.objNum, f.intThresh);
    }
}
BENCHMARK(BM_NormIntensByThresh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RunningAverage(benchmark::State& state) {
    TMainForm& f = F();
    // The window is the benchmark's argument (3, 5 or 7), and the smoothing is applied again to
    // its own output on each iteration.
    for (auto _ : state) f.RunningAverage(int(state.range(0)));
    RestoreTable();
}
BENCHMARK(BM_RunningAverage)->Arg(3)->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RunningMedian(benchmark::State& state) {
    TMainForm& f = F();
    // One scratch buffer of kMaxPoints is allocated outside the loop and reused for every track.
    std::vector<float> copy(glidex::kMaxPoints);
    for (auto _ : state)
        for (int i = 0; i < f.objNum; ++i) glidex::RunningMedian(f.spot[i], int(state.range(0)), copy.data());
    RestoreTable();
}
BENCHMARK(BM_RunningMedian)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace
