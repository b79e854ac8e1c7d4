// Track window of the track-statistics program, offscreen: one pan step (a mouse move with the left
// button that redraws a 10,000-point track) and one "Next Object" step over 100,000 tracks of which
// every thousandth is selected. Aim: at most 5 ms each.
#include "Forms.h"
#include "Graph.h"
#include "Program.h"
#include "SysUtils.h"
#include "main.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

void Start() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static char prog[] = "Glidex23";
    static char* argv[] = {prog};
    SetCommandLine(1, argv);
    Application->Initialize();
    CreateGlidexForms();
    MainForm->Timer->Enabled = false;   // no frame-interval question
    GraphForm->ClientWidth = 1000;
    GraphForm->ClientHeight = 600;
    GraphForm->Show();
}

void Fill(SPOT& t, int n, bool selected) {
    t.len = n;
    t.AllocatePoints(n);
    for (int i = 0; i < n; ++i) {
        t.X[i] = float(std::sin(i * 0.01) * 3);
        t.Y[i] = float(std::cos(i * 0.013) * 2);
        t.I[i] = float(100 + (i % 37));
    }
    t.good = t.selected = selected;
    t.doubleInd = -1;
}

void BM_PanStep(benchmark::State& state) {
    Start();
    Fill(MainForm->spot[0], 10000, true);
    MainForm->objNum = 1;
    MainForm->curSpot = 0;
    GraphForm->ShowTrack(MainForm->spot[0]);
    const int y = GraphForm->Pxgraph->lenY / 2;
    const int x = GraphForm->Pxgraph->leftXpos + 300;
    GraphForm->anchorX = x;
    GraphForm->anchorY = y;
    int k = 0;
    for (auto _ : state) {
        GraphForm->FormMouseMove(GraphForm, TShiftState(ssLeft), x + (k++ & 1 ? 0 : 2), y);
    }
    DestroyGlidexForms();
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMillisecond);

void BM_NextObject(benchmark::State& state) {
    Start();
    MainForm->objNum = 100000;
    for (int i = 0; i < MainForm->objNum; ++i) {
        SPOT& t = MainForm->spot[i];
        if (i % 1000 == 0) {
            Fill(t, 300, true);
        } else {
            t.len = 0;
            t.selected = false;
        }
    }
    MainForm->curSpot = 0;
    for (auto _ : state) {
        MainForm->NextSpotClick(nullptr);
        if (MainForm->curSpot >= MainForm->objNum - 1) MainForm->curSpot = 0;
    }
    DestroyGlidexForms();
}
BENCHMARK(BM_NextObject)->Unit(benchmark::kMillisecond);

}   // namespace
