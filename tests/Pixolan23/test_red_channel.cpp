// The red channel: loading a red record beside the green one, its refusals, the red frame built with
// every green frame, cross-talk and filters, hiding, unloading and the LUT window's red table.
#include <algorithm>
#include <vector>

#include "LUTset.h"
#include "PixolanTestSupport.h"
#include "reading/RedRecord.h"

using pxtest::CountsHeader;
using pxtest::Program;

namespace {

pxv::Frame Flat(int w, int h, int bitsPix, WORD value) {
    pxv::Frame f;
    f.prm = CountsHeader(w, h, bitsPix);
    f.pixels.assign(static_cast<std::size_t>(w) * h, value);
    return f;
}

std::string WriteFrames(const std::string& name, const std::vector<pxv::Frame>& frames) {
    const std::string path = pxtest::TmpPath(name);
    pxtest::WriteBytes(path, pxtest::EncodeFrames(frames));
    return path;
}

// n flat frames of w x h: frame k has the value base + k.
std::string WriteFlatRecord(const std::string& name, int n, int w, int h, WORD base, int bitsPix = 12) {
    std::vector<pxv::Frame> frames;
    for (int k = 0; k < n; ++k) frames.push_back(Flat(w, h, bitsPix, static_cast<WORD>(base + k)));
    return WriteFrames(name, frames);
}

class RedChannel : public Program {
protected:
    void SetUp() override { Start(); }
    TMainForm& M() { return *MainForm; }
    // Loads through the menu; `message`: the refusal expected.
    void LoadRed(const std::string& path, const char* message = nullptr) {
        Host().ExpectOpen(path);
        if (message) Host().ExpectMessage(message);
        ASSERT_TRUE(px::test::ClickMenu(M().LoadNewRed));
    }
    WORD Red(int i = 0) { return M().redOutBuf[i]; }
    void ExpectNoRedChannel() {
        EXPECT_FALSE(M().redLoaded);
        EXPECT_FALSE(M().showRED);
        EXPECT_FALSE(M().UnloadRed->Enabled());
        EXPECT_FALSE(M().HideRed->Enabled());
        EXPECT_FALSE(M().FirstRedFrameOnly->Enabled());
        EXPECT_TRUE(LUTform->mainLUT);
        EXPECT_FALSE(LUTform->LUTtype->Visible());
        EXPECT_EQ(LUTform->curLUT, M().lut);
    }
};

TEST_F(RedChannel, MenuAtStart) {
    EXPECT_EQ(M().RedRec->Caption(), "RED_REC");
    EXPECT_EQ(M().LoadNewRed->Caption(), "Load Record");
    EXPECT_EQ(M().RedON->Caption(), "DO Filters/Actions");
    EXPECT_TRUE(M().RedON->Checked());
    EXPECT_FALSE(M().SubtractGreen->Checked());
    EXPECT_FALSE(M().FirstRedFrameOnly->Checked());
    EXPECT_TRUE(M().doRed);
    ExpectNoRedChannel();
}

// 50 red frames beside 100 green ones: the last red frame stays over the frames without one.
TEST_F(RedChannel, ShorterRedRecordKeepsItsLastFrame) {
    OpenNamed(WriteFlatRecord("red_green100.pxv", 100, 8, 4, 1000));
    const std::string red = WriteFlatRecord("red_red50.pxv", 50, 8, 4, 1000, 11);
    LoadRed(red);
    EXPECT_EQ(M().RedRec->Caption(), "RED(" + red + ")");
    EXPECT_EQ(M().maxRedNum, 50);
    EXPECT_EQ(M().redPalSize, 2048);
    EXPECT_TRUE(M().redLoaded);
    EXPECT_TRUE(M().showRED);
    EXPECT_TRUE(M().UnloadRed->Enabled());
    EXPECT_TRUE(M().HideRed->Enabled());
    EXPECT_TRUE(M().FirstRedFrameOnly->Enabled());
    // The LUT window edits the red table, built for the red levels.
    EXPECT_FALSE(LUTform->mainLUT);
    EXPECT_TRUE(LUTform->LUTtype->Visible());
    EXPECT_EQ(LUTform->LUTtype->Caption(), "RedLUT");
    EXPECT_EQ(M().redLUT[1000], 1001);
    EXPECT_EQ(M().redLUT[2047], 2047);

    EXPECT_EQ(M().frNum, 0);
    EXPECT_EQ(Red(), 1000);
    EXPECT_EQ(M().redXsz, 8);
    EXPECT_EQ(M().redYsz, 4);
    // Frame 0 shows green and red.
    EXPECT_GT(GetRValue(px::test::BackingPixel(MainForm, 3, 2)), 100);
    EXPECT_GT(GetGValue(px::test::BackingPixel(MainForm, 3, 2)), 0);

    for (int f = 1; f < 100; ++f) {
        M().NextFrClick(nullptr);
        ASSERT_EQ(M().frNum, f);
        ASSERT_EQ(Red(), 1000 + std::min(f, 49)) << "frame " << f;
    }
}

// Each refusal takes the whole red record; a first load that fails leaves no red channel.
TEST_F(RedChannel, RefusedRedRecords) {
    OpenNamed(WriteFlatRecord("red_green.pxv", 3, 8, 4, 10));
    struct Case {
        const char* what;
        void (*spoil)(pxv::Frame&);
        const char* message;
    };
    const Case cases[] = {
        {"header promising more pixels than stored", [](pxv::Frame& f) { f.prm.width = 9; }, "Red Frame Read Error!!!"},
        {"negative frSize", [](pxv::Frame& f) { f.prm.frSize = -32; }, "Red Frame Read Error!!!"},
        {"empty geometry", [](pxv::Frame& f) { f.prm.height = 0; }, "Red Frame Read Error!!!"},
        {"edge form with bin 0",
         [](pxv::Frame& f) {
             f.prm.params = 0;
             f.prm.bin = 0;
         },
         "Red Frame Read Error!!!"},
        {"more than 16 bits", [](pxv::Frame& f) { f.prm.bitsPix = 32; }, "Red Frame Read Error!!!"},
        {"5,000,000 pixels", [](pxv::Frame& f) { f.prm.frSize = 5'000'000; }, "Red Image Size is too big"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<pxv::Frame> frames{Flat(8, 4, 12, 500), Flat(8, 4, 12, 600)};
        std::vector<std::uint8_t> bytes = pxtest::EncodeFrames({frames[0]});
        const PRM good = frames[1].prm;
        c.spoil(frames[1]);   // header spoilt, pixels as stored
        const auto header = pxv::EncodeHeader(frames[1].prm);
        bytes.insert(bytes.end(), header.begin(), header.end());
        std::vector<std::uint8_t> pixels;
        pxv::EncodePixels(frames[1].pixels, pxv::BytesPerPixel(good.bitsPix), pixels);
        bytes.insert(bytes.end(), pixels.begin(), pixels.end());
        const std::string path = pxtest::TmpPath("red_refused.pxv");
        pxtest::WriteBytes(path, bytes);
        LoadRed(path, c.message);
        EXPECT_EQ(M().RedRec->Caption(), "RED_REC");
        ExpectNoRedChannel();
        EXPECT_FALSE(M().ReadREDframe());
    }
    // A cut last frame and a file without a complete frame.
    std::vector<std::uint8_t> bytes = pxtest::EncodeFrames({Flat(8, 4, 12, 500), Flat(8, 4, 12, 600)});
    bytes.resize(bytes.size() - 3);
    pxtest::WriteBytes(pxtest::TmpPath("red_cut.pxv"), bytes);
    LoadRed(pxtest::TmpPath("red_cut.pxv"), "Red Frame Read Error!!!");
    ExpectNoRedChannel();
    pxtest::WriteBytes(pxtest::TmpPath("red_empty.pxv"), {});
    LoadRed(pxtest::TmpPath("red_empty.pxv"), "Red Frame Read Error!!!");
    ExpectNoRedChannel();

    LoadRed(pxtest::TmpPath("red_missing.pxv"), "Cannot open RED File");
}

// A failed load over a loaded red channel ends as "Unload Red".
TEST_F(RedChannel, FailedSecondLoadLeavesNoRedChannel) {
    OpenNamed(WriteFlatRecord("red_green2.pxv", 4, 8, 4, 10));
    LoadRed(WriteFlatRecord("red_ok.pxv", 4, 8, 4, 700));
    ASSERT_EQ(Red(), 700);
    std::vector<std::uint8_t> bytes = pxtest::EncodeFrames({Flat(8, 4, 12, 1), Flat(8, 4, 12, 2)});
    bytes.resize(bytes.size() - 1);
    pxtest::WriteBytes(pxtest::TmpPath("red_cut2.pxv"), bytes);
    LoadRed(pxtest::TmpPath("red_cut2.pxv"), "Red Frame Read Error!!!");
    ExpectNoRedChannel();
    EXPECT_EQ(M().RedRec->Caption(), "RED_Rec");
    EXPECT_EQ(Red(), 0);
    M().NextFrClick(nullptr);
    EXPECT_EQ(Red(), 0);
}

TEST_F(RedChannel, UnloadHideAndShow) {
    OpenNamed(WriteFlatRecord("red_green3.pxv", 3, 8, 4, 10));
    LoadRed(WriteFlatRecord("red_3.pxv", 3, 8, 4, 300));
    px::test::PressKey(MainForm, VK_INSERT);   // Hide Red
    EXPECT_FALSE(M().showRED);
    EXPECT_EQ(M().HideRed->Caption(), "Show RED");
    EXPECT_EQ(GetRValue(px::test::BackingPixel(MainForm, 1, 1)), 0);
    px::test::PressKey(MainForm, VK_INSERT);
    EXPECT_TRUE(M().showRED);
    EXPECT_EQ(M().HideRed->Caption(), "Hide RED");

    ASSERT_TRUE(px::test::ClickMenu(M().UnloadRed));
    ExpectNoRedChannel();
    EXPECT_EQ(M().RedRec->Caption(), "RED_Rec");
    EXPECT_EQ(M().redXsz, 0);
    EXPECT_EQ(Red(), 0);
    M().NextFrClick(nullptr);   // no red frame is read any more
    EXPECT_EQ(Red(), 0);
    EXPECT_FALSE(px::test::ClickMenu(M().HideRed));
}

// A red record's memory goes with it: when a shorter one replaces it, when it is unloaded and when a
// load over it is refused.
TEST_F(RedChannel, ARedRecordsMemoryGoesWithIt) {
    OpenNamed(WriteFlatRecord("red_green_mem.pxv", 2, 256, 256, 10));
    const std::size_t before = pxv::PixelBlock::MappedBytes();
    const std::string longRed = WriteFlatRecord("red_long.pxv", 60, 256, 256, 100);
    LoadRed(longRed);
    EXPECT_GE(pxv::PixelBlock::MappedBytes() - before, std::size_t(60) * 256 * 256 * sizeof(WORD));
    LoadRed(WriteFlatRecord("red_short.pxv", 1, 256, 256, 200));
    EXPECT_EQ(M().maxRedNum, 1);
    EXPECT_EQ(Red(), 200);
    EXPECT_EQ(pxv::PixelBlock::MappedBytes() - before, pxv::FrameAllocator::kMinBlockPixels * sizeof(WORD));
    EXPECT_FALSE(M().redBuf[1]);
    ASSERT_TRUE(px::test::ClickMenu(M().UnloadRed));
    EXPECT_EQ(pxv::PixelBlock::MappedBytes(), before);

    LoadRed(longRed);
    std::vector<std::uint8_t> bytes = pxtest::EncodeFrames({Flat(256, 256, 12, 1), Flat(256, 256, 12, 2)});
    bytes.resize(bytes.size() - 1);
    pxtest::WriteBytes(pxtest::TmpPath("red_cut_mem.pxv"), bytes);
    LoadRed(pxtest::TmpPath("red_cut_mem.pxv"), "Red Frame Read Error!!!");
    ExpectNoRedChannel();
    EXPECT_EQ(pxv::PixelBlock::MappedBytes(), before);
}

// A red frame of another size is not shown over the green one, and is filtered on its own geometry.
TEST_F(RedChannel, RedFrameOfAnotherSize) {
    OpenNamed(WriteFlatRecord("red_green4.pxv", 2, 4, 4, 10));
    pxv::Frame red = Flat(6, 6, 12, 0);
    red.pixels[2 * 6 + 2] = 2100;
    M().Smoothing->Checked = true;
    LoadRed(WriteFrames("red_6x6.pxv", {red, red}));
    EXPECT_EQ(M().redXsz, 6);
    EXPECT_EQ(Red(2 * 6 + 2), 100);   // 2100 / 21 at the centre of the smoothing mask
    ASSERT_TRUE(px::test::ClickMenu(M().HideRed));
    EXPECT_FALSE(M().showRED);
    ASSERT_TRUE(px::test::ClickMenu(M().HideRed));   // another size: stays hidden
    EXPECT_FALSE(M().showRED);
    EXPECT_EQ(M().HideRed->Caption(), "Show RED");
}

// An edge-form red header is taken at its pixel-count size, and then shown over a green frame of that size.
TEST_F(RedChannel, EdgeFormRedHeader) {
    OpenNamed(WriteFlatRecord("red_green5.pxv", 2, 8, 4, 10));
    pxv::Frame red = Flat(8, 4, 12, 400);
    red.prm.params = 0;
    red.prm.left = 200;
    red.prm.width = 216;   // (216 - 200) / 2 = 8
    red.prm.top = 10;
    red.prm.height = 18;   // (18 - 10) / 2 = 4
    red.prm.bin = 2;
    LoadRed(WriteFrames("red_edges.pxv", {red}));
    EXPECT_EQ(M().redPrm[0].width, 8);
    EXPECT_EQ(M().redPrm[0].height, 4);
    EXPECT_EQ(M().redPrm[0].left, 100);
    EXPECT_TRUE(M().redPrm[0].params & prmPixelCounts);
    EXPECT_EQ(M().redXsz, 8);
    EXPECT_EQ(M().redYsz, 4);
    ASSERT_TRUE(px::test::ClickMenu(M().HideRed));
    ASSERT_TRUE(px::test::ClickMenu(M().HideRed));
    EXPECT_TRUE(M().showRED);
}

TEST_F(RedChannel, CrossTalkAndFilterSwitch) {
    OpenNamed(WriteFlatRecord("red_green6.pxv", 2, 4, 4, 1000));
    pxv::Frame red0 = Flat(4, 4, 12, 150), red1 = Flat(4, 4, 12, 250);
    red0.pixels[5] = 80;
    ASSERT_TRUE(px::test::ClickMenu(M().SubtractGreen));
    EXPECT_TRUE(M().SubtractGreen->Checked());
    LoadRed(WriteFrames("red_ct.pxv", {red0, red1}));
    EXPECT_EQ(Red(0), 50);   // 150 - 1000 * 0.1
    EXPECT_EQ(Red(5), 0);    // 80 is below the cross-talk
    ASSERT_TRUE(px::test::ClickMenu(M().SubtractGreen));

    // Previous-frame subtraction applies to the red frame only while its filters are on.
    M().SubtrPrevFrame->Checked = true;
    M().NextFrClick(nullptr);
    EXPECT_EQ(Red(0), 100);   // 250 - 150
    ASSERT_TRUE(px::test::ClickMenu(M().RedON));
    EXPECT_EQ(M().RedON->Caption(), "Filters/Actions OFF");
    EXPECT_FALSE(M().doRed);
    EXPECT_TRUE(M().ReadREDframe());
    EXPECT_EQ(Red(0), 250);   // copied only
    ASSERT_TRUE(px::test::ClickMenu(M().RedON));
    EXPECT_EQ(M().RedON->Caption(), "Filters/Actions ON");
    EXPECT_TRUE(M().doRed);
}

// The previous red frame is subtracted only when it has the current red frame's pixel count.
TEST_F(RedChannel, PreviousRedFrameOfAnotherSizeIsNotSubtracted) {
    OpenNamed(WriteFlatRecord("red_green7.pxv", 2, 6, 6, 10));
    M().SubtrPrevFrame->Checked = true;
    LoadRed(WriteFrames("red_prev.pxv", {Flat(8, 8, 12, 100), Flat(6, 6, 12, 150)}));
    M().NextFrClick(nullptr);
    EXPECT_EQ(M().redXYsz, 36);
    EXPECT_EQ(Red(0), 150);
    EXPECT_EQ(Red(35), 150);
}

TEST_F(RedChannel, FirstFrameOnly) {
    OpenNamed(WriteFlatRecord("red_green8.pxv", 3, 8, 4, 10));
    LoadRed(WriteFlatRecord("red_first.pxv", 3, 8, 4, 900));
    M().NextFrClick(nullptr);
    M().NextFrClick(nullptr);
    ASSERT_EQ(Red(), 902);
    ASSERT_TRUE(px::test::ClickMenu(M().FirstRedFrameOnly));
    EXPECT_TRUE(M().FirstRedFrameOnly->Checked());
    EXPECT_EQ(M().frNum, 0);
    EXPECT_EQ(Red(), 900);
    for (int f = 1; f < 3; ++f) {
        M().NextFrClick(nullptr);
        EXPECT_EQ(M().greenOutBuf[0], 10 + f);
        EXPECT_EQ(Red(), 900);
    }
    ASSERT_TRUE(px::test::ClickMenu(M().FirstRedFrameOnly));
    M().NextFrClick(nullptr);
    EXPECT_EQ(Red(), 901);
}

// Without a green record the red frame 0 is built alone; nothing is stepped.
TEST_F(RedChannel, RedLoadBeforeAnyRecord) {
    LoadRed(WriteFlatRecord("red_alone.pxv", 2, 8, 4, 321));
    EXPECT_EQ(M().frNum, 0);
    EXPECT_TRUE(M().redLoaded);
    EXPECT_EQ(Red(), 321);
    EXPECT_EQ(M().redXYsz, 32);
    // The green record opened afterwards gets its red frames.
    OpenNamed(WriteFlatRecord("red_green9.pxv", 2, 8, 4, 10));
    M().NextFrClick(nullptr);
    EXPECT_EQ(Red(), 322);
}

TEST(RedRecord, PaletteSizeWithinTheTables) {
    struct Case {
        int bitsPix, palSize;
    };
    for (const Case c : {Case{1, 4}, Case{8, 256}, Case{16, 65536}}) {
        const std::vector<std::uint8_t> bytes = pxtest::EncodeFrames({Flat(2, 2, c.bitsPix, 1)});
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
        std::vector<pxv::FrameBuf> pixels(pxv::kMaxFrames);
        std::vector<PRM> prm(pxv::kMaxFrames);
        std::vector<ADD_PRM> add(pxv::kMaxFrames);
        const pxv::RedLoadResult r = pxv::LoadRedRecord(f, {pixels, prm, add});
        std::fclose(f);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.frames, 1);
        EXPECT_EQ(r.palSize, c.palSize) << c.bitsPix;
    }
}

// A red frame promising more pixels than the file holds refuses the record before its slot is touched.
TEST(RedRecord, AHeaderPromisingMoreThanTheFileHoldsIsRefusedBeforeItsPixels) {
    std::vector<std::uint8_t> bytes = pxtest::EncodeFrames({Flat(2, 2, 16, 1)});
    const auto hb = pxv::EncodeHeader(pxtest::CountsHeader(2000, 2000, 16));   // 8 MB of pixels promised
    bytes.insert(bytes.end(), hb.begin(), hb.end());
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    std::vector<pxv::FrameBuf> pixels(pxv::kMaxFrames);
    std::vector<PRM> prm(pxv::kMaxFrames);
    std::vector<ADD_PRM> add(pxv::kMaxFrames);
    pixels[1].reset(new WORD[4]);
    const WORD* before = pixels[1].get();
    const pxv::RedLoadResult r = pxv::LoadRedRecord(f, {pixels, prm, add});
    std::fclose(f);
    EXPECT_EQ(r.status, pxv::RedLoadStatus::ReadError);
    EXPECT_EQ(r.frames, 1);
    EXPECT_EQ(pixels[1].get(), before);
}

}   // namespace
