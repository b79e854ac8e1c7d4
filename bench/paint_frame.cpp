// Painting of the main window offscreen: a 512 x 512 16-bit frame at zoom 1 and 2 with no overlays
// (items_per_second is paints per second), beside the bare LUT and palette mapping of the frame,
// and the window's frame reader on the same record.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DisplayMaps.h"

namespace {

// The program started once, offscreen, with a 512 x 512 record open.
TMainForm& Program() {
    static TMainForm* form = [] {
        bench::StartPixolan();
        pxvsynth::Options o;
        o.width = 512;
        o.height = 512;
        o.frames = 3;
        o.spots = 50;
        o.bitsPix = 16;
        bench::OpenInProgram(bench::WriteRecord("bench_paint_frame.pxv", o), o.frames);
        MainForm->ClientWidth = 1200;
        MainForm->ClientHeight = 1200;
        return MainForm;
    }();
    return *form;
}

void BM_FormPaint(benchmark::State& state) {
    TMainForm& m = Program();
    if (!m.fileLoaded) {
        state.SkipWithError("record not opened");
        return;
    }
    m.zoom = static_cast<int>(state.range(0));
    m.shX = m.shY = 0;
    for (auto _ : state) m.FormPaint(nullptr);
    state.counters["windX"] = m.windX;
    state.counters["windY"] = m.windY;
    state.SetItemsProcessed(state.iterations());
    m.zoom = 1;
}
BENCHMARK(BM_FormPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The window's frame reader with no filter: the pipeline plus status bar, pending messages and
// track bar (items_per_second is frames per second).
void BM_WindowReadFrame(benchmark::State& state) {
    TMainForm& m = Program();
    if (!m.fileLoaded) {
        state.SkipWithError("record not opened");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        m.frNum = 1 + (k++ & 1);
        if (!m.ReadFrame()) state.SkipWithError("frame refused");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WindowReadFrame)->Unit(benchmark::kMicrosecond);

// The mapping alone: one lut and one pal look-up per screen pixel.
void BM_MapFrame(benchmark::State& state) {
    const int zoom = static_cast<int>(state.range(0));
    const int w = 512 * zoom, h = 512 * zoom;
    std::vector<WORD> frame(512 * 512);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<WORD>(i * 37 % 4096);
    std::vector<int> lut(kPalEntries), pal(kPalEntries);
    for (int i = 0; i < kPalEntries; ++i) lut[i] = pal[i] = i;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    for (auto _ : state) {
        pxdisp::MapFrame(frame.data(), 512, zoom, 0, 0, lut.data(), pal.data(), 65534,
                         reinterpret_cast<std::uint8_t*>(out.data()), w * 4, w, h, false);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}   // namespace
