// PXV codec and generator: a 512 x 512 x 200 16-bit record read from memory and generated.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "reading/PxvFormat.h"
#include "synth/PxvSynth.h"

namespace {

// Options shared by the generator and codec benchmarks: 512 x 512 x 200 frames is 52,428,800
// pixels, which makes each timed call heavy enough to report in milliseconds.
pxvsynth::Options BigRecord() {
    pxvsynth::Options o;
    o.width = 512;
    o.height = 512;
    o.frames = 200;
    o.spots = 50;
    o.bitsPix = 16;
    return o;
}

// The function-local static is built on the first call and kept for the whole run, so generation
// and encoding stay out of every timed loop and both read benchmarks decode the same bytes.
const std::vector<std::uint8_t>& BigRecordBytes() {
    static const std::vector<std::uint8_t> bytes = pxvsynth::EncodeRecord(pxvsynth::Generate(BigRecord()));
    return bytes;
}

void BM_ReadRecordFromMemory(benchmark::State& state) {
    const auto& bytes = BigRecordBytes();
    for (auto _ : state) {
        pxv::Record rec = pxv::ReadRecordBytes(bytes);
        // 200 must match o.frames in BigRecord; a reader that returns fewer frames marks the run
        // as failed instead of reporting a misleadingly fast time.
        if (rec.frames.size() != 200) state.SkipWithError("short read");
        // Passing the last frame's pixel pointer to DoNotOptimize keeps the compiler from dropping
        // the decode as unused.
        benchmark::DoNotOptimize(rec.frames.back().pixels.data());
    }
    // Throughput is iterations times the whole encoded size, headers included, so bytes_per_second
    // describes the input buffer and not just the pixels.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadRecordFromMemory)->Unit(benchmark::kMillisecond);

void BM_ReadRecordFromFile(benchmark::State& state) {
    // The file is written once before the timed loop, so only ReadRecordFile is timed; it is
    // removed after the loop.
    const std::string path = "/tmp/bench_pxv_codec.pxv";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            state.SkipWithError("cannot write temp file");
            return;
        }
        const auto& bytes = BigRecordBytes();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        pxv::Record rec = pxv::ReadRecordFile(path);
        benchmark::DoNotOptimize(rec.frames.data());
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadRecordFromFile)->Unit(benchmark::kMillisecond);

void BM_GenerateRecord(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration builds a fresh record, so allocation of all frames is part of the
        // measured cost.
        pxvsynth::SynthRecord rec = pxvsynth::Generate(BigRecord());
        benchmark::DoNotOptimize(rec.frames.back().pixels.data());
    }
}
BENCHMARK(BM_GenerateRecord)->Unit(benchmark::kMillisecond);

void BM_EncodeRecord(benchmark::State& state) {
    // The record is generated once outside the loop so that only EncodeRecord is timed.
    const pxvsynth::SynthRecord rec = pxvsynth::Generate(BigRecord());
    for (auto _ : state) {
        auto bytes = pxvsynth::EncodeRecord(rec);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodeRecord)->Unit(benchmark::kMillisecond);

}   // namespace
