// The detection window's object view and files, one core:
// - the multi-step test of 11,999 spots of 1,000 frames, as "Show MS-test" runs it (aim: at most 0.3 s);
// - one object shown in the measurements window (GraphOut with its rebuild and repaint; aim: at most
//   10 ms, so holding Page Up steps smoothly);
// - the traces table of 200,000 pixels × 1,000 frames (2·10^8 values, about 1 GB; aim: at least
//   20 million values/s), written to a scratch file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "PxgraphClass.h"
#include "area.h"
#include "detect.h"
#include "sfda/DetectText.h"
#include "sfda/StepTests.h"

namespace {

constexpr int kFrames = 1000;

// A trace with three steps and some noise (counts per pixel).
float TraceValue(std::size_t k, int f) {
    const float level = f < 300 ? 120.0f : f < 550 ? 80.0f : f < 800 ? 40.0f : 5.0f;
    return level + float(((k * 7919u + std::size_t(f) * 2654435761u) >> 13) % 17) - 8.0f;
}

void BM_MultiStepTestOfAllSpots(benchmark::State& state) {
    const int n = pxsfda::kMaxSpots;
    std::vector<float> traces(std::size_t(n) * kFrames), time(kFrames), der(kFrames), step(kFrames);
    std::vector<PIX> spots(n);
    for (int k = 0; k < n; ++k) {
        spots[k].data = traces.data() + std::size_t(k) * kFrames;
        for (int f = 0; f < kFrames; ++f) spots[k].data[f] = TraceValue(std::size_t(k), f);
    }
    for (int f = 0; f < kFrames; ++f) time[f] = 0.04f * float(f);
    for (auto _ : state)
        for (PIX& p : spots) pxsfda::MStest(p, kFrames - 1, 10, 9, time.data(), der.data(), step.data());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MultiStepTestOfAllSpots)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void StartWindow() {
    static bool started = false;
    if (started) return;
    started = true;
    bench::StartPixolan(true);
    TMainForm& m = *MainForm;
    m.sizeX = m.sizeY = 64;
    m.sizeXY = 64 * 64;
    m.maxFrNum = kFrames;
    m.fileLoaded = true;
    m.Ftime = 0.04 * (kFrames - 1);   // s
    m.detectOpen = true;
    TDetectForm& d = *DetectForm;
    d.AllocBuf();
    d.collected_pix = 200;
    for (int k = 0; k < d.collected_pix; ++k) {
        PIX& p = d.pix[k];
        p.x = 4 + k % 50;
        p.y = 4 + k / 50;
        p.good = p.aboveThr = true;
        p.up = 120;
        p.down = 5;
        p.sDownSD = 4;
        p.dr_tm = 30;
        for (int f = 0; f < kFrames; ++f) p.data[f] = TraceValue(std::size_t(k), f);
    }
    for (int f = 0; f < kFrames; ++f) d.time[f] = 0.04f * float(f);
    d.numOFfr = kFrames - 1;
    d.ShowStest->Checked = true;
    AreaForm->ClientWidth = 800;
    AreaForm->ClientHeight = 500;
    d.GraphOut();   // the measurements window shown once
    if (!AreaForm->Visible || AreaForm->Pxgraph->lastXval < kFrames - 2)
        std::fprintf(stderr, "measurements window not drawn\n");
}

void BM_GraphOutWithRepaint(benchmark::State& state) {
    StartWindow();
    TDetectForm& d = *DetectForm;
    for (auto _ : state) {
        d.cur_rec = 0;
        d.NextPixClick(nullptr);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GraphOutWithRepaint)->Unit(benchmark::kMillisecond);

void BM_TracesTable(benchmark::State& state) {
    const int n = pxsfda::kMaxPixs;
    // 64 distinct traces shared round the table: the values, not the memory, are what is timed.
    std::vector<float> traces(64 * std::size_t(kFrames)), time(kFrames);
    for (int k = 0; k < 64; ++k)
        for (int f = 0; f < kFrames; ++f) traces[std::size_t(k) * kFrames + f] = TraceValue(std::size_t(k), f) * 9.7f;
    for (int f = 0; f < kFrames; ++f) time[f] = 0.04f * float(f);
    std::vector<PIX> pix(n);
    for (int k = 0; k < n; ++k) {
        pix[k].x = k % 512;
        pix[k].y = k / 512;
        pix[k].good = pix[k].aboveThr = true;
        pix[k].data = traces.data() + std::size_t(k % 64) * kFrames;
    }
    const std::string path = bench::TmpPath("bench_detect_traces.txt");
    for (auto _ : state) {
        pxwrite::TextOut out;
        if (!out.Open(path)) {
            state.SkipWithError("cannot create the scratch file");
            break;
        }
        pxsfda::TracesText(pix.data(), n, kFrames, time.data(), out);
        if (!out.Commit()) state.SkipWithError("write failed");
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * std::int64_t(n) * kFrames);   // values/s
}
BENCHMARK(BM_TracesTable)->Unit(benchmark::kSecond)->Iterations(1);

}   // namespace
