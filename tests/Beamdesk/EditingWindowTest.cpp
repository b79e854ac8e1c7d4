// Editing in the main window: inserting, dragging with snapping, selection by mouse and Space,
// arrow keys, the wheel, Align to 5mm Grid, Duplicate and Delete, and the capacity limits.
#include "optics/LayoutFile.h"

#include "Fixtures.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

using namespace optics;
using beamtest::Beamdesk;
using beamtest::Comp;
using beamtest::TmpPath;

namespace {

TEST_F(Beamdesk, InsertedComponentsFollowThePointerUntilRelease) {
    Start();
    ASSERT_TRUE(px::test::ClickMenu(MainForm->NewLens));
    EXPECT_EQ(MainForm->last_obj, 1);
    EXPECT_EQ(MainForm->selected_obj, 0);
    EXPECT_TRUE(MainForm->LB);
    EXPECT_FALSE(MainForm->saved);
    EXPECT_EQ(MainForm->opt[0].Xpos, 100);   // the slot's position until the pointer moves
    EXPECT_EQ(Panel(1), "Lens, Xpos=100, Ypos=100, Diam=25, Angle=90, focus=50");
    px::test::MouseMove(MainForm, PxX(153), PxY(202));
    EXPECT_EQ(MainForm->opt[0].Xpos, 150);   // snapped: grid flag set by the insert
    EXPECT_EQ(MainForm->opt[0].Ypos, 200);
    EXPECT_EQ(Panel(0), "X=150 Y=200");
    EXPECT_EQ(Panel(1), "Lens, Xpos=150, Ypos=200, Diam=25, Angle=90, focus=50");
    px::test::MouseDown(MainForm, PxX(150), PxY(200));   // the press selects the new lens
    px::test::MouseUp(MainForm, PxX(150), PxY(200));
    EXPECT_FALSE(MainForm->LB);
    px::test::MouseMove(MainForm, PxX(300), PxY(300));
    EXPECT_EQ(MainForm->opt[0].Xpos, 150);

    ASSERT_TRUE(px::test::ClickMenu(MainForm->PopNewLaser));
    EXPECT_EQ(MainForm->opt[1].Xpos, 101);
    EXPECT_EQ(MainForm->opt[1].type, otLaser);
    EXPECT_EQ(Panel(1), "Laser, Xpos=101, Ypos=101, Diam=1, Angle=0, Wavelength=488, Num of Rays=2");
    // Every insert item creates its kind.
    const std::vector<std::pair<TMenuItem*, double>> items = {
        {MainForm->NewMirror, otMirror},         {MainForm->Diachroic, otDichroic},
        {MainForm->Diaphragm, otIris},           {MainForm->BlackBar, otBlackBar},
        {MainForm->PopNewLens, otLens},          {MainForm->PopNewMirror, otMirror},
        {MainForm->PopNewDiachroic, otDichroic}, {MainForm->PopNewDiaphragm, otIris},
        {MainForm->PopBlackBar, otBlackBar}};
    for (auto [item, type] : items) {
        ASSERT_TRUE(px::test::ClickMenu(item));
        EXPECT_EQ(MainForm->opt[MainForm->last_obj - 1].type, type) << String(item->Caption);
    }
    EXPECT_EQ(MainForm->last_obj, 11);
}

TEST_F(Beamdesk, CapacityLimits) {
    Start();
    auto& host = px::test::Host();
    MainForm->last_obj = 199;
    MainForm->selected_obj = 0;
    host.ExpectMessage("Too many components");
    px::test::ClickMenu(MainForm->NewLaser);
    EXPECT_EQ(MainForm->last_obj, 199);
    EXPECT_EQ(MainForm->opt[199].type, otLens);
    px::test::ClickMenu(MainForm->NewLens);
    EXPECT_EQ(MainForm->last_obj, 200);
    MainForm->saved = true;
    for (TMenuItem* item : {MainForm->NewLens, MainForm->NewMirror, MainForm->Diachroic, MainForm->Diaphragm,
                            MainForm->BlackBar, MainForm->PopNewLaser, MainForm->DuplicateObject}) {
        host.ExpectMessage("Too many components");
        px::test::ClickMenu(item);
    }
    EXPECT_EQ(MainForm->last_obj, 200);
    EXPECT_TRUE(MainForm->saved);
    EXPECT_EQ(MainForm->opt[200].Xpos, 0);   // the spare slot stays untouched
}

TEST_F(Beamdesk, MouseSelectionAndDragging) {
    Start();
    OPTICAL_COMPONENT gridded = Comp(otLens, 200, 100, 90, 25);
    OPTICAL_COMPONENT free = Comp(otMirror, 205, 100, 45, 25);
    free.grid = 0;
    Place({gridded, free});
    // The overlap goes to the higher index.
    px::test::MouseDown(MainForm, PxX(203), PxY(100));
    EXPECT_EQ(MainForm->selected_obj, 1);
    EXPECT_TRUE(MainForm->LB);
    px::test::MouseMove(MainForm, PxX(123), PxY(87), ssLeft);
    EXPECT_EQ(MainForm->opt[1].Xpos, 123);
    EXPECT_EQ(MainForm->opt[1].Ypos, 87);
    EXPECT_EQ(Panel(0), "X=123 Y=87");
    px::test::MouseUp(MainForm, PxX(123), PxY(87));

    px::test::MouseDown(MainForm, PxX(195), PxY(100));
    EXPECT_EQ(MainForm->selected_obj, 0);
    px::test::MouseMove(MainForm, PxX(123), PxY(87), ssLeft);
    EXPECT_EQ(MainForm->opt[0].Xpos, 120);
    EXPECT_EQ(MainForm->opt[0].Ypos, 85);
    EXPECT_EQ(Panel(0), "X=120 Y=85");
    // Beyond the right edge of the picture the drag stops; moving back does not resume it.
    const int w = MainForm->Bmp->GetWidth();
    px::test::MouseMove(MainForm, w, PxY(87), ssLeft);
    EXPECT_TRUE(MainForm->LB);   // the right edge itself is inside
    px::test::MouseMove(MainForm, w + 1, PxY(87), ssLeft);
    EXPECT_FALSE(MainForm->LB);
    const double lastX = MainForm->opt[0].Xpos;
    px::test::MouseMove(MainForm, PxX(300), PxY(87), ssLeft);
    EXPECT_EQ(MainForm->opt[0].Xpos, lastX);
    px::test::MouseUp(MainForm, PxX(300), PxY(87));

    // A right-button press on an empty spot clears the selection; Delete Object then refuses.
    px::test::MouseDown(MainForm, PxX(400), PxY(300), mbRight);
    EXPECT_EQ(MainForm->selected_obj, -1);
    EXPECT_FALSE(MainForm->LB);
    px::test::Host().ExpectMessage("No object selected");
    px::test::ClickMenu(MainForm->DeleteObject);
    px::test::Host().ExpectMessage("No object selected");
    px::test::ClickMenu(MainForm->Alignto5mmGrid);
    // A right-button press on a component selects it without dragging.
    px::test::MouseDown(MainForm, PxX(130), PxY(95), mbRight);
    EXPECT_EQ(MainForm->selected_obj, 1);
    EXPECT_FALSE(MainForm->LB);
}

TEST_F(Beamdesk, KeysSpaceArrowsAndWheel) {
    Start();
    OPTICAL_COMPONENT a = Comp(otLens, 101.7, 40, 359, 25);
    a.grid = 0;
    Place({a, Comp(otMirror, 100, 40, 0, 25), Comp(otLaser, 300, 200, 0, 1)});
    MainForm->saved = true;
    px::test::PressKey(MainForm, VK_SPACE);
    EXPECT_EQ(MainForm->selected_obj, 0);
    EXPECT_TRUE(MainForm->saved);
    px::test::PressKey(MainForm, VK_RIGHT);
    EXPECT_EQ(MainForm->opt[0].Xpos, 102);
    EXPECT_EQ(MainForm->opt[0].Ypos, 40);
    EXPECT_FALSE(MainForm->LB);
    EXPECT_FALSE(MainForm->saved);
    EXPECT_EQ(Panel(0), "X=102 Y=40");

    MainForm->saved = true;
    px::test::Wheel(MainForm, 120);
    EXPECT_EQ(MainForm->opt[0].angle, 0);
    px::test::Wheel(MainForm, -240);
    EXPECT_EQ(MainForm->opt[0].angle, 359);
    EXPECT_TRUE(MainForm->saved);

    px::test::PressKey(MainForm, VK_SPACE);
    EXPECT_EQ(MainForm->selected_obj, 1);
    px::test::PressKey(MainForm, VK_RIGHT);   // grid: 5 mm steps
    EXPECT_EQ(MainForm->opt[1].Xpos, 105);
    px::test::PressKey(MainForm, VK_DOWN);
    EXPECT_EQ(MainForm->opt[1].Ypos, 45);
    px::test::PressKey(MainForm, VK_SPACE);
    px::test::PressKey(MainForm, VK_SPACE);   // wraps to the first
    EXPECT_EQ(MainForm->selected_obj, 0);

    // Zoom 0.5 without scrolling: the pointer conversion shapes the step.
    px::test::ClickMenu(MainForm->ZoomOut);
    MainForm->opt[0].Xpos = 101;
    px::test::PressKey(MainForm, VK_RIGHT);
    EXPECT_EQ(MainForm->opt[0].Xpos, 104);
    MainForm->opt[0].Xpos = 101;
    px::test::PressKey(MainForm, VK_UP);
    EXPECT_EQ(MainForm->opt[0].Xpos, 100);
    EXPECT_EQ(MainForm->opt[0].Ypos, 38);
    // A target outside the picture moves nothing.
    MainForm->opt[0].Ypos = 0;
    px::test::PressKey(MainForm, VK_UP);
    EXPECT_EQ(MainForm->opt[0].Ypos, 0);

    // Without a selection keys and wheel change nothing.
    MainForm->selected_obj = -1;
    const OPTICAL_COMPONENT before = MainForm->opt[0];
    px::test::Wheel(MainForm, 120);
    px::test::PressKey(MainForm, VK_LEFT);
    px::test::PressKey(MainForm, VK_RETURN);
    EXPECT_EQ(std::memcmp(&before, &MainForm->opt[0], sizeof before), 0);
    DestroyBeamdeskForms();

    Start();   // Space on an empty table selects nothing
    px::test::PressKey(MainForm, VK_SPACE);
    EXPECT_EQ(MainForm->selected_obj, -1);
}

TEST_F(Beamdesk, AlignToGridAtAnyZoomAndScroll) {
    Start();
    OPTICAL_COMPONENT c = Comp(otLens, 123.9, 47.2, 90, 25);
    c.grid = 0;
    Place({c});
    px::test::ClickMenu(MainForm->ZoomIn);
    px::test::UserScroll(MainForm->HScrBar, 37);
    MainForm->selected_obj = 0;
    MainForm->saved = true;
    ASSERT_TRUE(px::test::ClickMenu(MainForm->Alignto5mmGrid));
    EXPECT_EQ(MainForm->opt[0].Xpos, 120);
    EXPECT_EQ(MainForm->opt[0].Ypos, 45);
    EXPECT_EQ(MainForm->opt[0].grid, 1);
    EXPECT_FALSE(MainForm->saved);
    EXPECT_EQ(Panel(0), "X=120 Y=45");
}

TEST_F(Beamdesk, DuplicateAndDelete) {
    Start();
    auto& host = px::test::Host();
    host.ExpectMessage("No object selected");
    px::test::ClickMenu(MainForm->DuplicateObject);

    OPTICAL_COMPONENT lens = Comp(otLens, 200, 100, 17, 25);
    lens.focus = -30;
    lens.next1 = 42;   // reserved: stays with its slot
    Place({lens});
    MainForm->selected_obj = 0;
    MainForm->saved = true;
    ASSERT_TRUE(px::test::ClickMenu(MainForm->DuplicateObject));
    ASSERT_EQ(MainForm->last_obj, 2);
    EXPECT_EQ(MainForm->selected_obj, 1);
    EXPECT_TRUE(MainForm->LB);
    EXPECT_FALSE(MainForm->saved);
    EXPECT_EQ(MainForm->opt[1].focus, -30);
    EXPECT_EQ(MainForm->opt[1].angle, 17);
    EXPECT_EQ(MainForm->opt[1].Xpos, 200);   // on top of the original
    EXPECT_EQ(MainForm->opt[1].next1, 0);
    px::test::MouseMove(MainForm, PxX(250), PxY(150));
    EXPECT_EQ(MainForm->opt[1].Xpos, 250);
    EXPECT_EQ(MainForm->opt[0].Xpos, 200);
    px::test::MouseUp(MainForm, PxX(250), PxY(150));

    // Five components; delete index 1: the last moves into its place with all its properties.
    OPTICAL_COMPONENT laser = Comp(otLaser, 500, 300, 180, 10);
    laser.beam_num = 7;
    Place({Comp(otLens, 100, 100, 90, 25), Comp(otMirror, 200, 100, 45, 25), Comp(otLens, 300, 100, 90, 25),
           Comp(otIris, 400, 100, 90, 25), laser});
    MainForm->selected_obj = 1;
    host.ExpectConfirm(mrNo, "Do you want to delete selected component?");
    px::test::PressKey(MainForm, VK_DELETE);
    EXPECT_EQ(MainForm->last_obj, 5);
    EXPECT_EQ(MainForm->selected_obj, 1);
    host.ExpectConfirm(mrYes, "Do you want to delete selected component?");
    px::test::ClickMenu(MainForm->DeleteObject);
    ASSERT_EQ(MainForm->last_obj, 4);
    EXPECT_EQ(MainForm->selected_obj, -1);
    EXPECT_FALSE(MainForm->saved);
    EXPECT_EQ(MainForm->opt[1].type, otLaser);
    EXPECT_EQ(MainForm->opt[1].beam_num, 7);
    EXPECT_EQ(MainForm->opt[3].type, otIris);
    const String path = TmpPath("after_delete.pxo");
    host.ExpectSave(path);
    px::test::ClickMenu(MainForm->SaveAs);
    static OPTICAL_COMPONENT read[kTableSlots];
    ASSERT_EQ(ReadLayoutFile(path, read).count, 4);
    EXPECT_EQ(read[1].type, otLaser);

    // A new laser lands in the slot the moved laser left and emits its 7 rays from there.
    ASSERT_TRUE(px::test::ClickMenu(MainForm->NewLaser));
    EXPECT_EQ(MainForm->last_obj, 5);
    EXPECT_EQ(MainForm->opt[4].beam_num, 7);
    EXPECT_EQ(MainForm->opt[4].Xpos, 500);

    // Deleting the only component leaves an empty table and no selection.
    Place({lens});
    MainForm->selected_obj = 0;
    host.ExpectConfirm(mrYes);
    px::test::PressKey(MainForm, VK_DELETE);
    EXPECT_EQ(MainForm->last_obj, 0);
    EXPECT_EQ(MainForm->selected_obj, -1);
    EXPECT_EQ(Panel(1), "");
    host.ExpectMessage("No object selected");
    px::test::PressKey(MainForm, VK_DELETE);
}

TEST_F(Beamdesk, HelpAsksForContext10) {
    Start();
    px::test::PressKey(MainForm, VK_F1);
    auto help = px::test::Host().LogOf(TScriptedHost::Kind::Help);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].answer, 10);
}

}   // namespace
