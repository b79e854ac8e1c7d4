// The spot a tool window takes when shown, on plain rectangles.
#include <gtest/gtest.h>

#include "Placement.h"

namespace {

// A 1600 x 1000 screen, the main window's menu bar at the top (with its title) and its bars at the
// bottom; windows of 270 x 300.
TEST(Placement, RightAndBottomEdgesClearOfBarsThenOfWindows) {
    px::PlacementAreas a;
    a.work = TRect(0, 0, 1600, 1000);
    a.keepClear = {TRect(0, 0, 1600, 40)};
    a.avoid = {TRect(0, 900, 1600, 950)};
    EXPECT_EQ(px::PlaceWindow(270, 300, a), TPoint(1330, 600));   // bottom-right, above the bars
    a.avoid.push_back(TRect(1330, 600, 1600, 900));
    a.keepClear.push_back(TRect(1330, 600, 1600, 625));
    EXPECT_EQ(px::PlaceWindow(270, 300, a), TPoint(1060, 600));   // along the bottom, beside it
    a.avoid.push_back(TRect(1060, 600, 1330, 900));
    EXPECT_EQ(px::PlaceWindow(270, 300, a), TPoint(1330, 300));   // then up the right edge
}

TEST(Placement, BarsBeforeWindowsAndAlwaysOnTheScreen) {
    px::PlacementAreas a;
    a.work = TRect(0, 0, 800, 600);
    a.keepClear = {TRect(0, 0, 800, 30), TRect(0, 300, 800, 320)};   // a window's bars across the middle
    a.avoid = {TRect(0, 300, 800, 600)};
    // Above the window below rather than over it; never over its bars or the menu bar.
    EXPECT_EQ(px::PlaceWindow(300, 250, a), TPoint(500, 50));
    // 500 high: it cannot miss every bar; it covers the least of them.
    const TPoint p = px::PlaceWindow(300, 500, a);
    EXPECT_EQ(p.y, 30);
    // Larger than the screen: its left and top edges on the screen.
    EXPECT_EQ(px::PlaceWindow(900, 700, a), TPoint(0, 0));
    // Nothing given: the bottom-right corner.
    EXPECT_EQ(px::PlaceWindow(100, 100, px::PlacementAreas{TRect(10, 20, 810, 620), {}, {}}), TPoint(710, 520));
}

}   // namespace

// A 1024 x 768 screen with four tool windows open (title bars 20 pixels, menu bars 17): no place is
// free for a 644 x 462 window. It may cover client areas and bars, but leaves every title bar a grip,
// and no candidate of the set hides fewer bars.
TEST(Placement, NoPlaceFreeCoversClientAreasFirstAndHidesNoTitleBar) {
    struct Win {
        TRect outer;
        int head;   // title bar and menu bar
    };
    const Win wins[] = {
        {TRect(752, 382, 1024, 704), 37},   // a narrow window at the bottom-right corner
        {TRect(327, 310, 752, 704), 37},
        {TRect(0, 371, 426, 704), 20},   // no menu bar
        {TRect(0, 396, 764, 768), 37},
    };
    px::PlacementAreas a;
    a.work = TRect(0, 0, 1024, 768);
    a.titles = {TRect(0, 0, 1024, 20)};   // the main window's bars along the top
    a.keepClear = {TRect(0, 0, 1024, 37)};
    for (const Win& w : wins) {
        a.titles.push_back(TRect(w.outer.Left, w.outer.Top, w.outer.Right, w.outer.Top + 20));
        a.keepClear.push_back(TRect(w.outer.Left, w.outer.Top, w.outer.Right, w.outer.Top + w.head));
        a.avoid.push_back(w.outer);
        a.windows.push_back(w.outer);
    }
    const TPoint p = px::PlaceWindow(644, 462, a, 37);
    const TRect r(p.x, p.y, p.x + 644, p.y + 462);
    EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= 1024 && r.Bottom <= 768);
    for (const TRect& t : a.titles) EXPECT_FALSE(px::HidesTitle(r, t, a.work)) << t.Left << "," << t.Top;
    // The bottom-right corner, where nothing is clear either, would hide the narrow window's title bar.
    EXPECT_TRUE(px::HidesTitle(TRect(380, 306, 1024, 768), a.titles[1], a.work));
    EXPECT_NE(p, TPoint(380, 306));
}

// Which title bars count as hidden: those with less than a grip left uncovered on either side, on the
// screen; a bar covered only in part of its height still shows.
TEST(Placement, ATitleBarNeedsAGripLeftUncovered) {
    const TRect work(0, 0, 1000, 800), title(100, 100, 400, 120);
    struct Case {
        TRect window;
        bool hides;
    };
    const Case cases[] = {
        {TRect(50, 50, 450, 300), true},                      // all of it
        {TRect(100 + px::kTitleGrip, 50, 600, 300), false},   // a grip on the left
        {TRect(100 + px::kTitleGrip - 1, 50, 600, 300), true},
        {TRect(0, 50, 400 - px::kTitleGrip, 300), false},   // a grip on the right
        {TRect(50, 110, 450, 300), false},                  // its upper half shows
        {TRect(500, 50, 700, 300), false},                  // beside it
    };
    for (const Case& c : cases) EXPECT_EQ(px::HidesTitle(c.window, title, work), c.hides) << c.window.Left;
    // Only its part on the screen counts: a bar running off the left edge keeps no grip there.
    EXPECT_TRUE(px::HidesTitle(TRect(0, 50, 300, 300), TRect(-200, 100, 320, 120), work));
}
