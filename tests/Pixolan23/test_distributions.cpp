// Distributions of the tracking window on plain data: the histogram routine with values that are no
// number or huge, the spot and track pair (CalcDist), the velocity distribution, steps and distances
// to the outline, the note cuts and the track browsing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PxgraphClass.h"
#include "linking/TrackRecords.h"
#include "measures/Distributions.h"

using namespace pxmeas;

namespace {

constexpr int kOutlinePoints = 5000;   // the main window's outline table

struct Rows {
    explicit Rows(int cap = 2000) : x(cap, -1), y(cap, -1) {}
    HistRows Get() { return {x.data(), y.data(), int(x.size())}; }
    std::vector<float> x, y;
};

std::vector<std::string> Texts(const std::vector<DistNote>& notes) {
    std::vector<std::string> t;
    for (const DistNote& n : notes) t.push_back(n.text);
    return t;
}

TEST(Distribution, CasesWithNotANumberAndHugeValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<float> values;
        float result;
        std::vector<float> counts;   // bins 0 .. 2 after the call (-1 = untouched)
        const char* note;            // on-image message, or null
    };
    const Case cases[] = {
        {{0.5f, 1.0f, 2.9f}, 2.9f, {1, 1, 1}, nullptr},
        {{3.0f}, 0, {0, 0, 0}, "Too many bins"},
        {{-0.4f, 2.0f}, 2.0f, {1, 0, 1}, nullptr},
        {{-1.0f, 2.0f}, 0, {0, 0, 0}, "Distribution - val < 0.0"},
        {{0, -3, 0}, 0, {-1, -1, -1}, nullptr},
        {{nan, 1.5f, nan}, 1.5f, {0, 1, 0}, nullptr},
        {{nan}, 0, {-1, -1, -1}, nullptr},
        {{1e30f, 1.0f}, 0, {0, 0, 0}, "Too many bins"},
        {{0.5f, inf}, 0, {1, 0, 0}, "Too many bins"},
        {{2.5f, -1e30f}, 0, {0, 0, 1}, "Distribution - val < 0.0"},
        {{0.5f, -inf}, 0, {1, 0, 0}, "Distribution - val < 0.0"},
    };
    for (const Case& c : cases) {
        Rows r(3);
        std::vector<DistNote> notes;
        const float got = Distribution(c.values.data(), r.Get(), int(c.values.size()), 3, 1.0f, &notes);
        SCOPED_TRACE(testing::PrintToString(c.values));
        EXPECT_EQ(got, c.result);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(r.y[i], c.counts[i]) << i;
        if (c.note) {
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_STREQ(notes[0].text, c.note);
            EXPECT_FALSE(notes[0].box);
        } else {
            EXPECT_TRUE(notes.empty());
        }
    }
}

std::vector<SPOT> Entries(std::initializer_list<float> intens, std::initializer_list<float> dlat) {
    std::vector<SPOT> e(intens.size());
    auto d = dlat.begin();
    int i = 0;
    for (float v : intens) {
        e[i].greenInt = v;
        e[i].Dlat = *d++;
        e[i].dist = 100.0f + float(i);   // only with showDlat off
        ++i;
    }
    return e;
}

BinSettings AutoBins() {
    BinSettings b;
    b.roundTick = &TPxgraph::RoundTickDist;
    return b;
}

TEST(CalcDist, TwoEntriesSetAveragesWithoutDrawingOneEntryBeeps) {
    std::vector<SPOT> e = Entries({40, 80}, {0.1f, 0.3f});
    Rows l, r;
    std::vector<float> row(100, -5);
    SpotDistRun run = SpotDistributions(e.data(), 2, true, AutoBins(), l.Get(), r.Get(), row.data());
    EXPECT_FALSE(run.beep);
    EXPECT_TRUE(run.handOver);
    EXPECT_FALSE(run.show);
    EXPECT_DOUBLE_EQ(run.averIntens, 60);
    EXPECT_NEAR(run.averDist, 0.2, 1e-7);
    EXPECT_EQ(run.count, 2);
    const double bin = TPxgraph::RoundTickDist(80, 20);
    EXPECT_DOUBLE_EQ(run.left.bin, bin);
    EXPECT_EQ(run.left.lastXval, int(80 / bin));
    EXPECT_DOUBLE_EQ(run.left.lastXaxVal, 85);
    const float fbin = float(bin);   // the histogram's bin width is a float
    EXPECT_EQ(l.y[int(40 / fbin)], 1);
    EXPECT_EQ(l.y[int(80 / fbin)], 1);
    EXPECT_EQ(row[int(40 / fbin)], 1);   // counts of the frame's intensity row
    EXPECT_EQ(row[0], 0);
    EXPECT_NEAR(run.right.lastXaxVal, 0.5, 1e-6);

    run = SpotDistributions(e.data(), 1, true, AutoBins(), l.Get(), r.Get(), row.data());
    EXPECT_TRUE(run.beep);
    EXPECT_FALSE(run.handOver);
    EXPECT_EQ(run.averIntens, 0.0);

    // Three entries: drawn; without Dlat the right values are the distances; fixed bins, no scaling.
    e = Entries({40, 80, 20}, {0.1f, 0.3f, 0.2f});
    BinSettings fixed;
    fixed.autoBin = false;
    fixed.autoScaling = false;
    fixed.leftBinSize = 5;
    fixed.rightBinSize = 1;
    run = SpotDistributions(e.data(), 3, false, fixed, l.Get(), r.Get(), nullptr);
    EXPECT_TRUE(run.show);
    EXPECT_EQ(run.left.bin, 5);
    EXPECT_FALSE(run.left.setXax);
    EXPECT_NEAR(run.averDist, 101, 1e-9);
    EXPECT_EQ(r.y[100], 1);
    EXPECT_EQ(r.y[102], 1);
}

TEST(CalcDist, ZeroValuesAndOutOfRangeStopWithTheirNotes) {
    Rows l, r;
    std::vector<SPOT> e = Entries({0, 0, 0}, {1, 2, 3});
    SpotDistRun run = SpotDistributions(e.data(), 3, true, AutoBins(), l.Get(), r.Get(), nullptr);
    EXPECT_EQ(Texts(run.notes), std::vector<std::string>{"Wrong Intens limit"});
    EXPECT_FALSE(run.handOver);
    EXPECT_FALSE(run.right.tried);
    EXPECT_EQ(run.averDist, 0.0);

    e = Entries({10, 20, 30}, {0, 0, 0});
    run = SpotDistributions(e.data(), 3, true, AutoBins(), l.Get(), r.Get(), nullptr);
    EXPECT_EQ(Texts(run.notes), std::vector<std::string>{"Wrong D limit"});
    EXPECT_TRUE(run.left.done);
    EXPECT_FALSE(run.show);

    // A Dlat beyond 300 fixed bins: the histogram's own message, then the command's.
    BinSettings fixed;
    fixed.autoBin = false;
    fixed.rightBinSize = 0.05;
    e = Entries({10, 20, 30}, {0.1f, 50, 0.2f});
    run = SpotDistributions(e.data(), 3, true, fixed, l.Get(), r.Get(), nullptr);
    EXPECT_EQ(Texts(run.notes), (std::vector<std::string>{"Too many bins", "Wrong D limit"}));
}

// Closed tracks with per-frame arrays over `frames` frames.
struct Tracks {
    explicit Tracks(int frames) : frames(frames), time(frames) {
        for (int i = 0; i < frames; ++i) time[i] = 0.1f * float(i);
    }
    SPOT& Add(int first, int len, float stepX, float green = 50) {
        auto& a = store.emplace_back();
        a[0].assign(frames, 0);
        a[1].assign(frames, 0);
        for (int k = 0; k < len && first + k < frames; ++k) a[0][first + k] = stepX * float(k);
        SPOT s;
        s.closed = s.good = true;
        s.first = first;
        s.len = len;
        s.greenInt = green;
        table.push_back(s);
        return table.back();
    }
    SPOT* Get() {
        for (size_t j = 0; j < table.size(); ++j) {
            table[j].cX = store[j][0].data();
            table[j].cY = store[j][1].data();
        }
        return table.data();
    }
    int frames;
    std::vector<float> time;
    std::vector<SPOT> table;
    std::vector<std::array<std::vector<float>, 2>> store;
};

TEST(VelocityDistribution, GoodClosedTracksOnlyWithMeanAndSpread) {
    Tracks t(100);
    t.Add(0, 10, 0.1f, 30);    // 1 µm/s
    t.Add(10, 10, 0.2f, 40);   // 2 µm/s
    t.Add(20, 10, 0.3f, 50).good = false;
    t.Add(30, 10, 0.4f, 60);   // 4 µm/s
    t.Add(40, 10, 0.5f, 70).closed = false;
    t.table[2].averVel = -1;
    Rows l, r;
    const VelDistRun run = VelocityDistribution(t.Get(), 5, t.time.data(), t.frames, 1, AutoBins(), l.Get(), r.Get());
    ASSERT_TRUE(run.show);
    EXPECT_EQ(run.count, 3);
    EXPECT_NEAR(run.averIntens, (30 + 40 + 60) / 3.0, 1e-9);
    EXPECT_NEAR(t.table[0].averVel, 1, 1e-4);
    EXPECT_NEAR(t.table[3].averVel, 4, 1e-4);
    EXPECT_EQ(t.table[2].averVel, -1.0f);
    const double mean = 7.0 / 3;
    EXPECT_NEAR(run.averVel, mean, 1e-4);
    EXPECT_NEAR(run.velSD, std::sqrt(((1 - mean) * (1 - mean) + (2 - mean) * (2 - mean) + (4 - mean) * (4 - mean)) / 3),
                1e-4);
    EXPECT_DOUBLE_EQ(run.right.bin, TPxgraph::RoundTickDist(t.table[3].averVel, 10));
    EXPECT_EQ(run.right.lastXval, BinsOf(t.table[3].averVel, run.right.bin) + 1);
    EXPECT_NEAR(run.right.lastXaxVal, 4.8, 1e-4);
    EXPECT_TRUE(run.notes.empty());

    // Two good closed tracks are too few.
    t.table[3].good = false;
    const VelDistRun few = VelocityDistribution(t.Get(), 5, t.time.data(), t.frames, 1, AutoBins(), l.Get(), r.Get());
    EXPECT_FALSE(few.show);
    ASSERT_EQ(few.notes.size(), 1u);
    EXPECT_STREQ(few.notes[0].text, "Too few objects");
    EXPECT_TRUE(few.notes[0].box);
}

TEST(BinSizes, HandSetSizesInRange) {
    for (double v : {0.001, 0.05, 10000.0}) EXPECT_TRUE(BinSizeInRange(v)) << v;
    // "abc" reads as 0.
    for (double v : {0.0, 0.0009, 10000.5, -1.0, std::nan("")}) EXPECT_FALSE(BinSizeInRange(v)) << v;
}

TEST(VelocityDistribution, NoteCuts) {
    EXPECT_DOUBLE_EQ(CutTo3DecimalsVel(1.23456), 1.234);
    EXPECT_DOUBLE_EQ(CutTo3DecimalsVel(0.29999999), 0.3);   // the 1000.001 keeps 0.3 stored below 0.3
    EXPECT_DOUBLE_EQ(CutTo3DecimalsVel(-0.0015), -0.001);
    EXPECT_DOUBLE_EQ(CutTo1Decimal(12.39), 12.3);
}

TEST(JumpDistribution, StepsWithoutLimitAndOutlineDistances) {
    // 30 tracks of 10,000 points: 299,970 steps, all kept.
    Tracks big(10000);
    for (int k = 0; k < 30; ++k) big.Add(0, 10000, 0.001f * float(k + 1));
    std::vector<TPoint> outline(kOutlinePoints, TPoint(-1, -1));
    std::vector<float> v = JumpValues(big.Get(), 30, big.frames, false, outline.data(), kOutlinePoints, 100);
    ASSERT_EQ(v.size(), 299970u);
    EXPECT_NEAR(v[0], 0.001f, 1e-6);
    EXPECT_NEAR(v.back(), 0.03f, 1e-4);

    // Outline mode without an outline (first point already negative): every closed track gets the
    // same distance, sqrt(1e9) pixels, and only those distances are collected.
    Tracks t(50);
    t.Add(0, 10, 0.1f).x = 5;
    t.Add(10, 10, 0.1f).x = 500;
    t.Add(20, 10, 0.1f).closed = false;
    v = JumpValues(t.Get(), 3, t.frames, true, outline.data(), kOutlinePoints, 100);
    ASSERT_EQ(v.size(), 2u);
    const float far = float(std::sqrt(1e9) * 100 * 0.001);
    EXPECT_FLOAT_EQ(t.table[0].distToEdge, far);
    EXPECT_FLOAT_EQ(t.table[1].distToEdge, far);
    EXPECT_EQ(v[1], far);

    // An outline of three points: points 0 and 1 are used (the end index minus 1).
    outline[0] = TPoint(10, 0);
    outline[1] = TPoint(0, 20);
    outline[2] = TPoint(5, 0);
    EXPECT_EQ(OutlineLength(outline.data(), kOutlinePoints), 2);
    t.table[0].y = 0;   // (5, 0): 5 px from point 0, point 2 not used
    v = JumpValues(t.Get(), 3, t.frames, true, outline.data(), kOutlinePoints, 100);
    EXPECT_FLOAT_EQ(t.table[0].distToEdge, 0.5f);

    // An outline filling the table: 4,999 points used, steps kept and distances after them.
    for (int i = 0; i < kOutlinePoints; ++i) outline[i] = TPoint(1000 + i, 0);
    EXPECT_EQ(OutlineLength(outline.data(), kOutlinePoints), kOutlinePoints - 1);
    outline[kOutlinePoints - 1] = TPoint(5, 0);   // the last point is not read
    v = JumpValues(t.Get(), 3, t.frames, true, outline.data(), kOutlinePoints, 100);
    ASSERT_EQ(v.size(), 18u + 2u);
    EXPECT_FLOAT_EQ(v[18], 99.5f);   // 995 px at 100 nm
}

TEST(JumpDistribution, BinsFromTheTickDistanceAndNoData) {
    Rows r;
    const std::vector<float> steps = {0.05f, 0.12f, 0.18f};
    JumpDistRun run = JumpDistribution(steps, AutoBins(), 0.05, r.Get());
    ASSERT_TRUE(run.right.done);
    EXPECT_EQ(run.right.bin, 0.05);
    EXPECT_EQ(r.y[1], 1);
    EXPECT_EQ(r.y[2], 1);
    EXPECT_EQ(r.y[3], 1);
    EXPECT_EQ(run.right.lastXval, 3);
    EXPECT_NEAR(run.right.lastXaxVal, 0.28, 1e-6);
    // A right tick distance of 0 (graph never drawn) refuses the values instead of dividing by zero.
    run = JumpDistribution(steps, AutoBins(), 0, r.Get());
    EXPECT_EQ(Texts(run.notes), (std::vector<std::string>{"Too many bins", "No Jump data"}));
    run = JumpDistribution({0, 0}, AutoBins(), 0.05, r.Get());
    EXPECT_EQ(Texts(run.notes), std::vector<std::string>{"No Jump data"});
    EXPECT_TRUE(run.notes[0].box);
}

TEST(TrackBrowsing, NearestClosedAndFramesInRecord) {
    std::vector<SPOT> t(6);
    t[1].closed = t[4].closed = true;
    EXPECT_EQ(NearestClosedTrack(t.data(), 6, 4, -1), 1);
    EXPECT_EQ(NearestClosedTrack(t.data(), 6, 1, -1), 1);   // Page Down at the first closed track
    EXPECT_EQ(NearestClosedTrack(t.data(), 6, 1, +1), 4);
    EXPECT_EQ(NearestClosedTrack(t.data(), 6, 4, +1), 4);
    EXPECT_EQ(NearestClosedTrack(t.data(), 6, 0, +1), 1);
    // A stale slot reaching beyond the record, or starting before it.
    FrameRange r = TrackFramesInRecord(95, 20, 100);
    EXPECT_EQ(r.begin, 95);
    EXPECT_EQ(r.end, 100);
    r = TrackFramesInRecord(-5, 10, 100);
    EXPECT_EQ(r.begin, 0);
    EXPECT_EQ(r.end, 5);
    r = TrackFramesInRecord(200, 10, 100);
    EXPECT_EQ(r.begin, r.end);
    r = TrackFramesInRecord(2147483000, 2000, 100);
    EXPECT_EQ(r.begin, r.end);
}

}   // namespace
