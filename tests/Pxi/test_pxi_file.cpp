// PXI codec: both record layouts byte for byte, read-backs, head floats, refusals, cut and hostile
// files, point and record limits, and the writer's failure handling.
#include "PxiFile.h"
#include "PxiWords.h"
#include "TestDisk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using pxi::Layout;
using pxi::Status;
using Bytes = std::vector<std::uint8_t>;

namespace {

using pxitest::Words;

// Builds a 2022-layout track whose len is taken from the intensity column. The writer refuses
// tracks whose other columns differ in length (see the "short x" case), so callers pass four
// columns of equal size. The time column is only written in this layout.
pxi::Track Make2022(std::int32_t first, std::int32_t addInfo, std::vector<float> t, std::vector<float> i,
                    std::vector<float> x, std::vector<float> y) {
    pxi::Track r;
    r.layout = Layout::L2022;
    r.len = static_cast<std::int32_t>(i.size());
    r.first = first;
    r.addInfo = addInfo;
    r.time = std::move(t);
    r.intensity = std::move(i);
    r.x = std::move(x);
    r.y = std::move(y);
    return r;
}

// Builds a 2016-layout track, which has no time column. tagCopy, frame interval and start position
// live in the head. Expected2016 shows kTagCopyTracking written as the integer 2016 and
// kTagCopyNone as float 0. len and first are written as floats.
pxi::Track Make2016(std::uint32_t tagCopy, float dt, float sx, float sy, std::int32_t first, std::vector<float> i,
                    std::vector<float> x, std::vector<float> y) {
    pxi::Track r;
    r.layout = Layout::L2016;
    r.tagCopy = tagCopy;
    r.frameInterval = dt;
    r.startX = sx;
    r.startY = sy;
    r.len = static_cast<std::int32_t>(i.size());
    r.first = first;
    r.intensity = std::move(i);
    r.x = std::move(x);
    r.y = std::move(y);
    return r;
}

// Same track apart from the raw head words and whole points, which the writer does not take (a whole
// record read back holds all its points whole).
void ExpectSameTrack(const pxi::Track& got, const pxi::Track& want) {
    // A record read whole reports every point as whole. The copy then borrows head and wholePoints
    // from want, so EXPECT_EQ compares only the fields the writer takes from a track.
    EXPECT_EQ(got.wholePoints, got.len);
    pxi::Track g = got;
    g.head = want.head;
    g.wholePoints = want.wholePoints;
    EXPECT_EQ(g, want);
}

// Wipes and recreates a per-test folder under PX_TEST_TMP. Files left by an earlier run would
// otherwise break the directory-entry counts checked later in this file.
std::string TempDir(const std::string& name) {
    const fs::path d = fs::path(PX_TEST_TMP) / ("pxi_" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d.string();
}

// The temporary ofstream is destroyed at the end of the full expression, so the bytes are flushed
// and the file closed before the caller reads it.
void WriteBytes(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Reads the whole file. A missing or unreadable file yields an empty vector rather than an error.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Bytes through a pipe: a stream whose size the reader cannot know in advance.
pxi::ReadResult ReadThroughPipe(const Bytes& b, pxi::ReadOptions o = {}) {
    // All bytes are written before anything reads the pipe, so the payload must fit the pipe
    // buffer or the write would block forever. Closing the write end lets the reader see end of
    // file right after the last byte.
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_LE(b.size(), 60000u);   // fits the pipe buffer
    EXPECT_EQ(::write(fds[1], b.data(), b.size()), static_cast<ssize_t>(b.size()));
    ::close(fds[1]);
    std::FILE* f = ::fdopen(fds[0], "rb");
    pxi::Reader reader(f, o);
    pxi::ReadResult r;
    pxi::Track t;
    while (reader.Next(t)) r.tracks.push_back(t);
    r.report = reader.Report();
    std::fclose(f);
    return r;
}

// Values include a negative, a zero and a tiny -1e-20, so a byte-for-byte round trip checks that
// float bits pass through unchanged.
const std::vector<pxi::Track> kTracks2022 = {
    Make2022(3, 0, {0.1f, 0.2f}, {100.5f, -7.25f}, {1.5f, 1.625f}, {2.0f, 2.125f}),
    Make2022(0, 8, {1.0f, 1.5f, 2.0f}, {3e6f, 0.0f, -1e-20f}, {10.0f, 11.0f, 12.0f}, {-1.0f, -2.0f, -3.0f}),
};
// First track uses the tracking tag copy and a first frame of 12. The second uses the none tag
// copy with a first frame of 0, so both encodings of the second head word are covered.
const std::vector<pxi::Track> kTracks2016 = {
    Make2016(pxi::kTagCopyTracking, 0.0301f, 17.0f, 230.0f, 12, {55.0f, 56.5f}, {0.25f, 0.5f}, {7.0f, 7.5f}),
    Make2016(pxi::kTagCopyNone, 0.0f, 3.4f, 0.6f, 0, {1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {-7.0f, -8.0f, -9.0f}),
};

// A 2022 record is four int32 words (tag, len, first, addInfo) followed by len floats each of
// time, intensity, x and y. That is 16 + 16·len bytes, so 48 + 64 = 112 bytes here.
Bytes Expected2022() {
    return Words()
        .I(2022)
        .I(2)
        .I(3)
        .I(0)
        .Fs({0.1f, 0.2f})
        .Fs({100.5f, -7.25f})
        .Fs({1.5f, 1.625f})
        .Fs({2.0f, 2.125f})
        .I(2022)
        .I(3)
        .I(0)
        .I(8)
        .Fs({1.0f, 1.5f, 2.0f})
        .Fs({3e6f, 0.0f, -1e-20f})
        .Fs({10.0f, 11.0f, 12.0f})
        .Fs({-1.0f, -2.0f, -3.0f})
        .b;
}

// A 2016 record is seven head words (tag, tag copy, frame interval, start x, start y, len and
// first as floats) followed by len floats each of intensity, x and y. That is 28 + 12·len bytes,
// so 52 + 64 = 116 bytes here.
Bytes Expected2016() {
    return Words()
        .I(2016)
        .I(2016)
        .F(0.0301f)
        .F(17.0f)
        .F(230.0f)
        .F(2.0f)
        .F(12.0f)
        .Fs({55.0f, 56.5f})
        .Fs({0.25f, 0.5f})
        .Fs({7.0f, 7.5f})
        .I(2016)
        .F(0.0f)
        .F(0.0f)
        .F(3.4f)
        .F(0.6f)
        .F(3.0f)
        .F(0.0f)
        .Fs({1.0f, 2.0f, 3.0f})
        .Fs({4.0f, 5.0f, 6.0f})
        .Fs({-7.0f, -8.0f, -9.0f})
        .b;
}

}   // namespace

// One table drives both layouts: exact size, in-memory encoding, file writing, and three read
// paths that must all return the same tracks.
TEST(PxiLayout, BothLayoutsEncodeByteForByteAndReadBack) {
    struct Case {
        const char* name;
        const std::vector<pxi::Track>* tracks;
        Bytes expected;
        Layout layout;
    };
    const Case cases[] = {
        {"2022", &kTracks2022, Expected2022(), Layout::L2022},
        {"2016", &kTracks2016, Expected2016(), Layout::L2016},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ties the hand-built bytes to RecordBytes: 48 + 64 for 2022 and 52 + 64 for 2016.
        EXPECT_EQ(c.expected.size(), pxi::RecordBytes(c.layout, 2) + pxi::RecordBytes(c.layout, 3));
        Bytes encoded;
        ASSERT_EQ(pxi::EncodeTracks(*c.tracks, encoded), Status::Ok);
        EXPECT_EQ(encoded, c.expected);

        const std::string path = TempDir(std::string("layout") + c.name) + "/t.pxi";
        ASSERT_EQ(pxi::WriteFile(path, *c.tracks), Status::Ok);
        EXPECT_EQ(ReadBytes(path), c.expected);

        // The same bytes are read from a buffer, from a file whose size is known, and from a pipe
        // whose size is not. All three must report the layout, two records and every byte
        // consumed.
        for (const pxi::ReadResult& r :
             {pxi::DecodeBytes(c.expected), pxi::ReadFile(path), ReadThroughPipe(c.expected)}) {
            EXPECT_EQ(r.report.status, Status::Ok);
            EXPECT_EQ(r.report.layout, c.layout);
            EXPECT_EQ(r.report.records, 2u);
            EXPECT_EQ(r.report.bytesRead, static_cast<std::int64_t>(c.expected.size()));
            ASSERT_EQ(r.tracks.size(), 2u);
            for (std::size_t k = 0; k < 2; ++k) ExpectSameTrack(r.tracks[k], (*c.tracks)[k]);
        }
    }
}

TEST(PxiLayout, HeadWordsAreKeptAsRead) {
    // Head words come back as raw uint32 bit patterns, not converted values. A float field can
    // therefore be checked by its exact bits, as h[5] is.
    const pxi::ReadResult r = pxi::DecodeBytes(Expected2016());
    ASSERT_EQ(r.tracks.size(), 2u);
    const auto& h = r.tracks[0].head;
    EXPECT_EQ(h[0], 2016u);
    EXPECT_EQ(h[1], 2016u);
    EXPECT_EQ(h[5], 0x40000000u);   // 2.0f
    // The second record's tag-copy word was float 0, which decodes to kTagCopyNone.
    EXPECT_EQ(r.tracks[1].tagCopy, pxi::kTagCopyNone);
    const pxi::ReadResult r22 = pxi::DecodeBytes(Expected2022());
    // A 2022 head fills only four head words. head[3] is addInfo (8), and the slot after it stays
    // 0.
    EXPECT_EQ(r22.tracks[1].head[3], 8u);
    EXPECT_EQ(r22.tracks[1].head[4], 0u);   // a 2022 head has four words
}

TEST(PxiHeadFloat, WholeNumberIsTruncOfValuePlusOneThousandth) {
    struct Case {
        float v;
        std::optional<std::int32_t> want;
    };
    // WholeFromHeadFloat gives no value for NaN, infinities and anything outside int32. For
    // example, 3e9 does not fit, while 2147483520, the largest float below 2^31, does.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Worked positive cases: 7.9996 + 0.001 = 8.0006 truncates to 8, while 7.998 + 0.001 = 7.999
    // truncates to 7. So only values within a thousandth below a whole number round up.
    const Case cases[] = {
        {7.9996f, 8},
        {7.998f, 7},
        {8.0f, 8},
        {0.0f, 0},
        {-0.0005f, 0},
        {-0.5f, 0},
        {-2.0f, -2},
        {-4.9996f, -5},
        {2147483520.0f, 2147483520},
        {3e9f, std::nullopt},
        {-3e9f, std::nullopt},
        {nan, std::nullopt},
        {inf, std::nullopt},
        {-inf, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pxi::WholeFromHeadFloat(c.v), c.want) << c.v;

    // The same rule on a 2016 head: len 2.9995 holds three points, first 7.9996 is frame 8.
    const Bytes b = Words()
                        .I(2016)
                        .I(2016)
                        .F(0.0f)
                        .F(0.0f)
                        .F(0.0f)
                        .F(2.9995f)
                        .F(7.9996f)
                        .Fs({1, 2, 3})
                        .Fs({4, 5, 6})
                        .Fs({7, 8, 9})
                        .b;
    const pxi::ReadResult r = pxi::DecodeBytes(b);
    ASSERT_EQ(r.report.status, Status::Ok);
    ASSERT_EQ(r.tracks.size(), 1u);
    EXPECT_EQ(r.tracks[0].len, 3);
    EXPECT_EQ(r.tracks[0].first, 8);
    EXPECT_EQ(r.tracks[0].y, (std::vector<float>{7, 8, 9}));
}

// An empty input is reported as Empty, a missing file as OpenFailed, and an unrecognised first
// word as UnknownLayout. Empty and UnknownLayout both count as refused and give no tracks.
TEST(PxiRead, EmptyFileAndUnknownFirstWordAreRefused) {
    const std::string dir = TempDir("refused");
    WriteBytes(dir + "/empty.pxi", {});
    for (const pxi::ReadResult& r : {pxi::DecodeBytes({}), pxi::ReadFile(dir + "/empty.pxi")}) {
        EXPECT_EQ(r.report.status, Status::Empty);
        EXPECT_TRUE(pxi::IsRefused(r.report.status));
        EXPECT_EQ(r.report.layout, Layout::None);
        EXPECT_TRUE(r.tracks.empty());
    }
    EXPECT_EQ(pxi::ReadFile(dir + "/missing.pxi").report.status, Status::OpenFailed);

    struct Case {
        Bytes b;
        std::uint32_t firstWord;
    };
    // firstWord reports the first four bytes as a little-endian word, or 0 when fewer than four
    // bytes exist. 2022 stored as a float is not the integer tag, so it is refused and its raw
    // bits are echoed.
    const Case cases[] = {
        {Words().I(0).I(2).I(0).I(0).b, 0},
        {Words().I(2017).I(2016).b, 2017},
        {Words().F(2022.0f).b, 0x44fcc000u},
        {Bytes{0xe6, 0x07}, 0},   // shorter than a word
    };
    for (const Case& c : cases) {
        const pxi::ReadResult r = pxi::DecodeBytes(c.b);
        EXPECT_EQ(r.report.status, Status::UnknownLayout);
        EXPECT_TRUE(pxi::IsRefused(r.report.status));
        EXPECT_EQ(r.report.firstWord, c.firstWord);
        EXPECT_TRUE(r.tracks.empty());
    }
}

TEST(PxiRead, ZeroLengthRecordsAndLaterTagsOfTheOtherLayout) {
    // len 0: 16 bytes in 2022, 28 bytes in 2016; a good record of no points.
    const Bytes b22 = Words().I(2022).I(0).I(4).I(0).I(2022).I(1).I(5).I(0).Fs({9, 8, 7, 6}).b;
    // Seven head words with len 0 make a complete 28-byte 2016 record with no columns.
    const Bytes b16 = Words().I(2016).I(2016).F(0.05f).F(1).F(2).F(0).F(4).b;
    ASSERT_EQ(b16.size(), 28u);
    const pxi::ReadResult r22 = pxi::DecodeBytes(b22);
    ASSERT_EQ(r22.report.status, Status::Ok);
    ASSERT_EQ(r22.tracks.size(), 2u);
    EXPECT_EQ(r22.tracks[0].len, 0);
    EXPECT_EQ(r22.tracks[0].first, 4);
    EXPECT_TRUE(r22.tracks[0].time.empty() && r22.tracks[0].intensity.empty());
    EXPECT_EQ(r22.tracks[1].x, (std::vector<float>{7}));
    const pxi::ReadResult r16 = pxi::DecodeBytes(b16);
    ASSERT_EQ(r16.report.status, Status::Ok);
    ASSERT_EQ(r16.tracks.size(), 1u);
    EXPECT_EQ(r16.tracks[0].len, 0);
    EXPECT_EQ(r16.tracks[0].first, 4);

    // A 2022 file whose later records carry the tag 2016 is read entirely as 2022.
    const Bytes mixed =
        Words().I(2022).I(1).I(0).I(0).Fs({0.5f, 10, 1, 2}).I(2016).I(2).I(7).I(0).Fs({1, 2, 20, 21, 3, 4, 5, 6}).b;
    const pxi::ReadResult rm = pxi::DecodeBytes(mixed);
    ASSERT_EQ(rm.report.status, Status::Ok);
    ASSERT_EQ(rm.tracks.size(), 2u);
    EXPECT_EQ(rm.tracks[1].layout, Layout::L2022);
    EXPECT_EQ(rm.tracks[1].head[0], 2016u);
    EXPECT_EQ(rm.tracks[1].first, 7);
    EXPECT_EQ(rm.tracks[1].intensity, (std::vector<float>{20, 21}));
    EXPECT_EQ(rm.tracks[1].y, (std::vector<float>{5, 6}));
}

TEST(PxiRead, BadHeadsStopReadingAndKeepTheRecordsBefore) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // good22 is 32 bytes (16 head + 16 for one point) and good16 is 40 bytes (28 + 12). These are
    // the stopOffset values expected below.
    const Bytes good22 = Words().I(2022).I(1).I(0).I(0).Fs({0, 1, 2, 3}).b;
    const Bytes good16 = Words().I(2016).I(2016).F(0).F(0).F(0).F(1).F(0).Fs({1, 2, 3}).b;
    struct Case {
        const char* name;
        Bytes b;
        Status want;
    };
    // Each case appends a bad second head after a good record. Reading stops at the bad head with
    // a specific status, keeps the record before it, and is not treated as a refusal.
    const Case cases[] = {
        {"2022 negative len", Words().Raw(good22).I(2022).I(-1).I(0).I(0).Fs({1, 2, 3, 4}).b, Status::BadLen},
        {"2022 negative first", Words().Raw(good22).I(2022).I(1).I(-5).I(0).Fs({1, 2, 3, 4}).b, Status::BadFirst},
        {"2016 negative len", Words().Raw(good16).I(2016).I(2016).F(0).F(0).F(0).F(-2).F(0).b, Status::BadLen},
        {"2016 NaN len", Words().Raw(good16).I(2016).I(2016).F(0).F(0).F(0).F(nan).F(0).b, Status::BadLen},
        {"2016 len beyond int32", Words().Raw(good16).I(2016).I(2016).F(0).F(0).F(0).F(3e9f).F(0).b, Status::BadLen},
        {"2016 infinite first", Words().Raw(good16).I(2016).I(2016).F(0).F(0).F(0).F(1).F(-INFINITY).b,
         Status::BadFirst},
        {"2016 negative first", Words().Raw(good16).I(2016).I(2016).F(0).F(0).F(0).F(1).F(-1.5f).b, Status::BadFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pxi::ReadResult r = pxi::DecodeBytes(c.b);
        EXPECT_EQ(r.report.status, c.want);
        EXPECT_FALSE(pxi::IsRefused(r.report.status));
        ASSERT_EQ(r.tracks.size(), 1u);
        EXPECT_EQ(r.tracks[0].len, 1);
        // stopOffset is the byte offset where the rejected record starts, which equals the size of
        // the good prefix. The reported layout selects which prefix applies.
        EXPECT_EQ(r.report.stopOffset,
                  static_cast<std::int64_t>((r.report.layout == Layout::L2022 ? good22 : good16).size()));
    }
}

TEST(PxiRead, OptionsWidenTheFirstFrameRangeAndKeepCutHeads) {
    const Bytes good22 = Words().I(2022).I(1).I(0).I(0).Fs({0, 1, 2, 3}).b;
    // The default first-frame range rejects -5. With minFirst -10 and maxFirst 10 it is accepted,
    // and 11 is still above the widened maximum.
    const Bytes neg = Words().I(2022).I(1).I(-5).I(0).Fs({0, 1, 2, 3}).b;
    pxi::ReadOptions wide;
    wide.minFirst = -10;
    wide.maxFirst = 10;
    EXPECT_EQ(pxi::DecodeBytes(neg).report.status, Status::BadFirst);
    const pxi::ReadResult r = pxi::DecodeBytes(neg, wide);
    ASSERT_EQ(r.report.status, Status::Ok);
    EXPECT_EQ(r.tracks.at(0).first, -5);
    EXPECT_EQ(pxi::DecodeBytes(Words().I(2022).I(1).I(11).I(0).Fs({0, 1, 2, 3}).b, wide).report.status,
              Status::BadFirst);
    // The same bound on a 2016 head, and a negative first frame written only when asked for.
    pxi::Track t16 = Make2016(0, 0.03f, 0, 0, -7, {1}, {2}, {3});
    Bytes out;
    // The writer refuses a negative first frame unless the view sets negativeFirst. AppendRecord
    // works on a TrackView produced by ViewOf, not on the track itself.
    EXPECT_EQ(pxi::AppendRecord(out, pxi::ViewOf(t16)), Status::BadTrack);
    pxi::TrackView v = pxi::ViewOf(t16);
    v.negativeFirst = true;
    ASSERT_EQ(pxi::AppendRecord(out, v), Status::Ok);
    EXPECT_EQ(pxi::DecodeBytes(out, wide).tracks.at(0).first, -7);

    // A whole tag and part of a head: a cut record with the missing head words 0, when asked for.
    const Bytes cut = Words().Raw(good22).I(2022).I(2).b;
    pxi::ReadOptions keep;
    keep.keepCutHeads = true;
    EXPECT_EQ(pxi::DecodeBytes(cut).report.status, Status::CutHead);
    const pxi::ReadResult k = pxi::DecodeBytes(cut, keep);
    EXPECT_EQ(k.report.status, Status::CutRecord);
    ASSERT_EQ(k.tracks.size(), 2u);
    EXPECT_TRUE(k.tracks[1].cut);
    EXPECT_EQ(k.tracks[1].len, 2);
    EXPECT_EQ(k.tracks[1].first, 0);
    EXPECT_TRUE(k.tracks[1].intensity.empty());
    // Missing bytes are counted against the full record: RecordBytes(2022, 2) = 48, minus the 8
    // present, gives 40.
    EXPECT_EQ(k.report.missingBytes, 16u + 32u - 8u);
    // Part of a tag is no record.
    const pxi::ReadResult p = pxi::DecodeBytes(Words().Raw(good22).Raw({0xE6, 0x07}).b, keep);
    EXPECT_EQ(p.report.status, Status::CutHead);
    EXPECT_EQ(p.tracks.size(), 1u);
}

TEST(PxiRead, CutTailComesBackAfterTheCompleteRecordsMarkedAsCut) {
    const std::string dir = TempDir("cut");
    // Second record: len 3 but only its time column and one and a half intensity values.
    Bytes b = Words().I(2022).I(1).I(0).I(0).Fs({0, 1, 2, 3}).I(2022).I(3).I(1).I(0).Fs({0.1f, 0.2f, 0.3f}).F(50).b;
    b.push_back(0x00);
    b.push_back(0x00);
    WriteBytes(dir + "/cut.pxi", b);
    for (const pxi::ReadResult& r : {pxi::DecodeBytes(b), pxi::ReadFile(dir + "/cut.pxi"), ReadThroughPipe(b)}) {
        EXPECT_EQ(r.report.status, Status::CutRecord);
        EXPECT_FALSE(pxi::IsRefused(r.report.status));
        EXPECT_EQ(r.report.records, 2u);
        // stopOffset points at the start of the cut record (byte 32), not at the end of the data.
        EXPECT_EQ(r.report.stopOffset, 32);
        EXPECT_EQ(r.report.missingBytes, 64u - 34u);   // 16 head + 12 time + 6 bytes present
        ASSERT_EQ(r.tracks.size(), 2u);
        EXPECT_FALSE(r.tracks[0].cut);
        const pxi::Track& t = r.tracks[1];
        EXPECT_TRUE(t.cut);
        EXPECT_EQ(t.len, 3);
        EXPECT_EQ(t.time, (std::vector<float>{0.1f, 0.2f, 0.3f}));
        EXPECT_EQ(t.intensity, (std::vector<float>{50}));
        EXPECT_TRUE(t.x.empty() && t.y.empty());
        // wholePoints counts points whose every column value is present. The cut record has none
        // because x and y are absent.
        EXPECT_EQ(r.tracks[0].wholePoints, 1);
        EXPECT_EQ(t.wholePoints, 0);   // no point has its X and Y
    }
    // Cut in the last column: the points before the cut are whole, however many the columns keep.
    const Bytes y = Words().I(2016).I(0).F(0).F(0).F(0).F(4).F(0).Fs({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}).F(12).b;
    for (std::size_t maxPoints : {std::size_t(100), std::size_t(2), std::size_t(0)}) {
        SCOPED_TRACE(maxPoints);
        pxi::ReadOptions o;
        o.maxPoints = maxPoints;
        // wholePoints is counted from the bytes present, independent of maxPoints. The kept y
        // values are capped by maxPoints, and maxPoints 0 keeps none.
        const pxi::ReadResult r = pxi::DecodeBytes(Bytes(y.begin(), y.end() - 2), o);
        ASSERT_EQ(r.tracks.size(), 1u);
        EXPECT_TRUE(r.tracks[0].cut);
        EXPECT_EQ(r.tracks[0].wholePoints, 3);
        EXPECT_EQ(r.tracks[0].y.size(), std::min<std::size_t>(3, maxPoints));
    }
    // A tail shorter than a head gives no record.
    const Bytes head = Words().I(2016).I(2016).F(0).F(0).F(0).F(0).F(0).I(2016).I(2016).b;
    const pxi::ReadResult r = pxi::DecodeBytes(head);
    EXPECT_EQ(r.report.status, Status::CutHead);
    EXPECT_EQ(r.tracks.size(), 1u);
    EXPECT_EQ(r.report.stopOffset, 28);
    EXPECT_EQ(r.report.missingBytes, 20u);
}

TEST(PxiRead, HostileHeadsNeverAllocateBeyondTheBytesThere) {
    const std::string dir = TempDir("hostile");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Bytes b;
    };
    // These heads claim about two billion points while only a few floats follow. The reader must
    // size its columns from the bytes actually present, not from len.
    const Case cases[] = {
        {"2022 len 0x7fffffff", Words().I(2022).I(0x7fffffff).I(0x7fffffff).I(-1).Fs({1, 2, 3}).b},
        {"2016 len 2e9", Words().I(2016).I(-1).F(nan).F(nan).F(nan).F(2e9f).F(2e9f).Fs({1, 2}).b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir + "/h.pxi", c.b);
        for (const pxi::ReadResult& r : {pxi::DecodeBytes(c.b), pxi::ReadFile(dir + "/h.pxi"), ReadThroughPipe(c.b)}) {
            EXPECT_EQ(r.report.status, Status::CutRecord);
            ASSERT_EQ(r.tracks.size(), 1u);
            const pxi::Track& t = r.tracks[0];
            EXPECT_TRUE(t.cut);
            // len is kept as read, so the cut track still reports the huge claimed length.
            EXPECT_GE(t.len, 2'000'000'000);
            std::size_t held = 0;
            // capacity counts the values reserved across all four columns. The pipe path cannot
            // know the remaining size and must grow in bounded pieces.
            for (const auto* col : {&t.time, &t.intensity, &t.x, &t.y}) held += col->capacity();
            EXPECT_LE(held, std::size_t{1} << 20);   // a pipe is read in 1M-value pieces at most
            // Only the three floats actually present can be stored across time and intensity.
            EXPECT_LE(t.time.size() + t.intensity.size(), 3u);
        }
    }
    // Not-finite frame interval and start position: the record is read, those values come back as 0.
    const Bytes b = Words().I(2016).I(2016).F(nan).F(INFINITY).F(nan).F(1).F(2).Fs({5, 6, 7}).b;
    const pxi::ReadResult r = pxi::DecodeBytes(b);
    ASSERT_EQ(r.report.status, Status::Ok);
    ASSERT_EQ(r.tracks.size(), 1u);
    EXPECT_EQ(r.report.nonFiniteHeads, 1u);
    EXPECT_EQ(r.tracks[0].frameInterval, 0.0f);
    EXPECT_EQ(r.tracks[0].startX, 0.0f);
    EXPECT_EQ(r.tracks[0].startY, 0.0f);
    // The raw head word still holds the NaN bits even though frameInterval reads 0.
    EXPECT_TRUE(std::isnan(std::bit_cast<float>(r.tracks[0].head[2])));
    // len 1 and first 2 leave the three floats as intensity 5, x 6, y 7.
    EXPECT_EQ(r.tracks[0].y, (std::vector<float>{7}));
}

TEST(PxiRead, PointAndRecordLimitsSkipTheRestAndSayMoreWasThere) {
    const std::string dir = TempDir("limits");
    // Three 2022 records: five points, then two points with first frame 9, then a 16-byte
    // zero-length record at the end.
    const Bytes b = Words()
                        .I(2022)
                        .I(5)
                        .I(0)
                        .I(0)
                        .Fs({0, 1, 2, 3, 4})
                        .Fs({10, 11, 12, 13, 14})
                        .Fs({20, 21, 22, 23, 24})
                        .Fs({30, 31, 32, 33, 34})
                        .I(2022)
                        .I(2)
                        .I(9)
                        .I(0)
                        .Fs({5, 6})
                        .Fs({15, 16})
                        .Fs({25, 26})
                        .Fs({35, 36})
                        .I(2022)
                        .I(0)
                        .I(1)
                        .I(0)
                        .b;
    WriteBytes(dir + "/l.pxi", b);
    pxi::ReadOptions o;
    // maxPoints caps how many values are kept per column while len stays as read. Surplus values
    // are skipped, so the next record still starts at the right byte.
    o.maxPoints = 3;
    for (const pxi::ReadResult& r : {pxi::DecodeBytes(b, o), pxi::ReadFile(dir + "/l.pxi", o), ReadThroughPipe(b, o)}) {
        ASSERT_EQ(r.report.status, Status::Ok);
        ASSERT_EQ(r.tracks.size(), 3u);
        EXPECT_EQ(r.tracks[0].len, 5);
        EXPECT_EQ(r.tracks[0].time, (std::vector<float>{0, 1, 2}));
        EXPECT_EQ(r.tracks[0].y, (std::vector<float>{30, 31, 32}));
        EXPECT_EQ(r.tracks[1].x, (std::vector<float>{25, 26}));
        EXPECT_EQ(r.tracks[1].first, 9);
    }
    // maxPoints 0 keeps no column values at all. maxRecords 2 stops before the third record, so
    // stopOffset is the file size minus that 16-byte record.
    o.maxPoints = 0;
    o.maxRecords = 2;
    for (const pxi::ReadResult& r : {pxi::DecodeBytes(b, o), pxi::ReadFile(dir + "/l.pxi", o), ReadThroughPipe(b, o)}) {
        EXPECT_EQ(r.report.status, Status::RecordLimit);
        ASSERT_EQ(r.tracks.size(), 2u);
        EXPECT_TRUE(r.tracks[1].intensity.empty());
        EXPECT_EQ(r.tracks[1].len, 2);
        EXPECT_EQ(r.report.stopOffset, static_cast<std::int64_t>(b.size()) - 16);
    }
    // When the limit equals the number of records, nothing is left unread, so the status stays Ok.
    o.maxRecords = 3;   // exactly as many as there are
    EXPECT_EQ(pxi::DecodeBytes(b, o).report.status, Status::Ok);

    // A skipped surplus that the file does not hold is a cut record too.
    const Bytes shortRec = Words().I(2022).I(4).I(0).I(0).Fs({0, 1, 2, 3}).Fs({1, 2}).b;
    o.maxPoints = 1;
    const pxi::ReadResult rc = pxi::DecodeBytes(shortRec, o);
    EXPECT_EQ(rc.report.status, Status::CutRecord);
    ASSERT_EQ(rc.tracks.size(), 1u);
    EXPECT_EQ(rc.tracks[0].intensity, (std::vector<float>{1}));
}

TEST(PxiWrite, RefusesTracksItCannotWriteFaithfully) {
    pxi::Track ok22 = kTracks2022[0];
    struct Case {
        const char* name;
        pxi::Track t;
    };
    std::vector<Case> cases;
    cases.push_back({"no layout", ok22});
    cases.back().t.layout = Layout::None;
    cases.push_back({"short x", ok22});
    cases.back().t.x.pop_back();
    cases.push_back({"2022 without time", ok22});
    cases.back().t.time.clear();
    cases.push_back({"negative first", ok22});
    cases.back().t.first = -1;
    cases.push_back({"2016 first not exact as a float", kTracks2016[0]});
    // 2^24 + 1 cannot be represented exactly in a 24-bit float significand, so a 2016 head would
    // store a different frame. The writer refuses it.
    cases.back().t.first = (1 << 24) + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal must not leave partial bytes: the buffer keeps exactly its two earlier
        // bytes.
        Bytes out{1, 2};
        EXPECT_EQ(pxi::AppendRecord(out, pxi::ViewOf(c.t)), Status::BadTrack);
        EXPECT_EQ(out, (Bytes{1, 2}));
    }
    // A 2016 track needs no time column: one given is not written.
    pxi::Track t16 = kTracks2016[0];
    // The writer ignores a time column on a 2016 track. The record is 28 + 2 × 12 = 52 bytes, with
    // no time data.
    t16.time = {1, 2};
    Bytes out;
    ASSERT_EQ(pxi::AppendRecord(out, pxi::ViewOf(t16)), Status::Ok);
    EXPECT_EQ(out.size(), pxi::RecordBytes(Layout::L2016, 2));

    const std::vector<pxi::Track> mixed = {kTracks2022[0], kTracks2016[0]};
    Bytes m;
    // One file holds one layout. Both the in-memory encoder and WriteFile reject a list that mixes
    // layouts.
    EXPECT_EQ(pxi::EncodeTracks(mixed, m), Status::MixedLayouts);
    const std::string path = TempDir("refuse") + "/m.pxi";
    EXPECT_EQ(pxi::WriteFile(path, mixed), Status::MixedLayouts);
    EXPECT_FALSE(fs::exists(path));
    // A refused WriteFile leaves neither the target file nor any temporary file in the folder.
    EXPECT_TRUE(fs::is_empty(fs::path(path).parent_path()));   // no temporary file left
}

TEST(PxiWrite, FailuresAreReportedAndLeaveTheEarlierFileIntact) {
    const std::string dir = TempDir("fail");
    const std::string path = dir + "/t.pxi";
    ASSERT_EQ(pxi::WriteFile(path, kTracks2016), Status::Ok);
    ::chmod(path.c_str(), 0640);
    const Bytes before = ReadBytes(path);

    // A stream that refuses every byte: the checked writes and the flush see it.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(pxi::WriteRecord(full, pxi::ViewOf(kTracks2022[0])), Status::WriteError);
    std::fclose(full);
    // The writer does not replace what is not a regular file, nor write into a missing folder.
    EXPECT_EQ(pxi::WriteFile("/dev/full", kTracks2022), Status::NotRegularFile);
    EXPECT_EQ(pxi::WriteFile(dir + "/no/such/folder/t.pxi", kTracks2022), Status::OpenFailed);

    // The disk fills up halfway (a file-size limit stands in for it).
    std::vector<float> big(100'000, 1.5f);
    pxi::Track large = Make2016(0, 0, 0, 0, 0, big, big, big);
    Status s;
    {
        px::test::FileSizeLimit full(64 * 1024);
        pxi::FileWriter w;
        ASSERT_EQ(w.Open(path), Status::Ok);
        s = w.Append(large);
        // Commit is only tried after a successful Append, so s holds the first failure. The
        // earlier file's bytes must survive it.
        if (s == Status::Ok) s = w.Commit();
    }
    EXPECT_EQ(s, Status::WriteError);
    EXPECT_EQ(ReadBytes(path), before);

    // Abandoned without Commit: the earlier file stays, the temporary one goes.
    {
        // Open creates a temporary file (TempPath). Destroying the writer without Commit deletes
        // it and leaves the target untouched. A layout mismatch on Append does not by itself
        // remove the temporary file.
        pxi::FileWriter w;
        ASSERT_EQ(w.Open(path), Status::Ok);
        ASSERT_EQ(w.Append(kTracks2016[1]), Status::Ok);
        EXPECT_EQ(w.Append(kTracks2022[0]), Status::MixedLayouts);
        EXPECT_TRUE(fs::exists(w.TempPath()));
    }
    EXPECT_EQ(ReadBytes(path), before);
    // Only t.pxi remains, which shows that the abandoned temporary file was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A replacement keeps the earlier file's permissions; an empty list gives an empty file.
    ASSERT_EQ(pxi::WriteFile(path, {}), Status::Ok);
    EXPECT_EQ(fs::file_size(path), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(pxi::ReadFile(path).report.status, Status::Empty);
}

TEST(PxiWrite, ALinkStaysALinkAndItsTargetGetsTheRecords) {
    const std::string dir = TempDir("link");
    fs::create_directories(dir + "/shared");
    const std::string target = dir + "/shared/t.pxi", link = dir + "/t.pxi";
    ASSERT_EQ(pxi::WriteFile(target, kTracks2016), Status::Ok);
    // The link is relative, so it resolves against the link's own folder to shared/t.pxi.
    fs::create_symlink("shared/t.pxi", link);
    // Writing through the link replaces the target's content while the link itself stays a
    // symlink.
    ASSERT_EQ(pxi::WriteFile(link, kTracks2022), Status::Ok);
    EXPECT_TRUE(fs::is_symlink(link));
    Bytes expected;
    ASSERT_EQ(pxi::EncodeTracks(kTracks2022, expected), Status::Ok);
    EXPECT_EQ(ReadBytes(target), expected);

    // A write that fails on the way leaves both as they were.
    const Bytes before = ReadBytes(target);
    std::vector<float> big(100'000, 1.5f);
    const pxi::Track large = Make2016(0, 0, 0, 0, 0, big, big, big);
    Status s;
    {
        px::test::FileSizeLimit full(64 * 1024);
        // The failing write must leave both the link and its target unchanged. The target's folder
        // must also hold no leftover temporary file.
        s = pxi::WriteFile(link, std::span(&large, 1));
    }
    EXPECT_EQ(s, Status::WriteError);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/shared"), fs::directory_iterator()), 1);
}

// The older layout is read only on request: head like 2016 whose first word is a float 0 or below,
// start pixel and counts truncated, every record's first word checked; 2022 (a tiny positive float)
// never passes for it.
TEST(PxiOlderLayout, ReadOnRequestWithEveryTagChecked) {
    // An older-layout record has seven float head words: tag ≤ 0, two words, start x 12.9995 (13),
    // start y 7.2 (7), len 2 and first 4.9996 (5). Three columns of len values follow, which is 28
    // + 24 = 52 bytes. The second record has tag -3, start 1,1 and len 0.
    const Bytes older = Words{}
                            .F(0.0f)
                            .F(0)
                            .F(0)
                            .F(12.9995f)
                            .F(7.2f)
                            .F(2.0f)
                            .F(4.9996f)
                            .Fs({10, 11})
                            .Fs({0.1f, 0.2f})
                            .Fs({-0.1f, -0.2f})
                            .F(-3.0f)
                            .F(0)
                            .F(0)
                            .F(1.0f)
                            .F(1.0f)
                            .F(0.0f)
                            .F(0.0f)
                            .b;
    pxi::ReadOptions opt;
    // Without olderLayout set, a float-zero first word matches no known layout.
    EXPECT_EQ(pxi::DecodeBytes(older).report.status, Status::UnknownLayout);   // not asked for
    opt.olderLayout = true;
    const pxi::ReadResult r = pxi::DecodeBytes(older, opt);
    ASSERT_EQ(r.report.status, Status::Ok);
    EXPECT_EQ(r.report.layout, Layout::Older);
    ASSERT_EQ(r.tracks.size(), 2u);
    EXPECT_EQ(r.tracks[0].len, 2);
    EXPECT_EQ(r.tracks[0].first, 5);
    EXPECT_EQ(pxi::WholeFromHeadFloat(r.tracks[0].startX), 13);
    EXPECT_EQ(pxi::WholeFromHeadFloat(r.tracks[0].startY), 7);
    EXPECT_EQ(r.tracks[0].y, (std::vector<float>{-0.1f, -0.2f}));
    EXPECT_EQ(r.tracks[1].len, 0);
    EXPECT_EQ(pxi::RecordBytes(Layout::Older, 2), 52u);

    // A later record with a first word above 0 stops reading before it.
    Bytes badTag = older;
    // 1e-40 is a positive subnormal float, which is above zero. The third record's tag fails the
    // check, and the two records before it are kept.
    const Bytes tail = Words{}.F(1e-40f).F(0).F(0).F(0).F(0).F(0).F(0).b;
    badTag.insert(badTag.end(), tail.begin(), tail.end());
    const pxi::ReadResult rb = pxi::DecodeBytes(badTag, opt);
    EXPECT_EQ(rb.report.status, Status::BadTag);
    EXPECT_EQ(rb.tracks.size(), 2u);

    // 2022 stays 2022, a tiny positive or NaN first word stays unknown, a NaN start pixel is refused.
    EXPECT_EQ(pxi::DecodeBytes(Words{}.I(2022).I(0).I(0).I(0).b, opt).report.layout, Layout::L2022);
    // Bit pattern 1 is the smallest positive subnormal and 0x7fc00000 is a quiet NaN. Neither
    // counts as at or below zero.
    EXPECT_EQ(pxi::DecodeBytes(Words{}.I(1).Same(6, 0).b, opt).report.status, Status::UnknownLayout);
    EXPECT_EQ(pxi::DecodeBytes(Words{}.I(0x7fc00000).Same(6, 0).b, opt).report.status, Status::UnknownLayout);
    EXPECT_EQ(pxi::DecodeBytes(Words{}.I(0x80000000).Same(6, 0).b, opt).report.layout, Layout::Older);   // -0.0
    // A NaN start x is refused as BadStart instead of being zeroed as the 2016 reader does.
    const Bytes nanStart = Words{}.F(0).F(0).F(0).F(std::nanf("")).F(1).F(0).F(0).b;
    EXPECT_EQ(pxi::DecodeBytes(nanStart, opt).report.status, Status::BadStart);
    // 0x80000001 is the smallest negative subnormal, so it counts as below zero.
    EXPECT_TRUE(pxi::FloatWordAtOrBelowZero(0x80000001u));
    EXPECT_FALSE(pxi::FloatWordAtOrBelowZero(2022u));
}
