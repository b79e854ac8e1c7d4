// The track window and the main window's keys and browsing, driven headless through the platform:
// the Intensity+XY view, keys, mouse selection and panning, the three cuts, the text export.
#include "Graph.h"
#include "Graphics.h"
#include "Program.h"
#include "SysUtils.h"
#include "TestDriver.h"
#include "main.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Fixes font metrics at 8 x 16 before the forms are built, so text widths, and with them the
// plot's left edge and every pixel position, stay the same on every run; TearDown restores them
// after destroying the forms.
class GlidexTrackWindow : public testing::Test {
protected:
    void SetUp() override {
        px::test::SetFixedFontMetrics(8, 16);
        Application->Initialize();
        CreateGlidexForms();
        m = MainForm;
        g = GraphForm;
        px::test::ResizeClient(g, 640, 420);
    }
    void TearDown() override {
        DestroyGlidexForms();
        px::test::ResetFontMetrics();
    }
    // Track i of n points moving 0.1 µm per frame in X, intensity 100 + i.
    SPOT& AddTrack(int n, bool selected = true) {
        // Appends at objNum, so the first AddTrack is index 0, the next 1, and so on.
        SPOT& t = m->spot[m->objNum++];
        t.len = n;
        EXPECT_TRUE(t.AllocatePoints(n));
        for (int i = 0; i < n; ++i) {
            t.X[i] = 5 + 0.1f * i;
            t.Y[i] = 2;
            t.I[i] = 100.0f + i;
        }
        // good follows selected, so an unselected track is also not good.
        t.good = t.selected = selected;
        t.doubleInd = -1;
        // Dlat and Stest carry more digits than the note shows, to expose how the note shortens
        // them.
        t.Dlat = 0.12345f;
        t.Stest = 2.567f;
        return t;
    }
    void Show(int i) {
        m->curSpot = i;
        g->Show();
        g->ShowTrack(m->spot[i]);
    }
    // A client x whose first point to the right is index i.
    int PixelBefore(int i) {
        const TPxgraph& p = *g->Pxgraph;
        // Repeats the graph's mapping: shX is the pixel shift between the X axis start and the
        // plot's left edge, and point i sits at data[0][i] · stepX − shX.
        const double shX = std::trunc(p.firstXaxVal * p.stepX - p.leftXpos);
        // One pixel left of the ceiling is the last pixel before point i, so a click there picks i
        // as the first point to its right.
        return int(std::ceil(g->data[0][i] * p.stepX - shX)) - 1;
    }
    // Mid-height, inside the plot.
    int PlotY() { return g->Pxgraph->lenY / 2; }
    // The status bar's only panel, where the read-out goes.
    String Panel() { return g->StBar->Panels->Items[0]->Text(); }

    TMainForm* m = nullptr;
    TGraphForm* g = nullptr;
};

// Captions, shortcuts and check marks of the window's menu items, the timer and panel settings,
// and the graph's starting layout.
TEST_F(GlidexTrackWindow, MenusAndGraphStartAsDescribed) {
    struct {
        TMenuItem* item;
        const char* caption;
        const char* key;
        bool enabled, checked;
    } items[] = {
        {g->GraphSettings, "Graph Settings", "Ctrl+Q", true, false},
        {g->SaveDataAsTXT, "Save Data as TXT", "", true, false},
        {g->RemoveEndsM, "Remove Ends", "", true, false},
        {g->RemoveFirstVal, "RemoveFirstVal", "Ctrl+F", true, false},
        {g->RemoveEndVal, "RemoveEndVal", "Ctrl+E", true, false},
        {g->RemoveEnds, "Remove Unselected Ends", "", false, false},
        {g->PrintGraph, "Print Graph", "Ctrl+P", true, false},
        {g->AutoYscale, "Autoscale  Y axis", "", true, true},
        {g->UseRelativeXY, "Use Relative XY coor.", "", true, true},
        {g->DynamicXY, "DynamicXY", "", true, false},
        {g->Correct9percent, "Correct 9% crosstalk", "", true, false},
        {g->IntensityXY, "Intensity+XY", "", true, false},
        {g->ShowDrift, "Show Drift", "", true, false},
        {g->ShowVelocity, "ShowVelocity", "", true, false},
    };
    for (auto& c : items) {
        EXPECT_EQ(c.item->Caption(), c.caption);
        EXPECT_EQ(ShortCutToText(c.item->ShortCut()), c.key) << c.caption;
        EXPECT_EQ(c.item->Enabled(), c.enabled) << c.caption;
        EXPECT_EQ(c.item->Checked(), c.checked) << c.caption;
    }
    EXPECT_TRUE(g->ShowDistAutoCorr->RadioItem());
    EXPECT_EQ(g->GraphTimer->Interval(), 50);
    EXPECT_FALSE(g->GraphTimer->Enabled());
    ASSERT_EQ(g->StBar->Panels->Count(), 1);
    EXPECT_EQ(g->StBar->Panels->Items[0]->Width(), 50);
    const TPxgraph& p = *g->Pxgraph;
    // Rows have 100000 columns, and the last cell of row 9 starts at 0.
    EXPECT_EQ(p.sizeX, 100000);
    EXPECT_EQ(p.panelColor, TColor(0x00FFFF));
    EXPECT_EQ(p.graphAttr[2].varValInd, 1);
    EXPECT_EQ(p.graphAttr[5].grType, gtBackground);
    EXPECT_TRUE(p.graphAttr[3].useY1);
    EXPECT_FALSE(p.graphAttr[6].show);
    EXPECT_EQ(p.axY0lab, "Intesity (counts/pix)");
    EXPECT_EQ(g->data[9][99999], 0.0f);
}

// The track window opens beside the main window, within the screen, at a readable size.
TEST(GlidexTrackWindowPlace, BesideTheMainWindowWithinTheScreen) {
    // The main window sits at (126, 142) with an outer size of 778 x 427; the 22 passed below is
    // outer minus client height.
    const TRect main(126, 142, 126 + 778, 142 + 405 + 22);   // the main window: outer 778 x 427
    struct Case {
        const char* name;
        int sw, sh;
        WindowPlace want;
    };
    // With a default client of 900 x 600 and an 8-pixel gap: on the right the left edge is 126 +
    // 778 + 8 = 912, and 1600 − 912 leaves a width of 688; below, 1200 − 607 − 22 leaves a height
    // of 571; on the low screen x = 1024 − 900 = 124 over the main window; on 800 x 600 it takes
    // the whole width from y 30, and 30 + 548 + 22 = 600.
    const Case cases[] = {
        {"room on the right", 1920, 1080, {912, 142, 900, 600}},
        {"less room on the right", 1600, 1000, {912, 142, 688, 600}},
        {"no room on either side, room below", 1024, 1200, {124, 607, 900, 571}},
        {"low screen: over the main window's right part", 1024, 768, {124, 142, 900, 600}},
        {"small screen", 800, 600, {0, 30, 800, 548}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPlace p = TrackWindowPlace(main, 22, c.sw, c.sh);
        EXPECT_EQ(p.left, c.want.left);
        EXPECT_EQ(p.top, c.want.top);
        EXPECT_EQ(p.clientWidth, c.want.clientWidth);
        EXPECT_EQ(p.clientHeight, c.want.clientHeight);
        // In every case the window stays within the screen's width, no higher than y 30, and with
        // its frame within the screen's height.
        EXPECT_GE(p.left, 0);
        EXPECT_LE(p.left + p.clientWidth, c.sw);
        EXPECT_GE(p.top, 30);
        EXPECT_LE(p.top + p.clientHeight + 22, c.sh);
    }
    // On the left when only that side has room.
    const WindowPlace left = TrackWindowPlace(TRect(1200, 100, 1800, 500), 22, 1900, 900);
    // 1200 − 8 − 900 = 292: the same gap and full width, on the other side.
    EXPECT_EQ(left.left, 1200 - 8 - 900);
    EXPECT_EQ(left.clientWidth, 900);
}

TEST(GlidexTrackWindowPlace, TheWindowOpensThere) {
    Application->Initialize();
    CreateGlidexForms();
    TGraphForm* g = GraphForm;
    const TRect main(MainForm->Left, MainForm->Top, MainForm->Left + MainForm->Width, MainForm->Top + MainForm->Height);
    // The frame height passed is the form's outer minus client height, as the placement function
    // takes it.
    const WindowPlace p = TrackWindowPlace(main, g->Height() - g->ClientHeight(), Screen->Width, Screen->Height);
    EXPECT_EQ(g->Left(), p.left);
    EXPECT_EQ(g->Top(), p.top);
    EXPECT_EQ(g->ClientWidth(), p.clientWidth);
    EXPECT_EQ(g->ClientHeight(), p.clientHeight);
    EXPECT_EQ(g->Pxgraph->Bmp->Width(), p.clientWidth);   // the graph fills the window from the start
    // The status bar's height comes off the bottom of the graph.
    EXPECT_EQ(g->Pxgraph->Bmp->Height(), p.clientHeight - g->StBar->Height());
    DestroyGlidexForms();
}

TEST_F(GlidexTrackWindow, IntensityXYViewRowsRangesAndNote) {
    AddTrack(20);
    Show(0);
    const TPxgraph& p = *g->Pxgraph;
    // Row 0 is time, point · 0.03 s; row 1 is relative X, 0.1 · 10 = 1; row 2 is relative Y, 0 on
    // a flat track; row 3 is intensity, 100 + 10.
    EXPECT_FLOAT_EQ(g->data[0][10], float(0.03 * 10));
    EXPECT_FLOAT_EQ(g->data[1][10], 1.0f);   // relative X
    EXPECT_EQ(g->data[2][10], 0.0f);
    EXPECT_EQ(g->data[3][10], 110.0f);
    // Four curves over 20 points; the marks curve 5 is hidden.
    EXPECT_EQ(p.lastXval, 20);
    EXPECT_EQ(p.numOfGraphs, 4);
    EXPECT_FALSE(p.graphAttr[5].show);
    // The X axis ends at 20 · 0.03 = 0.6 s; the right axis at 1.3 times the peak intensity of 119,
    // with ticks for five spans.
    EXPECT_DOUBLE_EQ(p.lastXaxVal, 0.6);
    EXPECT_DOUBLE_EQ(p.lastY1axVal, 119 * 1.3);
    EXPECT_DOUBLE_EQ(p.tickDistY1ax, TPxgraph::RoundTickDist(119 * 1.3, 5));
    // Relative X runs 0 … 1.9, and the left axis starts a fifth of that below 0.
    EXPECT_NEAR(p.firstY0axVal, -1.9 / 5, 1e-6);
    EXPECT_EQ(p.axY0lab, "XY position (µm)");
    EXPECT_EQ(p.axY1lab, "Intensity (counts/pixel)");
    // Dlat 0.12345 shows as 0.1234 and Stest 2.567 as 2.56: both are cut, not rounded.
    EXPECT_EQ(p.Note0, "Vel=0 µm/s, SpotNum=0, Dlat=0.1234µm2/s, Stest=2.56, maxDist=0µm ,GOOD dualInd=-1");

    // Enter toggles good: the note and the large cross follow, and the key reaches the main window too.
    px::test::PressKey(g, VK_RETURN);
    // bad drives the large cross over the graph; a second Enter turns good back on.
    EXPECT_FALSE(m->spot[0].good);
    EXPECT_TRUE(p.bad);
    EXPECT_NE(p.Note0.find(" ,BAD dualInd=-1"), String::npos);
    px::test::PressKey(g, VK_RETURN);
    EXPECT_FALSE(p.bad);
}

TEST_F(GlidexTrackWindow, DegenerateTracksStillGetDrawableRanges) {
    SPOT& t = AddTrack(6);
    for (int i = 0; i < 6; ++i) t.X[i] = 3, t.I[i] = 0;   // standing still, no intensity
    Show(0);
    const TPxgraph& p = *g->Pxgraph;
    // All intensities 0 give a right axis of −0.5 … 0.5, a span of 1 around the value; the
    // unmoving X gets the same span around relative 0.
    EXPECT_DOUBLE_EQ(p.firstY1axVal, -0.5);
    EXPECT_DOUBLE_EQ(p.lastY1axVal, 0.5);
    EXPECT_DOUBLE_EQ(p.tickDistY1ax, TPxgraph::RoundTickDist(1, 5));
    EXPECT_DOUBLE_EQ(p.firstY0axVal, -0.5);
    EXPECT_DOUBLE_EQ(p.lastY0axVal, 0.5);

    SPOT& empty = AddTrack(0);
    Show(1);
    // An empty track falls back to 0 … 1 on X, with ticks wider than 0.05.
    EXPECT_DOUBLE_EQ(p.firstXaxVal, 0);
    EXPECT_DOUBLE_EQ(p.lastXaxVal, 1);
    EXPECT_GT(p.tickDistXax, 0.05);
    (void)empty;
}

TEST_F(GlidexTrackWindow, ViewRestoresWhatOtherViewsChange) {
    AddTrack(20);
    TPxgraph& p = *g->Pxgraph;
    // State as other views leave it: curve 3 on the left axis, a partial range on curve 2, a later
    // first point and a second note.
    p.graphAttr[3].useY1 = false;
    p.graphAttr[2].first = 5;
    p.graphAttr[2].last = 9;
    p.firstXval = 1;
    p.Note1 = "pair";
    Show(0);
    EXPECT_TRUE(p.graphAttr[3].useY1);
    EXPECT_EQ(p.graphAttr[2].first, 0);
    EXPECT_EQ(p.graphAttr[2].last, 0);
    EXPECT_EQ(p.firstXval, 0);
    EXPECT_EQ(p.Note1, "");
}

TEST_F(GlidexTrackWindow, VelocityRowFollowsTheSelection) {
    AddTrack(40);
    px::test::ClickMenu(g->ShowVelocity);
    // The caption names the view the item switches to next.
    EXPECT_EQ(g->ShowVelocity->Caption(), "ShowIntensity");
    g->firstSelected = 10, g->lastSelected = 12;   // not more than velStep apart: whole track
    Show(0);
    // 0.1 µm per 0.03 s = 3.333 µm/s over the whole 40-point track, whose last four points, 36 …
    // 39, stay at 0.
    EXPECT_GT(g->data[3][0], 3.0f);
    EXPECT_GT(g->data[3][35], 3.0f);
    EXPECT_EQ(g->data[3][36], 0.0f);   // the last velStep + 1 points
    EXPECT_EQ(g->Pxgraph->axY1lab, "Velocity (µm/s)");
    EXPECT_EQ(g->Pxgraph->numOfGraphs, 5);   // the selection marks are drawn
    // Row 5 marks the selection 10 … 12: point 11 inside, 13 outside.
    EXPECT_EQ(g->data[5][11], 1.0f);
    EXPECT_EQ(g->data[5][13], 0.0f);
    g->firstSelected = 20, g->lastSelected = 10;   // descending: the range 10 .. 20
    Show(0);
    // The range 10 … 20 computes points 10 … 15; 16 … 19 are its last velStep + 1 points and stay
    // 0, as does 9 outside it.
    EXPECT_EQ(g->data[3][9], 0.0f);
    EXPECT_GT(g->data[3][10], 3.0f);
    EXPECT_EQ(g->data[3][16], 0.0f);
    // The note shows that range's speed with three decimals.
    EXPECT_NE(g->Pxgraph->Note0.find("Vel=3.333 "), String::npos);
    px::test::ClickMenu(g->ShowVelocity);
    EXPECT_EQ(g->ShowVelocity->Caption(), "ShowVelocity");
    // Switching back puts the intensity into row 3 again.
    EXPECT_EQ(g->data[3][0], 100.0f);
}

TEST_F(GlidexTrackWindow, StopMarksStayInsideTheTrackAndGiveWayToASelection) {
    SPOT& t = AddTrack(20);
    // A run is stopTime points from firstPoint: 2 … 4 are marked.
    t.firstPoint[0] = 2, t.stopTime[0] = 3;
    t.firstPoint[1] = 18, t.stopTime[1] = 50;   // a run reaching past the track
    t.firstPoint[2] = 9, t.stopTime[2] = 0;     // no run
    m->StoppingSpots->Checked = true;
    g->data[5][25] = 7;
    Show(0);
    // The run from 18 is cut at the track's end, so only 18 and 19 are marked; column 20 is not.
    const float expect[] = {0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0};
    for (int i = 0; i <= 20; ++i) EXPECT_EQ(g->data[5][i], expect[i]) << i;
    // Columns past the track are not touched.
    EXPECT_EQ(g->data[5][25], 7.0f);
    EXPECT_EQ(g->Pxgraph->numOfGraphs, 5);
    g->firstSelected = 8, g->lastSelected = 6;   // either direction, both ends included
    Show(0);
    // Selection marks replace the stop marks.
    for (int i = 0; i <= 20; ++i) EXPECT_EQ(g->data[5][i], i >= 6 && i <= 8 ? 1.0f : 0.0f) << i;
}

TEST_F(GlidexTrackWindow, CutToTheSelection) {
    SPOT& t = AddTrack(30);
    // first is the track's first frame; a cut moves it by the number of points removed in front.
    t.first = 7;
    Show(0);
    g->firstSelected = 10, g->lastSelected = 12;
    auto& host = px::test::Host();
    // Ends 10 and 12 are only two apart: the cut is refused with a beep, and the track keeps 30
    // points.
    px::test::ClickMenu(g->RemoveEndsM);
    EXPECT_EQ(host.Beeps(), 1);
    EXPECT_EQ(t.len, 30);
    g->lastSelected = 13;
    // The popup item for cutting to the selection is enabled by hand here.
    g->RemoveEnds->Enabled = true;
    px::test::ClickMenu(g->RemoveEnds);
    // Points 10 … 12 stay and the first frame becomes 7 + 10 = 17; the selection clears and the
    // item is disabled again.
    EXPECT_EQ(t.len, 3);
    EXPECT_EQ(t.first, 17);
    EXPECT_EQ(g->firstSelected, 0);
    EXPECT_EQ(g->lastSelected, 0);
    EXPECT_FALSE(g->RemoveEnds->Enabled());
    px::test::ClickMenu(g->RemoveEndsM);   // the popup item stays and beeps
    EXPECT_EQ(host.Beeps(), 2);

    SPOT& u = AddTrack(30);
    Show(1);
    g->firstSelected = 20, g->lastSelected = 10;   // Ctrl released before the button: descending ends
    px::test::ClickMenu(g->RemoveEndsM);
    // Descending ends cut like ascending ones: points 10 … 19 stay, first frame 0 + 10.
    EXPECT_EQ(u.len, 10);
    EXPECT_FLOAT_EQ(u.X[0], 5 + 0.1f * 10);
    EXPECT_FLOAT_EQ(u.X[9], 5 + 0.1f * 19);
    EXPECT_EQ(u.first, 10);

    // A selection kept from the longer track is clamped before the cut: 5 .. 9 of 10 points.
    g->firstSelected = 5, g->lastSelected = 25;
    px::test::ClickMenu(g->RemoveEndsM);
    // 25 is clamped to index 9; the cut keeps four points from index 5, first frame 10 + 5 = 15.
    EXPECT_EQ(u.len, 4);
    EXPECT_EQ(u.first, 15);
}

TEST_F(GlidexTrackWindow, RemovingSinglePoints) {
    SPOT& t = AddTrack(5);
    t.first = 3;
    Show(0);
    // Ctrl+F drops the first point; the first frame stays 3 while intensity 101 moves to the
    // front.
    px::test::PressKey(g, 'F', TShiftState(ssCtrl));
    EXPECT_EQ(t.len, 4);
    EXPECT_EQ(t.first, 3);
    EXPECT_EQ(t.I[0], 101.0f);
    g->firstSelected = g->lastSelected = 40;   // clamped to the last point
    // Removal at the selection takes away the last point, 104, leaving 101 … 103.
    px::test::ClickMenu(g->RemoveFirstVal);
    EXPECT_EQ(t.len, 3);
    EXPECT_EQ(t.I[2], 103.0f);
    px::test::ClickMenu(g->RemoveFirstVal);
    px::test::PressKey(g, 'E', TShiftState(ssCtrl));
    // At three points both removals are refused with a beep each, and the length stays 3.
    EXPECT_EQ(px::test::Host().Beeps(), 2);
    EXPECT_EQ(t.len, 3);
}

TEST_F(GlidexTrackWindow, SelectionKeysAndZoom) {
    AddTrack(20);
    Show(0);
    const double intBefore = m->intThresh;
    px::test::PressKey(g, VK_LEFT);   // at 0: the selection stays, the main window still acts
    EXPECT_EQ(g->firstSelected, 0);
    EXPECT_EQ(m->intThresh, intBefore - 1);
    // Each Up raises the selection's end by one and, passed on to the main window, pointThresh as
    // well.
    for (int k = 0; k < 4; ++k) px::test::PressKey(g, VK_UP);
    EXPECT_EQ(g->lastSelected, 4);
    // Right moves both ends by one.
    px::test::PressKey(g, VK_RIGHT);
    EXPECT_EQ(g->firstSelected, 1);
    EXPECT_EQ(g->lastSelected, 5);
    px::test::PressKey(g, VK_DOWN);
    px::test::PressKey(g, VK_DOWN);
    EXPECT_EQ(g->lastSelected, 3);    // not below firstSelected + 2
    EXPECT_EQ(m->pointThresh, 102);   // Up four times, Down twice in the main window

    px::test::ClickMenu(g->AutoYscale);   // ranges stay as zoomed
    TPxgraph& p = *g->Pxgraph;
    p.firstY0axVal = 0, p.lastY0axVal = 3, p.tickDistY0ax = 1;   // exactly 3 tick spans
    // With exactly three tick spans Plus changes nothing; Minus widens by one tick at each end, to
    // −1 … 4.
    px::test::PressKey(g, VK_ADD);
    EXPECT_EQ(p.firstY0axVal, 0);
    EXPECT_EQ(p.lastY0axVal, 3);
    px::test::PressKey(g, VK_SUBTRACT);
    EXPECT_EQ(p.firstY0axVal, -1);
    EXPECT_EQ(p.lastY0axVal, 4);
}

TEST_F(GlidexTrackWindow, KeypadMovesAPairTogether) {
    SPOT& a = AddTrack(10);
    SPOT& b = AddTrack(10);
    a.doubleInd = 1;
    b.doubleInd = 0;
    Show(1);
    // Minus moves every point of both partners 1 µm down in X and Plus twice moves them 2 up: 5 →
    // 4 → 6.
    px::test::PressKey(g, VK_SUBTRACT);
    EXPECT_FLOAT_EQ(a.X[0], 4.0f);
    EXPECT_FLOAT_EQ(b.X[9], 4.9f);
    px::test::PressKey(g, VK_ADD);
    px::test::PressKey(g, VK_ADD);
    EXPECT_FLOAT_EQ(a.X[0], 6.0f);
    EXPECT_FLOAT_EQ(b.X[0], 6.0f);
}

TEST_F(GlidexTrackWindow, MouseSelectsPansAndReadsOut) {
    AddTrack(20);
    Show(0);
    const int y = PlotY();
    // A plain press at point 4 starts the selection there.
    px::test::MouseDown(g, PixelBefore(4), y);
    EXPECT_EQ(g->firstSelected, 4);
    EXPECT_EQ(g->lastSelected, 4);
    // Dragging with the left button and Ctrl moves the end to 12 and marks the selected points in
    // row 5.
    px::test::MouseMove(g, PixelBefore(12), y, TShiftState(ssLeft) << ssCtrl);
    EXPECT_EQ(g->lastSelected, 12);
    EXPECT_EQ(g->data[5][8], 1.0f);
    // Releasing with Ctrl enables cutting to the selection.
    px::test::MouseUp(g, PixelBefore(12), y, mbLeft, TShiftState(ssCtrl));
    EXPECT_TRUE(g->RemoveEnds->Enabled());

    // Read-out: one value per shown curve up to the count (5 with the marks); curve 2 off.
    g->Pxgraph->graphAttr[2].show = false;
    px::test::MouseMove(g, PixelBefore(10), y);
    // Time 0.3 at point 10, then relative X 1, intensity 110, row 4 and the mark row's 1; the
    // hidden curve 2 is skipped.
    EXPECT_EQ(Panel(), "Time=0.3, 1, 110, 0, 1");
    px::test::MouseMove(g, 2, y);   // left of the plot
    // Left of the plot the panel is cleared.
    EXPECT_EQ(Panel(), "");

    // A click clears the selection; dragging without Ctrl pans every axis.
    px::test::MouseDown(g, PixelBefore(10), y);
    EXPECT_EQ(g->firstSelected, g->lastSelected);
    TPxgraph& p = *g->Pxgraph;
    const double x0 = p.firstXaxVal, y0 = p.firstY0axVal, y1 = p.lastY1axVal;
    const double sx = p.stepX, s0 = p.stepY0, s1 = p.stepY1;
    const int from = PixelBefore(10);
    // A drag of 30 pixels left and 20 down moves X by 30 / stepX and both Y axes by 20 over their
    // own scales; the anchor follows the mouse, so the next move is measured from here.
    px::test::MouseMove(g, from - 30, y + 20, TShiftState(ssLeft));
    EXPECT_NEAR(p.firstXaxVal - x0, 30 / sx, 1e-9);
    EXPECT_NEAR(p.firstY0axVal - y0, 20 / s0, 1e-9);
    EXPECT_NEAR(p.lastY1axVal - y1, 20 / s1, 1e-9);
    EXPECT_EQ(g->anchorX, from - 30);
    EXPECT_EQ(g->anchorY, y + 20);
}

TEST_F(GlidexTrackWindow, PagingKeysStayInTheWindowOthersGoOn) {
    AddTrack(10);
    AddTrack(10, false);
    AddTrack(10);
    Show(0);
    // PgUp from track 0 lands on 2 past the unselected 1, and PgDn then goes to 1.
    px::test::PressKey(g, VK_PRIOR);
    EXPECT_EQ(m->curSpot, 2);
    const int points = m->pointThresh;
    px::test::PressKey(g, VK_NEXT);   // not passed on: pointThresh would drop for Down only
    EXPECT_EQ(m->curSpot, 1);
    EXPECT_EQ(m->pointThresh, points);
    const double vel = m->velThresh;
    // H reaches the main window and raises velThresh by 0.05.
    px::test::PressKey(g, 'H');
    EXPECT_DOUBLE_EQ(m->velThresh, vel + 0.05);
}

TEST_F(GlidexTrackWindow, TextExportHasTheShownColumns) {
    AddTrack(4);
    Show(0);
    // Hiding curve 4 drops its column; the header names the rest.
    g->Pxgraph->graphAttr[4].show = false;
    const std::string path = testing::TempDir() + "glidex_track.txt";
    auto& host = px::test::Host();
    // The host answers the save dialog with this path.
    host.ExpectSave(path);
    px::test::ClickMenu(g->SaveDataAsTXT);
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    // Time, relative X and Y and the row-3 value, tab-separated, under a space-separated header.
    EXPECT_EQ(s.str(),
              "Time Xpos Ypos Velocity\n"
              "0\t0\t0\t100\n"
              "0.03\t0.1\t0\t101\n"
              "0.06\t0.2\t0\t102\n"
              "0.09\t0.3\t0\t103\n");

    // An unwritable path brings the error message; the second save is cancelled in the dialog.
    host.ExpectSave("/nonexistent-dir/x.txt").ExpectMessage("Can not open file to write data");
    px::test::ClickMenu(g->SaveAsTXT);
    host.ExpectSaveCancel();
    px::test::ClickMenu(g->SaveAsTXT);
}

TEST_F(GlidexTrackWindow, ClosingHidesAndTogglesWork) {
    AddTrack(10);
    Show(0);
    // Close hides the window; its menu items still act on the hidden window.
    g->Close();
    EXPECT_FALSE(g->Visible());
    px::test::ClickMenu(g->DynamicXY);
    EXPECT_TRUE(g->GraphTimer->Enabled());
    px::test::ClickMenu(g->ShowXverYgraph);
    // 120 ms at the 50 ms interval is two ticks.
    px::test::AdvanceTime(120);
    EXPECT_EQ(g->increase, 2);
    px::test::ClickMenu(g->DynamicXY);
    EXPECT_FALSE(g->GraphTimer->Enabled());
    px::test::ClickMenu(g->UseRelativeXY);   // the X-Y view in absolute positions
    // The first point's absolute position: X 5, Y 2.
    EXPECT_FLOAT_EQ(g->data[0][0], 5.0f);
    EXPECT_FLOAT_EQ(g->data[1][0], 2.0f);
}

// ---------------------------------------------------------------------------------------------
// Main window keys and browsing

TEST_F(GlidexTrackWindow, ThresholdKeysAndRefusals) {
    // Sixty Left presses stop intThresh at −10.
    for (int k = 0; k < 60; ++k) px::test::PressKey(m, VK_LEFT);
    EXPECT_DOUBLE_EQ(m->intThresh, -10);
    // L lowers velThresh in 0.05 steps: after ten it is just above 0 by float residue, the
    // eleventh gives −0.05, the twelfth is refused, and H steps back up.
    for (int k = 0; k < 10; ++k) px::test::PressKey(m, 'L');
    EXPECT_GT(m->velThresh, 0);
    EXPECT_LT(m->velThresh, 1e-9);
    px::test::PressKey(m, 'L');
    EXPECT_NEAR(m->velThresh, -0.05, 1e-9);
    const double low = m->velThresh;
    px::test::PressKey(m, 'L');
    EXPECT_EQ(m->velThresh, low);
    px::test::PressKey(m, 'H');
    EXPECT_NEAR(m->velThresh, 0, 1e-9);

    for (int k = 0; k < 4; ++k) px::test::PressKey(m, 'D', TShiftState(ssCtrl));
    EXPECT_NEAR(m->DlatSet, 0.01, 1e-9);
    EXPECT_LT(m->DlatSet, 0.01);
    const double d = m->DlatSet;
    px::test::PressKey(m, 'D', TShiftState(ssCtrl));
    EXPECT_EQ(m->DlatSet, d);
    px::test::PressKey(m, 'I', TShiftState(ssCtrl));
    EXPECT_NEAR(m->DlatSet, 0.02, 1e-9);

    // At pointThresh 0 Down is refused, and no selection run repaints the status panel.
    m->pointThresh = 0;
    m->StatBar->Panels->Items[0]->Text = "unchanged";
    px::test::PressKey(m, VK_DOWN);
    EXPECT_EQ(m->pointThresh, 0);
    EXPECT_EQ(m->StatBar->Panels->Items[0]->Text(), "unchanged");   // no selection run
    px::test::PressKey(m, VK_UP);
    EXPECT_EQ(m->pointThresh, 1);
}

TEST_F(GlidexTrackWindow, BrowsingSkipsUnselectedTracks) {
    // Each step presses PgUp (next) or PgDn (previous) on the main window and gives the expected
    // current track and whether the track window then shows it.
    struct Step {
        bool next;
        int cur;
        bool shown;
    };
    struct Case {
        std::vector<bool> selected;
        int start;
        std::vector<Step> steps;
    } cases[] = {
        {{false, true, false, true, false}, 1, {{true, 3, true}, {true, 4, false}, {false, 3, true}}},
        {{true, false, true}, 2, {{false, 1, false}, {false, 0, true}}},
        {{true}, 0, {{true, 0, true}, {false, 0, true}}},
        {{}, 0, {{true, 0, false}, {false, 0, false}}},   // empty table: nothing shown
    };
    // In the first case PgUp from 1 reaches 3, then 4, which is unselected: curSpot moves there
    // but nothing is shown. In the empty table curSpot stays 0 and nothing is shown, although a
    // stale record is selected.
    for (const Case& c : cases) {
        // Each case builds both forms again, so earlier tracks and window state are gone; TearDown
        // destroys the last ones.
        DestroyGlidexForms();
        Application->Initialize();
        CreateGlidexForms();
        m = MainForm;
        g = GraphForm;
        for (bool s : c.selected) AddTrack(8, s);
        if (c.selected.empty()) m->spot[0].selected = true;   // a stale record behind an empty table
        m->curSpot = c.start;
        for (const Step& s : c.steps) {
            // Hiding the window, setting a selection and clearing dataReady before each step shows
            // what that step itself changes.
            g->Hide();
            g->firstSelected = 2, g->lastSelected = 5;
            g->dataReady = false;
            px::test::PressKey(m, s.next ? VK_PRIOR : VK_NEXT);
            EXPECT_EQ(m->curSpot, s.cur);
            EXPECT_EQ(g->Visible(), s.shown);
            // dataReady follows visibility: a shown track has filled rows.
            EXPECT_EQ(g->dataReady, s.shown);
            // With tracks in the table, every step clears the selection end.
            if (!c.selected.empty()) {
                EXPECT_EQ(g->lastSelected, 0);
            }
        }
    }
}

}   // namespace
