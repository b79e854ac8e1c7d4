// TPxgraph layout, drawing calls of each curve kind, raster probes, parameter repairs and mouse read-out.
// Text sizes come from fixed font metrics (7 pixels per character, 13 pixels per line), so the layout
// is exact: textH 16, left labels "0".."10" -> leftXpos 14 + 16 + 4 = 34.
#include "PxgraphClass.h"

#include "Graphics.h"
#include "TestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

namespace {

// The drawing call without the pen, brush and font state: "LineTo 1,2 3,4".
String Op(const String& line) {
    size_t cut = line.size();
    for (const char* key : {" pen=", " brush=", " font="}) cut = std::min(cut, line.find(key));
    return line.substr(0, cut);
}

// A 434 x 432 bitmap: plot columns 34..434, rows 0..400; X axis 0..4 gives 100 pixels per unit and
// the left axis 0..10 40 pixels per unit, so (X, V) lands at (34 + 100 X, 400 - 40 V).
class PxgraphDraw : public ::testing::Test {
protected:
    void SetUp() override {
        px::test::SetFixedFontMetrics(7, 13);
        g.Bmp->SetSize(434, 432);
        g.firstXaxVal = 0;
        g.lastXaxVal = 4;
        g.numOfGraphs = 3;
        g.sizeX = 4;
        g.firstXval = 0;
        g.lastXval = 4;
        g.data = data.data();
        g.dataReady = true;
        g.Caption = "";
        SetRow(0, {0.5f, 1.5f, 2.5f, 3.5f});   // x = 84, 184, 284, 384
        SetRow(1, {1, 2, 3, 4});               // y = 360, 320, 280, 240
    }
    void TearDown() override {
        px::test::SetRecorder(g.Bmp->Canvas, nullptr);
        px::test::ResetFontMetrics();
    }
    void SetRow(int r, std::vector<float> v) {
        for (size_t i = 0; i < v.size(); ++i) data[size_t(r) * 4 + i] = v[i];
    }
    void Show(int g1, TGraphType type, TColor color = 0x123456, int width = 2, int figSize = 4) {
        auto& a = g.graphAttr[g1];
        a.show = true;
        a.grType = type;
        a.color = color;
        a.width = width;
        a.figSize = figSize;
    }
    // Draws with the recorder on and returns every call.
    std::vector<String> Record(bool rasterise = false) {
        log.clear();
        px::test::SetRecorder(g.Bmp->Canvas, &log, rasterise);
        g.PrepareGraphs();
        px::test::SetRecorder(g.Bmp->Canvas, nullptr);
        return log;
    }
    // The calls after the frame (everything after its last text): the curves and the marks.
    std::vector<String> CurveOps(bool keepState = false) {
        Record();
        size_t from = 0;
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].rfind("TextOut", 0) == 0) from = i + 1;
        std::vector<String> ops;
        for (size_t i = from; i < log.size(); ++i) ops.push_back(keepState ? log[i] : Op(log[i]));
        return ops;
    }
    static std::vector<String> Without(std::vector<String> v, const String& prefix) {
        std::erase_if(v, [&](const String& s) { return s.rfind(prefix, 0) == 0; });
        return v;
    }
    int Beeps() { return px::test::Host().Beeps(); }

    TPxgraph g;
    std::vector<float> data = std::vector<float>(4 * 15, 0.0f);
    std::vector<String> log;
};

TEST_F(PxgraphDraw, ConstructorValues) {
    TPxgraph n;
    EXPECT_EQ(n.Bmp->Width, 3000);
    EXPECT_EQ(n.Bmp->Height, 2000);
    EXPECT_EQ(n.Bmp->PixelFormat, pf24bit);
    EXPECT_EQ(n.Bmp->Canvas->Font->Name, "Areal");
    EXPECT_EQ(n.Bmp->Canvas->Brush->Color, 0x0000FF);
    EXPECT_EQ(n.Caption, "NO DATA");
    EXPECT_EQ(n.axXlab, "axis X (units)");
    EXPECT_EQ(n.axY0lab, "axis Y0 (units)");
    EXPECT_EQ(n.axY1lab, "axis Y1 (units)");
    EXPECT_EQ(n.panelColor, 0xF0FBFF);
    EXPECT_EQ(n.fontSize, 12);
    EXPECT_EQ(n.numOfGraphs, 1);
    EXPECT_EQ(n.sizeX, 10);
    EXPECT_EQ(n.lastXval, 10);
    EXPECT_EQ(n.widthY1, 1);
    EXPECT_EQ(n.textH, 25);
    EXPECT_EQ(n.tickTypeXax, ttLine);
    EXPECT_EQ(n.tickTypeY0ax, ttDotted);
    EXPECT_EQ(n.tickTypeY1ax, ttDashed);
    EXPECT_EQ(n.lastY1axVal, 10);
    EXPECT_EQ(n.tickDistY1ax, 1.0);
    const TColor colors[] = {0xFF0000, 0x0000FF, 0, 0x008000, 0x0000FF, 0, 0, 0, 0};
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(n.graphAttr[k].color, colors[k - 1]) << k;
    for (const auto& a : n.graphAttr) {
        EXPECT_FALSE(a.show);
        EXPECT_EQ(a.width, 2);
        EXPECT_EQ(a.varValInd, 2);
        EXPECT_EQ(a.figSize, 4);
        EXPECT_EQ(a.last, 10000);
        EXPECT_EQ(a.grType, gtLine);
    }
    EXPECT_EQ(n.OutputCanvas, nullptr);
    n.DrawBmp();   // no output canvas: nothing happens
}

TEST_F(PxgraphDraw, LayoutWithFixedMetrics) {
    g.firstXaxVal = -0.5;
    g.lastXaxVal = 3.5;
    Record();
    EXPECT_EQ(g.textH, 16);
    EXPECT_EQ(g.leftXpos, 34);
    EXPECT_EQ(g.widthY1, 0);
    EXPECT_FALSE(g.showY1ax);
    EXPECT_EQ(g.lenX, 434);
    EXPECT_EQ(g.lenY, 400);
    EXPECT_DOUBLE_EQ(g.stepX, 100);
    EXPECT_DOUBLE_EQ(g.stepY0, 40);
    EXPECT_DOUBLE_EQ(g.firstXtickPos, 0);
    EXPECT_DOUBLE_EQ(g.lastXtickPos, 4);
    EXPECT_DOUBLE_EQ(g.firstY0tickPos, 0);
    EXPECT_DOUBLE_EQ(g.lastY0tickPos, 10);

    // Right axis 0..100 by 20 (widest label "100") and two notes; fontSize 5 is raised to 8.
    g.graphAttr[1].show = true;
    g.graphAttr[1].useY1 = true;
    g.lastY1axVal = 100;
    g.tickDistY1ax = 20;
    g.Note0 = "first";
    g.Note2 = "third";
    g.fontSize = 5;
    Record();
    EXPECT_EQ(g.fontSize, 8);
    EXPECT_TRUE(g.showY1ax);
    EXPECT_EQ(g.widthY1, 21 + 16 + 2);   // a blank column between the labels and the title
    EXPECT_EQ(g.lenX, 434 - 39);
    EXPECT_EQ(g.lenY, 432 - 4 * 16);
    EXPECT_DOUBLE_EQ(g.stepY1, (432 - 4 * 16) / 100.0);
    EXPECT_DOUBLE_EQ(g.stepX, (395 - 34) / 4.0);
    EXPECT_DOUBLE_EQ(g.lastY1tickPos, 100);
}

TEST_F(PxgraphDraw, FramePositions) {
    g.Note0 = "n0";
    g.Note2 = "n2";
    g.Caption = "Cap";
    g.selected = true;
    g.dataReady = false;
    std::vector<String> ops;
    for (const String& l : Record()) ops.push_back(Op(l));
    auto has = [&](const String& s) { return std::find(ops.begin(), ops.end(), s) != ops.end(); };
    // Two notes: lenY = 432 - 4 * 16 = 368, stepY0 = 36.8.
    EXPECT_EQ(ops.front(), "Rectangle 0,0,434,432");
    EXPECT_TRUE(has("TextOut 31,369 \"0\""));   // X labels at leftXpos + tick - 3, lenY + 1
    EXPECT_TRUE(has("TextOut 131,369 \"1\""));
    EXPECT_FALSE(has("TextOut 431,369 \"4\""));   // the tick at the right end gets no label
    EXPECT_FALSE(has("TextOut 25,363 \"0\""));    // left labels right-aligned: 34 - 7 - 2; the one
    EXPECT_TRUE(has("TextOut 25,326 \"1\""));     // at the origin would meet the X label "0"
    EXPECT_TRUE(has("TextOut 25,31 \"9\""));
    for (const String& o : ops) EXPECT_EQ(o.find("\"10\""), String::npos) << "no label within 5 px of the top";
    EXPECT_TRUE(has("TextOut 168,382 \"axis X (units)\""));   // centred: 217 - 98 / 2, lenY + textH - 2
    EXPECT_TRUE(has("TextOut 207,1 \"Cap\""));
    EXPECT_TRUE(has("TextOut 5,400 \"n0\""));   // notes from lenY + 2 textH; empty Note1 leaves no gap
    EXPECT_TRUE(has("TextOut 5,416 \"n2\""));
    EXPECT_TRUE(has("LineTo 10,10 20,40"));   // selected mark
    EXPECT_TRUE(has("LineTo 20,40 30,10"));
    EXPECT_TRUE(has("LineTo 34,1 34,368"));      // X grid
    EXPECT_TRUE(has("LineTo 34,331 434,331"));   // left grid at 1
    // Grid styles: X solid, left dotted; no right axis without a right-axis curve.
    bool xSolid = false, yDotted = false;
    for (const String& l : log) {
        if (l.rfind("LineTo 34,1 34,368", 0) == 0) xSolid = l.find("psSolid") != String::npos;
        if (l.rfind("LineTo 34,331 434,331", 0) == 0) yDotted = l.find("psDot") != String::npos;
    }
    EXPECT_TRUE(xSolid);
    EXPECT_TRUE(yDotted);
}

TEST_F(PxgraphDraw, LineCurve) {
    Show(1, gtLine);
    auto ops = CurveOps(true);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(Op(ops[0]), "Polyline 84,360 184,320 284,280 384,240");
    EXPECT_NE(ops[0].find("pen=$123456,2,"), String::npos);
    EXPECT_EQ(g.firstOut, 0);
    EXPECT_EQ(g.lastOut, 4);   // lastXval == sizeX: every point of the rows is drawn
    EXPECT_EQ(g.shXpub, -34);
    EXPECT_EQ(g.shY0pub, 400);
}

TEST_F(PxgraphDraw, LineSkipsRepeatedPositionsAndBreaksAtNonFinite) {
    Show(1, gtLine);
    SetRow(0, {0.5f, 0.5f, 1.5f, 1.5f});
    SetRow(1, {1, 1, 2, 2});
    EXPECT_EQ(CurveOps(), (std::vector<String>{"Polyline 84,360 184,320"}));
    SetRow(0, {0.5f, 1.5f, 2.5f, 3.5f});
    SetRow(1, {1, std::nanf(""), 3, 4});   // a lone point before the gap draws nothing
    EXPECT_EQ(CurveOps(), (std::vector<String>{"Polyline 284,280 384,240"}));
}

TEST_F(PxgraphDraw, DenseLineKeepsEachColumnsSpan) {
    // 40 points in 4 pixel columns: each column keeps its entry, lowest, highest and exit points.
    std::vector<float> m(2 * 40);
    for (int i = 0; i < 40; ++i) {
        m[size_t(i)] = 0.503f + float(i / 10) * 0.01f + float(i % 10) * 0.0005f;   // x = 84 .. 87
        m[size_t(40 + i)] = float((i * 7) % 10) * 0.25f;   // y = 400, 330, 360, 390, 320, 350, 380, 310, 340, 370
    }
    g.data = m.data();
    g.sizeX = 40;
    g.lastXval = 40;
    g.numOfGraphs = 1;
    Show(1, gtLine);
    auto ops = CurveOps();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0], "Polyline 84,400 84,310 84,370 85,400 85,310 85,370 86,400 86,310 86,370 87,400 87,310 87,370");
}

TEST_F(PxgraphDraw, DotCrossAndLineCross) {
    Show(1, gtDot);
    auto dots = CurveOps();
    EXPECT_EQ(std::vector<String>(dots.begin(), dots.begin() + 4),
              (std::vector<String>{"Ellipse 82,358,86,362", "Ellipse 182,318,186,322", "Ellipse 282,278,286,282",
                                   "Ellipse 382,238,386,242"}));
    EXPECT_NE(CurveOps(true)[0].find("brush=$F0FBFF,bsClear"), String::npos);

    g.graphAttr[1].grType = gtCross;
    auto crosses = CurveOps();
    EXPECT_EQ(std::vector<String>(crosses.begin(), crosses.begin() + 4),
              (std::vector<String>{"MoveTo 82,358", "LineTo 82,358 86,362", "MoveTo 86,358", "LineTo 86,358 82,362"}));
    EXPECT_EQ(crosses[12], "MoveTo 382,238");

    g.graphAttr[1].grType = gtLineCross;
    g.graphAttr[1].figSize = 7;   // sz = 3
    auto lc = CurveOps();
    EXPECT_EQ(lc[0], "Polyline 84,360 184,320 284,280 384,240");
    EXPECT_EQ(lc[1], "MoveTo 81,357");
    EXPECT_EQ(lc[2], "LineTo 81,357 87,363");
    EXPECT_EQ(lc.size(), 17u);
    EXPECT_EQ(lc[16], "LineTo 387,237 381,243");
}

TEST_F(PxgraphDraw, LineDotBrokenAtSentinels) {
    Show(1, gtLineDot);
    SetRow(1, {1, -1000000, 3, 4});
    auto ops = CurveOps();
    EXPECT_EQ(ops, (std::vector<String>{"Polyline 284,280 384,240", "Ellipse 382,238,386,242"}));
    SetRow(1, {1, 2, -1000000, 4});
    EXPECT_EQ(CurveOps(), (std::vector<String>{"Polyline 84,360 184,320", "Ellipse 182,318,186,322"}));
}

TEST_F(PxgraphDraw, BarsFromZeroLineSkipMissing) {
    Show(1, gtBar, 0x00AA00, 3, 4);
    SetRow(1, {3, -200000, 5, 0});
    auto ops = CurveOps(true);
    EXPECT_EQ(Op(ops[0]), "Rectangle 82,280,86,400");
    EXPECT_NE(ops[0].find("pen=$00AA00,1,"), String::npos);
    EXPECT_NE(ops[0].find("brush=$00AA00,bsSolid"), String::npos);
    EXPECT_EQ(Op(ops[1]), "Rectangle 282,200,286,400");
    EXPECT_EQ(Op(ops[2]), "Rectangle 382,400,386,400");
}

TEST_F(PxgraphDraw, ErrorBarsAroundAnotherRow) {
    Show(1, gtLine);
    g.graphAttr[1].show = false;
    Show(2, gtVarVal, 0x0000AA, 1, 4);
    g.graphAttr[2].varValInd = 1;
    SetRow(2, {1, 0.5f, 0, 2});
    auto ops = CurveOps();
    // point 0: centre 360, half height 40
    EXPECT_EQ(std::vector<String>(ops.begin(), ops.begin() + 6),
              (std::vector<String>{"MoveTo 82,320", "LineTo 82,320 86,320", "MoveTo 82,400", "LineTo 82,400 86,400",
                                   "MoveTo 84,320", "LineTo 84,320 84,400"}));
    EXPECT_EQ(ops[6], "MoveTo 182,300");   // centre 320, half height 20

    for (int bad : {0, 4, -1, 15}) {
        g.graphAttr[2].varValInd = bad;   // no such row: no bars
        auto none = Without(Without(CurveOps(), "LineTo 0,0"), "MoveTo 0,0");
        EXPECT_TRUE(none.empty()) << bad << ": " << (none.empty() ? "" : none[0]);
    }
}

TEST_F(PxgraphDraw, BackgroundStripesThenFrameAgain) {
    Show(3, gtBackground);
    SetRow(3, {1, 0, 1, 1});
    auto all = Record();
    // Mean point distance 100 px: pen 101 wide, stripes from row 100 to lenY - 100.
    std::vector<String> stripes;
    for (const String& l : all)
        if (l.find("pen=$FFFFFF,101,") != String::npos) stripes.push_back(Op(l));
    EXPECT_EQ(stripes,
              (std::vector<String>{"LineTo 84,100 84,300", "LineTo 284,100 284,300", "LineTo 384,100 384,300"}));
    int frames = 0;
    for (const String& l : all) frames += Op(l) == "TextOut 31,401 \"0\"";
    EXPECT_EQ(frames, 2);   // labels drawn again over the stripes
}

TEST_F(PxgraphDraw, VisibleRangeAndBigNegativeStretch) {
    std::vector<float> big(100 * 2);
    for (int i = 0; i < 100; ++i) big[size_t(i)] = float(i), big[size_t(100 + i)] = 5;
    g.data = big.data();
    g.sizeX = 100;
    g.numOfGraphs = 1;
    g.firstXval = 0;
    g.lastXval = 99;
    g.firstXaxVal = 10;
    g.lastXaxVal = 20;
    Show(1, gtLine);
    auto ops = CurveOps();
    EXPECT_EQ(g.firstOut, 9);
    EXPECT_EQ(g.lastOut, 21);
    // From one point left of the plot (over the labels) to X = 20 at the right edge.
    String expect = "Polyline";
    for (int i = 9; i <= 20; ++i) {
        expect += ' ';
        expect += std::to_string(40 * i - 366);
        expect += ",200";
    }
    EXPECT_EQ(ops[0], expect);

    // noBigNegative: from after the leading sentinels to the last value above -1e6 (exclusive end).
    for (int i = 0; i <= 12; ++i) big[size_t(100 + i)] = -2000000;
    big[100 + 17] = -2000000;
    big[100 + 18] = -2000000;
    g.noBigNegative = true;
    ops = CurveOps();
    EXPECT_EQ(ops[0].rfind("Polyline 154,200 194,200 ", 0), 0u) << ops[0];   // from index 13
    const String& lastOp = ops.back();
    EXPECT_EQ(lastOp.substr(lastOp.size() - 8), " 394,200");   // index 19; index 20 is the end
    for (const String& o : ops) EXPECT_EQ(o.find("434,"), String::npos) << o;
}

TEST_F(PxgraphDraw, RangeErrors) {
    Show(1, gtLine);
    const int beeps = Beeps();
    g.lastXval = 5;   // past the rows
    auto ops = CurveOps();
    EXPECT_EQ(Beeps(), beeps + 1);
    for (const String& o : ops) EXPECT_EQ(o.rfind("MoveTo", 0), String::npos) << o;

    g.lastXval = 2;
    g.firstXval = 2;
    Record();
    EXPECT_EQ(Beeps(), beeps + 1);
    bool text = false;
    for (const String& l : log) text |= Op(l) == "TextOut 2,2 \"firstOut >= LastOut\"";
    EXPECT_TRUE(text);
    EXPECT_EQ(g.firstOut, 1);
}

TEST_F(PxgraphDraw, NonFiniteAndHugeValuesStayOnBoundedPixels) {
    Show(1, gtLine);
    Show(2, gtBar);
    Show(3, gtLineDot);
    SetRow(1, {1, 1e30f, -1e30f, std::numeric_limits<float>::infinity()});
    SetRow(2, {std::nanf(""), 1e30f, 2, 3});
    SetRow(3, {1, 1e30f, 2, std::nanf("")});
    for (const String& o : CurveOps()) {
        const size_t sp = o.find(' ');
        String nums = o.substr(sp + 1);
        for (char& ch : nums)
            if (ch == ',') ch = ' ';
        std::istringstream in(nums);
        long long v;
        while (in >> v) EXPECT_LE(std::llabs(v), 100000 + 10) << o;
    }
    // The raster draw of the same data ends too.
    g.PrepareGraphs();
}

TEST_F(PxgraphDraw, RepairedParametersBeepAndSkipOneDrawing) {
    struct Case {
        const char* what;
        std::function<void(TPxgraph&)> spoil;
        std::function<bool(const TPxgraph&)> repaired;
    };
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {"X range 5..5", [](TPxgraph& p) { p.firstXaxVal = p.lastXaxVal = 5; },
         [](const TPxgraph& p) { return p.firstXaxVal == 0 && p.lastXaxVal == 10; }},
        {"left range reversed", [](TPxgraph& p) { p.firstY0axVal = 3, p.lastY0axVal = 1; },
         [](const TPxgraph& p) { return p.firstY0axVal == 0 && p.lastY0axVal == 10; }},
        {"right range NaN", [nan](TPxgraph& p) { p.lastY1axVal = nan; },
         [](const TPxgraph& p) { return p.firstY1axVal == 0 && p.lastY1axVal == 10; }},
        {"X range infinite", [inf](TPxgraph& p) { p.firstXaxVal = -inf; },
         [](const TPxgraph& p) { return p.firstXaxVal == 0 && p.lastXaxVal == 10; }},
        {"tick 0", [](TPxgraph& p) { p.tickDistY0ax = 0; }, [](const TPxgraph& p) { return p.tickDistY0ax == 1; }},
        {"tick negative", [](TPxgraph& p) { p.tickDistXax = -0.5; },
         [](const TPxgraph& p) { return p.tickDistXax == 1; }},
        {"tick NaN", [nan](TPxgraph& p) { p.tickDistY1ax = nan; },
         [](const TPxgraph& p) { return p.tickDistY1ax == 1; }},
        {"tick infinite", [inf](TPxgraph& p) { p.tickDistXax = inf; },
         [](const TPxgraph& p) { return p.tickDistXax == 1; }},
        {"15 curves", [](TPxgraph& p) { p.numOfGraphs = 15; }, [](const TPxgraph& p) { return p.numOfGraphs == 14; }},
        {"negative curve count", [](TPxgraph& p) { p.numOfGraphs = -2; },
         [](const TPxgraph& p) { return p.numOfGraphs == 0; }},
        {"negative firstXval", [](TPxgraph& p) { p.firstXval = -3; },
         [](const TPxgraph& p) { return p.firstXval == 0; }},
    };
    for (const Case& c : cases) {
        TPxgraph p;
        p.Bmp->SetSize(300, 200);
        c.spoil(p);
        const int beeps = Beeps();
        std::vector<String> rec;
        px::test::SetRecorder(p.Bmp->Canvas, &rec, false);
        p.PrepareGraphs();
        EXPECT_EQ(Beeps(), beeps + 1) << c.what;
        EXPECT_TRUE(rec.empty()) << c.what << ": nothing drawn";
        EXPECT_TRUE(c.repaired(p)) << c.what;
        p.PrepareGraphs();
        EXPECT_EQ(Beeps(), beeps + 1) << c.what << ": the next drawing uses the repaired value";
        EXPECT_FALSE(rec.empty()) << c.what;
        px::test::SetRecorder(p.Bmp->Canvas, nullptr);
    }
}

TEST_F(PxgraphDraw, LoopsEndOnDegenerateLayouts) {
    // No room for the plot: the bitmap is cleared with a beep.
    g.Bmp->SetSize(30, 30);
    int beeps = Beeps();
    auto ops = Record();
    EXPECT_EQ(Beeps(), beeps + 1);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(Op(ops[0]), "FillRect 0,0,30,30");

    // A tick far too fine for its range: bounded label and grid loops.
    g.Bmp->SetSize(434, 432);
    g.tickDistY0ax = 1e-9;
    g.tickDistXax = 1e-12;
    ops = Record();
    EXPECT_LT(ops.size(), size_t(7 * TPxgraph::kMaxTicks));
    // A range below the resolution of its values.
    g.tickDistY0ax = 1;
    g.tickDistXax = 1;
    g.firstXaxVal = 1e17;
    g.lastXaxVal = 1e17 + 64;
    Record();
}

// Ticks finer than a pixel land on the same position again and again: each label and grid line is
// drawn once there, which leaves the same picture as drawing it every time.
TEST_F(PxgraphDraw, SubPixelTicksDrawEachPositionOnce) {
    g.tickDistXax = TPxgraph::RoundTickDist(0, 5);   // 5e-17 on the range 0..4
    g.tickDistY0ax = 1e-12;
    const auto ops = Record();
    auto count = [&](const String& prefix) {
        return std::count_if(ops.begin(), ops.end(), [&](const String& o) { return o.rfind(prefix, 0) == 0; });
    };
    // All X labels fall on the first one's place and all left labels on one row (400 - 5 or a hair
    // higher), where they would meet the X label "0": one label is drawn, once.
    const int L = g.leftXpos;
    EXPECT_EQ(count("TextOut " + std::to_string(L - 3) + ",401 \"0\""), 1);
    EXPECT_EQ(count("TextOut "), 3);   // with the X title and the (empty) caption
    EXPECT_EQ(count("LineTo " + std::to_string(L) + ",1 " + std::to_string(L) + ",400"), 1);   // the X grid line
    EXPECT_EQ(count("LineTo " + std::to_string(L) + ",400 434,400"), 1);   // the left grid lines at y 400 and 399
    EXPECT_EQ(count("LineTo " + std::to_string(L) + ",399 434,399"), 1);
    EXPECT_LT(ops.size(), 20u);
}

// In a narrow or low graph a tick label that would overlap the label drawn before it on its axis (or
// run into it without a blank) is left out, on a Y axis evenly: every k-th tick from zero keeps its
// label; every grid line stays.
TEST_F(PxgraphDraw, LabelsThatWouldOverlapAreLeftOut) {
    g.Bmp->SetSize(200, 120);
    g.lastXaxVal = 5.5;
    g.tickDistXax = 0.5;   // 15 pixels per tick for labels up to 21 pixels wide
    g.numOfGraphs = 0;
    struct Label {
        int x, y;
        String text;
    };
    std::vector<Label> xLabels, yLabels;
    int xGrid = 0, yGrid = 0;
    for (const String& l : Record()) {
        Label t;
        char text[32] = {};
        if (std::sscanf(l.c_str(), "TextOut %d,%d \"%31[^\"]\"", &t.x, &t.y, text) == 3) {
            t.text = text;
            if (t.y == g.lenY + 1) xLabels.push_back(t);
            else if (t.x < g.leftXpos) yLabels.push_back(t);
        }
        int x0, y0, x1, y1;
        if (std::sscanf(l.c_str(), "LineTo %d,%d %d,%d", &x0, &y0, &x1, &y1) == 4) {
            xGrid += x0 == x1 && y0 == 1 && y1 == g.lenY;
            yGrid += y0 == y1 && x0 == g.leftXpos && x1 == g.lenX;
        }
    }
    std::vector<String> texts;
    for (const Label& t : xLabels) texts.push_back(t.text);
    EXPECT_EQ(texts, (std::vector<String>{"0", "0.5", "1.5", "2.5", "3.5", "4.5"}));
    for (size_t i = 1; i < xLabels.size(); ++i)
        EXPECT_GE(xLabels[i].x, xLabels[i - 1].x + 7 * int(xLabels[i - 1].text.size()) + 7) << xLabels[i].text;
    EXPECT_EQ(xGrid, 11);   // 0 .. 5 in steps of 0.5, each with its line
    // 120 pixels high: lenY 120 - 32 = 88, the labels 0 .. 10 8.8 pixels apart, 13 pixels high.
    ASSERT_EQ(g.lenY, 88);
    texts.clear();
    for (const Label& t : yLabels) texts.push_back(t.text);
    // every second tick from zero; "0" yields to the X label "0"
    EXPECT_EQ(texts, (std::vector<String>{"2", "4", "6", "8"}));
    for (size_t i = 1; i < yLabels.size(); ++i) EXPECT_LE(yLabels[i].y + 13, yLabels[i - 1].y);
    EXPECT_EQ(yGrid, 11);
}

TEST_F(PxgraphDraw, RasterProbes) {
    Show(1, gtBar, 0x00AA00, 1, 20);   // bars 20 px wide
    Show(3, gtBackground);
    SetRow(1, {3, 0, 0, 0});
    SetRow(3, {0, 1, 0, 0});
    g.tickTypeY0ax = ttNone;
    g.PrepareGraphs();
    TCanvas* c = g.Bmp->Canvas;
    EXPECT_EQ(TColor(c->Pixels[110][50]), 0xF0FBFF);   // background
    EXPECT_EQ(TColor(c->Pixels[84][350]), 0x00AA00);   // bar interior (84 +- 10, 280..400)
    EXPECT_EQ(TColor(c->Pixels[190][200]), clWhite);   // stripe at x = 184, 101 px wide
    EXPECT_EQ(TColor(c->Pixels[230][200]), clWhite);
    EXPECT_EQ(TColor(c->Pixels[240][200]), 0xF0FBFF);   // beyond the stripe

    g.graphAttr[1].show = g.graphAttr[3].show = false;
    g.bad = true;
    g.PrepareGraphs();
    EXPECT_EQ(TColor(c->Pixels[217][216]), clBlack);   // bad cross through the middle
    EXPECT_EQ(TColor(c->Pixels[217][20]), 0xF0FBFF);
}

TEST_F(PxgraphDraw, MouseReadOut) {
    Show(1, gtLine);
    Show(2, gtLine);
    SetRow(2, {1, 2, 3, 4});   // same as curve 1
    Record();
    ASSERT_TRUE(g.GraphVals(150, 321));
    EXPECT_EQ(g.mouseXpos, 1);
    EXPECT_FLOAT_EQ(g.mouseVals[0], 1.5f);
    EXPECT_FLOAT_EQ(g.mouseVals[1], 2);
    EXPECT_EQ(g.mouseInd, 1);   // the lower-numbered of two curves at the same height

    ASSERT_TRUE(g.GraphVals(150, 323));
    EXPECT_EQ(g.mouseInd, 0);   // 3 px away

    g.graphAttr[1].show = false;
    ASSERT_TRUE(g.GraphVals(250, 279));
    EXPECT_EQ(g.mouseXpos, 2);
    EXPECT_EQ(g.mouseInd, 2);

    // Right of the last drawn point: true, values cleared, index kept.
    ASSERT_TRUE(g.GraphVals(400, 100));
    EXPECT_EQ(g.mouseXpos, 2);
    EXPECT_EQ(g.mouseVals[0], 0);
    EXPECT_EQ(g.mouseInd, 0);

    EXPECT_FALSE(g.GraphVals(34, 300));   // at leftXpos
    g.dataReady = false;
    g.mouseVals[3] = 7;
    EXPECT_FALSE(g.GraphVals(150, 321));
    EXPECT_EQ(g.mouseVals[3], 0);

    // A curve count beyond 14 never reads or writes past the arrays.
    g.dataReady = true;
    g.numOfGraphs = 40;
    g.mouseVals[15] = 9;
    EXPECT_TRUE(g.GraphVals(150, 321));
    EXPECT_EQ(g.mouseVals[15], 9);
}

TEST_F(PxgraphDraw, RightAxisCurveUsesRightScale) {
    Show(1, gtLine);
    g.graphAttr[1].useY1 = true;
    g.firstY1axVal = -10;
    g.lastY1axVal = 10;
    g.tickDistY1ax = 5;
    auto ops = CurveOps();
    // Right labels -5..10 (the tick at -10 is skipped): widthY1 = 14 + 16 + 2; plot 34..402, stepX 92;
    // stepY1 = 20; shY1 = 400 - 200.
    EXPECT_EQ(g.widthY1, 32);
    EXPECT_EQ(ops[0].rfind("Polyline 80,180 ", 0), 0u) << ops[0];
    ASSERT_TRUE(g.GraphVals(100, 160));
    EXPECT_EQ(g.mouseInd, 1);   // value 2 at 200 - 40
}

}   // namespace
