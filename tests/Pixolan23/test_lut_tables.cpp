// Look-up table builders, the LUT window's parameter steps and the frame statistics, on plain data.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "display/LutTables.h"

using namespace pxlut;

namespace {

// Larger than the 65536 levels of a 16-bit frame, so a builder writing past n - 1 would show up in
// the spare entries.
constexpr int kTable = 66000;   // entries of the main window's tables

using Builder = std::function<void(std::span<int>, int n, int d, int thresh)>;
// Each wrapper fixes the shape parameter (slope 1.0, gamma 2.0, sigmoid 0.02), so one case table
// can drive any type with levels n, offset d and threshold.
const Builder kLinear = [](std::span<int> t, int n, int d, int th) { BuildLinear(t, n, d, 1.0, th); };
const Builder kGamma2 = [](std::span<int> t, int n, int d, int th) { BuildGamma(t, n, d, 2.0, th); };
const Builder kSigmoid = [](std::span<int> t, int n, int d, int th) { BuildSigmoid(t, n, d, 0.02, th); };

TEST(LutTables, BuilderEntries) {
    struct Case {
        const char* what;
        Builder build;
        int n, d, index, expected;
    };
    // A positive offset moves the curve right: with linear 4096 levels, entry 99 is 0 and entry
    // 100 is 1 at offset 100, while offset -100 starts entry 0 at 101. For gamma 2, entry 128
    // gives 64, and an offset of 10 or -10 moves that point to 138 or 118.
    const Case cases[] = {
        {"linear start, 4096 levels", kLinear, 4096, 0, 0, 1},
        {"linear start, 4096 levels", kLinear, 4096, 0, 4094, 4095},
        {"linear start, 4096 levels", kLinear, 4096, 0, 4095, 4095},
        {"linear offset 100", kLinear, 4096, 100, 99, 0},
        {"linear offset 100", kLinear, 4096, 100, 100, 1},
        {"linear offset -100", kLinear, 4096, -100, 0, 101},
        {"gamma 2", kGamma2, 256, 0, 128, 64},
        {"gamma 2", kGamma2, 256, 0, 255, 255},
        {"gamma 2 moved right", kGamma2, 256, 10, 138, 64},
        {"gamma 2 moved left", kGamma2, 256, -10, 118, 64},
        {"gamma 2 moved left", kGamma2, 256, -10, 250, 255},
        {"sigmoid", kSigmoid, 256, 0, 1, 18},
        {"sigmoid", kSigmoid, 256, 0, 127, 126},
        {"sigmoid", kSigmoid, 256, 0, 255, 236},
    };
    for (const Case& c : cases) {
        // Filled with -1 so an entry the builder leaves unwritten stays visible; threshold 0 keeps
        // every entry in play.
        std::vector<int> t(kTable, -1);
        c.build(t, c.n, c.d, 0);
        EXPECT_EQ(t[c.index], c.expected) << c.what << ", entry " << c.index;
    }
}

TEST(LutTables, ThresholdZeroesEveryTypeBelowIt) {
    for (const Builder& build : {kLinear, kGamma2, kSigmoid}) {
        std::vector<int> t(kTable, -1);
        // Threshold 50 with 256 levels: entries 0 to 49 must be 0 and entry 50 must be above 0,
        // for all three types.
        build(t, 256, 0, 50);
        for (int i = 0; i < 50; ++i) ASSERT_EQ(t[i], 0) << i;
        EXPECT_GT(t[50], 0);
    }
}

// Offsets far beyond the table: only entries 0 .. n - 1 are written, with the saturated values.
TEST(LutTables, FarOffsetsStayInsideTheTable) {
    const int n = 65536;
    struct Case {
        Builder build;
        int d;
        int expected;   // every entry 1 .. n - 1
    };
    const Case cases[] = {{kLinear, 70000, 0},      {kLinear, -70000, n - 1}, {kGamma2, 70000, 0},
                          {kGamma2, -70000, n - 1}, {kSigmoid, 70000, 0},     {kSigmoid, -70000, n - 1}};
    for (const Case& c : cases) {
        // The span handed over ends at kTable, but the buffer runs 8000 further and is filled with
        // -7; every entry from n on must still read -7 afterwards.
        std::vector<int> buf(kTable + 8000, -7);
        c.build(std::span<int>(buf.data(), kTable), n, c.d, 0);
        // Offset 70000 pushes the whole curve right, so entries 1 to n - 1 read 0; offset -70000
        // pushes it left, so they saturate at n - 1. Entry 0 is left unchecked.
        for (int i = 1; i < n; ++i) ASSERT_EQ(buf[i], c.expected) << "offset " << c.d << ", entry " << i;
        for (std::size_t i = n; i < buf.size(); ++i) ASSERT_EQ(buf[i], -7) << "offset " << c.d << ", entry " << i;
    }
}

TEST(LutTables, NegativeGammaActsAsZero) {
    std::vector<int> t(kTable, -1);
    // Gamma -3 behaves like gamma 0, a flat table at 255 for 256 levels.
    BuildGamma(t, 256, 0, -3.0, 0);
    EXPECT_EQ(t[0], 255);
    EXPECT_EQ(t[100], 255);
}

TEST(LutTables, StepsAndWheel) {
    // The expected values match n / 1024 for a key and n / 64 for a click, with 1 as the least
    // step, even for 0 levels.
    EXPECT_EQ(KeyStep(256), 1);
    EXPECT_EQ(ClickStep(256), 4);
    EXPECT_EQ(KeyStep(65536), 64);
    EXPECT_EQ(ClickStep(65536), 1024);
    EXPECT_EQ(KeyStep(0), 1);
    EXPECT_EQ(ClickStep(0), 1);

    EXPECT_NEAR(WheelSlope(2.0, true), 2.4, 1e-12);
    EXPECT_NEAR(WheelSlope(1.0, true), 1.2, 1e-12);
    EXPECT_NEAR(WheelSlope(3.9, true), 4.7, 1e-12);    // past 2 and past 4
    EXPECT_NEAR(WheelSlope(9.9, true), 11.7, 1e-12);   // past 10 as well
    EXPECT_NEAR(WheelSlope(0.2, false), 0.2, 1e-12);   // not above 0.21: kept
    EXPECT_NEAR(WheelSlope(2.4, false), 2.0, 1e-12);
    EXPECT_NEAR(WheelSlope(1.0, false), 0.8, 1e-12);
}

TEST(LutTables, RoundValTruncates) {
    // RoundVal cuts toward zero rather than rounding: 78.1875 becomes 781 * 0.1, and -1.29 becomes
    // -1.2. NaN gives 0.
    EXPECT_DOUBLE_EQ(RoundVal(78.1875, 1), 78.10000000000001);   // 781 * 0.1
    EXPECT_NEAR(RoundVal(-1.29, 1), -1.2, 1e-12);
    EXPECT_NEAR(RoundVal(0.99, 1), 0.9, 1e-12);
    EXPECT_EQ(RoundVal(5.9, 0), 5.0);
    EXPECT_EQ(RoundVal(NAN, 1), 0.0);
}

TEST(LutTables, FrameStatistics) {
    const std::vector<WORD> frame{0, 0, 10, 10, 300};
    std::vector<int> hist(kTable, -1);
    // Pixels 0, 0, 10, 10, 300 give a mean of 320 / 5 = 64. With threshold 10, three pixels (10,
    // 10, 300) count, so a pixel equal to the threshold counts, and threshold 0 counts none.
    FrameStats s = FrameStatistics(frame.data(), 5, 256, 10, hist);
    EXPECT_EQ(hist[0], 2);
    EXPECT_EQ(hist[10], 2);
    EXPECT_EQ(hist[255], 0);
    EXPECT_EQ(hist[256], -1);   // 300 counts in the mean, not in the histogram
    EXPECT_EQ(s.hmax, 2);
    EXPECT_DOUBLE_EQ(s.mean, 64.0);
    // The deviations 64, 54 and 236 from the mean are divided by the pixel count 5.
    EXPECT_NEAR(s.sd, std::sqrt((2 * 64.0 * 64 + 2 * 54.0 * 54 + 236.0 * 236) / 5), 1e-9);
    EXPECT_EQ(s.pixAboveThresh, 3);
    EXPECT_EQ(FrameStatistics(frame.data(), 5, 256, 0, hist).pixAboveThresh, 0);

    // No pixels: nothing divided, the histogram cleared.
    s = FrameStatistics(frame.data(), 0, 256, 0, hist);
    EXPECT_EQ(s.mean, 0.0);
    EXPECT_EQ(s.hmax, 0);
    EXPECT_EQ(hist[0], 0);

    // A full-size bright frame keeps its exact mean.
    const std::vector<WORD> bright(5'000'000, 65535);
    s = FrameStatistics(bright.data(), 5'000'000, 65536, 0, hist);
    EXPECT_EQ(s.mean, 65535.0);
    EXPECT_EQ(s.sd, 0.0);
}

}   // namespace
