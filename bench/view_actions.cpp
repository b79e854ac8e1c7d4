// Whole-record view actions of the running program: "Average Record" and "Make SD Image of Record" over a
// 1,000-frame 512 x 512 16-bit record with no filter (aims: 1,000 and 500 frames/s; the SD image reads
// every frame twice), and the page of frames of a 100-frame 200 x 150 record (aim: 200 frames/s, every
// frame painted). items_per_second is frames per second.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "BenchSupport.h"

namespace {

// The started program with a record of frames x w x h loaded; false when it could not be read.
bool Load(const char* name, int frames, int w, int h) {
    pxvsynth::Options o;
    o.width = w;
    o.height = h;
    o.frames = frames;
    o.spots = 50;
    o.bitsPix = 16;
    o.poissonNoise = false;
    const std::string p = bench::WriteRecord(name, o);
    if (!MainForm) bench::StartPixolan(true);
    MainForm->filename = p;
    MainForm->nameGiven = true;
    MainForm->OpenClick(nullptr);
    std::error_code ec;
    std::filesystem::remove(p, ec);
    return MainForm->maxFrNum == frames;
}

TScriptedHost* Host() { return dynamic_cast<TScriptedHost*>(&DialogHost()); }

void BM_AverageRecord(benchmark::State& state) {
    if (!Load("bench_view_avg.pxv", 1000, 512, 512)) return state.SkipWithError("no record");
    for (auto _ : state) MainForm->AverSeqClick(nullptr);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AverageRecord)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SdImageOfRecord(benchmark::State& state) {
    if (!Load("bench_view_sd.pxv", 1000, 512, 512)) return state.SkipWithError("no record");
    for (auto _ : state) MainForm->MakeSDimageClick(nullptr);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SdImageOfRecord)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PageOfFrames(benchmark::State& state) {
    if (!Load("bench_view_page.pxv", 100, 200, 150)) return state.SkipWithError("no record");
    const std::string out = bench::TmpPath("bench_view_page.bmp");
    for (auto _ : state) {
        Host()->ExpectSave(out);
        MainForm->SeqOnPageClick(nullptr);
        if (Host()->Pending()) state.SkipWithError("save dialog not used");
    }
    state.SetItemsProcessed(state.iterations() * 100);
    std::error_code ec;
    std::filesystem::remove(out, ec);
}
BENCHMARK(BM_PageOfFrames)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}   // namespace
