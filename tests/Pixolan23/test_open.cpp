// Opening a record through the main window: caption, current frame, messages, warnings and menus.
#include <filesystem>

#include "PixolanTestSupport.h"
#include "area.h"
#include "spot.h"

using pxtest::CountsHeader;
using pxtest::MakeFrame;
using pxtest::Program;

namespace {

// Each test starts the program fresh through Start() in SetUp(). It then opens records either
// through the Open menu, with the scripted host answering the dialog, or with OpenNamed.
class Open : public Program {
protected:
    void SetUp() override { Start(); }
    // Checks that all thirteen menu items that need a record have Enabled equal to on, and streams
    // each failing item's caption so it is named. Tracking is checked apart from these because a
    // refused scale can disable it while a record is loaded.
    void ExpectRecordMenus(bool on) {
        TMainForm& m = *MainForm;
        for (TMenuItem* it : {m.Play, m.NextFr, m.SaveREC, m.SaveFrame, m.SaveAs, m.View, m.PrevFr, m.FirstFrame,
                              m.Detecting, m.Spoting, m.FuseRecords, m.Edit, m.Print})
            EXPECT_EQ(bool(it->Enabled), on) << it->PlainCaption();
    }
};

// Walks one full open through the dialog and then checks the caption, frame times, buffers, status
// bar and menus. The size in the caption is 3 frames × 512 × 512 pixels × 2 bytes = 1572864 bytes,
// which is 1.5 Mb.
TEST_F(Open, ThreeFramesThroughTheDialogWithCaptionTimesAndFrameZeroCurrent) {
    const std::string path = pxtest::WriteRecord("open3.pxv", 3, 512, 512);
    // Queues the path that the scripted Open dialog will return; the dialog's title is read back
    // from the host's Open log below.
    Host().ExpectOpen(path);
    ASSERT_TRUE(px::test::ClickMenu(MainForm->Open));
    TMainForm& m = *MainForm;
    EXPECT_EQ(String(m.Caption), "Pixolan - " + path + " (3 frames, 1.5 Mb)");
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Open).at(0).title, "Open ''PXV'' Data File");
    EXPECT_TRUE(m.fileLoaded);
    EXPECT_EQ(m.maxFrNum, 3);
    EXPECT_EQ(m.palSize, 1 << 16);
    // The expected value is the float 0.04 widened to double, so the stored time has passed
    // through float.
    EXPECT_DOUBLE_EQ(m.time[1], static_cast<double>(0.04f));
    EXPECT_EQ(SpotForm->time[2], 0.08f);
    EXPECT_EQ(m.Carea[0][2], 0.08f);
    // Frames are 40 ms apart and dT comes out 0.0401; a one-frame record gives 0.0001, so 0.0001
    // is added to the frame spacing.
    EXPECT_NEAR(m.dT, 0.04 + 0.0001, 1e-7);
    // Frame 0 is current and shown, also on this first open where the bar's position does not move.
    EXPECT_EQ(m.frNum, 0);
    // Max is maxFrNum - 1, so positions 0..2 cover the three frames.
    EXPECT_EQ(m.FrameTrackBar->Max, 2);
    EXPECT_EQ(m.FrameTrackBar->Position, 0);
    EXPECT_EQ(m.sizeX, 512);
    EXPECT_EQ(m.sizeXY, 512 * 512);
    // greenOutBuf holds frame 0, the current frame, while greenAver holds the per-pixel mean over
    // all three frames.
    EXPECT_EQ(m.greenOutBuf[1000], pxtest::PixelOf(0, 1000, 16));
    EXPECT_FLOAT_EQ(m.greenAver[5],
                    (pxtest::PixelOf(0, 5, 16) + pxtest::PixelOf(1, 5, 16) + pxtest::PixelOf(2, 5, 16)) / 3.0f);
    // Panel 2 shows the current frame number and panel 0 shows the region and the scale.
    EXPECT_EQ(px::test::PanelText(m.StBar, 2), "0");
    EXPECT_EQ(px::test::PanelText(m.StBar, 0), "x0=0, Width=512, y0=0, Height=512, 100X100 nm/pix");
    EXPECT_EQ(String(m.SaveFrame->Caption), "Save Cur.Frame");
    ExpectRecordMenus(true);
    EXPECT_TRUE(m.Tracking->Enabled);
    EXPECT_TRUE(Messages().empty());
    // Each on-image warning sleeps 3000 ms, so zero here means no warning was raised.
    EXPECT_EQ(Host().SleptMs(), 0u);
}

// A long record: the running frame number is painted for the first frame, then at most every 50 ms
// (here the clock stands still) and for the last one, not for every frame read.
TEST_F(Open, TheRunningFrameNumberIsPaintedSparingly) {
    // The form must be showing for status bar repaints to be counted.
    MainForm->Show();
    const int before = px::test::RepaintCount(MainForm->StBar);
    OpenNamed(pxtest::WriteRecord("open300.pxv", 300, 16, 16));
    ASSERT_EQ(MainForm->maxFrNum, 300);
    // 300 frames are read, yet fewer than 20 repaints may happen.
    EXPECT_LT(px::test::RepaintCount(MainForm->StBar) - before, 20);
}

TEST_F(Open, PathsLongerThan250CharactersAreKeptWhole) {
    // The path is the temp prefix plus 5 + 120 + 1 + 120 + 1 + 60 + 4 = 311 characters; the ASSERT
    // below guards that it passes 300.
    std::string dir = pxtest::TmpPath("long_") + std::string(120, 'd');
    dir += "/" + std::string(120, 'e');
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + std::string(60, 'f') + ".pxv";
    ASSERT_GT(path.size(), 300u);
    std::filesystem::copy_file(pxtest::WriteRecord("long_src.pxv", 1, 8, 4), path,
                               std::filesystem::copy_options::overwrite_existing);
    OpenNamed(path);
    EXPECT_EQ(MainForm->filename, path);
    // 8 × 4 × 2 = 64 bytes shows as 0 Mb, and the caption keeps "frames" even for one.
    EXPECT_EQ(String(MainForm->Caption), "Pixolan - " + path + " (1 frames, 0 Mb)");
}

TEST_F(Open, OneFrameRecord) {
    OpenNamed(pxtest::WriteRecord("open1.pxv", 1, 8, 4));
    EXPECT_EQ(MainForm->maxFrNum, 1);
    EXPECT_EQ(MainForm->frNum, 0);
    EXPECT_DOUBLE_EQ(MainForm->dT, 0.0001);
    // One frame gives a track bar of a single position.
    EXPECT_EQ(MainForm->FrameTrackBar->Max, 0);
}

TEST_F(Open, ReopeningFromALaterFrameReturnsToFrameZero) {
    const std::string path = pxtest::WriteRecord("reopen.pxv", 5, 8, 4);
    OpenNamed(path);
    // Moving the bar changes frNum, as the ASSERT confirms, so the reopen really starts from frame
    // 3.
    MainForm->FrameTrackBar->Position = 3;
    ASSERT_EQ(MainForm->frNum, 3);
    OpenNamed(path);
    EXPECT_EQ(MainForm->frNum, 0);
    EXPECT_EQ(MainForm->FrameTrackBar->Position, 0);
    EXPECT_EQ(MainForm->greenOutBuf[3], pxtest::PixelOf(0, 3, 16));
}

TEST_F(Open, CutLastFrameKeepsTheFramesBeforeIt) {
    // The three headers carry times 0, 40 and 80 ms.
    auto bytes =
        pxtest::EncodeFrames({MakeFrame(CountsHeader(8, 4, 16, 0), 0), MakeFrame(CountsHeader(8, 4, 16, 40), 1),
                              MakeFrame(CountsHeader(8, 4, 16, 80), 2)});
    // Cutting 10 bytes leaves the third frame incomplete.
    bytes.resize(bytes.size() - 10);
    const std::string path = pxtest::TmpPath("cut.pxv");
    pxtest::WriteBytes(path, bytes);
    // Queues an answer for the one message box expected; Messages() collects the texts shown.
    Host().ExpectMessage();
    OpenNamed(path);
    EXPECT_EQ(Messages(), std::vector<String>{"Frame Read Error!!! Reading Aborted!!!"});
    // The two complete frames stay loaded, so the bar's Max becomes 1.
    EXPECT_EQ(MainForm->maxFrNum, 2);
    EXPECT_TRUE(MainForm->fileLoaded);
    EXPECT_EQ(MainForm->FrameTrackBar->Max, 1);
}

TEST_F(Open, EdgeFormHeadersGiveTheirPixelSize) {
    // Both rows give (width - left) / bin = 512 pixels across: (612 - 100) / 1 and (1024 - 0) / 2.
    // The height of 2 × bin gives 2 rows.
    for (auto [left, width, bin] : {std::array<int, 3>{100, 612, 1}, std::array<int, 3>{0, 1024, 2}}) {
        PRM h = CountsHeader(512, 2, 16);
        // All flags are cleared, so the prmPixelCounts seen after the open was set by the open
        // itself.
        h.params = 0;
        h.left = left;
        h.width = width;
        h.top = 0;
        h.height = 2 * bin;
        h.bin = static_cast<std::uint8_t>(bin);
        const std::string path = pxtest::TmpPath("edge.pxv");
        pxtest::WriteBytes(path, pxtest::EncodeFrames({MakeFrame(h, 0)}));
        OpenNamed(path);
        EXPECT_EQ(MainForm->sizeX, 512) << bin;
        EXPECT_EQ(MainForm->sizeY, 2) << bin;
        // left is stored divided by bin: 100 / 1 = 100 and 0 / 2 = 0.
        EXPECT_EQ(MainForm->prm[0].left, left / bin);
        EXPECT_TRUE(MainForm->prm[0].params & prmPixelCounts);
    }
}

TEST_F(Open, WarningsShowThreeSecondsEachAndAWrongScaleStopsManualTracking) {
    // Frame b differs from a in size, comes earlier in time and has a zero scale; three warnings
    // at 3000 ms each give 9000 ms and three beeps.
    PRM a = CountsHeader(16, 16, 12, 40);
    PRM b = CountsHeader(10, 10, 12, 0);   // other size, earlier time
    b.X_nm_pix = 0;
    b.Y_nm_pix = 0;
    const std::string bad = pxtest::TmpPath("warn.pxv");
    pxtest::WriteBytes(bad, pxtest::EncodeFrames({MakeFrame(a, 0), MakeFrame(b, 1)}));
    OpenNamed(bad);
    EXPECT_EQ(Host().SleptMs(), 9000u);
    EXPECT_EQ(Host().Beeps(), 3);
    EXPECT_FALSE(MainForm->Tracking->Enabled);
    // The zero scale is replaced by 1.0 nm/pix and manual tracking is disabled.
    EXPECT_EQ(MainForm->prm[1].X_nm_pix, 1.0f);
    EXPECT_EQ(MainForm->prm[1].Y_nm_pix, 1.0f);
    EXPECT_TRUE(Messages().empty());   // on-image warnings, not message boxes

    OpenNamed(pxtest::WriteRecord("good.pxv", 2, 8, 8));
    EXPECT_TRUE(MainForm->Tracking->Enabled);
    // SleptMs keeps its total from before, so a good record adds no sleep and enables Tracking
    // again.
    EXPECT_EQ(Host().SleptMs(), 9000u);
}

// Finite pixel sizes beyond int pass the open's checks; every integer shown of them saturates.
TEST_F(Open, PixelSizesBeyondIntAreShownSaturated) {
    struct Case {
        float xNm, yNm;
        const char* shown;
    };
    // 1e25 and 3e9 both exceed the int range and show 2147483647. 3.4e38 lies near the float
    // maximum. 150.9 shows truncated as 150.
    const Case cases[] = {{1e25f, 3e9f, "2147483647X2147483647 nm/pix"}, {3.4e38f, 150.9f, "2147483647X150 nm/pix"}};
    for (const Case& c : cases) {
        PRM h = CountsHeader(16, 16, 12);
        h.X_nm_pix = c.xNm;
        h.Y_nm_pix = c.yNm;
        const std::string path = pxtest::TmpPath("huge_scale.pxv");
        pxtest::WriteBytes(path, pxtest::EncodeFrames({MakeFrame(h, 0)}));
        OpenNamed(path);
        ASSERT_TRUE(MainForm->recordRead);
        EXPECT_FALSE(MainForm->scaleRefused) << c.shown;
        const String text = MainForm->StBar->Panels->Items[0]->Text;
        EXPECT_NE(text.find(c.shown), String::npos) << text;
        // Paints at these extreme scales; the case passes if painting returns.
        MainForm->FormPaint(nullptr);   // grid, scale bar and overlays at that scale
    }
}

TEST_F(Open, CancelAndUnopenableFilesLeaveTheProgramUsable) {
    // No record yet: the menus stay disabled.
    Host().ExpectOpenCancel();
    EXPECT_TRUE(px::test::ClickMenu(MainForm->Open));
    EXPECT_FALSE(MainForm->fileLoaded);
    ExpectRecordMenus(false);
    Host().ExpectMessage();
    // The directory does not exist, so opening fails with a message box.
    OpenNamed(pxtest::TmpPath("missing/none.pxv"));
    EXPECT_EQ(Messages(), std::vector<String>{"Can not open data file"});
    EXPECT_FALSE(MainForm->fileLoaded);
    ExpectRecordMenus(false);

    // With a record: cancel and failures keep it.
    const std::string path = pxtest::WriteRecord("keep.pxv", 4, 8, 4);
    OpenNamed(path);
    // Frame 2 is made current so the test can see that a cancelled or failed open keeps it.
    MainForm->FrameTrackBar->Position = 2;
    const String caption = MainForm->Caption;
    Host().ExpectOpenCancel();
    EXPECT_TRUE(px::test::ClickMenu(MainForm->Open));
    EXPECT_EQ(String(MainForm->Caption), caption);
    EXPECT_EQ(MainForm->frNum, 2);
    EXPECT_EQ(MainForm->filename, path);
    Host().ExpectMessage();
    OpenNamed(pxtest::TmpPath("missing/none.pxv"));
    EXPECT_EQ(MainForm->maxFrNum, 4);
    EXPECT_EQ(MainForm->frNum, 2);
    ExpectRecordMenus(true);
    // The kept record still works: NextFr moves from frame 2 to frame 3.
    EXPECT_TRUE(px::test::ClickMenu(MainForm->NextFr));
    EXPECT_EQ(MainForm->frNum, 3);
}

TEST_F(Open, AFileWithoutACompleteFrameIsAFailedOpen) {
    const std::string empty = pxtest::TmpPath("empty.pxv");
    pxtest::WriteBytes(empty, {});
    // The argument is the start of the message text expected.
    Host().ExpectMessage("No complete frame");
    OpenNamed(empty);
    EXPECT_EQ(Messages(), std::vector<String>{"No complete frame in data file"});
    EXPECT_FALSE(MainForm->fileLoaded);
    EXPECT_EQ(MainForm->maxFrNum, 0);
    ExpectRecordMenus(false);
    // With no record the caption is the bare program name.
    EXPECT_EQ(String(MainForm->Caption), "Pixolan");

    // A refused first header after a good record: both messages, the good record stays.
    const std::string good = pxtest::WriteRecord("good2.pxv", 2, 8, 4);
    OpenNamed(good);
    PRM h = CountsHeader(8, 4, 16);
    // This frame size is refused, and the file holds nothing but this header.
    h.frSize = 5'000'001;
    const std::string bad = pxtest::TmpPath("huge.pxv");
    const auto hb = pxv::EncodeHeader(h);
    pxtest::WriteBytes(bad, std::vector<std::uint8_t>(hb.begin(), hb.end()));
    // Both messages are queued in the order they appear.
    Host().ExpectMessage("Frame Read Error").ExpectMessage("No complete frame");
    OpenNamed(bad);
    // The good record's frames, menus and caption stay after the refused header.
    EXPECT_TRUE(MainForm->fileLoaded);
    EXPECT_EQ(MainForm->maxFrNum, 2);
    EXPECT_EQ(MainForm->filename, bad);
    EXPECT_EQ(String(MainForm->Caption), "Pixolan - " + good + " (2 frames, 0 Mb)");
    ExpectRecordMenus(true);
}

TEST_F(Open, ClosesTheAnalysisWindowsAndClearsTheRegion) {
    OpenNamed(pxtest::WriteRecord("win.pxv", 2, 8, 4));
    // Opens the spot window through its menu handler, shows the area window and sets the region
    // flags, so the reopen below has something to clear.
    MainForm->SpotingClick(nullptr);
    AreaForm->Show();
    MainForm->area_open = true;
    MainForm->dr_rect = true;
    MainForm->profLen = 7;
    OpenNamed(MainForm->filename);
    EXPECT_FALSE(MainForm->spotOpen);
    EXPECT_FALSE(MainForm->area_open);
    EXPECT_FALSE(MainForm->dr_rect);
    EXPECT_EQ(MainForm->profLen, 0);
    // Spoting is enabled again after the reopen.
    EXPECT_TRUE(MainForm->Spoting->Enabled);
}

// A shorter record takes the place of a longer one with its memory: the longer one's frames leave the
// record store and their blocks go back to the system. A failed open keeps the record it found.
TEST_F(Open, AShorterRecordReleasesTheMemoryOfTheLongerOne) {
    // Baseline taken before any record is open, so each check is a difference from it.
    const std::size_t before = pxv::PixelBlock::MappedBytes();
    OpenNamed(pxtest::WriteRecord("mem_long.pxv", 60, 256, 256));
    ASSERT_EQ(MainForm->maxFrNum, 60);
    // 60 frames × 256 × 256 pixels × 2 bytes is the least the long record can map.
    EXPECT_GE(pxv::PixelBlock::MappedBytes() - before, std::size_t(60) * 256 * 256 * sizeof(WORD));
    // After a shorter record, only one block of kMinBlockPixels words stays mapped above the
    // baseline, both for 1 frame and for 10.
    const std::size_t oneBlock = pxv::FrameAllocator::kMinBlockPixels * sizeof(WORD);
    for (int frames : {1, 10}) {
        OpenNamed(pxtest::WriteRecord("mem_short.pxv", frames, 256, 256));
        ASSERT_EQ(MainForm->maxFrNum, frames);
        EXPECT_EQ(pxv::PixelBlock::MappedBytes() - before, oneBlock) << frames << " frames";
        // Buffers past the new last frame, and frame 59 of the long record, are gone.
        EXPECT_FALSE(MainForm->greenBuf[frames]);
        EXPECT_FALSE(MainForm->greenBuf[59]);
    }
    pxtest::WriteBytes(pxtest::TmpPath("mem_none.pxv"), {});
    Host().ExpectMessage("No complete frame in data file");
    OpenNamed(pxtest::TmpPath("mem_none.pxv"));
    // The failed open leaves the 10-frame record's memory as it was, and its frame 9 still reads
    // back its pixels.
    EXPECT_EQ(pxv::PixelBlock::MappedBytes() - before, oneBlock);
    EXPECT_EQ(MainForm->greenBuf[9][0], pxtest::PixelOf(9, 0, 16));
}

TEST_F(Open, OverlayAnchorsStayInsideTheNewFrame) {
    MainForm->scaleBarX = 500;
    MainForm->paletteY = 300;
    OpenNamed(pxtest::WriteRecord("small.pxv", 1, 100, 60));
    // The anchors are pulled inside the 100 × 60 frame, to 30 pixels from the right edge and 20
    // from the bottom; paletteX was already inside and stays at 10.
    EXPECT_EQ(MainForm->scaleBarX, 70);
    EXPECT_EQ(MainForm->paletteY, 40);
    EXPECT_EQ(MainForm->paletteX, 10);
}

}   // namespace
