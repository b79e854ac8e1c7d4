// Mouse tools on the main window's image, driven by synthetic mouse events: the screen-image mapping,
// the region and profile rubber bands, pan, overlay grabs and drags, outline points, manual-tracking
// clicks; and "Build Profile Kymograph".
#include <algorithm>
#include <vector>

#include "PixolanTestSupport.h"
#include "LUTset.h"
#include "profile.h"
#include "tracking.h"

using pxtest::Program;
namespace t = px::test;

namespace {

constexpr TShiftState kLeft{ssLeft}, kRight{ssRight}, kMiddle{ssMiddle};

class Mouse : public Program {
protected:
    // A 200 x 150 record of `frames` frames in a 300 x 300 client, painted once.
    void Open(int frames = 3, int w = 200, int h = 150, const char* name = "mouse.pxv") {
        Start();
        OpenNamed(pxtest::WriteRecord(name, frames, w, h));
        ASSERT_TRUE(MainForm->fileLoaded);
        MainForm->ClientWidth = 300;
        MainForm->ClientHeight = 300;
        MainForm->FormPaint(nullptr);
        ASSERT_TRUE(MainForm->drawed);
    }
    void SetUp() override { Open(); }
    TMainForm& M() { return *MainForm; }
    // The window canvas over the shown picture.
    std::vector<TColor> Shown() {
        std::vector<TColor> px;
        for (int y = 0; y < M().Bmp->Height; ++y)
            for (int x = 0; x < M().Bmp->Width; ++x) px.push_back(t::BackingPixel(MainForm, x, y));
        return px;
    }
    void Drag(std::vector<TPoint> path, TMouseButton b, TShiftState held) {
        t::MouseDown(MainForm, path[0].x, path[0].y, b);
        for (std::size_t i = 1; i < path.size(); ++i) t::MouseMove(MainForm, path[i].x, path[i].y, held);
    }
};

TEST_F(Mouse, RegionDragMapsZoomAndPanAndIsNormalised) {
    TMainForm& m = M();
    m.zoom = 2;
    m.shX = 10;
    m.FormPaint(nullptr);
    ASSERT_EQ(m.shX, 10);
    // Dragged backwards: from screen (41, 15) to (31, 5), i.e. image (25, 7) to (20, 2).
    Drag({{41, 15}, {35, 9}, {31, 5}}, mbLeft, kLeft);
    EXPECT_TRUE(m.dr_rect);
    EXPECT_TRUE(m.StatStBar->Visible);
    EXPECT_EQ(m.area, TRect(20, 2, 25, 7));
    t::MouseUp(MainForm, 31, 5, mbLeft);
    EXPECT_TRUE(m.dr_rect);
    EXPECT_TRUE(m.areaSelected);
    EXPECT_TRUE(m.area_open);   // the measurements window shows the intensity over time
    EXPECT_FALSE(m.drawing);
}

TEST_F(Mouse, ClickWithoutMovementLeavesNoRegion) {
    TMainForm& m = M();
    t::Click(MainForm, 40, 40, mbLeft);
    EXPECT_FALSE(m.dr_rect);
    EXPECT_FALSE(m.areaSelected);
    EXPECT_FALSE(m.StatStBar->Visible);
    // Presses beside the picture are ignored.
    t::MouseDown(MainForm, m.Bmp->Width, 10, mbLeft);
    EXPECT_FALSE(m.drawing);
}

TEST_F(Mouse, RubberBandsDrawnTwiceLeaveThePaintedPicture) {
    TMainForm& m = M();
    const std::vector<TColor> painted = Shown();
    Drag({{20, 20}, {60, 50}, {80, 30}}, mbLeft, kLeft);
    EXPECT_NE(Shown(), painted);
    t::MouseMove(MainForm, 20, 20, kLeft);   // back to the press point: no rectangle left
    EXPECT_EQ(Shown(), painted);
    t::MouseUp(MainForm, 20, 20, mbLeft);

    for (int width : {1, 5}) {
        m.profWidth = width;
        m.FormPaint(nullptr);
        const std::vector<TColor> before = Shown();
        Drag({{30, 30}, {90, 40}, {60, 100}}, mbRight, kRight);
        EXPECT_GT(m.profLen, 2);
        EXPECT_NE(Shown(), before) << width;
        t::MouseMove(MainForm, 31, 30, kRight);   // two points: no profile, nothing drawn
        EXPECT_EQ(m.profLen, 1);
        EXPECT_EQ(Shown(), before) << width;
        t::MouseUp(MainForm, 31, 30, mbRight);
    }
}

TEST_F(Mouse, ProfileLineFeedsTheProfileWindowAndFollowsTheFrames) {
    TMainForm& m = M();
    Drag({{10, 20}, {12, 20}, {14, 20}}, mbRight, kRight);
    EXPECT_EQ(m.line, TRect(10, 20, 14, 20));
    ASSERT_EQ(m.profLen, 4);
    EXPECT_TRUE(m.profOpen);
    EXPECT_TRUE(ProfForm->Visible);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.prof[1][i], m.greenOutBuf[20 * 200 + 10 + i]) << i;
    EXPECT_EQ(m.prof[0][1999], 1999.0f);
    EXPECT_DOUBLE_EQ(m.profScaleUmPix, 0.1);
    t::MouseUp(MainForm, 14, 20, mbRight);
    EXPECT_TRUE(ProfForm->Visible);
    // The next frame's painting samples the new frame.
    m.NextFrClick(nullptr);
    ASSERT_EQ(m.frNum, 1);
    EXPECT_EQ(m.prof[1][2], m.greenOutBuf[20 * 200 + 12]);
    // A new region removes the profile and closes its window.
    t::Click(MainForm, 50, 50, mbLeft);
    EXPECT_EQ(m.profLen, 0);
    EXPECT_FALSE(ProfForm->Visible);
    EXPECT_FALSE(m.profOpen);
    // A right press removes the region; a line of two points closes the window on release.
    Drag({{10, 60}, {40, 70}}, mbLeft, kLeft);
    t::MouseUp(MainForm, 40, 70, mbLeft);
    EXPECT_TRUE(m.areaSelected);
    Drag({{10, 20}, {30, 20}, {12, 20}}, mbRight, kRight);
    EXPECT_FALSE(m.dr_rect);
    EXPECT_FALSE(m.StatStBar->Visible);
    EXPECT_TRUE(ProfForm->Visible);
    t::MouseUp(MainForm, 12, 20, mbRight);
    EXPECT_FALSE(ProfForm->Visible);
}

TEST_F(Mouse, WrongPixelSizeGivesNoProfile) {
    TMainForm& m = M();
    m.prm[m.frNum].X_nm_pix = 0.5f;
    Host().ExpectMessage("Wrong X_nm_pix");
    Drag({{10, 20}, {30, 20}}, mbRight, kRight);
    EXPECT_EQ(m.profLen, 0);
    t::MouseUp(MainForm, 30, 20, mbRight);   // the release's paint draws no profile and asks nothing
}

TEST_F(Mouse, PanWithBothButtons) {
    TMainForm& m = M();
    m.zoom = 3;   // 600 x 450 in about 280 x 240 shown pixels
    m.FormPaint(nullptr);
    ASSERT_TRUE(m.HscrBar->Visible && m.VscrBar->Visible);
    const TShiftState both = TShiftState(ssLeft) << ssRight;
    t::MouseDown(MainForm, 100, 100, mbLeft);
    t::MouseMove(MainForm, 102, 98, both);   // under 3 pixels: nothing
    EXPECT_EQ(m.shX, 0);
    EXPECT_EQ(m.anchorX, 100);
    t::MouseMove(MainForm, 90, 95, both);   // left by 10: the view moves right; up by 5
    EXPECT_EQ(m.shX, 10);
    EXPECT_EQ(m.shY, 5);
    EXPECT_EQ(m.HscrBar->Position(), 10);
    t::MouseMove(MainForm, 100, 100, both);   // back: shY would be 0, shX 0
    EXPECT_EQ(m.shX, 0);
    EXPECT_EQ(m.shY, 0);
    t::MouseMove(MainForm, 120, 100, both);   // would make shX negative: kept
    EXPECT_EQ(m.shX, 0);
    // Near the right end: a step that would pass sizeX * zoom - windX - 1 is refused.
    const int last = 200 * 3 - m.windX - 1;
    m.shX = last - 4;
    t::MouseMove(MainForm, 116, 100, both);
    EXPECT_EQ(m.shX, last);
    t::MouseMove(MainForm, 112, 100, both);
    EXPECT_EQ(m.shX, last);
    t::MouseUp(MainForm, 112, 100, mbLeft);
}

TEST_F(Mouse, OverlayGrabOrderAndDragLimits) {
    TMainForm& m = M();
    m.ShowScaleBar->Checked = true;
    m.ShowPal->Checked = true;
    m.scaleBarX = m.scaleBarY = 20;
    m.paletteX = m.paletteY = 20;
    m.FormPaint(nullptr);
    ASSERT_EQ(m.scaleBarLen, 50);   // 5 µm of 100 nm pixels
    t::MouseMove(MainForm, 25, 25);
    EXPECT_TRUE(m.overScaleBar);
    EXPECT_FALSE(m.overPalette);   // the strip placed at the bar's place shows clear of it
    EXPECT_NE(std::pair(m.paletteShownX, m.paletteShownY), std::pair(20, 20));
    EXPECT_EQ(m.Cursor(), crHandPoint);
    t::MouseDown(MainForm, 25, 25, mbLeft);
    EXPECT_TRUE(m.scBarMove);
    EXPECT_FALSE(m.palMove);
    EXPECT_FALSE(m.drawing);
    EXPECT_EQ(m.refX, 5);
    t::MouseMove(MainForm, 45, 35, kLeft);
    EXPECT_EQ(m.scaleBarX, 40);
    EXPECT_EQ(m.scaleBarY, 30);
    // The bar stays wholly inside the picture: its right end within the width, 30 pixels within the height.
    const int bw = m.Bmp->Width, bh = m.Bmp->Height;
    t::MouseMove(MainForm, bw - 50 + 5, 35, kLeft);
    EXPECT_EQ(m.scaleBarX, 40);
    t::MouseMove(MainForm, bw - 50 + 4, bh - 30 + 4, kLeft);
    EXPECT_EQ(m.scaleBarX, bw - 50 - 1);
    EXPECT_EQ(m.scaleBarY, bh - 30 - 1);
    t::MouseMove(MainForm, 5, 40, kLeft);   // X must exceed refX
    EXPECT_EQ(m.scaleBarX, bw - 50 - 1);
    t::MouseUp(MainForm, 5, 40, mbLeft);
    EXPECT_FALSE(m.scBarMove);
    // Outside every box: the default cursor.
    t::MouseMove(MainForm, 100, 100);
    EXPECT_FALSE(m.overScaleBar || m.overPalette);
    EXPECT_EQ(m.Cursor(), crDefault);
}

TEST_F(Mouse, LogoIsGrabbedWhereItIsPainted) {
    TMainForm& m = M();
    m.ShowLogo->Checked = true;
    m.zoom = 2;
    m.shX = 30;
    m.logoX = 10;
    m.logoY = 10;
    m.LogoBmp->SetSize(40, 20);
    m.logoMask.assign(40 * 20, 1);
    m.FormPaint(nullptr);
    t::MouseMove(MainForm, 11, 11);
    EXPECT_TRUE(m.overLogo);
    t::MouseDown(MainForm, 11, 11, mbLeft);
    EXPECT_TRUE(m.moveLogo);
    t::MouseMove(MainForm, 21, 31, kLeft);
    EXPECT_EQ(m.logoX, 20);
    EXPECT_EQ(m.logoY, 30);
    t::MouseUp(MainForm, 21, 31, mbLeft);
}

TEST_F(Mouse, OutlineLandsOnTheShownPixelAndWrapsToSlotZero) {
    TMainForm& m = M();
    m.ShowOutline->Checked = true;
    m.zoom = 3;
    m.shX = 7;
    m.shY = 4;
    m.FormPaint(nullptr);
    ASSERT_EQ(m.shX, 7);
    for (TPoint& p : m.outline) p = TPoint(-1, -1);
    Drag({{40, 20}, {50, 31}}, mbMiddle, kMiddle);
    EXPECT_EQ(m.outline[0], TPoint((50 + 7) / 3, (31 + 4) / 3));
    EXPECT_EQ(m.outline[1].x, -1);
    EXPECT_EQ(t::BackingPixel(MainForm, 50, 31), clRed);
    // The painting's mark of that point covers the screen pixel that was clicked.
    t::MouseUp(MainForm, 50, 31, mbMiddle);
    EXPECT_EQ(t::BackingPixel(MainForm, 50, 31), clWhite);

    for (TPoint& p : m.outline) p = TPoint(1, 1);
    Drag({{40, 20}, {61, 61}}, mbMiddle, kMiddle);
    EXPECT_EQ(m.outline[0], TPoint((61 + 7) / 3, (61 + 4) / 3));
    EXPECT_EQ(m.outline[kOutlinePoints - 1], TPoint(1, 1));
    t::MouseUp(MainForm, 61, 61, mbMiddle);
}

TEST_F(Mouse, ManualTrackingClicks) {
    TMainForm& m = M();
    std::vector<float> xs(m.maxFrNum, -1.0f), ys(m.maxFrNum, -1.0f);
    OBJ o;
    o.x = xs.data();
    o.y = ys.data();
    TrackForm->obj.assign(1, o);
    TrackForm->frNumLim = m.maxFrNum;
    TrackForm->curObj = 0;
    TrackForm->lastFrame = 0;
    m.tracking = true;
    m.zoom = 2;
    m.shX = 10;
    m.FormPaint(nullptr);
    m.frNum = 1;
    m.ReadFrame();
    t::MouseDown(MainForm, 31, 9, mbLeft);
    EXPECT_EQ(xs[1], 20 * 100.0f);   // image column 20 of 100 nm pixels
    EXPECT_EQ(ys[1], 4 * 100.0f);
    EXPECT_EQ(TrackForm->lastFrame, 1);
    EXPECT_TRUE(TrackForm->newData);
    EXPECT_EQ(m.frNum, 2);
    EXPECT_FALSE(m.drawing);
    t::MouseUp(MainForm, 31, 9, mbLeft);
    t::MouseMove(MainForm, 40, 40);
    EXPECT_EQ(m.Cursor(), crCross);
    // A right click removes the previous frame's point and steps back.
    t::MouseDown(MainForm, 31, 9, mbRight);
    EXPECT_EQ(xs[1], -1.0f);
    EXPECT_EQ(m.frNum, 1);
    t::MouseUp(MainForm, 31, 9, mbRight);
    // At frame 0 it removes nothing and starts a profile line.
    m.FirstFrameClick(nullptr);
    ASSERT_EQ(m.frNum, 0);
    xs[0] = 5;
    t::MouseDown(MainForm, 31, 9, mbRight);
    EXPECT_EQ(xs[0], 5.0f);
    EXPECT_TRUE(m.drawing);
    EXPECT_EQ(m.profLen, 0);
    t::MouseUp(MainForm, 31, 9, mbRight);
    TrackForm->obj.clear();
}

TEST_F(Mouse, WheelOpensTheLutWindowAndAPressStopsTheBlinking) {
    t::Wheel(MainForm, 120, 10, 10);
    EXPECT_TRUE(LUTform->Visible);
    M().CrossTimer->Enabled = true;
    t::Click(MainForm, 10, 10, mbLeft);
    EXPECT_FALSE(M().CrossTimer->Enabled);
}

// ---- kymograph ----

class Kymograph : public Mouse {
protected:
    void SetUp() override {}
    WORD Pixel(int frame, int x, int y, int w) { return pxtest::PixelOf(frame, y * w + x, 16); }
};

TEST_F(Kymograph, NeedsAProfile) {
    Open();
    Host().ExpectMessage("Draw Profile first");
    M().BuildProfileKymographClick(nullptr);
}

TEST_F(Kymograph, OnePixelLineGivesOneRowPerFrame) {
    Open(10, 32, 24, "kymo1.pxv");
    TMainForm& m = M();
    Drag({{2, 5}, {12, 5}}, mbRight, kRight);
    t::MouseUp(MainForm, 12, 5, mbRight);
    ASSERT_EQ(m.profLen, 10);
    m.BuildProfileKymographClick(nullptr);
    EXPECT_FALSE(m.saveKymograph);
    ASSERT_EQ(m.sizeX, 10);
    ASSERT_EQ(m.sizeY, 10);
    for (int f = 0; f < 10; ++f)
        for (int i = 0; i < 10; ++i) ASSERT_EQ(m.greenOutBuf[f * 10 + i], Pixel(f, 2 + i, 5, 32)) << f << "," << i;
    // The next frame step shows the record again.
    m.FirstFrameClick(nullptr);
    EXPECT_EQ(m.sizeX, 32);
}

TEST_F(Kymograph, WideLineGivesItsBandRowsInFrameOrder) {
    Open(4, 32, 24, "kymo3.pxv");
    TMainForm& m = M();
    m.profWidth = 3;
    Drag({{10, 10}, {16, 10}}, mbRight, kRight);
    t::MouseUp(MainForm, 16, 10, mbRight);
    ASSERT_EQ(m.profLen, 6);
    m.BuildProfileKymographClick(nullptr);
    ASSERT_EQ(m.sizeX, 6);
    ASSERT_EQ(m.sizeY, 12);
    for (int f = 0; f < 4; ++f)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 6; ++i)
                ASSERT_EQ(m.greenOutBuf[(f * 3 + j) * 6 + i], Pixel(f, 9 + i, 8 + j, 32)) << f << "," << j << "," << i;
}

TEST_F(Kymograph, TooLongRecordKeepsTheFramesThatFit) {
    // 1,000 points x 50 rows x 101 frames is above 5,000,000 pixels: the first 100 frames.
    Open(101, 1002, 4, "kymo_long.pxv");
    TMainForm& m = M();
    m.profWidth = 50;
    m.line = TRect(0, 2, 1000, 2);
    m.profLen = 1000;
    m.FormPaint(nullptr);
    ASSERT_EQ(m.profLen, 1000);
    Host().ExpectMessage("Record is too long to build a kymograph - only first part will be used");
    m.BuildProfileKymographClick(nullptr);
    EXPECT_EQ(m.kymoLength, 100);
    EXPECT_EQ(m.sizeY, 5000);
    // Band row 26 of frame 99 runs along the line's row, one column left of it.
    EXPECT_EQ(m.greenOutBuf[(99 * 50 + 26) * 1000 + 7], Pixel(99, 7 - 1, 2, 1002));
    EXPECT_EQ(m.greenOutBuf[(99 * 50 + 0) * 1000 + 7], 0);   // rows above the frame
}

}   // namespace
