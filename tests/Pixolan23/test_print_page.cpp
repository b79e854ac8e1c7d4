// Printing through the scripted host, the page of frames, the offset subtraction and the help page.
#include <filesystem>
#include <functional>

#include "DDDout.h"
#include "PixolanTestSupport.h"
#include "Printers.h"
#include "PxgraphClass.h"
#include "TestDriver.h"
#include "area.h"
#include "detect.h"
#include "profile.h"
#include "tracking.h"

using pxtest::Program;
using pxtest::TmpPath;

namespace {

// Each test starts the program. Load writes and opens a record; At reads one pixel through the
// canvas.
class PrintPage : public Program {
protected:
    void SetUp() override { Start(); }
    TMainForm& M() { return *MainForm; }
    // n frames of w x h pixels, frame k uniform at 40 + 30 k counts.
    void Load(const std::string& name, int n, int w, int h) {
        std::vector<pxv::Frame> frames;
        for (int k = 0; k < n; ++k) {
            pxv::Frame f;
            f.prm = pxtest::CountsHeader(w, h, 12, 40 * k);
            // Uniform frames give every pixel of a frame one colour: 40, 70, 100 and so on counts.
            f.pixels.assign(static_cast<std::size_t>(w) * h, static_cast<WORD>(40 + 30 * k));
            frames.push_back(std::move(f));
        }
        const std::string path = TmpPath(name);
        pxtest::WriteBytes(path, pxtest::EncodeFrames(frames));
        OpenNamed(path);
        // An ASSERT failing here returns only from Load, so the calling test runs on.
        ASSERT_TRUE(M().recordRead);
    }
    static TColor At(TBitmap& b, int x, int y) { return b.Canvas->Pixels[x][y]; }
};

// ---- printing ----

TEST_F(PrintPage, CancelledPrintDialogPrintsNothingAndLeavesThePicture) {
    TBitmap pic(40, 30);
    pic.Canvas->Brush->Color = clRed;
    pic.Canvas->FillRect(TRect(0, 0, 40, 30));
    // The encoded bytes are kept to prove below that printing leaves the picture as it was.
    const auto bytes = pic.SaveToBytes();
    // The print dialog is answered with cancel.
    Host().ExpectPrintDialog(false);
    M().PrintBmp(&pic);
    EXPECT_TRUE(Host().PrintJobs().empty());
    EXPECT_EQ(pic.SaveToBytes(), bytes);
    // No print job is left open.
    EXPECT_FALSE(Printer()->Printing());
}

TEST_F(PrintPage, OneJobAtPrintZoomWithTheNameStripAndThePictureRestored) {
    // The record's file name is also the print job's title.
    M().OpenDialog->FileName = "/data/cells_01.pxv";
    M().filename = "/data/cells_01.pxv";
    // At zoom 3 the 400 x 300 picture prints as 1200 x 900 device pixels, and the 25-row name
    // strip brings the page to 975 rows. Column 1200 and row 975 lie outside and stay white.
    M().printZoom = 3;
    TBitmap pic(400, 300);
    pic.Canvas->Brush->Color = clRed;
    pic.Canvas->FillRect(TRect(0, 0, 400, 300));
    pic.Canvas->Font->Color = clBlue;
    pic.Canvas->Pen->Color = clGreen;
    const auto bytes = pic.SaveToBytes();
    Host().ExpectPrintDialog(true);
    M().PrintBmp(&pic);
    ASSERT_EQ(Host().PrintJobs().size(), 1u);
    const TPrintJob& job = Host().PrintJobs()[0];
    EXPECT_EQ(job.title, "/data/cells_01.pxv");
    ASSERT_EQ(job.pages.size(), 1u);
    TBitmap& page = *job.pages[0];
    // 1,200 x 975 device pixels: the picture in red, the 25 added rows black (with the white name).
    EXPECT_EQ(At(page, 0, 0), clRed);
    EXPECT_EQ(At(page, 1199, 899), clRed);
    EXPECT_EQ(At(page, 1199, 974), clBlack);
    EXPECT_EQ(At(page, 1200, 500), clWhite);
    EXPECT_EQ(At(page, 1199, 975), clWhite);
    EXPECT_EQ(At(page, 600, 975), clWhite);
    bool nameDrawn = false;
    // A white pixel anywhere in the left half of the black strip shows that the name was drawn.
    for (int y = 900; y < 975 && !nameDrawn; ++y)
        for (int x = 0; x < 600 && !nameDrawn; ++x) nameDrawn = At(page, x, y) == clWhite;
    EXPECT_TRUE(nameDrawn);

    // The picture keeps its size and pixels after printing, but its font and pen colours are left
    // white.
    EXPECT_EQ(pic.Width(), 400);
    EXPECT_EQ(pic.Height(), 300);
    EXPECT_EQ(pic.SaveToBytes(), bytes);
    EXPECT_EQ(pic.Canvas->Font->Color, clWhite);
    EXPECT_EQ(pic.Canvas->Pen->Color, clWhite);
    EXPECT_FALSE(Printer()->Printing());
}

// Every print command at the default zoom (3) on an A4 page of 600 dpi: the whole picture and the name
// strip under it lie on the page. The strip is black over the picture's whole width, so its last row
// ends inside the page exactly when nothing of the picture was cut off.
TEST_F(PrintPage, EveryPrintCommandFitsTheA4PageAtTheDefaultZoom) {
    Load("pp_fit.pxv", 3, 256, 256);
    ASSERT_EQ(M().printZoom, 3);
    // A print command: a label, the window to show first (null for the main window), and the call
    // that prints.
    struct Command {
        const char* name;
        TForm* window;
        std::function<void()> print;
    };
    const Command commands[] = {
        {"Print image", nullptr, [] { MainForm->PrintClick(nullptr); }},
        {"measurements", AreaForm, [] { AreaForm->PrintClick(nullptr); }},
        {"3-D", DDDform, [] { DDDform->PrintClick(nullptr); }},
        {"detection", DetectForm, [] { DetectForm->PrintBmpClick(nullptr); }},
        {"profile", ProfForm, [] { ProfForm->PrintClick(nullptr); }},
        {"manual tracking", TrackForm, [] { TrackForm->PrintGraphClick(nullptr); }},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        // The window is shown before its print call and hidden after it.
        if (c.window) c.window->Show();
        // Pending messages are handled so the shown window can paint before it prints.
        px::test::ProcessMessages();
        const std::size_t jobs = Host().PrintJobs().size();
        Host().ExpectPrintDialog(true);
        c.print();
        ASSERT_EQ(Host().PrintJobs().size(), jobs + 1);
        const TPrintJob& job = Host().PrintJobs().back();
        ASSERT_EQ(job.pages.size(), 1u);
        TBitmap& page = *job.pages[0];
        EXPECT_EQ(job.dotsPerInch, 600);
        EXPECT_EQ(page.Width(), 4960);
        EXPECT_EQ(page.Height(), 7016);
        int bottom = page.Height() - 1;   // the strip's last row: the lowest row not white in column 0
        while (bottom > 0 && At(page, 0, bottom) == clWhite) --bottom;
        ASSERT_EQ(At(page, 0, bottom), clBlack);
        int right = page.Width() - 1;   // the strip's right end in that row
        while (right > 0 && At(page, right, bottom) == clWhite) --right;
        // The strip's last row and right end both lie short of the page edges, so nothing was cut
        // off.
        EXPECT_LT(right, page.Width() - 1);
        EXPECT_LT(bottom, page.Height() - 1);
        // Each picture column is 3 device pixels at zoom 3; the 256-pixel frame gives 768.
        EXPECT_EQ((right + 1) % 3, 0);   // whole picture columns at zoom 3
        EXPECT_EQ((bottom + 1) % 3, 0);
        if (c.window) c.window->Hide();
    }
}

TEST_F(PrintPage, TheNameIsCutFromTheFrontToFit) {
    struct Case {
        int length, width, first;
    };
    // Each case is a name length, a picture width and the first character kept. 50 letters on 300
    // pixels keep the last 18; 30 letters fit whole; 100 letters on 100 pixels keep none, an empty
    // text.
    for (const Case c : {Case{50, 300, 32}, Case{30, 300, 0}, Case{100, 100, 100}}) {
        String name;
        // The name repeats a to z, so the kept tail is known from its start index.
        for (int i = 0; i < c.length; ++i) name += static_cast<char>('a' + i % 26);
        M().filename = name;
        TBitmap pic(c.width, 20);
        std::vector<String> log;
        // The recorder logs each canvas call as a line of text until it is detached.
        px::test::SetRecorder(pic.Canvas, &log);
        Host().ExpectPrintDialog(true, 150);
        M().PrintBmp(&pic);
        px::test::SetRecorder(pic.Canvas, nullptr);
        bool found = false;
        for (const String& l : log)
            if (l.rfind("TextOut 0,20 \"" + name.substr(static_cast<std::size_t>(c.first)) + "\"", 0) == 0)
                found = true;
        EXPECT_TRUE(found) << c.length << " on " << c.width;
    }
    EXPECT_EQ(Host().PrintJobs().size(), 3u);
}

TEST_F(PrintPage, PrintImageShortcutPrintsTheShownPicture) {
    Load("pp_print.pxv", 2, 60, 40);
    Host().ExpectPrintDialog(true);
    // Ctrl+P prints the shown picture in one job.
    px::test::PressKey(MainForm, 'P', TShiftState(ssCtrl));
    ASSERT_EQ(Host().PrintJobs().size(), 1u);
    // The main bitmap is back to its 40 rows once the name strip is printed.
    EXPECT_EQ(M().Bmp->Height(), 40);
}

// ---- page of frames ----

TEST_F(PrintPage, EightFramesGiveOneRowAndAnEmptyOneNineFramesTwoRows) {
    for (int n : {8, 9}) {
        Load("pp_page" + std::to_string(n) + ".pxv", n, 30, 20);
        ASSERT_EQ(M().Bmp->Width(), 30);
        ASSERT_EQ(M().Bmp->Height(), 20);
        // The old page file is removed first, so the file loaded below can only be the one this
        // command saved.
        const std::string out = TmpPath("pp_page.bmp");
        std::filesystem::remove(out);
        Host().ExpectSave(out);
        ASSERT_TRUE(px::test::ClickMenu(M().SeqOnPage));
        // Building the page steps through the record, leaving frNum at the last frame.
        EXPECT_EQ(M().frNum, n - 1);
        EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Save).back().title, "Save Record as BMPs Sequence in one BMP file");
        TBitmap page;
        page.LoadFromFile(out);
        EXPECT_EQ(page.BitsPerPixel(), 24);
        // Each tile is the frame plus a 4-pixel gap: 34 x 24. A row holds 8 tiles, plus a 4-pixel
        // margin: 8 * 34 + 4 = 276. Both 8 and 9 frames give two rows: 2 * 24 + 4 = 52.
        EXPECT_EQ(page.Width(), 34 * 8 + 4);
        EXPECT_EQ(page.Height(), 2 * 24 + 4);
        // Each tile shows its frame as painted; the gaps and the free places stay white.
        std::vector<TColor> painted;
        // Each frame is read and painted on its own, to learn its colour on screen.
        for (int k = 0; k < n; ++k) {
            M().frNum = k;
            M().ReadFrame();
            M().FormPaint(nullptr);
            painted.push_back(At(*M().Bmp, 5, 5));
        }
        EXPECT_NE(painted[0], painted[1]);
        for (int k = 0; k < n; ++k) {
            // Tile k lies at x = 4 + (k % 8) * 34, y = 4 + (k / 8) * 24. Frame 8 is at (4, 28).
            const int x = 4 + (k % 8) * 34, y = 4 + (k / 8) * 24;
            EXPECT_EQ(At(page, x + 5, y + 5), painted[k]) << k;
            EXPECT_EQ(At(page, x + 29, y + 19), painted[k]) << k;
            EXPECT_EQ(At(page, x - 1, y + 5), clWhite) << k;
            EXPECT_EQ(At(page, x + 30, y + 20), clWhite) << k;
        }
        // The second tile of the second row is white for both counts: it is free with 9 frames and
        // the row is empty with 8.
        EXPECT_EQ(At(page, 4 + 34 + 5, 28 + 5), clWhite);   // second row: frame 8 only, or nothing
        if (n == 8) {
            // With 8 frames even the first place of the second row is white.
            EXPECT_EQ(At(page, 9, 33), clWhite);
        }
    }
}

TEST_F(PrintPage, PageLimitsAndTheRegion) {
    // A 309-pixel-wide frame is refused. A 300-pixel frame gives 8 * (300 + 4) + 4 = 2436 columns.
    Load("pp_wide.pxv", 3, 309, 30);
    ASSERT_EQ(M().Bmp->Width(), 309);
    Host().ExpectMessage("Too many frames or too big ROI size");
    ASSERT_TRUE(px::test::ClickMenu(M().SeqOnPage));

    Load("pp_300.pxv", 3, 300, 30);
    // The save is cancelled, but the page bitmap has already been built and can be measured.
    Host().ExpectSaveCancel();
    ASSERT_TRUE(px::test::ClickMenu(M().SeqOnPage));
    EXPECT_EQ(M().Bmp24->Width(), 2436);

    // The rows are frames / 8 + 1. For 191 frames that is 24 rows of 100: 24 * 100 + 4 = 2404. For
    // 192 frames it is 25 rows, 2504, which is refused.
    Load("pp_tall191.pxv", 191, 20, 96);
    Host().ExpectSaveCancel();
    ASSERT_TRUE(px::test::ClickMenu(M().SeqOnPage));
    EXPECT_EQ(M().Bmp24->Height(), 2404);
    Load("pp_tall192.pxv", 192, 20, 96);
    Host().ExpectMessage("Too many frames or too big ROI size");
    ASSERT_TRUE(px::test::ClickMenu(M().SeqOnPage));

    // A region touching the right edge is taken; one reaching past it is refused.
    Load("pp_roi.pxv", 2, 40, 30);
    // A 10 x 10 region gives 14-pixel tiles. With 2 frames there is one row: 8 * 14 + 4 = 116 wide
    // and 14 + 4 = 18 high.
    M().dr_rect = true;
    M().area = TRect(30, 5, 40, 15);
    const std::string out = TmpPath("pp_roi.bmp");
    Host().ExpectSave(out);
    ASSERT_TRUE(px::test::ClickMenu(M().SeqOnPage));
    EXPECT_EQ(M().Bmp24->Width(), 14 * 8 + 4);
    EXPECT_EQ(M().Bmp24->Height(), 14 + 4);
    // A right edge of 41 reaches past the 40-pixel frame and is refused.
    M().area = TRect(31, 5, 41, 15);
    Host().ExpectMessage("Error - part of ROI nonvisible");
    ASSERT_TRUE(px::test::ClickMenu(M().SeqOnPage));
}

// ---- offset and help ----

TEST_F(PrintPage, OffsetSubtractionOfTheShownFrame) {
    Load("pp_offset.pxv", 2, 4, 3);
    const std::vector<WORD> frame(M().greenOutBuf.get(), M().greenOutBuf.get() + 12);
    // A threshold of 0 leaves the shown frame unchanged.
    M().thresh = 0;
    ASSERT_TRUE(px::test::ClickMenu(M().Shiftdown));
    EXPECT_EQ(std::vector<WORD>(M().greenOutBuf.get(), M().greenOutBuf.get() + 12), frame);
    // Frame 0 is uniform at 40 counts, so subtracting 15 leaves 25 in every pixel.
    M().thresh = 15;
    ASSERT_TRUE(px::test::ClickMenu(M().Shiftdown));
    EXPECT_EQ(std::vector<WORD>(M().greenOutBuf.get(), M().greenOutBuf.get() + 12), std::vector<WORD>(12, 25));
    // A threshold above the pixel values gives 0, not a wrapped-around value.
    M().thresh = 1000;
    ASSERT_TRUE(px::test::ClickMenu(M().Shiftdown));
    EXPECT_EQ(std::vector<WORD>(M().greenOutBuf.get(), M().greenOutBuf.get() + 12), std::vector<WORD>(12, 0));
    // Only the processed buffer changes; the stored frame keeps its 40 counts.
    EXPECT_EQ(M().greenBuf[0][0], 40);   // the stored frame stays
}

TEST_F(PrintPage, HelpOpensTheReadme) {
    px::test::PressKey(MainForm, VK_F1, TShiftState());
    const auto urls = Host().LogOf(TScriptedHost::Kind::Url);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].text.rfind("file://", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(urls[0].text.substr(7))) << urls[0].text;
    EXPECT_TRUE(Host().LogOf(TScriptedHost::Kind::Help).empty());
    EXPECT_EQ(M().HelpContext, 10001);
    EXPECT_TRUE(Messages().empty());
    // A desktop without a program for the page: a box says where the file is.
    Host().UrlOpens = false;
    Host().ExpectMessage("It is the file " + urls[0].text.substr(7));
    px::test::PressKey(MainForm, VK_F1, TShiftState());
}

}   // namespace
