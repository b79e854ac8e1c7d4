// The measurements window's mouse read-out, selection, pan and zoom, its key map towards the detection,
// tracking and main windows, the filter and step-finder commands, and the fit commands and settings.
#include <cmath>
#include <cstdio>

#include "PixolanTestSupport.h"
#include "PxgraphClass.h"
#include "TestDriver.h"
#include "LUTset.h"
#include "area.h"
#include "spot.h"

using pxtest::Program;

namespace {

class AreaUse : public Program {
protected:
    // A record of n frames, 0.1 s apart, shown in the measurements window with constant curves.
    void Show(int n, float v1 = 1.23456f, float v2 = 2.5f, float v3 = 7) {
        TMainForm& m = *MainForm;
        m.maxFrNum = n;
        for (int i = 0; i < n; ++i) {
            m.Carea[0][i] = 0.1f * i;
            m.Carea[1][i] = v1;
            m.Carea[2][i] = v2;
            m.Carea[3][i] = v3;
        }
        m.Ftime = 0.1 * (n - 1);
        m.dT = 0.1001;
        m.ShowArea();
        px::test::ProcessMessages();
        AreaForm->FormPaint(AreaForm);
    }
    TAreaForm& A() { return *AreaForm; }
    TPxgraph& G() { return *AreaForm->Pxgraph; }
    int Y() { return G().lenY / 2; }
    // The window pixel whose read-out is data point i.
    int XOf(int i) {
        for (int x = G().leftXpos + 1; x <= G().lenX + G().leftXpos; ++x)
            if (G().GraphVals(x, Y()) && G().mouseXpos == i) return x + G().bmpLeft;
        ADD_FAILURE() << "no pixel for point " << i;
        return 0;
    }
    String Panel0() { return px::test::PanelText(A().StBar, 0); }
    // Button state for moves: the left button is held, with Ctrl for selecting or without it for
    // panning.
    static TShiftState Held(bool ctrl) {
        TShiftState s(ssLeft);
        if (ctrl) s << ssCtrl;
        return s;
    }
};

TEST_F(AreaUse, ReadOutOfTheShownCurvesAndOutsideThePlot) {
    Start();
    Show(100);
    px::test::MouseMove(AreaForm, XOf(50), Y());
    // Point 50 is 5 s. Each shown curve follows in order; hiding curve 2 removes it from the
    // read-out.
    EXPECT_EQ(Panel0(), "Time=5, 1.235, 2.5, 7");
    G().graphAttr[2].show = false;
    px::test::MouseMove(AreaForm, XOf(50), Y());
    EXPECT_EQ(Panel0(), "Time=5, 1.235, 7");

    // Outside the plot: the panel empties, a held button neither pans nor selects.
    const double x0 = G().firstXaxVal, y0 = G().firstY0axVal;
    // (2,2) lies outside the plot.
    px::test::MouseDown(AreaForm, 2, 2, mbLeft, TShiftState(ssCtrl));
    px::test::MouseMove(AreaForm, 3, 3, Held(true));
    EXPECT_EQ(Panel0(), "");
    px::test::MouseMove(AreaForm, 4, 4, Held(false));
    EXPECT_EQ(G().firstXaxVal, x0);
    EXPECT_EQ(G().firstY0axVal, y0);
    EXPECT_EQ(A().firstSelected, A().lastSelected);
}

TEST_F(AreaUse, CtrlDragSelectsOrderedAndStretches) {
    Start();
    Show(100);
    const int x40 = XOf(40), x30 = XOf(30), x32 = XOf(32);
    // While dragging, the selection keeps the drag order (40 then 30), and data row 9 marks the
    // points between. Stretch stays disabled until the button is released.
    px::test::MouseDown(AreaForm, x40, Y(), mbLeft, TShiftState(ssCtrl));
    px::test::MouseMove(AreaForm, x30, Y(), Held(true));
    EXPECT_EQ(A().firstSelected, 40);
    EXPECT_EQ(A().lastSelected, 30);
    EXPECT_EQ(A().data[9][35], 1);   // SetData marks the selection
    EXPECT_FALSE(A().StretchGraph->Enabled);
    // Release orders the ends to 30 .. 40 and sets their times, 3.0 s and 4.0 s at 0.1 s per
    // frame.
    px::test::MouseUp(AreaForm, x30, Y(), mbLeft, TShiftState(ssCtrl));
    EXPECT_EQ(A().firstSelected, 30);
    EXPECT_EQ(A().lastSelected, 40);
    EXPECT_FLOAT_EQ(float(A().firstSelTime), 3.0f);
    EXPECT_FLOAT_EQ(float(A().lastSelTime), 4.0f);
    EXPECT_TRUE(A().StretchGraph->Enabled);

    // Stretch sets the X axis to the selected times, clears the selection and disables itself.
    ASSERT_TRUE(px::test::ClickMenu(A().StretchGraph));
    EXPECT_FLOAT_EQ(float(G().firstXaxVal), 3.0f);
    EXPECT_FLOAT_EQ(float(G().lastXaxVal), 4.0f);
    EXPECT_EQ(A().firstSelected, 0);
    EXPECT_EQ(A().lastSelected, 0);
    EXPECT_FALSE(A().StretchGraph->Enabled);

    // Two points apart is too short to stretch.
    A().SetData();
    A().FormPaint(AreaForm);
    px::test::MouseDown(AreaForm, XOf(30), Y(), mbLeft, TShiftState(ssCtrl));
    px::test::MouseMove(AreaForm, x32, Y(), Held(true));
    px::test::MouseUp(AreaForm, x32, Y(), mbLeft, TShiftState(ssCtrl));
    EXPECT_EQ(A().lastSelected, 32);
    EXPECT_FALSE(A().StretchGraph->Enabled);
    A().StretchGraphClick(nullptr);
    EXPECT_EQ(A().lastSelected, 32);
}

TEST_F(AreaUse, DragPansAllThreeAxes) {
    Start();
    Show(100);
    const int x = XOf(50), y = Y();
    const double sx = G().stepX, s0 = G().stepY0, s1 = G().stepY1;
    const double fx = G().firstXaxVal, lx = G().lastXaxVal, f0 = G().firstY0axVal, f1 = G().firstY1axVal,
                 l1 = G().lastY1axVal;
    px::test::MouseDown(AreaForm, x, y);
    // A move of 20 px right and 10 px up shifts each axis by pixels over its scale step. The
    // anchor follows the mouse, so the next move pans from there.
    px::test::MouseMove(AreaForm, x + 20, y - 10, Held(false));
    EXPECT_DOUBLE_EQ(G().firstXaxVal, fx - 20 / sx);
    EXPECT_DOUBLE_EQ(G().lastXaxVal, lx - 20 / sx);
    EXPECT_DOUBLE_EQ(G().firstY0axVal, f0 - 10 / s0);
    EXPECT_DOUBLE_EQ(G().firstY1axVal, f1 - 10 / s1);
    EXPECT_DOUBLE_EQ(G().lastY1axVal, l1 - 10 / s1);
    EXPECT_EQ(A().anchorX, x + 20);
    EXPECT_EQ(A().anchorY, y - 10);
}

TEST_F(AreaUse, ZoomInAndOutLeaveTheRightAxis) {
    Start();
    Show(100);
    TPxgraph& g = G();
    g.firstXaxVal = 0, g.lastXaxVal = 10, g.tickDistXax = 2;
    g.firstY0axVal = 0, g.lastY0axVal = 100, g.tickDistY0ax = 20;
    g.firstY1axVal = 0, g.lastY1axVal = 50, g.tickDistY1ax = 10;
    // Zoom in narrows X by a fifth of its width on each side (0..10 → 2..8) and halves the X tick.
    // It narrows the left axis by a tenth on each side (0..100 → 10..90) and keeps that axis's
    // tick.
    A().ZoomIN();
    EXPECT_DOUBLE_EQ(g.firstXaxVal, 2);
    EXPECT_DOUBLE_EQ(g.lastXaxVal, 8);
    EXPECT_DOUBLE_EQ(g.tickDistXax, 1);
    EXPECT_DOUBLE_EQ(g.firstY0axVal, 10);
    EXPECT_DOUBLE_EQ(g.lastY0axVal, 90);
    EXPECT_DOUBLE_EQ(g.tickDistY0ax, 20);
    // Zoom out widens 2..8 to 1..9 and 10..90 to -10..110. The right axis keeps its 0..50 and its
    // tick through both zooms.
    A().ZoomOUT();
    EXPECT_DOUBLE_EQ(g.firstXaxVal, 1);
    EXPECT_DOUBLE_EQ(g.lastXaxVal, 9);
    EXPECT_DOUBLE_EQ(g.firstY0axVal, -10);
    EXPECT_DOUBLE_EQ(g.lastY0axVal, 110);
    EXPECT_DOUBLE_EQ(g.firstY1axVal, 0);
    EXPECT_DOUBLE_EQ(g.lastY1axVal, 50);
    EXPECT_DOUBLE_EQ(g.tickDistY1ax, 10);
    EXPECT_EQ(g.OutputCanvas, A().Canvas);
}

TEST_F(AreaUse, WheelOpensTheLutWindow) {
    Start();
    Show(20);
    px::test::Wheel(AreaForm, 120, 50, 50);
    EXPECT_TRUE(LUTform->Visible);
}

TEST_F(AreaUse, KeyRouting) {
    Start();
    Show(100);
    TMainForm& m = *MainForm;
    TAreaForm& a = A();
    int prev = 0, next = 0, good = 0;
    bool spotsShown = true;
    // Counters stand in for the detection window's actions, so the test can see which window each
    // key reaches.
    a.detectKeys.prev = [&] { ++prev; };
    a.detectKeys.next = [&] { ++next; };
    a.detectKeys.showSpots = [&] { return spotsShown; };
    a.detectKeys.toggleGood = [&] { ++good; };
    auto key = [&](WORD k, TShiftState s = {}) { px::test::KeyDown(AreaForm, k, s); };

    // I and D shift rows 1 and 3 by 5.
    key('I');
    EXPECT_FLOAT_EQ(a.data[1][10], 6.23456f);
    EXPECT_FLOAT_EQ(a.data[3][10], 12);
    key('D');
    EXPECT_FLOAT_EQ(a.data[3][10], 7);

    // Detection window open: its rows, Enter only while its spots are shown.
    m.detectOpen = true;
    // The counts show Page Down calling `prev` and Page Up calling `next`. Enter toggles `good`
    // only while spots are shown.
    key(VK_NEXT);
    key(VK_PRIOR);
    key(VK_RETURN);
    EXPECT_EQ(prev, 1);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(good, 1);
    // With both windows open the detection window wins.
    m.spotOpen = true;
    SpotForm->curObj = 0;
    SpotForm->mSpot[0].good = true;
    key(VK_NEXT);
    key(VK_RETURN);
    EXPECT_EQ(prev, 2);
    EXPECT_EQ(good, 2);
    EXPECT_TRUE(SpotForm->mSpot[0].good);
    // Enter without shown spots goes on to the tracking window.
    spotsShown = false;
    key(VK_RETURN);
    EXPECT_FALSE(SpotForm->mSpot[0].good);
    EXPECT_TRUE(a.badObject);
    m.detectOpen = false;

    // Tracking window: G, V and numeric-pad 7 toggle `selected`; F7 is the median's shortcut.
    SpotForm->mSpot[0].selected = false;
    // 103 is the numeric-pad 7. Three toggles from false leave `selected` true, and F7 leaves it
    // as it is.
    for (WORD k : {WORD('G'), WORD('V'), WORD(103)}) {
        const bool before = SpotForm->mSpot[0].selected;
        key(k);
        EXPECT_NE(SpotForm->mSpot[0].selected, before) << k;
        EXPECT_EQ(a.selected, SpotForm->mSpot[0].selected) << k;
    }
    px::test::PressKey(AreaForm, VK_F7);
    EXPECT_TRUE(SpotForm->mSpot[0].selected);
    m.spotOpen = false;

    // Ctrl+arrows move a selection inside the valid range; at the left end Ctrl+Left reaches the main
    // window (its profile line moves).
    a.firstSelected = 10;
    a.lastSelected = 20;
    m.line = TRect(5, 5, 20, 10);
    // Ctrl+Left and Ctrl+Right move both ends by one. Ctrl+Up and Ctrl+Down move only the last
    // end.
    key(VK_LEFT, TShiftState(ssCtrl));
    EXPECT_EQ(a.firstSelected, 9);
    EXPECT_EQ(a.lastSelected, 19);
    key(VK_UP, TShiftState(ssCtrl));
    EXPECT_EQ(a.lastSelected, 20);
    key(VK_DOWN, TShiftState(ssCtrl));
    EXPECT_EQ(a.lastSelected, 19);
    key(VK_RIGHT, TShiftState(ssCtrl));
    EXPECT_EQ(a.firstSelected, 10);
    EXPECT_EQ(m.line, TRect(5, 5, 20, 10));
    a.firstSelected = 0;
    a.lastSelected = 5;
    // At first = 0 the selection cannot move, so the key reaches the main window and its line
    // rectangle moves one pixel left.
    key(VK_LEFT, TShiftState(ssCtrl));
    EXPECT_EQ(a.firstSelected, 0);
    EXPECT_EQ(m.line, TRect(4, 5, 19, 10));

    // Numeric-pad plus zooms and then reaches the main window: its region grows, and the main
    // window's rebuild of this window resets the X axis.
    const double x0 = G().firstXaxVal, x1 = G().lastXaxVal;
    key(VK_ADD);
    EXPECT_GT(G().firstXaxVal, x0);
    EXPECT_LT(G().lastXaxVal, x1);
    m.dr_rect = true;
    m.area = TRect(10, 10, 20, 20);
    // With a region drawn, the key also grows the main window's region by one pixel on the left
    // and top.
    key(VK_ADD);
    EXPECT_EQ(m.area, TRect(9, 9, 20, 20));

    // Page Up with neither window open goes to the main window, which rebuilds this window.
    a.firstSelected = 3;
    a.lastSelected = 9;
    // `next` stays at 1, so the key does not reach the detection actions. The main window's
    // rebuild clears the selection.
    key(VK_PRIOR);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(a.firstSelected, 0);
    EXPECT_EQ(a.lastSelected, 0);
}

TEST_F(AreaUse, FilterAndStepFinderCommands) {
    Start();
    Show(5);
    const float v[5] = {1, 9, 1, 9, 1};
    for (int i = 0; i < 5; ++i) A().data[1][i] = v[i];
    // F3 on 1,9,1,9,1 turns point 1 into 1 and point 2 into 9: the middle value of each point and
    // its two neighbours.
    px::test::PressKey(AreaForm, VK_F3);
    EXPECT_EQ(A().data[1][2], 9);
    EXPECT_EQ(A().data[1][1], 1);

    // The step finder sees 300 on frames 0..49 and 100 on frames 50..99, with a single 330 at
    // frame 20; F8 brings that point back to the level of 300.
    Show(100, 300);
    for (int i = 50; i < 100; ++i) A().data[1][i] = 100;
    A().data[1][20] = 330;
    px::test::PressKey(AreaForm, VK_F8);
    EXPECT_EQ(A().data[1][20], 300);
    ASSERT_TRUE(px::test::ClickMenu(A().CalcVar));
    EXPECT_FLOAT_EQ(A().data[2][20], std::sqrt(45.0f));   // its neighbours were smoothed towards it
    EXPECT_EQ(A().data[2][35], 0);
    px::test::PressKey(AreaForm, VK_F10);
    EXPECT_EQ(String(A().Caption), "-100");
    EXPECT_TRUE(G().graphAttr[2].show);
    EXPECT_TRUE(G().graphAttr[3].show);
}

TEST_F(AreaUse, RiseAndDropInTheIntensityMode) {
    Start();
    TMainForm& m = *MainForm;
    m.maxFrNum = 200;
    for (int i = 0; i < 200; ++i) {
        m.Carea[0][i] = 0.1f * i;
        // Row 2 is 100 up to frame 50, climbs 5 per frame up to frame 70, and then stays at 200.
        // At 0.1 s per frame that is 50 counts/s.
        m.Carea[2][i] = i < 50 ? 100.0f : i < 70 ? 100.0f + 5 * (i - 50) : 200.0f;
    }
    m.Ftime = 19.9;
    m.dT = 0.1001;
    A().fitLen = 10;
    A().RiseDrop->Checked = true;
    m.ShowArea();
    A().FormPaint(AreaForm);
    EXPECT_NEAR(A().riseRate, 50, 1e-3);
    EXPECT_TRUE(G().Note2.rfind("BeginTime=", 0) == 0) << G().Note2;
    EXPECT_NE(G().Note2.find("RiseRate=50cts/s"), std::string::npos) << G().Note2;
}

TEST_F(AreaUse, FitCommandsWriteTheirNotes) {
    Start();
    Show(300, 1000, 0, 0);
    // Ctrl+F: FRAP on a flat row has no recovery section; the left axis becomes 90 to 200.
    px::test::PressKey(AreaForm, 'F', TShiftState(ssCtrl));
    EXPECT_EQ(G().firstY0axVal, 90);
    EXPECT_EQ(G().lastY0axVal, 200);
    EXPECT_EQ(G().tickDistY0ax, 10);
    EXPECT_EQ(G().Note2, "Tau=1  Bleach rate=0.1");
    EXPECT_EQ(A().data[1][5], 100);

    for (int i = 0; i < 300; ++i) A().data[1][i] = 0;
    // The bleaching fit on an all-zero row gives rate 0, a zero fit row, and the default cursor
    // afterwards.
    ASSERT_TRUE(px::test::ClickMenu(A().FitBleaching));
    EXPECT_EQ(G().Note2, "Bleach rate=0 s-1");
    EXPECT_EQ(Screen->Cursor, crDefault);
    EXPECT_EQ(A().data[2][7], 0);

    ASSERT_TRUE(px::test::ClickMenu(A().FitSpotsCurve));
    EXPECT_EQ(G().Note2, "Off Rate=0 s-1, FittedMax=0 Offset=0");
    EXPECT_TRUE(G().graphAttr[2].useY1);
    EXPECT_TRUE(G().graphAttr[3].show);

    for (int i = 0; i < 300; ++i) A().data[1][i] = 500 - i;
    A().bleachRate = 0;
    // With a bleach rate of 0, the Ctrl+B correction in row 2 equals row 1, checked at every 29th
    // point.
    px::test::PressKey(AreaForm, 'B', TShiftState(ssCtrl));
    for (int i = 0; i < 300; i += 29) EXPECT_EQ(A().data[2][i], A().data[1][i]);
}

TEST_F(AreaUse, FitLengthAndBleachRateSettings) {
    Start();
    Show(20);
    TAreaForm& a = A();
    // A non-number leaves the fit length at 10 with no message. Only 3 .. 200 is accepted, and a
    // cancel keeps the last value.
    Host().ExpectInput("abc");
    ASSERT_TRUE(px::test::ClickMenu(a.SetFitLen));
    EXPECT_EQ(a.fitLen, 10);
    EXPECT_EQ(String(a.SetFitLen->Caption), "Set Fit Len (10)");
    for (const char* bad : {"2", "201"}) {
        Host().ExpectInput(bad).ExpectMessage("Fitting Length is out of order (3-200)");
        ASSERT_TRUE(px::test::ClickMenu(a.SetFitLen));
        EXPECT_EQ(a.fitLen, 10);
    }
    Host().ExpectInput("150");
    ASSERT_TRUE(px::test::ClickMenu(a.SetFitLen));
    EXPECT_EQ(a.fitLen, 150);
    Host().ExpectInputCancel();
    ASSERT_TRUE(px::test::ClickMenu(a.SetFitLen));
    EXPECT_EQ(a.fitLen, 150);

    // A value out of 0..100 is refused and the default 0.02 stays. The menu caption always shows
    // the current rate.
    Host().ExpectInput("101").ExpectMessage("Input is Out of Scope (0-100)");
    ASSERT_TRUE(px::test::ClickMenu(a.SetBleachRate));
    EXPECT_EQ(a.bleachRate, 0.02);
    EXPECT_EQ(String(a.SetBleachRate->Caption), "Bleach Rate (0.02)");
    Host().ExpectInput("0.5");
    ASSERT_TRUE(px::test::ClickMenu(a.SetBleachRate));
    EXPECT_EQ(a.bleachRate, 0.5);
    EXPECT_EQ(String(a.SetBleachRate->Caption), "Bleach Rate (0.5)");
}

}   // namespace
