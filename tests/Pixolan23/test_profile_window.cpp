// The profile window over a profile filled by hand: axis set-up, statistics note, edge and bead passes
// with the stepped model, the line fit, and the text exports byte for byte.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PixolanTestSupport.h"
#include "PxgraphClass.h"
#include "profile.h"
#include "profiles/ProfileEdges.h"

using pxtest::Program;

namespace {

// 20 points: 100 on 0..4 and 15..19, 1000 on 5..14 (distances 0..19).
std::vector<float> Plateau() {
    // Steps up between points 4 and 5 and down between 14 and 15. The minimum 100, maximum 1000
    // and middle 550 recur in the statistics, models and notes expected below.
    std::vector<float> v(20, 100.0f);
    for (int i = 5; i < 15; ++i) v[i] = 1000.0f;
    return v;
}
// Distances equal the point numbers, so fitted positions and intercepts read directly as indices.
std::vector<float> Index(int n) {
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) x[i] = float(i);
    return x;
}

TEST(ProfileEdges, LinearRegressionFitsAndStaysFiniteWithoutSpread) {
    float x[] = {0, 1, 2}, y[] = {1, 3, 5};
    double b = -1, k = -1;
    pxprof::LinearRegression(x, y, 3, &b, &k);
    EXPECT_DOUBLE_EQ(b, 1.0);
    EXPECT_DOUBLE_EQ(k, 2.0);
    float same[] = {4, 4, 4};
    // Every x is 4, so there is no spread. The expected result is slope 0, with the mean of y, (1
    // + 3 + 5) / 3 = 3, as the intercept.
    pxprof::LinearRegression(same, y, 3, &b, &k);
    EXPECT_EQ(k, 0.0);
    EXPECT_DOUBLE_EQ(b, 3.0);
    // A count of 0 must reset both outputs to 0, replacing the 3 and 0 left by the previous call.
    pxprof::LinearRegression(same, y, 0, &b, &k);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(k, 0.0);
}

TEST(ProfileEdges, EdgePassTakesSteepestWindowsAndBuildsModel) {
    const auto v = Plateau(), x = Index(20);
    // maxPos is the first point holding 1000. With ten points on each level, every deviation from
    // 550 is ±450, so the SD is 450.
    const auto s = pxprof::StatsOf(v.data(), 20);
    EXPECT_EQ(s.maxPos, 5);
    EXPECT_DOUBLE_EQ(s.mid, 550.0);
    EXPECT_DOUBLE_EQ(s.sd, 450.0);
    pxprof::Edges e;
    // Over points 2..6 (100, 100, 100, 1000, 1000) the fitted slope is ((-2 - 1 + 0) × 100 + (1 +
    // 2) × 1000) / 10 = 270, and 3..7 gives the same. The rising edge lands on 4, the middle of
    // 2..6. The falling windows 12..16 and 13..17 both give -270, so the falling edge lands on 14.
    pxprof::EdgePass(x.data(), v.data(), 20, 5, s, e);
    // Two windows tie at each step: the first one wins, placed at its middle point.
    EXPECT_EQ(e.leftPos, 4);
    EXPECT_EQ(e.rightPos, 14);
    EXPECT_FLOAT_EQ(e.left, 4.0f);
    EXPECT_FLOAT_EQ(e.right, 14.0f);
    EXPECT_DOUBLE_EQ(e.sMax, 270.0);
    EXPECT_DOUBLE_EQ(e.sMin, -270.0);
    std::vector<float> model(20, -1.0f);
    // The expected model starts at the maximum 1000. It drops by (1000 - 100) / 5 = 180 per point
    // from leftPos 4, reaching 100 at point 8. It then climbs by 180 per point from rightPos 14,
    // back to 1000 at point 18.
    pxprof::EdgeModel(model.data(), 20, 5, s, e);
    const std::vector<float> want{1000, 1000, 1000, 1000, 820, 640, 460, 280, 100,  100,
                                  100,  100,  100,  100,  280, 460, 640, 820, 1000, 1000};
    EXPECT_EQ(model, want);
}

// The expected positions are the first points of the steepest windows, and the offsets are the
// intercepts of their fitted lines. Window 12..16 has mean 640 at distance 14 with slope -270,
// giving 640 + 270 × 14 = 4420. Window 2..6 has mean 460 at distance 4 with slope 270, giving 460
// - 270 × 4 = -620.
TEST(ProfileEdges, BeadPassTakesFallingLeftRisingRightWithIntercepts) {
    const auto v = Plateau(), x = Index(20);
    pxprof::Edges e;
    pxprof::BeadPass(x.data(), v.data(), 20, 5, e);
    EXPECT_EQ(e.leftPos, 12);
    EXPECT_EQ(e.rightPos, 2);
    EXPECT_DOUBLE_EQ(e.leftOffset, 4420.0);
    EXPECT_DOUBLE_EQ(e.rightOffset, -620.0);
}

// The 8 cells past the profile are seeded with -7, so any write beyond point n - 1 shows up. A
// ramp of 280, 460, 640, 820, 1000 starting at n - 4 would put its last value at point n.
TEST(ProfileEdges, ModelNeverWritesPastTheProfile) {
    // A 5,000-point profile whose only drop is in the last window: the ramp would run past the end.
    const int n = 5000;
    std::vector<float> v(n, 1000.0f), x = Index(n);
    v[n - 2] = v[n - 1] = 100.0f;
    const auto s = pxprof::StatsOf(v.data(), n);
    pxprof::Edges e;
    pxprof::EdgePass(x.data(), v.data(), n, 5, s, e);
    EXPECT_EQ(e.rightPos, n - 4);
    std::vector<float> model(n + 8, -7.0f);
    pxprof::EdgeModel(model.data(), n, 5, s, e);
    for (int i = n; i < n + 8; ++i) EXPECT_EQ(model[i], -7.0f) << i;
    EXPECT_EQ(model[n - 1], 820.0f);   // ramp 280, 460, 640, 820 from n - 4
}

// Each test starts the program and sets a current frame. Load then writes a profile straight into
// the main form's buffers, with width 3 and 0.1 µm per point.
class ProfWindow : public Program {
protected:
    void SetUp() override {
        Start();
        pxtest::SetCurrentFrame(40, 40, 0, 4);
    }
    TMainForm& M() { return *MainForm; }
    TProfForm& P() { return *ProfForm; }
    TPxgraph& G() { return *ProfForm->Pxgraph; }
    void Load(const std::vector<float>& green, const std::vector<float>& red = {}) {
        M().profLen = int(green.size());
        M().profWidth = 3;
        M().profScaleUmPix = 0.1;
        // prof[1] takes the green curve and prof[2] the red one. prof[0] is left for the distances
        // that SetData fills in.
        std::copy(green.begin(), green.end(), M().prof[1]);
        std::copy(red.begin(), red.end(), M().prof[2]);
    }
    // Removes any old file first, so a handler that writes nothing cannot pass on stale bytes.
    // Then queues the path as the answer to the save dialog, runs the handler through the member
    // pointer and returns the file's bytes.
    std::string Saved(const std::string& name, void (TProfForm::*cmd)(TObject*)) {
        const std::string path = pxtest::TmpPath(name);
        std::remove(path.c_str());
        Host().ExpectSave(path);
        (P().*cmd)(nullptr);
        const auto b = pxtest::ReadBytes(path);
        return std::string(b.begin(), b.end());
    }
};

// The cases with a spread put the Y axis at 0.9 × minimum and 1.2 × maximum: 50 and 200 give 45
// and 240, and 10 and 20 give 9 and 24. With useY1 off both curves share 9 to 240. A pixel size of
// 1, like 0 in the mouse test, still gives a pixel axis.
TEST_F(ProfWindow, SetDataRangesAndAxes) {
    struct Case {
        bool red, useY1, showUm;
        float nmPix;
        std::vector<float> green, redRow;
        double y0a, y0b, y1a, y1b;
        const char* xlab;
        double lastX;
    };
    const std::vector<Case> cases{
        // flat curve: max = min + 1 before the margins; no red channel: right axis from the start values
        {false, true, true, 100, {100, 100, 100}, {}, 90, 121, 900000, 1200001, "Distance (µm)", 0.3},
        {false, true, true, 1, {50, 200, 100}, {}, 45, 240, 900000, 1200001, "Distance (pixels)", 3},
        {false, true, false, 100, {50, 200, 100}, {}, 45, 240, 900000, 1200001, "Distance (pixels)", 3},
        // red on the right axis, and both on the left axis sharing the wider range
        {true, true, true, 100, {50, 200, 100}, {10, 20, 15}, 45, 240, 9, 24, "Distance (µm)", 0.3},
        {true, false, true, 100, {50, 200, 100}, {10, 20, 15}, 9, 240, 9, 240, "Distance (µm)", 0.3},
    };
    for (const auto& c : cases) {
        M().UnloadRed->Enabled = c.red;
        M().prm[0].X_nm_pix = c.nmPix;
        G().graphAttr[2].useY1 = c.useY1;
        P().show_um = c.showUm;
        Load(c.green, c.redRow);
        P().SetData();
        SCOPED_TRACE(c.xlab);
        EXPECT_EQ(G().numOfGraphs, c.red ? 2 : 1);
        EXPECT_EQ(G().firstY0axVal, c.y0a);
        EXPECT_EQ(G().lastY0axVal, c.y0b);
        EXPECT_EQ(G().firstY1axVal, c.y1a);
        EXPECT_EQ(G().lastY1axVal, c.y1b);
        EXPECT_EQ(G().axXlab, c.xlab);
        EXPECT_NEAR(G().lastXaxVal, c.lastX, 1e-9);
        // prof[0] holds the distances. Point 2 of 3 lies at two thirds of the last axis value: 0.2
        // µm or 2 pixels.
        EXPECT_FLOAT_EQ(M().prof[0][2], float(c.lastX / 3 * 2));
    }
    // Auto-scaling off keeps the user's Y ranges.
    P().AutoScalingYClick(nullptr);
    G().firstY0axVal = -5;
    P().SetData();
    EXPECT_EQ(G().firstY0axVal, -5);
}

TEST_F(ProfWindow, NotesAndModelOfTheEdgeModes) {
    M().filename = "/data/cell.pxv";
    Load(Plateau());
    M().frNum = 2;
    P().show_um = false;
    P().SetData();
    P().FormPaint(nullptr);
    EXPECT_EQ(G().Note0, "min=100, max=1000, middle=550, SD=450 (width=3pix)");
    EXPECT_EQ(G().Caption, "/data/cell.pxv");
    EXPECT_EQ(G().Note1, "");

    // left and right are indexed by frame number, here 2. Note1 shows where a line of the window's
    // slope and offset reaches midLevel; with offsets 0 that is ±550 / 270 = ±2.037.
    P().FindEdgesClick(nullptr);
    EXPECT_TRUE(P().FindEdges->Checked);
    EXPECT_EQ(G().Note1, "Left=-2.037, LeftOffset=0, Right=2.037, RightOffset=0, midLevel=550");
    EXPECT_EQ(P().left[2], 4.0f);
    EXPECT_EQ(P().right[2], 14.0f);
    // The edge model is drawn as a second curve in prof[2]. Its point 4 is the first 180-count
    // step down from 1000.
    EXPECT_EQ(G().numOfGraphs, 2);
    EXPECT_EQ(M().prof[2][4], 820.0f);

    // The second click turns the edge pass off before bead mode is turned on.
    P().FindEdgesClick(nullptr);
    P().BeadEdgesClick(nullptr);
    // (550 - 4420) / -270 = 14.333 and (550 + 620) / 270 = 4.333.
    EXPECT_EQ(G().Note1, "Left=14.333, LeftOffset=4420, Right=4.333, RightOffset=-620, midLevel=550");
    EXPECT_EQ(P().left[2], 12.0f);
    EXPECT_EQ(P().right[2], 2.0f);
}

// With 5 points and a 5-point window, bead mode leaves the stored edges at -3. The edge pass
// instead gives 1 and 3, the last points before the profile crosses 550 going up and going down.
TEST_F(ProfWindow, ShortProfilesKeepHalfLevelEdgesOrNothing) {
    Load({100, 100, 1000, 1000, 100});
    P().show_um = false;
    P().SetData();
    P().left[0] = P().right[0] = -3;
    P().BeadEdgesClick(nullptr);
    EXPECT_EQ(P().left[0], -3.0f);
    EXPECT_EQ(P().right[0], -3.0f);
    EXPECT_EQ(G().Note1, "Left=0, LeftOffset=0, Right=-0.005, RightOffset=0, midLevel=550");
    // This click turns bead mode off, so the edge pass runs on its own.
    P().BeadEdgesClick(nullptr);
    P().FindEdgesClick(nullptr);
    EXPECT_EQ(P().left[0], 1.0f);
    EXPECT_EQ(P().right[0], 3.0f);
    // Fewer than 3 points: nothing changes.
    M().profLen = 2;
    G().Note0 = "kept";
    P().SetData();
    P().FormPaint(nullptr);
    EXPECT_EQ(G().Note0, "kept");
}

// Counts are cut, not rounded, to one decimal and lose a trailing zero: 100.56 gives 100.5 and
// 2.99 gives 2.9. Distances step by the 0.1 µm scale, and the red column appears once UnloadRed is
// enabled.
TEST_F(ProfWindow, ExportsByteForByte) {
    Load({100.56f, 2.99f, 7.0f});
    P().SetData();
    EXPECT_EQ(Saved("prof.txt", &TProfForm::SaveTxtClick), "0\t100.5\n0.1\t2.9\n0.2\t7\n");
    M().UnloadRed->Enabled = true;
    Load({100.56f, 2.99f, 7.0f}, {1.25f, 2, 3});
    P().SetData();
    EXPECT_EQ(Saved("prof2.txt", &TProfForm::SaveTxtClick), "0\t100.5\t1.2\n0.1\t2.9\t2\n0.2\t7\t3\n");

    // With no frames the file is empty. With three frames, each row holds frTimeMs in seconds (50
    // ms gives 0.05), left cut to three decimals (1.2345 gives 1.234), and right.
    M().frNum = 0;
    EXPECT_EQ(Saved("edges0.txt", &TProfForm::SaveEdgesAsTXTClick), "");
    for (int i = 0; i < 3; ++i) {
        M().prm[i].frTimeMs = 50 * i;
        P().left[i] = 1.2345f + i;
        P().right[i] = -0.5f;
    }
    M().frNum = 3;
    EXPECT_EQ(Saved("edges.txt", &TProfForm::SaveEdgesAsTXTClick),
              "0\t1.234\t-0.5\n0.05\t2.234\t-0.5\n0.1\t3.234\t-0.5\n");

    // An unwritable path must end in the error message, and a cancelled dialog must save nothing.
    Host().ExpectSave("/nonexistent-folder/x.txt").ExpectMessage("Can not open file to write");
    P().SaveTxtClick(nullptr);
    Host().ExpectSaveCancel();
    P().SaveTxtClick(nullptr);
}

TEST_F(ProfWindow, MouseReadOutAndHint) {
    // With show_um and no pixel size the axis is in pixels while the read-out says µm.
    M().prm[0].X_nm_pix = 0;
    Load({100.456f, 200.789f, 300.123f, 150, 120, 110, 100, 100, 100, 100});
    P().SetData();
    P().FormPaint(nullptr);
    TPxgraph& g = G();
    ASSERT_EQ(g.axXlab, "Distance (pixels)");
    // shX and shY0 repeat the graph's mapping from data to bitmap pixels, so x2 and y2 land just
    // left of point 2, at its value 300.123.
    const double shX = std::trunc(g.firstXaxVal * g.stepX - g.leftXpos);
    const int x2 = int(2 * g.stepX - shX) - 1;   // just left of point 2
    const int shY0 = int(std::trunc(g.lenY + g.firstY0axVal * g.stepY0));
    const int y2 = int(shY0 - 300.123 * g.stepY0);
    auto panel = [&] { return String(P().StBar->Panels->Items[0]->Text()); };

    px::test::MouseMove(ProfForm, x2 + g.bmpLeft, y2 + g.bmpTop);
    EXPECT_EQ(panel(), "Position=2µm, Counts=300.12");
    EXPECT_EQ(g.mouseInd, 1);
    EXPECT_TRUE(P().ShowHint);
    // The hint shows the position and the counts without decimals.
    EXPECT_EQ(P().Hint, "2, 300");

    px::test::MouseMove(ProfForm, x2 + g.bmpLeft, 5 + g.bmpTop);   // far above the curve
    EXPECT_EQ(panel(), "Position=2µm, Counts=300.12");
    EXPECT_FALSE(P().ShowHint);
    EXPECT_EQ(P().Hint, "2, 300");   // kept, not shown

    P().show_um = false;
    px::test::MouseMove(ProfForm, x2 + g.bmpLeft, y2 + g.bmpTop);
    EXPECT_EQ(panel(), "Position=2pix, Counts=300.12");
    px::test::MouseMove(ProfForm, 1, y2);   // left of the plot: the panel is cleared
    EXPECT_EQ(panel(), "");

    M().profLen = 2;   // no profile: nothing changes
    P().StBar->Panels->Items[0]->Text = "kept";
    px::test::MouseMove(ProfForm, x2 + g.bmpLeft, y2 + g.bmpTop);
    EXPECT_EQ(panel(), "kept");
}

// Arrow keys move the main window's line by one pixel, both ends together. Escape sets the main
// window's cancel flag.
TEST_F(ProfWindow, KeysGoToTheMainWindow) {
    M().line = TRect(5, 5, 10, 10);
    P().Show();
    px::test::PressKey(ProfForm, VK_LEFT);
    EXPECT_EQ(M().line.Left, 4);
    EXPECT_EQ(M().line.Right, 9);
    px::test::PressKey(ProfForm, VK_UP);
    EXPECT_EQ(M().line.Top, 4);
    M().cancel = false;
    px::test::PressKey(ProfForm, VK_ESCAPE);
    EXPECT_TRUE(M().cancel);
}

// The saved file is read back and compared with the graph's bitmap in size and at three pixels;
// the cancelled dialog is then exercised.
TEST_F(ProfWindow, GraphSavedAsBmp) {
    Load(Plateau());
    P().SetData();
    P().FormPaint(nullptr);
    const std::string path = pxtest::TmpPath("graph.bmp");
    std::remove(path.c_str());
    Host().ExpectSave(path);
    P().SaveBmpClick(nullptr);
    TBitmap back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Width, G().Bmp->Width);
    EXPECT_EQ(back.Height, G().Bmp->Height);
    for (const TPoint& q : {TPoint(0, 0), TPoint(back.Width / 2, back.Height / 2), TPoint(back.Width - 1, 40)})
        EXPECT_EQ(TColor(back.Canvas->Pixels[q.x][q.y]), TColor(G().Bmp->Canvas->Pixels[q.x][q.y]));
    Host().ExpectSaveCancel();
    P().SaveBmpClick(nullptr);
}

// ScaleClick flips show_um from its default of on, after which the caption offers the other unit.
// Closing the window clears profOpen.
TEST_F(ProfWindow, MenuScaleAndClose) {
    EXPECT_EQ(P().SetAxis->ShortCut, ShortCut('Q', ssCtrl));
    EXPECT_EQ(P().SaveTxt->ShortCut, ShortCut('S', ssCtrl));
    EXPECT_TRUE(P().AutoScalingY->Checked);
    Load({1, 2, 3});
    P().ScaleClick(nullptr);
    EXPECT_EQ(P().Scale->Caption, "Show X in um");
    EXPECT_FALSE(P().show_um);
    EXPECT_EQ(G().axXlab, "Distance (pixels)");
    M().profOpen = true;
    P().Show();
    P().Close();
    EXPECT_FALSE(M().profOpen);
    EXPECT_FALSE(P().Visible);
}

}   // namespace
