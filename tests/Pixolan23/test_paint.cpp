// Painting: view layout and scroll bars, the pixel mapping through LUT and palette under zoom and
// pan, the red channel, the texts of the time label and scale bar, the outline, the dynamics boxes,
// the logo, and paints without a valid frame.
#include <map>
#include <vector>

#include "DisplayMaps.h"
#include "PixolanTestSupport.h"
#include "display/TextPlacement.h"

using pxtest::Program;

namespace {

TEST(Paint, LayoutOfTheShownAreaAndScrollBars) {
    // 512 x 512 at zoom 2 in an 800-wide client: the horizontal bar shows the 780 visible pixels.
    pxdisp::ViewLayout v = pxdisp::LayoutView(512, 512, 2, 800, 1400, 44);
    EXPECT_EQ(v.windX, 780);
    EXPECT_TRUE(v.hVisible);
    EXPECT_EQ(v.hMax, 1024);
    EXPECT_EQ(v.hPage, 780);
    EXPECT_EQ(v.hWidth, 780);
    EXPECT_EQ(v.hTop, 1024);
    EXPECT_FALSE(v.vVisible);
    EXPECT_EQ(v.windY, 1024);
    // Too high as well: the vertical bar takes the height left above the bars.
    v = pxdisp::LayoutView(512, 512, 2, 800, 600, 44);
    EXPECT_TRUE(v.vVisible);
    EXPECT_EQ(v.windY, 536);
    EXPECT_EQ(v.vMax, 1024);
    EXPECT_EQ(v.vPage, 536);
    EXPECT_EQ(v.vLeft, 780);   // 1024 + 20 is beyond the client
    EXPECT_EQ(v.hTop, 536);
    // A frame that fits needs no bars.
    v = pxdisp::LayoutView(100, 50, 3, 800, 600, 44);
    EXPECT_EQ(v.windX, 300);
    EXPECT_EQ(v.windY, 150);
    EXPECT_FALSE(v.hVisible || v.vVisible);
    // A client smaller than its bars still shows one pixel.
    v = pxdisp::LayoutView(100, 50, 1, 10, 30, 44);
    EXPECT_EQ(v.windX, 1);
    EXPECT_EQ(v.windY, 1);
    EXPECT_EQ(v.vPage, 10);
}

TEST(Paint, PanStaysInsideTheFrame) {
    struct Case {
        int shift, frame, zoom, shown, expect;
    };
    const Case cases[] = {
        {0, 512, 2, 780, 0},  {244, 512, 2, 780, 244}, {245, 512, 2, 780, 244},   // Max - PageSize + 1
        {-5, 512, 2, 780, 0}, {30, 100, 1, 100, 0},    {30, 100, 3, 100, 30},
    };
    for (const Case& c : cases) EXPECT_EQ(pxdisp::ClampPan(c.shift, c.frame, c.zoom, c.shown), c.expect) << c.shift;
}

// Screen pixel (j, i) shows frame pixel ((j + shX) / zoom, (i + shY) / zoom) through lut and pal.
TEST(Paint, PixelMappingUnderZoomAndPan) {
    const int sx = 5, sy = 4;
    std::vector<WORD> frame(sx * sy);
    for (int i = 0; i < sx * sy; ++i) frame[i] = static_cast<WORD>(i);
    std::vector<int> lut(kPalEntries), pal(kPalEntries);
    for (int i = 0; i < kPalEntries; ++i) {
        lut[i] = 2 * i;
        pal[i] = 1000 + i;
    }
    const int limit = 30;   // lut values above it take the limit's colour
    for (int zoom : {1, 2, 3}) {
        const int shX = zoom == 1 ? 1 : 2, shY = zoom - 1;
        const int w = sx * zoom - shX, h = sy * zoom - shY;
        std::vector<std::uint32_t> out(static_cast<std::size_t>(w * h), 7u);
        pxdisp::MapFrame(frame.data(), sx, zoom, shX, shY, lut.data(), pal.data(), limit,
                         reinterpret_cast<std::uint8_t*>(out.data()), w * 4, w, h, false);
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j) {
                const int v = frame[((i + shY) / zoom) * sx + (j + shX) / zoom];
                ASSERT_EQ(out[i * w + j], static_cast<std::uint32_t>(1000 + std::min(2 * v, limit)))
                    << "zoom " << zoom << " at " << j << "," << i;
            }
        // The red channel adds its colour to every pixel.
        pxdisp::MapFrame(frame.data(), sx, zoom, shX, shY, lut.data(), pal.data(), limit,
                         reinterpret_cast<std::uint8_t*>(out.data()), w * 4, w, h, true);
        const int v0 = frame[(shY / zoom) * sx + shX / zoom];
        EXPECT_EQ(out[0], static_cast<std::uint32_t>(2 * (1000 + std::min(2 * v0, limit))));
    }
}

TEST(Paint, TimeLabelAndScaleBarTexts) {
    struct Case {
        int ms;
        const char* text;
    };
    const Case cases[] = {{1234, "1.234s"},     {12346, "12.35s"},      {123456, "123.5s"}, {0, "0s"},
                          {2'000'000, "2000s"}, {12'000'000, "200min"}, {10000, "10s"},     {40, "0.04s"}};
    for (const Case& c : cases) EXPECT_EQ(pxdisp::TimeLabelText(c.ms), c.text) << c.ms;

    pxdisp::ScaleLabel l = pxdisp::ScaleBarLabel(1500);
    EXPECT_EQ(l.value, 1);
    EXPECT_EQ(l.unit, "mm");
    l = pxdisp::ScaleBarLabel(5.7);
    EXPECT_EQ(l.value, 5);
    EXPECT_EQ(l.unit, "µm");
    EXPECT_EQ(pxdisp::ScaleBarLengthPx(2, 5.0, 100.0f), 100);
    EXPECT_EQ(pxdisp::ScaleBarLengthPx(1, 5.0, 0.0f), 0);
}

// A text that would overwrite another goes down below it; a path wider than its room shows its end.
TEST(Paint, TextsGoBelowWhatTheyWouldOverwriteAndPathsShowTheirEnd) {
    const std::vector<TRect> taken{TRect(0, 0, 25, 21), TRect(18, 15, 70, 46), TRect(200, 0, 260, 30)};
    EXPECT_EQ(pxdisp::BelowTaken(TRect(3, 3, 95, 22), taken), TRect(3, 46, 95, 65));      // under both
    EXPECT_EQ(pxdisp::BelowTaken(TRect(90, 0, 190, 19), taken), TRect(90, 0, 190, 19));   // clear: stays
    EXPECT_EQ(pxdisp::BelowTaken(TRect(26, 0, 40, 10), {}), TRect(26, 0, 40, 10));
    // Along the line when there is room, else below.
    EXPECT_EQ(pxdisp::PlaceText(TRect(3, 3, 95, 22), taken, 512), TRect(74, 3, 166, 22));
    EXPECT_EQ(pxdisp::PlaceText(TRect(3, 3, 95, 22), taken, 128), TRect(3, 46, 95, 65));
    EXPECT_EQ(pxdisp::PlaceText(TRect(90, 0, 190, 19), taken, 128), TRect(90, 0, 190, 19));
    auto w = [](const String& t) { return int(t.size()) * 7; };   // 7 pixels a byte ("…" is 3 bytes)
    EXPECT_EQ(pxdisp::PathEnd("/tmp/a.pxv", 70, w), "/tmp/a.pxv");
    EXPECT_EQ(pxdisp::PathEnd("/data/cells/cell128b.pxv", 122, w), "…/cell128b.pxv");
    EXPECT_EQ(pxdisp::PathEnd("/data/cells/cell128b.pxv", 160, w), "…/cells/cell128b.pxv");
    EXPECT_EQ(pxdisp::PathEnd("/data/cells/cell128b.pxv", 60, w), "…b.pxv");
    EXPECT_EQ(pxdisp::PathEnd("/data/x.pxv", 10, w), "");
}

class PaintWindow : public Program {
protected:
    void SetUp() override { Start(); }
    TMainForm& M() { return *MainForm; }
    std::uint32_t BmpPixel(int x, int y) { return static_cast<const std::uint32_t*>(M().Bmp->ScanLine(y))[x]; }
};

TEST_F(PaintWindow, ZoomedFrameInANarrowWindowGetsItsScrollBar) {
    OpenNamed(pxtest::WriteRecord("paint_zoom.pxv", 1, 512, 512, 12));
    TMainForm& m = M();
    m.ClientWidth = 800;
    m.ClientHeight = 1400;
    m.zoom = 2;
    m.FormPaint(nullptr);
    EXPECT_EQ(m.windX, 780);
    EXPECT_TRUE(m.HscrBar->Visible);
    EXPECT_EQ(m.HscrBar->Max, 1024);
    EXPECT_EQ(m.HscrBar->PageSize, 780);
    EXPECT_EQ(m.Bmp->Width, 780);
    // The user's furthest position is one past the frame: painting keeps to the frame.
    px::test::UserScroll(m.HscrBar, m.HscrBar->MaxUserPosition());
    EXPECT_EQ(m.shX, 1024 - 780);
    const int v = m.greenOutBuf[(7 / 2) * 512 + (779 + 244) / 2];
    EXPECT_EQ(BmpPixel(779, 7), static_cast<std::uint32_t>(m.pal[std::min(m.lut[v], m.palSize - 2)]));
    // Back to zoom 1 with the bar hidden and its old position: the frame shows from its corner.
    m.zoom = 1;
    m.FormPaint(nullptr);
    EXPECT_FALSE(m.HscrBar->Visible);
    EXPECT_EQ(m.shX, 0);
    EXPECT_EQ(BmpPixel(0, 0), static_cast<std::uint32_t>(m.pal[m.lut[m.greenOutBuf[0]]]));
}

TEST_F(PaintWindow, PaletteLimitAndTheRedChannel) {
    OpenNamed(pxtest::WriteRecord("paint_red.pxv", 1, 8, 6, 10));
    TMainForm& m = M();
    m.greenOutBuf[0] = 5;
    m.lut[5] = m.palSize - 1;   // the top LUT entry paints with the entry below it
    m.greenOutBuf[1] = 6;
    m.lut[6] = 6;
    m.FormPaint(nullptr);
    EXPECT_EQ(BmpPixel(0, 0), static_cast<std::uint32_t>(m.pal[m.palSize - 2]));
    const std::uint32_t green1 = BmpPixel(1, 0);
    EXPECT_EQ(green1, static_cast<std::uint32_t>(m.pal[6]));
    // The window shows the bitmap (canvas colours are 0x00BBGGRR).
    const std::uint32_t top = static_cast<std::uint32_t>(m.pal[m.palSize - 2]);
    EXPECT_EQ(static_cast<std::uint32_t>(px::test::BackingPixel(MainForm, 0, 0)),
              ((top & 0xFF) << 16) | (top & 0xFF00) | ((top >> 16) & 0xFF));

    m.showRED = true;
    for (int i = 0; i < 48; ++i) m.redOutBuf[i] = 300;
    m.redLUT[300] = 1000;
    m.redXsz = 8;
    m.redYsz = 5;   // another size: green only
    m.FormPaint(nullptr);
    EXPECT_EQ(BmpPixel(1, 0), green1);
    m.redYsz = 6;
    m.FormPaint(nullptr);
    EXPECT_EQ(BmpPixel(1, 0), green1 + static_cast<std::uint32_t>(m.redPal[1000]));
    EXPECT_NE(m.redPal[1000], 0);
}

TEST_F(PaintWindow, NothingPaintedWithoutAValidFrame) {
    TMainForm& m = M();
    m.StBar->Panels->Items[0]->Text = "kept";
    m.FormPaint(nullptr);   // no record
    EXPECT_EQ(px::test::PanelText(m.StBar, 0), "kept");
    EXPECT_FALSE(m.drawed);
    m.fileLoaded = true;   // flag set but no frame yet
    m.FormPaint(nullptr);
    EXPECT_FALSE(m.drawed);
    EXPECT_EQ(px::test::PanelText(m.StBar, 0), "kept");
}

TEST_F(PaintWindow, OutlineEndsAtTheFirstNegativePoint) {
    OpenNamed(pxtest::WriteRecord("paint_outline.pxv", 1, 64, 64, 12));
    TMainForm& m = M();
    for (int i = 0; i < 9; ++i) m.outline[i] = TPoint(5 + 5 * i, 10);
    m.outline[9] = TPoint(-1, 0);
    m.outline[10] = TPoint(30, 30);
    m.ShowOutline->Checked = true;
    std::vector<String> log;
    px::test::SetRecorder(m.Bmp->Canvas, &log);
    m.FormPaint(nullptr);
    px::test::SetRecorder(m.Bmp->Canvas, nullptr);
    int rects = 0;
    for (const String& l : log) rects += l.rfind("Rectangle", 0) == 0;
    EXPECT_EQ(rects, 9);
    EXPECT_TRUE(m.drawed);
}

// Grid lines every scale-bar length and the two red centre lines; a grid finer than a pixel
// (or of no length) is left out instead of filling the picture.
TEST_F(PaintWindow, GridSpacingFollowsTheScaleBarLength) {
    OpenNamed(pxtest::WriteRecord("paint_grid.pxv", 1, 64, 64, 12));   // 100 nm pixels
    TMainForm& m = M();
    m.Grid->Checked = true;
    auto lines = [&] {
        std::vector<String> log;
        px::test::SetRecorder(m.Bmp->Canvas, &log);
        m.FormPaint(nullptr);
        px::test::SetRecorder(m.Bmp->Canvas, nullptr);
        int n = 0;
        for (const String& l : log) n += l.rfind("LineTo", 0) == 0;
        return n;
    };
    m.scaleBarSize = 1.0;   // 10 pixels: 6 vertical and 6 horizontal lines
    EXPECT_EQ(lines(), 14);
    m.scaleBarSize = 0.0;
    EXPECT_EQ(lines(), 2);
    m.scaleBarSize = -3.0;
    EXPECT_EQ(lines(), 2);
}

// The dynamics boxes are kept for every frame of the record, also beyond frame 5000, and skipped
// on frames smaller than the boxes.
TEST_F(PaintWindow, DynamicsBoxesFollowTheRecord) {
    OpenNamed(pxtest::WriteRecord("paint_dyn.pxv", 1, 200, 100, 12));
    TMainForm& m = M();
    m.ShowDynamics->Checked = true;
    for (int y = 36; y <= 40; ++y)
        for (int x = 31; x <= 35; ++x) m.greenOutBuf[y * 200 + x] = 50;
    m.maxFrNum = 6001;   // the current frame's header and processed frame are all painting reads
    m.frNum = 6000;
    m.FormPaint(nullptr);
    ASSERT_GE(m.spot1green.size(), 6001u);
    EXPECT_FLOAT_EQ(m.spot1green[6000], 50.0f);
    m.maxFrNum = 1;
    m.frNum = 0;

    OpenNamed(pxtest::WriteRecord("paint_dyn_small.pxv", 2, 40, 30, 12));
    m.FormPaint(nullptr);
    EXPECT_FLOAT_EQ(m.spot2green[0], 0.0f);
    EXPECT_TRUE(m.drawed);
}

TEST_F(PaintWindow, LogoIsClippedToTheBitmap) {
    OpenNamed(pxtest::WriteRecord("paint_logo.pxv", 1, 64, 48, 12));
    TMainForm& m = M();
    m.logoMask.assign(static_cast<std::size_t>(m.LogoBmp->Width * m.LogoBmp->Height), 1);
    m.logoX = 60;
    m.logoY = -290;
    m.ShowLogo->Checked = true;
    m.FormPaint(nullptr);
    EXPECT_EQ(BmpPixel(63, 9), 0xFFFFFFu);
    EXPECT_NE(BmpPixel(59, 9), 0xFFFFFFu);
    EXPECT_NE(BmpPixel(63, 10), 0xFFFFFFu);
}

// Time label, scale bar, Focus and file name on a 128-pixel picture: the time label stays where it is,
// the bar beside it, Focus and the file name go below them, the name shows its end within the picture;
// on a large picture with the time label away from the corner everything keeps the Part's places.
TEST_F(PaintWindow, TextsOnTheImageDoNotOverwriteEachOther) {
    TMainForm& m = M();
    for (TMenuItem* it : {m.ShowTime, m.ShowFocus, m.FileInfo, m.ShowScaleBar}) it->Checked = true;
    struct Shown {
        String text;
        TRect box;
    };
    auto texts = [&] {
        std::vector<String> log;
        px::test::SetRecorder(m.Bmp->Canvas, &log);
        m.FormPaint(nullptr);
        px::test::SetRecorder(m.Bmp->Canvas, nullptr);
        std::vector<Shown> out;
        TCanvas* c = m.Bmp->Canvas;
        for (const String& l : log) {
            if (l.rfind("TextOut ", 0) != 0) continue;
            int x = 0, y = 0;
            std::sscanf(l.c_str(), "TextOut %d,%d", &x, &y);
            const std::size_t q = l.find('"'), e = l.find('"', q + 1);
            const String t = l.substr(q + 1, e - q - 1);
            out.push_back({t, TRect(x, y, x + c->TextWidth(t), y + c->TextHeight(t))});
        }
        return out;
    };
    auto find = [](const std::vector<Shown>& v, const String& start) {
        for (const Shown& s : v)
            if (s.text.rfind(start, 0) == 0) return s;
        return Shown{};
    };
    OpenNamed(pxtest::WriteRecord("paint_texts_with_a_long_name.pxv", 1, 128, 128, 12));
    std::vector<Shown> v = texts();
    const Shown time = find(v, "0s"), focus = find(v, "Focus="), name = find(v, "…");
    ASSERT_FALSE(name.text.empty());
    EXPECT_TRUE(name.text.ends_with("name.pxv")) << name.text;   // the end of the file name
    EXPECT_LE(name.box.Right, 128);
    EXPECT_EQ(time.box.Left, 5);   // where the user's place says
    EXPECT_EQ(focus.box.Left, 3);
    EXPECT_GE(focus.box.Top, time.box.Bottom);
    for (std::size_t i = 0; i < v.size(); ++i)
        for (std::size_t j = i + 1; j < v.size(); ++j) {
            const TRect& a = v[i].box;
            const TRect& b = v[j].box;
            const bool glued = v[i].box.Top == v[j].box.Top && (a.Right == b.Left || b.Right == a.Left);   // 5 + µm
            EXPECT_TRUE(glued || a.Right <= b.Left || b.Right <= a.Left || a.Bottom <= b.Top || b.Bottom <= a.Top)
                << v[i].text << " / " << v[j].text;
        }

    OpenNamed(pxtest::WriteRecord("paint_texts.pxv", 1, 512, 512, 12));
    m.filename = "/data/cells/paint_texts.pxv";   // a name of known width, wherever the tests run
    v = texts();   // time label and scale bar in the corner: Focus on its line, right of them
    EXPECT_EQ(find(v, "Focus=").box.Top, 3);
    EXPECT_GE(find(v, "Focus=").box.Left, find(v, "0s").box.Right);
    m.timeLabX = m.timeLabY = 300;
    m.scaleBarX = m.scaleBarY = 300;
    m.ShowFocus->Checked = false;
    v = texts();
    EXPECT_EQ(find(v, String(m.filename)).box.Left, 93);
    EXPECT_EQ(find(v, String(m.filename)).box.Top, 0);
    m.ShowFocus->Checked = true;
    v = texts();
    EXPECT_EQ(find(v, "Focus=").box.Left, 3);
    EXPECT_EQ(find(v, "Focus=").box.Top, 3);
    EXPECT_EQ(find(v, String(m.filename)).box.Top, 0);   // on its line, after Focus
    EXPECT_GE(find(v, String(m.filename)).box.Left, find(v, "Focus=").box.Right);
}

// A 128-pixel picture with every overlay at its default place: the scale bar moves clear of the time
// label ("0s", and the wider "0.04s" its leg would run through), the palette strip keeps its place,
// Focus and the file name go below it; nothing covers another.
TEST_F(PaintWindow, OverlaysOnASmallPictureKeepApart) {
    TMainForm& m = M();
    OpenNamed(pxtest::WriteRecord("paint_overlays.pxv", 2, 128, 128, 12));
    for (TMenuItem* it : {m.ShowTime, m.ShowFocus, m.FileInfo, m.ShowScaleBar, m.ShowPal}) it->Checked = true;
    TCanvas* c = m.Bmp->Canvas;
    for (int frame : {0, 1}) {
        m.frNum = frame;
        std::vector<String> log;
        px::test::SetRecorder(c, &log);
        m.FormPaint(nullptr);
        px::test::SetRecorder(c, nullptr);
        TRect bar(1000, 1000, -1000, -1000), pal = bar;
        auto add = [](TRect& r, int x0, int y0, int x1, int y1, int half) {
            r.Left = std::min({r.Left, x0 - half, x1 - half});
            r.Top = std::min({r.Top, y0 - half, y1 - half});
            r.Right = std::max({r.Right, x0 + half + 1, x1 + half + 1});
            r.Bottom = std::max({r.Bottom, y0 + half + 1, y1 + half + 1});
        };
        std::map<String, TRect> texts;
        for (const String& l : log) {
            int x0, y0, x1, y1, w;
            if (std::sscanf(l.c_str(), "LineTo %d,%d %d,%d pen=$FFFFFF,%d", &x0, &y0, &x1, &y1, &w) == 5) {
                if (w == 2) add(bar, x0, y0, x1, y1, 1);   // the scale bar's legs
                if (w == 1 && x1 - x0 == pxdisp::kPalStripWidth) add(pal, x0, y0, x1 - 1, y0, 0);
            }
            if (std::sscanf(l.c_str(), "TextOut %d,%d", &x0, &y0) == 2) {
                const std::size_t q = l.find('"'), e = l.find('"', q + 1);
                const String t = l.substr(q + 1, e - q - 1);
                texts[t] = TRect(x0, y0, x0 + c->TextWidth(t), y0 + c->TextHeight(t));
            }
        }
        ASSERT_LT(bar.Left, bar.Right) << frame;
        ASSERT_EQ(pal.Bottom - pal.Top, pxdisp::kPalStripHeight) << frame;
        const String timeText = pxdisp::TimeLabelText(m.prm[frame].frTimeMs);
        ASSERT_TRUE(texts.count(timeText)) << frame;
        const TRect time(0, 0, m.timeLabLen, texts[timeText].Bottom);   // the black band from the corner
        TRect focus, name;
        for (const auto& [t, box] : texts) {
            if (t.rfind("Focus=", 0) == 0) focus = box;
            if (t.rfind("…", 0) == 0) name = TRect(box.Left - 3, box.Top, box.Right + 3, box.Bottom);   // its band
        }
        ASSERT_LT(focus.Left, focus.Right) << frame;
        ASSERT_LT(name.Left, name.Right) << frame;
        EXPECT_EQ(pal.Left, 10);   // the strip at its place
        EXPECT_EQ(pal.Top, 50);
        const std::pair<const char*, TRect> boxes[] = {
            {"time", time}, {"bar", bar}, {"palette", pal}, {"focus", focus}, {"name", name}};
        for (std::size_t i = 0; i < std::size(boxes); ++i)
            for (std::size_t j = i + 1; j < std::size(boxes); ++j) {
                const TRect& a = boxes[i].second;
                const TRect& b = boxes[j].second;
                EXPECT_TRUE(a.Right <= b.Left || b.Right <= a.Left || a.Bottom <= b.Top || b.Bottom <= a.Top)
                    << "frame " << frame << ": " << boxes[i].first << " / " << boxes[j].first;
            }
    }
}

// A scale bar moved clear of the time label is taken by the mouse where it shows, and dragged from there.
TEST_F(PaintWindow, AScaleBarMovedClearIsDraggedFromWhereItShows) {
    TMainForm& m = M();
    OpenNamed(pxtest::WriteRecord("paint_drag_bar.pxv", 1, 128, 128, 12));
    for (TMenuItem* it : {m.ShowTime, m.ShowScaleBar}) it->Checked = true;
    m.FormPaint(nullptr);
    ASSERT_NE(std::pair(m.scaleBarShownX, m.scaleBarShownY), std::pair(m.scaleBarX, m.scaleBarY));
    const int x = m.scaleBarShownX + 2, y = m.scaleBarShownY + 2;   // zoom 1: client = image pixels
    m.FormMouseMove(nullptr, {}, x, y);
    EXPECT_TRUE(m.overScaleBar);
    m.FormMouseDown(nullptr, mbLeft, TShiftState(ssLeft), x, y);
    m.FormMouseMove(nullptr, TShiftState(ssLeft), x + 3, y + 4);
    m.FormMouseUp(nullptr, mbLeft, {}, x + 3, y + 4);
    EXPECT_EQ(m.scaleBarX, x - 2 + 3);
    EXPECT_EQ(m.scaleBarY, y - 2 + 4);
}

}   // namespace
