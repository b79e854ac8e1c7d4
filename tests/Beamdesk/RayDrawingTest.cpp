// Rays on the canvas: segments drawn again in the same colour are skipped, and the picture is the one
// that drawing every segment gives.
#include "Drawing.h"

#include "Fixtures.h"
#include "TestHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace optics;
using beamtest::Comp;

namespace {

// Every segment drawn, none skipped.
struct EverySegment : RaySink {
    TablePainter& p;
    TCanvas* c;
    int lines = 0;
    EverySegment(TablePainter& painter, TCanvas* canvas) : p(painter), c(canvas) {}
    void SetColor(TColor col) override { c->Pen->Color = col; }
    void MoveTo(double x, double y) override { p.Move(x, y); }
    void LineTo(double x, double y) override {
        p.DrawLine(x, y);
        ++lines;
    }
};

OPTICAL_COMPONENT Laser(double x, double y, double angle, int rays, double nm) {
    OPTICAL_COMPONENT l = Comp(otLaser, x, y, angle, 8);
    l.beam_num = rays;
    l.wavelength = nm;
    return l;
}

TEST(RayDrawing, RepeatedSegmentsAreSkippedAndThePictureStaysTheSame) {
    // Facing mirrors send every ray back and forth. In the second table a red ray crosses the blue
    // paths between two blue lasers that run the same segments: the second blue laser must draw them
    // again over the red crossings.
    const std::vector<std::vector<OPTICAL_COMPONENT>> tables = {
        {Comp(otMirror, 20, 100, 90, 60), Comp(otMirror, 380, 100, 270, 60), Laser(200, 90, 0, 5, 488),
         Laser(200, 110, 180, 3, 650), Laser(200, 100, 0, 1, 530)},
        {Comp(otMirror, 20, 100, 90, 60), Comp(otMirror, 380, 100, 270, 60), Comp(otMirror, 200, 20, 0, 60),
         Comp(otMirror, 200, 180, 180, 60), Laser(100, 100, 0, 4, 450), Laser(200, 150, 90, 4, 600),
         Laser(300, 100, 180, 4, 450)},
    };
    for (std::size_t k = 0; k < tables.size(); ++k) {
        const auto& t = tables[k];
        for (double zoom : {1.0, 0.25, 3.0}) {
            ViewState view;
            view.zoom = zoom;
            TBitmap kept(420, 220, pf24bit), every(420, 220, pf24bit);
            std::vector<String> log;
            px::test::SetRecorder(kept.Canvas, &log);
            PaintTable(&kept, view, {}, t.data(), int(t.size()), -1);
            px::test::SetRecorder(kept.Canvas, nullptr);

            // The same picture with every ray segment drawn.
            PaintTable(&every, view, {}, t.data(), 0, -1);   // white area and grid
            TablePainter painter(every.Canvas, view);
            every.Canvas->Pen->Color = clBlack;
            for (const OPTICAL_COMPONENT& c : t) painter.Draw_obj(c);
            std::vector<String> everyLog;
            px::test::SetRecorder(every.Canvas, &everyLog);
            EverySegment sink(painter, every.Canvas);
            Beaming(t.data(), int(t.size()), sink);
            px::test::SetRecorder(every.Canvas, nullptr);

            EXPECT_TRUE(kept.SaveToBytes() == every.SaveToBytes()) << "table " << k << " zoom " << zoom;
            auto lines = [](const std::vector<String>& l) {
                return int(
                    std::count_if(l.begin(), l.end(), [](const String& s) { return s.rfind("LineTo", 0) == 0; }));
            };
            const int rayLines = lines(log) - (lines(everyLog) - sink.lines);   // the components' lines taken out
            EXPECT_LT(rayLines * 5, sink.lines) << "table " << k << " zoom " << zoom;   // most were repeats
        }
    }
}

}   // namespace
