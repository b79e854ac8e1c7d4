// PXV codec: header layout, geometry, pixel blocks, reader refusals, writer.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "reading/PxvFormat.h"
#include "synth/PxvSynth.h"

using pxv::Status;

namespace {

// The top byte is widened to uint32 before the 24-bit shift, so a byte of 0x80 or more does not
// land in the sign bit of int.
std::uint32_t U32At(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

// Each field gets its own value, and width and Y_nm_pix are negative, so a field written at the
// wrong offset or with the wrong sign changes a checked byte.
PRM SampleHeader() {
    PRM h;
    h.left = 0x04030201;
    h.width = -2;
    h.top = 7;
    h.height = 480;
    h.exposureMs = 30;
    h.frSize = 0x00123456;
    h.frTimeMs = 123456789;
    h.X_nm_pix = 106.5f;
    h.Y_nm_pix = -0.25f;
    h.gain = 0xA1;
    h.reserve = 0xA2;
    h.bitsPix = 12;
    h.bin = 2;
    h.params = 0xC5;
    h.addInfo = 1;
    h.laserPower = 0xBEEF;
    h.temperature = 0x0123;
    h.illumTime = 0xFEDC;
    return h;
}

// frSize equals width * height, which the header check accepts.
PRM CountsHeader(int w, int h, int bits) {
    PRM p;
    p.width = w;
    p.height = h;
    p.frSize = w * h;
    p.bitsPix = static_cast<std::uint8_t>(bits);
    p.bin = 1;
    p.params = prmPixelCounts;
    p.X_nm_pix = p.Y_nm_pix = 100.0f;
    return p;
}

}   // namespace

// Nine 4-byte fields fill bytes 0 to 35, six single bytes 36 to 41 and three little-endian 16-bit
// values 42 to 47, 48 bytes in all.
TEST(PxvHeader, EncodesEveryFieldAtItsOffsetLittleEndian) {
    const PRM h = SampleHeader();
    const auto b = pxv::EncodeHeader(h);
    EXPECT_EQ(U32At(&b[0]), 0x04030201u);
    EXPECT_EQ(b[0], 0x01);
    // Width -2 is stored in two's complement.
    EXPECT_EQ(U32At(&b[4]), 0xFFFFFFFEu);
    EXPECT_EQ(U32At(&b[8]), 7u);
    EXPECT_EQ(U32At(&b[12]), 480u);
    EXPECT_EQ(U32At(&b[16]), 30u);
    EXPECT_EQ(U32At(&b[20]), 0x00123456u);
    EXPECT_EQ(U32At(&b[24]), 123456789u);
    float x, y;
    const std::uint32_t xb = U32At(&b[28]), yb = U32At(&b[32]);
    // memcpy turns the stored bits back into floats for an exact comparison.
    std::memcpy(&x, &xb, 4);
    std::memcpy(&y, &yb, 4);
    EXPECT_EQ(x, 106.5f);
    EXPECT_EQ(y, -0.25f);
    const std::vector<std::uint8_t> bytes36(b.begin() + 36, b.end());
    EXPECT_EQ(bytes36, (std::vector<std::uint8_t>{0xA1, 0xA2, 12, 2, 0xC5, 1, 0xEF, 0xBE, 0x23, 0x01, 0xDC, 0xFE}));
    // Decoding must give back a header equal to the one encoded.
    EXPECT_EQ(pxv::DecodeHeader(b), h);
}

TEST(PxvHeader, ExtensionRoundTripsAtItsOffsets) {
    ADD_PRM a;
    a.stageXnm = -1000;
    a.stageYnm = 2000;
    a.focusZnm = 3;
    a.roiSize = 4;
    a.beadNum = 5;
    a.int3 = 6;
    a.TIRangle = 65.5f;
    a.BeamZoom = 2.0f;
    a.float3 = -1.0f;
    a.float4 = 1e-3f;
    // Ten 4-byte fields, 40 bytes: six ints at offsets 0 to 20 and four floats at 24 to 36; -1000
    // is stored as 0xFFFFFC18.
    const auto b = pxv::EncodeExtension(a);
    EXPECT_EQ(U32At(&b[0]), 0xFFFFFC18u);
    EXPECT_EQ(U32At(&b[20]), 6u);
    EXPECT_EQ(U32At(&b[24]), 0x42830000u);   // 65.5f
    EXPECT_EQ(U32At(&b[28]), 0x40000000u);   // 2.0f
    EXPECT_EQ(pxv::DecodeExtension(b), a);
}

TEST(PxvGeometry, PixelCountsAndEdgeFormWithBinning) {
    struct Case {
        const char* what;
        std::uint8_t params, bin;
        int left, width, top, height;
        int sizeX, sizeY;
        Status status;
    };
    // In pixel-count form width and height are the size and bin is ignored; otherwise they are
    // right and bottom edges and the size is the span over bin, truncated: (12 - 1) / 3 = 3, 8 / 3
    // = 2. Frames above 5,000,000 pixels are refused, so 2500 by 2000 passes and 5,000,001 by 1
    // fails; an INT_MIN to INT_MAX span must be refused, not wrap.
    const Case cases[] = {
        {"counts", prmPixelCounts, 1, 5, 512, 9, 256, 512, 256, Status::Ok},
        {"counts ignore bin 0", prmPixelCounts, 0, 0, 10, 0, 20, 10, 20, Status::Ok},
        {"edges bin 1", 0, 1, 100, 612, 20, 276, 512, 256, Status::Ok},
        {"edges bin 2", 0, 2, 0, 1024, 0, 1024, 512, 512, Status::Ok},
        {"edges bin 3 truncates", 0, 3, 1, 12, 0, 8, 3, 2, Status::Ok},
        {"edges bin 0", 0, 0, 0, 512, 0, 512, 0, 0, Status::ZeroBin},
        {"negative width", prmPixelCounts, 1, 0, -4, 0, 3, 0, 0, Status::BadGeometry},
        {"zero height", prmPixelCounts, 1, 0, 4, 0, 0, 0, 0, Status::BadGeometry},
        {"right edge left of left", 0, 1, 600, 100, 0, 10, 0, 0, Status::BadGeometry},
        {"huge", prmPixelCounts, 1, 0, 100000, 0, 100000, 0, 0, Status::FrameTooLarge},
        {"edges span all int32", 0, 1, INT_MIN, INT_MAX, 0, 1, 0, 0, Status::FrameTooLarge},
        {"one pixel over the limit", prmPixelCounts, 1, 0, 5'000'001, 0, 1, 0, 0, Status::FrameTooLarge},
        {"at the limit", prmPixelCounts, 1, 0, 2500, 0, 2000, 2500, 2000, Status::Ok},
    };
    for (const Case& c : cases) {
        PRM h;
        h.params = c.params;
        h.bin = c.bin;
        h.left = c.left;
        h.width = c.width;
        h.top = c.top;
        h.height = c.height;
        const pxv::FrameGeometry g = pxv::FrameGeometryOf(h);
        EXPECT_EQ(g.status, c.status) << c.what;
        // Sizes are compared only for accepted headers.
        if (c.status == Status::Ok) {
            EXPECT_EQ(g.sizeX, c.sizeX) << c.what;
            EXPECT_EQ(g.sizeY, c.sizeY) << c.what;
        }
    }
}

TEST(PxvGeometry, EdgeHeaderBroughtToPixelCountFormKeepsItsSize) {
    PRM h;
    h.left = 100;
    h.top = 50;
    h.width = 612;
    h.height = 306;
    h.bin = 2;
    h.params = prmLaser1On | prmIllumTimeValid;
    // Edges 100 to 612 at bin 2 give width (612 - 100) / 2 = 256 and left 100 / 2 = 50; the
    // pixel-count flag is added and the other params bits are kept.
    const PRM c = pxv::ToPixelCountForm(h);
    EXPECT_EQ(c.left, 50);
    EXPECT_EQ(c.top, 25);
    EXPECT_EQ(c.width, 256);
    EXPECT_EQ(c.height, 128);
    EXPECT_EQ(c.params, prmLaser1On | prmIllumTimeValid | prmPixelCounts);
    EXPECT_EQ(pxv::ToPixelCountForm(c), c);   // taking the frame again gives the same size
    const pxv::FrameGeometry g = pxv::FrameGeometryOf(c);
    EXPECT_EQ(g.sizeX, 256);
    EXPECT_EQ(g.sizeY, 128);
}

TEST(PxvGeometry, HeaderCheckNeedsEnoughPixelsForTheGeometryAndAtMost16Bits) {
    PRM h = CountsHeader(4, 3, 16);
    EXPECT_EQ(pxv::CheckHeader(h), Status::Ok);
    h.frSize = 11;   // the geometry promises more pixels than the block holds
    EXPECT_EQ(pxv::CheckHeader(h), Status::SizeMismatch);
    h.frSize = 13;   // a longer block is read whole
    EXPECT_EQ(pxv::CheckHeader(h), Status::Ok);
    h.frSize = -1;
    EXPECT_EQ(pxv::CheckHeader(h), Status::BadFrSize);
    // frSize above 5,000,000 is refused even when the geometry would fit in it.
    h.frSize = 5'000'001;
    EXPECT_EQ(pxv::CheckHeader(h), Status::BadFrSize);
    h.frSize = 12;
    h.bitsPix = 17;
    EXPECT_EQ(pxv::CheckHeader(h), Status::BadBitsPix);
}

TEST(PxvPixels, BytesPerPixelAndBitsForLargestValue) {
    // 0 to 8 bits take one byte per pixel, 9 to 16 bits two.
    EXPECT_EQ(pxv::BytesPerPixel(0), 1);
    EXPECT_EQ(pxv::BytesPerPixel(8), 1);
    EXPECT_EQ(pxv::BytesPerPixel(9), 2);
    EXPECT_EQ(pxv::BytesPerPixel(16), 2);
    // Bits needed for the largest value, with 0 still needing 1: 255 needs 8, 256 needs 9.
    const std::pair<WORD, int> bits[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {255, 8}, {256, 9}, {4095, 12}, {65535, 16}};
    for (auto [v, b] : bits) EXPECT_EQ(pxv::BitsPixForMax(v), b) << v;
}

TEST(PxvPixels, HeaderForWritingSetsCountsFormAndPixelWidth) {
    PRM src = CountsHeader(2, 2, 16);
    src.params = prmLampOn;   // bit 7 clear in the source
    src.frSize = 99;
    const std::vector<WORD> px = {0, 255, 3, 17};
    // With false the width comes from the largest pixel, 255, so 8 bits; frSize is reset from the
    // source's 99 to the 4 pixels given.
    PRM h = pxv::HeaderForWriting(src, px, false);
    EXPECT_EQ(h.bitsPix, 8);
    EXPECT_EQ(h.frSize, 4);
    EXPECT_EQ(h.params, prmLampOn | prmPixelCounts);
    // With true at least 9 bits are written, which makes two bytes per pixel.
    EXPECT_EQ(pxv::HeaderForWriting(src, px, true).bitsPix, 9);
    // All-zero pixels still get 1 bit.
    EXPECT_EQ(pxv::HeaderForWriting(src, std::vector<WORD>(4, 0), false).bitsPix, 1);

    // The 2-byte option keeps the values through a write and a read.
    std::vector<std::uint8_t> file;
    ASSERT_EQ(pxv::AppendFrame(file, pxv::HeaderForWriting(src, px, true), ADD_PRM{}, px), Status::Ok);
    // The 48-byte header and four 2-byte pixels.
    EXPECT_EQ(file.size(), 48u + 4 * 2);
    const pxv::Record rec = pxv::ReadRecordBytes(file);
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_EQ(rec.frames[0].pixels, px);
}

TEST(PxvPixels, EightAndSixteenBitFramesRoundTrip) {
    for (int bits : {8, 12, 16}) {
        const PRM h = CountsHeader(5, 2, bits);
        std::vector<WORD> px(10);
        // 8-bit values run 0 to 252; the others fall from 65535 in steps of 6553, masked to 12
        // bits in the 12-bit case so they fit.
        for (int i = 0; i < 10; ++i) px[i] = static_cast<WORD>(bits <= 8 ? i * 28 : 65535 - i * 6553);
        if (bits == 12)
            for (auto& v : px) v &= 0x0FFF;
        std::vector<std::uint8_t> file;
        ASSERT_EQ(pxv::AppendFrame(file, h, ADD_PRM{}, px), Status::Ok);
        ASSERT_EQ(file.size(), 48u + 10u * (bits <= 8 ? 1 : 2)) << bits;
        if (bits == 16) {
            EXPECT_EQ(file[48], 0xFF);   // 65535, little-endian
            EXPECT_EQ(file[50], 0x66);   // 58982 = 0xE666
            EXPECT_EQ(file[51], 0xE6);
        }
        const pxv::Record rec = pxv::ReadRecordBytes(file);
        // A record ending right after a whole frame reports End.
        EXPECT_EQ(rec.status, Status::End);
        ASSERT_EQ(rec.frames.size(), 1u) << bits;
        EXPECT_EQ(rec.frames[0].prm, h);
        EXPECT_EQ(rec.frames[0].pixels, px) << bits;
    }
}

TEST(PxvPixels, OneBytePixelsSaturateInsteadOfWrapping) {
    std::vector<std::uint8_t> out;
    const std::vector<WORD> px = {0, 254, 255, 256, 1000, 65535};
    pxv::EncodePixels(px, 1, out);
    // With one byte per pixel anything above 255 is stored as 255.
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 254, 255, 255, 255, 255}));
}

TEST(PxvWriter, RefusesPixelCountOtherThanFrSize) {
    std::vector<std::uint8_t> out;
    const std::vector<WORD> px(11);
    // 11 pixels against frSize 12 is refused before anything is appended, so out stays empty.
    EXPECT_EQ(pxv::AppendFrame(out, CountsHeader(4, 3, 16), ADD_PRM{}, px), Status::SizeMismatch);
    EXPECT_TRUE(out.empty());
}

TEST(PxvWriter, ReportsAFullDisk) {
    std::FILE* f = std::fopen("/dev/full", "wb");
    if (!f) GTEST_SKIP() << "no /dev/full";
    const PRM h = CountsHeader(500, 200, 16);
    const std::vector<WORD> px(100000, 7);
    Status s = pxv::WriteFrame(f, h, ADD_PRM{}, px);
    // /dev/full refuses writes for lack of space, and with stdio the error may surface only at the
    // flush, so a failed flush after Ok counts as WriteError.
    if (s == Status::Ok && std::fflush(f) != 0) s = Status::WriteError;
    std::fclose(f);
    EXPECT_EQ(s, Status::WriteError);
}

TEST(PxvReader, StreamAndBufferGiveTheSameFramesAndPositions) {
    const std::string path = std::string(PX_TEST_TMP) + "/reader_stream.pxv";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    const PRM h = CountsHeader(4, 3, 16);
    ADD_PRM a;
    a.focusZnm = -77;
    a.BeamZoom = 1.5f;
    PRM hx = h;
    hx.addInfo = 1;
    const std::vector<WORD> px(12, 513);
    ASSERT_EQ(pxv::WriteFrame(f, h, a, px), Status::Ok);    // no extension written for addInfo 0
    ASSERT_EQ(pxv::WriteFrame(f, hx, a, px), Status::Ok);   // extension written
    std::fclose(f);

    const pxv::Record rec = pxv::ReadRecordFile(path);
    EXPECT_EQ(rec.status, Status::End);
    ASSERT_EQ(rec.frames.size(), 2u);
    // A frame without extension is 48 + 12 * 2 = 72 bytes; with the 40-byte extension, 112.
    EXPECT_EQ(rec.bytesRead, (48 + 24) + (48 + 40 + 24));
    EXPECT_EQ(rec.frames[1].addPrm, a);
    EXPECT_EQ(rec.frames[1].pixels, px);

    // A stream already past the first frame reports file positions, not bytes read.
    f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    // The reader starts at the second frame, offset 72.
    ASSERT_EQ(fseeko(f, 48 + 24, SEEK_SET), 0);
    pxv::Reader reader(f);
    EXPECT_EQ(reader.Position(), 72);
    pxv::Frame fr;
    EXPECT_EQ(reader.Next(fr), Status::Ok);
    // After the 112-byte frame the position is 184, the file offset, though this reader read only
    // 112 bytes.
    EXPECT_EQ(reader.Position(), 72 + 112);
    EXPECT_EQ(reader.Next(fr), Status::End);
    std::fclose(f);

    EXPECT_EQ(pxv::ReadRecordFile(path + ".missing").status, Status::OpenFailed);
}

TEST(PxvReader, ReadsWellFormedQuirksAndRefusesCorruptFrames) {
    using Q = pxvsynth::Quirk;
    struct Case {
        Q quirk;
        std::size_t frames;
        Status status;
    };
    // Well-formed quirks yield all three frames; corrupt ones stop after two with an error, while
    // a partial header after the third frame ends without one.
    const Case cases[] = {
        {Q::None, 3, Status::End},
        {Q::EdgeCoordinates, 3, Status::End},
        {Q::Extension, 3, Status::End},
        {Q::AddInfoTwo, 3, Status::End},
        {Q::Bits8, 3, Status::End},
        {Q::Bits12, 3, Status::End},
        {Q::PartialHeader, 3, Status::EndPartialHeader},
        {Q::TruncatedPixels, 2, Status::TruncatedPixels},
        {Q::TruncatedExtension, 2, Status::TruncatedExtension},
        {Q::FrSizeMismatch, 2, Status::SizeMismatch},
        {Q::ZeroBin, 2, Status::ZeroBin},
        {Q::NegativeWidth, 2, Status::BadGeometry},
        {Q::HugeSize, 2, Status::BadFrSize},
        {Q::BitsPix32, 2, Status::BadBitsPix},
    };
    for (const Case& c : cases) {
        const auto bytes = pxvsynth::QuirkRecordBytes(c.quirk, 3);
        const pxv::Record rec = pxv::ReadRecordBytes(bytes);
        const int q = static_cast<int>(c.quirk);
        EXPECT_EQ(rec.status, c.status) << "quirk " << q;
        // IsError must hold just for the statuses that lost a frame.
        EXPECT_EQ(pxv::IsError(rec.status), c.frames < 3) << "quirk " << q;
        ASSERT_EQ(rec.frames.size(), c.frames) << "quirk " << q;
        for (std::size_t n = 0; n < rec.frames.size(); ++n) {
            const pxv::Frame& f = rec.frames[n];
            const pxv::FrameGeometry g = pxv::FrameGeometryOf(f.prm);
            EXPECT_EQ(g.sizeX, pxvsynth::kQuirkWidth) << "quirk " << q;
            EXPECT_EQ(g.sizeY, pxvsynth::kQuirkHeight) << "quirk " << q;
            // Frame n of the synthetic record is stamped 40 * n.
            EXPECT_EQ(f.prm.frTimeMs, 40 * static_cast<int>(n));
            ASSERT_EQ(f.pixels.size(), 12u);
            // Pixels are compared with the synthesizer's values for the frame's own bit depth, so
            // the 8- and 12-bit quirks are checked at their width.
            for (int i = 0; i < 12; ++i)
                ASSERT_EQ(f.pixels[i], pxvsynth::QuirkPixel(static_cast<int>(n), i, f.prm.bitsPix)) << "quirk " << q;
        }
    }
}

TEST(PxvReader, ExtensionOnlyWhenAddInfoIsOne) {
    const pxv::Record ext = pxv::ReadRecordBytes(pxvsynth::QuirkRecordBytes(pxvsynth::Quirk::Extension, 2));
    ASSERT_EQ(ext.frames.size(), 2u);
    EXPECT_EQ(ext.frames[1].addPrm.stageXnm, 10);
    EXPECT_EQ(ext.frames[1].addPrm.TIRangle, 63.5f);
    // addInfo 1 adds 40 extension bytes to each frame; addInfo 2 reads none and leaves addPrm at
    // its default.
    EXPECT_EQ(ext.bytesRead, 2 * (48 + 40 + 24));
    const pxv::Record two = pxv::ReadRecordBytes(pxvsynth::QuirkRecordBytes(pxvsynth::Quirk::AddInfoTwo, 2));
    EXPECT_EQ(two.bytesRead, 2 * (48 + 24));
    EXPECT_EQ(two.frames[1].addPrm, ADD_PRM{});
}

TEST(PxvReader, StopsAtTheFrameLimitAndStaysStopped) {
    // 10,001 one-pixel frames: the first 10,000 form the record.
    std::vector<std::uint8_t> file;
    const PRM h = CountsHeader(1, 1, 16);
    // kMaxFrames + 1 one-pixel frames of 50 bytes each, the pixel holding the frame index.
    for (int n = 0; n <= pxv::kMaxFrames; ++n) {
        const std::vector<WORD> px = {static_cast<WORD>(n)};
        pxv::AppendFrame(file, h, ADD_PRM{}, px);
    }
    const pxv::Record rec = pxv::ReadRecordBytes(file);
    EXPECT_EQ(rec.status, Status::FrameLimit);
    ASSERT_EQ(rec.frames.size(), static_cast<std::size_t>(pxv::kMaxFrames));
    // The last frame kept has index kMaxFrames - 1, so only the extra frame is dropped.
    EXPECT_EQ(rec.frames.back().pixels[0], pxv::kMaxFrames - 1);

    // 100 bytes hold exactly two frames; with the limit also 2 the input ends at the limit, so the
    // reader reports End, not FrameLimit, and keeps reporting it.
    pxv::Reader reader(std::span(file.data(), 2 * 50));
    reader.SetMaxFrames(2);
    pxv::Frame f;
    EXPECT_EQ(reader.Next(f), Status::Ok);
    EXPECT_EQ(reader.Next(f), Status::Ok);
    EXPECT_EQ(reader.Next(f), Status::End);   // exactly at the limit: a plain end
    EXPECT_EQ(reader.Next(f), Status::End);

    const auto cut = pxvsynth::QuirkRecordBytes(pxvsynth::Quirk::TruncatedPixels, 2);
    pxv::Reader r2(cut);
    EXPECT_EQ(r2.Next(f), Status::Ok);
    // After an error every further Next repeats it, and FramesRead counts only the one whole
    // frame.
    EXPECT_EQ(r2.Next(f), Status::TruncatedPixels);
    EXPECT_EQ(r2.Next(f), Status::TruncatedPixels);
    EXPECT_EQ(r2.FramesRead(), 1);
}

TEST(PxvReader, KeepsFramesThatTheRecordChecksOnlyWarnAbout) {
    // Mixed frame sizes, a time stamp going back and a zero scale are read as stored.
    std::vector<std::uint8_t> file;
    const int sizes[][2] = {{4, 3}, {2, 3}, {5, 5}};
    const int times[] = {0, 40, 30};
    for (int n = 0; n < 3; ++n) {
        PRM h = CountsHeader(sizes[n][0], sizes[n][1], 8);
        h.frTimeMs = times[n];
        h.X_nm_pix = h.Y_nm_pix = 0.0f;
        // frSize pixels of value n + 1, so the last, 5 by 5 frame holds 25 threes.
        const std::vector<WORD> px(static_cast<std::size_t>(h.frSize), static_cast<WORD>(n + 1));
        ASSERT_EQ(pxv::AppendFrame(file, h, ADD_PRM{}, px), Status::Ok);
    }
    const pxv::Record rec = pxv::ReadRecordBytes(file);
    EXPECT_EQ(rec.status, Status::End);
    ASSERT_EQ(rec.frames.size(), 3u);
    EXPECT_EQ(rec.frames[2].pixels, std::vector<WORD>(25, 3));
    // The time going back from 40 to 30 is kept as stored.
    EXPECT_EQ(rec.frames[2].prm.frTimeMs, 30);
    EXPECT_EQ(rec.frames[1].prm.X_nm_pix, 0.0f);
}

TEST(PxvReader, QuirkRecordFromAFile) {
    const std::string path = std::string(PX_TEST_TMP) + "/quirk_cut.pxv";
    // Four frames with the cut in pixels: read from a file, three whole frames remain.
    ASSERT_EQ(pxvsynth::WriteQuirkRecordFile(path, pxvsynth::Quirk::TruncatedPixels, 4), Status::Ok);
    const pxv::Record rec = pxv::ReadRecordFile(path);
    EXPECT_EQ(rec.status, Status::TruncatedPixels);
    EXPECT_EQ(rec.frames.size(), 3u);
}

TEST(PxvReader, EmptyInputIsAnEmptyRecord) {
    // Zero bytes is a clean end: End, no frames and nothing read.
    const pxv::Record rec = pxv::ReadRecordBytes({});
    EXPECT_EQ(rec.status, Status::End);
    EXPECT_TRUE(rec.frames.empty());
    EXPECT_EQ(rec.bytesRead, 0);
}
