// Notes wider than the graph's picture: a font up to two points smaller, else lines broken at blanks,
// each taking a text line from the plot; notes that fit stay as they were.
#include "PxgraphClass.h"

#include "Graphics.h"
#include "TestDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PxgraphNotes : public ::testing::Test {
protected:
    void SetUp() override {
        g.Bmp->SetSize(434, 432);
        g.lastXaxVal = 4;
        g.sizeX = 4;
        g.lastXval = 4;
        g.data = data.data();
        g.Caption = "";
    }
    void TearDown() override { px::test::ResetFontMetrics(); }
    // The notes drawn: "x,y text size".
    std::vector<String> Notes() {
        std::vector<String> log, out;
        px::test::SetRecorder(g.Bmp->Canvas, &log);
        g.PrepareGraphs();
        px::test::SetRecorder(g.Bmp->Canvas, nullptr);
        for (const String& l : log) {
            int x = 0, y = 0;
            if (std::sscanf(l.c_str(), "TextOut %d,%d", &x, &y) != 2 || x != 5 || y < g.lenY + 2 * g.textH) continue;
            const std::size_t q = l.find('"'), e = l.find('"', q + 1);
            const std::size_t f = l.find("font=\"");
            const std::size_t size = l.find(',', f) + 1;
            out.push_back(std::to_string(x) + "," + std::to_string(y) + " " + l.substr(q + 1, e - q - 1) + " " +
                          l.substr(size, l.find(',', size) - size));
        }
        return out;
    }
    TPxgraph g;
    std::vector<float> data = std::vector<float>(4 * 15, 0.0f);
};

// Fixed metrics (7 pixels a character, 16-pixel lines): 62 characters fit from x = 5 in 434 pixels.
TEST_F(PxgraphNotes, ANoteWiderThanThePictureGoesOnTwoLines) {
    px::test::SetFixedFontMetrics(7, 13);
    g.Note0 = "aver. distance=2.998 µm";   // fits: as before
    g.Note1 = "aver. distance=2.998 µm, FWHM=250nm, dT=0.03s, MaxDist=5pix. Bin Size=0.2";
    const std::vector<String> n = Notes();
    EXPECT_EQ(g.lenY, 432 - 5 * 16);   // two titles' lines, three note lines
    EXPECT_EQ(n, (std::vector<String>{"5,384 aver. distance=2.998 µm 12",
                                      "5,400 aver. distance=2.998 µm, FWHM=250nm, dT=0.03s, MaxDist=5pix. 12",
                                      "5,416 Bin Size=0.2 12"}));
}

// Real metrics: a note a little too wide for its picture is drawn smaller on its one line.
TEST_F(PxgraphNotes, ANoteALittleTooWideIsDrawnSmaller) {
    const String note = "Aver drop=31.9 (GaussMax=0) counts (518 pixs)";
    TCanvas* c = g.Bmp->Canvas;
    c->Font->Style = TFontStyles();
    c->Font->Size = 12;
    const int at12 = c->TextWidth(note);
    c->Font->Size = 11;
    const int at11 = c->TextWidth(note);
    ASSERT_LT(at11, at12);
    g.Bmp->SetSize(5 + (at11 + at12) / 2, 300);
    g.Note0 = note;
    const std::vector<String> n = Notes();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].substr(n[0].rfind(' ') + 1), "11");
    EXPECT_EQ(g.lenY, 300 - 3 * g.textH);
    EXPECT_EQ(c->Font->Size, 12);   // the graph's font afterwards
}

}   // namespace
