// Motion measures and curve helpers on plain arrays: velocity, MSD, Dlat, line fits, R², histograms,
// curve statistics; random walks of known diffusion coefficient.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "PxgraphClass.h"
#include "measures/Curves.h"
#include "measures/Motion.h"

namespace {

TEST(Velocity, StepsTimesAndStorage) {
    // n = step: no step is used.
    {
        float t[3] = {0, 1, 2}, x[3] = {0, 1, 2}, y[3] = {0, 0, 0}, v[3] = {9, 9, 9};
        // Three points with a step of 3 leave no pair i, i+3 inside the track, so the mean is 0
        // and, with clearing on, slot 0 is overwritten with 0.
        EXPECT_EQ(MeanStepVelocity_umPerS(t, x, y, 3, 3, v, true), 0.0f);
        EXPECT_EQ(v[0], 0.0f);
    }
    // A time column that does not increase: every step skipped, row cleared.
    {
        float t[6] = {1, 1, 1, 1, 1, 1}, x[6] = {0, 1, 2, 3, 4, 5}, y[6] = {}, v[6] = {7, 7, 7, 7, 7, 7};
        // Every time difference is 0, so no step gets a speed, and clearing still writes 0 over
        // all six preset 7s.
        EXPECT_EQ(MeanStepVelocity_umPerS(t, x, y, 6, 3, v, true), 0.0f);
        for (float e : v) EXPECT_EQ(e, 0.0f);
    }
    // Velocities sit at the step's start; the last `step` points are 0 (cleared) or kept (-L build).
    float t[8], x[8], y[8];
    for (int i = 0; i < 8; ++i) {
        t[i] = 0.5f * i;
        // Point i sits 5·i µm from the origin up to point 3 and 10·i µm from point 4 on, so steps
        // that cross point 4 span uneven distances.
        x[i] = 3.0f * i * (i < 4 ? 1 : 2);   // faster after point 3
        y[i] = 4.0f * i * (i < 4 ? 1 : 2);
    }
    float v[8];
    for (float& e : v) e = -1;
    // Points are 0.5 s apart, so a 3-point step spans 1.5 s. Trace for i = 1: (3,4) to (24,32) is
    // hypot(21,28) = 35 µm, giving 23.3 µm/s.
    const float mean = MeanStepVelocity_umPerS(t, x, y, 8, 3, v, true);
    // step i: distance 5 µm per point over 1.5 s unless it crosses point 4
    const float expect[8] = {10,
                             float(std::hypot(3.0 * 8 - 3, 4.0 * 8 - 4) / 1.5),
                             float(std::hypot(3.0 * 10 - 6, 4.0 * 10 - 8) / 1.5),
                             float(std::hypot(3.0 * 12 - 9, 4.0 * 12 - 12) / 1.5),
                             20,
                             0,
                             0,
                             0};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(v[i], expect[i], 1e-4) << i;
    // Only steps i = 0..4 have an i+3 below 8, so the mean is over those five and excludes the
    // zeroed tail.
    EXPECT_NEAR(mean, (expect[0] + expect[1] + expect[2] + expect[3] + expect[4]) / 5, 1e-4);
    for (float& e : v) e = -1;
    // With the flag off, the tail slots are not written, so the -1 marker survives from slot 5 on
    // while slot 4 still gets its speed.
    MeanStepVelocity_umPerS(t, x, y, 8, 3, v, false);
    EXPECT_NEAR(v[4], 20, 1e-4);
    EXPECT_EQ(v[5], -1.0f);
    EXPECT_EQ(v[7], -1.0f);
}

TEST(StepSpeeds, EachStepWithATimeAboveZeroInSinglePrecision) {
    // 0.5 µm per frame, 0.1 s apart, but frames 2 and 3 share a time
    const float t[5] = {0, 0.1f, 0.2f, 0.2f, 0.4f}, x[5] = {0, 0.3f, 0.6f, 0.6f, 1.2f},
                y[5] = {0, 0.4f, 0.8f, 0.8f, 1.6f};
    // Each case gives the begin and end of the section, the step, and the expected contents of all
    // five slots.
    struct Case {
        int begin, end, step;
        float out[5];
    };
    const float k = -7;   // left alone
    // clang-format off
    const Case cases[] = {
        {0, 5, 1, {5, 5, k, 5, k}},
        {0, 5, 2, {5, 5, 5, k, k}},
        {1, 3, 1, {k, 5, k, k, k}},
        {0, 5, 0, {k, k, k, k, k}},    // no time passes
        {0, 5, -1, {k, k, k, k, k}},
        {0, 5, 5, {k, k, k, k, k}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Presetting every slot to k shows which slots the call writes and which it leaves alone.
        float out[5] = {k, k, k, k, k};
        StepSpeeds_umPerS(t, x, y, c.begin, c.end, c.step, out);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(out[i], c.out[i], 2e-5) << c.begin << " " << c.end << " " << c.step << " " << i;
    }
    // The speed curve keeps its single-precision bits: sqrt and division in float.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0, 3);
    float tt[64], xx[64], yy[64], out[64];
    for (int i = 0; i < 64; ++i) {
        tt[i] = 0.03f * i;
        xx[i] = u(rng);
        yy[i] = u(rng);
    }
    StepSpeeds_umPerS(tt, xx, yy, 0, 64, 3, out);
    for (int i = 0; i + 3 < 64; ++i) {
        const float dx = xx[i + 3] - xx[i], dy = yy[i + 3] - yy[i];
        // The reference does the sqrt and the division in float, so exact equality holds only if
        // the function also stays in single precision.
        EXPECT_EQ(out[i], std::sqrt(dx * dx + dy * dy) / (tt[i + 3] - tt[i])) << i;
    }
}

// Plain per-lag loops, the single-precision sums taken in order.
void NaiveMsdDlat(const std::vector<float>& x, const std::vector<float>& y, int n, float dT, std::vector<float>& msd,
                  std::vector<float>& dlat) {
    // msd[L] averages the squared displacement over the n-L pairs that are L points apart, summing
    // in index order.
    for (int L = 1; L < n; ++L) {
        float s = 0;
        for (int i = 0; i <= n - 1 - L; ++i) {
            const float dx = x[i] - x[i + L], dy = y[i] - y[i + L];
            s += dx * dx + dy * dy;
        }
        msd[L] = s / float(n - L);
    }
    // Dlat is MSD/(4·L·dT), with dT·L multiplied as floats before widening, and is kept only for L
    // < n/2. For n = 5 that is lags 1 and 2.
    for (int L = 1; L < n / 2; ++L) dlat[L] = float(double(msd[L]) * 0.25 / double(dT * float(L)));
}

TEST(MsdAndDlat, BitIdenticalToPlainLoops) {
    std::mt19937 rng(7);
    std::normal_distribution<float> step(0, 0.05f);
    // n = 2 has only lag 1 and no Dlat lag. The odd and even neighbours probe the n/2 limit, and
    // 4999 probes long sums.
    for (int n : {2, 3, 33, 34, 65, 100, 257, 4999}) {
        std::vector<float> x(n), y(n);
        for (int i = 1; i < n; ++i) {
            x[i] = x[i - 1] + step(rng);
            y[i] = y[i - 1] + step(rng);
        }
        // One extra slot and the -1 fill show that slot 0 and anything past the computed lags stay
        // untouched.
        std::vector<float> m1(n + 1, -1), d1(n + 1, -1), m2(n + 1, -1), d2(n + 1, -1);
        NaiveMsdDlat(x, y, n, 0.03f, m1, d1);
        MsdAndDlat(x.data(), y.data(), m2.data(), d2.data(), 0.03f, n);
        for (int L = 1; L < n; ++L) ASSERT_EQ(m1[L], m2[L]) << "n=" << n << " L=" << L;
        for (int L = 1; L < n / 2; ++L) ASSERT_EQ(d1[L], d2[L]) << "n=" << n << " L=" << L;
        EXPECT_EQ(m2[0], -1.0f);
        EXPECT_EQ(d2[0], -1.0f);
    }
}

TEST(MsdAndDlat, UniformMotionAndShortTracks) {
    const float v = 0.25f;   // µm per point
    std::vector<float> x(20), y(20, 0), msd(20), dlat(20);
    for (int i = 0; i < 20; ++i) x[i] = v * i;
    MsdAndDlat(x.data(), y.data(), msd.data(), dlat.data(), 0.1f, 20);
    // With uniform motion, every pair L points apart is exactly v·L apart. For example, L = 4
    // gives 1 µm and an MSD of 1 µm².
    for (int L = 1; L < 20; ++L) EXPECT_NEAR(msd[L], (v * L) * (v * L), 1e-5) << L;
    for (int L = 1; L < 10; ++L) EXPECT_NEAR(dlat[L], msd[L] * 0.25 / (0.1 * L), 1e-5);
    // n = 6 and 7 average lag 2 only; n = 4 and 5 have no lag to average.
    for (int n : {6, 7}) {
        const double mean = MsdAndDlat(x.data(), y.data(), msd.data(), dlat.data(), 0.1f, n);
        // The returned mean must equal dlat[2] exactly, since it is an average over that one lag.
        EXPECT_DOUBLE_EQ(mean, dlat[2]) << n;
    }
    for (int n : {0, 1, 4, 5}) EXPECT_EQ(MsdAndDlat(x.data(), y.data(), msd.data(), dlat.data(), 0.1f, n), 0.0) << n;
}

TEST(OneStepMsd, MeanOfSquaredStepsAndEmptySection) {
    float x[4] = {0, 1, 1, 3}, y[4] = {0, 0, 2, 2};
    // Steps run from index begin to end: (0,1), (1,2) and (2,3) give squared lengths 1, 4 and 4,
    // with a mean of 3. When begin equals end there is no step, and the result is 0.
    EXPECT_DOUBLE_EQ(OneStepMsd_um2(x, y, 0, 3), (1 + 4 + 4) / 3.0);
    EXPECT_DOUBLE_EQ(OneStepMsd_um2(x, y, 1, 2), 4.0);
    EXPECT_EQ(OneStepMsd_um2(x, y, 2, 2), 0.0);
}

TEST(LineFits, OrdinaryWeightedAndNoSpread) {
    float x[3] = {0, 1, 2}, y[3] = {1, 3, 5}, out[3] = {-9, -9, -9};
    // The points lie on y = 2x + 1, and out receives the fitted y at each x.
    LineFit f = FitLine(x, y, out, 3);
    ASSERT_TRUE(f.ok);
    EXPECT_DOUBLE_EQ(f.slope, 2.0);
    EXPECT_FLOAT_EQ(f.intercept, 1.0f);
    EXPECT_FLOAT_EQ(out[2], 5.0f);

    // All x are equal, so there is no spread in x. Both fits report failure and leave the output
    // array unchanged.
    float xs[3] = {4, 4, 4}, o2[3] = {-9, -9, -9};
    EXPECT_FALSE(FitLine(xs, y, o2, 3).ok);
    EXPECT_FALSE(FitLineWeighted(xs, y, y, o2, 3).ok);
    EXPECT_EQ(o2[0], -9.0f);

    // Weights 2 and 2.5: the second point counts three times in Sxy and Sxx, 2.5 times in the means.
    float wx[3] = {0, 1, 3}, wy[3] = {0, 2, 3}, w[3] = {1, 2, 2.5f}, wo[3];
    // The weights sum to W = 5.5. The weighted means are mx = 9.5/5.5 ≈ 1.727 and my = 11.5/5.5 ≈
    // 2.091.
    const double W = 5.5, mx = (0 + 2 + 7.5) / W, my = (0 + 4 + 7.5) / W;
    const double sxy = 1 * (0 - mx) * (0 - my) + 2 * (1 - mx) * (2 - my) + 3 * (3 - mx) * (3 - my);
    const double sxx = 1 * (0 - mx) * (0 - mx) + 2 * (1 - mx) * (1 - mx) + 3 * (3 - mx) * (3 - mx);
    f = FitLineWeighted(wx, wy, w, wo, 3);
    ASSERT_TRUE(f.ok);
    EXPECT_NEAR(f.slope, sxy / sxx, 1e-12);
    EXPECT_NEAR(f.intercept, my - sxy / sxx * mx, 1e-6);
    // Weight 0: the point is in no sum.
    float w0[3] = {1, 0, 1};
    // With the middle point dropped, (0,0) and (3,3) remain, giving slope 1 and intercept 0.
    f = FitLineWeighted(wx, wy, w0, wo, 3);
    ASSERT_TRUE(f.ok);
    EXPECT_DOUBLE_EQ(f.slope, 1.0);
    EXPECT_FLOAT_EQ(f.intercept, 0.0f);
}

TEST(LineR2, LinesFlatAndDegenerate) {
    float x[5] = {0, 1, 2, 3, 4}, y[5] = {1, 3, 5, 7, 9}, z[5] = {}, same[5] = {2, 2, 2, 2, 2};
    // LineR2 is 1 for an exact line. It is 0 when y has no spread, when the section is empty, or
    // when x has no spread.
    EXPECT_NEAR(LineR2(0, 5, x, y), 1.0, 1e-12);
    EXPECT_EQ(LineR2(0, 5, x, z), 0.0);
    EXPECT_EQ(LineR2(2, 2, x, y), 0.0);
    EXPECT_EQ(LineR2(0, 5, same, y), 0.0);
    float noisy[5] = {0, 2, 1, 3, 2};
    const double r2 = LineR2(0, 5, x, noisy);
    EXPECT_GT(r2, 0.0);
    EXPECT_LT(r2, 1.0);
}

TEST(Histogram, BinsLimitsAndNegativeValues) {
    float xs[3], ys[3];
    HistStatus st;
    float a[3] = {0.5f, 1.0f, 2.9f};
    // With width-1 bins, 0.5, 1.0 and 2.9 land in bins 0, 1 and 2. xs holds each bin's lower edge,
    // and the return value is the largest value.
    EXPECT_FLOAT_EQ(FillHistogram(a, xs, ys, 3, 3, 1.0f, &st), 2.9f);
    EXPECT_EQ(st, HistStatus::Ok);
    EXPECT_EQ(ys[0], 1);
    EXPECT_EQ(ys[1], 1);
    EXPECT_EQ(ys[2], 1);
    EXPECT_EQ(xs[2], 2.0f);
    float b[1] = {3.0f};
    // A value of 3.0 would need a fourth bin when only three are allowed, so the call reports
    // TooManyBins and returns 0.
    EXPECT_EQ(FillHistogram(b, xs, ys, 1, 3, 1.0f, &st), 0.0f);
    EXPECT_EQ(st, HistStatus::TooManyBins);
    float c[2] = {-0.4f, 2.0f};
    // The call counts -0.4 in bin 0, while it refuses -1.0 with NegativeValue.
    EXPECT_FLOAT_EQ(FillHistogram(c, xs, ys, 2, 3, 1.0f, &st), 2.0f);
    EXPECT_EQ(ys[0], 1);
    float d[2] = {-1.0f, 2.0f};
    EXPECT_EQ(FillHistogram(d, xs, ys, 2, 3, 1.0f, &st), 0.0f);
    EXPECT_EQ(st, HistStatus::NegativeValue);
    float e[2] = {0, -3}, keep[3] = {5, 5, 5};
    // With no value above 0, the counts array keeps its old contents.
    EXPECT_EQ(FillHistogram(e, xs, keep, 2, 3, 1.0f, &st), 0.0f);
    EXPECT_EQ(st, HistStatus::NoPositive);
    EXPECT_EQ(keep[0], 5);
}

TEST(CurveStats, ExtremesStartAtZeroAndHundredThousand) {
    float neg[3] = {-5, -5, -5}, big[3] = {200000, 200000, 200000}, mid[3] = {10.4f, 10.6f, 10.5f};
    // The running maximum starts at 0 and the minimum at 100000. An all-negative curve therefore
    // reports a max of 0, and an all-200000 curve reports a min of 100000.
    CurveStats s = StatsOfCurve(neg, 3);
    EXPECT_EQ(s.minInt, -5);
    EXPECT_EQ(s.maxInt, 0);
    s = StatsOfCurve(big, 3);
    EXPECT_EQ(s.minInt, 100000);
    EXPECT_EQ(s.maxInt, 200000);
    s = StatsOfCurve(mid, 3);
    // The integer extremes of 10.4 and 10.6 both come out as 10.
    EXPECT_EQ(s.minInt, 10);
    EXPECT_EQ(s.maxInt, 10);
    // Rounding to one decimal lets the float mean and sd be compared with short decimals.
    EXPECT_EQ(TPxgraph::Rounding(s.mean, 1), 10.5);
    EXPECT_NEAR(TPxgraph::Rounding(s.sd, 1), 0.1, 1e-12);
    double lo = 1e9, hi = -1e9;
    // A count of 0 leaves both bounds as they were.
    WidenRange(0, mid, &lo, &hi);
    EXPECT_EQ(lo, 1e9);
    WidenRange(3, mid, &lo, &hi);
    EXPECT_FLOAT_EQ(float(lo), 10.4f);
    EXPECT_FLOAT_EQ(float(hi), 10.6f);
}

// Random walks of known D (µm²/s): per-axis steps of variance 2·D·dT.
struct Walks {
    std::vector<std::vector<float>> x, y;
};
Walks MakeWalks(int tracks, int n, double D, double dT, unsigned seed) {
    std::mt19937 rng(seed);
    // Each axis step has standard deviation sqrt(2·D·dT). For D = 0.15 and dT = 0.05, that is
    // sqrt(0.015) ≈ 0.122 µm, so the MSD grows as 4·D·L·dT.
    std::normal_distribution<double> step(0, std::sqrt(2 * D * dT));
    Walks w;
    for (int k = 0; k < tracks; ++k) {
        std::vector<float> x(n), y(n);
        // Positions accumulate in double and are only stored as float, so float rounding does not
        // compound along the track. Every track starts at (0,0).
        double px = 0, py = 0;
        for (int i = 1; i < n; ++i) {
            px += step(rng);
            py += step(rng);
            x[i] = float(px);
            y[i] = float(py);
        }
        w.x.push_back(x);
        w.y.push_back(y);
    }
    return w;
}

TEST(RandomWalk, DlatAndWeightedFitOfAveragedMsdFindD) {
    const double D = 0.15, dT = 0.05;
    const int tracks = 200, n = 200;
    const Walks w = MakeWalks(tracks, n, D, dT, 11);
    std::vector<float> msd(n), dlat(n), avMsd(n, 0), nObj(n, 0);
    double dlatMean = 0;
    for (int k = 0; k < tracks; ++k) {
        dlatMean += MsdAndDlat(w.x[k].data(), w.y[k].data(), msd.data(), dlat.data(), float(dT), n);
        // Lags 1–20 are summed over all tracks. nObj counts the tracks per lag and later serves as
        // the fit weights.
        for (int L = 1; L < 21; ++L) {
            avMsd[L] += msd[L];
            nObj[L] += 1;
        }
    }
    dlatMean /= tracks;
    // The per-track Dlat means are averaged over 200 tracks and must land within 5% of D.
    EXPECT_NEAR(dlatMean, D, 0.05 * D);
    std::vector<float> t(21), out(21);
    for (int L = 1; L < 21; ++L) {
        avMsd[L] /= nObj[L];
        t[L] = float(dT * L);
    }
    // Offsetting every pointer by one skips lag 0, so the fit uses 20 points at t = 0.05 … 1.0 s.
    const LineFit f = FitLineWeighted(t.data() + 1, avMsd.data() + 1, nObj.data() + 1, out.data() + 1, 20);
    ASSERT_TRUE(f.ok);
    // The MSD slope is 4·D ≈ 0.6 µm²/s, so a quarter of it should recover D to within 4%.
    EXPECT_NEAR(f.slope * 0.25, D, 0.04 * D);
    // The walks carry no position noise, so the averaged MSD line should pass near the origin.
    EXPECT_NEAR(f.intercept, 0.0, 0.02);
}

}   // namespace
