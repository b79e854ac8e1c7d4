// Graph settings dialog: loading from the bound graph and every control writing straight into it.
#include "PxgraphDlg.h"

#include "Graphics.h"
#include "TestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace px::test;

class PxgraphDlg : public ::testing::Test {
protected:
    void SetUp() override {
        // CreateForm sets the global PxgraphDlgForm; the fixture keeps it as dlg.
        Application->CreateForm(PxgraphDlgForm);
        dlg = PxgraphDlgForm;
        g.Bmp->SetSize(300, 200);
        // Redraws go to the window's canvas, whose calls the recorder collects in shown.
        g.OutputCanvas = window.Canvas;
        g.numOfGraphs = 3;
        // These values have more decimals than the short display, so tests can tell shortened text
        // from the exact value.
        g.firstXaxVal = 0.12345;
        g.firstY1axVal = 0.12345;
        g.lastY1axVal = 50;
        g.tickDistY0ax = 0.123456;
        px::test::SetRecorder(window.Canvas, &shown, false);
        // GetSettings binds the dialog to g and fills every control from it.
        dlg->GetSettings(&g);
    }
    void TearDown() override {
        px::test::SetRecorder(window.Canvas, nullptr);
        Application->DestroyForms();
        // The global is reset after the forms are destroyed, so the next test creates a fresh
        // dialog.
        PxgraphDlgForm = nullptr;
    }
    // Number of DrawBmp calls that reached the window since the last call.
    int Redraws() {
        // Only entries starting with "Draw " count; clearing shown makes each call count from the
        // last one.
        const int n =
            int(std::count_if(shown.begin(), shown.end(), [](const String& s) { return s.rfind("Draw ", 0) == 0; }));
        shown.clear();
        return n;
    }
    // Types into an edit and leaves it. Controls on tab sheets are not reached by the driver's focus
    // moves, so the exit handler is run as the platform runs it when the focus moves on.
    static void Leave(TEdit* e, const String& text) {
        TypeText(e, text, true);   // focus moves on: OnExit as the user causes it
    }
    // OnKeyDown is called directly with no modifier keys.
    static void Key(TEdit* e, WORD key) { e->OnKeyDown(e, key, {}); }

    TPxgraph g;
    TBitmap window{300, 200, pf32bit};
    std::vector<String> shown;
    TPxgraphDlgForm* dlg = nullptr;
};

TEST_F(PxgraphDlg, FormAndLoading) {
    EXPECT_EQ(String(dlg->Caption), "Pxgraph Settings");
    EXPECT_EQ(dlg->FormStyle, fsStayOnTop);
    ASSERT_EQ(dlg->PageControl1->PageCount, 3);
    EXPECT_EQ(String(dlg->PageControl1->Pages(1)->Caption), "Graphs");
    EXPECT_EQ(dlg->Graph, &g);

    // The first X edit shows three decimals, while the right-axis edit shows the full value.
    EXPECT_EQ(String(dlg->FirstXvalEdit->Text), "0.123");      // cut to three decimals
    EXPECT_EQ(String(dlg->FirstY1valEdit->Text), "0.12345");   // unshortened
    EXPECT_EQ(String(dlg->LastY1valEdit->Text), "50");
    EXPECT_EQ(String(dlg->TickY0distEdit->Text), "0.123456");
    EXPECT_EQ(String(dlg->FontSzEdit->Text), "12");
    EXPECT_EQ(dlg->FirstXvalEdit->Font->Color, clBlack);
    EXPECT_EQ(dlg->axXtickTypeRGr->ItemIndex, int(ttLine));
    EXPECT_EQ(dlg->axY0tickTypeRGr->ItemIndex, int(ttDotted));
    EXPECT_EQ(dlg->PanelColorBox->Selected, 0xF0FBFF);
    EXPECT_EQ(String(dlg->CaptionEdit->Text), "NO DATA");
    EXPECT_EQ(String(dlg->Y1axisEdit->Text), "axis Y1 (units)");
    EXPECT_EQ(dlg->ColorBox[2]->Selected, 0x0000FF);
    EXPECT_EQ(String(dlg->WidthComBox[1]->Text), "2");
    EXPECT_EQ(String(dlg->SzComBox[1]->Text), "4");
    EXPECT_EQ(dlg->GrTpComBox[1]->ItemIndex, 0);
    EXPECT_FALSE(dlg->ShowChBox[1]->Checked);
    // There are rows for curves 1..10, and only the first numOfGraphs of them are visible.
    for (int N = 1; N <= 10; ++N) {
        EXPECT_EQ(bool(dlg->ShowChBox[N]->Visible), N <= 3) << N;
        EXPECT_EQ(bool(dlg->SzComBox[N]->Visible), N <= 3) << N;
        EXPECT_EQ(bool(dlg->NumLab[N]->Visible), N <= 3) << N;
    }
    EXPECT_EQ(Redraws(), 0);   // loading changes and draws nothing
    EXPECT_EQ(g.firstXaxVal, 0.12345);

    // Reloading after raising the count to 10 shows the tenth row with its show flag checked.
    g.numOfGraphs = 10;
    g.graphAttr[10].show = true;
    dlg->GetSettings(&g);
    EXPECT_TRUE(dlg->SzComBox[10]->Visible);
    EXPECT_TRUE(dlg->ShowChBox[10]->Checked);
}

TEST_F(PxgraphDlg, UneditedFieldKeepsItsExactValue) {
    // Neither leaving without an edit nor pressing Enter stores the shortened text 0.123 in place
    // of 0.12345.
    dlg->FirstXvalEdit->OnExit(dlg->FirstXvalEdit);   // entered and left without an edit
    Key(dlg->FirstY1valEdit, VK_RETURN);
    EXPECT_EQ(g.firstXaxVal, 0.12345);
    EXPECT_EQ(g.firstY1axVal, 0.12345);
    EXPECT_EQ(Redraws(), 0);
}

TEST_F(PxgraphDlg, AxisValuesAndTickReduction) {
    g.firstXaxVal = 0;
    dlg->GetSettings(&g);
    Leave(dlg->LastXvalEdit, "100");
    EXPECT_EQ(g.lastXaxVal, 100);
    // A range of 0..100 with tick 1 gives 100 ticks, which is within the limit.
    EXPECT_EQ(g.tickDistXax, 1);   // 100 ticks fit
    EXPECT_EQ(dlg->LastXvalEdit->Font->Color, clBlack);

    Host().ExpectMessage("Number of X ticks was reduced to 200");
    // A range of 0..1000 with tick 1 would give 1000 ticks, so the tick becomes 1000 / 200 = 5.
    Leave(dlg->LastXvalEdit, "1000");
    EXPECT_EQ(g.lastXaxVal, 1000);
    EXPECT_DOUBLE_EQ(g.tickDistXax, 5);
    EXPECT_EQ(String(dlg->TickXdistEdit->Text), "1");   // not reloaded

    Host().ExpectMessage("Error: first X val is bigger or equal to last X val");
    // A first value not below the last is refused, and the edit is reset to the stored 0.
    Leave(dlg->FirstXvalEdit, "1000");
    EXPECT_EQ(g.firstXaxVal, 0);
    EXPECT_EQ(String(dlg->FirstXvalEdit->Text), "0");
    EXPECT_EQ(dlg->FirstXvalEdit->Font->Color, clBlack);

    Host().ExpectMessage("Error: last left Y val is smaller or equal to first Y val");
    Leave(dlg->LastY0valEdit, "-1");
    EXPECT_EQ(g.lastY0axVal, 10);

    Host().ExpectMessage("Number of ticks on left Y was reduced to 200");
    // Left axis 0..1000 with tick 0.123456 would exceed 200 ticks, so the tick becomes 1000 / 200.
    Leave(dlg->LastY0valEdit, "1000");
    EXPECT_DOUBLE_EQ(g.tickDistY0ax, 5);
    Host().ExpectMessage("Number of right Y ticks was reduced to 200");
    // The right axis becomes -1000..50, so its tick is 1050 / 200 = 5.25.
    Leave(dlg->FirstY1valEdit, "-1000");
    EXPECT_DOUBLE_EQ(g.tickDistY1ax, 1050.0 / 200);
    EXPECT_EQ(g.firstY1axVal, -1000);
    EXPECT_EQ(Redraws(), 0);   // numeric edits show at the next drawing
}

TEST_F(PxgraphDlg, TickDistanceEdits) {
    g.firstXaxVal = 0;
    dlg->GetSettings(&g);
    for (const char* typed : {"0.001", "0", "-1"}) {
        g.tickDistXax = 1;
        Host().ExpectMessage("Number of X ticks was reduced to 200");
        Leave(dlg->TickXdistEdit, typed);
        // On the default X range 0..10, a tiny, zero or negative distance all end at 10 / 200 =
        // 0.05.
        EXPECT_DOUBLE_EQ(g.tickDistXax, 0.05) << typed;
        EXPECT_EQ(String(dlg->TickXdistEdit->Text), typed);   // the typed text stays
    }
    Leave(dlg->TickXdistEdit, "2.5");
    EXPECT_EQ(g.tickDistXax, 2.5);
    Host().ExpectMessage("Number of ticks on right Y axis was reduced to 200");
    Leave(dlg->TickY1distEdit, "0.01");
    // The right range 0.12345..50 split into 200 ticks.
    EXPECT_DOUBLE_EQ(g.tickDistY1ax, (50 - 0.12345) / 200);
}

TEST_F(PxgraphDlg, NotANumberKeepsTheFieldWithAMessage) {
    Host().ExpectMessage("'abc' is not a valid number");
    Leave(dlg->FirstY0valEdit, "abc");
    // The value is unchanged, the bad text stays, and the edit is shown in the edited colour.
    EXPECT_EQ(g.firstY0axVal, 0);
    EXPECT_EQ(String(dlg->FirstY0valEdit->Text), "abc");
    EXPECT_EQ(dlg->FirstY0valEdit->Font->Color, 0x0000FF);
    Host().ExpectMessage("'x1' is not a valid number");
    Leave(dlg->FontSzEdit, "x1");
    EXPECT_EQ(g.fontSize, 12);
}

TEST_F(PxgraphDlg, FontSize) {
    Host().ExpectMessage("Invalid Font Size");
    // The accepted sizes run from 8 to 30; a size outside that range restores the edit to the
    // stored size.
    Leave(dlg->FontSzEdit, "31");
    EXPECT_EQ(g.fontSize, 12);
    EXPECT_EQ(String(dlg->FontSzEdit->Text), "12");
    Leave(dlg->FontSzEdit, "8");
    EXPECT_EQ(g.fontSize, 8);
    Leave(dlg->FontSzEdit, "30");
    EXPECT_EQ(g.fontSize, 30);
    Host().ExpectMessage("Invalid Font Size");
    Leave(dlg->FontSzEdit, "7");
    EXPECT_EQ(g.fontSize, 30);
}

TEST_F(PxgraphDlg, EnterAppliesEscRestores) {
    // Typing turns the edit red until its value is applied or restored.
    TypeText(dlg->LastY0valEdit, "7");
    EXPECT_EQ(dlg->LastY0valEdit->Font->Color, 0x0000FF);   // red while edited
    Key(dlg->LastY0valEdit, VK_RETURN);
    EXPECT_EQ(g.lastY0axVal, 7);
    EXPECT_EQ(dlg->LastY0valEdit->Font->Color, clBlack);

    TypeText(dlg->FirstXvalEdit, "0.5");
    Key(dlg->FirstXvalEdit, VK_ESCAPE);
    // Escape restores the exact stored value, and the OnExit after it applies nothing.
    EXPECT_EQ(String(dlg->FirstXvalEdit->Text), "0.12345");   // the whole value, not the 3-decimal display
    EXPECT_EQ(dlg->FirstXvalEdit->Font->Color, clBlack);
    dlg->FirstXvalEdit->OnExit(dlg->FirstXvalEdit);
    EXPECT_EQ(g.firstXaxVal, 0.12345);   // nothing applied, no message
}

TEST_F(PxgraphDlg, ImmediateControlsWriteAndRedraw) {
    // Each immediate control writes into the graph and redraws once.
    dlg->axY0tickTypeRGr->ItemIndex = int(ttNone);
    EXPECT_EQ(g.tickTypeY0ax, ttNone);
    EXPECT_EQ(Redraws(), 1);

    TColorBox* cb = dlg->PanelColorBox;
    int idx = -1;
    // The index of clAqua in the colour list is looked up before the user's pick is simulated.
    for (int i = 0; i < cb->GetItemCount(); ++i)
        if (cb->ColorAt(i) == clAqua) idx = i;
    ASSERT_GE(idx, 0);
    px::test::UserSelect(cb, idx);
    EXPECT_EQ(g.panelColor, clAqua);
    EXPECT_EQ(Redraws(), 1);

    ClickControl(dlg->ShowChBox[2]);
    EXPECT_TRUE(g.graphAttr[2].show);
    ClickControl(dlg->Y1ChBox[2]);
    EXPECT_TRUE(g.graphAttr[2].useY1);
    EXPECT_EQ(Redraws(), 2);

    // Lists as the user picks or types (the handlers the platform calls).
    dlg->GrTpComBox[2]->ItemIndex = 5;
    // The change handler is called directly, and index 5 selects gtBar.
    dlg->GrTpComBox[2]->OnChange(dlg->GrTpComBox[2]);
    EXPECT_EQ(g.graphAttr[2].grType, gtBar);
    EXPECT_EQ(Redraws(), 1);

    dlg->WidthComBox[1]->Text = "abc";
    dlg->WidthComBox[1]->OnChange(dlg->WidthComBox[1]);
    // The text "abc" leaves width 1 and still redraws once.
    EXPECT_EQ(g.graphAttr[1].width, 1);
    EXPECT_EQ(Redraws(), 1);
    dlg->WidthComBox[1]->Text = "60";
    dlg->WidthComBox[1]->OnChange(dlg->WidthComBox[1]);
    // The text "60" is refused: the width stays 1 and nothing is redrawn.
    EXPECT_EQ(g.graphAttr[1].width, 1);
    EXPECT_EQ(Redraws(), 0);
    dlg->SzComBox[3]->Text = "25";
    dlg->SzComBox[3]->OnChange(dlg->SzComBox[3]);
    EXPECT_EQ(g.graphAttr[3].figSize, 25);
    EXPECT_EQ(Redraws(), 1);
}

TEST_F(PxgraphDlg, LabelEditsStoreOnLeaving) {
    // Label edits are stored only when the edit is left, and they redraw nothing.
    Leave(dlg->CaptionEdit, "Intensity of track 3");
    Leave(dlg->Y0axisEdit, "counts");
    EXPECT_EQ(g.Caption, "Intensity of track 3");
    EXPECT_EQ(g.axY0lab, "counts");
    EXPECT_EQ(Redraws(), 0);
}

}   // namespace
