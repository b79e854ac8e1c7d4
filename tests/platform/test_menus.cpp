// Menus: radio groups, Checked only from the program, shortcut order and disabled shortcuts.
#include "MenuFixture.h"
#include "Menus.h"
#include "TestDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// MenuFixture supplies the form and its main menu that every test here adds items to.
class MenusTest : public MenuFixture {};

// As the toolkit draws them: a separator is the line alone, radio items carry radio marks and
// toggles check boxes; after clicks the marks show the items' own states, for every group.
TEST_F(MenusTest, SeparatorsAndRadioItemsAsDrawn) {
    using Drawn = px::test::DrawnMenuItem;
    TMenuItem* filt = menu->Items->AddItem("SpatFilter");
    // This handler only sets Checked on the item that was clicked. Clearing the other radio items
    // comes from the radio rule, not from the handler.
    auto check = [](TObject* s) { static_cast<TMenuItem*>(s)->Checked = true; };
    TMenuItem* m3 = filt->AddItem("Median 3X3", check);
    TMenuItem* m5 = filt->AddItem("Median 5X5", check);
    filt->AddSeparator();
    TMenuItem* smooth = filt->AddItem("Smoothing", [](TObject* s) {
        auto* i = static_cast<TMenuItem*>(s);
        i->Checked = !i->Checked;
    });
    TMenuItem* other = filt->AddItem("Other group");
    TMenuItem* late = filt->AddItem("Made radio later");
    // m3 and m5 share group 0 under filt, and other moves to group 1 on the next line. late gets
    // its group before RadioItem, so the order in which the two properties are set must not
    // matter.
    for (TMenuItem* i : {m3, m5, other}) i->RadioItem = true;
    other->GroupIndex = 1;
    // m5 and other start out checked. Clicking m3 later checks it and clears m5, which is why row
    // 1 expects false. late has no handler, so other keeps its mark in group 1.
    m5->Checked = true;
    other->Checked = true;
    late->GroupIndex = 1;
    late->RadioItem = true;

    ASSERT_TRUE(px::test::ClickMenu(m3));
    ASSERT_TRUE(px::test::ClickMenu(smooth));
    ASSERT_TRUE(px::test::ClickMenu(late));   // no handler: nothing changes
    const std::vector<Drawn> drawn = px::test::DrawnMenu(filt);
    // Six drawn rows: the five items plus the separator at index 2, which is drawn with no text.
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_TRUE(drawn[2].separator);
    EXPECT_EQ(drawn[2].text, "");
    // Expected drawing for each non-separator row. Radio items show a radio mark and Smoothing, a
    // toggle, shows a check box; checked reflects the state left by the three clicks above.
    const struct {
        int row;
        const char* text;
        Drawn::Mark mark;
        bool checked;
    } rows[] = {{0, "Median 3X3", Drawn::RadioMark, true},
                {1, "Median 5X5", Drawn::RadioMark, false},
                {3, "Smoothing", Drawn::CheckBox, true},
                {4, "Other group", Drawn::RadioMark, true},
                {5, "Made radio later", Drawn::RadioMark, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_FALSE(drawn[r.row].separator);
        EXPECT_EQ(drawn[r.row].text, r.text);
        EXPECT_EQ(drawn[r.row].mark, r.mark);
        EXPECT_EQ(drawn[r.row].checked, r.checked);
    }
}

TEST_F(MenusTest, RadioItemsExcludeEachOtherWithinParentAndGroup) {
    TMenuItem* med = menu->Items->AddItem("TempFilter");
    TMenuItem* by3 = med->AddItem("Median 3 frames");
    TMenuItem* by5 = med->AddItem("Median 5 frames");
    TMenuItem* sum = med->AddItem("Running Sum");
    TMenuItem* prev = med->AddItem("SubtrPrevFrame");   // a toggle, not a radio item
    TMenuItem* other = med->AddItem("Other group");
    for (TMenuItem* i : {by3, by5, sum, other}) i->RadioItem = true;
    other->GroupIndex = 1;
    TMenuItem* spat = menu->Items->AddItem("SpatFilter");
    TMenuItem* spat3 = spat->AddItem("Median 3X3 ");
    spat3->RadioItem = true;

    // The checks go in this order so that checking sum must clear by5, which was checked earlier
    // in the same parent and group. prev, other and spat3 each miss one condition (radio, group,
    // parent), so each keeps its mark.
    by5->Checked = true;
    prev->Checked = true;
    other->Checked = true;
    spat3->Checked = true;
    sum->Checked = true;
    EXPECT_FALSE(by5->Checked);
    EXPECT_TRUE(sum->Checked);
    EXPECT_TRUE(prev->Checked);    // not a radio item
    EXPECT_TRUE(other->Checked);   // another GroupIndex
    EXPECT_TRUE(spat3->Checked);   // another parent
    // Clearing the checked radio item leaves the whole group with none checked; no neighbour is
    // checked in its place.
    sum->Checked = false;          // unchecking checks nothing else
    EXPECT_FALSE(by3->Checked || by5->Checked || sum->Checked);
}

TEST_F(MenusTest, ClickingNeverTogglesChecked) {
    TMenuItem* settings = menu->Items->AddItem("Settings");
    int clicks = 0;
    TMenuItem* thin = settings->AddItem("Thin Tracks", [&](TObject*) { ++clicks; });
    thin->Checked = true;
    TMenuItem* toggled = settings->AddItem("Blind Scale Bar");
    toggled->OnClick = [&](TObject*) { toggled->Checked = !toggled->Checked; };
    // Pending messages are processed before the clicks, so the toolkit has its current view of the
    // items when they are clicked.
    px::test::ProcessMessages();

    // thin was checked beforehand and has a counting handler. It stays checked after the click, so
    // the click itself changed no mark.
    EXPECT_TRUE(px::test::ClickMenu(thin));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(thin->Checked);   // the toolkit did not toggle it
    EXPECT_TRUE(px::test::ClickMenu(toggled));
    EXPECT_TRUE(toggled->Checked);   // toggled once, by the handler only
    EXPECT_TRUE(px::test::ClickMenu(toggled));
    EXPECT_FALSE(toggled->Checked);
}

// A matching shortcut runs its item and the key never reaches OnKeyDown. A key with no matching
// shortcut is logged by its code, so plain 'S' is logged as "key83".
TEST_F(MenusTest, ShortcutActsBeforeKeyDownAndDisabledFallsThrough) {
    std::vector<String> log;
    form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { log.push_back("key" + std::to_string(key)); };
    TMenuItem* file = menu->Items->AddItem("&File");
    TMenuItem* next = file->AddItem(
        "Next Frame", [&](TObject*) { log.push_back("next"); }, ShortCut(VK_SPACE, {}));
    TMenuItem* save = file->AddItem(
        "Save", [&](TObject*) { log.push_back("save"); }, TextToShortCut("Ctrl+S"));
    TMenuItem* play = menu->Items->AddItem("Play");
    TMenuItem* playRec = play->AddItem(
        "Play Record", [&](TObject*) { log.push_back("play"); }, ShortCut('M', ssCtrl));

    px::test::PressKey(form, VK_SPACE);
    px::test::PressKey(form, 'S', TShiftState(ssCtrl));
    px::test::PressKey(form, 'S');   // no modifier: not the shortcut
    EXPECT_EQ(log, (std::vector<String>{"next", "save", "key83"}));

    log.clear();
    // Each of the three shortcuts is blocked a different way: next is disabled itself, playRec
    // through its disabled parent, and save is hidden. All three keys then fall through to
    // OnKeyDown, logged as 32, 77 and 83.
    next->Enabled = false;
    play->Enabled = false;   // a disabled submenu disables its items
    save->Visible = false;
    px::test::PressKey(form, VK_SPACE);
    px::test::PressKey(form, 'M', TShiftState(ssCtrl));
    px::test::PressKey(form, 'S', TShiftState(ssCtrl));
    EXPECT_EQ(log, (std::vector<String>{"key32", "key77", "key83"}));
    // Clicking fails as well, and the log still holds only the three key entries.
    EXPECT_FALSE(px::test::ClickMenu(playRec));
    EXPECT_TRUE(log.size() == 3);
}

TEST_F(MenusTest, MainFormShortcutsWorkFromOtherWindowsButNotUnderAModalForm) {
    int luts = 0;
    TMenuItem* view = menu->Items->AddItem("View");
    view->AddItem(
        "LUT", [&](TObject*) { ++luts; }, ShortCut('L', ssCtrl));
    auto* tool = new TForm(Application);
    std::vector<WORD> toolKeys;
    tool->OnKeyDown = [&](TObject*, WORD& k, TShiftState) { toolKeys.push_back(k); };
    tool->Show();
    // Ctrl+L pressed in the tool window runs the main menu's item, and the tool window's OnKeyDown
    // never sees the key.
    px::test::PressKey(tool, 'L', TShiftState(ssCtrl));
    EXPECT_EQ(luts, 1);
    EXPECT_TRUE(toolKeys.empty());

    auto* dlg = new TForm(Application);
    // This callback runs while dlg is modal. Its Ctrl+L must not reach the main menu, so luts
    // stays at 1.
    px::test::Host().ExpectModal([&](TForm& f) { px::test::PressKey(&f, 'L', TShiftState(ssCtrl)); });
    dlg->ShowModal();
    EXPECT_EQ(luts, 1);   // the main window is disabled while a modal form is up
    delete dlg;
    delete tool;
}

TEST_F(MenusTest, PopupMenuShortcutsAndAutoPopupOnRightClick) {
    auto* popup = new TPopupMenu(form);
    int deletes = 0;
    popup->Items->AddItem(
        "Delete Object", [&](TObject*) { ++deletes; }, ShortCut(VK_DELETE, {}));
    form->PopupMenu = popup;
    std::vector<String> order;
    form->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int, int) {
        if (b == mbRight) order.push_back("down");
    };
    popup->OnPopup = [&](TObject*) { order.push_back("popup"); };
    // A right click first runs OnMouseDown and then opens the popup, firing OnPopup. After that
    // the popup's Delete shortcut works from the form.
    px::test::Click(form, 40, 30, mbRight);
    EXPECT_EQ(order, (std::vector<String>{"down", "popup"}));
    EXPECT_EQ(px::test::PopupCount(popup), 1);
    px::test::PressKey(form, VK_DELETE);
    EXPECT_EQ(deletes, 1);
    // With AutoPopup off, a right click no longer opens the popup, so its count stays at 1.
    popup->AutoPopup = false;
    px::test::Click(form, 40, 30, mbRight);
    EXPECT_EQ(px::test::PopupCount(popup), 1);
}

// Attaching a menu keeps the client size at 300x200. The window grows by the bar's height instead,
// and the backing bitmap keeps the client height.
TEST_F(MenusTest, AttachingAMenuKeepsTheClientArea) {
    auto* other = new TMainMenu(form);
    other->Items->AddItem("Help");
    form->Menu = nullptr;
    form->ClientWidth = 300;
    form->ClientHeight = 200;
    form->Menu = other;
    EXPECT_EQ(form->ClientHeight, 200);
    EXPECT_EQ(form->Height, 200 + form->MenuBarHeight());
    EXPECT_GT(form->MenuBarHeight(), 0);
    EXPECT_EQ(form->BackingBitmap()->GetHeight(), 200);
}

TEST_F(MenusTest, StructureEditsAndShortcutTexts) {
    TMenuItem* root = menu->Items;
    TMenuItem* a = root->AddItem("&Open");
    TMenuItem* b = new TMenuItem(form);
    b->Caption = "Save";
    // Insert at index 0 puts b before a and makes root the parent of both.
    root->Insert(0, b);
    EXPECT_EQ(root->Count, 2);
    EXPECT_EQ(root->Items[0], b);
    EXPECT_EQ(a->Parent(), root);
    EXPECT_EQ(a->PlainCaption(), "Open");
    // Delete detaches b (its Parent becomes null) but does not free it, so the test frees it on
    // the next line.
    root->Delete(0);
    EXPECT_EQ(root->Count, 1);
    EXPECT_EQ(b->Parent(), nullptr);
    delete b;
    delete a;   // an item removes itself from its parent
    EXPECT_EQ(root->Count, 0);

    struct Case {
        const char* text;
        TShortCut sc;
    };
    // Each case must convert both ways. Modifiers are OR'd into the key code, so "Shift+Ctrl+F1"
    // is VK_F1 | scShift | scCtrl, and converting it back gives Shift before Ctrl.
    for (Case c : {Case{"Ctrl+S", TShortCut('S' | scCtrl)}, Case{"Shift+X", TShortCut('X' | scShift)},
                   Case{"Alt+Q", TShortCut('Q' | scAlt)}, Case{"F4", VK_F4}, Case{"Del", VK_DELETE},
                   Case{"Space", VK_SPACE}, Case{"BkSp", VK_BACK}, Case{"Home", VK_HOME}, Case{"Ins", VK_INSERT},
                   Case{"Shift+Ctrl+F1", TShortCut(VK_F1 | scShift | scCtrl)}}) {
        EXPECT_EQ(TextToShortCut(c.text), c.sc) << c.text;
        EXPECT_EQ(ShortCutToText(c.sc), c.text);
    }
    // Parsing ignores case in both the modifier name and the key letter.
    EXPECT_EQ(TextToShortCut("ctrl+s"), TShortCut('S' | scCtrl));
    // Unknown text gives 0, also a function key beyond F24 or beyond any number.
    for (const char* unknown : {"Ctrl+", "Bogus", "F0", "F25", "F99999999999", "Shift+F123456789012345678901234"})
        EXPECT_EQ(TextToShortCut(unknown), 0) << unknown;
}

}   // namespace
