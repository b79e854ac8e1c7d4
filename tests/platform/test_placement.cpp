// The spot a tool window takes when first shown, on plain rectangles.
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

}  // namespace
