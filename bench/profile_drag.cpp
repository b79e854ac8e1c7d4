// The profile line in the running main window, offscreen, 512 x 512 16-bit frames:
// one move of a right-button drag (old line erased, new width-5 band sampled and outlined, the
// profile window fed and repainted), items_per_second = moves per second, aim >= 100;
// "Build Profile Kymograph" over 1,000 frames, items_per_second = frames per second, aim >= 200.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "TestDriver.h"
#include "profile.h"

namespace {

TMainForm& Program() {
    static TMainForm* form = [] {
        bench::StartPixolan();
        pxvsynth::Options o;
        o.width = 512;
        o.height = 512;
        o.frames = 1000;
        o.spots = 20;
        o.bitsPix = 16;
        bench::OpenInProgram(bench::WriteRecord("bench_profile_drag.pxv", o), o.frames);
        MainForm->ClientWidth = 1200;
        MainForm->ClientHeight = 1200;
        MainForm->FormPaint(nullptr);
        return MainForm;
    }();
    return *form;
}

// A real mouse move at zoom 2 (a 500-point line: the picture is 1,024 screen pixels wide).
void BM_ProfileDragMouseMove(benchmark::State& state) {
    TMainForm& m = Program();
    if (!m.fileLoaded || !m.drawed) {
        state.SkipWithError("record not opened");
        return;
    }
    m.zoom = 2;
    m.profWidth = 5;
    m.FormPaint(nullptr);
    px::test::MouseDown(MainForm, 5, 5, mbRight);
    int k = 0;
    for (auto _ : state) px::test::MouseMove(MainForm, 1005, 5 + 2 * (k++ & 15), TShiftState(ssRight));
    state.counters["points"] = m.profLen;
    px::test::MouseUp(MainForm, 1005, 5, mbRight);
    m.zoom = 1;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProfileDragMouseMove)->Unit(benchmark::kMillisecond);

// The move handler's work for a 1,000-point line (beyond the frame's side, so its far half samples
// 0): the old outline drawn again, the new profile sampled and outlined, the profile window fed.
void BM_ProfileDragStep1000(benchmark::State& state) {
    TMainForm& m = Program();
    if (!m.fileLoaded || !m.drawed) {
        state.SkipWithError("record not opened");
        return;
    }
    m.zoom = 1;
    m.profWidth = 5;
    m.FormPaint(nullptr);
    m.Canvas->Pen->Mode = pmNotXor;
    m.line = TRect(2, 2, 1002, 100);
    m.DrawProfile(m.Canvas);
    int k = 0;
    for (auto _ : state) {
        m.DrawProfile(m.Canvas);
        m.line = TRect(2, 2, 1002, 100 + (k++ & 15));
        m.DrawProfile(m.Canvas);
        ProfForm->SetData();
        ProfForm->FormPaint(MainForm);
    }
    state.counters["points"] = m.profLen;
    m.profLen = 0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProfileDragStep1000)->Unit(benchmark::kMillisecond);

void BM_BuildProfileKymograph(benchmark::State& state) {
    TMainForm& m = Program();
    if (!m.fileLoaded) {
        state.SkipWithError("record not opened");
        return;
    }
    m.profWidth = 5;
    for (auto _ : state) {
        m.line = TRect(5, 100, 505, 300);
        m.profLen = 500;
        m.BuildProfileKymographClick(nullptr);
        m.FirstFrameClick(nullptr);
    }
    state.counters["kymoLength"] = m.kymoLength;
    state.SetItemsProcessed(state.iterations() * m.maxFrNum);
}
BENCHMARK(BM_BuildProfileKymograph)->Unit(benchmark::kMillisecond)->Iterations(1);

}   // namespace
