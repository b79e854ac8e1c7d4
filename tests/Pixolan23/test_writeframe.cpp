// Writing the current frame: the frame encoding on plain data and the save commands of the main window.
#include <filesystem>

#include "PixolanTestSupport.h"
#include "TestDisk.h"
#include "reading/FrameWriter.h"

using pxtest::CountsHeader;
using pxtest::MakeFrame;
using pxtest::Program;
using pxv::Status;

namespace {

// Writes one frame to a file and reads the file back.
pxv::Record WriteAndRead(const PRM& h, std::vector<WORD>& frame, int sx, int sy, const pxv::FrameWriteOptions& o,
                         Status expect = Status::Ok, std::int64_t* fileBytes = nullptr) {
    // The file size is read even when the write is expected to fail, so a refused write can be
    // shown to leave an empty file; the record is then read back from the same path.
    const std::string path = pxtest::TmpPath("wf.pxv");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_EQ(pxv::WriteProcessedFrame(f, h, ADD_PRM{}, frame, sx, sy, o), expect);
    std::fclose(f);
    if (fileBytes) *fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    return pxv::ReadRecordFile(path);
}

TEST(WriteFrame, BitsPerPixelFollowTheLargestCount) {
    struct Case {
        WORD largest;
        bool twoBytes;
        int bitsPix;
        int bytesPerPixel;
    };
    // Each row gives the largest pixel value, the twoBytes option, the bitsPix expected in the
    // header and the bytes each pixel takes in the file. Without twoBytes, 255 needs 8 bits in one
    // byte and 256 needs 9 bits in two. With twoBytes even 0 is written as 9 bits in two bytes.
    // Values 0 and 1 still take a whole byte each.
    const Case cases[] = {
        {0, false, 1, 1},      {1, false, 1, 1},  {255, false, 8, 1}, {256, false, 9, 2},
        {65535, false, 16, 2}, {255, true, 9, 2}, {0, true, 9, 2},    {4095, true, 12, 2},
    };
    for (const Case& c : cases) {
        std::vector<WORD> frame{0, 1, c.largest, 7, 3, 2};
        // Clamping makes c.largest the maximum of the frame. For example, largest 1 turns
        // {0,1,1,7,3,2} into {0,1,1,1,1,1}.
        for (WORD& v : frame) v = std::min(v, c.largest);
        PRM h = CountsHeader(3, 2, 16);
        h.params = prmLaser1On;
        std::int64_t bytes = 0;
        pxv::FrameWriteOptions o;
        o.twoBytes = c.twoBytes;
        const pxv::Record r = WriteAndRead(h, frame, 3, 2, o, Status::Ok, &bytes);
        ASSERT_EQ(r.frames.size(), 1u) << c.largest;
        EXPECT_EQ(r.frames[0].prm.bitsPix, c.bitsPix) << c.largest;
        // The writer adds prmPixelCounts and keeps the bits already set.
        EXPECT_EQ(r.frames[0].prm.params, prmLaser1On | prmPixelCounts) << c.largest;
        // The file holds 48 bytes besides the pixels. For example, largest 256 gives 48 + 6 × 2 =
        // 60 bytes.
        EXPECT_EQ(bytes, 48 + 6 * c.bytesPerPixel) << c.largest;
        EXPECT_EQ(r.frames[0].pixels, frame) << c.largest;
    }
}

TEST(WriteFrame, RegionOfAnEdgeFormHeaderMovesTheOriginAndSetsBit7) {
    std::vector<WORD> frame(6 * 4);
    for (int i = 0; i < 24; ++i) frame[i] = static_cast<WORD>(i);
    PRM h = CountsHeader(6, 4, 16);
    h.params = 0;   // edge form as a camera wrote it
    h.left = 10;
    h.top = 20;
    h.addInfo = 1;
    pxv::FrameWriteOptions o;
    o.useRegion = true;
    // The region spans columns 2..4 and rows 1..2: right and bottom are exclusive, so it is 3 × 2.
    o.region = TRect(2, 1, 5, 3);
    const std::string path = pxtest::TmpPath("region.pxv");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ADD_PRM add;
    add.focusZnm = 77;
    ASSERT_EQ(pxv::WriteProcessedFrame(f, h, add, frame, 6, 4, o), Status::Ok);
    std::fclose(f);
    const pxv::Record r = pxv::ReadRecordFile(path);
    ASSERT_EQ(r.frames.size(), 1u);
    const PRM& w = r.frames[0].prm;
    // The stored origin is the header's origin plus the region's corner: 10 + 2 = 12 and 20 + 1 =
    // 21.
    EXPECT_EQ(w.left, 12);
    EXPECT_EQ(w.top, 21);
    EXPECT_EQ(w.width, 3);
    EXPECT_EQ(w.height, 2);
    EXPECT_EQ(w.frSize, 6);
    EXPECT_TRUE(w.params & prmPixelCounts);
    // The extra parameters reach the file unchanged alongside the cut frame.
    EXPECT_EQ(r.frames[0].addPrm.focusZnm, 77);
    // Row 1, columns 2..4 give 6 + 2 = 8, 9, 10, and row 2 gives 14, 15, 16.
    EXPECT_EQ(r.frames[0].pixels, (std::vector<WORD>{8, 9, 10, 14, 15, 16}));
}

TEST(WriteFrame, RegionFromALargerFrameIsClippedAndOneOutsideIsRefused) {
    std::vector<WORD> frame(4 * 3, 5);
    pxv::FrameWriteOptions o;
    o.useRegion = true;
    o.region = TRect(2, 1, 40, 30);   // drawn on an earlier 40 x 30 frame
    // On this 4 × 3 frame the region is clipped to columns 2..3 and rows 1..2, giving 2 × 2.
    const pxv::Record r = WriteAndRead(CountsHeader(4, 3, 16), frame, 4, 3, o);
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.frames[0].prm.width, 2);
    EXPECT_EQ(r.frames[0].prm.height, 2);
    o.region = TRect(10, 10, 20, 20);
    // The size starts at -1, so 0 proves the refused write left the opened file empty.
    std::int64_t bytes = -1;
    WriteAndRead(CountsHeader(4, 3, 16), frame, 4, 3, o, Status::BadGeometry, &bytes);
    EXPECT_EQ(bytes, 0);
}

// The frame is taken by non-const reference and reversed in place, so the caller's vector changes
// as well as the file.
TEST(WriteFrame, MirroringReversesEveryRowAndStaysInTheFrame) {
    std::vector<WORD> frame{1, 2, 3, 4, 5, 6};
    pxv::FrameWriteOptions o;
    o.mirrorLeftRight = true;
    const pxv::Record r = WriteAndRead(CountsHeader(3, 2, 16), frame, 3, 2, o);
    const std::vector<WORD> mirrored{3, 2, 1, 6, 5, 4};
    EXPECT_EQ(frame, mirrored);
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.frames[0].pixels, mirrored);
}

TEST(WriteFrame, AFullDiskIsReported) {
    // Every write to /dev/full fails for lack of space.
    std::FILE* f = std::fopen("/dev/full", "wb");
    if (!f) GTEST_SKIP() << "no /dev/full";
    // Unbuffered, each write reaches the device at once, so the failure shows in
    // WriteProcessedFrame's status and not only at fclose.
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::vector<WORD> frame(64, 300);
    EXPECT_EQ(pxv::WriteProcessedFrame(f, CountsHeader(8, 8, 16), ADD_PRM{}, frame, 8, 8, {}), Status::WriteError);
    std::fclose(f);
}

class Save : public Program {
protected:
    void SetUp() override {
        Start();
        // The source record has 8 × 6 frames, the size the tests below rely on (48 pixels, rows 8
        // wide).
        record_ = pxtest::WriteRecord("save_src.pxv", 2, 8, 6);
        OpenNamed(record_);
    }
    std::string record_;
};

TEST_F(Save, CurrentFrameAsDataFileWithMenuOptions) {
    const std::string out = pxtest::TmpPath("saved.pxv");
    Host().ExpectSave(out);
    ASSERT_TRUE(px::test::ClickMenu(MainForm->SaveAs));
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Save).at(0).title, "Save Current Frame as PXV Data File");
    pxv::Record r = pxv::ReadRecordFile(out);
    ASSERT_EQ(r.frames.size(), 1u);
    // The saved frame equals the first 48 pixels of greenBuf[0], the 8 × 6 frame that is
    // displayed.
    EXPECT_EQ(r.frames[0].pixels, std::vector<WORD>(MainForm->greenBuf[0].get(), MainForm->greenBuf[0].get() + 48));

    // The two Settings toggles, and a region drawn.
    ASSERT_TRUE(px::test::ClickMenu(MainForm->SavePXV_2bytes));
    ASSERT_TRUE(px::test::ClickMenu(MainForm->MirrorLeftRight));
    EXPECT_TRUE(MainForm->SavePXV_2bytes->Checked);
    // With dr_rect set, area TRect(1, 2, 4, 5) is used as a 3 × 3 region starting at column 1.
    MainForm->dr_rect = true;
    MainForm->area = TRect(1, 2, 4, 5);
    Host().ExpectSave(out);
    ASSERT_TRUE(px::test::ClickMenu(MainForm->SaveAs));
    r = pxv::ReadRecordFile(out);
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.frames[0].prm.width, 3);
    EXPECT_EQ(r.frames[0].prm.height, 3);
    EXPECT_EQ(r.frames[0].prm.left, 1);
    // With the two-byte option on, the header shows at least 9 bits per pixel.
    EXPECT_GE(r.frames[0].prm.bitsPix, 9);
    // Row 2 of the mirrored frame, columns 1..3: source columns 6, 5, 4.
    EXPECT_EQ(r.frames[0].pixels[0], pxtest::PixelOf(0, 2 * 8 + 6, 16));
    // Neither successful save produced a message.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Save, WriteFailuresGiveOneMessageAndCancelWritesNothing) {
    Host().ExpectSaveCancel();
    ASSERT_TRUE(px::test::ClickMenu(MainForm->SaveAs));
    // /dev/full is tried only where it exists.
    if (std::filesystem::exists("/dev/full")) {
        Host().ExpectSave("/dev/full").ExpectMessage();
        ASSERT_TRUE(px::test::ClickMenu(MainForm->SaveAs));
    }
    Host().ExpectSave(pxtest::TmpPath("missing/dir/out.pxv")).ExpectMessage();
    ASSERT_TRUE(px::test::ClickMenu(MainForm->SaveAs));
    // Every failure gives the same text, and the cancelled save gives none.
    for (const String& m : Messages()) EXPECT_EQ(m, "Can not write data file");
}

// Both saves write the file a link points to and keep the link; a disk that fills up keeps the
// earlier file whole, says so and leaves no temporary file.
TEST_F(Save, FrameAndPictureFollowLinksAndAFullDiskKeepsTheEarlierFile) {
    namespace fs = std::filesystem;
    const std::string shared = pxtest::TmpPath("shared");
    // The directory is emptied on each run, so the final count of two entries holds.
    fs::remove_all(shared);
    fs::create_directories(shared);
    struct Case {
        const char* name;
        TMenuItem* command;
    };
    const Case cases[] = {{"frame.pxv", MainForm->SaveAs}, {"picture.bmp", MainForm->SaveIm}};
    for (const Case& c : cases) {
        const std::string target = shared + "/" + c.name, link = pxtest::TmpPath(std::string("link_") + c.name);
        // The target starts as 3 bytes, so a size above 100 shows the save replaced its content.
        pxtest::WriteBytes(target, {1, 2, 3});
        fs::remove(link);
        fs::create_symlink(target, link);
        Host().ExpectSave(link);
        ASSERT_TRUE(px::test::ClickMenu(c.command));
        // The link is still a link, so the save wrote through it to the target.
        EXPECT_TRUE(fs::is_symlink(link)) << c.name;
        const auto saved = pxtest::ReadBytes(target);
        EXPECT_GT(saved.size(), 100u) << c.name;

        Host().ExpectSave(link);
        // A failed data save shows a message, while a failed picture save raises an exception.
        if (c.command == MainForm->SaveAs) Host().ExpectMessage("Can not write data file");
        else Host().ExpectException("Cannot write file");
        {
            // The 60-byte limit holds only inside this block, so the checks after it and the next
            // case run without it.
            px::test::FileSizeLimit full(60);
            ASSERT_TRUE(px::test::ClickMenu(c.command));
        }
        EXPECT_TRUE(fs::is_symlink(link)) << c.name;
        // The target is byte for byte the earlier save after the failed one.
        EXPECT_EQ(pxtest::ReadBytes(target), saved) << c.name;
    }
    EXPECT_EQ(pxv::ReadRecordFile(shared + "/frame.pxv").frames.size(), 1u);
    TBitmap picture;
    picture.LoadFromFile(shared + "/picture.bmp");
    EXPECT_EQ(picture.Width, MainForm->Bmp->Width);
    // Only the two targets remain, so no temporary file was left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 2);
}

TEST_F(Save, PictureOfTheRegionChecksItsVisibility) {
    TMainForm& m = *MainForm;
    m.dr_rect = true;
    m.area = TRect(2, 2, 6, 5);
    // At zoom 2 the painted bitmap is twice the frame's size.
    m.zoom = 2;
    m.FormPaint(nullptr);   // the bitmap takes the zoomed frame's size
    // With shX 6 the region's left edge is scrolled off, which gives the first of the two
    // messages.
    m.shX = 6;              // left edge scrolled off
    Host().ExpectMessage();
    m.SaveImClick(nullptr);
    m.shX = 100;
    m.shY = 0;
    m.area = TRect(0, 0, 8, 6);
    // shX -3000 puts the whole region outside the bitmap, which gives the second message.
    m.shX = -3000;   // entirely right of the bitmap
    Host().ExpectMessage();
    m.SaveImClick(nullptr);
    EXPECT_EQ(Messages(), (std::vector<String>{"Error - part of ROI invisible", "Error - nonvisible ROI"}));

    // A region of one pixel at zoom 2 is taken with its border instead of a negative size.
    m.shX = 0;
    // A one-pixel region at zoom 2 becomes a 2 × 2 bitmap.
    m.area = TRect(3, 3, 4, 4);
    const std::string out = pxtest::TmpPath("roi.bmp");
    std::filesystem::remove(out);
    Host().ExpectSave(out);
    m.SaveImClick(nullptr);
    const auto save = Host().LogOf(TScriptedHost::Kind::Save);
    // Only one save dialog was logged: the two refused regions never opened one.
    ASSERT_EQ(save.size(), 1u);
    EXPECT_EQ(save[0].title, "Save Current Image as .bmp");
    EXPECT_EQ(save[0].filter, "Windows Bitmap (*.bmp) (24 bit/pix)|*.bmp");
    EXPECT_EQ(m.Bmp24->Width, 2);
    EXPECT_EQ(m.Bmp24->Height, 2);
    EXPECT_TRUE(std::filesystem::exists(out));

    // Without a region the whole painted bitmap; cancel saves nothing.
    m.dr_rect = false;
    Host().ExpectSaveCancel();
    ASSERT_TRUE(px::test::ClickMenu(m.SaveIm));
    // After the cancel, Bmp24 is still the 2-wide bitmap from the region save.
    EXPECT_EQ(m.Bmp24->Width, 2);
}

}   // namespace
