// Tick labels and titles that read whole: labels inside the picture and clear of each other, of the
// other axis's labels, the caption and the rotated titles; long rotated titles drawn smaller.
#include "PxgraphClass.h"

#include "Graphics.h"
#include "TestDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

struct Text {
    String text;
    TRect box;
};

// Fixed metrics: 7 pixels a character, 13-pixel text cells, 16-pixel text lines.
class PxgraphLabels : public ::testing::Test {
protected:
    void SetUp() override {
        px::test::SetFixedFontMetrics(7, 13);
        g.numOfGraphs = 1;
        g.sizeX = 4;
        g.lastXval = 4;
        g.data = data.data();
        g.Caption = "";
    }
    void TearDown() override { px::test::ResetFontMetrics(); }
    void RightAxis(double last, double tick) {
        g.graphAttr[1].show = true;
        g.graphAttr[1].useY1 = true;
        g.lastY1axVal = last;
        g.tickDistY1ax = tick;
    }
    // Every text drawn on the graph's canvas with its box (the rotated titles go through a scratch
    // bitmap and are not among them).
    std::vector<Text> Texts() {
        std::vector<String> log;
        px::test::SetRecorder(g.Bmp->Canvas, &log);
        g.PrepareGraphs();
        px::test::SetRecorder(g.Bmp->Canvas, nullptr);
        std::vector<Text> out;
        for (const String& l : log) {
            int x = 0, y = 0;
            if (std::sscanf(l.c_str(), "TextOut %d,%d", &x, &y) != 2) continue;
            const std::size_t q = l.find('"'), e = l.find('"', q + 1);
            const String t = l.substr(q + 1, e - q - 1);
            if (!t.empty()) out.push_back({t, TRect(x, y, x + 7 * int(t.size()), y + 13)});
        }
        return out;
    }
    // The labels of one axis as drawn: X in the row under the plot, Y0 left of it, Y1 right of it.
    static std::vector<String> Axis(const std::vector<Text>& texts, const TPxgraph& p, char axis) {
        std::vector<String> out;
        for (const Text& t : texts) {
            const bool x = t.box.Top == p.lenY + 1, y0 = t.box.Right <= p.leftXpos, y1 = t.box.Left > p.lenX;
            if ((axis == 'X' && x) || (axis == '0' && y0 && !x) || (axis == '1' && y1 && !x)) out.push_back(t.text);
        }
        return out;
    }
    // Texts inside the picture, none over another, none in the columns of a rotated title.
    void ExpectWholeAndApart(const std::vector<Text>& texts, const char* what) {
        const int W = g.Bmp->Width, H = g.Bmp->Height;
        std::vector<TRect> titles{TRect(3, 0, 3 + g.textH - 1, H)};
        if (g.showY1ax) {
            const int c = g.lenX + g.widthY1 - g.textH + 1;
            titles.push_back(TRect(c, 0, c + g.textH - 3, H));
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const TRect& a = texts[i].box;
            EXPECT_TRUE(a.Left >= 0 && a.Top >= 0 && a.Right <= W && a.Bottom <= H) << what << ": " << texts[i].text;
            for (const TRect& t : titles) EXPECT_FALSE(a.Overlaps(t)) << what << ": " << texts[i].text << " on a title";
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(a.Overlaps(texts[j].box)) << what << ": " << texts[i].text << " / " << texts[j].text;
        }
    }
    TPxgraph g;
    std::vector<float> data = std::vector<float>(4 * 15, 0.0f);
};

// 434 x 432 with left labels "0".."10": plot columns 34..434, rows 0..400.
TEST_F(PxgraphLabels, AtTheOriginOneLabelNotTwoOverEachOther) {
    g.Bmp->SetSize(434, 432);
    const auto texts = Texts();
    ExpectWholeAndApart(texts, "origin");
    EXPECT_EQ(Axis(texts, g, 'X').front(), "0");   // the X label under the corner
    EXPECT_EQ(Axis(texts, g, '0').front(), "1");   // the left "0" would meet it
}

// The last X label would run past the picture's edge, or into the right axis's labels: it moves
// inside, or is left out where it would then meet the label before it.
TEST_F(PxgraphLabels, AtTheRightEdgeTheLastLabelMovesInsideOrIsLeftOut) {
    g.Bmp->SetSize(434, 432);
    g.lastXaxVal = 152;
    g.tickDistXax = 50;   // "150" at 34 + 150 * 400 / 152 - 3 = 425, 21 pixels wide
    auto texts = Texts();
    ExpectWholeAndApart(texts, "edge");
    EXPECT_EQ(Axis(texts, g, 'X'), (std::vector<String>{"0", "50", "100", "150"}));
    EXPECT_EQ(texts[3].box.Right, 434);

    RightAxis(100, 20);   // labels "0".."100" from lenX + 2 = 397
    texts = Texts();
    ExpectWholeAndApart(texts, "right axis");
    EXPECT_EQ(Axis(texts, g, 'X'), (std::vector<String>{"0", "50", "100", "150"}));
    EXPECT_LE(texts[3].box.Right, g.lenX + 2 - 7);   // a blank before the right labels

    g.tickDistXax = 10;   // "140" takes the place "150" would move to
    texts = Texts();
    ExpectWholeAndApart(texts, "right axis, dense");
    EXPECT_EQ(Axis(texts, g, 'X').back(), "140");
}

// Left labels a little closer than a label is high (12.6 pixels for 13): every second one, evenly,
// not one here and one there as their truncated places allow.
TEST_F(PxgraphLabels, LeftLabelsThinnedEvenly) {
    g.Bmp->SetSize(434, 136);   // lenY 104
    g.lastY0axVal = 16.5;
    g.tickDistY0ax = 2;
    g.firstXaxVal = -0.5;   // the X label "0" away from the corner
    const auto texts = Texts();
    ExpectWholeAndApart(texts, "low");
    EXPECT_EQ(Axis(texts, g, '0'), (std::vector<String>{"0", "4", "8", "12"}));   // 16 is 3 pixels from the top
}

// The distance autocorrelation in a narrow window: counts of 10^4 on the left, squared Fourier
// amplitudes of 10^12 on the right, a caption over both.
TEST_F(PxgraphLabels, NarrowGraphWithHugeRightAxisValues) {
    g.Bmp->SetSize(260, 330);
    g.Caption = "/tmp/g60/tracks.pxi";
    g.axY1lab = "Fourier Transform (A.U.)";
    g.firstXaxVal = -7200;
    g.lastXaxVal = 7200;
    g.tickDistXax = TPxgraph::RoundTickDist(14400, 5);
    g.lastY0axVal = 52800;
    g.tickDistY0ax = TPxgraph::RoundTickDist(52800, 5);
    RightAxis(7.2e12, TPxgraph::RoundTickDist(7.2e12, 5));
    const auto texts = Texts();
    ExpectWholeAndApart(texts, "narrow");
    EXPECT_GE(g.lenX - g.leftXpos, 260 / 3) << "the plot keeps its room";
    const auto right = Axis(texts, g, '1');
    ASSERT_FALSE(right.empty());
    EXPECT_EQ(right.front(), "0");
    for (std::size_t i = 1; i < right.size(); ++i) EXPECT_EQ(right[i], IntToStr(int(i)) + "E12");
    EXPECT_EQ(right.back(), "7E12");
    // "6000" would run into the right axis's labels; moved inside it would meet "2000".
    EXPECT_EQ(Axis(texts, g, 'X'), (std::vector<String>{"-6000", "-2000", "2000"}));
}

// Whole-number steps keep whole-number labels, without the noise of stepping by addition, where
// the picture leaves them their room.
TEST_F(PxgraphLabels, WholeNumberLabelsWithoutNoise) {
    g.Bmp->SetSize(1200, 432);
    RightAxis(6e18, TPxgraph::RoundTickDist(6e18, 5));
    const auto texts = Texts();
    ExpectWholeAndApart(texts, "wide");
    EXPECT_EQ(Axis(texts, g, '1'),
              (std::vector<String>{"0", "1000000000000000000", "2000000000000000000", "3000000000000000000",
                                   "4000000000000000000", "5000000000000000000"}));
}

// Rotated titles longer than the plot is high (the manual tracking window's distribution graph) are
// drawn in a smaller font, whole, and below a caption that reaches their columns. Real font metrics:
// the titles' pixels.
TEST(PxgraphTitles, LongRotatedTitlesAreDrawnSmallerAndWhole) {
    TPxgraph g;
    std::vector<float> data(4 * 15, 0.0f);
    g.data = data.data();
    g.sizeX = 4;
    g.lastXval = 4;
    g.Bmp->SetSize(200, 190);
    g.axY0lab = "Number of Objects";
    g.axY1lab = "Number of Measurements";
    g.graphAttr[1].show = g.graphAttr[1].useY1 = true;
    g.axY0color = 0x00FF00;
    g.axY1color = 0x0000FF;
    TCanvas* c = g.Bmp->Canvas;
    // The rows holding a title's ink in its columns: pixels of the title's colour over the panel's,
    // at least half covered (the glyphs' edges are smoothed).
    auto ink = [&](TColor p, TColor color) {
        int toColor = 0, toPanel = 0;
        for (int shift : {0, 8, 16}) {
            const int v = int((p >> shift) & 0xFF), a = int((color >> shift) & 0xFF),
                      b = int((g.panelColor >> shift) & 0xFF);
            if (v < std::min(a, b) || v > std::max(a, b)) return false;
            toColor += std::abs(v - a);
            toPanel += std::abs(v - b);
        }
        return toColor < toPanel;
    };
    auto inked = [&](int from, int to, TColor color, int& top, int& bottom) {
        top = g.Bmp->Height;
        bottom = -1;
        for (int y = 0; y < g.Bmp->Height; ++y)
            for (int x = from; x < to; ++x)
                if (ink(TColor(c->Pixels[x][y]), color)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
    };
    for (const char* caption : {"Velocity Distribution", "Velocity Distribution of the Objects"}) {
        g.Caption = caption;
        g.PrepareGraphs();
        c->Font->Size = g.fontSize;
        c->Font->Style = TFontStyles(fsBold);
        const int cw = c->TextWidth(g.Caption), cl = g.Bmp->Width / 2 - cw / 2;
        ASSERT_GT(c->TextWidth(g.axY1lab), g.lenY) << "a title longer than the plot";
        const int right = g.lenX + g.widthY1 - g.textH + 1;
        const struct {
            int from, to;
            TColor color;
        } titles[] = {{3, 2 + g.textH, 0x00FF00}, {right, right + g.textH - 3, 0x0000FF}};
        for (const auto& t : titles) {
            const int clear = cl < t.to && t.from < cl + cw ? 1 + c->TextHeight(g.Caption) : 1;
            int top = 0, bottom = 0;
            inked(t.from, t.to, t.color, top, bottom);
            ASSERT_GE(bottom, 0) << caption << ": the title at " << t.from << " is drawn";
            EXPECT_GE(top, clear) << caption << ": the title at " << t.from;
            EXPECT_LT(bottom, g.lenY) << caption << ": the title at " << t.from;
            EXPECT_GT(bottom - top, g.lenY / 2) << caption << ": the title at " << t.from;
        }
    }
}

}   // namespace
