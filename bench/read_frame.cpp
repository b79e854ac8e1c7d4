// Frame pipeline per frame on a 512 x 512 16-bit record: no filter, 3x3 median, 7-frame temporal
// median and a few other filters, beside a plain copy of the frame (memory bandwidth).
// items_per_second is frames per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "filtering/FramePipeline.h"
#include "synth/PxvSynth.h"

namespace {

// Number of distinct frames generated; the loops below wrap the frame index with % kFrames, so the
// pipeline can run for any number of iterations.
constexpr int kFrames = 16;

// The lambda runs once, on the first call; later benchmarks reuse the same record.
const pxvsynth::SynthRecord& Record() {
    static const pxvsynth::SynthRecord rec = [] {
        pxvsynth::Options o;
        o.width = 512;
        o.height = 512;
        o.frames = kFrames;
        o.spots = 50;
        o.bitsPix = 16;
        return pxvsynth::Generate(o);
    }();
    return rec;
}

// One PipelineState is kept across all iterations, so filters that hold earlier frames in their
// rings see a continuous stream, as in playback.
void RunFrames(benchmark::State& state, const pxfilt::PipelineOptions& opt) {
    const auto& rec = Record();
    std::vector<PRM> headers;
    for (const auto& f : rec.frames) headers.push_back(f.prm);
    pxfilt::PipelineState st;
    // Both ring sets are allocated before timing, whichever filter is chosen, so the allocation
    // cost never enters the loop.
    if (!st.AllocateRings() || !st.AllocateSdRing()) {
        state.SkipWithError("no memory for the rings");
        return;
    }
    // Sized to kMaxFramePixels instead of 512 * 512, so the buffers hold any frame size the
    // pipeline may write.
    std::vector<WORD> out(pxv::kMaxFramePixels);
    std::vector<std::int32_t> greenSum(pxv::kMaxFramePixels);
    pxfilt::FrameInputs in;
    in.greenSum = greenSum.data();
    int frNum = 1;   // never 0 inside the loop: the rings stay full
    for (auto _ : state) {
        // The frame number keeps rising while the frame index wraps: frNum 15 plays frame 15, 16
        // plays frame 0, 17 plays frame 1, and so on.
        const int k = frNum % kFrames;
        in.frNum = frNum++;
        const auto r = pxfilt::RunPipeline(opt, st, in, rec.frames[k].pixels.data(), headers[k], out.data());
        if (!r.ok()) state.SkipWithError("frame refused");
        benchmark::DoNotOptimize(out.data());
        // ClobberMemory makes the writes into out count as observed, so they cannot be elided.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    // 512 * 512 * sizeof(WORD) bytes per frame, the same figure BM_PlainFrameCopy reports, so the
    // two bytes_per_second values compare directly.
    state.SetBytesProcessed(state.iterations() * 512 * 512 * static_cast<std::int64_t>(sizeof(WORD)));
}

// Memory-bandwidth baseline: a memcpy of one frame from the same cycled record, with no pipeline
// work.
void BM_PlainFrameCopy(benchmark::State& state) {
    const auto& rec = Record();
    std::vector<WORD> out(512 * 512);
    int k = 0;
    for (auto _ : state) {
        std::memcpy(out.data(), rec.frames[k++ % kFrames].pixels.data(), out.size() * sizeof(WORD));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * 512 * 512 * static_cast<std::int64_t>(sizeof(WORD)));
}
BENCHMARK(BM_PlainFrameCopy)->Unit(benchmark::kMicrosecond);

// Each capture passes a captureless lambda, which converts to this function pointer; it edits
// default options before the shared run.
void BM_ReadFrame(benchmark::State& state, void (*choose)(pxfilt::PipelineOptions&)) {
    pxfilt::PipelineOptions o;
    choose(o);
    RunFrames(state, o);
}
BENCHMARK_CAPTURE(BM_ReadFrame, NoFilter, [](pxfilt::PipelineOptions&) {})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadFrame, SpatMed3, [](pxfilt::PipelineOptions& o) {
    o.SpatMed3 = true;
})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadFrame, TempMedian7, [](pxfilt::PipelineOptions& o) {
    // The temporal median draws on the frame history that RunFrames keeps filling across
    // iterations.
    o.tempFilterSize = 7;
})->Unit(benchmark::kMicrosecond);
// Further filters, for reference (no aims).
BENCHMARK_CAPTURE(BM_ReadFrame, SpatMed5, [](pxfilt::PipelineOptions& o) {
    o.SpatMed5 = true;
})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadFrame, SmoothSharpSobel, [](pxfilt::PipelineOptions& o) {
    // A chained assignment switches on all three filters in one run.
    o.Smoothing = o.Sharpening = o.Sobel = true;
})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadFrame, LocalBackground, [](pxfilt::PipelineOptions& o) {
    o.SubtractLocalBackground = true;
})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadFrame, RunningSum10, [](pxfilt::PipelineOptions& o) {
    o.RunningSum = true;
    o.runningNum = 10;
})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadFrame, SdImaging7, [](pxfilt::PipelineOptions& o) {
    o.SDimON = true;
    // Standard-deviation imaging uses the ring set up by AllocateSdRing in RunFrames.
    o.SDnum = 7;
})->Unit(benchmark::kMicrosecond);

}   // namespace
