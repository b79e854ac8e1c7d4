// The numbers the measurements window draws from the main window's time courses and from a track's
// path, on small hand-made rows.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "measures/Motion.h"
#include "measures/TimeCourses.h"

namespace {

using Row = std::vector<float>;

TEST(TimeCourses, PositionsWithinTheSectionDistanceAndStageChanges) {
    const Row x = {1.5f, 2.5f, 4.5f, 7.5f, 9.5f}, y = {0, 1, 3, -1, 2};
    Row dx(5, 9), dy(5, 9), dist(5, 9);
    // Section 1 .. 3 relative to its first point (2.5, 1); outside it 0.
    OffsetsWithin(x.data(), 5, 1, 3, 2.5, dx.data());
    OffsetsWithin(y.data(), 5, 1, 3, 1, dy.data());
    EXPECT_EQ(dx, (Row{0, 0, 2, 5, 0}));
    EXPECT_EQ(dy, (Row{0, 0, 2, -2, 0}));
    Distances(dx.data(), dy.data(), 5, dist.data());
    EXPECT_EQ(dist, (Row{0, 0, std::sqrt(8.0f), std::sqrt(29.0f), 0}));
    Row stage = {120, 118, 125}, change(3);
    ChangesSinceFirst(stage.data(), 3, change.data());
    EXPECT_EQ(change, (Row{0, -2, 5}));
}

TEST(TimeCourses, CrosstalkAndRatios) {
    Row red = {50, 8, 20}, green = {100, 200, 0}, ratio(3, 9);
    SubtractCrosstalk(red.data(), green.data(), 3, 0.08);
    EXPECT_EQ(red, (Row{42, -8, 20}));
    // Only a positive denominator gives a ratio.
    const Row den = {4, 0, -2};
    Ratios(red.data(), den.data(), 3, ratio.data());
    EXPECT_EQ(ratio, (Row{10.5f, 0, 0}));
}

TEST(TimeCourses, LargestValueAndPathExtent) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Row v = {0.5f, nan, 3, -7};
    EXPECT_EQ(LargestOf(v.data(), 4, 0), 3);
    EXPECT_EQ(LargestOf(v.data(), 1, 1e-5), 0.5);
    EXPECT_EQ(LargestOf(v.data(), 0, 1e-5), 1e-5);
    // The first point is left out of the extent.
    const Row x = {-50, 1, 4, 2}, y = {60, -3, 0, 5};
    const PathBox b = PathExtent(x.data(), y.data(), 4);
    EXPECT_EQ(b.xMin, 1);
    EXPECT_EQ(b.xMax, 4);
    EXPECT_EQ(b.yMin, -3);
    EXPECT_EQ(b.yMax, 5);
    const PathBox none = PathExtent(x.data(), y.data(), 1);
    EXPECT_GT(none.xMin, none.xMax);
    EXPECT_GT(none.yMin, none.yMax);
}

// Steps and distances of a path (0, 0), (3, 4), (3, 4), (6, 0): steps 5, 0, 5; from the first point 5, 5, 6.
TEST(TrackMotion, StepLengthsAndDistancesFromTheFirstPoint) {
    const Row x = {0, 3, 3, 6}, y = {0, 4, 4, 0};
    Row steps(4, 9);
    StepLengths_um(x.data(), y.data(), 1, 4, steps.data());
    EXPECT_EQ(steps, (Row{9, 5, 0, 5}));
    Row table(4, 0);
    DistancesFromFirst_um(x.data(), y.data(), 0, 4, 4, table.data(), 4);
    EXPECT_EQ(table, (Row{0, 5, 5, 6}));
    // The record ends at frame 2 and the table at lag 2: what lies beyond stays.
    table.assign(4, -1);
    DistancesFromFirst_um(x.data(), y.data(), 0, 4, 3, table.data(), 4);
    EXPECT_EQ(table, (Row{-1, 5, 5, -1}));
    table.assign(4, -1);
    DistancesFromFirst_um(x.data(), y.data(), 1, 3, 4, table.data(), 2);
    EXPECT_EQ(table, (Row{-1, 0, -1, -1}));
}

}   // namespace
