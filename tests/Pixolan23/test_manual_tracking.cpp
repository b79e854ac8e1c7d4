// Manual tracking: the measures, number text, tables and PXI records on plain data, and the window
// driven through the scripted host (opening, buttons, objects, timer, closing, files).
#include "PixolanTestSupport.h"
#include "PxgraphClass.h"
#include "TestDisk.h"
#include "measures/ManualTracks.h"
#include "tracking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using pxtest::TmpPath;
namespace t = px::test;

// Objects with their own tables of n frames, all -1.
struct Objects {
    explicit Objects(int count, int n) : frames(n), tables(4 * count, std::vector<float>(n, -1.0f)), obj(count) {
        for (int i = 0; i < count; ++i) {
            obj[i].x = tables[4 * i].data();
            obj[i].y = tables[4 * i + 1].data();
            obj[i].ang = tables[4 * i + 2].data();
            obj[i].spInt = tables[4 * i + 3].data();
            obj[i].active = true;
            obj[i].num = i;
        }
    }
    void Point(int i, int f, float xNm, float yNm) {
        obj[i].x[f] = xNm;
        obj[i].y[f] = yNm;
    }
    int frames;
    std::vector<std::vector<float>> tables;
    std::vector<OBJ> obj;
};

std::vector<float> Times(int n, double dt = 1.0) {
    std::vector<float> t(n);
    for (int i = 0; i < n; ++i) t[i] = static_cast<float>(i * dt);
    return t;
}

}  // namespace

TEST(ManualMeasures, StepVelocitiesAveragesAndSpread) {
    Objects o(2, 10);
    const auto time = Times(10);
    // Object 0: steps of 1, 2 and 6 µm in 1 s; a point in column 0 in frame 5 breaks the next steps.
    o.Point(0, 0, 1000, 1000);
    o.Point(0, 1, 2000, 1000);
    o.Point(0, 2, 4000, 1000);
    o.Point(0, 3, 10000, 1000);
    o.Point(0, 5, 0, 3000);
    o.Point(0, 6, 2000, 3000);
    // Object 1, inactive: 4 µm/s into frame 1.
    o.Point(1, 0, 1000, 1000);
    o.Point(1, 1, 1000, 5000);
    o.obj[1].active = false;
    std::vector<float> vel(103 * 10, 0.0f);
    const ManualTotals t = CalcManualVelocities(o.obj, time.data(), 6, vel.data(), 10);
    EXPECT_EQ(o.obj[0].numOfMes, 3);
    EXPECT_DOUBLE_EQ(o.obj[0].avVel, 3.0);
    EXPECT_DOUBLE_EQ(o.obj[0].velSD, 2.0);  // mean absolute deviation, not 2.16
    EXPECT_EQ(vel[4], -1.0f);
    EXPECT_EQ(vel[6], -1.0f);  // from the point in column 0
    EXPECT_EQ(t.activeObjects, 1);
    EXPECT_EQ(t.measurements, 3);
    EXPECT_DOUBLE_EQ(t.averVel, 3.0);
    EXPECT_DOUBLE_EQ(t.averSD, 2.0);
    EXPECT_EQ(vel[10 + 1], 4.0f);

    // The inactive object's step counts only in the measurements row.
    std::vector<float> dist(5 * 10000, 0.0f);
    const ManualDistribution d =
        CalcManualDistribution(o.obj, vel.data(), 10, 6, dist.data(), 10000, &TPxgraph::RoundTickDist);
    ASSERT_TRUE(d.ready);
    double objs = 0, steps = 0;
    for (int i = 0; i < d.bins; ++i) objs += dist[10000 + i], steps += dist[20000 + i];
    EXPECT_EQ(objs, 1);
    EXPECT_EQ(steps, 4);

    // Equal frame times give no velocity; points in frames 0, 1, 2 give two.
    Objects p(1, 5);
    std::vector<float> same = {0, 1, 1, 2, 3};
    p.Point(0, 0, 1000, 1000);
    p.Point(0, 1, 2000, 1000);
    p.Point(0, 2, 3000, 1000);
    std::vector<float> v2(103 * 5);
    CalcManualVelocities(p.obj, time.data(), 3, v2.data(), 5);
    EXPECT_EQ(p.obj[0].numOfMes, 2);
    CalcManualVelocities(p.obj, same.data(), 3, v2.data(), 5);
    EXPECT_EQ(p.obj[0].numOfMes, 1);
}

TEST(ManualMeasures, OnePointPerObjectLeavesTheDistributionNotReady) {
    Objects o(2, 5);
    o.Point(0, 0, 1000, 1000);
    o.Point(1, 2, 1000, 1000);
    std::vector<float> vel(103 * 5), dist(5 * 10000);
    const ManualTotals t = CalcManualVelocities(o.obj, Times(5).data(), 2, vel.data(), 5);
    EXPECT_EQ(t.measurements, 0);
    EXPECT_FALSE(CalcManualDistribution(o.obj, vel.data(), 5, 2, dist.data(), 10000, &TPxgraph::RoundTickDist).ready);
}

TEST(ManualMeasures, NumberTextLabelsAndStatusLine) {
    const std::vector<std::pair<double, String>> cases = {
        {0.00000005, "0"}, {0.96, "1"},       {-2.5, "-2.5"}, {123456, "1.235E+5"}, {12.3456, "12.35"},
        {1234.56, "1235"}, {0.456, "0.5"},    {0.0456, "0.05"}, {1, "1"}};
    for (const auto& [v, s] : cases) EXPECT_EQ(FvalToStr(v), s) << v;
    EXPECT_EQ(ManualLabelValue(23.97), 23);
    EXPECT_DOUBLE_EQ(ManualLabelValue(12.345), 12.3);
    EXPECT_DOUBLE_EQ(ManualLabelValue(3.4567), 3.45);
    EXPECT_DOUBLE_EQ(ManualLabelValue(0.34567), 0.345);
    EXPECT_DOUBLE_EQ(ManualLabelValue(0.034567), 0.0345);
    ManualTotals t{2, 7, 1.23456, 0.5};
    EXPECT_EQ(ManualStatusLine(1, t, 3), "cur=2 (2 selected of 3 objects) averVel.=1.234 µm/s SD=0.5 (7 measurements)");
    // Values beyond the int range and NaN stay in floating point.
    EXPECT_EQ(ManualLabelValue(1e30), 1e30);
    EXPECT_TRUE(std::isnan(ManualLabelValue(std::nan(""))));
    t.averVel = 1e30;
    t.averSD = std::nan("");
    EXPECT_NE(ManualStatusLine(0, t, 1).find("averVel.=1E30"), String::npos) << ManualStatusLine(0, t, 1);
    EXPECT_EQ(ManualButtonsInRow(183, 80, 1), 2);
    EXPECT_EQ(ManualButtonsInRow(330, 80, 1), 4);
}

TEST(ManualTables, TextExportsByteForByte) {
    Objects o(3, 4);
    const auto time = Times(4, 0.5);
    o.Point(0, 0, 1000, 1000);
    o.Point(0, 1, 2000, 1000);
    o.Point(0, 2, 4000, 1000);
    o.Point(2, 1, 1000, 1000);
    o.Point(2, 2, 1000, 1500);
    o.obj[1].active = false;
    std::vector<float> vel(103 * 4);
    const ManualTotals t = CalcManualVelocities(o.obj, time.data(), 3, vel.data(), 4);
    EXPECT_EQ(ManualVelocityTable(o.obj, vel.data(), 4, time.data(), 3, t),
              "Time Obj1\tObj3\t\n"
              "0.5 2  \n"
              "1 4 1 \n"
              "1.5   \n"
              "AverVel 3\t1\t\n"
              "SD 1\t0\t\n"
              "NofPoints 2\t1\t\n"
              "AverVelocity 2.333\n"
              "SD 0.7\n"
              "NumOfMeas 3\n");
    EXPECT_EQ(ManualObjectSummary(o.obj, t),
              "Time Obj1\tObj3\t\nAverVel 3\t1\t\nSD 1\t0\t\nNofPoints 2\t1\t\nSD 0.7\nNumOfMeas 3\n");
    EXPECT_EQ(ManualPositionsTable(o.obj, time.data(), 2),
              "Time;X1;Y1;X3;Y3;\n"
              "0;1;1; ; ;\n"
              "0.5;2;1;1;1;\n"
              "1;4;1;1;1.5;\n");
    std::vector<float> dist = {0.5f, 1.5f, 1, 0, 2, 1};
    EXPECT_EQ(ManualDistributionTable(dist.data(), 2, 2), "Velocity NumOfObj NumOfMeasurements\n0.5\t1\t2\n1.5\t0\t1\n");
}

namespace {

struct W {
    std::vector<std::uint8_t> b;
    W& I(std::int64_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
        return *this;
    }
    W& F(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return I(u);
    }
};

// A 2016 record of manual tracks as the test builds it.
W& Rec2016(W& w, float sx, float sy, int first, const std::vector<float>& in, const std::vector<float>& x,
           const std::vector<float>& y) {
    w.I(2016).F(0).F(0).F(sx).F(sy).F(static_cast<float>(x.size())).F(static_cast<float>(first));
    for (float v : in) w.F(v);
    for (float v : x) w.F(v);
    for (float v : y) w.F(v);
    return w;
}

}  // namespace

TEST(ManualPxi, FirstRunOfEachActiveObjectInThe2016Layout) {
    Objects o(5, 15);
    for (int f = 3; f <= 7; ++f) o.Point(4, f, 1000.0f * f, 2000);
    for (int f = 10; f <= 12; ++f) o.Point(4, f, 500, 500);
    o.obj[4].spInt[5] = 77;
    o.obj[0].active = o.obj[2].active = o.obj[3].active = false;
    const auto tracks = ManualPxiTracks(o.obj, 15, 100, 200);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].len, 0);  // object 1: no point
    EXPECT_EQ(tracks[1].first, 3);
    EXPECT_EQ(tracks[1].len, 5);
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(pxi::EncodeTracks(tracks, bytes), pxi::Status::Ok);
    W w;
    Rec2016(w, -0.01f, -0.005f, 0, {}, {}, {});
    Rec2016(w, 30, 10, 3, {54, 54, 77, 54, 54}, {3, 4, 5, 6, 7}, {2, 2, 2, 2, 2});
    EXPECT_EQ(bytes, w.b);
}

TEST(ManualPxi, ReaderChecksTheWholeFileFirst) {
    const std::string path = TmpPath("manual_read.pxi");
    auto read = [&](const std::vector<std::uint8_t>& b, int lim = 20) {
        pxtest::WriteBytes(path, b);
        return ReadManualPxi(path, lim);
    };
    W ok;
    Rec2016(ok, 0, 0, 2, {5}, {1}, {1});
    Rec2016(ok, 0, 0, 0, {5, 6}, {1, 2}, {1, 2});
    ManualPxiFile r = read(ok.b);
    EXPECT_EQ(r.outcome, ManualPxiFile::Outcome::Read);
    EXPECT_EQ(r.tracks.size(), 2u);
    EXPECT_FALSE(r.truncated);
    EXPECT_EQ(read({}).outcome, ManualPxiFile::Outcome::Read);  // empty: no objects

    // A cut tail is dropped, the records before it kept.
    W cut = ok;
    Rec2016(cut, 0, 0, 0, {5, 6}, {1, 2}, {1, 2});
    cut.b.resize(cut.b.size() - 3);
    EXPECT_EQ(read(cut.b).tracks.size(), 2u);

    // Refusals: 2022, foreign first word, out of range, hostile heads.
    EXPECT_EQ(read(W{}.I(2022).I(0).I(0).I(0).b).message, "Old type PXI file - Aborting");
    EXPECT_EQ(read(W{}.I(7).I(0).b).message, "Old type PXI file - Aborting");
    W far = ok;
    Rec2016(far, 0, 0, 18, {1, 1, 1}, {1, 1, 1}, {1, 1, 1});
    r = read(far.b);
    EXPECT_EQ(r.outcome, ManualPxiFile::Outcome::Refused);
    EXPECT_EQ(r.message, "ERROR track timing is outside record length - ABORT");
    EXPECT_EQ(r.caption, "2  first=18 len=3");
    EXPECT_TRUE(r.tracks.empty());
    for (float bad : {std::nanf(""), 1e30f, -1.0f, static_cast<float>(0x7fffffff)}) {
        W h = ok;
        h.I(2016).F(0).F(0).F(0).F(0).F(bad).F(0);
        EXPECT_EQ(read(h.b).outcome, ManualPxiFile::Outcome::Refused) << bad;
        W g = ok;
        g.I(2016).F(0).F(0).F(0).F(0).F(1).F(bad);
        EXPECT_EQ(read(g.b).outcome, ManualPxiFile::Outcome::Refused) << bad;
    }

    // 101 tracks: the first 100 and the message; exactly 100 shows it too.
    W many;
    for (int i = 0; i < 101; ++i) Rec2016(many, 0, 0, 0, {1}, {1}, {1});
    r = read(many.b);
    EXPECT_EQ(r.tracks.size(), 100u);
    EXPECT_TRUE(r.truncated);
    many.b.resize(many.b.size() - 40);
    EXPECT_TRUE(read(many.b).truncated);

    // Older layout: refused per record above 0, timing message of its own.
    W old;
    old.F(0).F(0).F(0).F(12).F(7).F(1).F(2).F(9).F(0.05f).F(-0.05f);
    r = read(old.b);
    ASSERT_EQ(r.tracks.size(), 1u);
    float x, y;
    ManualPointFromPxi(r.tracks[0], 0, 100, 100, x, y);
    EXPECT_FLOAT_EQ(x, 1250 + 50);
    EXPECT_FLOAT_EQ(y, 750 - 50);
    W oldFar;
    oldFar.F(-1).F(0).F(0).F(1).F(1).F(5).F(18);
    EXPECT_EQ(read(oldFar.b).message, "ERROR timing outside record length - ABORT");
}
