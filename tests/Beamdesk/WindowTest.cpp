// The program's windows in one process: start-up, painting, zoom, scrolling, grids and the
// table-size dialog.
#include "SizeDlg.h"
#include "optics/LayoutFile.h"

#include "Fixtures.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace optics;
using beamtest::TmpPath;

namespace {

using beamtest::Beamdesk;

// Builds a laser from slot 0's defaults, facing 180 degrees, with 3 beams over a 20 mm diameter;
// only its position and wavelength vary between tests.
OPTICAL_COMPONENT Laser(double x, double y, double nm) {
    OPTICAL_COMPONENT c = DefaultSlot(0);
    c.type = otLaser;
    c.Xpos = x;
    c.Ypos = y;
    c.angle = 180;
    c.diam = 20;
    c.beam_num = 3;
    c.wavelength = nm;
    return c;
}

TEST_F(Beamdesk, StartsWithALayoutAndPaintsItsRays) {
    OPTICAL_COMPONENT t[3] = {Laser(100, 100, 532), DefaultSlot(1), DefaultSlot(2)};
    t[1].type = otLens;   // converging lens at (300, 100)
    t[1].Xpos = 300;
    t[1].Ypos = 100;
    t[1].angle = 90;
    t[1].diam = 25;
    t[1].focus = 100;
    t[2].type = otMirror;   // mirror in the focus plane, 45 deg, sends the rays up
    t[2].Xpos = 450;
    t[2].Ypos = 100;
    t[2].angle = 45;
    t[2].diam = 40;
    String path = TmpPath("start.PXO");
    ASSERT_TRUE(WriteLayoutFile(path, t, 3));
    Start({path});

    // Start-up creates exactly three forms, in the order main, size dialog, properties.
    ASSERT_EQ(Application->Forms().size(), 3u);
    EXPECT_EQ(Application->Forms()[0], MainForm);
    EXPECT_EQ(Application->Forms()[1], SizeForm);
    EXPECT_EQ(Application->Forms()[2], PropForm);
    EXPECT_EQ(Application->Title, "");
    EXPECT_EQ(MainForm->last_obj, 3);
    EXPECT_EQ(MainForm->cur_file, path);
    EXPECT_EQ(String(MainForm->Caption), String("2D Aruvize Dizud - ").append(path));
    // A layout that has just been read counts as saved until something changes it.
    EXPECT_TRUE(MainForm->saved);

    MainForm->FormPaint(MainForm);
    // (200, 100) lies on the axis between laser and lens, so the middle ray crosses it; (200, 90)
    // is also hit by a ray of the fan.
    EXPECT_EQ(BmpPixel(200, 100), RGB(0, 210, 0));   // middle ray of the fan
    EXPECT_EQ(BmpPixel(200, 90), RGB(0, 210, 0));
    // The window's backing pixels must match the bitmap, which shows the picture was copied to the
    // screen and not only drawn off-screen.
    EXPECT_EQ(px::test::BackingPixel(MainForm, 200, 100), RGB(0, 210, 0));
    MainForm->Bmp->SaveToFile(TmpPath("beamdesk_start.bmp"));
}

// Repaints draw the rays kept from the last trace; only a change of the table traces again.
// Scrolling and zooming need no new trace: the rays lie in table millimetres.
TEST_F(Beamdesk, RepaintsTraceOnlyAfterTheTableChanged) {
    Start();
    px::test::ResizeClient(MainForm, 737, 372);
    OPTICAL_COMPONENT mirror = DefaultSlot(2);
    mirror.type = otMirror;
    mirror.Xpos = 300;
    mirror.Ypos = 100;
    mirror.angle = 45;
    mirror.diam = 40;
    mirror.grid = 0;
    Place({Laser(100, 100, 532), mirror});
    // The trace count after the placement paint; every check below is relative to it.
    const long traced = MainForm->rays.Traces();
    // The same picture as a painting that traces afresh.
    auto expectFreshPicture = [](const char* when) {
        // A new bitmap of the same size and format, painted straight from the table, view and
        // grids, is the reference picture.
        TBitmap fresh(MainForm->Bmp->Width, MainForm->Bmp->Height, MainForm->Bmp->GetPixelFormat());
        PaintTable(&fresh, MainForm->View(), MainForm->Grids(), MainForm->opt, MainForm->last_obj,
                   MainForm->selected_obj);
        EXPECT_EQ(fresh.SaveToBytes(), MainForm->Bmp->SaveToBytes()) << when;
    };
    // Repeated paints, an expose, a zoom and a scroll change only how the table is seen, so the
    // trace count must stay put.
    for (int i = 0; i < 3; ++i) MainForm->FormPaint(MainForm);
    px::test::ResizeClient(MainForm, 800, 400);   // an expose
    px::test::ProcessMessages();
    px::test::ClickMenu(MainForm->ZoomIn);
    px::test::UserScroll(MainForm->HScrBar, 30);
    EXPECT_EQ(MainForm->rays.Traces(), traced);
    expectFreshPicture("scrolled and zoomed");

    px::test::PressKey(MainForm, VK_SPACE);   // selects the laser: the table is the same
    EXPECT_EQ(MainForm->rays.Traces(), traced);
    px::test::PressKey(MainForm, VK_SPACE);   // the mirror
    px::test::PressKey(MainForm, VK_DOWN);    // moves it
    // Moving the selected mirror changes the table, so exactly one new trace follows.
    EXPECT_EQ(MainForm->rays.Traces(), traced + 1);
    expectFreshPicture("mirror moved");
    // One wheel notch (120) turns the selected mirror, which is another table change and so
    // another trace.
    px::test::Wheel(MainForm, 120);   // turns it
    EXPECT_EQ(MainForm->rays.Traces(), traced + 2);
    expectFreshPicture("mirror turned");
}

TEST_F(Beamdesk, StartsEmptyWithoutALayoutArgument) {
    // With this argument the default caption and an empty table remain. The slots still hold
    // default positions, the default client size gives a 717 × 333 drawing area, and all three
    // grids start checked.
    Start({"table.pxv"});
    EXPECT_EQ(String(MainForm->Caption), "Rizuzed Ozevari Rezed");
    EXPECT_EQ(MainForm->last_obj, 0);
    EXPECT_EQ(MainForm->opt[7].Xpos, 107);
    EXPECT_EQ(MainForm->zoom, 1);
    EXPECT_EQ(MainForm->ClientWidth, 737);
    EXPECT_EQ(MainForm->ClientHeight, 372);
    EXPECT_EQ(MainForm->windX, 717);
    EXPECT_EQ(MainForm->windY, 333);
    EXPECT_TRUE(MainForm->Grid100->Checked && MainForm->Grid50->Checked && MainForm->Grid25->Checked);
}

TEST_F(Beamdesk, UnreadableLayoutLeavesTheTableEmpty) {
    // The message must be expected before Start, since the layout is read during start-up. The
    // failure leaves no current file.
    px::test::Host().ExpectMessage("Can not open layout file");
    Start({TmpPath("missing/none.pxo")});
    EXPECT_EQ(String(MainForm->Caption), "Rizuzed Ozevari Rezed");
    EXPECT_EQ(MainForm->cur_file, "");
    EXPECT_EQ(MainForm->last_obj, 0);
}

TEST_F(Beamdesk, DrawingAreaAndScrollBars) {
    Start();
    px::test::ResizeClient(MainForm, 737, 372);
    ASSERT_EQ(MainForm->StatusBar->Height, 19);
    EXPECT_EQ(MainForm->windX, 717);
    EXPECT_EQ(MainForm->windY, 333);
    EXPECT_EQ(MainForm->Bmp->GetWidth(), 717);
    EXPECT_EQ(MainForm->Bmp->GetHeight(), 333);
    EXPECT_TRUE(MainForm->HScrBar->Visible);
    EXPECT_TRUE(MainForm->VScrBar->Visible);
    EXPECT_EQ(MainForm->HScrBar->Max, 1000);
    EXPECT_EQ(MainForm->VScrBar->Max, 500);
    // The furthest position a user can reach is Max − PageSize + 1, so the last page ends at the
    // table edge.
    EXPECT_EQ(MainForm->HScrBar->MaxUserPosition(), 1000 - MainForm->HScrBar->PageSize + 1);
    // Docked: the horizontal bar above the status bar, the vertical one at the right edge.
    EXPECT_EQ(MainForm->StatusBar->Top + MainForm->StatusBar->Height, 372);
    EXPECT_EQ(MainForm->HScrBar->Top + MainForm->HScrBar->Height, MainForm->StatusBar->Top);
    EXPECT_EQ(MainForm->VScrBar->Left + MainForm->VScrBar->Width, 737);

    px::test::UserScroll(MainForm->HScrBar, 120);
    EXPECT_EQ(MainForm->Xscr, 120);
    px::test::UserScroll(MainForm->VScrBar, 40);
    EXPECT_EQ(MainForm->Yscr, 40);
    // BmpPixel maps through the scrolled view, so X 200 mm lands at pixel 80 and Y 275 at pixel
    // 235.
    EXPECT_EQ(BmpPixel(200, 275), RGB(200, 200, 200));   // the grid scrolls with the table

    // Tiny window: the picture stays at least 1 x 1 and painting goes on.
    px::test::ResizeClient(MainForm, 5, 10);
    EXPECT_EQ(MainForm->Bmp->GetWidth(), 1);
    EXPECT_EQ(MainForm->Bmp->GetHeight(), 1);
}

TEST_F(Beamdesk, ZoomCommands) {
    Start();
    px::test::ResizeClient(MainForm, 737, 372);
    px::test::UserScroll(MainForm->HScrBar, 50);
    std::vector<String> shown;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(px::test::ClickMenu(MainForm->ZoomIn));
        shown.push_back(Panel(2));
    }
    // The fourth step stays at 8, the cap, and the status bar's third panel shows each value.
    EXPECT_EQ(shown, (std::vector<String>{"zoom=2", "zoom=4", "zoom=8", "zoom=8"}));
    EXPECT_EQ(Panel(0), " ");
    EXPECT_EQ(MainForm->Xscr, 50);   // zoom in keeps the offsets
    // Ctrl+X steps the zoom out to 4 and, unlike zoom in, resets both the scroll offset and the
    // bar position to 0.
    px::test::PressKey(MainForm, 'X', ssCtrl);
    EXPECT_EQ(MainForm->zoom, 4);
    EXPECT_EQ(MainForm->Xscr, 0);
    EXPECT_EQ(MainForm->HScrBar->Position, 0);
    // Five steps from 4 pass 2, 1, 0.5 and 0.25, and the fifth stays at the floor; the 250 × 125
    // table then fits, so both bars hide.
    for (int i = 0; i < 5; ++i) px::test::ClickMenu(MainForm->ZoomOut);
    EXPECT_EQ(MainForm->zoom, 0.25);
    EXPECT_EQ(Panel(2), "zoom=0.25");
    EXPECT_FALSE(MainForm->HScrBar->Visible);
    EXPECT_FALSE(MainForm->VScrBar->Visible);
    EXPECT_EQ(MainForm->windX, 250);
    EXPECT_EQ(MainForm->windY, 125);
    px::test::ClickMenu(MainForm->ZoomIn);
    EXPECT_EQ(Panel(2), "zoom=0.5");
}

TEST_F(Beamdesk, GridItemsToggleAndRepaint) {
    Start();
    // Only the 100 mm grid stays on, so (100, 150) is grey because of it alone; unchecking it
    // through the menu repaints that point white.
    MainForm->Grid25->Checked = false;
    MainForm->Grid50->Checked = false;
    MainForm->FormPaint(MainForm);
    EXPECT_EQ(BmpPixel(100, 150), RGB(200, 200, 200));
    px::test::ClickMenu(MainForm->Grid100);
    EXPECT_FALSE(MainForm->Grid100->Checked);
    EXPECT_EQ(BmpPixel(100, 150), clWhite);
}

TEST_F(Beamdesk, TableSizeDialog) {
    Start();
    // One component is in use, at X 900, so any X size below 900 asks for a confirmation.
    MainForm->opt[0].Xpos = 900;
    MainForm->last_obj = 1;
    auto& host = px::test::Host();
    host.ExpectModal(
        [&](TForm& f) {
            auto& d = static_cast<TSizeForm&>(f);
            EXPECT_EQ(String(d.Xedit->Text), "1000");
            host.ExpectMessage("Wrong X size");
            // A rejected value shows its message on Enter and puts back the last accepted value.
            px::test::TypeText(d.Xedit, "5", true);
            EXPECT_EQ(String(d.Xedit->Text), "1000");
            host.ExpectMessage("Wrong X size");
            px::test::TypeText(d.Xedit, "6000", true);
            host.ExpectMessage("Wrong Y size");
            px::test::TypeText(d.Yedit, "9", true);
            EXPECT_EQ(String(d.Yedit->Text), "500");
            // Answering No to the question about the component outside also restores 1000 and
            // leaves Xsz unchanged.
            host.ExpectConfirm(mrNo, "One of the components is out of X size. Is it OK");
            px::test::TypeText(d.Xedit, "800", true);
            EXPECT_EQ(String(d.Xedit->Text), "1000");
            EXPECT_EQ(d.Xsz, 1000);
            px::test::TypeText(d.Xedit, "900", true);   // on the edge: no question
            EXPECT_EQ(d.Xsz, 900);
            px::test::TypeText(d.Yedit, "300", true);
            px::test::ClickControl(d.OKbt);
        },
        "Table Dimensions");
    // The dialog's accepted sizes reach the main form only on OK, and they also set the scroll bar
    // range.
    px::test::ClickMenu(MainForm->TableSizes);
    EXPECT_EQ(MainForm->Xsize, 900);
    EXPECT_EQ(MainForm->Ysize, 300);
    EXPECT_EQ(MainForm->HScrBar->Max, 900);

    host.ExpectModal([&](TForm& f) {
        auto& d = static_cast<TSizeForm&>(f);
        // Yes accepts 800 inside the dialog, but Cancel discards it, so the table stays 900 × 300
        // and the same dialog form is kept.
        host.ExpectConfirm(mrYes, "out of X size");
        px::test::TypeText(d.Xedit, "800", true);
        EXPECT_EQ(d.Xsz, 800);
        px::test::TypeText(d.Yedit, "200", true);
        px::test::ClickControl(d.CancelBt);
    });
    px::test::ClickMenu(MainForm->TableSizes);
    EXPECT_EQ(MainForm->Xsize, 900);
    EXPECT_EQ(MainForm->Ysize, 300);
    EXPECT_EQ(SizeForm, Application->Forms()[1]);
}

TEST_F(Beamdesk, TableSizeFieldThatIsNotANumber) {
    Start();
    auto& host = px::test::Host();
    host.ExpectModal([&](TForm& f) {
        auto& d = static_cast<TSizeForm&>(f);
        // Typed with the last argument false, the text is only checked at OK. There the conversion
        // error leaves the dialog open with no modal result.
        px::test::TypeText(d.Xedit, "12a", false);
        host.ExpectException("not a valid integer");
        px::test::ClickControl(d.OKbt);
        EXPECT_EQ(f.ModalResult, mrNone);   // stays open
        px::test::TypeText(d.Xedit, "700", false);
        px::test::ClickControl(d.OKbt);
    });
    px::test::ClickMenu(MainForm->TableSizes);
    EXPECT_EQ(MainForm->Xsize, 700);
}

}   // namespace
