// The measurements window: construction, the curve builder in every mode, the statistics notes, the
// hand-over from the main window, and the motion views on hand-filled rows.
#include <cmath>
#include <vector>

#include "PixolanTestSupport.h"
#include "PxgraphClass.h"
#include "area.h"
#include "measures/Motion.h"
#include "spot.h"

using pxtest::Program;

namespace {

// Each test starts the whole program through Start from Program, then fills the main window's
// record by hand and drives the measurements window and its graph directly.
class Area : public Program {
protected:
    // A record of n frames, 0.1 s apart, with the current frame at the end.
    void Record(int n) {
        // Only the first min(n, kRecordSlots) frames get a time and a header, but maxFrNum keeps
        // the full n, so a record can claim more frames than the slots hold.
        TMainForm& m = *MainForm;
        m.maxFrNum = n;
        for (int i = 0; i < std::min(n, kRecordSlots); ++i) {
            m.Carea[0][i] = 0.1f * i;
            m.prm[i].frTimeMs = 100 * i;
        }
        // The record's end time is the last frame's time: for n = 20 it is 0.1 · 19 = 1.9 s, which
        // the MSD test later divides by 20 points.
        m.Ftime = 0.1 * (n - 1);
    }
    // Both accessors dereference AreaForm, which exists only after Start has created the forms.
    TAreaForm& A() { return *AreaForm; }
    TPxgraph& G() { return *AreaForm->Pxgraph; }
};

TEST_F(Area, ConstructionMenusAndGraph) {
    Start();
    TAreaForm& a = A();
    EXPECT_EQ(String(a.Caption), "Pixolan - Measurements and Statistics");
    EXPECT_EQ(TFormStyle(a.FormStyle), fsStayOnTop);
    EXPECT_TRUE(TBorderIcons(a.BorderIcons) == TBorderIcons(biSystemMenu));
    EXPECT_EQ(a.HelpContext, 10095);
    EXPECT_EQ(a.StBar->Panels->Count, 1);
    EXPECT_EQ(a.StBar->Panels->Items[0]->Width, 300);
    // The window sits against the right edge of the screen.
    EXPECT_EQ(a.Left, Screen->Width - a.Width);
    EXPECT_EQ(a.fitLen, 60);
    EXPECT_EQ(a.MSDfitLen, 20);
    EXPECT_EQ(a.bleachRate, 0.02);
    // In the default build the tick count follows the client width, one tick per 40 pixels. The
    // second-build test shows the opposite.
    EXPECT_EQ(a.ticksX, a.ClientWidth / 40);

    // One row per menu item: its caption, its shortcut (0 for none) and whether it starts checked.
    const struct {
        TMenuItem* item;
        const char* caption;
        TShortCut sc;
        bool checked;
    } items[] = {
        {a.SaveBmp, "Save Graph as Bmp", 0, false},
        {a.Print, "Print Graph", ShortCut('P', ssCtrl), false},
        {a.SetAxis, "Set Graph Params", ShortCut('Q', ssCtrl), false},
        {a.ShowIntens, "Show Intens", 0, true},
        {a.ShowXY, "Show XY coor", 0, false},
        {a.ShowGreenRedVel, "Show Green/Red+Vel", 0, false},
        {a.ShowRMSDverTime, "Distance from origin", 0, false},
        {a.MSDver_dT, "MSD and Dlat (dT)", 0, false},
        {a.ShowIntXY, "Show Int+XY", 0, false},
        {a.Show1ver2, "Show 1 vers 2", 0, false},
        {a.FirstDeriv, "FirstDeriv", ShortCut(VK_F10, {}), false},
        {a.ShowStageXYZ, "Show Stage XYZ ", 0, false},
        {a.Med5pt, "Median 5pt", ShortCut(VK_F5, {}), false},
        {a.Demp5, "Smoothing 5", ShortCut(VK_F9, {}), false},
        {a.ShowAbsVals, "Show Abs. Vals", 0, true},
        {a.AutoScaling, "AutoScaling (Y)", 0, true},
        {a.SubtractGreenRed, "Sub 8% CrossTalk", 0, false},
        {a.SetMSDfitLen, "MSD fit length (20)", 0, false},
        {a.CalcKdiff, "Calculate Dlat", ShortCut('K', ssCtrl), false},
        {a.CutTrack, "Cut Selected Part", ShortCut('L', ssCtrl), false},
        {a.Calc31ratio, "Calc 3 / 1 ratio", ShortCut('R', ssCtrl), false},
        {a.TrackBead, "TrackBead", 0, false},
    };
    for (const auto& e : items) {
        EXPECT_EQ(String(e.item->Caption), e.caption);
        // The caption is streamed so that a failure names the item.
        EXPECT_EQ(TShortCut(e.item->ShortCut), e.sc) << e.caption;
        EXPECT_EQ(bool(e.item->Checked), e.checked) << e.caption;
    }
    EXPECT_FALSE(a.StretchGraph->Enabled);
    // The display modes form one radio group, so checking one mode clears the others.
    for (TMenuItem* r :
         {a.ShowIntens, a.ShowXY, a.ShowGreenRedVel, a.ShowRMSDverTime, a.MSDver_dT, a.ShowIntXY, a.Show1ver2})
        EXPECT_TRUE(r->RadioItem);

    const TPxgraph& g = G();
    EXPECT_EQ(g.numOfGraphs, 6);
    EXPECT_EQ(g.sizeX, 10000);
    // The graph draws straight from the window's own data array, so whatever SetData writes to
    // data is what gets drawn.
    EXPECT_EQ(g.data, &a.data[0][0]);
    EXPECT_EQ(g.graphAttr[1].color, TColor(0x008000));
    EXPECT_EQ(g.graphAttr[1].varValInd, 2);
    EXPECT_EQ(g.graphAttr[2].grType, gtLineDot);
    EXPECT_EQ(g.graphAttr[3].color, TColor(0x0000FF));
    EXPECT_FALSE(g.graphAttr[4].show);
    EXPECT_EQ(g.graphAttr[5].color, TColor(0x800080));
    // Curve 9 is a background curve; the velocity test fills row 9 with selection marks.
    EXPECT_EQ(g.graphAttr[9].grType, gtBackground);
    EXPECT_EQ(g.graphAttr[2].last, 0);
    EXPECT_EQ(g.axY0lab, "Intesity (counts/pix)");
    EXPECT_EQ(g.panelColor, TColor(0x00FFFF));
    EXPECT_EQ(g.OutputCanvas, a.Canvas);
}

TEST_F(Area, RecordLengthAndIntensityRows) {
    Start();
    Record(10000);
    for (int i = 0; i < 10000; ++i) {
        MainForm->Carea[1][i] = 1000;
        MainForm->Carea[2][i] = i % 2 ? 0.0f : -3.0f;
        MainForm->Carea[3][i] = 200;
        MainForm->Carea[4][i] = 50;
    }
    // One green value is set to 0 to exercise the ratio row's zero divisor at index 5.
    MainForm->Carea[1][5] = 0;
    A().SubtractGreenRed->Checked = true;
    A().ShowRatio1324->Checked = true;
    A().SetData();
    // 10000 frames give a record length of 9999 and a last X value of 9998.
    EXPECT_EQ(A().recLen, 9999);
    EXPECT_EQ(G().lastXval, 9998);
    // With the 8% cross-talk subtraction checked, red 200 minus 0.08 · 1000 green gives 120.
    EXPECT_FLOAT_EQ(A().data[3][0], 120);
    // Row 5 holds the corrected ratio, 120 / 1000 = 0.12.
    EXPECT_FLOAT_EQ(A().data[5][0], 0.12f);
    EXPECT_EQ(A().data[5][5], 0);         // divisor 0
    EXPECT_EQ(A().data[6][0], 0);         // divisor below 0
    EXPECT_FLOAT_EQ(A().data[6][1], 0);   // divisor 0
    EXPECT_EQ(G().OutputCanvas, A().Canvas);
    // The X axis ends at the record's end time, 0.1 · 9999 s.
    EXPECT_EQ(G().lastXaxVal, MainForm->Ftime);
}

TEST_F(Area, XYModeOfATrackRelativeToItsFirstFrame) {
    Start();
    Record(200);
    TMainForm& m = *MainForm;
    for (int i = 0; i < 200; ++i) {
        m.Carea[4][i] = 1.0f + 0.01f * i;   // a straight path
        m.Carea[5][i] = 2.0f + 0.02f * i;
    }
    // With the tracking window open, only frames firstValInd through lastValInd are used, and
    // positions are taken relative to frame 20.
    m.spotOpen = true;
    m.firstValInd = 20;
    m.lastValInd = 80;
    A().ShowXYClick(nullptr);
    const auto& d = A().data;
    EXPECT_EQ(d[1][19], 0);
    EXPECT_EQ(d[1][20], 0);
    // Frame 21 lies 0.01 µm from frame 20 in X. Frame 80 lies 60 frames on, so Y is 0.02 · 60 =
    // 1.2 and X is 0.6.
    EXPECT_NEAR(d[1][21], 0.01, 1e-5);
    EXPECT_NEAR(d[2][80], 1.2, 1e-5);
    EXPECT_EQ(d[2][81], 0);
    EXPECT_NEAR(d[3][80], std::hypot(0.6, 1.2), 1e-5);
    EXPECT_EQ(G().firstXval, 20);
    EXPECT_EQ(G().lastXval, 80);
    // A straight path fits its line exactly, so R2 is 1.
    EXPECT_NEAR(A().R2, 1.0, 1e-6);
    EXPECT_TRUE(A().CalcKdiff->Enabled);
    EXPECT_FALSE(A().ShowAbsVals->Enabled);
    EXPECT_EQ(G().axY1lab, "Distance from Origin (µm)");
    // While the tracking window is open, note 1 shows the velocity and R2 rounded to 3 decimals.
    EXPECT_EQ(G().Note1.rfind(", Vel=", 0), 0u);
    EXPECT_NE(G().Note1.find(" µm/s, R2=1"), String::npos);
}

TEST_F(Area, VelocityAxisSelectionMarksAndModeMessages) {
    Start();
    Record(100);
    A().ShowVelocity->Checked = true;
    // With Carea rows 4 and 5 left at zero, the object never moves.
    A().ShowXYClick(nullptr);   // the object does not move: every velocity is 0
    EXPECT_EQ(G().firstY1axVal, 0);
    EXPECT_NEAR(G().lastY1axVal, 0.0100169, 1e-12);
    EXPECT_EQ(G().axY1lab, "Velocity (µm/s)");

    // The selection is given reversed (40 before 30). The marks still cover frames 31 to 40: the
    // lower end is excluded and the upper end included.
    A().firstSelected = 40;
    A().lastSelected = 30;
    A().SetData();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(A().data[9][i], (i > 30 && i <= 40) ? 1.0f : 0.0f) << i;
    EXPECT_TRUE(G().graphAttr[9].show);
    EXPECT_EQ(G().numOfGraphs, 9);

    // A section of two frames (10 to 11) is too short for the Y-over-X view, so the mode falls
    // back to intensity.
    MainForm->spotOpen = true;
    MainForm->firstValInd = 10;
    MainForm->lastValInd = 11;
    Host().ExpectMessage("Too short XY track");
    A().Show1ver2Click(nullptr);
    EXPECT_TRUE(A().ShowIntens->Checked);
    EXPECT_EQ(G().OutputCanvas, A().Canvas);

    // A zero end time is refused, and the graph is detached from the canvas until a later SetData
    // with a valid time.
    MainForm->Ftime = 0;
    Host().ExpectMessage("Wrong Time");
    A().SetData();
    EXPECT_EQ(G().OutputCanvas, nullptr);

    // Items without a handler change nothing.
    MainForm->Ftime = 9.9;
    // A valid time is set again before clicking, so only the menu click is under test.
    A().SetData();
    px::test::ClickMenu(A().ShowGreenRedVel);
    EXPECT_TRUE(A().ShowIntens->Checked);
    EXPECT_FALSE(A().ShowGreenRedVel->Checked);
}

TEST_F(Area, YOverXModeAndIntensityWithXY) {
    Start();
    Record(50);
    TMainForm& m = *MainForm;
    for (int i = 0; i < 50; ++i) {
        m.Carea[1][i] = 100 + i;
        m.Carea[4][i] = float(i);
        m.Carea[5][i] = float(2 * i);
    }
    m.spotOpen = true;
    m.firstValInd = 10;
    // The section runs over frames 10 to 19. X is i and Y is 2i, so row 0 starts at 10 and row 1
    // ends at 38.
    m.lastValInd = 19;
    A().Show1ver2Click(nullptr);
    EXPECT_EQ(A().data[0][0], 10);
    EXPECT_EQ(A().data[1][9], 38);
    EXPECT_EQ(G().lastXval, 10);
    EXPECT_EQ(G().axXlab, "X position (um)");
    // With the first point left out, X spans 11 to 19 and Y spans 22 to 38. The expected bounds
    // lie 0.8 below 11 and 16/5 above 38.
    EXPECT_NEAR(G().firstXaxVal, 11 - 0.8, 1e-9);   // the first point takes no part in the range
    EXPECT_NEAR(G().lastY0axVal, 38 + 16 / 5.0, 1e-9);

    // Intensity stays absolute (105 at frame 5). X is relative to the section start, so frame 12
    // gives 12 − 10 = 2, and frames outside the section stay 0.
    A().ShowIntXYClick(nullptr);
    EXPECT_EQ(A().data[1][5], 105);
    EXPECT_EQ(A().data[2][12], 2);
    EXPECT_EQ(A().data[3][25], 0);
    EXPECT_TRUE(G().graphAttr[2].useY1);
    EXPECT_EQ(G().axY1lab, "XY position (µm)");
}

TEST_F(Area, RoundingHalvesTowardZero) {
    // −1.26 is not a half and goes to −1.3. Exact halves such as 0.25 and −0.25 go to 0.2 and
    // −0.2. A static call, so no program start is needed.
    EXPECT_DOUBLE_EQ(TAreaForm::Rounding(-1.26, 1), -1.3);
    EXPECT_DOUBLE_EQ(TAreaForm::Rounding(0.25, 1), 0.2);
    EXPECT_DOUBLE_EQ(TAreaForm::Rounding(-0.25, 1), -0.2);
    EXPECT_DOUBLE_EQ(TAreaForm::Rounding(1.2345, 3), 1.234);
}

TEST_F(Area, StatisticsNoteOfTheIntensityMode) {
    Start();
    Record(3);
    float v[3] = {10.4f, 10.6f, 10.5f};
    for (int i = 0; i < 3; ++i) MainForm->Carea[1][i] = v[i];
    A().ShowIntensClick(nullptr);
    // The SD of 0.1 matches dividing by n − 1: the squared deviations add up to 0.02, and √(0.02 /
    // 2) = 0.1. The middle value, 10.5, is both the mean and the median here.
    EXPECT_EQ(G().Note1, "min=10, max=10, middle=10.5, SD=0.1 (relMin=0, relMax=0)");
    EXPECT_EQ(G().Note0, "x1=0, y1=0, w=0, h=0");
}

TEST_F(Area, ShowAreaResetsTheSelectionAndShowsTheWindow) {
    Start();
    Record(20);
    A().firstSelected = 3;
    A().lastSelected = 9;
    // Opening the window clears any selection left from before. Calling it again keeps the window
    // open, and closing the window clears area_open.
    MainForm->ShowArea();
    EXPECT_EQ(A().firstSelected, 0);
    EXPECT_EQ(A().lastSelected, 0);
    EXPECT_TRUE(MainForm->area_open);
    EXPECT_TRUE(A().Visible);
    MainForm->ShowArea();
    EXPECT_TRUE(MainForm->area_open);
    A().Close();
    EXPECT_FALSE(MainForm->area_open);
}

TEST_F(Area, SecondBuildUsesSixTicksAndComputesVelocity) {
    // Build variant 1 is used here, where resizing does not change ticksX and the X ticks are
    // based on 6 divisions of the end time.
    Start({}, 1);
    const int tx = A().ticksX;
    A().ClientWidth = 800;
    EXPECT_EQ(A().ticksX, tx);
    Record(30);
    TMainForm& m = *MainForm;
    // 0.5 µm per frame, with frames 0.1 s apart, gives 5 µm/s at every point.
    for (int i = 0; i < 30; ++i) m.Carea[4][i] = 0.5f * i;   // 5 µm/s
    m.spotOpen = true;
    m.firstValInd = 0;
    m.lastValInd = 29;
    A().ShowVelocity->Checked = true;
    A().ShowXYClick(nullptr);
    EXPECT_NEAR(A().data[3][0], 5, 1e-4);
    EXPECT_DOUBLE_EQ(G().tickDistXax, TPxgraph::RoundTickDist(m.Ftime, 6));
}

// ---- motion views ----

TEST_F(Area, AveragedMsdFitsTheFirstLagsAndWritesTheFitText) {
    Start();
    // The averaged MSD is only accepted from the XY mode; from the intensity mode it is refused
    // with "Wrong mode".
    A().ShowXY->Checked = true;
    std::vector<float> msd(15), sd(15, 0), nObj(15, 4);
    // MSD rises 0.04 µm² per 0.1 s lag, a slope of 0.4 µm²/s. A quarter of that gives the reported
    // Dlat of 0.1.
    for (int i = 0; i < 15; ++i) msd[i] = 0.02f + 0.4f * 0.1f * i;   // slope 0.4 µm²/s, MSD(0) 0.02
    A().ShowAverMSD(msd.data(), sd.data(), nObj.data(), 15, 0.1f);
    EXPECT_TRUE(A().MSDver_dT->Checked);
    EXPECT_EQ(G().lastXval, 15);
    EXPECT_EQ(G().graphAttr[3].last, 15);   // fitted lags 1 .. 14
    EXPECT_NEAR(A().data[3][14], msd[14], 1e-5);
    EXPECT_NEAR(A().linRegSlope, 0.4, 1e-5);
    EXPECT_EQ(MainForm->step_str, "Fitted Dlat=0.1µm2/s, MSD(0)=0.02µm2");
    EXPECT_EQ(MainForm->coor_str, "");
    EXPECT_EQ(G().graphAttr[1].grType, gtVarVal);

    // A slope of 15000 makes the text switch to mm2/s.
    for (int i = 0; i < 15; ++i) msd[i] = 1500.0f * 0.1f * i;   // slope above 1000
    A().ShowAverMSD(msd.data(), sd.data(), nObj.data(), 15, 0.1f);
    EXPECT_NE(MainForm->step_str.find("mm2/s, MSD(0)="), String::npos);

    A().ShowIntens->Checked = true;
    Host().ExpectMessage("Wrong mode");
    A().ShowAverMSD(msd.data(), sd.data(), nObj.data(), 15, 0.1f);
    EXPECT_TRUE(A().ShowIntens->Checked);
}

TEST_F(Area, MsdViewOfTheWholeTrackAndDlatReadOut) {
    Start();
    Record(20);
    TMainForm& m = *MainForm;
    // Record(20) gives an end time of 1.9 s, and X moves 0.1 µm per frame.
    for (int i = 0; i < 20; ++i) m.Carea[4][i] = 0.1f * i;   // 1 µm/s
    A().ShowXYClick(nullptr);
    // Dlat read-out: the X axis ends between points 10 and 11; the section stops at point 9.
    G().firstXaxVal = -1;
    G().lastXaxVal = 1.05;
    A().CalcKdiffClick(nullptr);
    const double msd1 = OneStepMsd_um2(A().data[1], A().data[2], 0, 9);
    const double dlat = msd1 / (4 * (double(A().data[0][9]) - A().data[0][0]) / 9);
    EXPECT_EQ(px::test::PanelText(A().StBar, 0), "Dlat=" + FloatToStr(dlat) + " µm2/s");

    // MSD view with the axis over every point: all 20 points, the time of the last one.
    G().lastXaxVal = 100;
    A().MSDver_dTClick(nullptr);
    // The step time is the end time over the point count, 1.9 / 20 = 0.095 s.
    const float dt = float(1.9 / 20);
    EXPECT_FLOAT_EQ(A().data[0][1], dt);
    // At lag 3 the displacement is 0.3 µm, so the MSD is 0.09 µm².
    EXPECT_NEAR(A().data[1][3], 0.09, 1e-5);   // (0.1 · 3)²
    EXPECT_EQ(G().lastXval, 10);
    EXPECT_EQ(G().axXlab, "dT (s)");
    EXPECT_FALSE(A().ShowXY->Checked);

    // A reversed track section is refused and changes nothing.
    m.spotOpen = true;
    m.firstValInd = 10;
    m.lastValInd = 5;
    const float before = A().data[1][3];
    Host().ExpectMessage("Timing out of Boundaries");
    A().MSDver_dTClick(nullptr);
    Host().ExpectMessage("Wrong Timing!!!");
    A().ShowDisplacmentsDistrClick(nullptr);
    EXPECT_EQ(A().data[1][3], before);
    m.spotOpen = false;

    // Read-out in the intensity display: refused, status bar unchanged.
    A().ShowIntens->Checked = true;
    Host().ExpectMessage("Wrong mode");
    A().CalcKdiffClick(nullptr);
    EXPECT_EQ(px::test::PanelText(A().StBar, 0), "Dlat=" + FloatToStr(dlat) + " µm2/s");
}

TEST_F(Area, DistanceFromOriginOfATrack) {
    Start();
    Record(2500);
    TMainForm& m = *MainForm;
    std::vector<float> cx(2500), cy(2500, 0);
    for (int i = 0; i < 2500; ++i) cx[i] = 0.01f * i;
    // The track is read from tracking slot 1, which moves 0.01 µm per frame along X.
    SPOT& s = SpotForm->mSpot[1];
    s.first = 0;
    s.len = 2500;
    s.cX = cx.data();
    s.cY = cy.data();
    SpotForm->curObj = 1;
    // The tracking window not in use: nothing changes.
    m.Spoting->Enabled = true;
    G().lastXval = 123;
    A().RMSDverTime();
    EXPECT_EQ(G().lastXval, 123);

    m.Spoting->Enabled = false;
    A().RMSDverTime();
    // At lag 1500 the distance is 0.01 · 1500 = 15 µm. The time at lag 10 is 10 · 0.1 = 1 s.
    EXPECT_EQ(G().lastXval, 1999);   // lags up to 1999 only
    EXPECT_NEAR(A().data[1][1500], 15.0, 1e-3);
    EXPECT_FLOAT_EQ(A().data[0][10], 1.0f);
    EXPECT_EQ(G().axY0lab, "Distance (µm)");

    // A still track: curves and axes stay, the graph is attached again.
    for (float& v : cx) v = 3;
    G().OutputCanvas = nullptr;
    A().RMSDverTime();
    EXPECT_EQ(G().lastXval, 1999);
    EXPECT_EQ(G().OutputCanvas, A().Canvas);

    // A stale slot claiming frames beyond the record reads nothing.
    std::vector<float> few(10, 1.0f);
    // The slot starts at frame 5000, beyond the 2500-frame record, so none of its ten values are
    // read and the earlier curve stays.
    s.first = 5000;
    s.len = 4000;
    s.cX = few.data();
    s.cY = few.data();
    A().RMSDverTime();
    EXPECT_EQ(G().lastXval, 1999);
    // The slot's pointers are cleared before cx, cy and few are destroyed, so no pointer to them
    // is left behind.
    s.cX = s.cY = nullptr;
}

TEST_F(Area, JumpHistogramOfSmallJumps) {
    Start();
    Record(40);
    for (int i = 0; i < 40; ++i) MainForm->Carea[4][i] = 0.0005f * i;
    A().ShowXYClick(nullptr);
    // An X axis starting at −1 puts the section start at point 0.
    G().firstXaxVal = -1;
    Host().ExpectMessage("");
    A().ShowDisplacmentsDistrClick(nullptr);
    ASSERT_FALSE(Host().Log().empty());
    EXPECT_EQ(Host().Log().back().text, "36");   // steps first + 1 .. last - 2 of points 0 .. 38
    EXPECT_EQ(String(A().Caption), "0");
    // Every 0.0005 µm jump falls in the first bin: 36 jumps, and the second bin is empty.
    EXPECT_EQ(A().data[1][0], 36);
    EXPECT_EQ(A().data[1][1], 0);
    EXPECT_TRUE(A().MSDver_dT->Checked);
}

TEST_F(Area, MsdFitLengthInput) {
    Start();
    // Input that is not a number sets the fit length to 10 and writes it into the caption.
    Host().ExpectInput("abc");
    A().SetMSDfitLenClick(nullptr);
    EXPECT_EQ(A().MSDfitLen, 10);
    EXPECT_EQ(String(A().SetMSDfitLen->Caption), "MSD Fit Length (10)");
    // 2 is below the range of 3 to 500 and gets a message. Cancel changes nothing, and the upper
    // bound 500 is accepted.
    Host().ExpectInput("2").ExpectMessage("Fitting Length is out of order (3-500)");
    A().SetMSDfitLenClick(nullptr);
    Host().ExpectInputCancel();
    A().SetMSDfitLenClick(nullptr);
    Host().ExpectInput("500");
    A().SetMSDfitLenClick(nullptr);
    EXPECT_EQ(A().MSDfitLen, 500);
}

}   // namespace
