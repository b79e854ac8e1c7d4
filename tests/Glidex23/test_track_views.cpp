// The track window's analysis views: the Show menu, the pair view inside Intensity+XY, MSD over lag,
// distance autocorrelation, X-Y and intensity-Y with the dynamic display, drift and fused tracks.
#include "Graph.h"
#include "Program.h"
#include "ScriptedHost.h"
#include "SysUtils.h"
#include "TestDriver.h"
#include "main.h"
#include "measures/TrackViews.h"
#include "stats/AutoCorr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Builds fresh main and track windows for each test and keeps m, g and p as shortcuts to the main
// form, the track form and its graph; TearDown destroys both, so the track table and every view
// setting start over in the next test.
class GlidexTrackViews : public testing::Test {
protected:
    void SetUp() override {
        Application->Initialize();
        CreateGlidexForms();
        m = MainForm;
        // The main window's timer is stopped so it does not fire while a test advances the clock.
        m->Timer->Enabled = false;
        g = GraphForm;
        p = g->Pxgraph;
        // A fixed 640 x 420 client keeps axis scaling and counted pixels the same from run to run.
        px::test::ResizeClient(g, 640, 420);
    }
    void TearDown() override { DestroyGlidexForms(); }
    // Track i of n points from frame `first`: X = x0 + dx · point, Y = y0, intensity `inten`.
    SPOT& Add(int i, int n, int first, float x0, float dx, float y0, float inten = 100) {
        // Writes straight into the main window's table and overwrites whatever record sits at
        // index i; allocation must succeed before the coordinate arrays are filled.
        SPOT& t = m->spot[i];
        t.len = n;
        t.first = first;
        EXPECT_TRUE(t.AllocatePoints(n));
        for (int k = 0; k < n; ++k) {
            t.X[k] = x0 + dx * float(k);
            t.Y[k] = y0;
            t.I[k] = inten;
        }
        // Good and selected make the track count for browsing and the fused view. doubleInd -1
        // means no partner until Pair links one. intRatio 85 is a marker that the pair view
        // replaces, so a remaining 85 shows the ratio was not written.
        t.good = t.selected = true;
        t.doubleInd = -1;
        t.intRatio = 85;
        // objNum only grows, so tracks added out of order, or a lower index added again, still lie
        // inside the table.
        m->objNum = std::max(m->objNum, i + 1);
        return t;
    }
    // Partners point at each other, so either one can be shown as the track.
    void Pair(int a, int b) {
        m->spot[a].doubleInd = b;
        m->spot[b].doubleInd = a;
    }
    // curSpot is set first so the shown track and the main window's current track agree; Show
    // makes the window visible before ShowTrack fills the rows and draws.
    void Show(int i) {
        m->curSpot = i;
        g->Show();
        g->ShowTrack(m->spot[i]);
    }
    // A drawable range: both axes run forwards, and each tick spacing is more than a hundredth of
    // its span, so no axis gets more than about a hundred ticks.
    void ExpectDrawable() {
        EXPECT_LT(p->firstXaxVal, p->lastXaxVal);
        EXPECT_LT(p->firstY0axVal, p->lastY0axVal);
        EXPECT_GT(p->tickDistXax, (p->lastXaxVal - p->firstXaxVal) / 100);
        EXPECT_GT(p->tickDistY0ax, (p->lastY0axVal - p->firstY0axVal) / 100);
    }
    // Row r, column k of the graph data; which quantity a row holds depends on the chosen view.
    float D(int r, int k) const { return g->data[r][k]; }

    TMainForm* m = nullptr;
    TGraphForm* g = nullptr;
    TPxgraph* p = nullptr;
};

TEST_F(GlidexTrackViews, ShowItemsAreOneGroupWithTheirCaptions) {
    Add(0, 20, 0, 1, 0.01f, 2);
    Show(0);
    // Order matters: Show Drift comes right after Intensity against Y, so the caption it is
    // expected to leave is the one that click set.
    struct {
        TMenuItem* item;
        const char* caption;
    } rows[] = {
        {g->Show_MSD_dT, "Show_(MSD-dT)"},     {g->ShowDistAutoCorr, "Show_(AutoCorr)"},
        {g->ShowXverYgraph, "Show_(X-ver-Y)"}, {g->ShowYverIntens, "Show_(Y-ver-Int)"},
        {g->ShowDrift, "Show_(Y-ver-Int)"},    {g->IntensityXY, "Show_(Int+XY)"},
    };
    TMenuItem* all[] = {g->IntensityXY,    g->Show_MSD_dT,    g->ShowDistAutoCorr,
                        g->ShowXverYgraph, g->ShowYverIntens, g->ShowDrift};
    for (const auto& r : rows) {
        ASSERT_TRUE(px::test::ClickMenu(r.item));
        EXPECT_EQ(g->ShowMenu->Caption(), r.caption);   // "Show Drift" leaves the caption
        // After every click exactly one of the six view items is checked, the one just clicked.
        for (TMenuItem* other : all) EXPECT_EQ(other->Checked(), other == r.item) << r.caption;
    }
}

TEST_F(GlidexTrackViews, XverYResetsItsRangeOnceAndKeepsPanning) {
    Add(0, 20, 0, 1, 0.01f, 2);
    Add(1, 20, 0, 3, 0.02f, 1);
    Show(0);
    // A stray start value shows whether choosing the view resets the range.
    p->firstXaxVal = 7;
    ASSERT_TRUE(px::test::ClickMenu(g->ShowXverYgraph));
    // Choosing X-Y sets a square range of ±1.2 µm with 0.2 µm ticks on both axes.
    EXPECT_EQ(p->firstXaxVal, -1.2);
    EXPECT_EQ(p->lastXaxVal, 1.2);
    EXPECT_EQ(p->firstY0axVal, -1.2);
    EXPECT_EQ(p->lastY0axVal, 1.2);
    EXPECT_EQ(p->tickDistXax, 0.2);
    EXPECT_EQ(p->tickDistY0ax, 0.2);
    p->firstXaxVal = -0.7;   // panned
    p->lastXaxVal = 1.7;
    // Showing another track in the same view keeps the panned range; only choosing the view resets
    // it.
    Show(1);
    EXPECT_EQ(p->firstXaxVal, -0.7);
    EXPECT_EQ(p->lastXaxVal, 1.7);
    // Relative X and Y, the line fit of Y on X and its residual.
    EXPECT_NEAR(D(0, 5), 0.1, 1e-6);
    // Track 1 has a constant Y, so relative Y, the fitted line and its residual are all 0;
    // relative X at point 5 is 5 · 0.02 = 0.1.
    EXPECT_FLOAT_EQ(D(1, 5), 0.0f);
    EXPECT_FLOAT_EQ(D(2, 5), 0.0f);
    EXPECT_FLOAT_EQ(D(3, 5), 0.0f);
    // Three curves for 20 points; lastXval is the point count.
    EXPECT_EQ(p->numOfGraphs, 3);
    EXPECT_EQ(p->lastXval, 20);
    // The residual curve stays on the left axis with the positions.
    EXPECT_FALSE(p->graphAttr[3].useY1);
    EXPECT_EQ(p->axXlab, "Distance X (um)");
    EXPECT_EQ(p->axY0lab, "Distance Y (µm)");
    // The note names the track and its length; a flat Y gives slope and offset 0.
    EXPECT_EQ(p->Note0, "Obj=1 (20points), Slope=0 offSet=0");
}

TEST_F(GlidexTrackViews, IntensityAgainstYWithItsLineFit) {
    SPOT& t = Add(0, 10, 0, 1, 0, 2);
    for (int k = 0; k < 10; ++k) {
        t.Y[k] = 2 + 0.1f * k;
        t.I[k] = 50 + 20 * k;   // intensity = 200 · Y − 350
    }
    Show(0);
    ASSERT_TRUE(px::test::ClickMenu(g->ShowYverIntens));
    EXPECT_FLOAT_EQ(D(0, 3), 2.3f);   // never relative
    // At k = 3, Y = 2.3 and the intensity is 110, exactly on the line, so the fitted value equals
    // the intensity and the residual is 0.
    EXPECT_FLOAT_EQ(D(1, 3), 110);
    EXPECT_NEAR(D(2, 3), 110, 1e-3);
    EXPECT_NEAR(D(3, 3), 0, 1e-3);
    EXPECT_EQ(p->axXlab, "Distance Y (µm)");
    EXPECT_EQ(p->axY0lab, "Intensity (AU)");
    EXPECT_NEAR(m->linRegSlope, 200, 1e-3);
    // The offset comes back from the first fitted value: 50 at Y = 2 gives 50 − 200 · 2 = −350.
    const double offset = D(2, 0) - m->linRegSlope * D(0, 0);
    EXPECT_NEAR(offset, -350, 1e-3);
    // The note shows the slope cut to three decimals, not rounded; the text after offSet= is taken
    // as printed.
    auto cut = [](double v) { return FloatToStr(std::trunc(v * 1000) / 1000); };
    EXPECT_EQ(p->Note0.substr(0, 13), "Obj=0, Slope=");
    EXPECT_EQ(p->Note0,
              "Obj=0, Slope=" + cut(m->linRegSlope) + " offSet=" + p->Note0.substr(p->Note0.find("offSet=") + 7));
}

// Chosen after the Intensity+XY view (time along X), the view takes the ranges of its own data and
// draws its curves.
TEST_F(GlidexTrackViews, IntensityAgainstYIsDrawnInItsDataRanges) {
    // Y climbs 0.03 µm per point from 4.5; the intensity falls 2 per point and alternates 20 above
    // and below that line.
    SPOT& t = Add(0, 40, 0, 1, 0, 2);
    for (int k = 0; k < 40; ++k) {
        t.Y[k] = 4.5f + 0.03f * k;
        t.I[k] = 150 - 2 * k + (k % 2 ? 20 : -20);   // residuals ±20 about the fitted line
    }
    Show(0);
    ASSERT_TRUE(px::test::ClickMenu(g->ShowYverIntens));
    // The X axis encloses the whole Y range, 4.5 … 5.67 µm, with room at both ends.
    EXPECT_LT(p->firstXaxVal, 4.5);
    EXPECT_GT(p->lastXaxVal, 4.5 + 0.03 * 39);
    // The left axis must reach below the residuals' −20 and above 170, past the intensity peak of
    // 168 (k = 1: 150 − 2 + 20).
    EXPECT_LT(p->firstY0axVal, -20);   // the residual curve
    EXPECT_GT(p->lastY0axVal, 170);
    ExpectDrawable();
    // firstOut and lastOut cover all 40 points.
    EXPECT_EQ(p->firstOut, 0);
    EXPECT_EQ(p->lastOut, 40);
    int curvePixels = 0;   // the intensity curve inside the plot
    for (int y = 0; y < p->lenY; ++y)
        for (int x = p->leftXpos; x < p->lenX; ++x)
            curvePixels += TColor(p->Bmp->Canvas->Pixels[x][y]) == p->graphAttr[1].color;
    // More than 200 pixels in curve 1's colour right of the plot's left edge show that the
    // intensity curve was really drawn.
    EXPECT_GT(curvePixels, 200);
    // Without points: a range that draws (0 … 1), no stale one.
    t.len = 0;
    // A redraw with no points falls back to 0 … 1 instead of keeping the previous track's range.
    g->ShowTrack(t);
    EXPECT_EQ(p->firstXaxVal, 0);
    EXPECT_EQ(p->lastXaxVal, 1);
    ExpectDrawable();
}

TEST_F(GlidexTrackViews, DynamicXYGrowsAndStartsAgain) {
    Add(0, 30, 0, 1, 0.01f, 2);
    Show(0);
    ASSERT_TRUE(px::test::ClickMenu(g->ShowXverYgraph));
    ASSERT_TRUE(px::test::ClickMenu(g->DynamicXY));
    // The point counter restarts from 0, so each 50 ms tick adds exactly one point.
    g->increase = 0;
    px::test::AdvanceTime(50);
    // One tick shows one point, 30 ticks the whole 30-point track, and the next tick wraps to 0
    // before growing again.
    EXPECT_EQ(p->lastXval, 1);
    px::test::AdvanceTime(29 * 50);
    EXPECT_EQ(p->lastXval, 30);
    px::test::AdvanceTime(50);
    EXPECT_EQ(p->lastXval, 0);
    px::test::AdvanceTime(50);
    EXPECT_EQ(p->lastXval, 1);
}

// ---------------------------------------------------------------------------------------------
// Pair view

TEST_F(GlidexTrackViews, PairWithALaterPartner) {
    // Track 4: frames 100 … 109; partner 9: frames 105 … 114, 0.1 µm away, intensity 59 against 100.
    for (int i = 0; i < 10; ++i) Add(i, 3, 0, 0, 0, 0);
    // The ten short tracks added first fill indices 0 … 9, so both pair members are inside the
    // table.
    SPOT& t = Add(4, 10, 100, 1, 0.01f, 2);
    SPOT& q = Add(9, 10, 105, 1.05f, 0.01f, 2.1f, 59);
    Pair(4, 9);
    // A first stop of 4 frames shows up as time = 4 · dTime in the second note.
    t.stopTime[0] = 4;
    Show(4);
    // Row 7 is filled with a value no pair view produces, to catch columns left unwritten.
    for (int n = 0; n < 16; ++n) g->data[7][n] = 77;   // what a previous view left
    g->ShowTrack(t);
    const int frames = 16;   // 100 … 115, both ends
    EXPECT_EQ(p->numOfGraphs, 7);
    EXPECT_EQ(p->lastXval, frames - 1);
    // Column 0 is frame 100, so time starts at 100 · dTime, not at 0.
    EXPECT_FLOAT_EQ(D(0, 0), float(m->dTime * 100));
    EXPECT_FLOAT_EQ(D(1, 0), 1.0f);
    // Partner rows are kMissing before the partner's first frame; column 5, frame 105, holds its
    // first X of 1.05.
    EXPECT_EQ(D(3, 0), glidex::kMissing);
    EXPECT_FLOAT_EQ(D(3, 5), 1.05f);
    // Row 5 marks frames where both tracks exist: 0 at frame 104, 1 from 105.
    EXPECT_EQ(D(5, 4), 0);
    EXPECT_EQ(D(5, 5), 1);
    EXPECT_NEAR(D(6, 5), 0.1, 1e-6);   // track point 5 beside partner point 0
    // The ratio is partner over track intensity: 59 / 100 = 0.59.
    EXPECT_FLOAT_EQ(D(7, 5), 0.59f);
    EXPECT_EQ(D(7, 12), glidex::kMissing);   // only the partner: missing, not the old content
    EXPECT_EQ(D(7, 15), glidex::kMissing);
    EXPECT_FLOAT_EQ(D(7, 2), 100.0f);   // only the track: its intensity
    // Each curve is drawn only over its own columns: the track over 0 … 10, the partner from 5 to
    // 15, the ratio row up to the frame count.
    EXPECT_EQ(p->graphAttr[1].first, 0);
    EXPECT_EQ(p->graphAttr[1].last, 10);
    EXPECT_EQ(p->graphAttr[3].first, 5);
    EXPECT_EQ(p->graphAttr[4].first, 5);
    EXPECT_EQ(p->graphAttr[3].last, 15);
    EXPECT_EQ(p->graphAttr[7].last, frames);
    // Ratio and distance go on the right axis, the partner positions on the left; distance is
    // drawn as bars.
    EXPECT_TRUE(p->noBigNegative);
    EXPECT_TRUE(p->graphAttr[5].show);
    EXPECT_TRUE(p->graphAttr[6].useY1 && p->graphAttr[7].useY1);
    EXPECT_FALSE(p->graphAttr[3].useY1 || p->graphAttr[4].useY1);
    EXPECT_EQ(p->graphAttr[6].grType, gtBar);
    EXPECT_EQ(p->firstXaxVal, 0);
    // The note gives positions, first frames, lengths, the stop time, the ratio and the 5 shared
    // frames 105 … 109.
    EXPECT_EQ(p->Note1, "x1=1, x2=1.06, y1=2, y2=2.1, f1=100, f2=105, len1=10, len2=10, time=" +
                            FloatToStr(m->dTime * 4) + ", IntRatio=0.59, points=5");
    // The ratio is stored on the shown track only; the partner keeps its marker 85.
    EXPECT_FLOAT_EQ(t.intRatio, 0.59f);
    EXPECT_FLOAT_EQ(q.intRatio, 85.0f);

    // The other views draw whole rows again.
    for (TMenuItem* view : {g->Show_MSD_dT, g->ShowDistAutoCorr, g->ShowXverYgraph, g->ShowDrift}) {
        // Every other view clears noBigNegative and each curve's first and last, so whole rows are
        // drawn; going back to Intensity+XY between views rebuilds the pair state each time.
        ASSERT_TRUE(px::test::ClickMenu(view));
        EXPECT_FALSE(p->noBigNegative);
        for (int c = 1; c <= 7; ++c) EXPECT_EQ(p->graphAttr[c].first + p->graphAttr[c].last, 0) << c;
        ASSERT_TRUE(px::test::ClickMenu(g->IntensityXY));
    }
    // The fused view also clears curve 1's range.
    ASSERT_TRUE(px::test::ClickMenu(m->ShowFusedTracks));
    EXPECT_EQ(p->graphAttr[1].last, 0);
}

TEST_F(GlidexTrackViews, CrosstalkCorrectionOfTheRatio) {
    // Both tracks sit at the same place over frames 10 … 14, with intensities 100 and 59.
    Add(0, 5, 10, 1, 0, 1, 100);
    Add(1, 5, 10, 1, 0, 1, 59);
    Pair(0, 1);
    for (bool correct : {false, true}) {
        g->Correct9percent->Checked = correct;
        Show(0);
        // Without the correction the ratio is 59 / 100 = 0.59; with it the ratio comes out 0.09
        // lower, 0.5, both on the track and in row 7.
        EXPECT_FLOAT_EQ(m->spot[0].intRatio, correct ? 0.5f : 0.59f);
        EXPECT_FLOAT_EQ(D(7, 0), correct ? 0.5f : 0.59f);
    }
}

TEST_F(GlidexTrackViews, NeverCloseGivesZeroPointsABeepAndNoChange) {
    Add(0, 5, 0, 1, 0, 1);
    Add(1, 5, 0, 2, 0, 1);   // 1 µm away, beyond the 0.2 µm limit
    Pair(0, 1);
    // The message is queued before Show; Pending 0 afterwards means it was shown, and exactly one
    // beep was added.
    auto& host = px::test::Host();
    host.ExpectMessage("ZERO points");
    const int beeps = host.Beeps();
    Show(0);
    EXPECT_EQ(host.Pending(), 0u);
    EXPECT_EQ(host.Beeps(), beeps + 1);
    // With no close frames the ratio is not written, so the marker 85 stays.
    EXPECT_FLOAT_EQ(m->spot[0].intRatio, 85.0f);
}

// ---------------------------------------------------------------------------------------------
// MSD over lag

TEST_F(GlidexTrackViews, MsdOfTwentyPoints) {
    Add(0, 20, 0, 1, 0.05f, 2);   // straight: MSD(k) = (0.05 k)², slope 2 on log axes
    Show(0);
    ASSERT_TRUE(px::test::ClickMenu(g->Show_MSD_dT));
    EXPECT_EQ(p->firstXval, 1);
    // Twenty points give lags 1 … 9 in columns 1 to 9; row 0 is log time, row 1 is log MSD.
    EXPECT_EQ(p->lastXval, 10);   // lags 1 … 9
    for (int k = 1; k <= 9; ++k) {
        EXPECT_NEAR(D(0, k), std::log(m->dTime * k), 1e-5) << k;
        EXPECT_NEAR(D(1, k), std::log(0.0025 * k * k), 1e-4) << k;
    }
    // Row 2 holds 1000 / (dTime · lag) for lags 1 and 2, and the fitted log MSD from lag 3 on,
    // which on this straight track matches row 1.
    EXPECT_FLOAT_EQ(D(2, 1), float(1000 / m->dTime));   // lags 1 and 2 keep their weights
    EXPECT_FLOAT_EQ(D(2, 2), float(1000 / (2 * m->dTime)));
    EXPECT_NEAR(D(2, 5), D(1, 5), 1e-3);   // fitted from lag 3
    // log MSD = 2 · log(lag · dTime) + constant, so the slope is 2; the second note shows it
    // rounded to four places.
    EXPECT_NEAR(m->linRegSlope, 2, 1e-3);
    EXPECT_EQ(p->Note1, FloatToStr(TMainForm::Rounding(m->linRegSlope, 4)));
    EXPECT_EQ(p->axXlab, "dt (s)");
    EXPECT_EQ(p->axY0lab, "MSD (µm2)");
    for (int c = 1; c <= 4; ++c) EXPECT_FALSE(p->graphAttr[c].useY1);
    const double minX = std::log(m->dTime), maxX = std::log(9 * m->dTime);
    // The X axis reaches 20% of |log t| beyond the first and the last lag.
    EXPECT_NEAR(p->firstXaxVal, minX - std::fabs(0.2 * minX), 1e-5);
    EXPECT_NEAR(p->lastXaxVal, maxX + std::fabs(0.2 * maxX), 1e-5);
    ExpectDrawable();
}

TEST_F(GlidexTrackViews, MsdWithAStaticLagAndShortTracks) {
    // Back and forth between two places: even lags do not move (MSD 0, no logarithm).
    SPOT& t = Add(0, 20, 0, 1, 0, 2);
    // X alternates 1.0 and 1.1: each odd lag moves 0.1 µm (MSD 0.01), each even lag comes back to
    // the same place.
    for (int k = 0; k < 20; ++k) t.X[k] = k % 2 ? 1.1f : 1.0f;
    Show(0);
    ASSERT_TRUE(px::test::ClickMenu(g->Show_MSD_dT));
    // An MSD of 0 is written as −1e6 in place of a logarithm and gets weight 0.
    EXPECT_EQ(D(1, 2), -1e6f);
    EXPECT_EQ(D(2, 2), 0);
    EXPECT_NEAR(D(1, 3), std::log(0.01), 1e-4);
    EXPECT_NEAR(m->linRegSlope, 0, 1e-4);   // odd lags all alike
    // The −1e6 placeholder does not stretch the left axis.
    EXPECT_GT(p->firstY0axVal, -100);
    ExpectDrawable();

    Add(1, 7, 0, 1, 0.05f, 2);   // lags 1 and 2 only: no fit lag
    Show(1);
    // With no lag to fit, the slope is 0 and the note reads 0.
    EXPECT_EQ(m->linRegSlope, 0);
    EXPECT_EQ(p->Note1, "0");
    ExpectDrawable();
    Add(2, 3, 0, 1, 0.05f, 2);   // no lag at all
    Show(2);
    // Even with no lag at all the axes get a drawable range.
    ExpectDrawable();
}

// ---------------------------------------------------------------------------------------------
// Distance autocorrelation

TEST_F(GlidexTrackViews, DistanceHistogramOfOneTrack) {
    // 3-4-5 triangle: distances from the origin 5000, 5036, 5072 nm (5 bins of 7.2 nm apart).
    SPOT& t = Add(0, 3, 0, 0, 0, 0);
    for (int k = 0; k < 3; ++k) {
        // X = 0.6 r and Y = 0.8 r with r = 5 + 0.036 k µm, so the distance from the origin grows
        // 36 nm per point.
        t.X[k] = 0.6f * (5 + 0.0072f * 5 * k);
        t.Y[k] = 0.8f * (5 + 0.0072f * 5 * k);
    }
    // Distances from the origin here; the last part sets format2016 for distances from the first
    // point.
    m->format2016 = false;
    m->curSpot = 0;
    Show(0);
    ASSERT_TRUE(px::test::ClickMenu(g->ShowDistAutoCorr));
    // Differences 36, 36 and 72 nm: bins 1004/1005 and 1009/1010 depending on rounding.
    std::vector<float> d(3);
    // The expected histogram is built with the same library calls and 7.2 nm bins, so the view is
    // checked without depending on how the differences round.
    glidex::PointDistances_nm(t.X, t.Y, 3, false, d.data());
    std::int64_t h[glidex::kStepBins] = {};
    glidex::CountPairDifferences(d.data(), 3, 7.2, 0, h);
    int first = -1, last = -1;
    // first becomes the bin just before the first non-empty one and last the last non-empty bin;
    // bin 0 is not searched.
    for (int k = 1; k < glidex::kStepBins; ++k)
        if (h[k]) {
            if (first < 0) first = k - 1;
            last = k;
        }
    EXPECT_EQ(p->firstXval, 0);
    EXPECT_EQ(p->lastXval, last - first);   // the last non-empty bin is not drawn
    // Column j holds bin first + j; bin 1000 is a difference of 0, so X is (bin − 1000) · 7.2 nm.
    EXPECT_FLOAT_EQ(D(0, 0), float((first - 1000) * 7.2));
    EXPECT_EQ(D(1, 1), float(h[first + 1]));
    EXPECT_EQ(p->numOfGraphs, 1);
    EXPECT_EQ(p->axXlab, "Distance (nm)");
    EXPECT_EQ(p->axY0lab, "Number");
    EXPECT_EQ(p->Note0, "Obj=0,  3 dataPoints");
    EXPECT_NEAR(p->lastXaxVal, (last - 1000) * 7.2, 1e-3);
    ExpectDrawable();

    // Measured from the first point (2016 files): every pair of a static track in bin 1000.
    for (int k = 0; k < 3; ++k) t.X[k] = t.Y[k] = 4;
    m->format2016 = true;
    g->ShowTrack(t);
    EXPECT_EQ(p->lastXval, 1);   // only the empty bin before it
    // Column 0 is the bin just before a difference of 0 and counts nothing.
    EXPECT_EQ(D(1, 0), 0);
    ExpectDrawable();
}

// ---------------------------------------------------------------------------------------------
// Drift and fused tracks

TEST_F(GlidexTrackViews, DriftBeforeAndAfterACorrection) {
    Add(0, 10, 0, 1, 0, 1);
    Show(0);
    ASSERT_TRUE(px::test::ClickMenu(g->ShowDrift));
    // With no drift recorded, the view has no frames and the note reads 0, yet all three axes stay
    // drawable.
    EXPECT_EQ(p->lastXval, 0);
    EXPECT_EQ(p->Note0, "0");
    ExpectDrawable();
    EXPECT_LT(p->firstY1axVal, p->lastY1axVal);

    // Drift grows 0.01 µm in X and −0.02 µm in Y per frame up to frame 50, then stays; the view
    // shows 50 frames.
    for (int f = 0; f <= 10000; ++f) {
        const int c = std::min(f, 50);
        m->driftX[f] = 0.01 * c;
        m->driftY[f] = -0.02 * c;
    }
    // Spot counts for the first 60 frames, drawn on the right axis.
    for (int f = 0; f < 60; ++f) m->count[f] = 3.7f;
    g->ShowTrack(m->spot[0]);
    EXPECT_EQ(p->lastXval, 50);
    EXPECT_EQ(p->Note0, "50");
    EXPECT_EQ(p->numOfGraphs, 3);
    EXPECT_TRUE(p->graphAttr[3].useY1);
    EXPECT_NEAR(p->lastXaxVal, m->dTime * 50, 1e-12);
    EXPECT_NEAR(p->lastY1axVal, 3.6, 1e-12);   // the count cut to a whole number
    // The left axis is 1.2 times the extremes of frames 0 … 49: 0.49 in X and −0.98 in Y.
    EXPECT_NEAR(p->lastY0axVal, 0.49 * 1.2, 1e-6);
    EXPECT_NEAR(p->firstY0axVal, -0.98 * 1.2, 1e-6);
    // Row 1 is X drift: 0.01 · 20 = 0.2 at frame 20.
    EXPECT_FLOAT_EQ(D(1, 20), 0.2f);
    EXPECT_EQ(p->axXlab, "Time (s)");
    EXPECT_EQ(p->axY0lab, "Drift (µm)");
}

TEST_F(GlidexTrackViews, FusedTracksAndTooShort) {
    // Selected tracks 0 and 1 are fused; track 2 is not selected and stays out.
    Add(0, 10, 0, 1, 0.1f, 2);
    Add(1, 5, 0, 1, 0.1f, 2);
    Add(2, 8, 0, 1, 0.1f, 2, 100).selected = false;
    ASSERT_TRUE(px::test::ClickMenu(m->ShowFusedTracks));
    // Each fused track adds len − 1 path points: 9 + 4 = 13.
    EXPECT_EQ(p->lastXval, 13);
    EXPECT_EQ(p->sizeX, TGraphForm::kRowLen);
    EXPECT_FLOAT_EQ(D(0, 0), 0.96f);
    EXPECT_FLOAT_EQ(D(1, 0), 1.96f);
    EXPECT_NEAR(D(1, 12), 1.96 * 13, 1e-4);
    EXPECT_TRUE(g->dataReady && p->dataReady);
    EXPECT_EQ(p->numOfGraphs, 1);
    EXPECT_EQ(p->axXlab, "X position (µm)");
    EXPECT_EQ(p->axY0lab, "Y position (µm)");
    // Both axes share one range, so the path keeps its shape.
    EXPECT_EQ(p->firstXaxVal, p->firstY0axVal);
    EXPECT_EQ(p->lastXaxVal, p->lastY0axVal);
    // The fused view opens the track window itself.
    EXPECT_TRUE(g->Visible());

    m->spot[0].selected = false;
    // Only the 3-point track added again is selected now.
    Add(1, 3, 0, 1, 0.1f, 2);   // two path points
    // A sentinel lastXval shows whether the refused view leaves the graph alone.
    p->lastXval = 99;
    px::test::Host().ExpectMessage("Too short XY track");
    g->ShowFusedTracks();
    EXPECT_EQ(px::test::Host().Pending(), 0u);
    // The message was shown, and the graph still holds 99.
    EXPECT_EQ(p->lastXval, 99);
}

TEST_F(GlidexTrackViews, CoincidentFusedPointsStillDraw) {
    // Two tracks with all eight points on the one place (0.04, 0.04).
    for (int i = 0; i < 2; ++i) {
        SPOT& t = Add(i, 4, 0, 0.04f, 0, 0.04f);
        (void)t;
    }
    g->ShowFusedTracks();
    // 3 + 3 path points; a path of size zero still gets drawable axes.
    EXPECT_EQ(p->lastXval, 6);
    ExpectDrawable();
}

}   // namespace
