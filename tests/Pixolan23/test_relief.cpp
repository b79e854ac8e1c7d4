// The 3-D relief: picture size and its limits, region clipping, back-to-front order, and the window's
// rendering of relief and blocks, settings boxes and picture sequence, with a recording canvas.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DDDout.h"
#include "Graphics.h"
#include "PixolanTestSupport.h"
#include "display/Relief.h"
#include "display/ReliefRaster.h"

using pxtest::Program;

namespace {

TEST(Relief, PictureSizeAndLimits) {
    struct Case {
        int szX, szY, zoom;
        float ang;
        int vShift;
        bool tir;
        long long w, h;
        bool fits;
    };
    const Case cases[] = {
        {10, 5, 1, 0.5f, 50, false, 30, 65, true},
        {10, 5, 2, 0.5f, 50, false, 60, 80, true},
        {10, 5, 1, 0.5f, 50, true, 90, 80, true},       // 3 W wide, H + vShift + W/2 high
        {2, 2, 1, 0.5f, -200, false, 8, -196, false},   // offset -200 on a 3 x 3 region
        {10, 5, 1, 0.0f, 0, false, 30, 0, false},       // tilt 0
        {512, 512, 1, 100.0f, 50, false, 2048, 204850, false},
        {512, 512, 16, 0.5f, 50, true, 98304, 32818, false},
    };
    for (const auto& c : cases) {
        const auto p = pxrelief::PictureOf({0, 0, c.szX, c.szY}, c.zoom, c.ang, c.vShift, c.tir);
        EXPECT_EQ(p.width, c.w) << c.szX << " " << c.zoom;
        EXPECT_EQ(p.height, c.h) << c.szX << " " << c.zoom;
        EXPECT_EQ(p.Fits(), c.fits) << c.szX << " " << c.zoom;
    }
}

TEST(Relief, RegionIsClippedAndVisitedFrontToBack) {
    const auto r = pxrelief::RegionOf(20, 10, true, TRect(15, 5, 40, 30));
    EXPECT_EQ(r.bX, 15);
    EXPECT_EQ(r.szX, 4);
    EXPECT_EQ(r.szY, 4);
    EXPECT_EQ(pxrelief::RegionOf(20, 10, true, TRect(3, 3, 4, 8)).szX, 0);   // 1 pixel wide
    std::vector<std::pair<int, int>> seen;
    pxrelief::FrontToBackOrder(3, 2, [&](int x, int y) { seen.push_back({x, y}); });
    const std::vector<std::pair<int, int>> want{{2, 1}, {1, 1}, {2, 0}, {0, 1}, {1, 0}, {0, 0}};
    EXPECT_EQ(seen, want);
}

// The relief's own drawing of quadrilaterals gives the canvas's pixels: small and tall ones (the
// canvas's general path beyond 256 pixels), degenerate, crossing, partly or wholly outside; drawn
// front to back it gives the picture of the canvas drawing them back to front.
TEST(Relief, QuadrilateralsDrawnStraightIntoTheRowsAreTheCanvasPolygons) {
    std::uint32_t seed = 12345;
    auto rnd = [&](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + int((seed >> 8) % std::uint32_t(hi - lo + 1));
    };
    const int W = 120, H = 700;
    for (int round = 0; round < 100; ++round) {
        TBitmap canvas(W, H, pf24bit), own(W, H, pf24bit);
        for (TBitmap* b : {&canvas, &own}) {
            b->Canvas->Brush->Color = 0x102030;
            b->Canvas->FillRect(TRect(0, 0, W, H));
        }
        std::vector<std::array<TPoint, 4>> quads;
        std::vector<std::pair<TColor, TColor>> colours;
        const int n = rnd(1, 12);
        for (int k = 0; k < n; ++k) {
            std::array<TPoint, 4> q;
            const int kind = rnd(0, 3), cx = rnd(-20, W + 20), cy = rnd(-50, H + 50);
            if (kind == 0) {   // a block's side face, up to 600 pixels high
                const int z = rnd(1, 6), h = rnd(0, 600), za = rnd(0, 4);
                q = {TPoint(cx - z, cy + za - h), TPoint(cx - z, cy + za), TPoint(cx, cy + 2 * za),
                     TPoint(cx, cy + 2 * za - h)};
            } else {   // any four points, near each other or far apart
                const int spread = kind == 1 ? 6 : kind == 2 ? 40 : 400;
                for (TPoint& p : q) p = TPoint(cx + rnd(-spread, spread), cy + rnd(-spread, spread));
            }
            quads.push_back(q);
            colours.push_back({TColor(rnd(0, 0xFFFFFF)), TColor(rnd(0, 0xFFFFFF))});
            TCanvas& c = *canvas.Canvas;
            c.Pen->Color = colours.back().second;
            c.Pen->Width = 1;
            c.Brush->Color = colours.back().first;
            c.Polygon(q.data(), 4);
        }
        pxrelief::FrontToBack f(static_cast<std::uint8_t*>(own.ScanLine(0)), own.Stride(), W, H);
        for (int k = n - 1; k >= 0; --k) f.Quad(quads[k], colours[k].first, colours[k].second);
        int differ = 0;
        for (int y = 0; y < H; ++y) differ += std::memcmp(canvas.ScanLine(y), own.ScanLine(y), std::size_t(W) * 3) != 0;
        EXPECT_EQ(differ, 0) << "round " << round;
    }
}

class ReliefWindow : public Program {
protected:
    std::vector<String> log;
    void SetUp() override { Begin(0); }
    void Begin(int variant) {
        Start({}, variant);
        pxtest::SetCurrentFrame(6, 5, 0, 3);
        TMainForm& m = *MainForm;
        for (int i = 0; i < 66000; ++i) m.lut[i] = i;
        for (int i = 0; i < 30; ++i) m.greenOutBuf[i] = WORD(i < 18 ? 2 : 50);   // rows 0-2 low, 3-4 high
        px::test::SetRecorder(D().Bmp->Canvas, &log, false);
    }
    void TearDown() override {
        if (DDDform) px::test::SetRecorder(DDDform->Bmp->Canvas, nullptr);
        Program::TearDown();
    }
    TDDDform& D() { return *DDDform; }
    int Polygons() { return D().quadsDrawn; }   // of the surfaces, in the last picture
};

TEST_F(ReliefWindow, ReliefLeavesOutDimPixelsAndBlocksDrawEvery) {
    ASSERT_TRUE(D().PolygonPaint());
    EXPECT_TRUE(D().painted);
    // 6 x 5 frame: 30 pixels; rows 0 and 1 average 5 or less (row 2's lower corners are bright).
    EXPECT_EQ(Polygons(), 30 - 12);
    log.clear();
    D().ShowBlocksClick(nullptr);
    EXPECT_TRUE(D().ShowAsBlocks->Checked);
    EXPECT_EQ(Polygons(), 3 * 30);
    log.clear();
    MainForm->dr_rect = true;
    MainForm->area = TRect(1, 1, 4, 4);
    D().UpdateClick(nullptr);
    EXPECT_EQ(Polygons(), 3 * 4);   // a 3 x 3 region renders 2 x 2
}

TEST_F(ReliefWindow, MainMenuMarksFollowThePopupFromTheStart) {
    auto marks = [](TMenuItem* menu) {
        std::vector<std::pair<String, bool>> out;
        for (const auto& it : px::test::DrawnMenu(menu))
            if (it.mark == px::test::DrawnMenuItem::RadioMark) out.push_back({it.text, it.checked});
        return out;
    };
    using Marks = std::vector<std::pair<String, bool>>;
    EXPECT_EQ(marks(D().SettingsM), (Marks{{" Black Background", true}, {"White Background", false}}));
    EXPECT_TRUE(D().BlackBkgr->Checked);
    ASSERT_TRUE(px::test::ClickMenu(D().WhiteBkgr));
    EXPECT_EQ(marks(D().SettingsM), (Marks{{" Black Background", false}, {"White Background", true}}));
    ASSERT_TRUE(px::test::ClickMenu(D().ShowAsBlocks));
    EXPECT_TRUE(D().ShowBlocks->Checked);
}

TEST_F(ReliefWindow, QuadrilateralsAboveThePictureAreLeftOut) {
    for (int i = 0; i < 30; ++i) MainForm->greenOutBuf[i] = 50;   // every pixel drawn, 25 high
    D().ShowBlocksClick(nullptr);
    D().ang = 50;        // rows 100 pixels apart
    D().vShift = -200;   // the back corner 200 pixels above the top
    log.clear();
    ASSERT_TRUE(D().PolygonPaint());
    // yy = 100 (x + y) - 200: the top face of the block at (0, 0) ends at yy + 200 - 25 = -25, wholly
    // above the picture; its side faces reach row 0 and are drawn.
    EXPECT_EQ(Polygons(), 3 * 30 - 1);
}

TEST_F(ReliefWindow, ScaleBarLabelsOnlyForOneFiveAndTenMicrometres) {
    MainForm->ShowScaleBar->Checked = true;
    MainForm->ShowPal->Checked = false;
    MainForm->ShowTime->Checked = false;
    const struct {
        double size;
        const char* label;
    } cases[] = {{1, "1X1 um"}, {5, "5X5 um"}, {10, "10X10 um"}, {2, ""}};
    for (const auto& c : cases) {
        MainForm->scaleBarSize = c.size;
        log.clear();
        ASSERT_TRUE(D().PolygonPaint());
        std::string texts;
        for (const auto& l : log)
            if (l.rfind("TextOut", 0) == 0) texts += l;
        if (*c.label) EXPECT_NE(texts.find(c.label), std::string::npos) << c.size;
        else EXPECT_EQ(texts, "") << c.size;
    }
}

TEST_F(ReliefWindow, RefusedPictureKeepsThePreviousOne) {
    ASSERT_TRUE(D().PolygonPaint());
    const int w = D().Bmp->Width;
    MainForm->dr_rect = true;
    MainForm->area = TRect(0, 0, 3, 3);
    D().vShift = -200;
    Host().ExpectMessage("too large");
    EXPECT_FALSE(D().PolygonPaint());
    EXPECT_EQ(D().Bmp->Width, w);
}

TEST_F(ReliefWindow, SettingsBoxes) {
    struct Case {
        void (TDDDform::*cmd)(TObject*);
        const char* answer;
        const char* message;   // empty: accepted
        float zScale, ang;
        int vShift;
    };
    const Case cases[] = {
        {&TDDDform::ZscaleClick, "abc", "", 0.01f, 0.5f, 50},
        {&TDDDform::ZscaleClick, "1001", " Z scale Out of Range", 0.5f, 0.5f, 50},
        {&TDDDform::ImageTiltClick, "x", "", 0.5f, 1.0f, 50},
        {&TDDDform::ImageTiltClick, "5000", "", 0.5f, 50.0f, 50},
        {&TDDDform::ImageTiltClick, "-1", " Wrong Tilt", 0.5f, 1.0f, 50},
        {&TDDDform::VertShiftClick, "?", "", 0.5f, 0.5f, 100},
        {&TDDDform::VertShiftClick, "1001", "Image Shift Out of Order", 0.5f, 0.5f, 100},
        {&TDDDform::VertShiftClick, "-200", "", 0.5f, 0.5f, -200},
    };
    for (const auto& c : cases) {
        D().zScale = 0.5f;
        D().ang = 0.5f;
        D().vShift = 50;
        Host().AutoAnswerMessages = true;
        Host().ExpectInput(c.answer);
        (D().*c.cmd)(nullptr);
        EXPECT_FLOAT_EQ(D().zScale, c.zScale) << c.answer;
        EXPECT_FLOAT_EQ(D().ang, c.ang) << c.answer;
        EXPECT_EQ(D().vShift, c.vShift) << c.answer;
        if (*c.message) {
            ASSERT_FALSE(Messages().empty());
            EXPECT_EQ(Messages().back(), c.message);
        }
    }
}

TEST_F(ReliefWindow, PictureSavedAsBmp) {
    px::test::SetRecorder(D().Bmp->Canvas, nullptr);   // drawn for real
    ASSERT_TRUE(D().PolygonPaint());
    const std::string path = pxtest::TmpPath("relief.bmp");
    Host().ExpectSave(path);
    D().SaveClick(nullptr);
    EXPECT_EQ(Host().Log().back().title, "Save Image as '*.bmp' file");
    TBitmap back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Width, D().Bmp->Width);
    EXPECT_EQ(back.Height, D().Bmp->Height);
    EXPECT_EQ(TColor(back.Canvas->Pixels[0][0]), clBlack);
}

TEST_F(ReliefWindow, PictureSequenceNamesEveryFrame) {
    const std::string base = pxtest::TmpPath("seq");
    Host().ExpectMessage("Are you ready").ExpectSave(base + ".bmp");
    D().SaveAsBmpSeqClick(nullptr);
    EXPECT_EQ(MainForm->frNum, 3);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(pxtest::ReadBytes(base + std::to_string(i) + ".bmp").empty()) << i;
    EXPECT_FALSE(MainForm->playing);
}

TEST_F(ReliefWindow, WindowScrollsAsFarAsItsLabelAndDrawsThePictureScrolled) {
    px::test::SetRecorder(D().Bmp->Canvas, nullptr);   // drawn for real
    D().vShift = 1000;                                 // a picture taller than the window: 22 x 1011
    D().Show();
    px::test::ProcessMessages();
    ASSERT_TRUE(D().painted);
    // The label just below the client area (top 377) sets the range; the picture's size does not.
    EXPECT_EQ(D().VertScrollBar->Range(), 377 + D().Label1->Height);
    EXPECT_FALSE(D().HorzScrollBar->IsScrollBarVisible());
    D().Bmp->Canvas->Pixels[3][345] = clRed;
    D().VertScrollBar->Position = 1000;
    const int pos = D().VertScrollBar->Position;
    EXPECT_EQ(pos, D().VertScrollBar->Range() - D().ClientHeight);
    px::test::ProcessMessages();
    EXPECT_EQ(px::test::BackingPixel(DDDform, 3, 345 - pos), clRed);   // drawn at minus the position
    EXPECT_TRUE(D().painted);                                          // scrolling only copies the picture

    // The middle click places the scale bar in picture coordinates.
    MainForm->ShowScaleBar->Checked = true;
    px::test::MouseDown(DDDform, 10, 20, mbMiddle);
    EXPECT_EQ(D().scBarX, 10);
    EXPECT_EQ(D().scBarY, 20 + pos);
}

// Every view of the window on a 24 x 20 frame at zoom 2 with faces up to 350 pixels high (beyond the
// small-polygon size) and some lifted above the picture: the pictures are pinned by their hashes, so
// a faster way of drawing keeps every pixel.
TEST_F(ReliefWindow, EveryViewKeepsItsPicture) {
    px::test::SetRecorder(D().Bmp->Canvas, nullptr);   // drawn for real
    TMainForm& m = *MainForm;
    pxtest::SetCurrentFrame(24, 20, 0, 1);
    m.zoom = 2;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) {
            m.greenOutBuf[y * 24 + x] = WORD((x * 37 + y * 53) % 700);
            m.redOutBuf[y * 24 + x] = WORD((x * 11 + y * 29) % 300);
        }
    m.redXsz = 24;
    m.redYsz = 20;
    m.ShowScaleBar->Checked = false;
    m.ShowTime->Checked = false;
    struct Case {
        const char* name;
        bool blocks, grid, tir, glass, white, red, region, scale;
        std::uint64_t hash;
        int zoom = 2, vShift = 50;
        float ang = 0.5f;
    };
    const Case cases[] = {
        {"relief", false, false, false, false, false, false, false, false, 5467117100186312170ull},
        {"relief grid", false, true, false, false, false, false, false, false, 1352622200434310842ull},
        {"relief red", false, false, false, false, false, true, false, false, 10334407080572822184ull},
        {"relief grid red white", false, true, false, false, true, true, false, false, 16271447053897657430ull},
        {"relief region scale", false, false, false, false, false, false, true, true, 9875696974903431613ull},
        {"blocks", true, false, false, false, false, false, false, false, 10869585446521307274ull},
        {"blocks red", true, false, false, false, false, true, false, false, 8972526653574713344ull},
        {"blocks white scale", true, false, false, false, true, false, false, true, 7512948337519303664ull},
        {"tir", false, false, true, false, false, false, false, false, 17014000133811632766ull},
        {"tir glass", false, false, true, true, false, false, false, false, 13771256371974569184ull},
        {"tir glass blocks white", true, false, true, true, true, false, false, false, 4885316703945149786ull},
        {"tir grid red", false, true, true, false, false, true, false, false, 13941258244306325874ull},
        {"tir glass region", false, false, true, true, false, false, true, false, 11313461346080558232ull},
        // beam, spot and slide partly above the picture; steeper and larger
        {"tir glass above the top", false, false, true, true, false, false, false, false, 1560526427817052681ull, 2,
         -150},
        {"tir glass blocks red steep", true, false, true, true, false, true, false, false, 16462411620008105082ull, 3,
         10, 1.5f},
        {"relief grid red steep", false, true, false, false, false, true, false, false, 857161544737617553ull, 1, 0,
         3.0f},
    };
    for (const Case& c : cases) {
        D().ShowBlocks->Checked = c.blocks;
        D().Grid->Checked = c.grid;
        D().ShowSpot->Checked = c.tir;
        D().ShowGlass->Checked = c.glass;
        (c.white ? D().WhiteBkgr : D().BlackBkgr)->Checked = true;
        m.showRED = c.red;
        m.dr_rect = c.region;
        m.area = TRect(3, 2, 20, 17);
        m.ShowScaleBar->Checked = c.scale;
        m.ShowPal->Checked = c.scale;
        m.scaleBarSize = 1;
        m.zoom = c.zoom;
        D().vShift = c.vShift;
        D().ang = c.ang;
        ASSERT_TRUE(D().PolygonPaint()) << c.name;
        const TBitmap& b = *D().Bmp;
        std::uint64_t h = 1469598103934665603ull;
        auto mix = [&](std::uint64_t v) {
            h ^= v;
            h *= 1099511628211ull;
        };
        mix(std::uint64_t(b.Width));
        mix(std::uint64_t(b.Height));
        for (int y = 0; y < b.Height; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(const_cast<TBitmap&>(b).ScanLine(y));
            for (int i = 0; i < b.Width * 3; ++i) mix(row[i]);
        }
        EXPECT_EQ(h, c.hash) << c.name;
    }
}

class ReliefWindowL : public ReliefWindow {
protected:
    void SetUp() override { Begin(1); }
};

TEST_F(ReliefWindowL, LabelAtThePicturesCornerScrollsOverTheWholePicture) {
    pxtest::SetCurrentFrame(200, 150, 100, 1);   // W = 700, H = 350: a 700 x 400 picture
    D().Show();
    px::test::ProcessMessages();
    ASSERT_EQ(D().Bmp->Width, 700);
    EXPECT_EQ(D().Label1->Left, 698);
    EXPECT_EQ(D().HorzScrollBar->Range(), 698 + D().Label1->Width);
    EXPECT_TRUE(D().HorzScrollBar->IsScrollBarVisible());
    D().HorzScrollBar->Position = 1000;
    const int pos = D().HorzScrollBar->Position;
    EXPECT_GT(pos, 0);
    D().UpdateClick(nullptr);   // a render while scrolled keeps the label at the picture's corner
    EXPECT_EQ(D().Label1->Left, 698 - pos);
    EXPECT_EQ(D().HorzScrollBar->Position, pos);
    EXPECT_EQ(D().HorzScrollBar->Range(), 698 + D().Label1->Width);
}

}   // namespace
