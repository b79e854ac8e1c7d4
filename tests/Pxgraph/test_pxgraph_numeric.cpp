// TPxgraph numeric helpers: tick distances, display rounding, tick labels and tick stepping.
#include "PxgraphClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PxgraphRoundTickDist, OneTwoFiveTimesPowerOfTenSlightlyAbove) {
    struct Case { double val, div, expect; };
    const Case cases[] = {
        {10, 5, 2},      // a = 2
        {7, 5, 1},       // a = 1.4
        {100, 3, 50},    // a = 33.3 is at least 3 * 10
        {2, 10, 0.2},
        {1, 1, 0.5},     // a = 10 * step: the largest multiple, 5 * step
        {0.05, 5, 0.005},
        {3e6, 7, 5e5},   // a = 428571
        {22, 10, 2},     // a = 2.2
    };
    for (const Case& c : cases) {
        const double r = TPxgraph::RoundTickDist(c.val, c.div);
        EXPECT_NEAR(r, c.expect, c.expect * 1e-14) << c.val << " / " << c.div;
        EXPECT_GE(r, c.expect) << "repeated multiplication leaves the distance at or above the decimal value";
    }
}

TEST(PxgraphRoundTickDist, ZeroDivisionAndNonPositiveRanges) {
    EXPECT_EQ(TPxgraph::RoundTickDist(10, 0), 1.0);
    EXPECT_EQ(TPxgraph::RoundTickDist(0, 0), 1.0);
    EXPECT_NEAR(TPxgraph::RoundTickDist(-10, 5), 5e-17, 1e-30);
    EXPECT_NEAR(TPxgraph::RoundTickDist(0, 5), 5e-17, 1e-30);
}

TEST(PxgraphRoundTickDist, TickLabelsAfterRepeatedAddition) {
    // Ticks are stepped from 0 by addition and labelled with cut decimals: an exact decimal distance
    // can end just below the decimal value, a RoundTickDist distance stays above it.
    double typed = 0, rounded = 0;
    const double d = TPxgraph::RoundTickDist(2, 10);
    for (int k = 0; k < 9; ++k) {
        typed += 0.2;
        rounded += d;
    }
    EXPECT_EQ(TPxgraph::FvalToStr(typed), "1.79");
    EXPECT_EQ(TPxgraph::FvalToStr(rounded), "1.8");
}

TEST(PxgraphRounding, HalvesAreCutTowardsZero) {
    struct Case { double val; int digits; double expect; };
    const Case cases[] = {
        {2.5, 0, 2},   {-2.5, 0, -2}, {1.5, 0, 1},    {-0.5, 0, 0},
        {2.51, 0, 3},  {-2.51, 0, -3}, {2.49, 0, 2},  {-2.49, 0, -2},
        {0.00004, 4, 0}, {0.00006, 4, 0.0001}, {-0.00006, 4, -0.0001},
        {1.23456, 2, 1.23}, {1.23756, 2, 1.24}, {-1.23756, 2, -1.24},
        {1234.5678, -2, 1200},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TPxgraph::Rounding(c.val, c.digits), c.expect, 1e-12) << c.val << " digits " << c.digits;
}

TEST(PxgraphRounding, NonFiniteAndHugeValuesPassUnchanged) {
    EXPECT_TRUE(std::isnan(TPxgraph::Rounding(std::nan(""), 2)));
    EXPECT_EQ(TPxgraph::Rounding(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
    EXPECT_EQ(TPxgraph::Rounding(1e300, 4), 1e300);
}

TEST(PxgraphFvalToStr, DecimalsAreCutByMagnitude) {
    struct Case { double v; const char* s; };
    const Case cases[] = {
        {0.123456, "0.123"}, {-0.05, "-0.05"}, {0.00567, "0.0056"}, {0, "0"},
        {5.678, "5.67"},     {12.34, "12.3"},  {-12.39, "-12.3"},   {99.99, "99.9"},
        {150.9, "150"},      {-150.9, "-150"}, {123456789.7, "123456789"},
    };
    for (const Case& c : cases) EXPECT_EQ(TPxgraph::FvalToStr(c.v), c.s) << c.v;
    // Values beyond 64-bit integers and non-finite values still give a text.
    EXPECT_EQ(TPxgraph::FvalToStr(1e20), "1E20");
    EXPECT_FALSE(TPxgraph::FvalToStr(std::nan("")).empty());
}

TEST(PxgraphTicks, StepFromZero) {
    struct Case { double first, last, tick, firstTick, lastTick; };
    const Case cases[] = {
        {-0.5, 0.5, 0.2, -0.4, 0.6},   // downwards to the first multiple above -0.5, upwards to >= 0.5
        {1, 5, 1, 2, 5},               // a multiple exactly at a positive start is skipped
        {0, 10, 1, 0, 10},
        {-0.5, -0.1, 0.2, -0.4, -0.2}, // negative end: the first multiple at or below it
        {-10, -5, 1, -9, -5},
        {2.5, 7.5, 2, 4, 8},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(TPxgraph::FirstTickPos(c.first, c.tick), c.firstTick, 1e-12) << c.first;
        EXPECT_NEAR(TPxgraph::LastTickPos(c.last, c.tick), c.lastTick, 1e-12) << c.last;
    }
}

TEST(PxgraphTicks, FarAndDegenerateAxesEnd) {
    EXPECT_NEAR(TPxgraph::FirstTickPos(1e9, 1), 1e9 + 1, 1e-6);
    EXPECT_NEAR(TPxgraph::LastTickPos(1e9 + 10, 1), 1e9 + 10, 1e-6);
    EXPECT_NEAR(TPxgraph::FirstTickPos(-1e9, 1), -1e9 + 1, 1e-6);
    EXPECT_NEAR(TPxgraph::LastTickPos(-1e9 - 0.5, 1), -1e9 - 1, 1e-6);
    // A tick below the resolution of the value: the stepping is bounded.
    const double p = TPxgraph::FirstTickPos(1e20, 1);
    EXPECT_TRUE(std::isfinite(p));
    EXPECT_NEAR(p, 1e20, 1e6);
    // Bad tick distances give 0 at once.
    EXPECT_EQ(TPxgraph::FirstTickPos(5, 0), 0);
    EXPECT_EQ(TPxgraph::FirstTickPos(5, -1), 0);
    EXPECT_EQ(TPxgraph::LastTickPos(5, std::nan("")), 0);
}

}  // namespace
