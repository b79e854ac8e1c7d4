// One record of the batch S-test: 1,000 frames of 512 x 512 16-bit pixels with 100 still spots that
// bleach at their own frames, from the open to the written statistics table, in the running program
// offscreen (aim: at most 15 s on one core; both passes at least 200 frames/s; the tests, spots and
// fits at most 2 s). The whole batch is timed once, then each step of its road on its own, with the
// peak memory of the process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "detect.h"

namespace {

constexpr int kFrames = 1000, kW = 512, kH = 512, kSpots = 100;

pxvsynth::Options RecordOptions() {
    pxvsynth::Options o;
    o.width = kW;
    o.height = kH;
    o.frames = kFrames;
    o.spots = kSpots;
    o.fwhmNm = 300;
    o.frameIntervalMs = 40.0;
    o.peakCounts = 1500;
    o.diffusionUm2PerS = 0.0;
    for (int k = 0; k < kSpots; ++k) o.spotOnOff.push_back({0, 100 + (k * 37) % 800});
    return o;
}

// Peak resident memory of the process, MB.
double PeakMb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The record on disk and the program started; empty when it could not be made.
const std::string& Record() {
    static const std::string path = [] {
        bench::StartPixolan(true);
        MainForm->ClientWidth = 1000;
        MainForm->ClientHeight = 800;
        return bench::WriteRecord("bench_sfda_batch.pxv", RecordOptions());
    }();
    return path;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_BatchStestOneRecord(benchmark::State& state) {
    const std::string& rec = Record();
    if (rec.empty()) {
        state.SkipWithError("record could not be written");
        return;
    }
    for (auto _ : state) MainForm->SfdaBatch(nullptr, pxbatch::SfdaTest::S, {rec});
    state.counters["peakMB"] = PeakMb();
}
BENCHMARK(BM_BatchStestOneRecord)->Unit(benchmark::kSecond)->Iterations(1);

// The same road step by step: seconds of each step, frames/s of the two passes.
void BM_BatchStestSteps(benchmark::State& state) {
    const std::string& rec = Record();
    if (rec.empty()) {
        state.SkipWithError("record could not be written");
        return;
    }
    using clock = std::chrono::steady_clock;
    TDetectForm& d = *DetectForm;
    for (auto _ : state) {
        MainForm->doManyFiles = true;
        MainForm->filename = rec;
        auto t = clock::now();
        MainForm->OpenClick(nullptr);
        state.counters["open_s"] = Seconds(t);
        t = clock::now();
        MainForm->DetectingClick(nullptr);
        state.counters["window_s"] = Seconds(t);
        t = clock::now();
        d.StartTrClick(nullptr);
        state.counters["detect_fps"] = kFrames / Seconds(t);
        t = clock::now();
        d.SubtrMaxRiseClick(nullptr);
        state.counters["subtract_s"] = Seconds(t);
        t = clock::now();
        d.CollectClick(nullptr);
        state.counters["tracking_fps"] = kFrames / Seconds(t);
        t = clock::now();
        d.ShowStestClick(nullptr);
        d.SpotPixClick(nullptr);
        state.counters["tests_spots_s"] = Seconds(t);
        d.SaveDlg->FileName = pxbatch::SfdaTableName(rec, pxbatch::SfdaTest::S,
                                                     {d.windLen, d.dropThresh, d.stepThresh, d.pedThresh, d.twoSthresh});
        t = clock::now();
        d.SaveTXTClick(nullptr);
        state.counters["table_s"] = Seconds(t);
        MainForm->doManyFiles = false;
        state.counters["spots"] = d.collected_spots;
    }
    state.counters["peakMB"] = PeakMb();
}
BENCHMARK(BM_BatchStestSteps)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
