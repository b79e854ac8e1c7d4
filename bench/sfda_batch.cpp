// One record of the batch S-test: 1,000 frames of 512 x 512 16-bit pixels with 100 still spots that
// bleach at their own frames, from the open to the written statistics table, in the running program
// offscreen (aim: at most 15 s on one core; both passes at least 200 frames/s; the tests, spots and
// fits at most 2 s). The whole batch is timed once, then each step of its road on its own, with the
// peak memory of the process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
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

// The record on disk (removed with its table at the end) and the program started; empty when it
// could not be made.
const std::string& Record() {
    struct OnDisk {
        std::string path;
        ~OnDisk() {
            if (path.empty()) return;
            std::remove(path.c_str());
            std::remove(pxbatch::SfdaTableName(path, pxbatch::SfdaTest::S, {}).c_str());
        }
    };
    static const OnDisk record = [] {
        bench::StartPixolan(true);
        MainForm->ClientWidth = 1000;
        MainForm->ClientHeight = 800;
        return OnDisk{bench::WriteRecord("bench_sfda_batch.pxv", RecordOptions())};
    }();
    return record.path;
}

// Process CPU time, s: on a shared machine closer to the time on one free core than the wall clock.
double CpuS() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Wall and CPU seconds since a start.
struct Stopwatch {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double cpu = CpuS();
    double WallS() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(); }
    double CpuSpent() const { return CpuS() - cpu; }
};

void BM_BatchStestOneRecord(benchmark::State& state) {
    const std::string& rec = Record();
    if (rec.empty()) {
        state.SkipWithError("record could not be written");
        return;
    }
    for (auto _ : state) {
        const Stopwatch t;
        MainForm->SfdaBatch(nullptr, pxbatch::SfdaTest::S, {rec});
        state.counters["cpu_s"] = t.CpuSpent();
    }
    state.counters["peakMB"] = bench::PeakMb();
}
BENCHMARK(BM_BatchStestOneRecord)->Unit(benchmark::kSecond)->Iterations(1);

// The same road step by step: wall and CPU seconds of each step ("tracking" holds the traces, the
// tests, the spot finding and the fits).
void BM_BatchStestSteps(benchmark::State& state) {
    const std::string& rec = Record();
    if (rec.empty()) {
        state.SkipWithError("record could not be written");
        return;
    }
    TDetectForm& d = *DetectForm;
    // Wall seconds of a step as "<name>_s", its CPU seconds as "<name>_cpu_s".
    auto step = [&state](const char* name, const auto& run) {
        const Stopwatch t;
        run();
        state.counters[std::string(name) + "_s"] = t.WallS();
        state.counters[std::string(name) + "_cpu_s"] = t.CpuSpent();
    };
    for (auto _ : state) {
        MainForm->doManyFiles = true;
        MainForm->filename = rec;
        step("open", [] { MainForm->OpenClick(nullptr); });
        step("window", [] { MainForm->DetectingClick(nullptr); });
        step("detect", [&] { d.StartTrClick(nullptr); });
        step("subtract", [&] { d.SubtrMaxRiseClick(nullptr); });
        step("tracking", [&] { d.CollectClick(nullptr); });
        step("tests_spots", [&] {
            d.ShowStestClick(nullptr);
            d.SpotPixClick(nullptr);
        });
        d.SaveDlg->FileName = pxbatch::SfdaTableName(
            rec, pxbatch::SfdaTest::S, {d.windLen, d.dropThresh, d.stepThresh, d.pedThresh, d.twoSthresh});
        step("table", [&] { d.SaveTXTClick(nullptr); });
        MainForm->doManyFiles = false;
        state.counters["spots"] = d.collected_spots;
    }
    state.counters["peakMB"] = bench::PeakMb();
}
BENCHMARK(BM_BatchStestSteps)->Unit(benchmark::kSecond)->Iterations(1);

}   // namespace
