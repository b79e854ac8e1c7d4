// The 3-D window's views in the running program, offscreen, on a whole 512 x 512 16-bit frame at
// zoom 1 (tilt 50 %, Z scale 50 %, vertical offset 50) through the table the record opens with:
// argument 0 a dim record (background 100 counts, 40 spots 1000 counts above it: faces mostly a few
// pixels high), 1 a bright one (background 900, spots 3000 above it: faces hundreds of pixels high).
// Aim <= 0.5 s for each of "Show As Blocks", "Show TIR", "Show TIR" with "Show Glass", and "Update"
// (the render of the relief and the copy of the picture onto the window).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "DDDout.h"

namespace {

int loaded = -1;   // brightness of the record in the program

bool Load(int bright) {
    if (loaded < 0) {
        bench::StartPixolan(true);
        DDDform->Show();
    }
    if (loaded == bright) return MainForm->fileLoaded;
    pxvsynth::Options o;
    o.width = 512;
    o.height = 512;
    o.frames = 2;
    o.spots = 40;
    o.bitsPix = 16;
    if (bright) {
        o.backgroundCounts = 900;
        o.peakCounts = 3000;
    }
    loaded = bright;
    return bench::OpenInProgram(bench::WriteRecord("bench_relief_views.pxv", o), o.frames);
}

struct Options {
    bool blocks = false, tir = false, glass = false;
};

void View(benchmark::State& state, Options o, bool update) {
    if (!Load(int(state.range(0)))) {
        state.SkipWithError("record not opened");
        return;
    }
    TDDDform& d = *DDDform;
    d.ShowBlocks->Checked = o.blocks;
    d.ShowSpot->Checked = o.tir;
    d.ShowGlass->Checked = o.glass;
    for (auto _ : state) {
        if (update) {
            d.UpdateClick(nullptr);
            if (!d.painted) state.SkipWithError("picture refused");
        } else if (!d.PolygonPaint()) {
            state.SkipWithError("picture refused");
        }
    }
    d.ShowBlocks->Checked = d.ShowSpot->Checked = d.ShowGlass->Checked = false;
}

void BM_ShowAsBlocks(benchmark::State& s) { View(s, {true, false, false}, false); }
void BM_ShowTIR(benchmark::State& s) { View(s, {false, true, false}, false); }
void BM_ShowTIRGlass(benchmark::State& s) { View(s, {false, true, true}, false); }
void BM_Update(benchmark::State& s) { View(s, {}, true); }
void BM_UpdateBlocksTIRGlass(benchmark::State& s) { View(s, {true, true, true}, true); }
BENCHMARK(BM_ShowAsBlocks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowTIR)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowTIRGlass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Update)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateBlocksTIRGlass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}   // namespace
