// The main window's view and edit actions driven through their menu items on small records: the record
// average and SD image, the frame edits, the enlargement's header and a later visit of its frame, the
// zoom, the logo and the check-mark items.
#include <filesystem>
#include <functional>

#include "PixolanTestSupport.h"
#include "TestDriver.h"

using pxtest::CountsHeader;
using pxtest::Program;
using pxtest::TmpPath;

namespace {

using PixelFn = std::function<WORD(int frame, int i)>;

// Fixture for the view and edit actions. SetUp calls Start before every test body. Load builds a
// record from a pixel function, and Out reads the green output buffer. Out copies sizeX × sizeY
// values, so after a rotation or an enlargement it follows the new geometry rather than the
// header's.
class ViewActions : public Program {
protected:
    void SetUp() override { Start(); }
    TMainForm& M() { return *MainForm; }
    // n frames of w x h pixels given by px, opened as the record.
    void Load(const std::string& name, int n, int w, int h, const PixelFn& px) {
        std::vector<pxv::Frame> frames;
        for (int k = 0; k < n; ++k) {
            pxv::Frame f;
            f.prm = CountsHeader(w, h, 16, 40 * k);
            // The width is widened to size_t before the multiply, so the product is computed in
            // size_t.
            f.pixels.resize(static_cast<std::size_t>(w) * h);
            // px receives the frame index k and the flat pixel index i, running from 0 to w*h-1.
            for (int i = 0; i < w * h; ++i) f.pixels[i] = px(k, i);
            frames.push_back(std::move(f));
        }
        const std::string path = TmpPath(name);
        // The frames are written to a temporary file and then opened by name, the way the user
        // opens a record.
        pxtest::WriteBytes(path, pxtest::EncodeFrames(frames));
        OpenNamed(path);
        // Being a gtest fatal assertion inside a void helper, a failure here returns only from
        // Load; the calling test goes on.
        ASSERT_TRUE(M().recordRead);
    }
    std::vector<WORD> Out() { return {M().greenOutBuf.get(), M().greenOutBuf.get() + M().sizeX * M().sizeY}; }
    // The processed frames from frame 0 on, the shared sums cleared first.
    std::vector<std::vector<WORD>> Shown() {
        std::fill_n(M().greenSum.get(), kFramePixels, 0);
        std::vector<std::vector<WORD>> out;
        // Reads every frame from 0 to maxFrNum-1 in order, checking each read. frNum is left at
        // the last frame.
        for (int f = 0; f < M().maxFrNum; ++f) {
            M().frNum = f;
            EXPECT_TRUE(M().ReadFrame());
            out.push_back(Out());
        }
        return out;
    }
};

TEST_F(ViewActions, AverageOfFramesTenAndElevenIsTenAndTheLastFrameIsCurrent) {
    // Two 6 x 4 frames, all 10 and all 11.
    Load("va_avg.pxv", 2, 6, 4, [](int k, int) { return WORD(10 + k); });
    M().frNum = 0;
    M().ReadFrame();
    bool updateDuring = false;
    // A frame move arriving while the frames are read is ignored.
    px::test::Post([&] {
        updateDuring = M().noUpdate;
        px::test::ClickMenu(M().NextFr);
    });
    ASSERT_TRUE(px::test::ClickMenu(M().AverSeq));
    EXPECT_TRUE(updateDuring);
    // The mean of 10 and 11 is 10.5, and it is shown as 10.
    EXPECT_EQ(Out(), std::vector<WORD>(24, 10));
    // frNum ends at 1, the last frame of two, so the posted NextFr moved nothing.
    EXPECT_EQ(M().frNum, 1);
    EXPECT_FALSE(M().noUpdate);
    EXPECT_FALSE(M().playing);
    EXPECT_FALSE(M().cancel);
}

TEST_F(ViewActions, AverageOfOneFrameShowsItAndWithTheAccumulatorOnAveragesTheShownFrames) {
    Load("va_avg1.pxv", 1, 5, 3, [](int, int i) { return WORD(i * 3); });
    // With a single frame, the average must equal the frame itself, and frNum must stay 0.
    const std::vector<WORD> frame = Out();
    ASSERT_TRUE(px::test::ClickMenu(M().AverSeq));
    EXPECT_EQ(Out(), frame);
    EXPECT_EQ(M().frNum, 0);

    Load("va_avg_nl.pxv", 4, 5, 3, [](int k, int i) { return WORD(100 + i * 5 + k * 40); });
    ASSERT_TRUE(px::test::ClickMenu(M().NLAccumulator));
    ASSERT_TRUE(M().NLAccumulator->Checked);
    const auto shown = Shown();
    std::vector<WORD> mean(shown[0].size());
    for (std::size_t i = 0; i < mean.size(); ++i) {
        // The sum is kept in a long so that adding several WORD values cannot wrap. The division
        // below truncates, as in the 10.5 to 10 case.
        long sum = 0;
        for (const auto& f : shown) sum += f[i];
        mean[i] = static_cast<WORD>(sum / static_cast<long>(shown.size()));
    }
    // The sums are cleared again, so AverSeq starts from the same state that Shown started from.
    std::fill_n(M().greenSum.get(), kFramePixels, 0);
    ASSERT_TRUE(px::test::ClickMenu(M().AverSeq));
    EXPECT_EQ(Out(), mean);
}

TEST_F(ViewActions, SdImageOfConstantAlternatingAndExtremePixels) {
    // Pixel 0 constant, pixel 1 alternating 10 and 20, pixel 2 alternating 0 and 65,535.
    Load("va_sd.pxv", 4, 3, 1, [](int k, int i) {
        // Picks a value by pixel index and by even or odd frame, so frames 0 and 2 are equal, and
        // so are frames 1 and 3.
        const WORD v[3][2] = {{50, 50}, {10, 20}, {0, 65535}};
        return v[i][k % 2];
    });
    ASSERT_TRUE(px::test::ClickMenu(M().MakeSDimage));
    EXPECT_EQ(Out(), (std::vector<WORD>{0, 15, 65535}));
    // After building the image, frNum stands at 3, the last of the four frames.
    EXPECT_EQ(M().frNum, 3);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ViewActions, SdImageOfOneFrameIsRefused) {
    Load("va_sd1.pxv", 1, 3, 2, [](int, int i) { return WORD(i); });
    // The expected message is registered before the click that raises it.
    Host().ExpectMessage("Too few frames (Px)");
    ASSERT_TRUE(px::test::ClickMenu(M().MakeSDimage));
    EXPECT_EQ(M().frNum, 0);
    EXPECT_FALSE(M().playing);
}

TEST_F(ViewActions, InversionRotationAndPercentRanging) {
    Load("va_edit.pxv", 2, 3, 2, [](int k, int i) { return WORD(i + k); });
    // {0 1 2} {3 4 5}
    ASSERT_TRUE(px::test::ClickMenu(M().InversIntensity));
    // Inversion maps the range 0..5 onto itself reversed: 0 becomes 5, 1 becomes 4, and so on. A
    // second click restores the frame.
    EXPECT_EQ(Out(), (std::vector<WORD>{5, 4, 3, 2, 1, 0}));
    ASSERT_TRUE(px::test::ClickMenu(M().InversIntensity));
    EXPECT_EQ(Out(), (std::vector<WORD>{0, 1, 2, 3, 4, 5}));

    // The R key turns the 3 x 2 frame into 2 x 3. Each new row is an old column read bottom-up, so
    // column 0 (0, 3) becomes the row 3 0. Four turns in all, one key press and three menu clicks,
    // bring the frame back.
    px::test::PressKey(MainForm, 'R', TShiftState());
    EXPECT_EQ(M().sizeX, 2);
    EXPECT_EQ(M().sizeY, 3);
    EXPECT_EQ(Out(), (std::vector<WORD>{3, 0, 4, 1, 5, 2}));
    EXPECT_EQ(M().prm[0].width, 3);   // the header stays
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(px::test::ClickMenu(M().Rotate));
    EXPECT_EQ(M().sizeX, 3);
    EXPECT_EQ(Out(), (std::vector<WORD>{0, 1, 2, 3, 4, 5}));
    px::test::ClickMenu(M().Rotate);
    // Frame 1 holds 1..6. It is shown 3 wide, so a fifth rotation of frame 0 does not carry over
    // to the next frame.
    M().NextFrClick(nullptr);   // the next frame takes its geometry from its header
    EXPECT_EQ(M().sizeX, 3);
    EXPECT_EQ(Out(), (std::vector<WORD>{1, 2, 3, 4, 5, 6}));

    const int beeps = Host().Beeps();
    ASSERT_TRUE(px::test::ClickMenu(M().ConvertToPerscent));   // mean 3.5, max 6
    // The expected values fit (v − mean) / (max − mean) × 100, with negatives shown as 0. For
    // example, v = 5 gives 1.5 / 2.5 × 100 = 60, and v = 1..3 give 0.
    EXPECT_EQ(Out(), (std::vector<WORD>{0, 0, 0, 20, 60, 100}));
    EXPECT_EQ(Host().Beeps(), beeps + 1);
}

TEST_F(ViewActions, PercentRangingOfAUniformFrameIsZero) {
    // A uniform frame has max equal to mean. The result is all 0 rather than a division by zero.
    Load("va_uniform.pxv", 1, 4, 4, [](int, int) { return WORD(300); });
    ASSERT_TRUE(px::test::ClickMenu(M().ConvertToPerscent));
    EXPECT_EQ(Out(), std::vector<WORD>(16, 0));
}

TEST_F(ViewActions, EnlargementDoublesAndHalvesThePixelSizeSaveWritesItAndAVisitShowsTheStoredFrame) {
    // Pixel values are the column number plus the frame index.
    Load("va_big.pxv", 2, 650, 500, [](int k, int i) { return WORD((i % 650) + k); });
    const std::vector<WORD> stored = Out();
    ASSERT_TRUE(px::test::ClickMenu(M().Enralge));
    EXPECT_EQ(M().sizeX, 1300);
    EXPECT_EQ(M().sizeY, 1000);
    EXPECT_EQ(M().sizeXY, 1'300'000);
    EXPECT_EQ(M().prm[0].width, 1300);
    EXPECT_EQ(M().prm[0].height, 1000);
    EXPECT_EQ(M().prm[0].frSize, 1'300'000);
    // The pixel size halves here, from the 100 nm per pixel that the revisit below shows back to
    // 50.
    EXPECT_FLOAT_EQ(M().prm[0].X_nm_pix, 50.0f);
    EXPECT_FLOAT_EQ(M().prm[0].Y_nm_pix, 50.0f);
    // Each source pixel covers two output columns, so output index 2 in the first row comes from
    // source column 1.
    EXPECT_EQ(M().greenOutBuf[2], stored[1]);

    // "as Data File" right after the edit writes the edited frame with its header.
    const std::string out = TmpPath("va_big_saved.pxv");
    // The old file is removed first, so the file read back can only be the one this save writes.
    // ExpectSave answers the save dialog with this path.
    std::filesystem::remove(out);
    Host().ExpectSave(out);
    ASSERT_TRUE(px::test::ClickMenu(M().SaveAs));
    const pxv::Record saved = pxv::ReadRecordFile(out);
    // Only the one edited frame is written, not the record's two frames.
    ASSERT_EQ(saved.frames.size(), 1u);
    const pxv::FrameGeometry g = pxv::FrameGeometryOf(saved.frames[0].prm);
    EXPECT_EQ(g.sizeX, 1300);
    EXPECT_EQ(g.sizeY, 1000);
    EXPECT_EQ(saved.frames[0].pixels.size(), 1'300'000u);

    // A later visit shows the stored frame at its stored geometry.
    M().NextFrClick(nullptr);
    M().PrevFrClick(nullptr);
    EXPECT_EQ(M().frNum, 0);
    EXPECT_EQ(M().sizeX, 650);
    EXPECT_EQ(M().sizeY, 500);
    EXPECT_EQ(M().prm[0].frSize, 650 * 500);
    EXPECT_FLOAT_EQ(M().prm[0].X_nm_pix, 100.0f);
    EXPECT_EQ(Out(), stored);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ViewActions, EnlargementRefusals) {
    struct Case {
        int w, h;
        const char* message;
    };
    // 1,118 x 1,118 passes the pixel limit (4,999,696) but not the helper's; 1,200 x 1,100 doubles past it.
    for (const Case c : {Case{1118, 1118, "Too big enlargement"}, Case{1200, 1100, " Too big Enlargement"}}) {
        // Every case rewrites and reopens the same temporary file name.
        Load("va_refuse.pxv", 1, c.w, c.h, [](int, int i) { return WORD(i % 1000); });
        const std::vector<WORD> before = Out();
        const PRM header = M().prm[0];
        Host().ExpectMessage(c.message);
        ASSERT_TRUE(px::test::ClickMenu(M().Enralge));
        EXPECT_EQ(Messages().back(), c.message);
        EXPECT_EQ(M().sizeX, c.w);
        EXPECT_EQ(M().sizeY, c.h);
        // A refused enlargement leaves the header, the geometry and the shown pixels as they were.
        EXPECT_EQ(M().prm[0].width, header.width);
        EXPECT_EQ(M().prm[0].frSize, header.frSize);
        EXPECT_EQ(Out(), before);
    }
}

TEST_F(ViewActions, CentreAveragingRewritesTheHeaderUntilTheNextVisit) {
    Load("va_centre.pxv", 2, 7, 7, [](int k, int i) { return WORD(i * 11 % 97 + k); });
    M().prm[0].left = 0;
    const std::vector<WORD> before = Out();
    M().AverageAroundCentreClick(nullptr);
    EXPECT_NE(Out(), before);
    // The header's frSize stays 49, that is 7 x 7, after the centre averaging.
    EXPECT_EQ(M().prm[0].frSize, 49);
    M().NextFrClick(nullptr);
    M().PrevFrClick(nullptr);
    EXPECT_EQ(Out(), before);

    // A 6 x 6 frame is refused with the message below, and its pixels stay as they were.
    Load("va_centre6.pxv", 1, 6, 6, [](int, int i) { return WORD(i); });
    const std::vector<WORD> six = Out();
    Host().ExpectMessage("Not a square and even image");
    M().AverageAroundCentreClick(nullptr);
    EXPECT_EQ(Out(), six);
}

TEST_F(ViewActions, ZoomCaptionAndScrollReset) {
    Load("va_zoom.pxv", 1, 400, 300, [](int, int i) { return WORD(i % 500); });
    EXPECT_EQ(M().View->Caption(), "View (Z=1)");
    std::vector<int> seen;
    // Every click resets the shifts and both scroll bars, including the 27th click, where the zoom
    // no longer grows.
    for (int i = 0; i < 27; ++i) {
        M().shX = 7;
        M().shY = 9;
        ASSERT_TRUE(px::test::ClickMenu(M().ZoomIn));
        seen.push_back(M().zoom);
        EXPECT_EQ(M().shX, 0);
        EXPECT_EQ(M().shY, 0);
        EXPECT_EQ(M().HscrBar->Position, 0);
        EXPECT_EQ(M().VscrBar->Position, 0);
    }
    EXPECT_EQ(seen.front(), 2);
    // The first click gives 2, and the 26th reaches 50. The 27th stays at 50, so 50 is the upper
    // limit here.
    EXPECT_EQ(seen[25], 50);
    EXPECT_EQ(seen[26], 50);
    EXPECT_EQ(M().View->Caption(), "View (Z=50)");
    // Ctrl+X takes the zoom from 50 down to 48.
    px::test::PressKey(MainForm, 'X', TShiftState(ssCtrl));
    EXPECT_EQ(M().zoom, 48);
    EXPECT_EQ(M().View->Caption(), "View (Z=48)");
    while (M().zoom > 1) ASSERT_TRUE(px::test::ClickMenu(M().ZoomOut));
    M().shX = 5;
    // At zoom 1, ZoomOut changes neither the zoom nor the shift, so shX keeps its 5.
    ASSERT_TRUE(px::test::ClickMenu(M().ZoomOut));   // at 1 nothing at all
    EXPECT_EQ(M().zoom, 1);
    EXPECT_EQ(M().shX, 5);
    EXPECT_EQ(M().View->Caption(), "View (Z=1)");
}

TEST_F(ViewActions, CheckMarkItemsToggle) {
    Load("va_marks.pxv", 1, 8, 8, [](int, int i) { return WORD(i); });
    // Each item is clicked twice. It must flip and then return to its first state, and its caption
    // names it in any failure.
    for (TMenuItem* it : {M().Grid, M().FileInfo, M().ShowPal, M().ShowTime, M().ShowScaleBar, M().ShowFocus,
                          M().ShowOutline, M().SummurySpot, M().ShowBeads, M().ShowDynamics}) {
        const bool was = it->Checked;
        ASSERT_TRUE(px::test::ClickMenu(it));
        // Checked is cast to bool so that both sides compare as plain bools.
        EXPECT_NE(static_cast<bool>(it->Checked), was) << it->Caption();
        ASSERT_TRUE(px::test::ClickMenu(it));
        EXPECT_EQ(static_cast<bool>(it->Checked), was) << it->Caption();
    }
}

// Runs in the given folder and comes back to the test's own afterwards.
struct InFolder {
    // The default member initializer runs before the constructor body changes the folder, so old
    // holds the test's own folder. The destructor restores it even when an assertion returns
    // early.
    std::filesystem::path old = std::filesystem::current_path();
    explicit InFolder(const std::filesystem::path& p) {
        std::filesystem::create_directories(p);
        std::filesystem::current_path(p);
    }
    ~InFolder() { std::filesystem::current_path(old); }
};

TEST_F(ViewActions, LogoMissingDisablesTheItem) {
    Load("va_logo0.pxv", 1, 8, 8, [](int, int i) { return WORD(i); });
    InFolder here(TmpPath("nologo"));
    // std::filesystem::remove returns false without throwing when the file is absent. That makes
    // sure no Logo.bmp is found.
    std::filesystem::remove("Logo.bmp");
    ASSERT_TRUE(px::test::ClickMenu(M().ShowLogo));
    EXPECT_FALSE(M().ShowLogo->Checked);
    EXPECT_FALSE(M().ShowLogo->Enabled);
    // The disabled item's click reports false.
    EXPECT_FALSE(px::test::ClickMenu(M().ShowLogo));
}

TEST_F(ViewActions, LogoLoadedOnceWithItsMask) {
    Load("va_logo1.pxv", 1, 8, 8, [](int, int i) { return WORD(i); });
    InFolder here(TmpPath("logo"));
    {
        TBitmap logo(3, 2, pf24bit);
        logo.Canvas->Pixels[0][0] = TColor(0xFFFFFF);
        logo.Canvas->Pixels[1][0] = TColor(0x000000);
        logo.Canvas->Pixels[2][0] = TColor(0x4C4B40);   // 5,000,000 itself: transparent
        logo.Canvas->Pixels[0][1] = TColor(0x4C4B41);   // 5,000,001
        logo.Canvas->Pixels[1][1] = TColor(0x0000FF);
        logo.Canvas->Pixels[2][1] = TColor(0xFF0000);
        logo.SaveToFile("Logo.bmp");
    }
    ASSERT_TRUE(px::test::ClickMenu(M().ShowLogo));
    EXPECT_TRUE(M().ShowLogo->Checked);
    // The mask reads row by row, top row first. The pixel at 5,000,000 gives 0, and the one just
    // above it gives 1.
    EXPECT_EQ(M().logoMask, (std::vector<BYTE>{1, 0, 0, 1, 0, 1}));
    // The item stays enabled and toggles after the file is gone, so the logo is not read again.
    std::filesystem::remove("Logo.bmp");   // loaded once: the next clicks only switch
    ASSERT_TRUE(px::test::ClickMenu(M().ShowLogo));
    EXPECT_FALSE(M().ShowLogo->Checked);
    ASSERT_TRUE(px::test::ClickMenu(M().ShowLogo));
    EXPECT_TRUE(M().ShowLogo->Checked);
    EXPECT_TRUE(M().ShowLogo->Enabled);
}

}   // namespace

namespace {

// The red average covers the red frame's own pixels; the page of frames reads the red frames from memory.
TEST_F(ViewActions, RedAverageOverTheRedFramesOwnPixelsAndPageOfFramesWithRed) {
    // Three 6 x 4 green frames of 20, 21 and 22, whose mean is exactly 21.
    Load("va_green.pxv", 3, 6, 4, [](int k, int) { return WORD(20 + k); });
    std::vector<pxv::Frame> red;
    for (int k = 0; k < 3; ++k) {
        pxv::Frame f;
        f.prm = CountsHeader(4, 3, 12, 40 * k);
        // Three 4 x 3 red frames of 100, 103 and 106, whose mean is 103.
        f.pixels.assign(12, static_cast<WORD>(100 + 3 * k));
        red.push_back(std::move(f));
    }
    const std::string redPath = TmpPath("va_red.pxv");
    pxtest::WriteBytes(redPath, pxtest::EncodeFrames(red));
    Host().ExpectOpen(redPath);
    ASSERT_TRUE(px::test::ClickMenu(M().LoadNewRed));
    ASSERT_TRUE(M().redLoaded);
    ASSERT_TRUE(M().doRed);
    // The red buffer is filled with 7 first, so the check below sees that the average wrote over
    // all 12 red pixels.
    std::fill_n(M().redOutBuf.get(), 24, WORD(7));

    ASSERT_TRUE(px::test::ClickMenu(M().AverSeq));
    EXPECT_EQ(Out(), std::vector<WORD>(24, 21));
    // redXYsz is 12 (4 x 3), the red frame's own size, not the green frame's 24.
    EXPECT_EQ(M().redXYsz, 12);
    EXPECT_EQ(std::vector<WORD>(M().redOutBuf.get(), M().redOutBuf.get() + 12), std::vector<WORD>(12, 103));

    const std::string page = TmpPath("va_red_page.bmp");
    std::filesystem::remove(page);
    Host().ExpectSave(page);
    ASSERT_TRUE(px::test::ClickMenu(M().SeqOnPage));
    EXPECT_TRUE(std::filesystem::exists(page));
    // After laying out the page, frNum stands at 2, the last of the three frames.
    EXPECT_EQ(M().frNum, 2);
    EXPECT_TRUE(Messages().empty());
}

}   // namespace
