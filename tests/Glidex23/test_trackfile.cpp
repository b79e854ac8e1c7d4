// PXI track files in the track-statistics program: records into the track table (point cap, kind 8,
// halves, 2016 heads, cut and refused records, the table's limit), the 2016 writer byte for byte, and
// the File commands with their messages through the scripted host.
#include "Graph.h"
#include "Program.h"
#include "ScriptedHost.h"
#include "SysUtils.h"
#include "TestDriver.h"
#include "main.h"
#include "measures/Measures.h"
#include "stats/TrackFile.h"
#include "tracksynth/TrackSynth.h"
#include "../Pxi/PxiWords.h"
#include "GlidexTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using glidex::TrackFileEnd;

namespace {

using pxitest::Words;

// A 2022 record: time, I, X, Y given point by point as (t, i, x, y).
Bytes Rec2022(int first, int kind, const std::vector<float>& t, const std::vector<float>& i,
              const std::vector<float>& x, const std::vector<float>& y) {
    // The point count written into the head is taken from i alone, so callers pass four columns of
    // the same length; the columns follow the head in the order time, I, X, Y, all 2022 records in
    // these tests are built this way.
    return Words().I(2022).I(std::int64_t(i.size())).I(first).I(kind).Fs(t).Fs(i).Fs(x).Fs(y).b;
}
// A 2016 record has no time column: after its two tags come dt, the words 3 and 4, then the point
// count n and the first frame, both as floats, then the I, X and Y columns; n is given by the
// caller and need not match the column lengths, which lets tests build heads that lie.
Bytes Rec2016(float dt, float n, float first, const std::vector<float>& i, const std::vector<float>& x,
              const std::vector<float>& y) {
    return Words().I(2016).I(2016).F(dt).F(3).F(4).F(n).F(first).Fs(i).Fs(x).Fs(y).b;
}
// n records of 2022 with len points each, I = 100 + record, X = record, Y = point.
Bytes Records2022(int n, int len) {
    // Each record starts from frame r with kind 0 and times 0.03 × p; for example Records2022(2,
    // 2) gives record 0 with I {100, 100}, X {0, 0}, Y {0, 1} and record 1 with I {101, 101}, X
    // {1, 1}, Y {0, 1}.
    Words w;
    for (int r = 0; r < n; ++r) {
        w.I(2022).I(len).I(r).I(0);
        for (int p = 0; p < len; ++p) w.F(0.03f * float(p));
        w.Same(len, 100.0f + float(r)).Same(len, float(r));
        for (int p = 0; p < len; ++p) w.F(float(p));
    }
    return w.b;
}

// Every call wipes the directory first, so a later call with the same name deletes the files an
// earlier one wrote there.
std::string TempDir(const std::string& name) {
    const fs::path d = fs::path(PX_TEST_TMP) / ("glidex_" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d.string();
}

// Returns the path so a file can be written and named in one expression.
std::string WriteBytes(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return path;
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Copies the first n values; n must stay within the points allocated for the array, padding
// included.
std::vector<float> Points(const glidex::PointArray& a, int n) { return std::vector<float>(a.get(), a.get() + n); }

// A track table of its own with the settings' defaults, read from bytes through a file.
struct Table : GlidexTable {
    using GlidexTable::Read;
    // The bytes go to a file in a freshly emptied directory and are read through the path
    // overload, so every test reads through the same file path as the program; the using line
    // keeps that overload visible, since declaring this one would otherwise hide it.
    glidex::TrackFileResult Read(const Bytes& b, const std::string& name = "t.pxi") {
        return Read(WriteBytes(TempDir("table") + "/" + name, b));
    }
};

// The cap is 10,000 points a record; if the surplus of any column were not skipped, the second
// record's head would be read from point data and its first frame would not come out as 11.
TEST(GlidexTrackFileRead, Records2022FillEveryFieldAndCapPointsAtTenThousand) {
    Table t;
    t.spots[0].dT = 7;   // a reused record: a 2022 record carries no interval
    // Two records of 12,000 points: the surplus of every column is skipped, so the second reads right.
    Words w;
    for (int r = 0; r < 2; ++r) {
        w.I(2022).I(12000).I(10 + r).I(0);
        for (int p = 0; p < 12000; ++p) w.F(0.5f * float(p));
        w.Same(12000, 100.0f + float(r)).Same(12000, 1.0f + float(r));
        for (int p = 0; p < 12000; ++p) w.F(float(p));
    }
    const glidex::TrackFileResult r = t.Read(w.b);
    EXPECT_EQ(r.end, TrackFileEnd::Ok);
    EXPECT_EQ(r.layout, pxi::Layout::L2022);
    ASSERT_EQ(t.objNum, 2);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const glidex::SPOT& s = t[k];
        EXPECT_EQ(s.len, 10000);
        EXPECT_EQ(s.first, 10 + k);
        EXPECT_EQ(s.time[9999], 0.5f * 9999);
        EXPECT_EQ(s.I[9999], 100.0f + float(k));
        EXPECT_EQ(s.X[0], 1.0f + float(k));
        EXPECT_EQ(s.Y[9999], 9999.0f);
        // Fields a 2022 record does not carry get fixed values: iRed -1000, Z 0, intRatio 85,
        // doubleInd -1; intens is the mean of I, here the constant 100 + k.
        EXPECT_EQ(s.iRed[9999], -1000.0f);
        EXPECT_EQ(s.Z[5], 0.0f);
        EXPECT_EQ(s.intens, 100.0f + float(k));
        EXPECT_TRUE(s.good);
        EXPECT_EQ(s.doubleInd, -1);
        EXPECT_FALSE(s.fastMoving);
        EXPECT_EQ(s.intRatio, 85.0f);
        EXPECT_EQ(s.dT, 0.0f);
        EXPECT_EQ(s.mob[100], s.mob[100]);   // filled (not NaN)
    }
    // Two records split into halves: the first stays green and the second is red.
    EXPECT_FALSE(t[0].red);
    EXPECT_TRUE(t[1].red);
    // The largest time kept is that of point 9999, 0.5 × 9999; the 2,000 points beyond the cap do
    // not count.
    EXPECT_EQ(r.maxTime_s, 0.5 * 9999);
    EXPECT_FALSE(r.useZ);
}

TEST(GlidexTrackFileRead, Kind8TakesTheIntensityColumnAsZAndDrawsIntensities) {
    // A 2-D record, a kind-8 record, then a record of kind 0 that still counts as 3-D.
    const Bytes b = Words()
                        .Raw(Rec2022(0, 0, {0, 1}, {100, 200}, {1, 2}, {3, 4}))
                        .Raw(Rec2022(0, 8, {0, 1, 2}, {0.5f, 0.7f, 0.9f}, {1, 2, 3}, {3, 4, 5}))
                        .Raw(Rec2022(0, 0, {0, 1}, {1.5f, 1.25f}, {1, 2}, {3, 4}))
                        .b;
    // Seeding here and again before reading makes the reader's draws repeat the five values
    // computed below, three for the kind-8 record and two for the third.
    RandSeed = 0;
    std::vector<float> want;
    for (int p = 0; p < 5; ++p) {
        // a is drawn in its own statement because the order of two Random calls inside one
        // expression is unspecified, and the product must match the reader's order of draws.
        const int a = Random(10);
        want.push_back(float(a * Random(10) + 50));
    }
    RandSeed = 0;
    Table t;
    const glidex::TrackFileResult r = t.Read(b);
    ASSERT_EQ(t.objNum, 3);
    EXPECT_TRUE(r.useZ);
    EXPECT_EQ(Points(t[0].I, 2), (std::vector<float>{100, 200}));
    EXPECT_EQ(Points(t[0].Z, 2), (std::vector<float>{0, 0}));
    EXPECT_EQ(Points(t[1].Z, 3), (std::vector<float>{0.5f, 0.7f, 0.9f}));
    EXPECT_EQ(Points(t[1].I, 3), std::vector<float>(want.begin(), want.begin() + 3));
    EXPECT_EQ(Points(t[2].Z, 2), (std::vector<float>{1.5f, 1.25f}));
    EXPECT_EQ(Points(t[2].I, 2), std::vector<float>(want.begin() + 3, want.end()));
    // intens of a drawn track is the mean of its drawn intensities.
    EXPECT_FLOAT_EQ(t[1].intens, (want[0] + want[1] + want[2]) / 3);
    // The bounds 50 and 131 are 0 × 0 + 50 and 9 × 9 + 50.
    for (float v : want) EXPECT_TRUE(v >= 50 && v <= 131) << v;
}

// Track k of m appended records is red when k >= (m + 1) / 2: for m = 3 that is 2, so tracks 0 and
// 1 are green and 2 red; for m = 5 three are green; m = 1 gives one green track.
TEST(GlidexTrackFileRead, HalvesOfEachFileAreGreenThenRed) {
    for (int m : {1, 2, 3, 5}) {
        SCOPED_TRACE(m);
        Table t;
        t.objNum = 4;   // appended: the earlier tracks keep their colour
        t.Read(Words().Raw(Records2022(m, 2)).b);
        ASSERT_EQ(t.objNum, 4 + m);
        for (int k = 0; k < m; ++k) EXPECT_EQ(t[4 + k].red, k >= (m + 1) / 2) << k;
        EXPECT_FALSE(t[0].red);
    }
}

// In a 2016 file n and first are rounded to the nearest whole number (2.9996 gives 3 points,
// 7.9996 frame 8), times are dTime × (first + p), and dt is kept to four decimals by cutting, so
// 0.03019 becomes 0.0301 and not 0.0302.
TEST(GlidexTrackFileRead, Heads2016AndLaterTagsOfAnotherLayout) {
    Table t;
    t.settings.dTime = 0.05;
    const Bytes b = Words()
                        .Raw(Rec2016(0.03019f, 2.9996f, 7.9996f, {100, 110, 120}, {1, 2, 3}, {4, 5, 6}))
                        .Raw(Rec2016(std::numeric_limits<float>::quiet_NaN(), 0, 0, {}, {}, {}))
                        .Raw(Rec2016(3e9f, 1, 0, {5}, {6}, {7}))
                        .b;
    const glidex::TrackFileResult r = t.Read(b);
    EXPECT_EQ(r.end, TrackFileEnd::Ok);
    EXPECT_EQ(r.layout, pxi::Layout::L2016);
    ASSERT_EQ(t.objNum, 3);
    EXPECT_EQ(t[0].len, 3);
    EXPECT_EQ(t[0].first, 8);
    EXPECT_FLOAT_EQ(t[0].dT, 0.0301f);
    EXPECT_EQ(Points(t[0].time, 3), (std::vector<float>{float(0.05 * 8), float(0.05 * 9), float(0.05 * 10)}));
    EXPECT_EQ(Points(t[0].I, 3), (std::vector<float>{100, 110, 120}));
    EXPECT_FLOAT_EQ(t[0].intens, 110);
    EXPECT_EQ(t[1].dT, 0.0f);   // not finite
    EXPECT_EQ(t[1].len, 0);
    EXPECT_EQ(t[1].intens, 0.0f);   // no points: 0, not 0/0
    EXPECT_EQ(t[2].dT, 0.0f);       // beyond the truncation
    // The largest time is that of the first track's last point, 0.05 × 10; the third track's
    // single point lies at frame 0.
    EXPECT_FLOAT_EQ(r.maxTime_s, 0.5f);

    // The first word decides: a later record tagged 2016 is read as 2022.
    Table u;
    // The bytes after the 2016 tag are laid out as a 2022 head (n 1, first 4, kind 0) and four
    // values, so reading them as 2022 gives first 4, time 9 and Y 6.
    const Bytes mixed = Words().Raw(Rec2022(0, 0, {0}, {1}, {2}, {3})).I(2016).I(1).I(4).I(0).Fs({9, 8, 7, 6}).b;
    EXPECT_EQ(u.Read(mixed).end, TrackFileEnd::Ok);
    ASSERT_EQ(u.objNum, 2);
    EXPECT_EQ(u[1].first, 4);
    EXPECT_EQ(u[1].time[0], 9.0f);
    EXPECT_EQ(u[1].Y[0], 6.0f);
}

// Only points whose values are whole in every column are kept; a record with no whole point adds
// no track, and reading stops with Cut either way.
TEST(GlidexTrackFileRead, CutRecordsKeepOnlyTheWholePointsTheFileHolds) {
    const Bytes whole = Rec2022(0, 0, {0}, {1}, {2}, {3});
    // A cut 2022 record of 3 points from frame 5: time, I and X whole, Y only `ys` values.
    auto cut2022 = [](std::vector<float> ys) {
        return Words().I(2022).I(3).I(5).I(0).Fs({0, 1, 2}).Fs({50, 51, 52}).Fs({7, 8, 9}).Fs(ys).b;
    };
    Words big;   // 12,000 points, cut in the skipped part of the Y column
    // Y holds 11,000 values, more than the 10,000 kept, so the cut lies in the skipped part and
    // all 10,000 kept points are whole.
    big.I(2022).I(12000).I(0).I(0).Same(12000, 0.5f).Same(12000, 60).Same(12000, 1).Same(11000, 2);
    struct Case {
        const char* name;
        Bytes tail;
        int len;   // points of the second track; 0: no second track
        std::vector<float> Y;
        bool l2016 = false;
    };
    const Case cases[] = {
        {"cut in the Y column", cut2022({30, 31}), 2, {30, 31}},
        {"cut after the X column", cut2022({}), 0, {}},
        {"cut in the time column", Words().I(2022).I(3).I(5).I(0).Fs({0, 1}).b, 0, {}},
        {"2016 cut in the Y column",
         Words().I(2016).I(0).F(0).F(0).F(0).F(3).F(5).Fs({50, 51, 52, 7, 8, 9, 30}).b,
         1,
         {30},
         true},
        {"10,000 whole points of 12,000", big.b, 10000, std::vector<float>(10000, 2.0f)},
        {"head cut after n", Words().I(2022).I(2).b, 0, {}},
        {"tag alone", Words().I(2022).b, 0, {}},
        {"two bytes of a tag", Bytes{0xE6, 0x07}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table t;
        // A 2016 tail needs a 2016 first record, since the first word fixes the layout of the
        // whole file.
        const Bytes b = Words().Raw(c.l2016 ? Rec2016(0.03f, 1, 0, {1}, {2}, {3}) : whole).Raw(c.tail).b;
        const glidex::TrackFileResult r = t.Read(b);
        EXPECT_EQ(r.end, TrackFileEnd::Cut);
        // The shared codec calls the same files cut.
        const pxi::Status codec = pxi::DecodeBytes(b).report.status;
        EXPECT_TRUE(codec == pxi::Status::CutRecord || codec == pxi::Status::CutHead);
        // A second track exists only when at least one point of the cut record is whole.
        const int tracks = c.len > 0 ? 2 : 1;
        EXPECT_EQ(r.records, tracks);
        ASSERT_EQ(t.objNum, tracks);
        EXPECT_EQ(t[0].len, 1);
        EXPECT_EQ(t[0].Y[0], 3.0f);
        EXPECT_EQ(t[1].len, c.len > 0 ? c.len : 0);   // an unused record stays empty
        if (c.len == 0) continue;
        EXPECT_EQ(Points(t[1].Y, c.len), c.Y);
        // The cut records start at frame 5 and the 12,000-point record at frame 0; multiplying by
        // the comparison gives 5 or 0.
        EXPECT_EQ(t[1].first, 5 * (c.len < 10000));
        EXPECT_EQ(t[1].I[0], c.len < 10000 ? 50.0f : 60.0f);
        EXPECT_EQ(t[1].Z[c.len], 0.0f);   // the padding past the points
        EXPECT_FLOAT_EQ(t[1].intens, c.len == 2 ? 50.5f : c.len == 1 ? 50.0f : 60.0f);
    }
    // The message names the file.
    EXPECT_EQ(glidex::CutShortMessage("/data/a.pxi"), "Track file cut short => reading stopped: /data/a.pxi");
}

// A head is refused when n is negative or not a number, or when the first frame is not finite or
// lies beyond 1e9 either way; reading ends as Corrupt and the one whole track read before stays.
TEST(GlidexTrackFileRead, HeadsThatMakeNoSenseEndTheFileAndKeepTheTracksBefore) {
    const Bytes r22 = Rec2022(0, 0, {0}, {1}, {2}, {3});
    const Bytes r16 = Rec2016(0, 1, 0, {1}, {2}, {3});
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Bytes b;
    };
    const Case cases[] = {
        {"negative n", Words().Raw(r22).I(2022).I(-1).I(0).I(0).Fs({1, 2, 3, 4}).b},
        {"first beyond 1e9", Words().Raw(r22).I(2022).I(1).I(1000000001).I(0).Fs({1, 2, 3, 4}).b},
        {"first below -1e9", Words().Raw(r22).I(2022).I(1).I(-1000000001).I(0).Fs({1, 2, 3, 4}).b},
        {"2016 n NaN", Words().Raw(r16).Raw(Rec2016(0, std::nanf(""), 0, {}, {}, {})).b},
        {"2016 first infinite", Words().Raw(r16).Raw(Rec2016(0, 1, -inf, {1}, {2}, {3})).b},
        {"2016 first 2e9", Words().Raw(r16).Raw(Rec2016(0, 1, 2e9f, {1}, {2}, {3})).b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table t;
        const glidex::TrackFileResult r = t.Read(c.b);
        EXPECT_EQ(r.end, TrackFileEnd::Corrupt);
        EXPECT_EQ(r.records, 1);
        EXPECT_EQ(t.objNum, 1);
        // X 2 comes from the first record of r22 or r16, whose X column is {2}.
        EXPECT_EQ(t[0].X[0], 2.0f);
        EXPECT_FALSE(t[0].red);
    }
    // A negative first frame within the bound is kept.
    Table t;
    // -5 lies inside the bound of 1e9, so this record is read and its first frame kept as is.
    EXPECT_EQ(t.Read(Rec2016(0.03f, 1, -5, {1}, {2}, {3})).end, TrackFileEnd::Ok);
    EXPECT_EQ(t[0].first, -5);
    EXPECT_STREQ(glidex::TrackFileMessage(TrackFileEnd::Corrupt), "Corrupt track record => reading stopped");
}

// Starting from 99,999 tracks, the file adds two: the table may go one track past 100,000 and then
// refuses any more, which the second read shows by adding no record.
TEST(GlidexTrackFileRead, TableTakesOneTrackBeyondTheLimitAndThenNoMore) {
    Table t;
    t.objNum = 99999;
    glidex::TrackFileResult r = t.Read(Records2022(5, 3));
    EXPECT_EQ(r.end, TrackFileEnd::Overflow);
    EXPECT_EQ(r.records, 2);
    EXPECT_EQ(t.objNum, 100001);
    // The halves are taken over the two records read, not over the five in the file, so the first
    // added is green and the second red.
    EXPECT_FALSE(t[99999].red);
    EXPECT_TRUE(t[100000].red);
    EXPECT_EQ(t[100001].len, 0);   // never filled
    r = t.Read(Records2022(5, 3));
    EXPECT_EQ(r.end, TrackFileEnd::Overflow);
    EXPECT_EQ(r.records, 0);
    EXPECT_EQ(t.objNum, 100001);
    EXPECT_EQ(t[100001].len, 0);
}

// The reader measures the tracks itself; each track is measured again here, one by one, and every
// measure must come out bit for bit the same.
TEST(GlidexTrackFileRead, MeasuresMatchASingleThreadedPass) {
    // Enough records for the pass to be shared out; each record is measured with its own useZ.
    Words w;
    for (int r = 0; r < 600; ++r) {
        // Record 300 is of kind 8, and from it on the tracks count as 3-D, hence useZ for i >= 300
        // below.
        w.I(2022).I(40).I(r).I(r == 300 ? 8 : 0);
        for (int p = 0; p < 40; ++p) w.F(0.03f * float(p));
        // The first 20 points are brighter than the last 20, so the intensity measures differ
        // along each track.
        for (int p = 0; p < 40; ++p) w.F(float((p * 7 + r) % 13) + (p < 20 ? 100.0f : 40.0f));
        for (int p = 0; p < 40; ++p) w.F(0.01f * float((p * p + r) % 17));
        for (int p = 0; p < 40; ++p) w.F(0.02f * float((p * 3 + r) % 11));
    }
    Table t;
    t.Read(w.b);
    ASSERT_EQ(t.objNum, 600);
    glidex::GlidexSettings s;
    std::vector<float> msd(glidex::kTimeTable), dl(glidex::kTimeTable);
    for (int i = 0; i < 600; ++i) {
        glidex::SPOT& x = t[i];
        const float D = x.Dlat, vel = x.vel, S = x.Stest, mob = x.mob[20];
        s.useZ = i >= 300;
        glidex::MeasureTrack(x, s, msd.data(), dl.data(), true);
        ASSERT_EQ(x.Dlat, D) << i;
        ASSERT_EQ(x.vel, vel) << i;
        ASSERT_EQ(x.Stest, S) << i;
        ASSERT_EQ(x.mob[20], mob) << i;
    }
    // The caller's work arrays hold the last record's values.
    EXPECT_EQ(t.msd, msd);
}

TEST(GlidexTrackFileRead, GeneratedFilesOfBothLayoutsAndKind8ReadBackWithTheirTruth) {
    glidex::synth::TrackSpec spec;
    spec.len = 30;
    spec.first = 12;
    spec.D_um2PerS = 0.2;
    spec.z0_um = 1.5;
    spec.threeD = true;
    const std::vector<glidex::synth::TrackSpec> specs(4, spec);
    const std::string dir = TempDir("synth");
    for (pxi::Layout layout : {pxi::Layout::L2016, pxi::Layout::L2022}) {
        SCOPED_TRACE(int(layout));
        const std::string path = dir + "/s.pxi", tsv = dir + "/s.tsv";
        ASSERT_EQ(glidex::synth::WriteTrackFiles(path, tsv, specs, 5, layout), pxi::Status::Ok);
        const std::vector<pxi::Track> want = glidex::synth::MakeTracks(specs, 5, layout);
        Table t;
        const glidex::TrackFileResult r = t.Read(ReadBytes(path));
        ASSERT_EQ(t.objNum, 4);
        const bool threeD = layout == pxi::Layout::L2022;   // kind 8 exists in 2022 records only
        EXPECT_EQ(r.useZ, threeD);
        EXPECT_EQ(Points(t[3].X, 30), want[3].x);
        EXPECT_EQ(Points(threeD ? t[3].Z : t[3].I, 30), want[3].intensity);
        EXPECT_EQ(t[3].first, 12);
        EXPECT_GT(t[3].Dlat, 0.0f);
        const Bytes tb = ReadBytes(tsv);
        const std::string table(tb.begin(), tb.end());
        EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 5);
        // The table of the generated file is expected to hold a tab-delimited 8 when the file is
        // 3-D and a 0 otherwise.
        EXPECT_NE(table.find(threeD ? "\t8\t" : "\t0\t"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------------------------
// Where the points of the tracks read live: few shared blocks, let go with the set

namespace {

// The largest block asked for since the hook was set, and how many more may be had (-1: any).
std::size_t gLargestAsked = 0;
// 0 refuses every block, a positive count is spent one block per request, and -1 never refuses.
int gBlocksLeft = -1;
// Records the size asked for even when the block is then refused.
bool CountingHook(std::size_t bytes) {
    gLargestAsked = std::max(gLargestAsked, bytes);
    if (gBlocksLeft == 0) return false;
    if (gBlocksLeft > 0) --gBlocksLeft;
    return true;
}
// Sets the hook for one scope and clears it on leaving, so later tests allocate without it.
struct BlockHook {
    explicit BlockHook(int blocks) {
        gLargestAsked = 0;
        gBlocksLeft = blocks;
        glidex::SetPointBlockHook(&CountingHook);
    }
    ~BlockHook() { glidex::SetPointBlockHook(nullptr); }
};

}   // namespace

// The points of a set of tracks are kept in a few shared blocks that belong to the set; a new set
// frees the old blocks, and the table's end frees all of them.
TEST(GlidexPointStorage, ASetLiesInFewBlocksOfSeparateArraysAndIsLetGoWithTheNextSet) {
    const long before = glidex::PointBlocksAlive();
    {
        Table t;
        const Bytes big = Records2022(3000, 150);
        t.Read(big);
        ASSERT_EQ(t.objNum, 3000);
        const long blocks = glidex::PointBlocksAlive() - before;
        EXPECT_GE(blocks, 1);
        EXPECT_LE(blocks, 20);   // blocks of 1 MB or more for 15 MB of points
        // Every array of every record, padding included, is its own: values written to all of them,
        // and every kept MSD formed afterwards, leave each other whole.
        auto value = [](int r, int a, int p) { return float(r * 8 + a) + 0.0001f * float(p); };
        for (int r = 0; r < 3000; ++r) {
            glidex::SPOT& s = t[r];
            float* arrays[] = {s.I, s.X, s.Y, s.Z, s.iRed, s.mob, s.time};
            for (int a = 0; a < 7; ++a)
                for (int p = 0; p < 150 + glidex::kPointPad; ++p) arrays[a][p] = value(r, a, p);
        }
        // Measuring every track after the writes must leave them all whole, and each track's kept
        // MSD must not overlap its points.
        for (int r = 0; r < 3000; ++r) glidex::MeasureTrack(t[r], t.settings, t.msd.data(), t.dl.data(), false);
        std::vector<float> msd(glidex::kTimeTable), dl(glidex::kTimeTable);
        for (int r = 0; r < 3000; ++r) {
            glidex::SPOT& s = t[r];
            const float* arrays[] = {s.I, s.X, s.Y, s.Z, s.iRed, s.mob, s.time};
            for (int a = 0; a < 7; ++a)
                for (int p = 0; p < 150 + glidex::kPointPad; ++p)
                    ASSERT_EQ(arrays[a][p], value(r, a, p)) << r << " " << a;
            // The MSD is formed again into separate arrays; the kept values must hold one entry
            // per window point, and entries 1 to w - 1 must equal the fresh ones.
            glidex::SpotMsdDlat_um2PerT(s, msd.data(), dl.data(), t.settings.MsdInterval(), t.settings);
            const int w = glidex::MsdWindowPoints(s.len);
            ASSERT_EQ(s.keptMsd.msd_um2.size(), std::size_t(w));
            for (int L = 1; L < w; ++L) ASSERT_EQ(s.keptMsd.msd_um2[std::size_t(L)], msd[std::size_t(L)]) << r;
        }
        // The same file as a new set: the earlier set's blocks are let go, not added to.
        t.objNum = 0;
        t.Read(big);
        EXPECT_LE(glidex::PointBlocksAlive() - before, 20);
        EXPECT_EQ(t[2999].X[10], 2999.0f);
        // A smaller set: the records beyond it keep no points.
        t.objNum = 0;
        t.Read(Records2022(10, 5));
        EXPECT_EQ(t.objNum, 10);
        // Records past the new set's end have no point storage left at all.
        EXPECT_EQ(t[10].X.get(), nullptr);
        EXPECT_EQ(glidex::PointBlocksAlive() - before, 1);
        // An appended file and a record given storage of its own leave the others' points as they were.
        t.Read(Records2022(4, 5));
        ASSERT_TRUE(t[3].AllocatePoints(20));
        EXPECT_EQ(t.objNum, 14);
        EXPECT_EQ(t[2].X[4], 2.0f);
        EXPECT_EQ(t[13].X[4], 3.0f);
        EXPECT_EQ(t[3].X[19], 0.0f);
    }
    EXPECT_EQ(glidex::PointBlocksAlive(), before);   // the table's end lets go of every block
}

TEST(GlidexPointStorage, ASetReadAfterAnotherStartsFromZeroedPoints) {
    // Kind-8 records fill every array but mob's padding; the next set is two-dimensional and
    // fills neither Z nor any padding, which must read 0 in memory the first set used.
    Words w;
    for (int r = 0; r < 2000; ++r)
        w.Raw(Rec2022(r, 8, std::vector<float>(60, 1.0f), std::vector<float>(60, 2.0f), std::vector<float>(60, 3.0f),
                      std::vector<float>(60, 4.0f)));
    Table t;
    t.Read(w.b);
    ASSERT_EQ(t.objNum, 2000);
    for (int r = 0; r < 2000; ++r)
        for (float* a : {t[r].I.get(), t[r].X.get(), t[r].Y.get(), t[r].Z.get(), t[r].iRed.get(), t[r].time.get()})
            std::fill(a, a + 60 + glidex::kPointPad, 9.0f);
    t.objNum = 0;
    t.Read(Records2022(2000, 60));
    ASSERT_EQ(t.objNum, 2000);
    for (int r = 0; r < 2000; ++r) {
        // The 2-D set writes nothing into Z, so all of it, padding included, must read 0.
        for (int p = 0; p < 60 + glidex::kPointPad; ++p) ASSERT_EQ(t[r].Z[p], 0.0f) << r << " " << p;
        for (const float* a :
             {t[r].I.get(), t[r].X.get(), t[r].Y.get(), t[r].iRed.get(), t[r].mob.get(), t[r].time.get()})
            for (int p = 60; p < 60 + glidex::kPointPad; ++p) ASSERT_EQ(a[p], 0.0f) << r << " " << p;
    }
}

// With every block refused, reading ends as NoMemory with no record taken and the tracks already
// read left as they were; a track allocating on its own is refused too and keeps no storage.
TEST(GlidexPointStorage, NoMemoryForPointsStopsReadingAndKeepsTheTracksBefore) {
    Table t;
    t.Read(Records2022(2, 5));
    {
        BlockHook refuse(0);
        const glidex::TrackFileResult r = t.Read(Records2022(3, 5));
        EXPECT_EQ(r.end, TrackFileEnd::NoMemory);
        EXPECT_EQ(r.records, 0);
        glidex::SPOT own;
        EXPECT_FALSE(own.AllocatePoints(5));
        EXPECT_EQ(own.X.get(), nullptr);
    }
    EXPECT_EQ(t.objNum, 2);
    EXPECT_EQ(t[1].X[4], 1.0f);
    // Y 4 is point 4 of Y = p in Records2022.
    EXPECT_EQ(t[1].Y[4], 4.0f);
    EXPECT_EQ(t[2].X.get(), nullptr);
    EXPECT_STREQ(glidex::TrackFileMessage(TrackFileEnd::NoMemory), "Can not allocate memory for Int, X, Y data !!!");
}

// Both heads claim far more points than the file holds; the block size asked for must follow the
// points actually read, so no request may exceed 4,096 bytes.
TEST(GlidexPointStorage, BlocksFollowWhatTheFileHoldsNotWhatItsHeadsClaim) {
    // Heads that claim 2^31 - 1 and 10,000 points over three whole points: the blocks asked for are
    // sized by the points read.
    for (const Bytes& b : {Words().I(2022).I(0x7fffffff).I(0).I(0).Fs({0, 1, 2}).b,
                           Words().I(2016).I(0).F(0).F(0).F(0).F(10000).F(0).Fs({1, 2, 3, 4, 5, 6, 7, 8, 9}).b}) {
        Table t;
        BlockHook count(-1);
        const glidex::TrackFileResult r = t.Read(b);
        EXPECT_EQ(r.end, TrackFileEnd::Cut);
        EXPECT_LE(gLargestAsked, std::size_t(4096));
    }
}

// Values that fit the given room are stored in it; more values than the room holds go to storage
// of their own, leaving the room untouched.
TEST(GlidexPointStorage, KeptValuesBeyondTheirRoomGetStorageOfTheirOwn) {
    float room[4] = {};
    glidex::KeptValues v;
    v.SetRoom(room, 4);
    const float five[] = {1, 2, 3, 4, 5};
    v.assign(five, five + 5);
    EXPECT_EQ(std::vector<float>(v.data(), v.data() + v.size()), std::vector<float>(five, five + 5));
    EXPECT_EQ(room[0], 0.0f);
    // Three values fit the room of four, so they go back into it: data() is the room and room[2]
    // holds the third value, 5.
    v.assign(five + 2, five + 5);
    EXPECT_EQ(v.data(), room);
    EXPECT_EQ(room[2], 5.0f);
    // Moving takes the values and leaves the source empty.
    glidex::KeptValues moved(std::move(v));
    EXPECT_EQ(moved.size(), 3u);
    EXPECT_TRUE(v.empty());
    moved.SetRoom(nullptr, 0);   // storage let go: nothing kept
    EXPECT_TRUE(moved.empty());
}

// Three tracks are filled alike; only track 1 is both good and selected, so the file must hold one
// record, given below byte for byte.
TEST(GlidexTrackFileWrite, OneRecordPerGoodAndSelectedTrackByteForByte) {
    // The table comes from AllocateSpotTable, so spots.get() hands the writer a plain array of
    // tracks.
    glidex::SpotTable spots = glidex::AllocateSpotTable();
    auto fill = [&](int i, bool good, bool selected) {
        glidex::SPOT& s = spots[i];
        ASSERT_TRUE(s.AllocatePoints(2));
        s.len = 2;
        s.first = 5;
        s.I[0] = 100, s.I[1] = 90;
        s.X[0] = 1.5f, s.X[1] = 1.6f;
        s.Y[0] = 2.0f, s.Y[1] = 2.1f;
        s.dT = 0.03f;
        s.good = good;
        s.selected = selected;
    };
    fill(0, true, false);
    fill(1, true, true);
    fill(2, false, true);
    const std::string path = TempDir("write") + "/w.pxi";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    int written = 0;
    EXPECT_EQ(glidex::WriteGoodSelected2016(f, spots.get(), 3, &written), pxi::Status::Ok);
    std::fclose(f);
    EXPECT_EQ(written, 1);
    const Bytes want = {0xE0, 0x07, 0x00, 0x00, 0,    0,    0,    0,    0,    0,    0,    0,    0,
                        0,    0,    0,    0,    0,    0,    0,    0x00, 0x00, 0x00, 0x40, 0x00, 0x00,
                        0xA0, 0x40, 0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0xB4, 0x42, 0x00, 0x00, 0xC0,
                        0x3F, 0xCD, 0xCC, 0xCC, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x66, 0x66, 0x06, 0x40};
    EXPECT_EQ(ReadBytes(path), want);
}

// ---------------------------------------------------------------------------------------------
// The File commands in the running program

class GlidexFiles : public testing::Test {
protected:
    // Each test gets new forms and an emptied directory, and TearDown destroys the forms, so no
    // state from one test reaches the next.
    void SetUp() override {
        Application->Initialize();
        CreateGlidexForms();
        dir = TempDir("window");
    }
    void TearDown() override { DestroyGlidexForms(); }
    std::string File(const std::string& name, const Bytes& b) { return WriteBytes(dir + "/" + name, b); }
    std::string dir;
};

// Opening several files forms one new set whose halves are taken per file: a gives 2 green and 1
// red, b 1 and 1, c 1 green, hence the six colours below; caption and layout flags follow the last
// file read.
TEST_F(GlidexFiles, OpenNewFilesFormOneSetWithHalvesPerFile) {
    TMainForm* M = MainForm;
    M->dualsDone = true;
    M->curSpot = 4;
    M->maxTimeSec = 99;
    const std::string a = File("a.pxi", Records2022(3, 2)), b = File("b.pxi", Records2022(2, 2)),
                      c = File("c.pxi", Rec2016(0.03f, 1, 0, {1}, {2}, {3}));
    GraphForm->Show();
    px::test::Host().ExpectOpenMany({a, b, c});
    M->OpenNewFileClick(nullptr);
    EXPECT_FALSE(GraphForm->Visible());
    ASSERT_EQ(M->objNum, 6);
    const bool red[] = {false, false, true, false, true, false};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(M->spot[i].red, red[i]) << i;
    EXPECT_EQ(M->Caption(), c);
    EXPECT_EQ(M->LeftGraph->Caption, c);
    EXPECT_EQ(M->RightGraph->Caption, c);
    EXPECT_EQ(GraphForm->Pxgraph->Caption, c);
    EXPECT_TRUE(M->format2016);
    EXPECT_FALSE(M->format2022);
    EXPECT_EQ(M->curSpot, 0);
    EXPECT_FALSE(M->dualsDone);
    // The times of a and b's two-point records are 0 and 0.03 × 1, so the new set's largest time
    // is 0.03.
    EXPECT_FLOAT_EQ(float(M->maxTimeSec), 0.03f);   // reset by the new set

    // Adding keeps the set; a missing file is reported and the others are still read.
    px::test::Host().ExpectOpenMany({dir + "/missing.pxi", a}).ExpectMessage("Can not open file");
    // The missing file gives a message and the next file is still read, adding 3 tracks to the 6
    // kept; caption and layout now follow a.
    M->AddDataFileClick(nullptr);
    EXPECT_EQ(M->objNum, 9);
    EXPECT_EQ(M->Caption(), a);
    EXPECT_TRUE(M->format2022);
    // Cancelling the dialog leaves the table as it was.
    px::test::Host().ExpectOpenCancel();
    M->OpenNewFileClick(nullptr);
    EXPECT_EQ(M->objNum, 9);
}

// An empty file or one whose first word is 0 gives the old-format message; opened as new, the
// table is emptied and the caption names the file, while added it leaves the table unchanged.
TEST_F(GlidexFiles, RefusedAndStoppedFilesSayWhy) {
    TMainForm* M = MainForm;
    const std::string good = File("good.pxi", Records2022(2, 2));
    px::test::Host().ExpectOpen(good);
    M->OpenNewFileClick(nullptr);
    ASSERT_EQ(M->objNum, 2);
    const char* old = "OLD FORMAT => use OLDER Glidex to convert this file, Aborting";
    for (const auto& [name, bytes] :
         {std::pair<const char*, Bytes>{"empty.pxi", {}}, {"zero.pxi", Words().I(0).I(1).b}}) {
        SCOPED_TRACE(name);
        const std::string path = File(name, bytes);
        M->objNum = 2;
        px::test::Host().ExpectOpen(path).ExpectMessage(old);
        M->OpenNewFileClick(nullptr);
        EXPECT_EQ(M->objNum, 0);
        EXPECT_EQ(M->Caption(), path);
        EXPECT_FALSE(M->format2016 || M->format2022);
    }
    // Added, the old layout leaves the table as it was.
    M->objNum = 2;
    px::test::Host().ExpectOpen(File("zero2.pxi", Words().I(0).b)).ExpectMessage(old);
    M->AddDataFileClick(nullptr);
    EXPECT_EQ(M->objNum, 2);

    // The record after the whole one has n -3, so one track is kept, giving 2 + 1.
    const std::string corrupt = File("bad.pxi", Words().Raw(Records2022(1, 2)).I(2022).I(-3).I(0).I(0).b);
    px::test::Host().ExpectOpen(corrupt).ExpectMessage("Corrupt track record => reading stopped");
    M->AddDataFileClick(nullptr);
    EXPECT_EQ(M->objNum, 3);

    // At 100,000 tracks the good file's first record is still taken and the second refused, giving
    // 100,001 and the overflow message.
    M->objNum = 100000;
    px::test::Host().ExpectOpen(good).ExpectMessage("Data Overflow");
    M->AddDataFileClick(nullptr);
    EXPECT_EQ(M->objNum, 100001);
}

// Damaged files: the tracks before the damage, a cut record with its whole points only, a message
// naming the file, and a saved file that holds nothing the damaged file did not.
TEST_F(GlidexFiles, DamagedFilesKeepWhatTheyHoldAndSaveNothingMore) {
    TMainForm* M = MainForm;
    auto& host = px::test::Host();
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<int> lens;   // points of the tracks kept
    };
    const Case cases[] = {
        {"cut inside the last record",
         Words().Raw(Records2022(3, 4)).I(2022).I(4).I(9).I(0).Fs({0, 0.03f, 0.06f, 0.09f, 7}).b,
         {4, 4, 4}},
        {"2022 record of 2,000,000,000 points in 80 bytes",
         Words().I(2022).I(2000000000).I(0).I(0).Same(16, 1.5f).b,
         {}},
        {"2016 record of 10^9 points in 80 bytes",
         Words().I(2016).I(0).F(0.03f).F(0).F(0).F(1e9f).F(0).Same(13, 2).b,
         {}},
        {"cut in the Y column",
         Words().Raw(Records2022(2, 3)).I(2022).I(3).I(7).I(0).Fs({0, 1, 2, 80, 81, 82, 4, 5, 6, 9, 8}).b,
         {3, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = File("damaged.pxi", c.bytes), out = dir + "/saved.pxi";
        fs::remove(out);
        ASSERT_NE(pxi::DecodeBytes(c.bytes).report.status, pxi::Status::Ok);   // the codec (and pxi-info) call it cut
        host.ExpectOpen(in).ExpectMessage("Track file cut short => reading stopped: " + in);
        M->OpenNewFileClick(nullptr);
        ASSERT_EQ(M->objNum, int(c.lens.size()));
        for (int i = 0; i < M->objNum; ++i) {
            EXPECT_EQ(M->spot[i].len, c.lens[std::size_t(i)]) << i;
            M->spot[i].selected = true;
        }
        // With no track kept nothing can be selected, so saving gives a message and writes no
        // file.
        if (c.lens.empty()) {
            host.ExpectMessage("NULL objects selected");
            M->SaveDataClick(nullptr);
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        host.ExpectSave(out);
        M->SaveDataClick(nullptr);
        // Every saved point is a point of the damaged file, column by column.
        const pxi::ReadResult src = pxi::DecodeBytes(c.bytes), saved = pxi::ReadFile(out);
        EXPECT_EQ(saved.report.status, pxi::Status::Ok);
        ASSERT_EQ(saved.tracks.size(), c.lens.size());
        for (std::size_t i = 0; i < c.lens.size(); ++i) {
            const std::size_t n = std::size_t(c.lens[i]);
            const pxi::Track &a = saved.tracks[i], &b = src.tracks[i];
            ASSERT_EQ(a.x.size(), n);
            EXPECT_EQ(a.first, b.first);
            EXPECT_EQ(a.intensity, std::vector<float>(b.intensity.begin(), b.intensity.begin() + std::ptrdiff_t(n)));
            EXPECT_EQ(a.x, std::vector<float>(b.x.begin(), b.x.begin() + std::ptrdiff_t(n)));
            EXPECT_EQ(a.y, std::vector<float>(b.y.begin(), b.y.begin() + std::ptrdiff_t(n)));
        }
    }

    // Each file of a selection, opened or added, is read by the same rule; the others are read whole.
    const std::string cut = File("cut.pxi", cases[0].bytes), good = File("good.pxi", Records2022(2, 3));
    host.ExpectOpenMany({cut, good}).ExpectMessage("Track file cut short => reading stopped: " + cut);
    M->OpenNewFileClick(nullptr);
    EXPECT_EQ(M->objNum, 5);
    host.ExpectOpenMany({good, cut}).ExpectMessage("Track file cut short => reading stopped: " + cut);
    M->AddDataFileClick(nullptr);
    EXPECT_EQ(M->objNum, 10);
    for (int i = 0; i < M->objNum; ++i) EXPECT_GT(M->spot[i].len, 0) << i;
}

// Saving with nothing selected writes no file; saving the selected tracks writes 2016 records that
// read back with their I, X and Y.
TEST_F(GlidexFiles, SavedTracksReadBackAs2016) {
    TMainForm* M = MainForm;
    auto& host = px::test::Host();
    const std::string out = dir + "/out.pxi";
    host.ExpectMessage("NULL objects selected");
    M->SaveDataClick(nullptr);
    EXPECT_FALSE(fs::exists(out));

    // A 2-D and a 3-D track and one more; the last is not selected.
    const Bytes in = Words()
                         .Raw(Rec2022(3, 0, {9, 9}, {100, 90}, {1.5f, 1.6f}, {2.0f, 2.1f}))
                         .Raw(Rec2022(4, 8, {9, 9, 9}, {0.1f, 0.2f, 0.3f}, {1, 2, 3}, {4, 5, 6}))
                         .Raw(Rec2022(5, 0, {9}, {7}, {8}, {9}))
                         .b;
    host.ExpectOpen(File("in.pxi", in));
    M->OpenNewFileClick(nullptr);
    ASSERT_EQ(M->objNum, 3);
    for (int i = 0; i < 3; ++i) M->spot[i].selected = i < 2;
    const std::vector<float> random3D = Points(M->spot[1].I, 3);

    host.ExpectSaveCancel();
    M->SaveDataClick(nullptr);
    EXPECT_FALSE(fs::exists(out));
    host.ExpectSave(out);
    M->SaveDataClick(nullptr);
    // Each record takes 28 bytes of head and 12 bytes a point; two records of 2 and 3 points are
    // written, the third track not being selected.
    EXPECT_EQ(fs::file_size(out), 28u + 2 * 12 + 28 + 3 * 12);

    // The saved 2016 file carries no times, so on reading they come from dTime: 0.05 × 3 and 0.05
    // × 4 for the first track.
    M->dTime = 0.05;
    host.ExpectOpen(out);
    M->OpenNewFileClick(nullptr);
    ASSERT_EQ(M->objNum, 2);
    EXPECT_TRUE(M->format2016);
    EXPECT_FALSE(M->useZ);
    const glidex::SPOT &a = M->spot[0], &b = M->spot[1];
    EXPECT_EQ(a.first, 3);
    EXPECT_EQ(a.dT, 0.0f);
    EXPECT_EQ(Points(a.time, 2), (std::vector<float>{float(0.05 * 3), float(0.05 * 4)}));
    EXPECT_EQ(Points(a.I, 2), (std::vector<float>{100, 90}));
    EXPECT_EQ(Points(a.Y, 2), (std::vector<float>{2.0f, 2.1f}));
    EXPECT_EQ(Points(b.I, 3), random3D);
    // The 3-D track's Z values are not written, so they read back as 0, and the set reads back as
    // 2-D.
    EXPECT_EQ(Points(b.Z, 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(Points(b.X, 3), (std::vector<float>{1, 2, 3}));
}

TEST_F(GlidexFiles, FailedSaveKeepsTheEarlierFile) {
    TMainForm* M = MainForm;
    auto& host = px::test::Host();
    // 40,000 values: 10,000 points in each of the four columns, over the 64 kB file-size limit set
    // below.
    Words w;   // one track of 10,000 points: 120 kB of records
    w.I(2022).I(10000).I(0).I(0).Same(40000, 1.5f);
    host.ExpectOpen(File("big.pxi", w.b));
    M->OpenNewFileClick(nullptr);
    ASSERT_EQ(M->objNum, 1);
    M->spot[0].selected = true;
    const std::string out = File("keep.pxi", {1, 2, 3});

    // The disk fills up (a file-size limit stands in for it).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    host.ExpectSave(out).ExpectMessage("Can not open file to write data");
    M->SaveDataClick(nullptr);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(ReadBytes(out), (Bytes{1, 2, 3}));
    // The directory holds only big.pxi and keep.pxi, so the failed save left no other file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);   // no temporary file

    // A folder that does not exist fails the same way, with the same message.
    host.ExpectSave(dir + "/no/such/folder/x.pxi").ExpectMessage("Can not open file to write data");
    M->SaveDataClick(nullptr);
}

}   // namespace
