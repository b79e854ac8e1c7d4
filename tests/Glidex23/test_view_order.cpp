// Each view of the two distribution graphs is drawn from its own state: drawn after any other view of
// its graph it gives the picture it gives when chosen first after the file was read.
#include "GlidexFiles.h"
#include "Graphics.h"
#include "TestDriver.h"
#include "tracksynth/TrackSynth.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Item = TMenuItem* TMainForm::*;

// Tracks that give every view something to draw: several mobilities, directed runs, intensity steps,
// staggered starts (no pairs, so the intensity ratio over step speed has nothing to show).
std::vector<glidex::synth::TrackSpec> Specs() {
    std::vector<glidex::synth::TrackSpec> specs;
    for (int i = 0; i < 30; ++i) {
        glidex::synth::TrackSpec s;
        s.len = 40 + 2 * i;
        s.first = i % 7;
        s.D_um2PerS = 0.02 + 0.013 * i;
        s.speed_umPerS = i % 3 == 0 ? 0.4 : 0;
        s.angle_rad = 0.2 * i;
        s.x0_um = 2 + 0.9 * i;
        s.y0_um = 3 + 0.7 * (i % 5);
        s.intensityBefore = 100;
        s.intensityAfter = 50;
        s.stepPoint = s.len / 2;
        s.intensityNoise_SD = 6;
        specs.push_back(s);
    }
    return specs;
}

class GlidexViewOrder : public glidextest::GlidexWindow {
protected:
    void Load() {
        const std::string path = dir + "/views.pxi";
        ASSERT_EQ(glidex::synth::WriteTrackFiles(path, "", Specs(), 7, pxi::Layout::L2022), pxi::Status::Ok);
        px::test::Host().ExpectOpen(path);
        f->OpenNewFileClick(nullptr);
        ASSERT_EQ(f->objNum, 30);
    }
    // The program started afresh with the file read (the default views drawn).
    void Restart() {
        TearDown();
        SetUp();
        Load();
    }
    static std::vector<std::uint8_t> Picture(TPxgraph* g) { return g->Bmp->SaveToBytes(); }

    // Every view of one graph: its picture when chosen first, then after each other view.
    void CheckViews(const std::vector<Item>& views, bool left) {
        const std::size_t n = views.size();
        std::vector<std::vector<std::uint8_t>> first(n);
        std::vector<String> caption(n);
        for (std::size_t v = 0; v < n; ++v) {
            Restart();
            caption[v] = (f->*views[v])->Caption();
            ASSERT_TRUE(px::test::ClickMenu(f->*views[v]));
            first[v] = Picture(left ? f->LeftGraph : f->RightGraph);
        }
        Restart();
        for (std::size_t before = 0; before < n; ++before)
            for (std::size_t v = 0; v < n; ++v) {
                if (v == before) continue;
                ASSERT_TRUE(px::test::ClickMenu(f->*views[before]));
                ASSERT_TRUE(px::test::ClickMenu(f->*views[v]));
                TPxgraph* g = left ? f->LeftGraph : f->RightGraph;
                EXPECT_TRUE(Picture(g) == first[v]) << "\"" << caption[v] << "\" after \"" << caption[before] << "\"";
            }
    }
};

TEST_F(GlidexViewOrder, LeftViewsLookTheSameAfterEveryOtherView) {
    CheckViews({&TMainForm::L_ShowIntens, &TMainForm::L_ShowDlat, &TMainForm::L_ShowMSD, &TMainForm::L_ShowDlatLenDistr,
                &TMainForm::L_ShowIntMobDistr, &TMainForm::L_ShowIntVelDistr, &TMainForm::L_ShowAngleDistr,
                &TMainForm::L_ShowAbsTrackLenDistr, &TMainForm::L_ShowInstantVel, &TMainForm::L_ShowInstIntens,
                &TMainForm::L_MobilitySlopeDist},
               true);
}

TEST_F(GlidexViewOrder, RightViewsLookTheSameAfterEveryOtherView) {
    CheckViews({&TMainForm::R_ShowIntens, &TMainForm::R_ShowDlat, &TMainForm::R_ShowMSD, &TMainForm::R_ShowRMSD,
                &TMainForm::R_ShowVelDist, &TMainForm::R_ShowInstantVel, &TMainForm::R_Intensity_InstantVel,
                &TMainForm::R_ShowTimeCourse, &TMainForm::R_ShowVelocityTime, &TMainForm::R_ShowDlatVerTime,
                &TMainForm::R_DistanceToNeighbDistrib, &TMainForm::R_ShowStepDistr},
               false);
}

// The window's caption shows the range of the distance autocorrelation only while it is drawn.
TEST_F(GlidexViewOrder, CaptionGoesBackToTheFileAfterTheAutocorrelation) {
    Load();
    const String file = f->Caption();
    ASSERT_TRUE(px::test::ClickMenu(f->R_ShowStepDistr));
    EXPECT_EQ(f->Caption().substr(0, 4), "min=");
    ASSERT_TRUE(px::test::ClickMenu(f->R_ShowMSD));
    EXPECT_EQ(f->Caption(), file);
}

// "Remember Graph" keeps its curve beside the views that leave its row; a view's own curve in that row
// does not stay behind for the next view.
TEST_F(GlidexViewOrder, RememberedCurvesStayWhatViewsLeaveGoes) {
    Load();
    auto row = [](float(*m)[TMainForm::kRowLen], int r) { return std::vector<float>(m[r], m[r] + TMainForm::kRowLen); };
    const std::vector<float> zero(TMainForm::kRowLen, 0.0f);
    // Left: the Dlat distribution kept in row 3, shown (curve 3) beside the intensity distribution.
    const std::vector<float> dlat = row(f->leftData, 1);
    ASSERT_TRUE(px::test::ClickMenu(f->RemeberLeftGraph));
    ASSERT_TRUE(px::test::ClickMenu(f->L_ShowIntens));
    EXPECT_EQ(row(f->leftData, 3), dlat);
    EXPECT_TRUE(f->LeftGraph->graphAttr[3].show);
    // The MSD view draws its fit in row 3; the Dlat view after it does not show that fit.
    ASSERT_TRUE(px::test::ClickMenu(f->L_ShowMSD));
    EXPECT_NE(row(f->leftData, 3), dlat);
    ASSERT_TRUE(px::test::ClickMenu(f->L_ShowDlat));
    EXPECT_EQ(row(f->leftData, 3), zero);

    // Right: the MSD curve kept in row 5 shows as curve 5 of the MSD view, also after other views.
    const std::vector<float> msd = row(f->rightData, 2);
    ASSERT_TRUE(px::test::ClickMenu(f->RemeberRightGraph));
    ASSERT_TRUE(px::test::ClickMenu(f->R_ShowDlat));
    ASSERT_TRUE(px::test::ClickMenu(f->R_ShowMSD));
    EXPECT_EQ(row(f->rightData, 5), msd);
    EXPECT_TRUE(f->RightGraph->graphAttr[5].show);
    EXPECT_EQ(f->RightGraph->numOfGraphs, 5);
    // The distance view fills row 5 with its own fit: no remembered curve after it.
    ASSERT_TRUE(px::test::ClickMenu(f->R_ShowRMSD));
    ASSERT_TRUE(px::test::ClickMenu(f->R_ShowMSD));
    EXPECT_EQ(row(f->rightData, 5), zero);
    EXPECT_FALSE(f->RightGraph->graphAttr[5].show);
}

// A view that has nothing to draw shows empty axes and says why, not the picture before it.
TEST_F(GlidexViewOrder, RefusedViewShowsEmptyAxesWithItsReason) {
    Load();
    TPxgraph* g = f->RightGraph;
    ASSERT_TRUE(px::test::ClickMenu(f->R_Intensity_InstantVel));
    EXPECT_EQ(g->Note0, "No red intensity: click 'dual tracks' in 'Actions' first");
    EXPECT_EQ(g->lastXval, 0);
    EXPECT_EQ(f->Right->Caption(), "R-Intens-InstVel");
    EXPECT_EQ(g->firstXaxVal, 0);
    EXPECT_EQ(g->lastXaxVal, 1);
    // Drawn: the axes, no curve. The MSD curve drawn before (blue, red, green) is gone.
    int curvePixels = 0;
    for (int y = 0; y < g->Bmp->Height(); ++y)
        for (int x = 0; x < g->Bmp->Width(); ++x) {
            const TColor c = g->Bmp->Canvas->Pixels[x][y];
            curvePixels += c == TColor(0xFF0000) || c == TColor(0x0000FF) || c == TColor(0x008000);
        }
    EXPECT_EQ(curvePixels, 0);
}

}   // namespace

namespace {

// Pairs of tracks from one spot: a bright and a dim track each, so "Find Dual Tracks" gives the bright
// ones a red intensity (dim ones brighter than half the bright ones give none).
void WritePairs(const std::string& path, double speed_umPerS, float dim) {
    std::vector<glidex::synth::TrackSpec> specs;
    for (int i = 0; i < 6; ++i) {
        glidex::synth::TrackSpec s;
        s.len = 60;
        s.D_um2PerS = 1e-5;
        s.speed_umPerS = speed_umPerS;
        s.x0_um = 2 + 3 * (i % 3);
        s.intensityBefore = s.intensityAfter = i < 3 ? 100 : dim;
        specs.push_back(s);
    }
    ASSERT_EQ(glidex::synth::WriteTrackFiles(path, "", specs, 3, pxi::Layout::L2022), pxi::Status::Ok);
}

}   // namespace

// The ratio-over-speed view's refusal says what the tracks it is drawn from lack, right after each
// action that changes them.
TEST_F(GlidexViewOrder, RatioRefusalFollowsOpensAndPairing) {
    const std::string slow = dir + "/slow.pxi", fast = dir + "/fast.pxi", even = dir + "/even.pxi";
    WritePairs(slow, 0, 30);
    WritePairs(fast, 30, 30);   // 0.9 µm per frame
    WritePairs(even, 30, 90);
    auto& host = px::test::Host();
    TPxgraph* g = f->RightGraph;
    const String noRed = "No red intensity: click 'dual tracks' in 'Actions' first";
    auto open = [&](const std::string& path) {
        host.ExpectOpen(path);
        f->OpenNewFileClick(nullptr);
        ASSERT_EQ(f->objNum, 6);
    };
    auto pair = [&] {
        host.ExpectMessage();
        f->FindDualTracksClick(nullptr);
    };
    open(slow);
    ASSERT_TRUE(px::test::ClickMenu(f->R_Intensity_InstantVel));
    EXPECT_EQ(g->Note0, noRed);
    pair();
    EXPECT_EQ(g->Note0.substr(0, 10), "Aver. Vel=");   // drawn
    open(fast);
    EXPECT_EQ(g->Note0, noRed);
    pair();
    EXPECT_EQ(g->Note0, "No step slower than 0.5 µm/s with a red intensity => nothing to show");
    open(even);
    pair();
    EXPECT_EQ(g->Note0, "No red intensity in the selected tracks => nothing to show");
    EXPECT_EQ(host.Pending(), 0u);
}
