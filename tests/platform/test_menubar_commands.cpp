// Menu bars with a command of their own, captions of top-level menus changed at run time, and
// hints shown as tool-tips while ShowHint is set.
#include "MenuFixture.h"
#include "Menus.h"
#include "TestDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class MenuBarTest : public MenuFixture {};

TEST_F(MenuBarTest, AnItemWithoutSubitemsIsACommandInTheBar) {
    int opened = 0, runs = 0;
    TMenuItem* file = menu->Items->AddItem("File", [&](TObject*) { ++opened; });
    file->AddItem("Open");
    TMenuItem* freq = menu->Items->AddItem("ShowFreq", [&](TObject*) { ++runs; }, TextToShortCut("Ctrl+F"));
    EXPECT_EQ(px::test::MenuBarTexts(form), (std::vector<String>{"File", "ShowFreq"}));

    ASSERT_TRUE(px::test::ClickMenuBar(form, "ShowFreq"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(freq->Checked());   // a click never toggles the mark
    freq->Checked = true;
    ASSERT_TRUE(px::test::ClickMenuBar(form, "ShowFreq"));
    EXPECT_TRUE(freq->Checked());
    px::test::PressKey(form, 'F', TShiftState(ssCtrl));
    EXPECT_EQ(runs, 3);
    ASSERT_TRUE(px::test::ClickMenuBar(form, "File"));   // opening a menu runs the menu's own OnClick
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(runs, 3);

    freq->Enabled = false;
    EXPECT_FALSE(px::test::ClickMenuBar(form, "ShowFreq"));
    EXPECT_EQ(runs, 3);
}

TEST_F(MenuBarTest, TopLevelCaptionsChangeAtRunTime) {
    TMenuItem* settings = menu->Items->AddItem("Settings(dT=30ms)");
    TMenuItem* interval = settings->AddItem("Time Interval=30ms");
    TMenuItem* filter = menu->Items->AddItem("FILTER");
    filter->AddItem("Use Absolute X speed");
    settings->Caption = "Settings(dT=50ms)";
    interval->Caption = "Time Interval=50ms";
    filter->Caption = "FILTER(absX)";
    EXPECT_EQ(px::test::MenuBarTexts(form), (std::vector<String>{"Settings(dT=50ms)", "FILTER(absX)"}));
    EXPECT_TRUE(px::test::ClickMenuBar(form, "FILTER(absX)"));
    EXPECT_FALSE(px::test::ClickMenuBar(form, "FILTER"));
}

// Menu bars are drawn in the 8-point font the windows are laid out for: the track-statistics program's
// twelve entries fit its 778 pixels; a narrower window puts the last ones behind the overflow button.
TEST_F(MenuBarTest, EntriesFitTheWindowTheyWereLaidOutFor) {
    for (const char* c : {"File", "Left-D_lat", "Right-MSD-dT", "ShowFreq", "Settings(dT=30ms)", "Action", "FILTER",
                          "RunFilter", "LenSet(All)", "intThrsh(All)", "DlatSet(All)", "VelSet(All)"})
        menu->Items->AddItem(c)->AddItem("x");
    form->ClientWidth = 778;
    EXPECT_TRUE(px::test::MenuBarHiddenTexts(form).empty());
    form->ClientWidth = 500;
    const std::vector<String> hidden = px::test::MenuBarHiddenTexts(form);
    ASSERT_FALSE(hidden.empty());
    EXPECT_EQ(hidden.back(), "VelSet(All)");
    // The bar's height goes with the font: one line of it.
    EXPECT_GE(form->MenuBarHeight(), 15);
    EXPECT_LE(form->MenuBarHeight(), 24);
}

// Keys that move through an open menu are the menu's: the form's key handlers see only the keys
// pressed on the form itself.
TEST_F(MenuBarTest, KeysInAnOpenMenuStayInTheMenu) {
    for (const char* c : {"File", "Settings", "Action"}) menu->Items->AddItem(c)->AddItem("x");
    std::vector<WORD> downs, ups;
    form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { downs.push_back(key); };
    form->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { ups.push_back(key); };
    ASSERT_TRUE(px::test::OpenMenuBarMenu(form, "File"));
    px::test::PressKeyInMenu(VK_RIGHT);
    EXPECT_EQ(px::test::OpenMenuBarText(form), "Settings");   // the bar moved on
    px::test::PressKeyInMenu(VK_RIGHT);
    EXPECT_EQ(px::test::OpenMenuBarText(form), "Action");
    px::test::PressKeyInMenu(VK_LEFT);
    px::test::PressKeyInMenu(VK_DOWN);
    EXPECT_EQ(px::test::OpenMenuBarText(form), "Settings");
    EXPECT_TRUE(downs.empty());
    EXPECT_TRUE(ups.empty());

    px::test::CloseMenus();
    EXPECT_EQ(px::test::OpenMenuBarText(form), "");
    px::test::PressKey(form, VK_RIGHT);
    EXPECT_EQ(downs, std::vector<WORD>{VK_RIGHT});
    EXPECT_EQ(ups, std::vector<WORD>{VK_RIGHT});
}

TEST_F(MenuBarTest, HintShowsAsToolTipWhileShowHintIsSet) {
    EXPECT_EQ(px::test::ShownHint(form), "");
    form->Hint = "0.12, 3.45";
    EXPECT_EQ(px::test::ShownHint(form), "0.12, 3.45");
    form->ShowHint = false;
    EXPECT_EQ(px::test::ShownHint(form), "");
    form->Hint = "0.50, 1.00";   // kept while switched off
    EXPECT_EQ(px::test::ShownHint(form), "");
    EXPECT_EQ(form->Hint(), "0.50, 1.00");
    form->ShowHint = true;
    EXPECT_EQ(px::test::ShownHint(form), "0.50, 1.00");
}

}  // namespace
