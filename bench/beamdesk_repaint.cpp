// Repaint of a busy optical table: trace every ray and draw grid, components and rays, or draw the
// rays kept from the last trace.
#include "Drawing.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace optics;

namespace {

// 200 components: 4 lasers of 200 rays each and 196 lenses, mirrors, dichroics, irises and bars
// spread over a 1000 x 500 mm table (deterministic pseudo-random layout).
std::vector<OPTICAL_COMPONENT> BusyTable() {
    std::vector<OPTICAL_COMPONENT> t;
    unsigned s = 12345;
    auto rnd = [&](double lo, double hi) {
        s = s * 1103515245u + 12345u;
        return lo + (hi - lo) * double((s >> 8) & 0xFFFF) / 65535.0;
    };
    for (int i = 0; i < 4; ++i) {
        OPTICAL_COMPONENT l = DefaultSlot(i);
        l.type = otLaser;
        l.Xpos = 20;
        l.Ypos = 60 + 110 * i;
        l.angle = 180;
        l.diam = 40;
        l.beam_num = 200;
        l.wavelength = 450 + 60 * i;
        t.push_back(l);
    }
    for (int i = 4; i < 200; ++i) {
        OPTICAL_COMPONENT c = DefaultSlot(i);
        c.type = 1 + i % 5;
        c.Xpos = rnd(60, 980);
        c.Ypos = rnd(20, 480);
        c.angle = rnd(0, 360);
        c.diam = rnd(15, 40);
        c.focus = rnd(0, 1) < 0.3 ? -rnd(30, 150) : rnd(30, 150);
        c.wavelength = rnd(450, 650);
        c.apert = c.diam * 0.4;
        t.push_back(c);
    }
    return t;
}

struct NullSink : RaySink {
    long segments = 0;
    void SetColor(TColor) override {}
    void MoveTo(double, double) override {}
    void LineTo(double, double) override { ++segments; }
};

void BM_TraceOnly(benchmark::State& state) {
    std::vector<OPTICAL_COMPONENT> t = BusyTable();
    NullSink sink;
    for (auto _ : state) Beaming(t.data(), int(t.size()), sink);
    state.counters["segments/repaint"] = double(sink.segments) / double(state.iterations());
    state.counters["repaints/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TraceOnly)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state) {
    std::vector<OPTICAL_COMPONENT> t = BusyTable();
    TBitmap bmp(1000, 500, pf24bit);
    ViewState view;
    GridChecks grids;
    for (auto _ : state) PaintTable(&bmp, view, grids, t.data(), int(t.size()), 5);
    state.counters["repaints/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

// A repaint of the window when the table did not change: the rays of the last trace are drawn again.
void BM_RepaintWithKeptRays(benchmark::State& state) {
    std::vector<OPTICAL_COMPONENT> t = BusyTable();
    TBitmap bmp(1000, 500, pf24bit);
    ViewState view;
    GridChecks grids;
    RayCache rays;
    rays.Rays(t.data(), int(t.size()));
    for (auto _ : state) PaintTable(&bmp, view, grids, t.data(), int(t.size()), 5, rays);
    state.counters["traces"] = double(rays.Traces());
    state.counters["repaints/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepaintWithKeptRays)->Unit(benchmark::kMillisecond);

// 100 lasers of 30 rays between two stacks of 50 mirrors facing each other: every ray runs its
// 200 segments (about 600,000 in all), the heaviest trace a legal table gives.
std::vector<OPTICAL_COMPONENT> MirrorStacks() {
    std::vector<OPTICAL_COMPONENT> t;
    for (int i = 0; i < 100; ++i) {
        OPTICAL_COMPONENT m = DefaultSlot(i);
        m.type = otMirror;
        m.Xpos = i < 50 ? 100 : 900;
        m.Ypos = 10 + 20 * (i % 50);
        m.angle = i < 50 ? 90 : 270;
        m.diam = 20;
        t.push_back(m);
    }
    for (int i = 0; i < 100; ++i) {
        OPTICAL_COMPONENT l = DefaultSlot(i);
        l.type = otLaser;
        l.Xpos = 500;
        l.Ypos = 5 + 9.9 * i;
        l.angle = i % 2 ? 0 : 180;
        l.diam = 8;
        l.beam_num = 30;
        l.wavelength = 450 + 2 * i;
        t.push_back(l);
    }
    return t;
}

void BM_MirrorStacksTrace(benchmark::State& state) {
    std::vector<OPTICAL_COMPONENT> t = MirrorStacks();
    NullSink sink;
    for (auto _ : state) Beaming(t.data(), int(t.size()), sink);
    state.counters["segments/trace"] = double(sink.segments) / double(state.iterations());
}
BENCHMARK(BM_MirrorStacksTrace)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MirrorStacksRepaintWithKeptRays(benchmark::State& state) {
    std::vector<OPTICAL_COMPONENT> t = MirrorStacks();
    TBitmap bmp(1000, 500, pf24bit);
    ViewState view;
    GridChecks grids;
    RayCache rays;
    rays.Rays(t.data(), int(t.size()));
    for (auto _ : state) PaintTable(&bmp, view, grids, t.data(), int(t.size()), -1, rays);
    state.counters["traces"] = double(rays.Traces());
}
BENCHMARK(BM_MirrorStacksRepaintWithKeptRays)->Unit(benchmark::kMillisecond);

}   // namespace
