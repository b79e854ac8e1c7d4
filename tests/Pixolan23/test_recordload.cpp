// Reading a whole record into the record store and the checks after it, on plain data.
#include <cmath>
#include <memory>

#include "PixolanTestSupport.h"
#include "synth/PxvSynth.h"
#include "reading/RecordLoad.h"

using pxtest::CountsHeader;
using pxtest::MakeFrame;
using pxv::Status;

namespace {

// A record store of its own, as the main window holds it.
struct Store {
    std::vector<pxv::FrameBuf> pixels = std::vector<pxv::FrameBuf>(kRecordSlots);
    std::vector<PRM> prm = std::vector<PRM>(kRecordSlots);
    std::vector<ADD_PRM> add = std::vector<ADD_PRM>(kRecordSlots);
    std::vector<float> mean = std::vector<float>(kFramePixels, -1.0f);
    pxv::RecordSlots Slots() { return {pixels, prm, add, mean}; }

    pxv::LoadResult Load(const std::vector<std::uint8_t>& bytes, const std::string& name) {
        const std::string path = pxtest::TmpPath(name);
        pxtest::WriteBytes(path, bytes);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        EXPECT_NE(f, nullptr);
        const pxv::LoadResult r = pxv::LoadRecord(f, Slots());
        std::fclose(f);
        return r;
    }
};

TEST(RecordLoad, CompleteFramesWithTheirMeanImageAndFilePosition) {
    std::vector<pxv::Frame> frames;
    for (int k = 0; k < 3; ++k) frames.push_back(MakeFrame(CountsHeader(4, 3, 12, 40 * k), k));
    frames[1].prm.addInfo = 1;
    frames[1].addPrm.stageXnm = 1234;
    const auto bytes = pxtest::EncodeFrames(frames);
    Store s;
    const pxv::LoadResult r = s.Load(bytes, "load3.pxv");
    EXPECT_EQ(r.frames, 3);
    EXPECT_EQ(r.status, Status::End);
    EXPECT_EQ(r.bytesRead, static_cast<std::int64_t>(bytes.size()));
    EXPECT_TRUE(pxv::LoadMessage(r.status).empty());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(s.prm[k], frames[k].prm);
        for (int i = 0; i < 12; ++i) ASSERT_EQ(s.pixels[k][i], frames[k].pixels[i]);
    }
    EXPECT_EQ(s.add[1].stageXnm, 1234);
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(s.mean[i], (frames[0].pixels[i] + frames[1].pixels[i] + frames[2].pixels[i]) / 3.0f);
    EXPECT_EQ(s.mean[12], 0.0f);   // the whole mean image starts anew
}

TEST(RecordLoad, ReaderFaultsKeepTheFramesBeforeThemWithTheReadersMessage) {
    using Q = pxvsynth::Quirk;
    struct Case {
        Q quirk;
        int frames;
        const char* message;
    };
    const Case cases[] = {
        {Q::None, 3, ""},
        {Q::AddInfoTwo, 3, ""},   // no extension: the pixels follow the header
        {Q::EdgeCoordinates, 3, ""},
        {Q::Bits8, 3, ""},
        {Q::PartialHeader, 3, ""},
        {Q::TruncatedPixels, 2, "Frame Read Error!!! Reading Aborted!!!"},
        {Q::TruncatedExtension, 2, "Frame Read Error!!! Reading Aborted!!!"},
        {Q::FrSizeMismatch, 2, "Frame Read Error!!! Reading Aborted!!!"},   // geometry wants 12, block has 11
        {Q::ZeroBin, 2, "Frame Read Error!!! Reading Aborted!!!"},
        {Q::NegativeWidth, 2, "Frame Read Error!!! Reading Aborted!!!"},
        {Q::HugeSize, 2, "Frame Read Error!!! Reading Aborted!!!"},   // frSize above 5,000,000
        {Q::BitsPix32, 2, "Frame Read Error!!! Reading Aborted!!!"},
    };
    for (const Case& c : cases) {
        Store s;
        const pxv::LoadResult r = s.Load(pxvsynth::QuirkRecordBytes(c.quirk, 3), "quirk.pxv");
        const int q = static_cast<int>(c.quirk);
        EXPECT_EQ(r.frames, c.frames) << "quirk " << q;
        EXPECT_EQ(pxv::LoadMessage(r.status), c.message) << "quirk " << q;
        for (int k = 0; k < r.frames; ++k)
            for (int i = 0; i < 12; ++i)
                ASSERT_EQ(s.pixels[k][i], pxvsynth::QuirkPixel(k, i, s.prm[k].bitsPix)) << "quirk " << q;
        EXPECT_EQ(s.pixels[r.frames], nullptr) << "quirk " << q;   // the refused frame is not stored
    }
}

TEST(RecordLoad, AFrameCutInsideLeavesTheMeanOfTheFramesBeforeIt) {
    auto bytes =
        pxtest::EncodeFrames({MakeFrame(CountsHeader(512, 512, 16), 1), MakeFrame(CountsHeader(512, 512, 16), 2)});
    bytes.resize(bytes.size() - 100000);   // the second frame ends in its second half
    Store s;
    const pxv::LoadResult r = s.Load(bytes, "cutmean.pxv");
    ASSERT_EQ(r.frames, 1);
    for (int i : {0, 1000, 200000, 262143}) EXPECT_EQ(s.mean[i], pxtest::PixelOf(1, i, 16)) << i;
}

// A header promising far more pixels than the file holds is refused at the header, before any pixel
// memory is taken for it; the read ends as a cut block would, at the end of the file.
TEST(RecordLoad, AHeaderPromisingMoreThanTheFileHoldsIsRefusedBeforeItsPixels) {
    auto bytes = pxtest::EncodeFrames({MakeFrame(CountsHeader(4, 3, 16), 1)});
    const auto hb = pxv::EncodeHeader(CountsHeader(2000, 2500, 16));   // 10 MB of pixels promised
    bytes.insert(bytes.end(), hb.begin(), hb.end());
    bytes.insert(bytes.end(), 10, 7);
    Store s;
    const pxv::LoadResult r = s.Load(bytes, "hostile.pxv");
    EXPECT_EQ(r.frames, 1);
    EXPECT_EQ(r.status, Status::TruncatedPixels);
    EXPECT_EQ(r.bytesRead, static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(s.pixels[1], nullptr);

    // The reader refuses the header itself, from bytes and from a file alike.
    pxv::Reader fromBytes(bytes);
    PRM prm;
    ADD_PRM add;
    ASSERT_EQ(fromBytes.NextHeader(prm, add), Status::Ok);
    std::vector<WORD> px(12);
    ASSERT_EQ(fromBytes.NextPixels(prm, px.data()), Status::Ok);
    EXPECT_EQ(fromBytes.NextHeader(prm, add), Status::TruncatedPixels);
    EXPECT_EQ(fromBytes.Position(), static_cast<std::int64_t>(bytes.size()));
    std::FILE* f = std::fopen(pxtest::TmpPath("hostile.pxv").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    pxv::Reader fromFile(f);
    ASSERT_EQ(fromFile.NextHeader(prm, add), Status::Ok);
    ASSERT_EQ(fromFile.NextPixels(prm, px.data()), Status::Ok);
    EXPECT_EQ(fromFile.NextHeader(prm, add), Status::TruncatedPixels);
    EXPECT_EQ(fromFile.Position(), static_cast<std::int64_t>(bytes.size()));
    std::fclose(f);
}

TEST(RecordLoad, NegativeFrSizeAndLongerBlocks) {
    // A negative frSize is refused; a block longer than the geometry is read whole.
    std::vector<pxv::Frame> frames{MakeFrame(CountsHeader(4, 3, 16), 0), MakeFrame(CountsHeader(4, 3, 16), 1)};
    frames[1].prm.frSize = 14;
    frames[1].pixels.resize(14, 9);
    auto bytes = pxtest::EncodeFrames(frames);
    PRM bad = CountsHeader(4, 3, 16);
    bad.frSize = -12;
    const auto hb = pxv::EncodeHeader(bad);
    bytes.insert(bytes.end(), hb.begin(), hb.end());
    Store s;
    const pxv::LoadResult r = s.Load(bytes, "frsize.pxv");
    EXPECT_EQ(r.frames, 2);
    EXPECT_EQ(r.status, Status::BadFrSize);
    EXPECT_EQ(s.prm[1].frSize, 14);
    EXPECT_EQ(s.pixels[1][13], 9);
}

TEST(RecordLoad, NothingStoredLeavesThePreviousRecordAndItsMean) {
    Store s;
    ASSERT_EQ(s.Load(pxtest::EncodeFrames({MakeFrame(CountsHeader(4, 3, 16), 5)}), "prev.pxv").frames, 1);
    const float mean0 = s.mean[0];
    for (const auto& bytes :
         {std::vector<std::uint8_t>{}, pxvsynth::QuirkRecordBytes(pxvsynth::Quirk::TruncatedPixels, 1)}) {
        const pxv::LoadResult r = s.Load(bytes, "none.pxv");
        EXPECT_EQ(r.frames, 0);
        EXPECT_EQ(s.pixels[0][0], pxtest::PixelOf(5, 0, 16));
        EXPECT_EQ(s.mean[0], mean0);
        EXPECT_EQ(s.prm[0].frSize, 12);
    }
}

TEST(RecordLoad, StopsAfterTenThousandFrames) {
    PRM h = CountsHeader(2, 1, 8);
    std::vector<std::uint8_t> bytes;
    const std::vector<WORD> px{1, 2};
    for (int k = 0; k < 10001; ++k) {
        h.frTimeMs = k;
        ASSERT_EQ(pxv::AppendFrame(bytes, h, ADD_PRM{}, px), Status::Ok);
    }
    Store s;
    const pxv::LoadResult r = s.Load(bytes, "limit.pxv");
    EXPECT_EQ(r.frames, 10000);
    EXPECT_EQ(r.status, Status::FrameLimit);
    EXPECT_TRUE(pxv::LoadMessage(r.status).empty());
    EXPECT_EQ(s.prm[9999].frTimeMs, 9999);
    EXPECT_EQ(s.pixels[10000], nullptr);
    // The header of frame 10,000 was read before the limit stopped the reading.
    EXPECT_EQ(r.bytesRead, 10000 * 50 + 48);
}

TEST(RecordLoad, FilePositionsBeyondTwoGigabytes) {
    // A sparse file with a frame 3 GB in: the read starts there and counts its position in 64 bits.
    const std::string path = pxtest::TmpPath("far.pxv");
    const auto frame = pxtest::EncodeFrames({MakeFrame(CountsHeader(4, 3, 16), 3)});
    const off_t at = 3LL << 30;
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fseeko(f, at, SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(frame.data(), 1, frame.size(), f), frame.size());
        std::fclose(f);
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fseeko(f, at, SEEK_SET), 0);
    Store s;
    const pxv::LoadResult r = pxv::LoadRecord(f, s.Slots());
    std::fclose(f);
    std::remove(path.c_str());
    EXPECT_EQ(r.frames, 1);
    EXPECT_EQ(r.bytesRead, at + static_cast<std::int64_t>(frame.size()));
    EXPECT_EQ(s.pixels[0][5], pxtest::PixelOf(3, 5, 16));
}

TEST(RecordLoad, ChecksWarnAboutSizesTimesAndScales) {
    struct Case {
        const char* what;
        std::vector<std::array<int, 3>> frames;   // width, height, time ms
        float xNm, yNm;
        std::vector<std::string> warnings;
    };
    const std::string size = "ERROR!!! - Some Frames have different X or Y sizes";
    const std::string time = "ERROR!!! - Wrong Time Stamp Detected ";
    const std::string scale = "ERROR!!! - Wrong Scale(s) Detected => NO Tracking";
    const Case cases[] = {
        {"consistent", {{512, 512, 0}, {512, 512, 40}, {512, 512, 80}}, 100, 100, {}},
        {"half size passes", {{512, 512, 0}, {256, 512, 40}}, 100, 100, {}},
        {"other size", {{512, 512, 0}, {300, 300, 40}}, 100, 100, {size}},
        {"equal times pass", {{8, 8, 0}, {8, 8, 40}, {8, 8, 40}}, 100, 100, {}},
        {"time backwards", {{8, 8, 0}, {8, 8, 40}, {8, 8, 30}}, 100, 100, {time}},
        {"no scale", {{8, 8, 0}}, 0, 0, {scale}},
        {"everything", {{8, 8, 40}, {5, 5, 0}}, 0.5f, 100, {size, time, scale}},
        {"NaN scale", {{8, 8, 0}}, std::nanf(""), std::nanf(""), {scale}},
        {"infinite scale", {{8, 8, 0}}, INFINITY, 100, {scale}},
    };
    for (const Case& c : cases) {
        std::vector<PRM> prm;
        std::vector<float> t;
        for (const auto& f : c.frames) {
            PRM h = CountsHeader(f[0], f[1], 10 + static_cast<int>(prm.size()), f[2]);
            h.X_nm_pix = c.xNm;
            h.Y_nm_pix = c.yNm;
            prm.push_back(h);
            t.push_back(pxv::FrameTimeS(h));
        }
        const pxv::RecordChecks k = pxv::CheckRecord(prm, t);
        EXPECT_EQ(pxv::RecordWarnings(k), c.warnings) << c.what;
        EXPECT_EQ(k.palSize, 1 << (9 + static_cast<int>(prm.size()))) << c.what;
        if (k.scaleWarning) {
            EXPECT_EQ(prm[0].X_nm_pix, 1.0f) << c.what;
            EXPECT_EQ(prm[0].Y_nm_pix, c.yNm >= 1 ? c.yNm : 1.0f) << c.what;
        }
    }
}

TEST(RecordLoad, FrameTimesIntervalAndCaption) {
    PRM h;
    h.frTimeMs = 40;
    EXPECT_EQ(pxv::FrameTimeS(h), 0.04f);
    const std::vector<float> t{0.0f, 0.04f, 0.08f};
    EXPECT_NEAR(pxv::MeanFrameIntervalS(t), 0.04 + 0.0001, 1e-7);
    EXPECT_DOUBLE_EQ(pxv::MeanFrameIntervalS(std::span(t).first(1)), 0.0001);
    EXPECT_EQ(pxv::RecordCaption("/d/a.pxv", 3, 1573008), "Pixolan - /d/a.pxv (3 frames, 1.5 Mb)");
    EXPECT_EQ(pxv::RecordCaption("a.pxv", 1, 5099999), "Pixolan - a.pxv (1 frames, 5 Mb)");
    EXPECT_EQ(pxv::RecordCaption("a.pxv", 1, 99999), "Pixolan - a.pxv (1 frames, 0 Mb)");
    // Files over 2 GB keep their size.
    EXPECT_EQ(pxv::RecordCaption("a.pxv", 10000, 5'242'880'000LL), "Pixolan - a.pxv (10000 frames, 5242.8 Mb)");
}

}   // namespace

// Frames are handed out side by side from shared blocks (on 2 MB and 64-byte boundaries) and stay
// valid, each on its own, after the allocator and the other frames of their block are gone.
TEST(FrameStore, FramesShareBlocksAndOutliveEachOther) {
    std::vector<pxv::FrameBuf> frames;
    pxv::FrameBuf big;
    {
        pxv::FrameAllocator store;
        for (int k = 0; k < 3; ++k) frames.push_back(store.Take(1000));
        big = store.Take(pxv::FrameAllocator::kMaxBlockPixels + 1);   // a block of its own
        frames.push_back(store.Take(7));                              // after the big one, still in the first block
    }
    const auto at = [](const pxv::FrameBuf& f) { return reinterpret_cast<std::uintptr_t>(f.get()); };
    EXPECT_EQ(at(frames[0]) % (2u << 20), 0u);
    EXPECT_EQ(at(frames[1]) - at(frames[0]), 1024 * sizeof(WORD));
    EXPECT_EQ(at(frames[3]) - at(frames[2]), 1024 * sizeof(WORD));
    EXPECT_TRUE(at(big) < at(frames[0]) || at(big) >= at(frames[0]) + (2u << 20));
    for (std::size_t k = 0; k < frames.size(); ++k) std::fill_n(frames[k].get(), 7, static_cast<WORD>(k + 1));
    big[pxv::FrameAllocator::kMaxBlockPixels] = 9;
    frames.erase(frames.begin());            // the block stays for the others
    frames[0].reset(new WORD[3]{4, 5, 6});   // an array of its own in place of a block's frame
    EXPECT_EQ(frames[0][2], 6);
    EXPECT_EQ(frames[1][6], 3);
    EXPECT_EQ(frames[2][0], 4);
    EXPECT_EQ(big[pxv::FrameAllocator::kMaxBlockPixels], 9);
    frames[1].reset();
    EXPECT_EQ(frames[1], nullptr);
}
