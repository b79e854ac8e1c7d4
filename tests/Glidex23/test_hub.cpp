// The selection hub in the running main window: filters, notes, menus, the Dlat distribution and the
// averaged MSD curve.
#include "Program.h"
#include "RunningGlidex.h"
#include "ScriptedHost.h"
#include "TestDriver.h"
#include "main.h"
#include "measures/Measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

// Drives the main window's selection and analysis hub on tracks built in memory. Walk builds
// seeded random walks and Line builds straight runs along X. Both measure the track the way the
// file reader does, so CalcDist finds Dlat, vel and the movement flags filled in, and both raise
// objNum to cover the new index. Tests either call CalcDist directly or click filter and analysis
// menu items, which rerun the selection. They then read the selected count, the notes, the menu
// captions, and the rows of leftData and rightData through L and R. GlidexHubKept checks that the
// MSD and Dlat values kept per track follow later changes of interval, mode and dimension.
class GlidexHub : public RunningGlidex {
protected:
    // Track i: a random walk of len points with the given step spread (µm), measured as the reader does.
    SPOT& Walk(int i, int len, float stepUm, unsigned seed) {
        // Each track has its own seed, so its walk repeats while differing from the other tracks.
        std::mt19937 rng(seed);
        std::normal_distribution<float> step(0, stepUm);
        SPOT& t = f->spot[i];
        t.good = true;
        t.len = len;
        t.AllocatePoints(len);
        for (int p = 1; p < len; ++p) {
            t.X[p] = t.X[p - 1] + step(rng);
            t.Y[p] = t.Y[p - 1] + step(rng);
        }
        // MeasureTrack fills the track's measured fields (Dlat, vel and the movement data among
        // them), which CalcDist and the filters read later.
        f->MeasureTrack(t, true);
        // objNum only grows, so tracks built out of order still all count.
        f->objNum = std::max(f->objNum, i + 1);
        return t;
    }
    // Track i moving `perFrame` µm along X per frame.
    SPOT& Line(int i, int len, float perFrame) {
        SPOT& t = f->spot[i];
        t.good = true;
        t.len = len;
        t.AllocatePoints(len);
        // Only X moves. Y is left as AllocatePoints set it, so the step per frame is exactly
        // perFrame.
        for (int p = 0; p < len; ++p) t.X[p] = perFrame * float(p);
        f->MeasureTrack(t, true);
        f->objNum = std::max(f->objNum, i + 1);
        return t;
    }
    float L(int r, int k) const { return f->leftData[r][k]; }
    float R(int r, int k) const { return f->rightData[r][k]; }
};

// The default 778-pixel client area splits into two 389-pixel graphs, with the right one starting
// at x = 389. Each graph is the client height minus the 24-pixel status bar.
TEST_F(GlidexHub, GraphsStartAtWindowSize) {
    for (TPxgraph* g : {f->LeftGraph, f->RightGraph}) {
        EXPECT_EQ(g->Bmp->Width(), 389);
        EXPECT_EQ(g->Bmp->Height(), 405 - 24);
    }
    EXPECT_EQ(f->RightGraph->bmpLeft, 389);
}

TEST_F(GlidexHub, DefaultFiltersSelectTheGoodTracks) {
    for (int i = 0; i < 6; ++i) Walk(i, 30 + i, 0.05f, unsigned(i));
    // Clearing good after measuring leaves five good tracks. The default filters keep all five.
    f->spot[2].good = false;
    f->CalcDist(f->spot);
    EXPECT_EQ(f->numOFgood, 5);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f->spot[i].selected, i != 2) << i;
    EXPECT_EQ(f->StatBar->Panels->Items[0]->Text(),
              "6 objects (5 selected), IntThresh=50, length=100 points, velThresh=0.5");
    EXPECT_EQ(f->RightGraph->Note1, "5 from (6 obj) ");
    EXPECT_EQ(f->LeftGraph->Note1, "5 from (6 obj) ");
    EXPECT_TRUE(f->dataReady);
}

TEST_F(GlidexHub, FewerThanThreeSelectedLeavesTheAnalysesAlone) {
    for (int i = 0; i < 3; ++i) Walk(i, 40, 0.05f, unsigned(i));
    f->spot[0].good = false;
    f->LeftGraph->Note0 = "left before";
    f->RightGraph->Note1 = "note1 before";
    f->CalcDist(f->spot);
    EXPECT_EQ(f->numOFgood, 2);
    // With two selected tracks, only the right Note0 is replaced, and the right axis ends go back
    // to 0.001 and 1. Note1 and the left note keep their earlier text, and dataReady turns false.
    EXPECT_EQ(f->RightGraph->Note0, "Too few objects selected");
    EXPECT_EQ(f->RightGraph->Note1, "note1 before");
    EXPECT_EQ(f->RightGraph->lastXaxVal, double(0.001f));
    EXPECT_EQ(f->RightGraph->lastY0axVal, double(0.001f));
    EXPECT_EQ(f->RightGraph->lastY1axVal, 1.0);
    EXPECT_EQ(f->LeftGraph->Note0, "left before");
    EXPECT_FALSE(f->dataReady);

    f->spot[0].good = true;
    // Three selected tracks are enough to run both analyses again.
    f->CalcDist(f->spot);
    EXPECT_EQ(f->numOFgood, 3);
    EXPECT_EQ(f->RightGraph->Note0.rfind("AverDlat=", 0), 0u);
    EXPECT_EQ(f->LeftGraph->Note0.rfind("Aver. Dlat=", 0), 0u);
    EXPECT_TRUE(f->dataReady);
}

TEST_F(GlidexHub, NoteNamesTheActiveThresholds) {
    // 120 tracks; 57 pass all four radio filters.
    for (int i = 0; i < 120; ++i) {
        SPOT& t = f->spot[i];
        t.good = true;
        const bool in = i < 57;
        // Tracks from 57 on fail every one of the four thresholds, so only the first 57 can pass
        // whichever filter runs last.
        t.len = in ? 100 : 100 + i;    // Show Short keeps len <= 100
        t.Dlat = in ? 0.01f : 0.02f;   // Select Slow keeps <= 0.05
        t.intens = in ? 40 : 45;       // Weak keeps <= 50
        t.vel = in ? 0.2f : 0.3f;      // Slow Moving keeps <= 0.5
    }
    f->objNum = 120;
    ASSERT_TRUE(px::test::ClickMenu(f->ShowShort));
    ASSERT_TRUE(px::test::ClickMenu(f->WeakInt));
    ASSERT_TRUE(px::test::ClickMenu(f->SelectLowDlat));
    ASSERT_TRUE(px::test::ClickMenu(f->LowVelocities));
    // Each click reruns the selection, so the count already reflects all four filters.
    EXPECT_EQ(f->numOFgood, 57);
    // The empty field between the two commas is part of the expected note.
    EXPECT_EQ(f->RightGraph->Note1, "57 from (120 obj) Dlat-Thr=0.05µm2/s, , Int-Thr=50, Len-Thr=100, Vel-Thr=0.5");
    EXPECT_EQ(f->LeftGraph->Note1, f->RightGraph->Note1);
}

TEST_F(GlidexHub, RadioFiltersCheckTheirItemAndNameTheirGroup) {
    struct Case {
        TMenuItem* item;
        TMenuItem* group;
        const char* caption;
    } cases[] = {
        {f->ShowShort, f->LenSet, "LenSet(Short)"},
        {f->ShowLong, f->LenSet, "LenSet(Long)"},
        {f->ShowAll, f->LenSet, "LenSet(All)"},
        {f->WeakInt, f->intThreshold, "Intens(Weak)"},
        {f->BrightInt, f->intThreshold, "Intens(Bright)"},
        {f->All_Int, f->intThreshold, "Intens(All)"},
        {f->SelectLowDlat, f->DlatSetting, "DlatSet(Low)"},
        {f->SelectHighDlat, f->DlatSetting, "DlatSet(High)"},
        {f->SelectAllDlat, f->DlatSetting, "DlatSet(All)"},
        {f->LowVelocities, f->VelSet, "VelSet(Low)"},
        {f->HighVelocities, f->VelSet, "VelSet(High)"},
        {f->AllVelocities, f->VelSet, "VelSet(All)"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(px::test::ClickMenu(c.item)) << c.caption;
        EXPECT_TRUE(c.item->Checked) << c.caption;
        EXPECT_EQ(c.group->Caption(), c.caption);
    }
    // ShowShort and HighVelocities end unchecked because a later item in the same group was
    // clicked. Only one item per group stays checked.
    EXPECT_FALSE(f->ShowShort->Checked);
    EXPECT_FALSE(f->HighVelocities->Checked);
}

TEST_F(GlidexHub, FilterMenuCaptionAndExclusiveMovementItems) {
    ASSERT_TRUE(px::test::ClickMenu(f->StoppingSpots));
    ASSERT_TRUE(px::test::ClickMenu(f->TwoStepsOnly));
    ASSERT_TRUE(px::test::ClickMenu(f->AbsoluteXspeed));
    EXPECT_EQ(f->FILTER->Caption(), "FILTER(absX)(2st)(St)");
    // Fast and slow moving are exclusive: checking SlowMovingSpots unchecks FastMovingSpots, and
    // the caption gains (S+).
    ASSERT_TRUE(px::test::ClickMenu(f->FastMovingSpots));
    ASSERT_TRUE(px::test::ClickMenu(f->SlowMovingSpots));
    EXPECT_FALSE(f->FastMovingSpots->Checked);
    EXPECT_EQ(f->FILTER->Caption(), "FILTER(absX)(2st)(St)(S+)");
    ASSERT_TRUE(px::test::ClickMenu(f->FastMovingSpots));
    EXPECT_FALSE(f->SlowMovingSpots->Checked);
    // A second click on StoppingSpots turns it off and drops (St). Fast moving now shows as (F+),
    // and NonStop adds (NS+).
    ASSERT_TRUE(px::test::ClickMenu(f->StoppingSpots));
    ASSERT_TRUE(px::test::ClickMenu(f->NonStopSpots));
    EXPECT_EQ(f->FILTER->Caption(), "FILTER(absX)(2st)(F+)(NS+)");
}

TEST_F(GlidexHub, SlowMovingOnlyDropsTracksWithAFastRun) {
    // Four nearly still walks plus one fast line make five tracks. Only the fast line has a fast
    // run, so only it is dropped.
    for (int i = 0; i < 4; ++i) Walk(i, 40, 0.001f, unsigned(i));   // slow: 0.001 µm steps
    SPOT& fast = Line(4, 40, 0.5f);                                 // 0.5 µm per 30 ms frame: about 17 µm/s
    ASSERT_TRUE(px::test::ClickMenu(f->SlowMovingSpots));
    EXPECT_TRUE(fast.fastMoving);
    EXPECT_FALSE(fast.selected);
    EXPECT_EQ(f->numOFgood, 4);
}

TEST_F(GlidexHub, AnalysisItemsRouteToTheirGraphAndNameTheirMenu) {
    for (int i = 0; i < 4; ++i) Walk(i, 40, 0.05f, unsigned(i));
    // Without a record length, the Dlat-over-time view would have nothing to divide by.
    f->maxTimeSec = 40 * f->dTime;   // as the reader sets it: Dlat over time has a record to divide
    struct Case {
        TMenuItem* item;
        TMenuItem* menu;
        const char* caption;
    } cases[] = {
        {f->L_ShowIntens, f->LeftMenu, "Left-IntensityDistr"},
        {f->L_ShowDlat, f->LeftMenu, "Left-D_lat"},
        {f->L_ShowMSD, f->LeftMenu, "Left-MSD-dT"},
        {f->L_ShowDlatLenDistr, f->LeftMenu, "Left-Len-Dlat"},
        {f->L_ShowIntMobDistr, f->LeftMenu, "Left-Int-Mob"},
        {f->L_ShowIntVelDistr, f->LeftMenu, "Left-Int-Vel"},
        {f->L_ShowAngleDistr, f->LeftMenu, "Left-Angle Distr."},
        {f->L_ShowAbsTrackLenDistr, f->LeftMenu, "Left-Abs. Track Len"},
        {f->L_ShowInstantVel, f->LeftMenu, "Left-InstVel"},
        {f->L_ShowInstIntens, f->LeftMenu, "Left-InstIntensDist"},
        {f->L_MobilitySlopeDist, f->LeftMenu, "Left-MobSlopeDist"},
        {f->R_ShowIntens, f->Right, "Right-Intensity-Distr"},
        {f->R_ShowDlat, f->Right, "Right-D_lat"},
        {f->R_ShowMSD, f->Right, "Right-MSD-dT"},
        {f->R_ShowRMSD, f->Right, "Right-Distance-Tm"},
        {f->R_ShowVelDist, f->Right, "Right-Velocity_Distr"},
        {f->R_ShowInstantVel, f->Right, "Right-InstVel"},
        {f->R_Intensity_InstantVel, f->Right, "R-Intens-InstVel"},
        {f->R_ShowTimeCourse, f->Right, "Right-Intens-Time"},
        {f->R_ShowVelocityTime, f->Right, "Right-Velocity-Time"},
        {f->R_ShowDlatVerTime, f->Right, "Right-Dlat-Time"},
        {f->R_DistanceToNeighbDistrib, f->Right, "Right-Dist To Neighb."},
        {f->R_ShowStepDistr, f->Right, "Right-Step_Distr"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(px::test::ClickMenu(c.item)) << c.caption;
        EXPECT_TRUE(c.item->Checked) << c.caption;
        EXPECT_EQ(c.menu->Caption(), c.caption);
    }
    // The two analyses built so far, each on the other graph than at start.
    ASSERT_TRUE(px::test::ClickMenu(f->L_ShowMSD));
    ASSERT_TRUE(px::test::ClickMenu(f->R_ShowDlat));
    EXPECT_EQ(f->LeftGraph->Note0.rfind("AverDlat=", 0), 0u);
    // The MSD analysis uses 5 curves and Dlat uses 3, on whichever side they are drawn.
    EXPECT_EQ(f->LeftGraph->numOfGraphs, 5);
    EXPECT_EQ(f->RightGraph->Note0.rfind("Aver. Dlat=", 0), 0u);
    EXPECT_EQ(f->RightGraph->numOfGraphs, 3);
    // Sampling every 997th value covers the whole row without checking each one.
    for (int k = 0; k < TMainForm::kRowLen; k += 997) EXPECT_EQ(R(3, k), 0) << k;   // curve 3 lies on 0 on the right
}

TEST_F(GlidexHub, ShowFreqAndAutoScalingToggleAndRerun) {
    for (int i = 0; i < 3; ++i) Walk(i, 40, 0.05f, unsigned(i));
    ASSERT_TRUE(px::test::ClickMenu(f->ShowFreq));
    EXPECT_TRUE(f->ShowFreq->Checked);
    EXPECT_EQ(f->ShowFreq->Caption(), "ShowAbs");
    EXPECT_EQ(f->LeftGraph->axY0lab, "Frequency (%)");
    EXPECT_EQ(f->RightGraph->axY1lab, "Number of objects (%)");
    // Row 4 holds the number of tracks at a lag. With three tracks that is 3, and with ShowFreq it
    // becomes 100 percent.
    EXPECT_EQ(R(4, 1), 100);
    ASSERT_TRUE(px::test::ClickMenu(f->ShowFreq));
    EXPECT_EQ(f->ShowFreq->Caption(), "ShowFreq");
    EXPECT_EQ(f->LeftGraph->axY0lab, "Number of objects");
    EXPECT_EQ(R(4, 1), 3);

    // With AutoScaling off, CalcDist leaves the axis range already set.
    ASSERT_TRUE(px::test::ClickMenu(f->AutoScaling));
    EXPECT_FALSE(f->AutoScaling->Checked);
    f->RightGraph->lastXaxVal = 123;   // the user's range stays without AutoScaling
    f->CalcDist(f->spot);
    EXPECT_EQ(f->RightGraph->lastXaxVal, 123);
}

TEST_F(GlidexHub, IndependentPairsRemeasuresEveryTrack) {
    for (int i = 0; i < 3; ++i) Walk(i, 50, 0.05f, unsigned(i));
    const float before = f->spot[1].Dlat;
    // The click remeasures every track with IndependentPairs on. Its Dlat and vel must match a
    // direct computation under the same settings.
    ASSERT_TRUE(px::test::ClickMenu(f->IndependentPairs));
    EXPECT_TRUE(f->IndependentPairs->Checked);
    EXPECT_EQ(f->FILTER->Caption(), "FILTER(IP)");
    glidex::GlidexSettings s = f->settings;
    s.IndependentPairs = true;
    float msd[glidex::kTimeTable], dl[glidex::kTimeTable];
    EXPECT_EQ(f->spot[1].Dlat, float(glidex::SpotMsdDlat_um2PerT(f->spot[1], msd, dl, s.MsdInterval(), s)));
    EXPECT_EQ(f->spot[1].vel, glidex::MeanSpeed_umPerT(f->spot[1], s));
    EXPECT_NE(f->spot[1].Dlat, before);
    // Unchecking remeasures again and brings Dlat back to its first value.
    ASSERT_TRUE(px::test::ClickMenu(f->IndependentPairs));
    EXPECT_EQ(f->spot[1].Dlat, before);
    EXPECT_EQ(f->FILTER->Caption(), "FILTER");
}

// ---- Dlat distribution ----

TEST_F(GlidexHub, DlatOutlineAndBars) {
    // With the default bin width of 0.02, the counts per bin are 1, 2, 0, 1.
    const float dlat[] = {0.01f, 0.03f, 0.035f, 0.07f};   // bins 0, 1, 1, 3 of 0.02
    for (int i = 0; i < 4; ++i) {
        f->spot[i].good = true;
        f->spot[i].Dlat = dlat[i];
    }
    f->objNum = 4;
    // The graph's data buffer is the storage that L reads, so this value shows up as L(3, 5).
    // CalcDist must not clear a remembered curve in row 3.
    f->LeftGraph->data[3 * TMainForm::kRowLen + 5] = 42;   // a remembered curve stays on the left
    f->CalcDist(f->spot);
    TPxgraph* g = f->LeftGraph;
    EXPECT_EQ(g->graphAttr[1].grType, gtLine);
    EXPECT_EQ(g->numOfGraphs, 3);
    EXPECT_EQ(g->firstXval, 0);
    // The line type draws an outline of two points per bin. Point p has X ((p+1)/2) × 0.02, for
    // example p = 3 gives 2 × 0.02 = 0.04, and Y equal to the count of bin p / 2.
    ASSERT_EQ(g->lastXval, 8);   // 4 bins -> 8 outline points
    const float ey[] = {1, 1, 2, 2, 0, 0, 1, 1};
    for (int p = 0; p < 8; ++p) {
        EXPECT_FLOAT_EQ(L(0, p), float(((p + 1) / 2) * 0.02)) << p;
        EXPECT_EQ(L(1, p), ey[p]) << p;
        EXPECT_EQ(L(2, p), 0) << p;
    }
    EXPECT_EQ(L(3, 5), 42);
    EXPECT_NEAR(g->lastXaxVal, 0.10, 1e-6);   // last drawn X 0.08 + one bin
    // The Y axis ends at 2.4, which is 1.2 times the tallest bar of 2.
    EXPECT_NEAR(g->lastY0axVal, 2.4, 1e-6);
    EXPECT_EQ(g->axXlab, "Dlat (µm2/s)");
    EXPECT_EQ(g->axY0lab, "Number of objects");
    // mean 0.03625, SD sqrt(mean of squared deviations) = 0.0216
    EXPECT_EQ(g->Note0, "Aver. Dlat=0.036µm2/s, SD=0.022");

    g->graphAttr[1].grType = gtBar;
    f->CalcDist(f->spot);
    // The bar type draws one point per bin, so 4 bins give lastXval 4 and an axis end of 4 × 0.02
    // = 0.08.
    EXPECT_EQ(g->lastXval, 4);
    EXPECT_EQ(L(1, 1), 2);
    EXPECT_EQ(L(1, 3), 1);
    EXPECT_NEAR(g->lastXaxVal, 0.08, 1e-6);
}

TEST_F(GlidexHub, DlatInFirstBinOnlyAndBeyondTheOutlineLimit) {
    for (int i = 0; i < 3; ++i) {
        f->spot[i].good = true;
        f->spot[i].Dlat = 0.001f * float(i);
    }
    f->objNum = 3;
    f->CalcDist(f->spot);
    // Dlat 0, 0.001 and 0.002 all fall in bin 0, which gives count 3 at both outline points.
    EXPECT_EQ(f->LeftGraph->lastXval, 2);   // one bin: a two-point outline
    EXPECT_EQ(L(1, 0), 3);
    EXPECT_EQ(L(1, 1), 3);

    f->DlatBin = 1;
    for (int i = 0; i < 6000; ++i) {
        f->spot[i].good = true;
        f->spot[i].Dlat = float(i) + 0.5f;   // bins 0 .. 5999, one each
    }
    f->objNum = 6000;
    f->CalcDist(f->spot);
    // 6000 one-track bins would need 12000 outline points. The outline stops at the full row, so
    // the last point has X 9999 / 2 rounded up = 5000.
    EXPECT_EQ(f->LeftGraph->lastXval, TMainForm::kRowLen);   // 5000 bins, the full row
    EXPECT_EQ(L(0, 9999), 5000);
    EXPECT_EQ(L(1, 9999), 1);
}

// ---- averaged MSD curve ----

TEST_F(GlidexHub, MsdCurveTakesEachTrackAtItsOwnLags) {
    const int lens[] = {10, 20, 50};   // windows 6, 12, 30: lags 1..5, 1..11, 1..29
    float msds[3][glidex::kTimeTable];
    const glidex::GlidexSettings& s = f->settings;
    float dl[glidex::kTimeTable];
    for (int i = 0; i < 3; ++i) {
        SPOT& t = Walk(i, lens[i], 0.1f, unsigned(10 + i));
        glidex::SpotMsdDlat_um2PerT(t, msds[i], dl, s.MsdInterval(), s);
    }
    f->CalcDist(f->spot);
    // Track 0 reaches lag 5, track 1 lag 11 and track 2 lag 29. The curve ends at lag 11, the last
    // lag with at least two tracks.
    EXPECT_EQ(f->maxMSDlen, 11);   // the last lag with two tracks
    for (int k = 1; k < 30; ++k) EXPECT_EQ(f->count[k], k <= 5 ? 3 : k <= 11 ? 2 : 1) << k;
    TPxgraph* g = f->RightGraph;
    EXPECT_EQ(g->firstXval, 1);
    EXPECT_EQ(g->lastXval, 11);
    for (int k = 1; k < 11; ++k) {
        // Up to lag 5 all three tracks count. After that only tracks 1 and 2 do, so the loops
        // start at index 3 - n.
        const int n = k <= 5 ? 3 : 2;
        double mean = 0, dev = 0;
        for (int i = 3 - n; i < 3; ++i) mean += msds[i][k];
        mean /= n;
        for (int i = 3 - n; i < 3; ++i) dev += (msds[i][k] - mean) * (msds[i][k] - mean);
        EXPECT_FLOAT_EQ(R(2, k), float(mean)) << k;
        // Row 1 is the standard error: the population SD across the n tracks divided by sqrt(n).
        EXPECT_NEAR(R(1, k), std::sqrt(dev / n) / std::sqrt(double(n)), 1e-6 * mean) << k;
        // Row 0 is the time of each lag, k × 0.03 s at the default frame interval.
        EXPECT_FLOAT_EQ(R(0, k), float(k * 0.03)) << k;
        EXPECT_EQ(R(4, k), n) << k;
    }
    EXPECT_NEAR(g->lastY1axVal, 3 * 4.0 / 3, 1e-6);   // 4/3 of the count at lag 3
    EXPECT_NEAR(g->lastXaxVal, 11 * 0.03, 1e-6);
    EXPECT_EQ(g->graphAttr[1].grType, gtVarVal);
    // The track count, curve 4, is drawn on the second Y axis.
    EXPECT_TRUE(g->graphAttr[4].show && g->graphAttr[4].useY1);
    EXPECT_EQ(g->axY0lab, "MSD (µm2)");
    EXPECT_EQ(g->axXlab, "dT (s)");
}

TEST_F(GlidexHub, MsdNoteOfStraightTracks) {
    // 0.5 µm per frame along X: MSD(L) = 0.25 L², Dl(L) = MSD/4/(0.03 L); three tracks of 10 points.
    for (int i = 0; i < 3; ++i) Line(i, 10, 0.5f);
    f->CalcDist(f->spot);
    // Ten points give a 6-point window, so lags 1 to 5 are present for all three tracks.
    EXPECT_EQ(f->maxMSDlen, 5);
    // Fit over lags 1 .. 3 (N = 5): slope 33.33 µm²/s, intercept -0.8333 µm²; mean Dl over lags 2 .. 5.
    EXPECT_EQ(f->RightGraph->Note0, "AverDlat=7.2917µm2/s, Fit=8.3333µm2/s noise=-0.8333 µm2");
    // last is one past the final drawn lag: lags 1 to 3 give 4.
    EXPECT_EQ(f->RightGraph->graphAttr[3].last, 4);
    // The count axis ends at 4/3 of 3 tracks = 4.
    EXPECT_NEAR(f->RightGraph->lastY1axVal, 4.0, 1e-6);
}

TEST_F(GlidexHub, MsdFitStopsTwoLagsBeforeTheLimit) {
    for (int i = 0; i < 3; ++i) Walk(i, 335, 0.05f, unsigned(20 + i));   // W 201: lags 1 .. 200
    f->CalcDist(f->spot);
    ASSERT_EQ(f->maxMSDlen, 200);
    TPxgraph* g = f->RightGraph;
    // The fit covers lags 1 to 48. Row 3 holds its values, and from lag 49 on row 3 is 0.
    EXPECT_EQ(g->graphAttr[3].last, 49);   // drawn up to lag 48
    float fit[48];
    // The direct weighted regression over the same rows and counts must give the same slope and
    // values as CalcDist.
    const glidex::Line l = glidex::LinRegWeight(&f->data[0][1], &f->data[2][1], &f->count[1], fit, 48);
    EXPECT_EQ(f->linRegSlope, l.slope);
    for (int k = 1; k <= 48; ++k) EXPECT_EQ(R(3, k), fit[k - 1]) << k;
    EXPECT_EQ(R(3, 49), 0);
}

TEST_F(GlidexHub, ShortMsdCurveScalesTheCountAxisOnLagOne) {
    for (int i = 0; i < 3; ++i) Walk(i, 6, 0.05f, unsigned(i));   // W 3: lags 1, 2
    f->CalcDist(f->spot);
    EXPECT_EQ(f->maxMSDlen, 2);
    // There is no lag 3, so the count axis is taken at lag 1: 4/3 × 3 = 4.
    EXPECT_NEAR(f->RightGraph->lastY1axVal, 4.0, 1e-6);
    EXPECT_EQ(f->linRegSlope, 0);   // no lag to fit

    for (int i = 0; i < 3; ++i) Walk(i, 3, 0.05f, unsigned(i));   // no MSD at all
    f->CalcDist(f->spot);
    EXPECT_EQ(f->maxMSDlen, 0);
    // With no MSD lag at all, the count axis falls back to 1.
    EXPECT_NEAR(f->RightGraph->lastY1axVal, 1.0, 1e-6);
}

TEST_F(GlidexHub, MsdCurveFollowsPointsChangedInPlace) {
    for (int i = 0; i < 3; ++i) Walk(i, 20, 0.05f, unsigned(i));
    f->CalcDist(f->spot);
    const float before = R(2, 3);
    for (int i = 0; i < 3; ++i)
        for (int p = 0; p < 20; ++p) {   // an edit without a measure pass
            f->spot[i].X[p] *= 2;
            f->spot[i].Y[p] *= 2;
        }
    f->CalcDist(f->spot);
    // Doubling every coordinate quadruples the MSD. This holds only because CalcDist recomputes
    // from the points rather than from values kept at measure time.
    EXPECT_NEAR(R(2, 3), 4 * before, 1e-5 * before);   // same numbers as from the points
    f->spot[1].len = 15;                               // a cut track
    f->CalcDist(f->spot);
    // Tracks 0 and 2 still reach lag 8 and beyond, and the cut track 1 now stops at lag 8. So lag
    // 8 has 3 tracks and lag 9 has 2.
    EXPECT_EQ(f->count[8], 3);   // W 9: lags 1 .. 8
    EXPECT_EQ(f->count[9], 2);
}

}   // namespace

namespace {

// Reuses GlidexHub's setup and helpers unchanged under its own fixture name.
class GlidexHubKept : public GlidexHub {};

// The kept MSD and Dlat give what computing from the points gives, under the current interval and mode.
TEST_F(GlidexHubKept, MsdCurveFollowsIntervalModeAndDimension) {
    for (int i = 0; i < 3; ++i) {
        SPOT& t = Walk(i, 40, 0.05f, unsigned(30 + i));
        // A repeating Z pattern of 0, 0.1, 0.2 makes the 3-D step change the results.
        for (int p = 0; p < 40; ++p) t.Z[p] = 0.1f * float(p % 3);
    }
    // Recomputes from the points under MeasureSettings(): the mean of the three tracks' Dlat and
    // the mean MSD at lag 3.
    auto expected = [&] {
        const glidex::GlidexSettings& s = f->MeasureSettings();
        float msd[glidex::kTimeTable], dl[glidex::kTimeTable];
        double sum = 0, msd3 = 0;
        for (int i = 0; i < 3; ++i) {
            sum += glidex::SpotMsdDlat_um2PerT(f->spot[i], msd, dl, s.MsdInterval(), s);
            msd3 += msd[3];
        }
        return std::pair{sum / 3, float(msd3 / 3)};
    };
    struct Step {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"as measured", [] {}},
        {"interval",
         [&] {
             f->dTime = 0.05;
             // The time table is refilled after dTime changes, so the lags use the new interval.
             f->settings.FillTimeTable();
         }},
        {"MSD slope", [&] { f->UseMSDslope->Checked = true; }},
        {"fit limit", [&] { f->fitMSDupTo = 5; }},
        {"3-D", [&] { f->useZ = true; }},
        {"independent pairs", [&] { f->IndependentPairs->Checked = true; }},
    };
    // The steps build on one another. Each change stays in force for the steps after it.
    for (const Step& st : steps) {
        st.change();
        f->CalcDist(f->spot);
        const auto [dlat, msd3] = expected();
        EXPECT_DOUBLE_EQ(f->averDlat, dlat) << st.name;
        EXPECT_FLOAT_EQ(f->rightData[2][3], msd3) << st.name;
    }
}

}   // namespace
