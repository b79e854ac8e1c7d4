// The RAW and BMP sequence exports of the main window, driven through the scripted dialogs on small
// records; RAW bytes compared with the processed frames, pictures with the painted window bitmap.
#include <filesystem>
#include <functional>

#include "PixolanTestSupport.h"
#include "TestDisk.h"
#include "writing/RawExport.h"

using pxtest::CountsHeader;
using pxtest::Program;
using pxtest::TmpPath;
namespace fs = std::filesystem;

namespace {

// The PXV filter that the save dialog is expected to carry again after every RAW export, and also
// after a cancelled one.
const char* const kPxvFilter = "Data as 'PXV' 1-2 byte/pixel|*.pxv";

// Fixture whose helpers load small records and read back the frames the pipeline produces, so that
// exported bytes can be compared with them.
class Exports : public Program {
protected:
    void Load(const std::vector<pxv::Frame>& frames) {
        // Every load writes to the same temporary name, so each call replaces the previous source
        // file.
        const std::string path = TmpPath("ex_src.pxv");
        pxtest::WriteBytes(path, pxtest::EncodeFrames(frames));
        OpenNamed(path);
        // A failed ASSERT in a helper returns only from the helper, so the calling test still goes
        // on after it.
        ASSERT_TRUE(MainForm->recordRead);
    }
    void LoadRecord(int n, int w, int h, int bits) {
        // pxtest::WriteRecord builds n frames of w x h pixels at the given bit depth under the
        // shared source name.
        OpenNamed(pxtest::WriteRecord("ex_src.pxv", n, w, h, bits));
        ASSERT_TRUE(MainForm->recordRead);
    }
    // A fresh folder whose name has a dot.
    fs::path Folder(const std::string& name) {
        // The ".d.ir" suffix puts a dot in the folder name, so per-frame names are expected to
        // come from the chosen file name and not from the folder.
        const fs::path d = TmpPath(name + ".d.ir");
        // Emptying the folder first means the directory counts later in a test see only that
        // export's files.
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }
    // The processed frame f as the pipeline shows it.
    std::vector<WORD> Processed(int f) {
        TMainForm& m = *MainForm;
        // Setting frNum moves the window's current frame, so any check on frNum has to come before
        // this helper is called.
        m.frNum = f;
        EXPECT_TRUE(m.ReadFrame());
        // Only the first sizeXY values are copied, and sizeXY is the size of the frame just read,
        // so frames of different sizes give vectors of different lengths.
        return {m.greenOutBuf.get(), m.greenOutBuf.get() + m.sizeXY};
    }
    static std::vector<std::uint8_t> Packed(const std::vector<WORD>& px, int bytes) {
        // The output holds px.size() * bytes values: 1 byte or 2 bytes per pixel.
        std::vector<std::uint8_t> out(px.size() * bytes);
        pxwrite::PackRaw(px.data(), px.size(), bytes, out.data());
        return out;
    }
    void HookFrames(std::function<void(int)> atFrame) {
        TTrackBar* bar = MainForm->FrameTrackBar;
        // The lambda captures bar and atFrame by value, so the handler stays valid after this
        // helper returns.
        bar->OnChange = [bar, atFrame](TObject* s) {
            // atFrame runs only while playing and when the bar has reached the current frame, and
            // it runs before the window's own handler handles that step.
            if (MainForm->playing && bar->Position == MainForm->frNum) atFrame(MainForm->frNum);
            MainForm->FrameTrackBarChange(s);
        };
    }
};

}   // namespace

TEST(RawExport, PackingAndRegionsOutsideTheFrame) {
    const WORD px[3] = {300, 255, 0x1234};
    std::uint8_t b[6];
    pxwrite::PackRaw(px, 3, 1, b);
    // 300 is 0x12C, so the 1-byte form keeps 0x2C, which is 44.
    EXPECT_EQ(b[0], 44) << "300 keeps its low byte";
    EXPECT_EQ(b[1], 255);
    pxwrite::PackRaw(px, 3, 2, b);
    // The 2-byte form is low byte first: 300 gives 2C 01, 255 gives FF 00 and 0x1234 gives 34 12.
    EXPECT_EQ(std::vector<std::uint8_t>(b, b + 6), (std::vector<std::uint8_t>{0x2C, 0x01, 0xFF, 0x00, 0x34, 0x12}));
    // 256 levels fit in one byte and 257 levels need two.
    EXPECT_EQ(pxwrite::RawBytesPerPixel(256), 1);
    EXPECT_EQ(pxwrite::RawBytesPerPixel(257), 2);

    // A 3 x 2 frame; a region from (-1, 1) to (3, 4): one column left of it, two rows below.
    const WORD frame[6] = {1, 2, 3, 4, 5, 6};
    // Filling with 99 makes any element the copy leaves unwritten show up in the comparison.
    std::vector<WORD> out(12, 99);
    pxwrite::CopyRegion(frame, {3, 2}, TRect(-1, 1, 3, 4), out.data());
    // The region is 4 x 3 = 12 values. Its first row is frame row 1 from x = -1, giving 0, 4, 5,
    // 6. Rows 2 and 3 lie below the 2-row frame and come out as zeros.
    EXPECT_EQ(out, (std::vector<WORD>{0, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Exports, RawFileOfEightAndTwelveBitRecords) {
    Start();
    TMainForm& m = *MainForm;
    struct Case {
        int bits;
        std::size_t bytes;
        const char* notice;
    };
    // Ten frames of 100 x 100 pixels: 8 bits give 1 byte per pixel, so 100,000 bytes; 12 bits give
    // 2 bytes per pixel, so 200,000 bytes.
    for (const Case& c : {Case{8, 100'000, "RAW file was written in 1 byte/pixel format"},
                          Case{12, 200'000, "RAW file was written in 2 byte/pixel format"}}) {
        LoadRecord(10, 100, 100, c.bits);
        const std::string out = TmpPath("ex_one.raw");
        // Removing the file first ensures the bytes read later come from this export.
        fs::remove(out);
        Host().ExpectSave(out);
        EXPECT_TRUE(px::test::ClickMenu(m.SaveAsRAW));
        const auto save = Host().LogOf(TScriptedHost::Kind::Save).back();
        EXPECT_EQ(save.title, "Save Record as one RAW (pixels only) File");
        EXPECT_EQ(save.filter, "Data as RAW (pixels data only|*.raw");
        EXPECT_EQ(Host().Notices().back(), c.notice);
        // The export is expected to leave the window on the last frame, which is 9.
        EXPECT_EQ(m.frNum, 9);
        // After the RAW export the shared save dialog is expected to be back to its PXV extension
        // and filter.
        EXPECT_EQ(m.SaveDlg->DefaultExt, "*.pxv");
        EXPECT_EQ(m.SaveDlg->Filter, kPxvFilter);
        const auto bytes = pxtest::ReadBytes(out);
        ASSERT_EQ(bytes.size(), c.bytes) << c.bits;
        const int bpp = c.bits == 8 ? 1 : 2;
        // Checking the first and the last frame at offset f * 10,000 * bpp confirms that frames
        // are written in order with no gap or header.
        for (int f : {0, 9}) {
            const auto expected = Packed(Processed(f), bpp);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + f * 10'000 * bpp)) << f;
        }
    }
    // A processed value of 300 in a record of 256 levels is stored as its low byte.
    Load({pxtest::MakeFrame(CountsHeader(4, 2, 16), 0)});
    // The raw buffer is overwritten after loading, so the processed value is 300 while palSize 256
    // selects 1 byte per pixel.
    std::fill_n(m.greenBuf[0].get(), 8, WORD{300});
    m.palSize = 256;
    const std::string out = TmpPath("ex_300.raw");
    Host().ExpectSave(out);
    m.SaveAsRAWClick(nullptr);
    // The 4 x 2 frame gives eight single bytes, each the low byte of 300.
    EXPECT_EQ(pxtest::ReadBytes(out), std::vector<std::uint8_t>(8, 44));
}

// The single file holds the region, drawn on a 40 x 30 frame, also over a smaller frame (zeros, nothing
// read outside); the sequence holds whole frames, named after the chosen name in a dotted folder.
TEST_F(Exports, RegionInTheSingleFileWholeFramesInTheSequence) {
    Start();
    Load({pxtest::MakeFrame(CountsHeader(40, 30, 16), 0), pxtest::MakeFrame(CountsHeader(10, 8, 16), 1),
          pxtest::MakeFrame(CountsHeader(40, 30, 16), 2)});
    TMainForm& m = *MainForm;
    // The region is 20 x 10 = 200 pixels. The 16-bit record gives 2 bytes each, so 400 bytes per
    // frame and 1,200 bytes for all three frames.
    const TRect region(5, 4, 25, 14);
    m.dr_rect = true;
    m.area = region;
    const std::string out = TmpPath("ex_region.raw");
    Host().ExpectSave(out);
    m.SaveAsRAWClick(nullptr);
    const auto bytes = pxtest::ReadBytes(out);
    // The frame size is the same, 200 x 2 bytes, for the 10 x 8 frame too, so a smaller frame does
    // not shorten the file.
    ASSERT_EQ(bytes.size(), 3u * 200 * 2);
    for (int f = 0; f < 3; ++f) {
        const std::vector<WORD> frame = Processed(f);
        std::vector<WORD> expected(200);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                const int fx = region.Left + x, fy = region.Top + y;
                // m.sizeX and m.sizeY are those of frame f after Processed(f). For the 10 x 8
                // frame only columns 5 to 9 and rows 4 to 7 of the region lie inside it;
                // everything else is expected as 0.
                expected[y * 20 + x] = fx < m.sizeX && fy < m.sizeY ? frame[fy * m.sizeX + fx] : 0;
            }
        const auto packed = Packed(expected, 2);
        EXPECT_TRUE(std::equal(packed.begin(), packed.end(), bytes.begin() + f * 400)) << f;
    }

    const fs::path dir = Folder("ex_rawseq");
    // Each frame is written as "cell" plus its index plus ".raw". The closing text, including its
    // stray parenthesis, is matched exactly.
    Host().ExpectSave((dir / "cell.raw").string()).ExpectMessage("RAW files were written in 2 byte/pixel format)");
    EXPECT_TRUE(px::test::ClickMenu(m.SaveAsRAWseq));
    const auto save = Host().LogOf(TScriptedHost::Kind::Save).back();
    EXPECT_EQ(save.title, "Save Record as sequence of RAW (pixels only) Files");
    EXPECT_EQ(save.filter, "Data as Sequence of RAW files|*.raw");
    // The region is still set (dr_rect is true), yet each sequence file must hold the whole
    // processed frame.
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(pxtest::ReadBytes((dir / ("cell" + std::to_string(f) + ".raw")).string()), Packed(Processed(f), 2))
            << f;
    // Exactly three files are expected, so no file under the bare chosen name "cell.raw" may
    // appear.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
    EXPECT_EQ(m.frNum, 2);
    EXPECT_EQ(m.SaveDlg->Filter, kPxvFilter);
}

TEST_F(Exports, RawFailuresCancelAndTheDialogGivenBack) {
    Start();
    LoadRecord(10, 100, 100, 8);
    TMainForm& m = *MainForm;
    // Cancelled: the next record dialog offers PXV again.
    Host().ExpectSaveCancel();
    m.SaveAsRAWClick(nullptr);
    // A cancelled RAW dialog must still give the dialog back to PXV; the Save As call below shows
    // that the next record dialog offers the PXV filter.
    EXPECT_EQ(m.SaveDlg->DefaultExt, "*.pxv");
    Host().ExpectSaveCancel();
    EXPECT_TRUE(px::test::ClickMenu(m.SaveAs));
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Save).back().filter, kPxvFilter);

    // A full disk: a message in place of the success text; the old file stays.
    const std::string out = TmpPath("ex_full.raw");
    const std::vector<std::uint8_t> old{1, 2, 3};
    pxtest::WriteBytes(out, old);
    {
        // The 50,000-byte limit is below the 100,000 bytes this 8-bit record needs. It applies
        // only inside this block.
        px::test::FileSizeLimit disk(50'000);
        Host().ExpectSave(out).ExpectMessage("File write ERROR");
        m.SaveAsRAWClick(nullptr);
    }
    // No success notice may appear when the write failed.
    EXPECT_TRUE(Host().Notices().empty());
    // The three old bytes are expected to survive, so the failed export must not replace the
    // existing file.
    EXPECT_EQ(pxtest::ReadBytes(out), old);
    // The pointer and the File menu are expected back to normal after the failure.
    EXPECT_EQ(m.Cursor(), crDefault);
    EXPECT_TRUE(m.File->Enabled);

    // A sequence file that cannot be made: the closing message follows.
    const std::string nowhere = TmpPath("ex_no_such_dir/cell.raw");
    Host()
        .ExpectSave(nowhere)
        .ExpectMessage("RAW File open ERROR")
        .ExpectMessage("RAW files were written in 1 byte/pixel format)");
    m.SaveAsRAWseqClick(nullptr);
    {
        // 5,000 bytes is less than one 10,000-byte frame, so the first sequence file fails. c0.raw
        // must not remain afterwards.
        px::test::FileSizeLimit disk(5'000);
        const fs::path dir = Folder("ex_fullseq");
        Host().ExpectSave((dir / "c.raw").string()).ExpectMessage("File write ERROR");
        m.SaveAsRAWseqClick(nullptr);
        EXPECT_FALSE(fs::exists(dir / "c0.raw"));
    }
    // The write error has to be the last message; the closing summary must not follow it.
    EXPECT_EQ(Messages().back(), "File write ERROR") << "no closing message after a write error";
}

TEST_F(Exports, BmpSequenceOfThePaintedRegion) {
    Start();
    LoadRecord(6, 40, 30, 12);
    TMainForm& m = *MainForm;
    // At zoom 2 the region (3, 2)-(23, 12) covers (6, 4)-(46, 24) of the painted bitmap, which is
    // src, 40 x 20 pixels.
    m.zoom = 2;
    m.dr_rect = true;
    m.area = TRect(3, 2, 23, 12);
    m.FormPaint(nullptr);
    const TRect src(6, 4, 46, 24);
    const fs::path dir = Folder("ex_bmp");
    Host().ExpectSave((dir / "cell.bmp").string());
    // Esc is pressed when playback reaches frame 3. Frames 0 to 3 are expected on disk, with frNum
    // left at 2 and the cancel flag cleared.
    HookFrames([](int f) {
        if (f == 3) px::test::PressKey(MainForm, VK_ESCAPE);
    });
    EXPECT_TRUE(px::test::ClickMenu(m.SaveAsBMPSeq));
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Save).back().title, "Save Record as Image Sequence of '*.bmp' files");
    EXPECT_EQ(m.frNum, 2) << "one before the frame where Esc stopped it";
    EXPECT_FALSE(m.cancel);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4) << "frames 0 to 3";
    // The window's plain handler is restored so that stepping frames below does not press Esc
    // again.
    m.FrameTrackBar->OnChange = Handler(MainForm, &TMainForm::FrameTrackBarChange);
    for (int f = 0; f < 4; ++f) {
        TBitmap pic;
        pic.LoadFromFile((dir / ("cell" + std::to_string(f) + ".bmp")).string());
        ASSERT_EQ(pic.Width(), src.Width());
        ASSERT_EQ(pic.Height(), src.Height());
        EXPECT_EQ(pic.PixelFormat(), pf24bit);
        // Each frame is read and painted again so that m.Bmp holds that frame's picture when it is
        // compared.
        m.frNum = f;
        m.ReadFrame();
        m.FormPaint(nullptr);
        int differ = 0;
        for (int y = 0; y < src.Height(); ++y)
            for (int x = 0; x < src.Width(); ++x)
                differ += pic.Canvas->Pixels[x][y] != m.Bmp->Canvas->Pixels[src.Left + x][src.Top + y];
        EXPECT_EQ(differ, 0) << f;
    }
}

TEST_F(Exports, BmpSequenceRefusalsAndASaveFailure) {
    Start();
    LoadRecord(3, 40, 30, 12);
    TMainForm& m = *MainForm;
    m.dr_rect = true;
    m.area = TRect(2, 2, 20, 12);
    m.shX = 10;   // scrolled: the region's left half is out of view
    Host().ExpectMessage("Error - part of ROI nonvisible");
    m.SaveAsBMPSeqClick(nullptr);
    m.shX = 0;
    // shY 5000 scrolls the region wholly out of view, which is a different refusal from the partly
    // hidden case.
    m.shY = 5000;
    Host().ExpectMessage("Error - nonvisible ROI");
    m.SaveAsBMPSeqClick(nullptr);
    // Neither refusal may open a save dialog.
    EXPECT_TRUE(Host().LogOf(TScriptedHost::Kind::Save).empty());

    // The whole painted bitmap, into a folder that does not exist: the platform's text, pointer normal.
    m.shY = 0;
    // With no region, the whole painted bitmap is saved; Bmp24 is expected to take the full width
    // of Bmp.
    m.dr_rect = false;
    Host().ExpectSave(TmpPath("ex_no_such_dir/pic.bmp")).ExpectMessage("Cannot create file");
    m.SaveAsBMPSeqClick(nullptr);
    EXPECT_EQ(m.Bmp24->Width(), m.Bmp->Width());
    EXPECT_EQ(m.Cursor(), crDefault);
    // The failed save must leave playback off.
    EXPECT_FALSE(m.playing);
}
