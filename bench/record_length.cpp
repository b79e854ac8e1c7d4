// Cost of a frame against the record's length: the frame loop alone ("Play Record"), the detection
// pass and the tracking pass of the tracking window on records of 100 and of 10,000 frames of the same
// 64 x 64 frames with 6 spots that stay in place (so that every frame holds the same work), with the screen seen (painting, status bar, frame slider) and
// without a display (as the command-line run). Counters: ms per frame of each; the aim is the same
// per-frame cost, within 1.2x, for 100 and for 10,000 frames.
// Arguments: frames (100, 1,000, 10,000), then 1 for a run without a display. Each pass runs once
// before it is timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <cstdio>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "spot.h"

namespace {

std::string WriteRecord(int frames) {
    pxvsynth::Options o;
    o.width = 64;
    o.height = 64;
    o.frames = frames;
    o.spots = 6;
    o.fwhmNm = 250;
    o.peakCounts = 600;
    o.backgroundCounts = 100;
    o.diffusionUm2PerS = 0;
    o.frameIntervalMs = 30.0;
    o.seed = 3;
    return bench::WriteRecord("bench_record_length_" + std::to_string(frames) + ".pxv", o);
}

double Seconds(const std::function<void()>& step) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PerFrameCost(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const bool unseen = state.range(1) != 0;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static char prog[] = "Pixolan23";
    static char* argv[] = {prog};
    SetCommandLine(1, argv);
    Application->Initialize();
    auto host = std::make_unique<TScriptedHost>();
    host->AutoAnswerMessages = true;
    host->ScreenUnseen = unseen;
    SetDialogHost(std::move(host));
    CreatePixolanForms();
    MainForm->OpenTimer->Enabled = false;
    MainForm->Show();
    if (!bench::OpenInProgram(WriteRecord(frames), frames)) {
        state.SkipWithError("record could not be made or opened");
        DestroyPixolanForms();
        return;
    }
    MainForm->SpotingClick(nullptr);
    MainForm->PlayClick(nullptr);   // first runs fill caches and tables
    SpotForm->DetectClick(nullptr);
    SpotForm->TrackingClick(nullptr);
    double play = 0, detect = 0, track = 0;
    for (auto _ : state) {
        play += Seconds([] { MainForm->PlayClick(nullptr); });
        detect += Seconds([] { SpotForm->DetectClick(nullptr); });
        track += Seconds([] { SpotForm->TrackingClick(nullptr); });
    }
    const double n = static_cast<double>(state.iterations()) * frames / 1000.0;
    state.counters["play_ms_per_frame"] = play / n;
    state.counters["detect_ms_per_frame"] = detect / n;
    state.counters["track_ms_per_frame"] = track / n;
    state.counters["tracks"] = SpotForm->numOfClosed;
    DestroyPixolanForms();
    SetDialogHost(nullptr);
}
BENCHMARK(BM_PerFrameCost)
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}   // namespace
