// Region statistics of the main window (status-bar texts, Carea rows, time course over the record)
// on hand-made frames, and the sums behind them on plain frames.
#include <cmath>
#include <vector>

#include "PixolanTestSupport.h"
#include "area.h"
#include "measures/Region.h"

using pxtest::Program;

namespace {

class Region : public Program {
protected:
    // Current processed frame of w x h pixels, all `fill`, 100 nm pixels, frame 0 of a record of n.
    void Frame(int w, int h, WORD fill = 0, int n = 1) {
        Start();
        pxtest::SetCurrentFrame(w, h, fill, n);
    }
    void Set(int x, int y, WORD v) { MainForm->greenOutBuf[y * MainForm->sizeX + x] = v; }
    // The 3 x 2 block 10, 20, 30 / 40, 50, 60 with its top-left at (x, y).
    void Block(int x, int y) {
        const WORD v[2][3] = {{10, 20, 30}, {40, 50, 60}};
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i) Set(x + i, y + j, v[j][i]);
    }
    String Panel(int i) { return MainForm->StatStBar->Panels->Items[i]->Text; }
    void Measure(TRect r) {
        MainForm->area = r;
        MainForm->Area();
    }
};

TEST_F(Region, BlockStatisticsTextAndRowsEitherDragDirection) {
    Frame(20, 20, 5);
    Block(6, 6);
    MainForm->addPrm[0].stageXnm = 1200;
    MainForm->addPrm[0].stageYnm = -300;
    MainForm->addPrm[0].focusZnm = 75;
    MainForm->averSpotInt = 42;
    for (TRect r : {TRect{6, 6, 9, 8}, TRect{9, 8, 6, 6}}) {
        Measure(r);
        // The ring (ROI grown by its own size, inside the frame) is all 5: R = 35 - 5.
        EXPECT_EQ(Panel(0), "Left=6, Width=3, Top=6, Height=2 (6 pixels, 0.1 µm2) 35 c/p (30 rel c/p)");
        EXPECT_EQ(Panel(1), "");
        EXPECT_EQ(MainForm->area, (TRect{6, 6, 9, 8}));
    }
    const TMainForm& m = *MainForm;
    EXPECT_EQ(m.Carea[1][0], 35);
    EXPECT_EQ(m.Carea[2][0], 30);
    EXPECT_EQ(m.Carea[3][0], 0);   // spAmp, reset by Area
    EXPECT_EQ(m.Carea[6][0], 0);   // the second run found averSpotInt already reset
    EXPECT_EQ(m.Carea[7][0], 1200);
    EXPECT_EQ(m.Carea[8][0], -300);
    EXPECT_EQ(m.Carea[9][0], 75);
    EXPECT_EQ(m.averSpotInt, 0);
}

TEST_F(Region, SpotIntensityOfTheTrackingWindowReachesRowSix) {
    Frame(20, 20);
    MainForm->averSpotInt = 42;
    Measure({6, 6, 9, 8});
    EXPECT_EQ(MainForm->Carea[6][0], 42);
}

TEST_F(Region, RingAcrossTheBorderGivesPlainMean) {
    Frame(20, 20, 5);
    Block(0, 0);
    Measure({0, 0, 3, 2});
    EXPECT_EQ(Panel(0), "Left=0, Width=3, Top=0, Height=2 (6 pixels, 0.1 µm2) 35 c/p (35 rel c/p)");
}

TEST_F(Region, ZeroPixelsAndBooleanMask) {
    Frame(20, 20);
    Block(6, 6);
    Set(7, 6, 0);   // 10, 0, 30 / 40, 50, 60
    MainForm->noZeroPix = true;
    Measure({6, 6, 9, 8});
    EXPECT_NE(Panel(0).find("(5 pixels, "), String::npos) << Panel(0);
    EXPECT_EQ(MainForm->Carea[1][0], 38);
    Measure({0, 0, 4, 4});   // only zero pixels
    EXPECT_NE(Panel(0).find("(0 pixels, 0 µm2) 0 c/p"), String::npos) << Panel(0);
    EXPECT_EQ(MainForm->Carea[1][0], 0);

    MainForm->noZeroPix = false;
    TMainForm& m = *MainForm;
    m.maskBuf = std::make_unique<WORD[]>(m.sizeXY);
    m.maskBuf[6 * 20 + 6] = 1;   // 10
    m.maskBuf[7 * 20 + 8] = 7;   // 60
    m.maskLoaded = true;
    m.maskSize = m.sizeXY;
    m.BooleanMask->Checked = true;
    Measure({6, 6, 9, 8});
    EXPECT_EQ(m.Carea[1][0], 35);
    EXPECT_NE(Panel(0).find("(2 pixels, "), String::npos) << Panel(0);
    m.maskSize = 10;   // a mask of another size is not used
    Measure({6, 6, 9, 8});
    EXPECT_NE(Panel(0).find("(6 pixels, "), String::npos) << Panel(0);
}

TEST_F(Region, SpotFitOnlyBetweenTwelvePixelsAndTenThousand) {
    Frame(120, 120, 100);
    const double sigma = 250.0 / (2.355 * 100.0);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            Set(x, y,
                static_cast<WORD>(std::lround(
                    100 + 1000 * std::exp(-((x - 60) * (x - 60) + (y - 60) * (y - 60)) / (2 * sigma * sigma)))));
    Measure({54, 54, 66, 66});   // 12 x 12
    EXPECT_EQ(Panel(1), "");
    EXPECT_EQ(MainForm->Carea[4][0], 0);
    Measure({54, 54, 67, 67});   // 13 x 13: the spot at ROI pixel (6, 6)
    EXPECT_EQ(Panel(1).substr(0, 24), "x=600nm, y=600nm, FWHM=2") << Panel(1);
    EXPECT_NE(Panel(1).find("nm, Q="), String::npos);
    EXPECT_NEAR(MainForm->Carea[4][0], 0.6, 0.01);
    EXPECT_NEAR(MainForm->Carea[5][0], 0.6, 0.01);
    EXPECT_GT(MainForm->Carea[3][0], 100);   // spAmp of the fitted window
    Measure({10, 10, 110, 110});             // 10,000 pixels
    EXPECT_EQ(Panel(1), "");
}

TEST_F(Region, PositionTestFrameLimitAndLargeSums) {
    Frame(2001, 2001, 65535);
    Measure({0, 0, 2000, 2000});
    EXPECT_NE(Panel(0).find("(4000000 pixels, 40000 µm2) 65535 c/p"), String::npos) << Panel(0);
    EXPECT_EQ(MainForm->Carea[1][0], 65535);

    // Frame 9999 gets no row values; a ROI reaching the frame's right edge fails the position test.
    MainForm->frNum = 9999;
    MainForm->Carea[1][9999] = -1;
    Measure({0, 0, 10, 10});
    EXPECT_EQ(MainForm->Carea[1][9999], -1);
    MainForm->frNum = 0;
    const String before = Panel(0);
    Measure({0, 0, 2001, 10});
    EXPECT_EQ(Panel(0), before);
}

TEST_F(Region, RegionBeyondASmallerFrameReadsOnlyInside) {
    Frame(20, 20, 7);
    MainForm->greenOutBuf.reset(new WORD[400]);   // exactly the frame: a read past it is caught by the sanitizer
    std::fill_n(MainForm->greenOutBuf.get(), 400, WORD(7));
    MainForm->zoom = 2;   // the position test admits right and bottom up to 39
    Measure({15, 15, 30, 30});
    EXPECT_NE(Panel(0).find("(25 pixels, "), String::npos) << Panel(0);
    EXPECT_EQ(MainForm->Carea[1][0], 7);
    MainForm->Carea[1][0] = -1;
    Measure({25, 25, 30, 30});   // no pixel inside: nothing changes
    EXPECT_EQ(MainForm->Carea[1][0], -1);
}

// ---- time course over the record ----

class TimeCourse : public Region {
protected:
    // n stored 12 x 12 frames: frame f is f inside the ROI [4, 8) x [4, 8) and 100 + f elsewhere.
    void Record(int n) {
        Frame(12, 12, 1, n);
        TMainForm& m = *MainForm;
        for (int f = 0; f < n; ++f) {
            m.prm[f].frTimeMs = 100 * f;
            m.Carea[0][f] = 0.1f * f;
            m.greenBuf[f].reset(new WORD[144]);
            for (int i = 0; i < 144; ++i) {
                const int x = i % 12, y = i / 12;
                m.greenBuf[f][i] = static_cast<WORD>(x >= 4 && x < 8 && y >= 4 && y < 8 ? 10 * (f + 1) : 100 + f);
            }
        }
        m.area = {8, 8, 4, 4};
        m.Ftime = 0.1 * (n - 1);
    }
};

TEST_F(TimeCourse, MeansAndRingPerFrame) {
    Record(3);
    TMainForm& m = *MainForm;
    m.IntensityOverTime();
    EXPECT_EQ(m.area, (TRect{8, 8, 4, 4}));   // not normalised in place
    for (int f = 0; f < 3; ++f) {
        // The ring [0, 12) x [0, 12) would end at 12 = sizeX: not used, row 2 = row 1.
        EXPECT_EQ(m.Carea[1][f], 10 * (f + 1));
        EXPECT_EQ(m.Carea[2][f], 10 * (f + 1));
    }
    m.area = {5, 5, 7, 7};   // ring [3, 9) x [3, 9): 32 pixels, 12 of them ROI values outside [5, 7)
    m.IntensityOverTime();
    for (int f = 0; f < 3; ++f) {
        const double ring = (12.0 * 10 * (f + 1) + 20.0 * (100 + f)) / (8 * 4);
        EXPECT_FLOAT_EQ(m.Carea[1][f], 10 * (f + 1));
        EXPECT_FLOAT_EQ(m.Carea[2][f], static_cast<float>(10 * (f + 1) - ring));
    }
}

TEST_F(TimeCourse, ZeroPixelsMaskAndFrameSizes) {
    Record(3);
    TMainForm& m = *MainForm;
    // Zero pixels are those of the processed current frame.
    m.noZeroPix = true;
    for (int x = 4; x < 8; ++x) m.greenOutBuf[4 * 12 + x] = 0;
    m.greenBuf[1][4 * 12 + 4] = 1000;   // skipped with its row
    m.IntensityOverTime();
    EXPECT_EQ(m.Carea[1][1], 20);
    EXPECT_EQ(m.Carea[2][1], 20);
    m.noZeroPix = false;

    // Boolean mask: row 1 over the mask pixels, row 2 over the full ROI count in every frame.
    m.maskBuf = std::make_unique<WORD[]>(144);
    m.maskBuf[5 * 12 + 5] = 1;
    m.maskLoaded = true;
    m.maskSize = 144;
    m.BooleanMask->Checked = true;
    m.area = {5, 5, 7, 7};
    m.greenBuf[2][5 * 12 + 5] = 70;
    m.IntensityOverTime();
    EXPECT_EQ(m.Carea[1][2], 70);
    const double ring = (12.0 * 30 + 20.0 * 102) / 32;
    EXPECT_FLOAT_EQ(m.Carea[2][2], static_cast<float>((70 + 3 * 30) / 4.0 - ring));
    m.BooleanMask->Checked = false;

    // A stored frame of another size is not read; its rows are 0.
    m.prm[1] = pxtest::CountsHeader(6, 6, 16);
    m.greenBuf[1].reset(new WORD[36]());
    m.area = {4, 4, 8, 8};
    m.IntensityOverTime();
    EXPECT_EQ(m.Carea[1][0], 10);
    EXPECT_EQ(m.Carea[1][1], 0);
    EXPECT_EQ(m.Carea[1][2], (15 * 30 + 70) / 16.0);
}

TEST_F(TimeCourse, RedRowsAndNothingWithoutRecord) {
    Record(2);
    TMainForm& m = *MainForm;
    m.redLoaded = true;
    m.maxRedNum = 2;
    for (int f = 0; f < 2; ++f) {
        m.redPrm[f] = pxtest::CountsHeader(12, 12, 16);
        m.redBuf[f].reset(new WORD[144]);
        std::fill_n(m.redBuf[f].get(), 144, WORD(4 + f));
    }
    m.area = {5, 5, 7, 7};
    m.IntensityOverTime();
    EXPECT_EQ(m.Carea[3][1], 5);
    EXPECT_EQ(m.Carea[4][1], 0);   // uniform red: the ring mean equals the ROI mean

    m.fileLoaded = false;
    m.Carea[1][0] = -1;
    m.IntensityOverTime();
    EXPECT_EQ(m.Carea[1][0], -1);
}

TEST(RegionSums, SixtyFourBitSumAndDoubleTimeCourse) {
    // A million pixels at 65,535 counts: 32-bit sums would wrap, single precision would drift.
    const int n = 1000;
    std::vector<WORD> fr(static_cast<std::size_t>(n) * n, 65535);
    const pxregion::RegionSums s = pxregion::SumRegion(fr.data(), nullptr, nullptr, n, n, {0, 0, n, n}, false);
    EXPECT_EQ(s.greenSum, 65535LL * n * n);
    for (std::size_t i = 0; i < fr.size(); ++i) fr[i] = static_cast<WORD>(60000 + i % 3);
    pxregion::TimeCourseSettings ts;
    ts.sizeX = ts.sizeY = n;
    ts.roi = {0, 0, n, n};
    float mean = 0, rel = 0;
    ASSERT_TRUE(pxregion::RegionTimeCourse([&](int) { return fr.data(); }, 1, ts, true, true, &mean, &rel));
    EXPECT_NEAR(mean, 60001.0, 0.01);
    EXPECT_FALSE(pxregion::RegionTimeCourse([&](int) { return fr.data(); }, 1,
                                            {n, n, {n + 1, 0, n + 5, 5}, false, nullptr, nullptr}, true, true, &mean,
                                            &rel));
}

}   // namespace

namespace {

TEST_F(TimeCourse, RegionKeyRefreshesTheTimeCourseInIntensityMode) {
    Record(2);
    TMainForm& m = *MainForm;
    m.dr_rect = true;
    m.area = {5, 5, 7, 7};
    m.ShowArea();
    ASSERT_TRUE(AreaForm->ShowIntens->Checked);
    m.Carea[1][1] = -1;
    WORD key = VK_ADD;   // grows the region up and left
    m.FormKeyDown(nullptr, key, {});
    EXPECT_EQ(m.area, (TRect{4, 4, 7, 7}));
    EXPECT_EQ(m.Carea[1][1], 20);
}

}   // namespace
