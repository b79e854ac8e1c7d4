// Demonstration picture: two Y axes, every curve kind, notes and a caption, written as a BMP file
// (PX_TEST_TMP/pxgraph_demo.bmp; run with PX_KEEP_TEST_TMP=1 to keep it) to look at.
#include "PxgraphClass.h"

#include "Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(PxgraphDemo, EveryCurveKindOnTwoAxes) {
    constexpr int n = 41;
    constexpr int rows = 9;
    // The rows are stored one after another, n values each; at(r, i) returns a reference to row r,
    // point i.
    std::vector<float> m(size_t(rows) * n);
    auto at = [&](int r, int i) -> float& { return m[size_t(r) * n + size_t(i)]; };
    for (int i = 0; i < n; ++i) {
        // Steps of 0.5 s over 41 points cover 0..20 s, the X axis range set below.
        const double t = i * 0.5;   // s
        at(0, i) = float(t);
        at(1, i) = float(5 + 3 * std::sin(t * 0.5));                           // line
        at(2, i) = float(2 + 1.5 * std::cos(t * 0.4));                         // circles
        at(3, i) = float(8.5 - 0.15 * t);                                      // crosses
        // Every ninth point from index 4 holds -1000000, which breaks the line into pieces.
        at(4, i) = (i % 9 == 4) ? -1000000.0f : float(6.5 + std::sin(t));      // line with circles, gaps
        at(5, i) = float(20 + 60 * std::exp(-t / 8));                          // right axis, line with crosses
        // Points holding -200000 get no bar, so a bar is drawn only on every fourth point.
        at(6, i) = (i % 4 == 0) ? float(1 + 0.5 * std::sin(t)) : -200000.0f;   // bars every 4th point
        at(7, i) = float(0.3 + 0.2 * std::abs(std::sin(t)));                   // error bars around curve 1
        // Row 8 is 1 for t from 6 up to 9 s and from 14 up to 15.5 s, which marks the stripes.
        at(8, i) = (t >= 6 && t < 9) || (t >= 14 && t < 15.5) ? 1.0f : 0.0f;   // background stripes
    }

    TPxgraph g;
    g.Bmp->SetSize(900, 560);
    g.data = m.data();
    g.sizeX = n;
    // Row 0 holds the X values, so only rows 1..8 are curves.
    g.numOfGraphs = rows - 1;
    g.firstXval = 0;
    // With lastXval equal to sizeX, every point is drawn.
    g.lastXval = n;
    g.firstXaxVal = 0;
    g.lastXaxVal = 20;
    g.tickDistXax = TPxgraph::RoundTickDist(20, 7);
    g.firstY0axVal = 0;
    g.lastY0axVal = 10;
    g.tickDistY0ax = TPxgraph::RoundTickDist(10, 5);
    g.firstY1axVal = 0;
    g.lastY1axVal = 100;
    g.tickDistY1ax = TPxgraph::RoundTickDist(100, 5);
    g.axXlab = "time (s)";
    g.axY0lab = "intensity (counts/pix)";
    g.axY1lab = "distance (nm)";
    g.axY1color = 0x808000;
    g.Caption = "Demonstration: every curve kind on two axes";
    g.Note0 = "Note 0: bars every 4th point, error bars around the blue line, stripes where row 8 is 1";
    g.Note2 = "Note 2: a circle line broken at missing values";
    const struct {
        TGraphType type;
        TColor color;
        int width;
        int fig;
        bool y1;
    } kinds[] = {
        {gtLine, 0xC00000, 2, 4, false},    {gtDot, 0x0000D0, 1, 8, false},      {gtCross, 0x000000, 1, 8, false},
        {gtLineDot, 0x008000, 1, 6, false}, {gtLineCross, 0x808000, 1, 8, true}, {gtBar, 0x60A0F0, 1, 16, false},
        {gtVarVal, 0xC00000, 1, 8, false},  {gtBackground, 0, 1, 4, false},
    };
    for (int k = 0; k < rows - 1; ++k) {
        // kinds[k] goes to graphAttr[k + 1], the curve that draws row k + 1.
        auto& a = g.graphAttr[k + 1];
        a.show = true;
        a.grType = kinds[k].type;
        a.color = kinds[k].color;
        a.width = kinds[k].width;
        a.figSize = kinds[k].fig;
        a.useY1 = kinds[k].y1;
    }
    // Curve 7 is gtVarVal, and varValInd 1 centres its error bars on row 1, the line.
    g.graphAttr[7].varValInd = 1;
    g.dataReady = true;
    g.PrepareGraphs();

    // The right axis is shown because curve 5 uses Y1.
    EXPECT_TRUE(g.showY1ax);
    EXPECT_EQ(g.firstOut, 0);
    EXPECT_EQ(g.lastOut, n);
    // The pixel 3 columns inside the plot's right end at mid-height must keep the panel colour.
    EXPECT_EQ(TColor(g.Bmp->Canvas->Pixels[g.lenX - 3][g.lenY / 2 + 3]), g.panelColor);

    const String name = String(PX_TEST_TMP) + "/pxgraph_demo.bmp";
    g.Bmp->SaveToFile(name);
    TBitmap back;
    back.LoadFromFile(name);
    EXPECT_EQ(back.Width, 900);
    EXPECT_EQ(back.Height, 560);
}

}   // namespace
