// PXI codec: 10,000 tracks x 1,000 points (2022 layout, 160 MB) written and read through the page cache.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PxiFile.h"

namespace {

constexpr int kTracks = 10'000;
constexpr int kPoints = 1'000;
// Every file benchmark writes and reads this one path, each overwriting it.
const std::string kPath = "/tmp/bench_pxi_codec.pxi";

// Builds the tracks lazily, once per process per slot, and caches them. sets[1] holds L2016 and
// sets[0] every other layout. The returned reference stays valid because the vectors are static.
const std::vector<pxi::Track>& Tracks(pxi::Layout layout) {
    static std::vector<pxi::Track> sets[2];
    std::vector<pxi::Track>& tracks = sets[layout == pxi::Layout::L2016];
    if (!tracks.empty()) return tracks;
    tracks.resize(kTracks);
    for (int k = 0; k < kTracks; ++k) {
        pxi::Track& t = tracks[k];
        t.layout = layout;
        t.len = kPoints;
        // Start frames cycle from 0 to 99. For example, k = 105 gives first = 5 and time[0] = 0.03
        // * 5 = 0.15.
        t.first = k % 100;
        t.frameInterval = 0.0301f;
        t.startX = static_cast<float>(k % 512);
        // startY is k / 512, so the 10,000 tracks span rows 0 to 19 (9999 / 512 = 19).
        t.startY = static_cast<float>(k / 512);
        t.intensity.resize(kPoints);
        t.x.resize(kPoints);
        t.y.resize(kPoints);
        // Only the L2022 tracks get a time column. L2016 tracks leave it empty.
        if (layout == pxi::Layout::L2022) t.time.resize(kPoints);
        for (int p = 0; p < kPoints; ++p) {
            if (layout == pxi::Layout::L2022) t.time[p] = 0.03f * static_cast<float>(t.first + p);
            t.intensity[p] = 100.0f + static_cast<float>((k * 7 + p * 13) % 50);
            t.x[p] = 0.1f * static_cast<float>(k % 512) + 0.001f * static_cast<float>(p);
            t.y[p] = 0.1f * static_cast<float>(k / 512) - 0.001f * static_cast<float>(p);
        }
    }
    return tracks;
}

// Counts only the records, as RecordBytes sizes them for kPoints points. This total feeds every
// bytes-per-second figure below.
std::int64_t FileBytes(pxi::Layout layout) {
    return kTracks * static_cast<std::int64_t>(pxi::RecordBytes(layout, kPoints));
}

void BM_WriteFile(benchmark::State& state) {
    // The Arg values 2022 and 2016 are cast straight to pxi::Layout.
    const auto layout = static_cast<pxi::Layout>(state.range(0));
    const auto& tracks = Tracks(layout);
    for (auto _ : state) {
        if (pxi::WriteFile(kPath, tracks) != pxi::Status::Ok) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * FileBytes(layout));
}
BENCHMARK(BM_WriteFile)->Arg(2022)->Arg(2016)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadFile(benchmark::State& state) {
    const auto layout = static_cast<pxi::Layout>(state.range(0));
    // Written once before timing, in the layout of this Arg, so each Arg reads back its own
    // layout.
    if (pxi::WriteFile(kPath, Tracks(layout)) != pxi::Status::Ok) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state) {
        // Each iteration builds a full new result, so the time includes allocating all 10,000
        // tracks.
        pxi::ReadResult r = pxi::ReadFile(kPath);
        if (r.report.status != pxi::Status::Ok || r.tracks.size() != kTracks) state.SkipWithError("short read");
        benchmark::DoNotOptimize(r.tracks.back().y.data());
    }
    state.SetBytesProcessed(state.iterations() * FileBytes(layout));
}
BENCHMARK(BM_ReadFile)->Arg(2022)->Arg(2016)->Unit(benchmark::kMillisecond)->UseRealTime();

// Record by record into one reused track, as a program filling its own table does.
void BM_ReadStream(benchmark::State& state) {
    if (pxi::WriteFile(kPath, Tracks(pxi::Layout::L2022)) != pxi::Status::Ok) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state) {
        std::FILE* f = std::fopen(kPath.c_str(), "rb");
        // Reads from the already open stream. The loop counts records until Next returns false.
        pxi::Reader reader(f);
        // One track is reused for every record, unlike ReadFile, which keeps all of them.
        pxi::Track t;
        std::size_t n = 0;
        while (reader.Next(t)) ++n;
        std::fclose(f);
        if (n != kTracks) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(state.iterations() * FileBytes(pxi::Layout::L2022));
}
BENCHMARK(BM_ReadStream)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeBytes(benchmark::State& state) {
    const auto& tracks = Tracks(pxi::Layout::L2022);
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        // clear keeps the vector's capacity, so later iterations reuse the buffer grown by the
        // first.
        out.clear();
        if (pxi::EncodeTracks(tracks, out) != pxi::Status::Ok) state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * FileBytes(pxi::Layout::L2022));
}
BENCHMARK(BM_EncodeBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeBytes(benchmark::State& state) {
    std::vector<std::uint8_t> bytes;
    // Encoded once outside the timed loop. Every iteration decodes the same buffer.
    pxi::EncodeTracks(Tracks(pxi::Layout::L2022), bytes);
    for (auto _ : state) {
        pxi::ReadResult r = pxi::DecodeBytes(bytes);
        if (r.tracks.size() != kTracks) state.SkipWithError("short read");
        benchmark::DoNotOptimize(r.tracks.back().y.data());
    }
    // Reports the file-sized byte count, although no file is touched here.
    state.SetBytesProcessed(state.iterations() * FileBytes(pxi::Layout::L2022));
}
BENCHMARK(BM_DecodeBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace
