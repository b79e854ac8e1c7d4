// TPxgraph numeric helpers: tick distances, display rounding, tick labels and tick stepping.
#include "PxgraphClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PxgraphRoundTickDist, OneTwoFiveTimesPowerOfTenSlightlyAbove) {
    struct Case {
        double val, div, expect;
    };
    const Case cases[] = {
        {10, 5, 2},                        // a = 2
        {7, 5, 1},                         // a = 1.4
        {100, 3, 50},                      // a = 33.3 is at least 3 * 10
        {2, 10, 0.2},     {1, 1, 0.5},     // a = 10 * step: the largest multiple, 5 * step
        {0.05, 5, 0.005}, {3e6, 7, 5e5},   // a = 428571
        {22, 10, 2},                       // a = 2.2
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
    // Ticks are stepped from 0 by addition: a typed decimal distance ends just below the decimal value,
    // a RoundTickDist distance just above it; the labels show the decimal value either way.
    double typed = 0, rounded = 0;
    const double d = TPxgraph::RoundTickDist(2, 10);
    for (int k = 0; k < 9; ++k) {
        typed += 0.2;
        rounded += d;
    }
    EXPECT_LT(typed, 1.8);
    EXPECT_GT(rounded, 1.8);
    EXPECT_EQ(TPxgraph::FvalToStr(typed, 0.2), "1.8");
    EXPECT_EQ(TPxgraph::FvalToStr(rounded, d), "1.8");
}

TEST(PxgraphRounding, HalvesAreCutTowardsZero) {
    struct Case {
        double val;
        int digits;
        double expect;
    };
    const Case cases[] = {
        {2.5, 0, 2},          {-2.5, 0, -2},          {1.5, 0, 1},
        {-0.5, 0, 0},         {2.51, 0, 3},           {-2.51, 0, -3},
        {2.49, 0, 2},         {-2.49, 0, -2},         {0.00004, 4, 0},
        {0.00006, 4, 0.0001}, {-0.00006, 4, -0.0001}, {1.23456, 2, 1.23},
        {1.23756, 2, 1.24},   {-1.23756, 2, -1.24},   {1234.5678, -2, 1200},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TPxgraph::Rounding(c.val, c.digits), c.expect, 1e-12) << c.val << " digits " << c.digits;
}

TEST(PxgraphRounding, NonFiniteAndHugeValuesPassUnchanged) {
    EXPECT_TRUE(std::isnan(TPxgraph::Rounding(std::nan(""), 2)));
    EXPECT_EQ(TPxgraph::Rounding(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
    EXPECT_EQ(TPxgraph::Rounding(1e300, 4), 1e300);
}

TEST(PxgraphFvalToStr, DecimalsOfTheStep) {
    struct Case {
        double step;
        int decimals;
    };
    const Case cases[] = {
        {TPxgraph::RoundTickDist(2, 10), 1},
        {0.2, 1},
        {7.2, 1},
        {0.25, 2},
        {5, 0},
        {50, -1},
        {TPxgraph::RoundTickDist(6e18, 5), -18},
        {5e-17, 17},
        {1e-5, 5},
        {1.0 / 3, 3},   // 3 digits
        {-0.5, 1},
        {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TPxgraph::StepDecimals(c.step), c.decimals) << c.step;
    EXPECT_EQ(TPxgraph::StepDecimals(std::nan("")), 0);
}

// A label shows its value to the digits of the tick step: rounded, not cut, without the noise of
// stepping by addition; whole steps give whole numbers.
TEST(PxgraphFvalToStr, ValueToTheDigitsOfItsStep) {
    struct Case {
        double v, step;
        const char* plain;
        const char* exponent;
    };
    const double big = TPxgraph::RoundTickDist(6e18, 5);   // 1e18 and a few units in the last place
    const Case cases[] = {
        {0.6000000000000001, 0.2, "0.6", "6E-1"},
        {1.25, 0.25, "1.25", "1.25E0"},
        {149.99999999999997, 1, "150", "1.5E2"},
        {150.001, 0.001, "150.001", "1.50001E2"},
        {-0.05, 0.01, "-0.05", "-5E-2"},
        {21.599999999999998, 7.2, "21.6", "2.16E1"},
        {3e-5, 1e-5, "0.00003", "3E-5"},
        {1e-17, 0.2, "0", "0"},   // a zero reached by stepping
        {-1e-17, 0.2, "0", "0"},
        {2 * big, big, "2000000000000000000", "2E18"},
        {6e12, 1e12, "6000000000000", "6E12"},
        {2.5e12, 5e11, "2500000000000", "2.5E12"},
        {-3e18, 1e18, "-3000000000000000000", "-3E18"},
        {1e20, 1e19, "1E20", "1E20"},   // beyond 64-bit whole numbers
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TPxgraph::FvalToStr(c.v, c.step), c.plain) << c.v << " by " << c.step;
        EXPECT_EQ(TPxgraph::FvalToStr(c.v, c.step, true), c.exponent) << c.v << " by " << c.step;
    }
    EXPECT_EQ(TPxgraph::FvalToStr(std::nan(""), 1), "NAN");
    EXPECT_EQ(TPxgraph::FvalToStr(-std::numeric_limits<double>::infinity(), 1), "-INF");
}

TEST(PxgraphTicks, StepFromZero) {
    struct Case {
        double first, last, tick, firstTick, lastTick;
    };
    const Case cases[] = {
        {-0.5, 0.5, 0.2, -0.4, 0.6},   // downwards to the first multiple above -0.5, upwards to >= 0.5
        {1, 5, 1, 2, 5},               // a multiple exactly at a positive start is skipped
        {0, 10, 1, 0, 10},
        {-0.5, -0.1, 0.2, -0.4, -0.2},   // negative end: the first multiple at or below it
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

}   // namespace
