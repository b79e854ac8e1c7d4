// The import dialog: RAW frames of either pixel width and byte order, numbered RAW and BMP sequences,
// joined BMP sequences, the field checks, stopping, and the record written through the frame writer.
#include <sys/stat.h>

#include "Common.h"
#include "Graphics.h"
#include "PixolanTestSupport.h"
#include "TestDisk.h"
#include "reading/Import.h"

using pxtest::Program;
using pxtest::TmpPath;

namespace {

// ---- plain data ----------------------------------------------------------------------------------------

TEST(ImportNames, NumberBeforeTheExtensionCountsOnWithItsWidth) {
    // A chosen file name and the names expected for steps 0, 1, 2 and on; step 0 gives the chosen
    // name back.
    struct Case {
        const char* chosen;
        std::vector<std::string> next;   // steps 0, 1, 2, ...
    };
    // The digits before the extension count on. Leading zeros are kept while the width allows
    // (0999 to 1000), and the number grows when it does not (9 to 10). With no digits, step 1
    // gives an empty name, and the dot in "/d.1" is not taken as the extension's. A 20-digit
    // number, past 64 bits, still counts on to 21 digits.
    const Case cases[] = {
        {"/d/cell0.raw", {"/d/cell0.raw", "/d/cell1.raw", "/d/cell2.raw"}},
        {"/d/img0000.raw", {"/d/img0000.raw", "/d/img0001.raw", "/d/img0002.raw"}},
        {"/d/img0999.raw", {"/d/img0999.raw", "/d/img1000.raw", "/d/img1001.raw"}},
        {"/d/cell9.raw", {"/d/cell9.raw", "/d/cell10.raw", "/d/cell11.raw"}},
        {"/d/cell5.raw", {"/d/cell5.raw", "/d/cell6.raw"}},
        {"a1.r", {"a1.r", "a2.r"}},                        // short name, one-letter extension
        {"/d/x07.tiff", {"/d/x07.tiff", "/d/x08.tiff"}},   // four-letter extension
        {"/d/frame12", {"/d/frame12", "/d/frame13"}},      // no extension
        {"/d.1/plain.raw", {"/d.1/plain.raw", ""}},        // no number: the chosen file alone
        {"/d/99999999999999999999.raw", {"/d/99999999999999999999.raw", "/d/100000000000000000000.raw"}},
    };
    for (const Case& c : cases) {
        const pximport::NumberedName n = pximport::SplitNumberedName(c.chosen);
        for (std::size_t s = 0; s < c.next.size(); ++s)
            EXPECT_EQ(pximport::NumberedFileName(n, int(s)), c.next[s]) << c.chosen << " step " << s;
    }
    EXPECT_EQ(pximport::SplitNumberedName("/d/x07.tiff").ext, ".tiff");
    // The step is added to the number, so step 1000 from img0000 gives img1000.
    EXPECT_EQ(pximport::NumberedFileName(pximport::SplitNumberedName("/d/img0000.raw"), 1000), "/d/img1000.raw");
}

TEST(ImportNumbers, PixelsTimesAndRefusals) {
    const std::uint8_t bytes[] = {18, 52};
    WORD v = 0;
    // The bytes 18, 52 read big-endian give 18 × 256 + 52 = 4660; little-endian they give 52 × 256
    // + 18 = 13330.
    pximport::DecodeRawPixels(bytes, pximport::RawPixels::TwoBytesBigEndian, 1, &v);
    EXPECT_EQ(v, 4660);
    pximport::DecodeRawPixels(bytes, pximport::RawPixels::TwoBytesLittleEndian, 1, &v);
    EXPECT_EQ(v, 13330);
    const std::uint8_t b255 = 255;
    pximport::DecodeRawPixels(&b255, pximport::RawPixels::OneByte, 1, &v);
    EXPECT_EQ(v, 255);

    // FrameTimeMs(interval, frame) multiplies. 1,000,000 × 2147 = 2,147,000,000 still fits a
    // signed 32-bit int (max 2,147,483,647), while frame 2148 does not and gives no value.
    EXPECT_EQ(pximport::FrameTimeMs(1'000'000, 2147), 2'147'000'000);
    EXPECT_FALSE(pximport::FrameTimeMs(1'000'000, 2148));
    EXPECT_EQ(pximport::FrameTimeMs(40, 3), 120);

    // The size checks take width then height. 5 × 1,000,000 = 5,000,000 pixels passes, 5 ×
    // 1,000,001 is refused, and so is 2e9 × 2e9, far past 32 bits. A width or height of 4 is too
    // small.
    EXPECT_EQ(pximport::WidthRefusal(5, 1'000'000), nullptr);
    EXPECT_STREQ(pximport::HeightRefusal(5, 1'000'001), "Image Size is too Big (>4 Mpix)");
    EXPECT_STREQ(pximport::WidthRefusal(2'000'000'000, 2'000'000'000), "Image Size is too Big (>4 Mpix)");
    EXPECT_STREQ(pximport::WidthRefusal(4, 10), "Image Width is too small");
    EXPECT_STREQ(pximport::HeightRefusal(10, 4), "Image Height is too Small");
    // An interval up to 1,000,000 passes and 1,000,001 is refused. A scale of 0.0009 or NaN is
    // refused, and so is a negative offset or header.
    EXPECT_STREQ(pximport::IntervalRefusal(1'000'001), "Wrong time interval");
    EXPECT_EQ(pximport::IntervalRefusal(1'000'000), nullptr);
    EXPECT_STREQ(pximport::ScaleYRefusal(0.0009), "Scale Y is out of order");
    EXPECT_STREQ(pximport::ScaleXRefusal(std::nan("")), "Scale X is out of order");
    EXPECT_STREQ(pximport::OffsetRefusal(-1), "Offset size should be >= 0 bytes");
    EXPECT_STREQ(pximport::HeaderRefusal(-1), "Frame header should be >= 0 bytes");
}

// ---- the dialog ------------------------------------------------------------------------------------------

std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) { return {v.begin(), v.end()}; }

// The pixels of frame k (from 0), pixel i, as 16-bit counts below 4096.
WORD Pix(int k, int i) { return WORD((i * 37 + k * 101) % 4096); }

// k frames of w x h pixels in the given layout, with offset bytes first and `hdr` bytes before each.
std::vector<std::uint8_t> RawFile(int frames, int w, int h, pximport::RawPixels layout, int off, int hdr,
                                  int trailing = 0) {
    // The offset is filled with 0xEE and each frame header with 0xAB, ahead of the pixels.
    std::vector<std::uint8_t> b(std::size_t(off), 0xEE);
    for (int k = 0; k < frames; ++k) {
        b.insert(b.end(), std::size_t(hdr), 0xAB);
        for (int i = 0; i < w * h; ++i) {
            const WORD p = Pix(k, i);
            // OneByte keeps only the low 8 bits of each value below 4096. The two-byte layouts
            // write the low byte first for little-endian and the high byte first otherwise.
            if (layout == pximport::RawPixels::OneByte) {
                b.push_back(std::uint8_t(p));
            } else if (layout == pximport::RawPixels::TwoBytesLittleEndian) {
                b.push_back(std::uint8_t(p));
                b.push_back(std::uint8_t(p >> 8));
            } else {
                b.push_back(std::uint8_t(p >> 8));
                b.push_back(std::uint8_t(p));
            }
        }
    }
    // Trailing bytes, shorter than a frame here, follow the last frame.
    b.insert(b.end(), std::size_t(trailing), 0x11);
    return b;
}

class Import : public Program {
protected:
    // Each test starts the program, takes the import dialog and makes it visible.
    void SetUp() override {
        Start();
        c = ComForm;
        c->MakeVisual();
    }
    void Type(TEdit* e, const String& text) { px::test::TypeText(e, text, true); }
    void Geometry(int w, int h) {
        Type(c->WidthEdit, IntToStr(w));
        Type(c->HeightEdit, IntToStr(h));
    }
    // Go sets a mode and fires OnChange so the dialog applies it, then clicks Go. Mode 0 is one
    // RAW file, 1 a numbered RAW sequence, 2 a BMP sequence and 3 joined BMP pictures.
    void Go(int mode) {
        c->TypeComBox->ItemIndex = mode;
        c->TypeComBox->OnChange(c->TypeComBox);
        c->GoBtClick(c->GoBt);
    }
    // ImportRaw writes the bytes to a temporary .raw file, queues answers for the open and save
    // dialogs, runs mode 0 and reads back the written record.
    pxv::Record ImportRaw(const std::vector<std::uint8_t>& raw, const std::string& name) {
        const std::string src = TmpPath(name + ".raw"), out = TmpPath(name + ".pxv");
        pxtest::WriteBytes(src, raw);
        Host().ExpectOpen(src).ExpectSave(out);
        Go(0);
        return pxv::ReadRecordFile(out);
    }
    TComForm* c = nullptr;
};

TEST_F(Import, DialogAsCreatedMadeVisibleAndClosed) {
    c->Close();
    EXPECT_EQ(String(c->Caption), "Pixolan");
    EXPECT_EQ(c->HelpContext, 10025);
    EXPECT_FALSE(c->WidthEdit->Visible);
    EXPECT_TRUE(c->OffsetEdit->Visible) << "never hidden";
    EXPECT_EQ(String(c->TypeComBox->Text), "One RAW data file");
    EXPECT_EQ(c->TypeComBox->ItemIndex, -1);
    EXPECT_EQ(c->TypeComBox->Items->Count(), 4);
    EXPECT_EQ(String(c->WidthEdit->Text), "768");
    EXPECT_EQ(String(c->HeightEdit->Text), "576");
    EXPECT_EQ(String(c->TmIntEdit->Text), "40");
    EXPECT_EQ(String(c->ScaleXEdit->Text), "100");
    EXPECT_EQ(String(c->OffsetEdit->Text), "0");
    EXPECT_FALSE(c->BytesChBox->Checked);
    EXPECT_FALSE(c->LEorderBox->Checked);
    EXPECT_EQ(c->prm.exposureMs, 40);
    EXPECT_EQ(c->prm.bitsPix, 8);
    EXPECT_EQ(c->prm.gain, 1);
    EXPECT_EQ(String(c->OpenRawDlg->Filter), "RAW data file|*.*");
    EXPECT_EQ(String(c->SaveBmpDlg->Filter), "Windows Bitmap (*.bmp) (24 bit/pix)|*.bmp");
    EXPECT_TRUE(c->SaveBmpDlg->Options.Contains(ofOverwritePrompt));

    // The save dialog's title is changed first so MakeVisual can be seen to set it. MakeVisual
    // also shows the width field and sets the caption.
    MainForm->SaveDlg->Title = "other";
    c->MakeVisual();
    EXPECT_EQ(String(c->Caption), "Pixolan - Import Data");
    EXPECT_TRUE(c->WidthEdit->Visible);
    EXPECT_EQ(int(c->ProgLab->Top), 224);
    EXPECT_EQ(String(MainForm->SaveDlg->Title), "Save as PXV Data File");

    // Mode 2 disables width and height; mode 3 enables them again.
    c->TypeComBox->ItemIndex = 2;
    c->TypeComBox->OnChange(c->TypeComBox);
    EXPECT_FALSE(c->WidthEdit->Enabled);
    EXPECT_FALSE(c->HeightEdit->Enabled);
    c->TypeComBox->ItemIndex = 3;
    c->TypeComBox->OnChange(c->TypeComBox);
    EXPECT_TRUE(c->WidthEdit->Enabled);
}

TEST_F(Import, FieldChecksColoursAndEsc) {
    // Messages are answered automatically and collected for the check below.
    Host().AutoAnswerMessages = true;
    // Typing without the final true leaves the field in edit, red until WidthEditExit checks it,
    // stores 5 and turns it black.
    px::test::TypeText(c->WidthEdit, "5");
    EXPECT_EQ(TColor(c->WidthEdit->Font->Color), TColor(255)) << "red while edited";
    c->WidthEditExit(c->WidthEdit);
    EXPECT_EQ(TColor(c->WidthEdit->Font->Color), clBlack);
    EXPECT_EQ(c->prm.width, 5);
    // With width 5, a height of 1,000,000 makes 5,000,000 pixels and passes. 1,000,001 is refused
    // with the size message, and the field shows the stored value again.
    Type(c->HeightEdit, "1000000");
    EXPECT_EQ(c->prm.height, 1'000'000);
    EXPECT_TRUE(Messages().empty());
    Type(c->HeightEdit, "1000001");
    EXPECT_EQ(c->prm.height, 1'000'000);
    EXPECT_EQ(String(c->HeightEdit->Text), "1000000") << "the member's value shown again";
    EXPECT_EQ(TColor(c->HeightEdit->Font->Color), clBlack);
    Type(c->HeightEdit, "576");
    // A width that is not a number becomes 100 with no message. A bad Scale X keeps its old value
    // and brings a message, and 0 is refused the same way.
    Type(c->WidthEdit, "abc");
    EXPECT_EQ(c->prm.width, 100);
    Type(c->ScaleXEdit, "abc");
    EXPECT_FLOAT_EQ(c->prm.X_nm_pix, 100.0f);
    Type(c->ScaleXEdit, "0.1");
    EXPECT_FLOAT_EQ(c->prm.X_nm_pix, 0.1f);
    Type(c->ScaleXEdit, "0");
    EXPECT_EQ(String(c->ScaleXEdit->Text), "0.1");
    Type(c->OffsetEdit, "12");
    // Offset "x" becomes 0 with no message. A header of −3 is refused and set to 0, and an
    // interval of 0 is refused, keeping 40.
    Type(c->OffsetEdit, "x");
    EXPECT_EQ(c->offset, 0);
    Type(c->HeaderEdit, "-3");
    EXPECT_EQ(c->header, 0);
    Type(c->TmIntEdit, "0");
    EXPECT_EQ(c->timeInterval, 40);
    // Five messages in order: size, Scale X twice, frame header, interval. Width and offset bring
    // none.
    EXPECT_EQ(Messages(), (std::vector<String>{"Image Size is too Big (>4 Mpix)", "Scale X is out of order",
                                               "Scale X is out of order", "Frame header should be >= 0 bytes",
                                               "Wrong time interval"}));

    // Esc restores the five value fields, not Offset and Frame Header; Enter validates.
    px::test::TypeText(c->TmIntEdit, "77");
    // Esc acts on the focused field. The interval returns to 40, while the offset keeps the typed
    // 33 until Enter stores it.
    px::test::Focus(c->TmIntEdit);
    px::test::PressKey(c, VK_ESCAPE);
    EXPECT_EQ(String(c->TmIntEdit->Text), "40");
    EXPECT_EQ(c->timeInterval, 40);
    px::test::Focus(c->OffsetEdit);
    px::test::TypeText(c->OffsetEdit, "33");
    px::test::PressKey(c, VK_ESCAPE);
    EXPECT_EQ(String(c->OffsetEdit->Text), "33");
    px::test::PressKey(c, VK_RETURN);
    EXPECT_EQ(c->offset, 33);
}

// Each case mixes an offset, per-frame headers and a trailing part shorter than a frame. Each must
// give exactly three frames whose times are 25 ms × (k + 1).
TEST_F(Import, OneRawFileInEveryLayout) {
    using pximport::RawPixels;
    struct Case {
        RawPixels layout;
        int offset, header, trailing;
    };
    const Case cases[] = {{RawPixels::OneByte, 0, 0, 0},
                          {RawPixels::TwoBytesLittleEndian, 7, 0, 5},
                          {RawPixels::TwoBytesBigEndian, 3, 4, 9},
                          {RawPixels::OneByte, 0, 2, 1}};
    const int w = 6, h = 5, frames = 3;
    Geometry(w, h);
    Type(c->TmIntEdit, "25");
    int n = 0;
    for (const Case& cs : cases) {
        SCOPED_TRACE(n);
        // BytesChBox selects two-byte pixels and LEorderBox selects little-endian order.
        c->BytesChBox->Checked = cs.layout != RawPixels::OneByte;
        c->LEorderBox->Checked = cs.layout == RawPixels::TwoBytesLittleEndian;
        Type(c->OffsetEdit, IntToStr(cs.offset));
        Type(c->HeaderEdit, IntToStr(cs.header));
        const pxv::Record r =
            ImportRaw(RawFile(frames, w, h, cs.layout, cs.offset, cs.header, cs.trailing), "one" + std::to_string(n++));
        ASSERT_EQ(r.frames.size(), std::size_t(frames));
        for (int k = 0; k < frames; ++k) {
            const pxv::Frame& f = r.frames[std::size_t(k)];
            EXPECT_EQ(f.prm.frTimeMs, 25 * (k + 1));
            EXPECT_EQ(f.prm.width, w);
            EXPECT_EQ(f.prm.height, h);
            EXPECT_EQ(f.prm.params, prmPixelCounts);
            EXPECT_EQ(f.prm.exposureMs, 40) << "mode 0 keeps the exposure";
            for (int i = 0; i < w * h; ++i) {
                // A one-byte import keeps the low byte of the value written.
                const WORD want = cs.layout == RawPixels::OneByte ? WORD(Pix(k, i) & 0xFF) : Pix(k, i);
                ASSERT_EQ(f.pixels[std::size_t(i)], want) << k << " " << i;
            }
        }
    }
    // The progress label and the main form's width reflect the last import.
    EXPECT_EQ(String(c->ProgLab->Caption), "3 frames written");
    EXPECT_EQ(MainForm->sizeX, w);

    // A file shorter than the offset plus one frame: an empty record, no message.
    Type(c->OffsetEdit, "10");
    // The file is 10 + 30 − 1 = 39 bytes, one short of the offset plus a one-byte 5 × 6 frame. No
    // frame is read, yet stat shows the .pxv file was still created.
    const pxv::Record empty = ImportRaw(std::vector<std::uint8_t>(10 + w * h - 1, 1), "short");
    EXPECT_EQ(empty.frames.size(), 0u);
    struct stat st;
    EXPECT_EQ(::stat(TmpPath("short.pxv").c_str(), &st), 0);

    // The two bytes 18, 52 as one big-endian pixel.
    Type(c->OffsetEdit, "0");
    Type(c->HeaderEdit, "0");
    c->BytesChBox->Checked = true;
    c->LEorderBox->Checked = false;
    Geometry(5, 5);
    std::vector<std::uint8_t> raw(50, 0);
    raw[0] = 18;
    raw[1] = 52;
    EXPECT_EQ(ImportRaw(raw, "be").frames.at(0).pixels[0], 4660);
}

TEST_F(Import, ExportedRecordComesBackWithItsGeometry) {
    // A record of four 9 × 7 frames is written out as RAW and imported back with the same
    // geometry, and the pixels must match frame for frame.
    const std::string rec = pxtest::WriteRecord("imp_src.pxv", 4, 9, 7, 12);
    const pxv::Record src = pxv::ReadRecordFile(rec);
    std::vector<std::uint8_t> raw;   // the RAW export: frames back to back, 2-byte little-endian pixels
    for (const auto& f : src.frames)
        for (WORD p : f.pixels) {
            raw.push_back(std::uint8_t(p));
            raw.push_back(std::uint8_t(p >> 8));
        }
    Geometry(9, 7);
    c->BytesChBox->Checked = true;
    c->LEorderBox->Checked = true;
    const pxv::Record back = ImportRaw(raw, "roundtrip");
    ASSERT_EQ(back.frames.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(back.frames[k].pixels, src.frames[k].pixels) << k;
}

// With no mode chosen, Go still clears the main form's dr_rect but opens no dialog, so the host
// log stays empty.
TEST_F(Import, NoModeSelectedWritesNothingButClearsTheRegion) {
    MainForm->dr_rect = true;
    c->TypeComBox->ItemIndex = -1;
    c->GoBtClick(c->GoBt);
    EXPECT_FALSE(MainForm->dr_rect);
    EXPECT_TRUE(Host().Log().empty());
}

TEST_F(Import, RawSequences) {
    Geometry(5, 5);
    c->BytesChBox->Checked = true;
    // put writes one two-byte 5 × 5 frame with 3 extra bytes under the given name; k is not used.
    auto put = [](const std::string& name, int k) {
        pxtest::WriteBytes(TmpPath(name), RawFile(1, 5, 5, pximport::RawPixels::TwoBytesLittleEndian, 0, 0, 3));
        (void)k;
    };
    // run expects the open, the save and a message naming the extension, then runs mode 1.
    auto run = [&](const std::string& first, const std::string& out, const String& ext) {
        Host().ExpectOpen(TmpPath(first)).ExpectSave(TmpPath(out)).ExpectMessage(ext);
        Go(1);
        return pxv::ReadRecordFile(TmpPath(out));
    };
    for (int k = 0; k < 5; ++k) put("cell" + std::to_string(k) + ".raw", k);
    pxv::Record r = run("cell0.raw", "seq5.pxv", ".raw");
    ASSERT_EQ(r.frames.size(), 5u);
    // Frame k of the sequence gets 40 ms × (k + 1).
    for (int k = 0; k < 5; ++k) EXPECT_EQ(r.frames[std::size_t(k)].prm.frTimeMs, 40 * (k + 1));
    EXPECT_EQ(r.frames[0].prm.exposureMs, 40);
    EXPECT_EQ(Messages().size(), 1u) << "the extension shown once";

    // With cell2.raw removed, the sequence ends at the gap, after cell0 and cell1.
    std::remove(TmpPath("cell2.raw").c_str());
    EXPECT_EQ(run("cell0.raw", "seq2.pxv", ".raw").frames.size(), 2u);

    // Zero-padded names with a four-letter extension: the first file is read once, and the second
    // lands at 80 ms.
    put("img0000.tiff", 0);
    put("img0001.tiff", 1);
    r = run("img0000.tiff", "seqpad.pxv", ".tiff");
    ASSERT_EQ(r.frames.size(), 2u) << "no duplicated first file";
    EXPECT_EQ(r.frames[1].prm.frTimeMs, 80);

    // Counting widens the number when needed, from 0999 to 1000 and from 9 to 10.
    put("img0999.raw", 0);
    put("img1000.raw", 0);
    EXPECT_EQ(run("img0999.raw", "seq999.pxv", ".raw").frames.size(), 2u);
    put("c9.raw", 0);
    put("c10.raw", 0);
    EXPECT_EQ(run("c9.raw", "seq9.pxv", ".raw").frames.size(), 2u);
    // plain.raw has no number, so plain1.raw is not taken and the record holds one frame.
    put("plain.raw", 0);
    put("plain1.raw", 0);
    EXPECT_EQ(run("plain.raw", "seqplain.pxv", ".raw").frames.size(), 1u);
}

// Writes an 8-bit picture whose pixel (x, y) is the low byte of x + 3y + seed. The checks below
// treat ScanLine(0) as the top row.
void SaveGrey8(const std::string& path, int w, int h, int seed) {
    TBitmap b(w, h, pf8bit);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint8_t*>(b.ScanLine(y));
        for (int x = 0; x < w; ++x) row[x] = std::uint8_t(x + 3 * y + seed);
    }
    b.SaveToFile(path);
}

// Writes a 24-bit picture stored as B, G, R. A grey picture puts v = 10x + y in all three
// channels; otherwise v goes in blue, 0 in green and 200 in red.
void SaveRgb24(const std::string& path, int w, int h, bool grey) {
    TBitmap b(w, h, pf24bit);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint8_t*>(b.ScanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::uint8_t v = std::uint8_t(10 * x + y);
            row[3 * x] = v;
            row[3 * x + 1] = grey ? v : 0;
            row[3 * x + 2] = grey ? v : 200;
        }
    }
    b.SaveToFile(path);
}

// Three pictures of different sizes become three frames, each with its own width, height and
// frSize (11 × 6 = 66). Times are 30 ms × (k + 1), and the exposure follows the 30 ms interval,
// unlike mode 0.
TEST_F(Import, BmpSequenceOfTwoSizesAndGreyLevels) {
    SaveGrey8(TmpPath("pic1.bmp"), 7, 5, 0);
    SaveGrey8(TmpPath("pic2.bmp"), 11, 6, 50);
    SaveRgb24(TmpPath("pic3.bmp"), 8, 4, true);
    Host().ExpectOpen(TmpPath("pic1.bmp")).ExpectSave(TmpPath("bmpseq.pxv"));
    Type(c->TmIntEdit, "30");
    Go(2);
    const pxv::Record r = pxv::ReadRecordFile(TmpPath("bmpseq.pxv"));
    ASSERT_EQ(r.frames.size(), 3u);
    EXPECT_EQ(r.frames[0].prm.width, 7);
    EXPECT_EQ(r.frames[1].prm.width, 11);
    EXPECT_EQ(r.frames[1].prm.height, 6);
    EXPECT_EQ(r.frames[1].prm.frSize, 66);
    EXPECT_EQ(r.frames[2].prm.frTimeMs, 90);
    EXPECT_EQ(r.frames[2].prm.exposureMs, 30);
    EXPECT_EQ(r.frames[1].pixels[std::size_t(2 * 11 + 4)], 4 + 6 + 50) << "row 2 from the top, column 4";
    // pic3 is grey, so pixel (5, 3) is 10 × 5 + 3 = 53.
    EXPECT_EQ(r.frames[2].pixels[std::size_t(3 * 8 + 5)], 53) << "grey level of a 24-bit picture";
    EXPECT_EQ(String(c->WidthEdit->Text), "8") << "the fields show the size the header now holds";
    EXPECT_EQ(String(c->HeightEdit->Text), "4");
    EXPECT_EQ(TColor(c->WidthEdit->Font->Color), clBlack);
    EXPECT_FALSE(c->WidthEdit->Enabled) << "still the BMP mode";
    EXPECT_TRUE(c->GoBt->Enabled);

    // A picture over 5,000,000 pixels ends the import with a message; the frames before it stay.
    SaveGrey8(TmpPath("big1.bmp"), 9, 9, 0);
    // 5001 × 1000 = 5,001,000 pixels is over the limit, so the message names big2.bmp and only
    // big1's frame is kept.
    SaveGrey8(TmpPath("big2.bmp"), 5001, 1000, 0);
    Host().ExpectOpen(TmpPath("big1.bmp")).ExpectSave(TmpPath("bigseq.pxv")).ExpectMessage("big2.bmp");
    Go(2);
    EXPECT_EQ(pxv::ReadRecordFile(TmpPath("bigseq.pxv")).frames.size(), 1u);
}

// Two sequences are joined pair by pair, the first picture above the second, into 24-bit files.
// Two pairs mean joined2.bmp is written and joined3.bmp is not.
TEST_F(Import, JoinedPicturesFirstAboveSecond) {
    SaveGrey8(TmpPath("ja1.bmp"), 100, 80, 0);
    SaveRgb24(TmpPath("jb1.bmp"), 120, 50, false);
    SaveGrey8(TmpPath("ja2.bmp"), 100, 80, 1);
    SaveRgb24(TmpPath("jb2.bmp"), 120, 50, false);
    Host().ExpectOpen(TmpPath("ja1.bmp")).ExpectOpen(TmpPath("jb1.bmp")).ExpectSave(TmpPath("joined.bmp"));
    Go(3);
    const auto& log = Host().Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].title, "Choose first BMP from the first sequence");
    EXPECT_EQ(log[1].title, "Choose first BMP from the second sequence");
    EXPECT_EQ(log[2].title, "Save Record as Image Sequence of '*.bmp' files");
    EXPECT_FALSE(FileExists(TmpPath("joined3.bmp")));
    TBitmap j;
    j.LoadFromFile(TmpPath("joined2.bmp"));
    EXPECT_EQ(j.BitsPerPixel(), 24);
    // The width is the wider picture's 120 and the height is 80 + 50 = 130.
    EXPECT_EQ(int(j.Width), 120);
    EXPECT_EQ(int(j.Height), 130);
    auto at = [&](int x, int y) {
        const auto* row = static_cast<const std::uint8_t*>(j.ScanLine(y));
        return std::array<int, 3>{row[3 * x], row[3 * x + 1], row[3 * x + 2]};   // B, G, R
    };
    // Pixel (4, 10) lies in ja2 (seed 1): 4 + 30 + 1 = 35 in all three channels.
    const int g = (4 + 3 * 10 + 1) & 0xFF;
    EXPECT_EQ(at(4, 10), (std::array<int, 3>{g, g, g}));
    // Column 110 is past ja2's 100 columns, so the first picture's rows are padded with black.
    EXPECT_EQ(at(110, 10), (std::array<int, 3>{0, 0, 0})) << "black right of the first picture";
    // Row 87 is row 7 of jb2. Blue holds the low byte of 1107, green is 0 and red is 200.
    EXPECT_EQ(at(110, 80 + 7), (std::array<int, 3>{(1100 + 7) & 0xFF, 0, 200}));
    EXPECT_EQ(String(c->ProgLab->Caption), "2 frames written");
}

// A picture without columns (width 0, two rows from the top) joins to an empty picture as high as both.
TEST(ImportPictures, AnEmptyPictureJoinsWithoutTouchingRowMemory) {
    // 54 bytes: a 14-byte file header and a 40-byte info header, with no pixel bytes since the
    // picture has no columns. put writes little-endian 32-bit fields.
    std::vector<std::uint8_t> bmp(54, 0);
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int b = 0; b < 4; ++b) bmp[at + b] = std::uint8_t(v >> (8 * b));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, 54);                   // file size
    put(10, 54);                  // pixels at
    put(14, 40);                  // info header
    put(18, 0);                   // width
    // A negative height marks top-down rows in the BMP format.
    put(22, std::uint32_t(-2));   // height: 2 rows, top down
    put(26, 1 | 24u << 16);       // one plane, 24 bits per pixel
    const std::string path = TmpPath("empty_columns.bmp");
    pxtest::WriteBytes(path, bmp);
    TBitmap a, joined;
    a.LoadFromFile(path);
    ASSERT_EQ(int(a.Width), 0);
    ASSERT_EQ(int(a.Height), 2);
    WORD counts[1] = {7};
    // With no columns, PictureCounts writes nothing, so the 7 stays.
    pximport::PictureCounts(a.Rows(), counts);
    EXPECT_EQ(counts[0], 7);
    EXPECT_EQ(pximport::JoinedPixels(a.Rows(), a.Rows()), 0);
    // The joined picture has width 0 and the two heights added, 2 + 2 = 4.
    const pximport::PictureSize size = pximport::JoinedSize(a.Rows(), a.Rows());
    joined.SetPixelFormat(pf24bit);
    joined.SetSize(size.width, size.height);
    pximport::JoinAboveBelow(a.Rows(), a.Rows(), joined.Rows());
    EXPECT_EQ(int(joined.Width), 0);
    EXPECT_EQ(int(joined.Height), 4);
}

TEST_F(Import, EscStopsAfterTheCurrentFrameWithTheDialogLocked) {
    Geometry(5, 5);
    bool goEnabled = true, closed = false;
    // The posted action runs while the import is going. Go is disabled, neither the Close button
    // nor a user close ends the dialog, and Esc stops after the frame in hand, leaving one frame.
    px::test::Post([&] {
        goEnabled = c->GoBt->Enabled;
        c->CloseBtClick(c->CloseBt);
        px::test::CloseByUser(c);
        closed = !c->Importing();
        px::test::PressKey(c, VK_ESCAPE);
    });
    const pxv::Record r = ImportRaw(RawFile(6, 5, 5, pximport::RawPixels::OneByte, 0, 0), "esc");
    EXPECT_EQ(r.frames.size(), 1u);
    EXPECT_FALSE(goEnabled);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(c->GoBt->Enabled);
    EXPECT_TRUE(c->TypeComBox->Enabled);
    // A stop request left over has no effect on the next import.
    c->cancel = true;
    EXPECT_EQ(ImportRaw(RawFile(6, 5, 5, pximport::RawPixels::OneByte, 0, 0), "esc2").frames.size(), 6u);
}

TEST_F(Import, FrameTimesBeyond32BitsEndTheImport) {
    Geometry(5, 5);
    // With a 1,000,000 ms interval, frame 2148 would need 2,148,000,000 ms, past a signed 32-bit
    // int. The import stops after 2147 frames with a message naming that count.
    Type(c->TmIntEdit, "1000000");
    const std::string src = TmpPath("long.raw"), out = TmpPath("long.pxv");
    pxtest::WriteBytes(src, RawFile(3000, 5, 5, pximport::RawPixels::OneByte, 0, 0));
    Host().ExpectOpen(src).ExpectSave(out).ExpectMessage("2147 frames");
    Go(0);
    const pxv::Record r = pxv::ReadRecordFile(out);
    ASSERT_EQ(r.frames.size(), 2147u);
    EXPECT_EQ(r.frames.back().prm.frTimeMs, 2'147'000'000);
}

TEST_F(Import, FailedWriteKeepsTheFramesWrittenBefore) {
    Geometry(10, 10);
    const std::string src = TmpPath("full.raw"), out = TmpPath("full.pxv");
    pxtest::WriteBytes(src, RawFile(8, 10, 10, pximport::RawPixels::OneByte, 0, 0));
    Host().ExpectOpen(src).ExpectSave(out).ExpectMessage("File write ERROR");
    {
        // The limit of 3 × 148 + 60 = 504 bytes leaves room for three frames but not a fourth at
        // 592. The write error is reported, and the record read back holds the three frames with
        // status End.
        px::test::FileSizeLimit limit(3 * 148 + 60);   // three frames of 48 + 100 bytes fit
        Go(0);
    }
    const pxv::Record r = pxv::ReadRecordFile(out);
    EXPECT_EQ(r.frames.size(), 3u);
    EXPECT_EQ(r.status, pxv::Status::End);
}

// A missing source file and a save path in a directory that does not exist each bring their own
// open error message.
TEST_F(Import, OpenErrors) {
    Host().ExpectOpen(TmpPath("does_not_exist.raw")).ExpectMessage("RAW File Open Error!");
    Go(0);
    pxtest::WriteBytes(TmpPath("src.raw"), Bytes({1, 2, 3}));
    Host()
        .ExpectOpen(TmpPath("src.raw"))
        .ExpectSave(std::string(PX_TEST_TMP) + "/no/such/dir/x.pxv")
        .ExpectMessage("PXV File Open Error!");
    Go(0);
}

}   // namespace
