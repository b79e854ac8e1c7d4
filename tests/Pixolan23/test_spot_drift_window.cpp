// The tracking window's drift, matching, left-half, region-cut, ensemble-motion and text-export
// commands as the user runs them.
#include <cmath>

#include "PixolanTestSupport.h"
#include "PxgraphClass.h"
#include "TestDisk.h"
#include "area.h"
#include "fitting/SpotModel.h"
#include "spot.h"

using pxtest::Program;

namespace {

constexpr int kFrames = 30;

class SpotEnsemble : public Program {
protected:
    void SetUp() override { Begin(0); }
    void Begin(int variant) {
        Start({}, variant);
        pxtest::SetCurrentFrame(64, 48, 0, kFrames);
        MainForm->maxFrNum = kFrames;
        SpotForm->AllocBuf();
        ASSERT_TRUE(SpotForm->FrameArraysHeld());
        for (int i = 0; i < kFrames; ++i) SpotForm->time[i] = 0.1f * float(i);
        MainForm->Ftime = SpotForm->time[kFrames - 1];
        Host().AutoAnswerMessages = true;
    }
    // A closed good track at (x0 + vx i, y0 + vy i) µm, intensity g, red intensity g / 2.
    SPOT& Put(int k, int first, int len, float x0, float y0, float vx, float vy, float g = 100) {
        SPOT& s = SpotForm->mSpot[k];
        s.closed = s.good = true;
        s.first = first;
        s.len = len;
        for (int i = 0; i < len; ++i) {
            s.spInt[first + i] = g;
            s.redInt[first + i] = g / 2;
            s.cX[first + i] = x0 + vx * float(i);
            s.cY[first + i] = y0 + vy * float(i);
        }
        SpotForm->passState.written.MarkAll();
        SpotForm->mSpotNum = std::max(SpotForm->mSpotNum, k + 1);
        return s;
    }
    int Count(const String& text) {
        int n = 0;
        for (const auto& m : Messages()) n += m == text;
        return n;
    }
};

TEST_F(SpotEnsemble, CalculateDriftNeedsTracksAndWarnsOnceForTheFramesWithOneTrack) {
    TSpotForm& s = *SpotForm;
    Put(0, 0, kFrames, 1, 1, 0.1f, 0);
    s.CalculateDriftClick(nullptr);
    EXPECT_EQ(Messages(), std::vector<String>{"No data for correction"});
    s.corrX[5] = 4;
    s.SavePXIfile->Enabled = true;
    s.CalculateDriftClick(nullptr);
    // One box for the pass, counting the frames (every frame from 1 on), then "Done".
    EXPECT_EQ(Messages(), (std::vector<String>{"No data for correction", "Too few objects on image (29 frames)"}));
    ASSERT_FALSE(Host().Notices().empty());
    EXPECT_EQ(Host().Notices().back(), "Done");
    EXPECT_EQ(s.corrX[5], 4.0f);   // kept
    // the subtraction uses the table as it stands, each time
    s.CorrectSpotDriftClick(nullptr);
    s.CorrectSpotDriftClick(nullptr);
    EXPECT_NEAR(s.mSpot[0].cX[5], 1 + 0.5f - 8, 1e-5);
    EXPECT_NEAR(s.mSpot[0].cX[6], 1 + 0.6f, 1e-5);
}

// A second track over frames 0 to 9: those frames get their drift, the other 20 are named in one
// box and keep their entries.
TEST_F(SpotEnsemble, CalculateDriftWithFewTracksOnSomeFramesKeepsTheOthers) {
    TSpotForm& s = *SpotForm;
    Put(0, 0, kFrames, 1, 1, 0.1f, 0);
    Put(1, 0, 10, 2, 2, 0.3f, 0.2f);
    for (int f = 0; f < kFrames; ++f) s.corrX[f] = s.corrY[f] = -7;
    s.SavePXIfile->Enabled = true;
    s.CalculateDriftClick(nullptr);
    EXPECT_EQ(Messages(), std::vector<String>{"Too few objects on image (20 frames)"});
    EXPECT_EQ(s.corrX[0], 0.0f);
    for (int f = 1; f < 10; ++f) {
        EXPECT_NEAR(s.corrX[f], 0.2f * float(f), 1e-5) << f;
        EXPECT_NEAR(s.corrY[f], 0.1f * float(f), 1e-5) << f;
    }
    for (int f = 10; f < kFrames; ++f) EXPECT_EQ(s.corrX[f], -7.0f) << f;
}

TEST_F(SpotEnsemble, TwoCamSpotMatchRefusals) {
    SpotForm->TwoCamSpotMatchClick(nullptr);
    MainForm->UnloadRed->Enabled = true;   // red loaded but not shown: no partner
    SpotForm->TwoCamSpotMatchClick(nullptr);
    EXPECT_EQ(Messages(), (std::vector<String>{"No Red Image loaded", "Too Few Matched Pairs"}));
    EXPECT_FALSE(SpotForm->showPairs);
}

TEST_F(SpotEnsemble, ShiftLeftHalfUsesTheFrameItResamples) {
    TMainForm& m = *MainForm;
    // rotated: the tracking window still has the wide frame
    SpotForm->sizeX = 1000;
    pxtest::SetCurrentFrame(200, 1000, 9, kFrames);
    m.prm[0].X_nm_pix = 0;   // no scale: no shift
    SpotForm->shiftXum = 0.3;
    SpotForm->ShiftLeftHalfClick(nullptr);
    const WORD* b = m.greenOutBuf.get();
    EXPECT_EQ(b[0], 9);
    EXPECT_EQ(b[98], 9);
    EXPECT_EQ(b[99], 0);    // last column of the half
    EXPECT_EQ(b[100], 9);   // right half untouched
    EXPECT_EQ(b[999 * 200 + 5], 0);
    EXPECT_EQ(b[999 * 200 + 150], 9);
}

TEST_F(SpotEnsemble, RegionCutRefusalsAndPiecesCarryTheirOwnFields) {
    TSpotForm& s = *SpotForm;
    TMainForm& m = *MainForm;
    s.SpotsROIonlyClick(nullptr);
    s.tracksReady = true;
    s.SpotsROIonlyClick(nullptr);
    EXPECT_EQ(Messages(), (std::vector<String>{"Trajectories NOT ready", "ROI is not selected"}));
    s.scaleUm = 0.1;
    // track 0 leaves the region for frames 12..13 and comes back; track 1 stays inside
    SPOT& a = Put(0, 0, 28, 2, 2, 0, 0, 50);
    a.cX[12] = a.cX[13] = 9;
    a.selected = true;
    for (int f = 0; f < 28; ++f) a.redInt[f] = float(f);
    Put(1, 3, 15, 3, 3, 0.01f, 0, 70).selected = false;
    m.dr_rect = true;
    m.area = TRect(40, 40, 10, 10);   // drawn backwards: 1 .. 4 µm
    s.SpotsROIonlyClick(nullptr);
    EXPECT_EQ(Count("3"), 1);
    ASSERT_EQ(s.mSpotNum, 3);
    EXPECT_EQ(s.mSpot[0].first, 0);
    EXPECT_EQ(s.mSpot[0].len, 12);
    EXPECT_EQ(s.mSpot[1].first, 14);
    EXPECT_EQ(s.mSpot[1].len, 14);
    EXPECT_TRUE(s.mSpot[1].selected);          // from track 0, not the slot's former track
    EXPECT_EQ(s.mSpot[1].redInt[20], 20.0f);   // its own red intensities
    EXPECT_EQ(s.mSpot[2].first, 3);
    EXPECT_FALSE(s.mSpot[2].selected);
    EXPECT_EQ(s.mSpot[2].spInt[10], 70.0f);
    EXPECT_FLOAT_EQ(s.mSpot[2].averRedInt, 35.0f * 14 / 15);   // measures recomputed
    EXPECT_EQ(s.numOFspots, 3);
}

TEST_F(SpotEnsemble, DistFromOriginFillsTheMeasurementsWindow) {
    TSpotForm& s = *SpotForm;
    s.ShowRMSDverTimeClick(nullptr);   // no track: nothing
    EXPECT_FALSE(AreaForm->Visible);
    for (int k = 0; k < 6; ++k) Put(k, k, 20, 1, 1, 0.03f * float(k + 1), 0.04f * float(k + 1));
    s.averDist = 0;
    s.ShowRMSDverTimeClick(nullptr);
    TAreaForm& a = *AreaForm;
    EXPECT_TRUE(a.Visible);
    EXPECT_EQ(a.recLen, 19);
    EXPECT_NEAR(a.data[0][3], 0.3, 1e-5);
    EXPECT_NEAR(a.data[2][2], 0.05 * 2 * 3.5, 1e-5);   // mean of 0.05 k n over k = 1..6
    EXPECT_EQ(a.data[4][5], 6.0f);
    EXPECT_EQ(MainForm->step_str, "AverDlat=0µm2/s,Fitted (RMSD) Dlat=0µm2/s RMSnoise=0");
    EXPECT_EQ(MainForm->coor_str, " ");
    EXPECT_EQ(a.Pxgraph->axY0lab, "Distance from Origin (µm)");
    EXPECT_EQ(a.Pxgraph->lastY1axVal, 16.0);
    EXPECT_FALSE(a.ShowAbsVals->Enabled);
    EXPECT_FALSE(a.ShowXY->Checked);
    s.averDist = 0.1;
    s.ShowRMSDverTimeClick(nullptr);
    EXPECT_NE(MainForm->step_str.find("AverDlat=0.1µm2/s,Fitted (RMSD) Dlat="), String::npos);
}

TEST_F(SpotEnsemble, ShowSpreadAtFrameZeroPutsEveryTrackOnTheCentre) {
    for (int k = 0; k < 4; ++k) Put(k, k, 10, 1, 1, 0.1f, 0.1f);
    MainForm->frNum = 0;
    SpotForm->ShowSpreadAtTimeClick(nullptr);
    EXPECT_EQ(MainForm->greenOutBuf[24 * 64 + 32], 4);
    MainForm->frNum = 5;
    SpotForm->ShowSpreadAtTimeClick(nullptr);
    EXPECT_EQ(MainForm->greenOutBuf[24 * 64 + 32], 0);
    EXPECT_EQ(MainForm->greenOutBuf[(24 + 5) * 64 + 32 + 5], 4);   // 0.5 µm at 100 nm per pixel
}

TEST_F(SpotEnsemble, ExportsAskForAFileAndReportFailedWrites) {
    TSpotForm& s = *SpotForm;
    Put(0, 0, 25, 1, 1, 0.1f, 0.1f);
    const std::string path = pxtest::TmpPath("tracks.txt");
    s.SaveXYIntColumnsClick(nullptr);
    Host().ExpectSave(path);
    s.SaveIntAsTXTClick(nullptr);
    const auto bytes = pxtest::ReadBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 20), "Intens(c/p)\t\n100\t\n10");
    Host().ExpectSaveCancel();
    s.SaveVelocityTXTClick(nullptr);
    {
        px::test::FileSizeLimit full(10);
        Host().ExpectSave(pxtest::TmpPath("full.txt"));
        s.SaveXYasTXTClick(nullptr);
    }
    EXPECT_EQ(Messages(), std::vector<String>{"File Writing Error"});
    Host().ExpectSave(pxtest::TmpPath("nodir/x.txt"));
    s.SaveDistribTXTClick(nullptr);
    EXPECT_EQ(Messages().back(), "Can not open file for writing");
    // the graph under the mouse
    s.Xpos = s.ClientWidth - 5;
    const std::string bmp = pxtest::TmpPath("right.bmp");
    Host().ExpectSave(bmp);
    s.SaveGraphAsBMPClick(nullptr);
    const auto b = pxtest::ReadBytes(bmp);
    ASSERT_GT(b.size(), 26u);
    const int w = b[18] | (b[19] << 8);
    EXPECT_EQ(w, s.PxgraphRight->Bmp->Width);
}

// Green spots at `spots`, red ones shifted by (shiftX, shiftY) pixels of 100 nm, shown in the window.
void SpotPair(double shiftX, double shiftY) {
    TMainForm& m = *MainForm;
    const std::vector<std::pair<double, double>> spots{{20.3, 15.6}, {44.0, 30.25}, {12.0, 36.0}};
    const float sigma = pxfit::SigmaPx(m.curFWHMnm, 100);
    auto fill = [&](WORD* f, double dx, double dy) {
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                double v = 100;
                for (const auto& c : spots) v += 1000 * pxfit::Gauss2D(x - c.first - dx, y - c.second - dy, sigma);
                f[x + y * 64] = static_cast<WORD>(v);
            }
    };
    fill(m.greenOutBuf.get(), 0, 0);
    fill(m.redOutBuf.get(), shiftX, shiftY);
    m.showRED = true;
    m.redXsz = 64;
    m.redYsz = 48;
    m.UnloadRed->Enabled = true;
    SpotForm->scaleUm = 0.1;
}

TEST_F(SpotEnsemble, TwoCamSpotMatchGivesTheMeanOffsetOfThePairs) {
    SpotPair(-2.5, 1.5);   // red 0.25 µm left of and 0.15 µm below the green
    SpotForm->TwoCamSpotMatchClick(nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    const String text = Messages()[0];
    double x = 0, y = 0;
    int n = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "shiftX=%lfµm, shiftY=%lfµm, %d Matched Pairs", &x, &y, &n), 3) << text;
    EXPECT_NEAR(x, 0.25, 0.007);   // the fits are good to a few nm
    EXPECT_NEAR(y, -0.15, 0.007);
    EXPECT_NEAR(y * 1000, std::round(y * 1000), 1e-6);   // three decimals
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(SpotForm->showPairs);
    // beyond 0.5 µm no pair counts
    SpotPair(-6, 0);
    SpotForm->TwoCamSpotMatchClick(nullptr);
    EXPECT_EQ(Messages().back(), "Too Few Matched Pairs");
}

TEST_F(SpotEnsemble, SecondBuildNamesTheGhostImage) {
    TearDown();
    Begin(1);
    SpotForm->TwoCamSpotMatchClick(nullptr);
    EXPECT_EQ(Messages(), std::vector<String>{"No Ghost Image loaded"});
    // pairs within 5 µm, offsets from the positions; showPairs is left alone
    SpotPair(10, 0);   // 1 µm
    SpotForm->showPairs = false;
    SpotForm->TwoCamSpotMatchClick(nullptr);
    double x = 0, y = 0;
    int n = 0;
    ASSERT_EQ(std::sscanf(Messages().back().c_str(), "shiftX=%lfµm, shiftY=%lfµm, %d Matched Pairs", &x, &y, &n), 3);
    EXPECT_NEAR(x, -1.0, 0.007);
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(SpotForm->showPairs);
}

}   // namespace
