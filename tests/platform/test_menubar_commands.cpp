// Menu bars with a command of their own, captions of top-level menus changed at run time, bars
// wrapping their entries into rows, and hints shown as tool-tips while ShowHint is set.
#include "MenuFixture.h"
#include "Menus.h"
#include "TestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class MenuBarTest : public MenuFixture {};

TEST_F(MenuBarTest, AnItemWithoutSubitemsIsACommandInTheBar) {
    int opened = 0, runs = 0;
    TMenuItem* file = menu->Items->AddItem("File", [&](TObject*) { ++opened; });
    file->AddItem("Open");
    TMenuItem* freq = menu->Items->AddItem(
        "ShowFreq", [&](TObject*) { ++runs; }, TextToShortCut("Ctrl+F"));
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
// twelve entries fit its 778 pixels in one row. A bar narrower than its entries wraps them into rows,
// as the original's bars do: each entry that does not fit beside the ones before it starts the next
// row, none is hidden, and the window grows by the rows while its client area keeps its size (at
// every width, so also where an entry just fits or just does not).
TEST_F(MenuBarTest, ANarrowBarWrapsItsEntriesIntoRows) {
    const std::vector<String> entries{"File",         "Left-D_lat", "Right-MSD-dT", "ShowFreq",    "Settings(dT=30ms)",
                                      "Action",       "FILTER",     "RunFilter",    "LenSet(All)", "intThrsh(All)",
                                      "DlatSet(All)", "VelSet(All)"};
    for (const String& c : entries) menu->Items->AddItem(c)->AddItem("x");
    form->ClientWidth = 778;
    form->ClientHeight = 300;
    const int row = form->MenuBarHeight();
    EXPECT_GE(row, 15);   // one line of the font
    EXPECT_LE(row, 24);
    EXPECT_EQ(px::test::MenuBarRowTexts(form), std::vector<std::vector<String>>{entries});
    const int frameTop = form->ClientOrigin().y - form->Top - row;   // the window manager's title bar

    size_t most = 0;
    for (int width = 778; width >= 130 && !HasFailure(); --width) {
        form->ClientWidth = width;
        const std::vector<std::vector<String>> rows = px::test::MenuBarRowTexts(form);
        most = std::max(most, rows.size());
        std::vector<String> all;
        for (const auto& r : rows) all.insert(all.end(), r.begin(), r.end());
        EXPECT_EQ(all, entries) << width;
        EXPECT_EQ(px::test::MenuBarHiddenTexts(form), std::vector<String>()) << width;
        const int bar = int(rows.size()) * row;
        EXPECT_EQ(form->MenuBarHeight(), bar) << width;
        EXPECT_EQ(form->ClientHeight, 300) << width;
        EXPECT_EQ(form->Height, 300 + bar) << width;
        EXPECT_EQ(form->HeadRect().Bottom, form->ClientOrigin().y) << width;   // the bars end where the client starts
        EXPECT_EQ(form->ClientOrigin().y, form->Top + frameTop + bar) << width;
        EXPECT_EQ(px::test::ShownClientArea(form), TRect(0, bar, width, bar + 300)) << width;
        EXPECT_EQ(form->BackingBitmap()->GetHeight(), 300) << width;
    }
    EXPECT_GE(most, 4u);
}

// Captions that grow at run time wrap the bar at once: the window grows by the new row, its client
// area stays (no OnResize); a caption growing further regroups the rows without hiding an entry, and
// the short captions take the row away again.
TEST_F(MenuBarTest, GrowingCaptionsAddARowAndKeepTheClientArea) {
    std::vector<TMenuItem*> items;
    for (const char* c : {"File", "Left-D_lat", "Right-MSD-dT", "ShowFreq", "Settings(dT=30ms)", "Action", "FILTER",
                          "RunFilter", "LenSet(All)", "intThrsh(All)", "DlatSet(All)", "VelSet(All)"}) {
        items.push_back(menu->Items->AddItem(c));
        items.back()->AddItem("x");
    }
    form->ClientWidth = 778;
    form->ClientHeight = 300;
    px::test::ProcessMessages();
    const int row = form->MenuBarHeight(), height = form->Height;
    int resizes = 0;
    form->OnResize = [&](TObject*) { ++resizes; };

    items[1]->Caption = "Left-Abs. Track Len";
    items[2]->Caption = "Right-Intensity-Distr";
    EXPECT_EQ(form->MenuBarHeight(), 2 * row);
    EXPECT_EQ(form->Height, height + row);
    EXPECT_EQ(form->ClientHeight, 300);
    EXPECT_EQ(px::test::MenuBarRowTexts(form).back(), std::vector<String>{"VelSet(All)"});
    EXPECT_EQ(px::test::MenuBarHiddenTexts(form), std::vector<String>());
    EXPECT_EQ(px::test::ShownClientArea(form), TRect(0, 2 * row, 778, 2 * row + 300));

    items[6]->Caption = "FILTER(IP)(absX)(2st)(St)(F+)(NS+)";
    EXPECT_EQ(form->Height, height + row);
    EXPECT_GT(px::test::MenuBarRowTexts(form).back().size(), 1u);
    EXPECT_EQ(px::test::MenuBarHiddenTexts(form), std::vector<String>());

    items[1]->Caption = "Left-D_lat";
    items[2]->Caption = "Right-MSD-dT";
    items[6]->Caption = "FILTER";
    EXPECT_EQ(form->Height, height);
    EXPECT_EQ(px::test::MenuBarRowTexts(form).size(), 1u);
    EXPECT_EQ(px::test::ShownClientArea(form), TRect(0, row, 778, row + 300));
    EXPECT_EQ(resizes, 0);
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

// An open menu's keys that move onto a command of the bar (no menu of its own to open) leave the bar
// in charge: the keys go on moving along it, Enter runs the command, Esc ends it; none reaches the
// form. Afterwards the form has its keys again.
TEST_F(MenuBarTest, KeysOnACommandOfTheBarStayInTheBar) {
    menu->Items->AddItem("File")->AddItem("x");
    int runs = 0;
    menu->Items->AddItem("ShowFreq", [&](TObject*) { ++runs; });
    menu->Items->AddItem("Action")->AddItem("y");
    std::vector<WORD> downs, ups;
    form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { downs.push_back(key); };
    form->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { ups.push_back(key); };
    ASSERT_TRUE(px::test::OpenMenuBarMenu(form, "File"));
    px::test::PressKeyInMenu(VK_RIGHT);   // onto "ShowFreq": no menu opens, the key came from one
    EXPECT_EQ(px::test::OpenMenuBarText(form), "");
    px::test::PressKey(form, VK_RIGHT);   // the next key arrives where the keyboard focus is
    EXPECT_EQ(px::test::OpenMenuBarText(form), "Action");
    px::test::PressKeyInMenu(VK_LEFT);
    px::test::PressKey(form, VK_RETURN);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(downs.empty());
    EXPECT_EQ(ups, std::vector<WORD>{});
    px::test::PressKey(form, VK_RIGHT);   // the command ended the menus: the form's key again
    EXPECT_EQ(downs, std::vector<WORD>{VK_RIGHT});

    downs.clear();
    ASSERT_TRUE(px::test::OpenMenuBarMenu(form, "File"));
    px::test::PressKeyInMenu(VK_RIGHT);
    px::test::PressKey(form, VK_ESCAPE);
    px::test::PressKey(form, VK_LEFT);
    EXPECT_EQ(downs, std::vector<WORD>{VK_LEFT});
    EXPECT_EQ(runs, 1);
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

}   // namespace
