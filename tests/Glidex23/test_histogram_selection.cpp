// Histograms, the filter tests, stop runs and movement flags on plain data.
#include "stats/Histogram.h"
#include "stats/Selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using glidex::GlidexSettings;
using glidex::SPOT;

TEST(GlidexHistogram, BinsTruncateTowardZeroAndDivideByAllValues) {
    const float v[] = {-0.3f, 0.2f, 0.7f, -0.6f, std::numeric_limits<float>::quiet_NaN()};
    float hist[4] = {9, 9, 9, 9};
    // NaN and -0.6 (index -1) are skipped; -0.3 (index -0.6 -> 0) lands in bin 0.
    EXPECT_NEAR(glidex::Histogram(v, 4, hist, 0.5f, 0, 4, false), 0.15, 1e-7);
    EXPECT_EQ(hist[0], 2);
    EXPECT_EQ(hist[1], 1);
    EXPECT_EQ(hist[2], 0);
    EXPECT_NEAR(glidex::Histogram(v, 4, hist, 0.5f, 0, 4, true), 0.15, 1e-7);
    EXPECT_EQ(hist[0], 50);
    EXPECT_EQ(hist[1], 25);
    // A NaN among the values is skipped but counts in n.
    EXPECT_NEAR(glidex::Histogram(v, 5, hist, 0.5f, 0, 4, false), 0.6 / 5, 1e-7);
}

TEST(GlidexHistogram, NoValuesGiveZeroMeanAndEmptyBins) {
    float hist[3] = {7, 7, 7};
    EXPECT_EQ(glidex::Histogram(nullptr, 0, hist, 1, 0, 3, true), 0.0);
    for (float h : hist) EXPECT_EQ(h, 0);
}

TEST(GlidexHistogram, CountsStayExactBeyondSingleFloatSteps) {
    const int n = (1 << 24) + 10;   // a float counter stops at 2^24
    std::vector<float> v(std::size_t(n), 0.25f);
    float hist[2];
    glidex::Histogram(v.data(), n, hist, 1, 0, 2, false);
    EXPECT_EQ(hist[0], float(n));
}

TEST(GlidexHistogram, OutlineIsAStaircaseOfTheBars) {
    float hist[3] = {2, 5, 1};
    float x[6], y[6];
    glidex::BarOutline(hist, 3, 0, 0.5, x, y);
    const float ex[] = {0, 0.5f, 0.5f, 1, 1, 1.5f}, ey[] = {2, 2, 5, 5, 1, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(x[i], ex[i]) << i;
        EXPECT_EQ(y[i], ey[i]) << i;
    }
    float inPlace[6] = {2, 5, 1};
    glidex::BarOutline(inPlace, 3, 0, 0.5, x, inPlace);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(inPlace[i], ey[i]) << i;
}

// The deviation about a given mean (a histogram's, not the values' own), summed in double or in single
// precision as the views do: {1, 2, 4} about 2 is sqrt(5/3).
TEST(GlidexHistogram, DeviationAboutAGivenMean) {
    const float v[] = {1, 2, 4};
    EXPECT_DOUBLE_EQ(glidex::SDAbout(v, 3, 2), std::sqrt(5.0 / 3));
    EXPECT_FLOAT_EQ(glidex::SDAboutInSingle(v, 3, 2), float(std::sqrt(5.0 / 3)));
    EXPECT_EQ(glidex::SDAbout(v, 0, 2), 0);
    EXPECT_EQ(glidex::SDAboutInSingle(nullptr, 0, 2), 0);
}

// A track with the given scalar fields and no points.
SPOT Track(int len, float dlat, float intens, float vel) {
    SPOT t;
    t.good = true;
    t.len = len;
    t.Dlat = dlat;
    t.intens = intens;
    t.vel = vel;
    return t;
}

// The rows a distribution is drawn from: its last bar (looked for below an end, with a value for none),
// the top of its bars and the X value of each bin.
TEST(GlidexHistogram, LastBarTopAndBinXValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> bars = {0, 2, 0, 5, 0, 7};
    struct Case {
        std::vector<float> values;
        int end, none, last;
        float top;
    } cases[] = {
        {bars, 6, 0, 5, 7},        {bars, 5, 0, 3, 5},           // bins from the end on are not looked at
        {{0, 0, 0}, 3, 1, 1, 0},                                 // none: the value given for it
        {{0, 0, 0}, 3, -1, -1, 0}, {{3, nan, -2}, 3, 0, 0, 3},   // NaN and negative values are no bars
    };
    for (const Case& c : cases) {
        const int last = glidex::LastBinAbove(c.values.data(), c.end, 0.0f, c.none);
        EXPECT_EQ(last, c.last) << c.end << " " << c.none;
        EXPECT_EQ(glidex::HighestBin(c.values.data(), last), c.top) << c.end << " " << c.none;
    }
    const std::vector<double> counts = {3, 1, 2, 1, 0};   // frames of two points or more
    EXPECT_EQ(glidex::LastBinAbove(counts.data(), 5, 1.0, 0), 2);

    float x[4];
    glidex::BinXValues(x, 4, 0.1, -0.3f);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(x[j], float(0.1 * j + double(-0.3f))) << j;
    glidex::BinXValues(x, 4, 5);
    EXPECT_EQ(std::vector<float>(x, x + 4), (std::vector<float>{0, 5, 10, 15}));
}

TEST(GlidexSelection, ThresholdsEqualToTheTrackValue) {
    GlidexSettings s;   // pointThresh 100, DlatSet 0.05, intThresh 50, velThresh 0.5
    const SPOT atAll = Track(100, float(0.05), 50, 0.5f);
    const double dlatAsFloat = float(0.05);
    s.DlatSet = dlatAsFloat;   // the comparison is made on the float field in double
    struct Case {
        const char* name;
        bool glidex::TrackFilters::*filter;
        bool kept;
    } cases[] = {
        {"short", &glidex::TrackFilters::shortTracks, true}, {"long", &glidex::TrackFilters::longTracks, true},
        {"low Dlat", &glidex::TrackFilters::lowDlat, true},  {"high Dlat", &glidex::TrackFilters::highDlat, true},
        {"weak", &glidex::TrackFilters::weakInt, true},      {"bright", &glidex::TrackFilters::brightInt, false},
        {"slow", &glidex::TrackFilters::lowVel, true},       {"fast", &glidex::TrackFilters::highVel, false},
    };
    for (const Case& c : cases) {
        glidex::TrackFilters f;
        f.*c.filter = true;
        EXPECT_EQ(glidex::FirstFailedTest(atAll, f, s) == 0, c.kept) << c.name;
    }
}

TEST(GlidexSelection, TestsRunInOrderAndGoodComesLast) {
    GlidexSettings s;
    s.startFrame = 1000;
    SPOT t = Track(10, 1.0f, 10, 5);   // fails every filter below
    t.good = false;
    glidex::TrackFilters f;
    EXPECT_EQ(glidex::FirstFailedTest(t, f, s), 15);
    f.nonStop = true;
    EXPECT_EQ(glidex::FirstFailedTest(t, f, s), 14);
    f.stopping = f.twoSteps = true;
    EXPECT_EQ(glidex::FirstFailedTest(t, f, s), 10);
    f.highVel = true;   // 5 > 0.5 passes
    f.lowVel = true;
    EXPECT_EQ(glidex::FirstFailedTest(t, f, s), 8);
    f.brightInt = true;
    EXPECT_EQ(glidex::FirstFailedTest(t, f, s), 7);
    f.longTracks = true;
    EXPECT_EQ(glidex::FirstFailedTest(t, f, s), 5);
    f.lowDlat = true;
    EXPECT_EQ(glidex::FirstFailedTest(t, f, s), 2);
    f.timeWindow = true;
    EXPECT_EQ(glidex::FirstFailedTest(t, f, s), 1);
}

TEST(GlidexSelection, SelectedValuesInTableOrderUpToTheCap) {
    SPOT t[4];
    const float dlat[] = {0.1f, 0.2f, 0.3f, 0.4f};
    const bool selected[] = {true, false, true, true};
    for (int i = 0; i < 4; ++i) {
        t[i].Dlat = dlat[i];
        t[i].selected = selected[i];
    }
    float out[3] = {9, 9, 9};
    EXPECT_EQ(glidex::SelectedValues(t, 4, &SPOT::Dlat, out, 3), 3);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{0.1f, 0.3f, 0.4f}));
    out[1] = 9;
    EXPECT_EQ(glidex::SelectedValues(t, 4, &SPOT::Dlat, out, 1), 1);   // the cap ends it
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(glidex::SelectedValues(t, 2, &SPOT::Dlat, out, 3), 1);   // only the first two tracks
}

TEST(GlidexSelection, TimeWindowKeepsTracksNearTheStartFrame) {
    GlidexSettings s;
    s.startFrame = 100;   // minNumDataPoints 10
    glidex::TrackFilters f;
    f.timeWindow = true;
    struct Case {
        int first, len;
        bool kept;
    } cases[] = {{50, 50, true}, {50, 49, false}, {110, 5, true}, {111, 5, false}, {2147483000, 10000, false}};
    for (const Case& c : cases) {
        SPOT t = Track(c.len, 0, 0, 0);
        t.first = c.first;
        EXPECT_EQ(glidex::FirstFailedTest(t, f, s) == 0, c.kept) << c.first << "+" << c.len;
    }
}

// A track whose velocity samples (velStep 1, dTime 1) have the given speeds along +X (or -X).
struct SpeedTrack {
    SPOT t;
    explicit SpeedTrack(const std::vector<float>& speeds, float direction = 1) {
        t.good = true;
        t.len = int(speeds.size()) + 1;
        t.AllocatePoints(t.len);
        for (std::size_t j = 0; j < speeds.size(); ++j) t.X[j + 1] = t.X[j] + direction * speeds[j];
    }
};

GlidexSettings SampleSettings() {
    GlidexSettings s;
    s.velStep = 1;
    s.dTime = 1;   // lowVelThresh 1, highVelThresh 2, minNumDataPoints 10
    return s;
}

std::vector<float> Runs(std::initializer_list<std::pair<int, float>> runs) {
    std::vector<float> v;
    for (auto [n, speed] : runs) v.insert(v.end(), std::size_t(n), speed);
    return v;
}

TEST(GlidexStops, SlowRunEndedByFastMovementIsAStop) {
    const GlidexSettings s = SampleSettings();
    SpeedTrack a(Runs({{12, 0.5f}, {10, 3}}));
    glidex::FindStops(a.t, s);
    EXPECT_EQ(a.t.stopTime[0], 12);
    EXPECT_EQ(a.t.firstPoint[0], 0);
    EXPECT_EQ(a.t.stopTime[1], 0);

    SpeedTrack noFast(Runs({{12, 0.5f}, {10, 1.5f}}));   // the run ends but the track never moves fast
    glidex::FindStops(noFast.t, s);
    EXPECT_EQ(noFast.t.stopTime[0], 0);
    EXPECT_EQ(noFast.t.firstPoint[0], 0);   // the other entries stay as found

    SpeedTrack trailing(Runs({{10, 3}, {12, 0.5f}}));   // a slow run open at the end is not recorded
    glidex::FindStops(trailing.t, s);
    EXPECT_EQ(trailing.t.stopTime[0], 0);
}

TEST(GlidexStops, AtMostFiveRunsAreRecorded) {
    std::vector<float> v = Runs({{10, 3}});
    for (int r = 0; r < 6; ++r) {
        const std::vector<float> run = Runs({{10 + r, 0.5f}, {1, 3}});
        v.insert(v.end(), run.begin(), run.end());
    }
    SpeedTrack t(v);
    t.t.stopTime[5] = 99;
    glidex::FindStops(t.t, SampleSettings());
    for (int k = 0; k < 5; ++k) EXPECT_EQ(t.t.stopTime[k], 10 + k) << k;
    EXPECT_EQ(t.t.firstPoint[0], 10);
    EXPECT_EQ(t.t.firstPoint[1], 21);
    EXPECT_EQ(t.t.stopTime[5], 0);
}

TEST(GlidexMovement, FastAndSlowRuns) {
    const GlidexSettings s = SampleSettings();
    SpeedTrack fast(Runs({{9, 0.5f}, {10, 3}, {5, 1.5f}}));
    glidex::FindFastMovement(fast.t, s);
    EXPECT_TRUE(fast.t.fastMoving);
    EXPECT_TRUE(fast.t.nonStop);   // 9 slow samples only

    SpeedTrack broken(Runs({{9, 3}, {1, 1.5f}, {9, 3}, {10, 0.5f}}));
    glidex::FindFastMovement(broken.t, s);
    EXPECT_FALSE(broken.t.fastMoving);
    EXPECT_FALSE(broken.t.nonStop);
}

TEST(GlidexMovement, AbsoluteXSpeedMakesBackwardMovementSlowOnlyForTheMovementFlags) {
    GlidexSettings s = SampleSettings();
    s.AbsoluteXspeed = true;
    SpeedTrack back(Runs({{12, 0.5f}, {12, 3}}), -1);
    glidex::FindFastMovement(back.t, s);
    EXPECT_FALSE(back.t.fastMoving);   // -3 is below lowVelThresh
    EXPECT_FALSE(back.t.nonStop);
    glidex::FindStops(back.t, s);   // stops use unsigned speeds
    EXPECT_EQ(back.t.stopTime[0], 12);
}

TEST(GlidexMovement, IndependentPairsTakesEveryVelStepSample) {
    GlidexSettings s = SampleSettings();
    s.velStep = 2;
    s.IndependentPairs = true;
    s.minNumDataPoints = 3;
    // 0.2 per frame, then 5 per frame.
    SpeedTrack t(Runs({{6, 0.2f}, {6, 5}}));
    glidex::FindStops(t.t, s);   // samples at j = 0, 2, 4 (slow), 6, 8, 10 (fast)
    EXPECT_EQ(t.t.stopTime[0], 3);
    EXPECT_EQ(t.t.firstPoint[0], 3);   // j that ended the run minus its length, as recorded
}

}   // namespace
