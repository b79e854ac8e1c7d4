// Filters, the step finder and the kinetic fits of the measurements window on plain rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fitting/CurveFits.h"
#include "measures/CurveFilters.h"
#include "profiles/ProfileEdges.h"

namespace {

// Evenly spaced times from 0, e.g. Times(3, 0.1) gives {0, 0.1, 0.2}.
std::vector<float> Times(int n, float dt) {
    std::vector<float> t(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) t[std::size_t(i)] = dt * i;
    return t;
}

// Deterministic noise in [-a, a].
struct Noise {
    // A fixed starting state, so each new Noise gives the same sequence and every test run sees
    // the same data.
    unsigned s = 12345;
    float operator()(float a) {
        // Linear congruential step on unsigned, which wraps modulo 2^32.
        s = s * 1103515245u + 12345u;
        // Bits 8 to 23 give 0..65535. Dividing by 32767.5 and subtracting 1 maps them onto [-1,
        // 1], so 0 gives -a and 65535 gives a.
        return a * (float((s >> 8) & 0xFFFF) / 32767.5f - 1.0f);
    }
};

TEST(CurveFilters, MedianSmoothingAndSpread) {
    std::vector<float> row{1, 9, 1, 9, 1}, scratch(5);
    // Window width 3 over 5 values, with a scratch buffer of the same length. The expected row is
    // the median filter's recorded result for this pattern.
    pxcurve::MedianRow(row.data(), scratch.data(), 3, 5);
    EXPECT_EQ(row, (std::vector<float>{1, 1, 9, 9, 1}));

    std::vector<float> spike{100, 130, 100}, small{100, 110, 100};
    // 130 lies 30 above its neighbours' mean of 100, more than 10, so it is replaced by that mean.
    // 110 lies exactly 10 above and is kept, so a deviation equal to the threshold stays.
    pxcurve::SmoothSpikes(spike.data(), 3, 10);
    pxcurve::SmoothSpikes(small.data(), 3, 10);
    EXPECT_EQ(spike, (std::vector<float>{100, 100, 100}));
    EXPECT_EQ(small, (std::vector<float>{100, 110, 100}));
    // The neighbours' mean comes from the unfiltered row: the second spike sees the first one.
    std::vector<float> two{100, 130, 160, 100};
    // 130 equals its neighbours' mean (100 + 160) / 2, so it is kept. 160 is compared with (130 +
    // 100) / 2 = 115 and replaced by 115.
    pxcurve::SmoothSpikes(two.data(), 4, 10);
    EXPECT_EQ(two, (std::vector<float>{100, 130, 115, 100}));

    std::vector<float> flat(40, 7.5f), spread(40, -1);
    // A constant row has no spread, so every output is 0, overwriting the -1 fill.
    pxcurve::LocalSpread(flat.data(), spread.data(), 40);
    for (float v : spread) EXPECT_EQ(v, 0);
    // Measured from the centre value: one outlier of 10 in the ten points gives sqrt(100 / 10).
    std::vector<float> one(40, 0.0f);
    one[22] = 10;
    // At 20 the centre is 0 and only the 10 differs: 100 / 10 = 10. At 22 the centre is 10 and
    // nine zeros each differ by 10: 900 / 10 = 90.
    pxcurve::LocalSpread(one.data(), spread.data(), 40);
    EXPECT_FLOAT_EQ(spread[20], std::sqrt(10.0f));
    EXPECT_FLOAT_EQ(spread[22], std::sqrt(90.0f));
}

TEST(CurveFilters, NoiseFreeStepIsNotFound) {
    const int n = 100;
    std::vector<float> row(n), d(n), s(n, -1), m(n, -1);
    // A clean drop from 300 to 100 between points 49 and 50, with no noise at all.
    for (int i = 0; i < n; ++i) row[std::size_t(i)] = i < 50 ? 300 : 100;
    const pxcurve::StepFit f = pxcurve::FindSteps(row.data(), d.data(), s.data(), m.data(), n);
    EXPECT_EQ(f.steps, 0);
    // With no step found, the ratio is expected to be the value -100.
    EXPECT_EQ(f.ratio, -100);
    EXPECT_EQ(d[49], d[50]);   // two equal peak values
    // The staircase row is cleared to 0 everywhere when no step is found, replacing the -1 fill.
    for (int i = 0; i < n; ++i) EXPECT_EQ(s[std::size_t(i)], 0) << i;
    // The step marks are only asserted from 10 to n - 12; the ends are not checked.
    for (int i = 10; i <= n - 12; ++i) EXPECT_EQ(m[std::size_t(i)], 0) << i;
}

TEST(CurveFilters, NoisyStaircaseOfThreeDrops) {
    // Three drops of 100 each, covered by noise within ±3.
    const int n = 240, drops[] = {60, 120, 180};
    const float levels[] = {400, 300, 200, 100};
    std::vector<float> row(n), d(n), s(n), m(n);
    Noise noise;
    for (int i = 0; i < n; ++i) {
        int p = 0;
        while (p < 3 && i >= drops[p]) ++p;
        row[std::size_t(i)] = levels[p] + noise(3);
    }
    const pxcurve::StepFit f = pxcurve::FindSteps(row.data(), d.data(), s.data(), m.data(), n);
    ASSERT_EQ(f.steps, 3);
    std::vector<int> at;
    for (int i = 0; i < n; ++i)
        if (m[std::size_t(i)] != 0) at.push_back(i);
    ASSERT_EQ(at.size(), 3u);
    for (int p = 0; p < 3; ++p) EXPECT_NEAR(at[std::size_t(p)], drops[p], 1);

    // By hand: levels before each step and after the last, the staircase, the residual and the ratio.
    auto mean = [&](int a) {
        double v = 0;
        for (int i = a; i < a + 10; ++i) v += row[std::size_t(i)];
        return v / 10;
    };
    // The first three levels come from the ten points just before each step; the last from the ten
    // points starting at the last step.
    const double L[] = {mean(at[0] - 10), mean(at[1] - 10), mean(at[2] - 10), mean(at[2])};
    EXPECT_NEAR(L[0], 400, 3);
    EXPECT_NEAR(L[3], 100, 15);   // counted from the step point itself
    double S = 0;
    for (int i = 0; i < n; ++i) {
        const double want = i < at[0] ? L[0] : i < at[1] ? L[1] : i < at[2] ? L[2] : L[3];
        EXPECT_FLOAT_EQ(s[std::size_t(i)], float(want)) << i;
        // The residual only covers the span from 10 points before the first step to 9 points after
        // the last.
        if (i >= at[0] - 10 && i <= at[2] + 9) S += (row[std::size_t(i)] - want) * (row[std::size_t(i)] - want);
    }
    // Number of points in that span: (at[2] + 9) − (at[0] − 10) + 1. For steps at 60 and 180 that
    // is 140.
    S /= at[2] - at[0] + 20;
    // The ratio is the mean step height (total drop over three steps) divided by the root mean
    // square residual over that span.
    EXPECT_NEAR(f.ratio, ((L[0] - L[3]) / 3) / std::sqrt(S), 1e-3 * std::fabs(f.ratio));
    EXPECT_GT(f.ratio, 5);
}

TEST(CurveFilters, MoreThanTwoHundredStepsKeepsTheFirst200) {
    // Blocks of 25 points for 250 steps plus two blocks of margin: n = 6300.
    const int gap = 25, count = 250, n = gap * (count + 2);
    std::vector<float> row(n), d(n), s(n), m(n);
    // Integer division makes each 25-point block 100 lower than the one before.
    for (int i = 0; i < n; ++i) row[std::size_t(i)] = 100000.0f - 100.0f * (i / gap);
    for (int p = 1; p <= count; ++p) row[std::size_t(p * gap - 1)] -= 5;   // the peak falls one point early
    const pxcurve::StepFit f = pxcurve::FindSteps(row.data(), d.data(), s.data(), m.data(), n);
    // 250 drops qualify, but the count is capped at 200.
    EXPECT_EQ(f.steps, 200);
    int marked = 0, last = 0;
    for (int i = 0; i < n; ++i)
        if (m[std::size_t(i)] != 0) ++marked, last = i;
    EXPECT_EQ(marked, 200);
    // The 200th step is marked at its early point, 200 · 25 − 1 = 4999.
    EXPECT_EQ(last, 200 * gap - 1);
    // Later peaks qualify but are not used: the staircase keeps the level after the 200th step.
    EXPECT_GT(d[std::size_t(201 * gap - 1)], d[std::size_t(201 * gap - 2)]);
    // The level after the 200th step carries on to the end of the row.
    EXPECT_EQ(s[std::size_t(n - 1)], s[std::size_t(200 * gap + 5)]);
}

// ---- rise and drop ----

std::vector<double> WindowSlopes(const std::vector<float>& t, const std::vector<float>& y, int fitLen) {
    // Slopes of least-squares lines over each window of fitLen points. Every window is regressed
    // against the same first fitLen times, which gives the same slope as its own times when they
    // are evenly spaced. The condition i + fitLen < size stops one window short of the last start:
    // size 61 with fitLen 60 gives one window, size 60 gives none.
    std::vector<double> out;
    for (int i = 0; i + fitLen < int(y.size()); ++i) {
        double a, b;
        pxprof::LinearRegression(t.data(), y.data() + i, fitLen, &a, &b);
        out.push_back(b);
    }
    return out;
}

TEST(RiseDrop, FlatTraceWithOneRise) {
    const int n = 300, fitLen = 10;
    const auto t = Times(n, 0.1f);
    std::vector<float> y(n), row3(n);
    // Flat at 100, then 5 per point for 20 points, then flat at 200. With 0.1 s per point the rise
    // is 5 / 0.1 = 50 per second.
    for (int i = 0; i < n; ++i) y[std::size_t(i)] = i < 100 ? 100.0f : i < 120 ? 100.0f + 5 * (i - 100) : 200.0f;
    const pxfit::RiseDrop r = pxfit::FitRiseAndDrop(t.data(), y.data(), n, fitLen, 0.1001, row3.data());
    EXPECT_NEAR(r.riseRate, 50, 1e-3);
    EXPECT_GE(r.riseStart, 100);
    EXPECT_LE(r.riseStart, 110);
    const auto slopes = WindowSlopes(t, y, fitLen);
    // Exact equality: the drop rate must be the very minimum of the same window slopes.
    EXPECT_EQ(r.dropRate, *std::min_element(slopes.begin(), slopes.end()));
}

TEST(RiseDrop, WindowCountAndNoWindow) {
    const auto t = Times(61, 0.1f);
    std::vector<float> y(61), row3(61, 5);
    for (int i = 0; i < 61; ++i) y[std::size_t(i)] = float(i * i % 17);
    // 61 points with windows of 60 give exactly one window at 0, so rise and drop share its slope
    // and start.
    const pxfit::RiseDrop one = pxfit::FitRiseAndDrop(t.data(), y.data(), 61, 60, 0.1001, row3.data());
    double a, b;
    pxprof::LinearRegression(t.data(), y.data(), 60, &a, &b);
    EXPECT_EQ(one.riseRate, b);
    EXPECT_EQ(one.dropRate, b);
    EXPECT_EQ(one.riseStart, 0);
    EXPECT_EQ(one.dropStart, 0);

    // 60 points give no window: every result is 0, and the curve row is cleared, replacing the
    // fill of 5.
    const pxfit::RiseDrop none = pxfit::FitRiseAndDrop(t.data(), y.data(), 60, 60, 0.1001, row3.data());
    EXPECT_EQ(none.riseRate, 0);
    EXPECT_EQ(none.dropRate, 0);
    EXPECT_EQ(none.riseTime0, 0);
    EXPECT_EQ(none.dropTime0, 0);
    EXPECT_EQ(none.firstIndex, 0);
    EXPECT_EQ(none.lastIndex, 0);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(row3[std::size_t(i)], 0);
    // All times equal: no line has a finite slope.
    const std::vector<float> same(61, 2.0f);
    // Equal times make the regression's denominator zero, so no slope is kept and the results stay
    // 0.
    const pxfit::RiseDrop flat = pxfit::FitRiseAndDrop(same.data(), y.data(), 61, 10, 0.1001, row3.data());
    EXPECT_EQ(flat.riseRate, 0);
    EXPECT_EQ(flat.riseTime0, 0);
    EXPECT_EQ(flat.lastIndex, 0);
}

TEST(RiseDrop, CrossingIndicesStayBounded) {
    const int n = 2000;
    const auto t = Times(n, 0.1f);
    std::vector<float> y(n), row3(n);
    Noise noise;
    // A nearly flat trace (noise ±0.001) makes the fitted lines almost level. Their crossing
    // points could lie far out, but they must stay between 0 and n + kCrossingReach.
    for (int i = 0; i < n; ++i) y[std::size_t(i)] = 1000.0f + noise(0.001f);
    const pxfit::RiseDrop r = pxfit::FitRiseAndDrop(t.data(), y.data(), n, 50, 0.1001, row3.data());
    for (int idx : {r.firstIndex, r.lastIndex}) {
        EXPECT_GE(idx, 0);
        EXPECT_LE(idx, n + pxfit::kCrossingReach);
    }
}

TEST(RiseDrop, DropCrossingPastTheRecordKeepsItsIndexAndLine) {
    const int n = 500, fitLen = 20;
    const auto t = Times(n, 0.125f);
    std::vector<float> y(n), row3(n);
    // Rising 1 per point to 1400 at i = 100, then falling 2 per point. With 0.125 s per point the
    // rates are 8 and -16.
    for (int i = 0; i < n; ++i) y[std::size_t(i)] = i <= 100 ? 1300.0f + i : 1400.0f - 2.0f * (i - 100);
    const pxfit::RiseDrop r = pxfit::FitRiseAndDrop(t.data(), y.data(), n, fitLen, 0.125, row3.data());
    EXPECT_EQ(r.dropStart, 100);
    EXPECT_EQ(r.dropRate, -16);
    EXPECT_EQ(r.lastIndex, 800);   // 300 points after the record
    EXPECT_EQ(r.firstIndex, 0);
    EXPECT_EQ(r.riseRate, 8);
    for (int i = 0; i < 400; ++i) EXPECT_FLOAT_EQ(row3[std::size_t(i)], 1300.0f + i) << i;
    for (int i = 400; i < n; ++i) EXPECT_FLOAT_EQ(row3[std::size_t(i)], y[std::size_t(i)]) << i;
}

TEST(RiseDrop, FastSearchMatchesThePlainOne) {
    const int n = 1500;
    auto t = Times(n, 0.05f);
    std::vector<float> y(n), r3a(n), r3b(n);
    Noise noise;
    for (int i = 0; i < n; ++i) y[std::size_t(i)] = 500 + 200 * std::sin(i * 0.01f) + noise(20);
    // The window lengths range from 3 to 200, so both short and long windows are compared.
    for (int fitLen : {3, 17, 60, 200}) {
        const auto a = pxfit::FitRiseAndDrop(t.data(), y.data(), n, fitLen, 0.0501, r3a.data());
        const auto b = pxfit::FitRiseAndDropPlain(t.data(), y.data(), n, fitLen, 0.0501, r3b.data());
        EXPECT_EQ(a.riseRate, b.riseRate);
        EXPECT_EQ(a.dropRate, b.dropRate);
        EXPECT_EQ(a.riseTime0, b.riseTime0);
        EXPECT_EQ(a.dropTime0, b.dropTime0);
        EXPECT_EQ(a.firstIndex, b.firstIndex);
        EXPECT_EQ(a.lastIndex, b.lastIndex);
        // memcmp compares bits, so the two searches must give identical floats, not merely close
        // ones.
        EXPECT_EQ(0, std::memcmp(r3a.data(), r3b.data(), sizeof(float) * n)) << fitLen;
    }
}

// ---- commanded fits ----

TEST(CurveFits, FrapOnAnExactModel) {
    const int n = 2000;
    const auto t = Times(n, 0.1f);
    // Grid index 57 of the time constants and index 15 of the constants map to 12.4 and 0.4.
    const float tau = pxfit::FrapGridValue(true, 57), c = pxfit::FrapGridValue(false, 15);
    ASSERT_NEAR(tau, 12.4f, 1e-4);
    ASSERT_NEAR(c, 0.4f, 1e-5);
    std::vector<float> y(n), row2(n, -1);
    for (int i = 0; i < n; ++i)
        y[std::size_t(i)] = i < 100 ? 1000.0f : 5.0f * CalcFunction(t[std::size_t(i)] - t[100], tau, c);
    const pxfit::FrapFit f = pxfit::FitFrap(t.data(), y.data(), row2.data(), n);
    ASSERT_TRUE(f.found);
    // FitFrap rewrites y in place as a percentage of its minimum, so point 100 is that minimum and
    // the last point is 1.6 times it.
    EXPECT_EQ(f.iMin, 100);
    EXPECT_GT(f.iMax, 1900);
    EXPECT_FLOAT_EQ(y[100], 100);
    EXPECT_NEAR(y[std::size_t(n - 1)], 160, 1e-3);
    EXPECT_EQ(f.tau, tau);
    EXPECT_EQ(f.c, c);
    // The shown values are exact decimal doubles (12.4, 0.4), not the float grid values widened.
    EXPECT_EQ(f.tauShown, 12.4);
    EXPECT_EQ(f.cShown, 0.4);
    // Before the minimum and from iMax on, the fitted row holds the constant 100. Between them it
    // holds the unscaled model.
    EXPECT_EQ(row2[99], 100);
    EXPECT_EQ(row2[std::size_t(f.iMax)], 100);
    EXPECT_EQ(row2[std::size_t(n - 1)], 100);
    EXPECT_FLOAT_EQ(row2[500], CalcFunction(t[500] - t[100], tau, c));
}

TEST(CurveFits, FrapWithoutWinnerWritesTheConstantPart) {
    // A tiny minimum lifts the normalised row beyond every start cost.
    const int n = 50;
    const auto t = Times(n, 0.1f);
    std::vector<float> y(n), row2(n, -1);
    for (int i = 0; i < n; ++i) y[std::size_t(i)] = 1e6f + float(i);
    // Dividing by a minimum of 1e-6 makes the other values near 1e14 percent, beyond every start
    // cost, so no grid point wins.
    y[10] = 1e-6f;
    const pxfit::FrapFit f = pxfit::FitFrap(t.data(), y.data(), row2.data(), n);
    EXPECT_FALSE(f.found);
    EXPECT_EQ(f.tauShown, 0);
    EXPECT_EQ(f.cShown, 0);
    for (float v : row2) EXPECT_EQ(v, 100);
    // A minimum of 0 is taken as 0.001.
    std::vector<float> z(n, 5.0f);
    z[3] = 0;
    pxfit::FitFrap(t.data(), z.data(), row2.data(), n);
    // The minimum 0 is replaced by 0.001, so 5 becomes 5 / 0.001 · 100 = 500000.
    EXPECT_FLOAT_EQ(z[0], 5.0f / 0.001f * 100);
}

// Steps of 0.005 up to 0.1, then 0.01 up to 1, then 0.06, all accumulated in float. The values
// therefore match a float grid walked the same way bit for bit, and the tests can compare with
// exact equality.
std::vector<float> BleachKGrid() {
    std::vector<float> k;
    for (float v = 0; v < 5; v += 0.005f) {
        if (v > 0.1) v += 0.005f;
        if (v > 1) v += 0.05f;
        k.push_back(v);
    }
    return k;
}

TEST(CurveFits, BleachingOnAnExactModel) {
    const int n = 400;
    const auto t = Times(n, 0.25f);
    const auto ks = BleachKGrid();
    // About 21 values below 0.1, 90 up to 1 and 67 beyond give roughly 177.
    EXPECT_NEAR(ks.size(), 177u, 1u);
    const double A = 1000;
    float B = 0;
    // 300 built by thirty float additions, so it equals a grid value reached the same way.
    for (int j = 0; j < 30; ++j) B += 1000.0f / 100.0f;
    const float k = ks[40];
    std::vector<float> y(n), row2(n);
    // The model is computed in double and stored as float.
    for (int i = 0; i < n; ++i) y[std::size_t(i)] = float((A - B) * std::exp(double(-k * t[std::size_t(i)])) + B);
    const pxfit::BleachFit f = pxfit::FitBleaching(t.data(), y.data(), n, false, row2.data());
    ASSERT_TRUE(f.found);
    EXPECT_EQ(f.A, A);
    EXPECT_EQ(f.B, B);
    EXPECT_EQ(f.k, k);
    // The shown rate truncates k · 1000.001 to three decimals; the small excess keeps a float just
    // below a decimal from losing a digit.
    EXPECT_EQ(f.kShown, std::trunc(double(k) * 1000.001) / 1000);
    for (int i = 0; i < n; i += 37) EXPECT_FLOAT_EQ(row2[std::size_t(i)], y[std::size_t(i)]);

    // Build L: k in fixed steps of 0.01 and the factor 1000.01.
    float kL = 0;
    // Seven float steps of 0.01 lie slightly off 0.07. The factor 1000.01 still truncates to 0.07.
    for (int j = 0; j < 7; ++j) kL += 0.01f;
    for (int i = 0; i < n; ++i) y[std::size_t(i)] = float((A - B) * std::exp(double(-kL * t[std::size_t(i)])) + B);
    const pxfit::BleachFit fL = pxfit::FitBleaching(t.data(), y.data(), n, true, row2.data());
    EXPECT_EQ(fL.k, kL);
    EXPECT_EQ(fL.kShown, std::trunc(double(kL) * 1000.01) / 1000);
    EXPECT_EQ(fL.kShown, 0.07);

    // A first value of 0 or below gives no fit; the shown rate and the whole fitted row are 0.
    for (float first : {0.0f, -50.0f}) {
        y[0] = first;
        const pxfit::BleachFit z = pxfit::FitBleaching(t.data(), y.data(), n, false, row2.data());
        EXPECT_FALSE(z.found);
        EXPECT_EQ(z.kShown, 0);
        for (float v : row2) EXPECT_EQ(v, 0);
    }
}

TEST(CurveFits, SpotsCurveOnAnExactModel) {
    const int n = 300;
    std::vector<float> t(n), y(n), row2(n);
    // The first five times are 0; then 0.2 s per point from point 5.
    for (int i = 0; i < n; ++i) t[std::size_t(i)] = i <= 4 ? 0.0f : 0.2f * (i - 4);
    const float m0 = 1000;
    float Max = 0.5f * m0, Off = 0, k = 0;
    // 500 plus ten steps of 50 gives 1000, seven steps of 10 give 70, and thirty steps of 0.005
    // give 0.15. All are float sums so they equal the grid values.
    for (int j = 0; j < 10; ++j) Max += 0.05f * m0;
    for (int j = 0; j < 7; ++j) Off += 0.01f * m0;
    for (int j = 0; j < 30; ++j) k += 0.005f;
    for (int i = 0; i < n; ++i)
        y[std::size_t(i)] = float(double(Max - Off) * std::exp(double(-k * t[std::size_t(i)])) + Off);
    // Points 2 to 4 carry m0, the value the grid is scaled from.
    y[2] = y[3] = y[4] = m0;
    const pxfit::SpotsFit f = pxfit::FitSpotsCurve(t.data(), y.data(), n, row2.data());
    ASSERT_TRUE(f.found);
    EXPECT_EQ(f.Max, Max);
    EXPECT_EQ(f.Off, Off);
    EXPECT_EQ(f.k, k);
    EXPECT_EQ(f.kShown, std::trunc(double(k) * 1000.01) / 1000);
    // The shown maximum and offset are truncated to two decimals.
    EXPECT_EQ(f.maxShown, std::trunc(double(Max) * 100) * 0.01);
    EXPECT_EQ(f.offShown, std::trunc(double(Off) * 100) * 0.01);

    for (float v : {0.0f, -3.0f}) {
        // A scaling value of 0 or below gives no fit and a zero row.
        y[2] = y[3] = y[4] = v;
        const pxfit::SpotsFit z = pxfit::FitSpotsCurve(t.data(), y.data(), n, row2.data());
        EXPECT_FALSE(z.found);
        EXPECT_EQ(z.kShown, 0);
        EXPECT_EQ(z.maxShown, 0);
        EXPECT_EQ(z.offShown, 0);
        for (float r : row2) EXPECT_EQ(r, 0);
    }
    // Deviations beyond the start cost: no winner either.
    y[2] = y[3] = y[4] = 1;
    // With a scale of 1 and values of 1e7, every candidate's cost exceeds the start cost.
    for (int i = 5; i < n; ++i) y[std::size_t(i)] = 1e7f;
    EXPECT_FALSE(pxfit::FitSpotsCurve(t.data(), y.data(), n, row2.data()).found);
}

TEST(CurveFits, FastSearchesMatchThePlainGrids) {
    const int n = 120;
    const auto t = Times(n, 0.3f);
    Noise noise;
    std::vector<float> y(n), a2(n), b2(n);
    for (int i = 0; i < n; ++i) y[std::size_t(i)] = 300 + 700 * std::exp(-0.07f * t[std::size_t(i)]) + noise(15);
    for (bool L : {false, true}) {
        const auto a = pxfit::FitBleaching(t.data(), y.data(), n, L, a2.data());
        const auto b = pxfit::FitBleachingPlain(t.data(), y.data(), n, L, b2.data());
        EXPECT_EQ(a.A, b.A);
        EXPECT_EQ(a.B, b.B);
        EXPECT_EQ(a.k, b.k);
        EXPECT_EQ(a.kShown, b.kShown);
        EXPECT_EQ(0, std::memcmp(a2.data(), b2.data(), sizeof(float) * n));
    }
    {
        const auto a = pxfit::FitSpotsCurve(t.data(), y.data(), n, a2.data());
        const auto b = pxfit::FitSpotsCurvePlain(t.data(), y.data(), n, b2.data());
        ASSERT_TRUE(a.found);
        EXPECT_EQ(a.Max, b.Max);
        EXPECT_EQ(a.Off, b.Off);
        EXPECT_EQ(a.k, b.k);
        EXPECT_EQ(0, std::memcmp(a2.data(), b2.data(), sizeof(float) * n));
    }
    {
        std::vector<float> ya = y, yb = y;
        // A high start of 1200 puts the minimum later in the row, so the recovery fit has points
        // after it.
        for (int i = 0; i < 20; ++i) ya[std::size_t(i)] = yb[std::size_t(i)] = 1200;
        const auto a = pxfit::FitFrap(t.data(), ya.data(), a2.data(), n);
        const auto b = pxfit::FitFrapPlain(t.data(), yb.data(), b2.data(), n);
        ASSERT_TRUE(a.found);
        EXPECT_EQ(a.tau, b.tau);
        EXPECT_EQ(a.c, b.c);
        // FitFrap normalises its input in place, so the rewritten inputs must match bit for bit
        // too.
        EXPECT_EQ(0, std::memcmp(ya.data(), yb.data(), sizeof(float) * n));
        EXPECT_EQ(0, std::memcmp(a2.data(), b2.data(), sizeof(float) * n));
    }
}

TEST(CurveFits, BleachCorrection) {
    const auto t = Times(50, 0.5f);
    std::vector<float> r1(50), r2(50);
    for (int i = 0; i < 50; ++i) r1[std::size_t(i)] = 800 - 3.5f * i;
    pxfit::CorrectBleaching(t.data(), r1.data(), r2.data(), 50, 0);
    // A rate of 0 leaves the row unchanged.
    EXPECT_EQ(r1, r2);
    pxfit::CorrectBleaching(t.data(), r1.data(), r2.data(), 50, 0.02);
    // At t = 5 the expected value adds 800 − 800 · e^(−0.1) ≈ 76.1 to r1[10].
    EXPECT_FLOAT_EQ(r2[10], float(r1[10] + 800 - 800 * std::exp(-0.02 * 5)));
}

}   // namespace
