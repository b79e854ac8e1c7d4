// Controls: scroll-bar ranges, change events from code and user, edits, layout of aligned controls.
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Graphics.h"
#include "StdCtrls.h"
#include "ScriptedHost.h"
#include "TestDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ControlsTest : public testing::Test {
protected:
    void SetUp() override {
        Application->CreateForm(form);
        form->ClientWidth = 400;
        form->ClientHeight = 300;
    }
    void TearDown() override { Application->DestroyForms(); }
    TForm* form = nullptr;
};

TEST_F(ControlsTest, ScrollBarRangesAndChangeEvents) {
    auto* bar = new TScrollBar(form);
    std::vector<int> seen;
    bar->OnChange = [&](TObject*) { seen.push_back(bar->Position); };
    bar->Kind = sbVertical;
    bar->SetParams(0, 0, 500);
    bar->PageSize = 200;
    EXPECT_EQ(bar->MaxUserPosition(), 301);   // Max - PageSize + 1
    px::test::UserScroll(bar, 1000);          // the user cannot go past it
    EXPECT_EQ(bar->Position, 301);
    bar->Position = 450;   // code may go up to Max
    EXPECT_EQ(bar->Position, 450);
    bar->Position = 900;   // and is clamped to Min..Max
    EXPECT_EQ(bar->Position, 500);
    bar->Position = -5;
    EXPECT_EQ(bar->Position, 0);
    bar->Position = 0;   // no change: no event
    EXPECT_EQ(seen, (std::vector<int>{301, 450, 500, 0}));
    bar->Position = 400;
    bar->Max = 100;   // a smaller range pulls the position in, with an event
    EXPECT_EQ(bar->Position, 100);
    EXPECT_EQ(seen.back(), 100);
    bar->PageSize = 300;   // page larger than the range: the user stays at Min
    EXPECT_EQ(bar->MaxUserPosition(), 0);
    EXPECT_EQ(bar->Width, 17);   // a vertical bar swaps the default size
}

TEST_F(ControlsTest, TrackBarCheckBoxAndRadioGroupReportChangesFromCode) {
    auto* track = new TTrackBar(form);
    int trackChanges = 0;
    track->OnChange = [&](TObject*) { ++trackChanges; };
    track->Max = 99;
    track->Position = 7;
    track->Position = 7;
    track->Position = 150;
    EXPECT_EQ(track->Position, 99);
    EXPECT_EQ(trackChanges, 2);

    auto* box = new TCheckBox(form);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    box->Checked = true;
    box->Checked = true;
    px::test::ClickControl(box);
    EXPECT_FALSE(box->Checked);
    EXPECT_EQ(clicks, 2);

    auto* group = new TRadioGroup(form);
    for (const char* s : {"None", "Solid", "Dashed", "Dotted"}) group->Items->Add(s);
    int groupClicks = 0;
    group->OnClick = [&](TObject*) { ++groupClicks; };
    group->ItemIndex = 2;
    group->ItemIndex = 2;
    EXPECT_EQ(group->ItemIndex, 2);
    EXPECT_EQ(groupClicks, 1);
    group->ItemIndex = 9;   // out of range: nothing selected
    EXPECT_EQ(group->ItemIndex, -1);
}

TEST_F(ControlsTest, EditChangeExitAndKeysThroughTheForm) {
    auto* edit = new TEdit(form);
    auto* other = new TEdit(form);
    other->Top = 40;
    form->Show();
    std::vector<String> log;
    edit->OnChange = [&](TObject*) {
        edit->Font->Color = clRed;
        log.push_back("change:" + edit->Text());
    };
    edit->OnExit = [&](TObject*) {
        edit->Font->Color = clBlack;
        log.push_back("exit");
    };
    edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        if (key == VK_RETURN) {
            log.push_back("enter");
            key = 0;
        }
    };
    edit->Text = "1";   // from code: OnChange too
    px::test::TypeText(edit, "12.5");
    EXPECT_EQ(edit->Font->Color, clRed);
    px::test::PressKey(form, VK_RETURN);   // goes to the focused edit
    px::test::Focus(other);                // focus loss: OnExit
    EXPECT_EQ(edit->Font->Color, clBlack);
    EXPECT_EQ(log, (std::vector<String>{"change:1", "change:12.5", "enter", "exit"}));

    // A key handler that clears the key keeps the character out of the edit.
    other->OnKeyPress = [](TObject*, char& k) {
        if (k == 'x') k = 0;
    };
    other->Text = "";
    px::test::TypeChar(form, '7');
    px::test::TypeChar(form, 'x');
    EXPECT_EQ(other->Text, "7");
}

// Ticks at every Frequency positions, or at the smallest multiple of it that keeps them 5 pixels
// apart: a bar of 10,000 positions does not draw a line for each at every repaint.
TEST_F(ControlsTest, TrackBarTicksStayApartOnLongRanges) {
    struct Case {
        int min, max, frequency, lengthPx, interval;
    } cases[] = {
        {0, 99, 1, 700, 1},    {0, 9999, 1, 700, 72}, {0, 9999, 10, 700, 80}, {0, 0, 1, 700, 1},
        {0, 1000, 1, 0, 1000}, {5, 14, 1, 20, 3},     {0, 9999, 1, 50000, 1}, {0, 10, 25, 700, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTrackBar::TickInterval(c.min, c.max, c.frequency, c.lengthPx), c.interval)
            << c.max << " " << c.frequency << " " << c.lengthPx;

    form->ClientWidth = 737;
    auto* track = new TTrackBar(form);
    track->Width = 700;
    form->Show();
    track->Max = 9999;
    EXPECT_EQ(px::test::ShownTickInterval(track), 72);
    track->Width = 350;   // shorter: ticks further apart
    EXPECT_EQ(px::test::ShownTickInterval(track), 143);
    track->Max = 99;
    EXPECT_EQ(px::test::ShownTickInterval(track), 2);
}

// Without a display nobody sees a status bar: its texts are kept and nothing is painted.
TEST_F(ControlsTest, StatusBarIsNotPaintedWhenNobodySeesTheScreen) {
    auto* status = new TStatusBar(form);
    status->Panels->Add()->Width = 90;
    form->Show();
    status->Panels->Items[0]->Text = "frame 1";
    const int painted = px::test::RepaintCount(status);
    EXPECT_GT(painted, 0);
    px::test::Host().ScreenUnseen = true;
    EXPECT_FALSE(ScreenSeen());
    status->Panels->Items[0]->Text = "frame 2";
    status->Repaint();
    EXPECT_EQ(px::test::RepaintCount(status), painted);
    EXPECT_EQ(px::test::PanelText(status, 0), "frame 2");
    px::test::Host().ScreenUnseen = false;
    status->Panels->Items[0]->Text = "frame 3";
    EXPECT_EQ(px::test::RepaintCount(status), painted + 1);
}

TEST_F(ControlsTest, AlignedControlsTakeTheirPlaceInsideClientArea) {
    form->ClientWidth = 737;
    form->ClientHeight = 372;
    auto* status = new TStatusBar(form);
    for (int w : {90, 550, 50}) status->Panels->Add()->Width = w;
    auto* v = new TScrollBar(form);
    v->Kind = sbVertical;
    v->Width = 20;
    v->Align = alRight;
    auto* h = new TScrollBar(form);
    h->Height = 16;
    h->Align = alBottom;
    EXPECT_EQ(form->ClientHeight, 372);   // the status bar is part of the client area
    EXPECT_EQ(status->Top, 372 - 19);
    EXPECT_EQ(status->Width, 737);
    EXPECT_EQ(h->Top, 372 - 19 - 16);
    EXPECT_EQ(h->Width, 737);   // top and bottom first, then left and right
    EXPECT_EQ(v->Left, 737 - 20);
    EXPECT_EQ(v->Height, 372 - 19 - 16);
    form->ClientWidth = 500;
    EXPECT_EQ(status->Width, 500);
    EXPECT_EQ(v->Left, 480);

    status->Panels->Items[1]->Text = "Lens at 100, 100";
    EXPECT_EQ(px::test::PanelText(status, 1), "Lens at 100, 100");
    status->SimplePanel = true;
    status->SimpleText = "Frame 3";
    EXPECT_EQ(px::test::PanelText(status, 0), "Frame 3");
}

TEST_F(ControlsTest, ComboColorBoxAndPageControl) {
    auto* combo = new TComboBox(form);
    for (const char* s : {"1", "2", "3", "4", "5", "7", "10"}) combo->Items->Add(s);
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    combo->ItemIndex = 5;
    EXPECT_EQ(combo->Text, "7");
    combo->Text = "12";   // not an item
    EXPECT_EQ(combo->ItemIndex, -1);
    EXPECT_EQ(changes, 0);   // changes from code do not report

    auto* colors = new TColorBox(form);
    int colorChanges = 0;
    colors->OnChange = [&](TObject*) { ++colorChanges; };
    colors->Selected = clRed;
    EXPECT_EQ(colorChanges, 0);
    int blue = -1;
    for (int i = 0; i < colors->GetItemCount(); ++i)
        if (colors->ColorAt(i) == clBlue) blue = i;
    ASSERT_GE(blue, 0);
    px::test::UserSelect(colors, blue);
    EXPECT_EQ(colors->Selected, clBlue);
    EXPECT_EQ(colorChanges, 1);
    colors->Selected = RGB(1, 2, 3);   // not a named colour: a custom entry
    EXPECT_EQ(colors->ColorAt(0), RGB(1, 2, 3));

    auto* pages = new TPageControl(form);
    auto* axis = new TTabSheet(form);
    axis->Caption = "Axis";
    axis->PageControl = pages;
    auto* graphs = new TTabSheet(pages);
    graphs->Caption = "Graphs";
    auto* label = new TLabel(graphs);
    label->Caption = "N";
    EXPECT_EQ(pages->PageCount, 2);
    EXPECT_EQ(pages->ActivePageIndex, 0);
    pages->ActivePage = graphs;
    EXPECT_EQ(pages->ActivePageIndex, 1);
    EXPECT_EQ(label->Parent(), graphs);
}

}   // namespace
