// Track window numbers on plain data: the velocity row, extremes, mended ranges, cuts.
#include "measures/TrackView.h"
#include "tracks/TrackCuts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace glidex;

namespace {

TEST(GlidexTrackView, VelocityOverRangeLeavesTheLastStepsAndOutsideAtZero) {
    // x grows 0.1 µm per frame: a speed of 0.3 µm / (3 · 0.03 s) = 3.333 µm/s.
    std::vector<float> x(30), y(30, 0), vel(30, 0), sd(30, 7);
    for (int i = 0; i < 30; ++i) x[i] = 0.1f * i;
    WindowVelocityOptions o;   // velStep 3, 0.03 s
    const float mean = WindowVelocity_umPerS(x.data(), y.data(), vel.data(), sd.data(), 5, 25, o);
    EXPECT_NEAR(mean, 0.3 / 0.09, 1e-4);
    for (int i = 0; i < 30; ++i) {
        const bool computed = i >= 5 && i < 25 - 3 - 1;   // the last velStep + 1 points stay 0
        EXPECT_NEAR(vel[i], computed ? 0.3 / 0.09 : 0.0, 1e-4) << i;
    }
    EXPECT_EQ(sd[4], 7.0f);   // outside the range
    EXPECT_EQ(sd[24], 0.0f);
    EXPECT_GT(sd[25 - 11 + 5], 0.0f);   // the window reaching the zero tail
    EXPECT_NEAR(sd[10], 0.0f, 1e-5);    // ten equal speeds

    o.absoluteX = true;   // moving towards smaller X counts negative
    for (int i = 0; i < 30; ++i) x[i] = -x[i];
    EXPECT_LT(WindowVelocity_umPerS(x.data(), y.data(), vel.data(), sd.data(), 0, 30, o), 0.0f);
}

TEST(GlidexTrackView, IndependentPairsGiveBlocksOfVelStep) {
    std::vector<float> x(20), y(20, 0), vel(20, 0), sd(20, 0);
    for (int i = 0; i < 20; ++i) x[i] = 0.01f * i * i;   // accelerating: every block differs
    WindowVelocityOptions o;
    o.independentPairs = true;
    WindowVelocity_umPerS(x.data(), y.data(), vel.data(), sd.data(), 0, 20, o);
    for (int b = 0; b + 3 <= 15; b += 3) {
        EXPECT_EQ(vel[b], vel[b + 1]);
        EXPECT_EQ(vel[b], vel[b + 2]);
        EXPECT_NE(vel[b], vel[b + 3]);
    }
    o.velStep = 0;   // no step: nothing computed, no endless loop
    EXPECT_EQ(WindowVelocity_umPerS(x.data(), y.data(), vel.data(), sd.data(), 0, 20, o), 0.0f);
}

TEST(GlidexTrackView, ExtremesCutsAndMendedRanges) {
    const float v[] = {3, -2, 8, 1};
    EXPECT_EQ(FindMax(4, v, -1e9), 8.0f);
    EXPECT_EQ(FindMax(2, v, 5), 5.0f);
    EXPECT_EQ(FindMin(4, v, 1e9), -2.0f);
    EXPECT_EQ(CutDecimals(1.23987, 2), 1.23);
    EXPECT_EQ(CutDecimals(-1.239, 1), -1.2);

    struct {
        double lo, hi, value, eLo, eHi;
        bool mended;
    } cases[] = {
        {1, 2, 9, 1, 2, false},                  // a good range stays
        {4, 4, 4, 3.5, 4.5, true},               // one value
        {1e9, -1e9, NAN, 0, 1, true},            // extremes of no data
        {-1.8, -2.34, -1.8, -2.3, -1.3, true},   // a top pushed below the bottom
    };
    for (auto c : cases) {
        double lo = c.lo, hi = c.hi;
        EXPECT_EQ(MendRange(lo, hi, c.value), c.mended);
        EXPECT_DOUBLE_EQ(lo, c.eLo);
        EXPECT_DOUBLE_EQ(hi, c.eHi);
    }
    int a = -4, b = 50;
    ClampSelection(a, b, 20);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 19);
}

SPOT Numbered(int n) {
    SPOT t;
    t.len = n;
    t.first = 100;
    EXPECT_TRUE(t.AllocatePoints(n));
    for (int i = 0; i < n; ++i) t.X[i] = t.Y[i] = t.I[i] = float(i);
    return t;
}

TEST(GlidexTrackView, CutsMoveOnlyIXYInPlace) {
    SPOT t = Numbered(30);
    t.mob[12] = 5;
    EXPECT_FALSE(CutToPoints(t, 10, 12));   // 2 apart
    EXPECT_FALSE(CutToPoints(t, 28, 31));   // beyond the track
    ASSERT_TRUE(CutToPoints(t, 10, 20));
    EXPECT_EQ(t.len, 10);
    EXPECT_EQ(t.first, 110);
    EXPECT_EQ(t.X[0], 10.0f);
    EXPECT_EQ(t.I[9], 19.0f);
    EXPECT_EQ(t.mob[12], 5.0f);

    ASSERT_TRUE(RemovePoint(t, 0));
    EXPECT_EQ(t.len, 9);
    EXPECT_EQ(t.first, 110);
    EXPECT_EQ(t.Y[0], 11.0f);
    ASSERT_TRUE(RemoveLastPoint(t));
    EXPECT_EQ(t.len, 8);

    SPOT small = Numbered(3);
    EXPECT_FALSE(RemovePoint(small, 0));
    EXPECT_FALSE(RemoveLastPoint(small));
    EXPECT_EQ(small.len, 3);
}

}   // namespace
