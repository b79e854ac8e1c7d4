// The main window's key handler: Esc, the profile line and the region moved and resized by keys within
// the shown image, and the menu shortcuts that take their keys first.
#include <vector>

#include "PixolanTestSupport.h"
#include "spot.h"

using pxtest::Program;

namespace {

class Keys : public Program {
protected:
    void SetUp() override {
        Start();
        OpenNamed(pxtest::WriteRecord("keys.pxv", 4, 64, 48));
        ASSERT_TRUE(MainForm->fileLoaded);
    }
    // One key on a fresh state: shown area 64 x 48 screen pixels at the given zoom and pan.
    void Press(WORD key, TShiftState shift = {}) {
        TMainForm& m = *MainForm;
        m.windX = 64;
        m.windY = 48;
        WORD k = key;
        m.FormKeyDown(&m, k, shift);
        EXPECT_EQ(k, key);   // the key is passed on unchanged
    }
};

TEST_F(Keys, EscRequestsAStop) {
    MainForm->cancel = false;
    px::test::PressKey(MainForm, VK_ESCAPE);
    EXPECT_TRUE(MainForm->cancel);
}

TEST_F(Keys, RegionMovesAndResizesWithinTheImage) {
    struct Case {
        TRect area;
        WORD key;
        bool ctrl;
        int zoom, shX, shY;
        TRect expect;
    };
    const Case cases[] = {
        // Ctrl: the right or bottom edge, at least one pixel stays
        {{10, 10, 12, 20}, VK_LEFT, true, 1, 0, 0, {10, 10, 11, 20}},
        {{10, 10, 11, 20}, VK_LEFT, true, 1, 0, 0, {10, 10, 11, 20}},
        {{10, 10, 20, 12}, VK_UP, true, 1, 0, 0, {10, 10, 20, 11}},
        {{10, 10, 20, 11}, VK_UP, true, 1, 0, 0, {10, 10, 20, 11}},
        {{50, 5, 62, 15}, VK_RIGHT, true, 1, 0, 0, {50, 5, 63, 15}},
        {{50, 5, 63, 15}, VK_RIGHT, true, 1, 0, 0, {50, 5, 63, 15}},
        {{5, 30, 15, 46}, VK_DOWN, true, 1, 0, 0, {5, 30, 15, 47}},
        {{5, 30, 15, 47}, VK_DOWN, true, 1, 0, 0, {5, 30, 15, 47}},
        // without Ctrl: the whole region, not past the left/top edge or the shown area
        {{3, 5, 10, 15}, VK_LEFT, false, 1, 0, 0, {2, 5, 9, 15}},
        {{0, 5, 10, 15}, VK_LEFT, false, 1, 0, 0, {0, 5, 10, 15}},
        {{3, 1, 10, 15}, VK_UP, false, 1, 0, 0, {3, 0, 10, 14}},
        {{3, 0, 10, 15}, VK_UP, false, 1, 0, 0, {3, 0, 10, 15}},
        {{50, 5, 62, 15}, VK_RIGHT, false, 1, 0, 0, {51, 5, 63, 15}},
        {{50, 5, 63, 15}, VK_RIGHT, false, 1, 0, 0, {50, 5, 63, 15}},
        {{5, 30, 15, 46}, VK_DOWN, false, 1, 0, 0, {5, 31, 15, 47}},
        {{5, 30, 15, 47}, VK_DOWN, false, 1, 0, 0, {5, 30, 15, 47}},
        // zoomed and panned: screen x of the right edge 35*2-10 = 60 < 64-2, 36*2-10 = 62 is not; likewise y
        {{20, 5, 35, 15}, VK_RIGHT, false, 2, 10, 0, {21, 5, 36, 15}},
        {{20, 5, 36, 15}, VK_RIGHT, false, 2, 10, 0, {20, 5, 36, 15}},
        {{5, 5, 15, 26}, VK_DOWN, false, 2, 0, 8, {5, 6, 15, 27}},
        {{5, 5, 15, 27}, VK_DOWN, false, 2, 0, 8, {5, 5, 15, 27}},
        // numeric-pad +: grows up and left; -: shrinks from there, 2 pixels stay
        {{4, 3, 10, 10}, VK_ADD, false, 1, 0, 0, {3, 2, 10, 10}},
        {{0, 3, 10, 10}, VK_ADD, true, 1, 0, 0, {0, 2, 10, 10}},
        {{0, 0, 3, 3}, VK_SUBTRACT, false, 1, 0, 0, {1, 1, 3, 3}},
        {{1, 1, 3, 3}, VK_SUBTRACT, false, 1, 0, 0, {1, 1, 3, 3}},
        // other keys leave it
        {{4, 3, 10, 10}, 'Q', false, 1, 0, 0, {4, 3, 10, 10}},
    };
    TMainForm& m = *MainForm;
    m.dr_rect = true;
    for (const Case& c : cases) {
        m.area = c.area;
        m.line = TRect(0, 0, 1000, 1000);   // a profile line that no arrow moves (its move repaints first)
        m.zoom = c.zoom;
        m.shX = c.shX;
        m.shY = c.shY;
        Press(c.key, c.ctrl ? TShiftState(ssCtrl) : TShiftState());
        const TRect& a = m.area;
        EXPECT_EQ(a, c.expect) << "key " << c.key << (c.ctrl ? " ctrl" : "") << " from " << c.area.Left << ","
                               << c.area.Top << "," << c.area.Right << "," << c.area.Bottom << " got " << a.Left << ","
                               << a.Top << "," << a.Right << "," << a.Bottom;
    }
}

TEST_F(Keys, ProfileLineMovesWhileBothEndsStayShown) {
    struct Case {
        TRect line;
        WORD key;
        TRect expect;
    };
    const Case cases[] = {
        {{5, 5, 20, 10}, VK_LEFT, {4, 5, 19, 10}},    {{0, 5, 20, 10}, VK_LEFT, {0, 5, 20, 10}},
        {{20, 5, 0, 10}, VK_LEFT, {20, 5, 0, 10}},    {{5, 5, 20, 10}, VK_UP, {5, 4, 20, 9}},
        {{5, 0, 20, 10}, VK_UP, {5, 0, 20, 10}},      {{5, 5, 62, 10}, VK_RIGHT, {6, 5, 63, 10}},
        {{63, 5, 20, 10}, VK_RIGHT, {63, 5, 20, 10}}, {{5, 5, 20, 46}, VK_DOWN, {5, 6, 20, 47}},
        {{5, 47, 20, 10}, VK_DOWN, {5, 47, 20, 10}},
    };
    TMainForm& m = *MainForm;
    for (const Case& c : cases) {
        m.line = c.line;
        Press(c.key);
        EXPECT_EQ(m.line, c.expect) << c.key << " " << c.line.Left << "," << c.line.Top << "-" << c.line.Right << ","
                                    << c.line.Bottom;
    }
}

TEST_F(Keys, ArrowWithARegionMovesLineAndRegionOnce) {
    TMainForm& m = *MainForm;
    m.dr_rect = true;
    m.area = TRect(10, 10, 20, 20);
    m.line = TRect(5, 5, 30, 30);
    m.windX = 64;
    m.windY = 48;
    px::test::PressKey(MainForm, VK_LEFT);
    EXPECT_EQ(m.area, TRect(9, 10, 19, 20));
    EXPECT_EQ(m.line, TRect(4, 5, 29, 30));
    // With the frame track bar focused the form still sees each key once.
    px::test::Focus(m.FrameTrackBar);
    m.windX = 64;
    m.windY = 48;
    px::test::PressKey(MainForm, VK_UP);
    EXPECT_EQ(m.area, TRect(9, 9, 19, 19));
    EXPECT_EQ(m.line, TRect(4, 4, 29, 29));
}

TEST_F(Keys, MenuShortcutsTakeTheirKeysFirst) {
    TMainForm& m = *MainForm;
    m.dr_rect = true;
    m.area = TRect(10, 10, 20, 20);
    // Space steps one frame through the menu and never reaches the region keys.
    px::test::PressKey(MainForm, VK_SPACE);
    EXPECT_EQ(m.frNum, 1);
    px::test::PressKey(MainForm, VK_SPACE);
    px::test::PressKey(MainForm, VK_BACK);
    EXPECT_EQ(m.frNum, 1);
    px::test::PressKey(MainForm, VK_HOME);
    EXPECT_EQ(m.frNum, 0);
    EXPECT_EQ(m.area, TRect(10, 10, 20, 20));
}

TEST_F(Keys, TrackingWindowKeysOnlyWhileItIsOpen) {
    TMainForm& m = *MainForm;
    auto pressF7 = [&] {
        SpotForm->showPairs = true;   // the spot detection of F7 starts without pairs
        WORD k = VK_F7;
        m.FormKeyDown(&m, k, {});
    };
    pressF7();
    EXPECT_TRUE(SpotForm->showPairs);
    m.SpotingClick(nullptr);
    ASSERT_TRUE(m.spotOpen);
    pressF7();
    EXPECT_FALSE(SpotForm->showPairs);
    SpotForm->Close();
    ASSERT_FALSE(m.spotOpen);
    pressF7();
    EXPECT_TRUE(SpotForm->showPairs);
}

}   // namespace
