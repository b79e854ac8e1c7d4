// Per-track measures on small hand-made tracks: MSD window and strides, Dlat in both forms, speed,
// the single-step test, the mobility profile, the fits, rounding and the checked conversions.
#include "PxgraphClass.h"
#include "measures/Measures.h"
#include "tracks/Checked.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace glidex;

namespace {

SPOT Track(const std::vector<float>& x, const std::vector<float>& y = {}, const std::vector<float>& z = {},
           const std::vector<float>& I = {}) {
    SPOT t;
    t.len = int(x.size());
    EXPECT_TRUE(t.AllocatePoints(t.len));
    for (int i = 0; i < t.len; ++i) {
        t.X[i] = x[size_t(i)];
        t.Y[i] = y.empty() ? 0.0f : y[size_t(i)];
        t.Z[i] = z.empty() ? 0.0f : z[size_t(i)];
        t.I[i] = I.empty() ? 100.0f : I[size_t(i)];
    }
    return t;
}

// Gives n values start + step·i; for instance Ramp(4, 0.1f) is 0, 0.1, 0.2, 0.3. A negative n
// gives an empty vector instead of a huge size.
std::vector<float> Ramp(int n, float step, float start = 0) {
    std::vector<float> v(static_cast<size_t>(n < 0 ? 0 : n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = start + step * float(i);
    return v;
}

// Zeroed output buffers of kTimeTable entries each, for the per-lag MSD and Dl values that the
// measures write.
struct Work {
    float msd[kTimeTable] = {};
    float dl[kTimeTable] = {};
};

TEST(GlidexMsdDlat, WindowIsSixTenthsOfTheTrack) {
    const struct {
        int len, w;
    } cases[] = {{0, 0}, {1, 0}, {4, 2}, {5, 3}, {6, 3}, {9, 5}, {10, 6}, {100, 60}, {10000, 6000}};
    for (auto c : cases) EXPECT_EQ(MsdWindowPoints(c.len), c.w) << c.len;
}

TEST(GlidexMsdDlat, FivePointsUseLagTwoOnlyAndTheFitLagsOneAndTwo) {
    GlidexSettings s;
    Work w;
    SPOT t = Track({0, 1, 3, 6, 10});   // W = 3: points 0, 1, 2
    // Lag 1 is averaged over the two steps inside the window and lag 2 over the one pair (0, 2).
    // The non-slope Dlat is the mean of Dl over lags 2 to W − 1, so with W = 3 only lag 2 enters.
    const double dlat = SpotMsdDlat_um2PerT(t, w.msd, w.dl, s.MsdInterval(), s);
    EXPECT_FLOAT_EQ(w.msd[1], 2.5f);   // (1 + 4) / 2
    EXPECT_FLOAT_EQ(w.msd[2], 9.0f);
    EXPECT_NEAR(dlat, 9 * 0.25 / (2 * 0.03), 1e-4);   // Dl[2] alone
    t.X[3] = 100;                                     // points beyond the window do not count
    t.X[4] = -7;
    EXPECT_DOUBLE_EQ(SpotMsdDlat_um2PerT(t, w.msd, w.dl, s.MsdInterval(), s), dlat);

    s.UseMSDslope = true;   // slope of msd[1..2] over time[1..2], times 1/4
    // The two fitted points are (0.03, 2.5) and (0.06, 9), so the slope is 6.5 / 0.03 ≈ 216.7 and
    // a quarter of it is ≈ 54.17.
    EXPECT_NEAR(SpotMsdDlat_um2PerT(t, w.msd, w.dl, s.MsdInterval(), s), (9 - 2.5) / 0.03 * 0.25, 1e-3);
}

TEST(GlidexMsdDlat, TenPointsUseLagsOneToFiveOverPointsZeroToFive) {
    GlidexSettings s;
    Work w;
    std::vector<float> x = Ramp(10, 0.1f);
    SPOT t = Track(x);
    // Filling with −1 marks the entries the call leaves untouched, which the check on msd[6]
    // relies on.
    for (float& v : w.msd) v = -1;
    const double dlat = SpotMsdDlat_um2PerT(t, w.msd, w.dl, s.MsdInterval(), s);
    // On a ramp of 0.1, every pair L apart is 0.1·L apart, so each lag's mean is exactly 0.01·L².
    for (int L = 1; L <= 5; ++L) EXPECT_NEAR(w.msd[L], 0.01 * L * L, 1e-6) << L;
    EXPECT_EQ(w.msd[6], -1.0f);   // lags from W on are not written
    // Directed motion: Dl[L] = 0.01 L² / 4 / (0.03 L), mean over L = 2..5.
    EXPECT_NEAR(dlat, (2 + 3 + 4 + 5) / 4.0 * 0.01 / 4 / 0.03, 1e-5);
    // W is 6, so points 6 to 9 lie outside the window, and moving them must leave Dlat unchanged.
    for (int i = 6; i < 10; ++i) t.X[i] = 50;
    EXPECT_DOUBLE_EQ(SpotMsdDlat_um2PerT(t, w.msd, w.dl, s.MsdInterval(), s), dlat);
}

TEST(GlidexMsdDlat, IndependentPairsTakeDisplacementsStartingAtMultiplesOfTheLag) {
    GlidexSettings s;
    Work w;
    std::vector<float> x(10);
    // With x = j², the pair (j, j + L) is L·(2j + L) apart. At lag 3 that is 9, 15 and 21 for j =
    // 0, 1, 2, whose squares give 81, 225 and 441.
    for (int j = 0; j < 10; ++j) x[size_t(j)] = float(j * j);
    SPOT t = Track(x);   // W = 6
    SpotMsdDlat_um2PerT(t, w.msd, w.dl, s.MsdInterval(), s);
    EXPECT_FLOAT_EQ(w.msd[3], (81 + 225 + 441) / 3.0f);   // j = 0, 1, 2
    s.IndependentPairs = true;
    // With strides of the lag, lag 2 takes j = 0 and 2 (displacements 4 and 12), and lag 5 keeps
    // only j = 0, a displacement of 25.
    SpotMsdDlat_um2PerT(t, w.msd, w.dl, s.MsdInterval(), s);
    EXPECT_FLOAT_EQ(w.msd[2], (16 + 144) / 2.0f);   // j = 0, 2
    EXPECT_FLOAT_EQ(w.msd[3], 81.0f);               // L >= W/2: only j = 0
    EXPECT_FLOAT_EQ(w.msd[5], 625.0f);
}

TEST(GlidexMsdDlat, SlopeFitStopsAtTheLastLagOfTheWindow) {
    GlidexSettings s;
    Work w;
    std::vector<float> x(10);
    for (int j = 0; j < 10; ++j) x[size_t(j)] = float(j * j) * 0.01f;   // curved MSD: the lag range matters
    SPOT t = Track(x);
    s.UseMSDslope = true;
    // A limit of 50 lies beyond the window's last lag, 5, so the fit runs over lags 1 to 5, the
    // same span as the LinReg call below. A limit of 5 gives the same result, while a limit of 2
    // fits only the flatter start of the upward-curving MSD and gives a smaller slope.
    s.fitMSDupTo = 50;
    const double all = SpotMsdDlat_um2PerT(t, w.msd, w.dl, s.MsdInterval(), s);
    EXPECT_NEAR(all, LinReg(s.time + 1, w.msd + 1, 5).slope * 0.25, 1e-9);
    s.fitMSDupTo = 5;
    EXPECT_DOUBLE_EQ(SpotMsdDlat_um2PerT(t, w.msd, w.dl, s.MsdInterval(), s), all);
    s.fitMSDupTo = 2;
    EXPECT_LT(SpotMsdDlat_um2PerT(t, w.msd, w.dl, s.MsdInterval(), s), all);
}

TEST(GlidexMsdDlat, ThirdCoordinateEntersTheMsdOnlyWithUseZAndFactorOneSixth) {
    GlidexSettings s;
    Work w;
    // Twelve points moving 0.1 along Z with X and Y fixed, so without useZ every displacement is
    // zero and so is Dlat.
    SPOT t = Track(std::vector<float>(12, 0.0f), {}, Ramp(12, 0.1f));   // moves along Z only
    t.Dlat = 0;
    s.useZ = false;
    EXPECT_EQ(SpotMsdDlat_um2PerT(t, w.msd, w.dl, s.MsdInterval(), s), 0.0);
    s.useZ = true;
    MeasureTrack(t, s, w.msd, w.dl, true);
    // W = 7: Dl[L] = 0.01 L² / 6 / (0.03 L), mean over L = 2..6.
    EXPECT_NEAR(t.Dlat, (2 + 3 + 4 + 5 + 6) / 5.0 * 0.01 / 6 / 0.03, 1e-5);
    EXPECT_EQ(t.vel, 0.0f);   // speed and mobility stay two-dimensional
    EXPECT_EQ(t.mob[5], 0.0f);
    // The profile keeps Dlat at the track's ends, as the mobility profile test below also shows.
    EXPECT_EQ(t.mob[0], t.Dlat);
}

TEST(GlidexMsdOverTrack, TakesAllPointsInTwoDimensions) {
    Work w;
    SPOT t = Track(Ramp(5, 1.0f), {}, Ramp(5, 5.0f));
    // Only X and Y are passed, so the Z ramp plays no part. Over all five points, lag 4 is the
    // single pair (0, 4), 4 apart, giving 16.
    MsdOverTrack_um2(t.X, t.Y, w.msd, 5, false);
    EXPECT_FLOAT_EQ(w.msd[4], 16.0f);
    EXPECT_FLOAT_EQ(w.msd[1], 1.0f);
    // On a ramp of step 1, every pair at lag L is L apart, so lag 2 gives 4 whether pairs start at
    // every point or at multiples of the lag.
    MsdOverTrack_um2(t.X, t.Y, w.msd, 5, true);
    EXPECT_FLOAT_EQ(w.msd[2], 4.0f);
}

// MSD per lag as one plain loop per lag, each lag's terms added in order.
std::vector<float> PlainMsd(const SPOT& t, int w, bool z, bool independentPairs, int lastLag) {
    // One slot per window point, so lag 0 exists and stays zero even for a w of 0. Lags past
    // lastLag also stay zero.
    std::vector<float> msd(size_t(std::max(w, 1)), 0.0f);
    for (int L = 1; L < w && L <= lastLag; ++L) {
        float sum = 0;
        int terms = 0;
        for (int j = 0; j + L < w; j += independentPairs ? L : 1, ++terms) {
            const float dx = t.X[j] - t.X[j + L], dy = t.Y[j] - t.Y[j + L];
            // The squares are added in a fixed order, x then y then z, and the terms are summed
            // one by one in float. This loop therefore defines the exact bits each lag's mean must
            // have.
            float d = dx * dx + dy * dy;
            if (z) {
                const float dz = t.Z[j] - t.Z[j + L];
                d = d + dz * dz;
            }
            sum += d;
        }
        msd[size_t(L)] = sum / float(terms > 0 ? terms : 1);
    }
    return msd;
}

TEST(GlidexMsdOverTrack, EveryLagBitForBitAsOnePlainLoop) {
    std::mt19937 rng(7);
    std::normal_distribution<float> step(0.0f, 0.05f);
    for (int len : {2, 8, 9, 15, 16, 17, 18, 23, 32, 33, 34, 40, 333, 2500}) {
        std::vector<float> x(static_cast<size_t>(len)), y(x), z(x);
        for (int i = 1; i < len; ++i) {
            x[size_t(i)] = x[size_t(i - 1)] + step(rng);
            y[size_t(i)] = y[size_t(i - 1)] + step(rng);
            z[size_t(i)] = z[size_t(i - 1)] + step(rng);
        }
        // A NaN in x and a y of 1e30, whose square overflows float, must reach the same lags with
        // the same bits as in the plain loop.
        if (len == 333) x[100] = std::numeric_limits<float>::quiet_NaN();
        if (len == 40) y[3] = 1e30f;
        SPOT t = Track(x, y, z);
        for (bool pairs : {false, true}) {
            // A lastLag of 1 << 30 lies beyond any length, so every lag up to len − 1 is computed;
            // the other values stop inside the track.
            for (int lastLag : {1, 7, 8, 9, 15, 16, 17, 31, 32, len / 2, len - 1, 1 << 30}) {
                Work w;
                MsdOverTrackLags_um2(t.X, t.Y, w.msd, len, lastLag, pairs);
                const std::vector<float> want = PlainMsd(t, len, false, pairs, lastLag);
                // memcmp compares bit patterns, so a NaN must meet a NaN and the sign of a zero
                // must match, which == would not test.
                for (int L = 1; L < len && L <= lastLag; ++L)
                    ASSERT_EQ(std::memcmp(&w.msd[L], &want[size_t(L)], sizeof(float)), 0)
                        << "len " << len << " lag " << L << " last " << lastLag << " pairs " << pairs;
            }
            GlidexSettings s;
            s.IndependentPairs = pairs;
            for (bool useZ : {false, true}) {
                s.useZ = useZ;
                Work w;
                SpotMsdDlat_um2PerT(t, w.msd, w.dl, s.MsdInterval(), s);
                // SpotMsdDlat fills lags 1 to W − 1 of the window, so the reference takes the
                // window as its length and every lag.
                const int win = MsdWindowPoints(len);
                const std::vector<float> want = PlainMsd(t, win, useZ, pairs, 1 << 30);
                for (int L = 1; L < win; ++L)
                    ASSERT_EQ(std::memcmp(&w.msd[L], &want[size_t(L)], sizeof(float)), 0)
                        << "len " << len << " lag " << L << " z " << useZ << " pairs " << pairs;
            }
        }
    }
}

TEST(GlidexSpeed, SamplesStopBeforeTheLastDisplacementThatFits) {
    GlidexSettings s;   // velStep 3, dTime 0.03
    const struct {
        int len;
        float expect;
    } cases[] = {{0, 0}, {3, 0}, {4, 0}, {5, 0.3f / 0.09f}, {20, 0.3f / 0.09f}};
    for (auto c : cases) {
        SPOT t = Track(Ramp(c.len, 0.1f));
        EXPECT_NEAR(MeanSpeed_umPerT(t, s), c.expect, 1e-5) << c.len;
    }
    SPOT jump = Track({0, 0, 0, 0, 0, 5});   // j = 0, 1 only: the jump to point 5 (j = 2) is left out
    EXPECT_EQ(MeanSpeed_umPerT(jump, s), 0.0f);
}

TEST(GlidexSpeed, AbsoluteXspeedMakesMotionTowardsSmallerXNegative) {
    GlidexSettings s;
    // X falls by 0.1 per point while Y rises by 0.02. The plain speed is positive, and
    // AbsoluteXspeed keeps its size but makes it negative for this leftward track.
    SPOT left = Track(Ramp(20, -0.1f), Ramp(20, 0.02f));
    const float plain = MeanSpeed_umPerT(left, s);
    EXPECT_GT(plain, 0);
    s.AbsoluteXspeed = true;
    EXPECT_FLOAT_EQ(MeanSpeed_umPerT(left, s), -plain);
    s.IndependentPairs = true;   // strides of velStep: j = 0, 3, ..., 15
    EXPECT_FLOAT_EQ(MeanSpeed_umPerT(left, s), -plain);
    s.timeMult = 1.0 / 60;   // µm per minute
    EXPECT_NEAR(MeanSpeed_umPerT(left, s), -plain * 60, 1e-3);
}

TEST(GlidexStepTest, FindsAStepOfKnownSizeAndPlace) {
    std::vector<float> I(40);
    // Levels 100 and 60, each with alternating ±1 on top. The step is expected at point 25, the
    // first point of the lower level.
    for (int i = 0; i < 40; ++i) I[size_t(i)] = (i < 25 ? 100.0f : 60.0f) + (i % 2 ? 1.0f : -1.0f);
    const StepTest r = SingleStepTest(I.data(), 40, 10);
    EXPECT_EQ(r.stepPoint, 25);
    EXPECT_FLOAT_EQ(r.up, 100);
    EXPECT_FLOAT_EQ(r.down, 60);
    EXPECT_NEAR(r.S, 40 / std::sqrt(2.0), 1e-4);   // spreads 1 before and 1 after
}

TEST(GlidexStepTest, NoQualifyingDropGivesZerosAndStepPointOne) {
    const std::vector<float> rising = Ramp(40, 1.0f, 10);
    const std::vector<float> shortDrop = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const std::vector<float> one = {5};
    const struct {
        const std::vector<float>* I;
        int n;
    } cases[] = {{&rising, 40}, {&shortDrop, 20}, {&one, 1}, {&one, 0}};
    for (auto c : cases) {
        const StepTest r = SingleStepTest(c.I->data(), c.n, 10);
        EXPECT_EQ(r.S, 0.0f) << c.n;
        EXPECT_EQ(r.up, 0.0f);
        EXPECT_EQ(r.down, 0.0f);
        EXPECT_EQ(r.stepPoint, 1);
    }
}

TEST(GlidexStepTest, EqualDropsKeepTheEarliest) {
    // Two equal drops of 5, at points 2 and 6; the first is expected.
    const std::vector<float> I = {5, 5, 0, 0, 5, 5, 0, 0, 0, 0};
    const StepTest r = SingleStepTest(I.data(), 10, 2);
    EXPECT_EQ(r.stepPoint, 2);
    EXPECT_FLOAT_EQ(r.up, 5);
    EXPECT_FLOAT_EQ(r.down, 0);
}

TEST(GlidexMobility, LocalValueLeavesOutTheLastDisplacementThatFits) {
    std::vector<float> x(10, 0.0f);
    x[9] = 1;   // reaches only the pair (5, 9) at lag 4, which is not taken, and the step (8, 9)
    // Both expectations match the lag-4 mean without its last pair minus the lag-1 mean over all
    // nine steps. Here that is 0 − 1/9, and for the ramp below it is 0.16 − 0.01.
    EXPECT_NEAR(LocalMobility_um2(x.data(), std::vector<float>(10).data(), 10, 4), -1.0 / 9, 1e-7);
    const std::vector<float> ramp = Ramp(10, 0.1f), zero(10);
    EXPECT_NEAR(LocalMobility_um2(ramp.data(), zero.data(), 10, 4), 0.16 - 0.01, 1e-6);
}

TEST(GlidexMobility, ProfileKeepsDlatAtTheEndsAndUsesSecondsOnly) {
    GlidexSettings s;
    s.timeMult = 1.0 / 60;   // the divisor uses dTime alone
    Work w;
    SPOT t = Track(Ramp(12, 0.1f));
    MeasureTrack(t, s, w.msd, w.dl, true);
    // On 12 points, only points 5 to 7 get a local value and the rest keep Dlat. The expected
    // local value is 0.15 over 12 · dTime, so the timeMult of 1/60 does not change it.
    for (int i : {0, 1, 2, 3, 4, 8, 9, 10, 11}) EXPECT_EQ(t.mob[i], t.Dlat) << i;
    for (int i : {5, 6, 7}) EXPECT_NEAR(t.mob[i], 0.15 / (12 * 0.03), 1e-5) << i;

    // A track hopping by 1 to and fro; its negative local value at point 5 is expected to be
    // stored as 0.
    SPOT back = Track({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0});   // jumps to and fro: negative local values
    MeasureTrack(back, s, w.msd, w.dl, true);
    EXPECT_EQ(back.mob[5], 0.0f);
    // Nine points leave no point with a local value, so the whole profile is Dlat.
    SPOT shortTrack = Track(Ramp(9, 0.1f));
    MeasureTrack(shortTrack, s, w.msd, w.dl, true);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(shortTrack.mob[i], shortTrack.Dlat);
}

TEST(GlidexMeasures, TracksOfZeroToFourPointsStayFinite) {
    Work w;
    for (bool slope : {false, true}) {
        GlidexSettings s;
        s.UseMSDslope = slope;
        for (int len = 0; len <= 4; ++len) {
            // Tracks of 0 to 4 points, under both Dlat forms, must give zero Dlat, speed and
            // profile, and a finite step statistic.
            SPOT t = Track(Ramp(len, 0.3f), Ramp(len, -0.2f), {}, Ramp(len, -5, 100));
            MeasureTrack(t, s, w.msd, w.dl, true);
            EXPECT_EQ(t.Dlat, 0.0f) << len;
            EXPECT_EQ(t.vel, 0.0f);
            EXPECT_TRUE(std::isfinite(t.Stest));
            for (int i = 0; i < len; ++i) EXPECT_EQ(t.mob[i], 0.0f);
        }
    }
}

TEST(GlidexFits, ZeroSpreadGivesSlopeZeroAndTheMean) {
    const float x1[] = {2}, y1[] = {7};
    // A single point and three equal x values have no x spread, so the slope is 0 and the
    // intercept is the mean y: 7, and (1 + 2 + 6) / 3 = 3. No points give 0.
    const float xs[] = {3, 3, 3}, ys[] = {1, 2, 6};
    Line l = LinReg(x1, y1, 1);
    EXPECT_EQ(l.slope, 0.0);
    EXPECT_EQ(l.intercept, 7.0f);
    l = LinReg(xs, ys, 3);
    EXPECT_EQ(l.slope, 0.0);
    EXPECT_FLOAT_EQ(l.intercept, 3.0f);
    EXPECT_EQ(LinReg(xs, ys, 0).intercept, 0.0f);

    float fit[3] = {9, 9, 9};
    const float w[] = {1, 1, 2}, none[] = {0, 0, 0};
    // The weighted mean of y is (1 + 2 + 2·6) / 4 = 15/4, and the fitted curve is set to it at
    // every point. All-zero weights give 0 for the slope, the intercept and the curve, overwriting
    // the earlier values.
    l = LinRegWeight(xs, ys, w, fit, 3);
    EXPECT_EQ(l.slope, 0.0);
    EXPECT_FLOAT_EQ(l.intercept, 15.0f / 4);
    EXPECT_FLOAT_EQ(fit[2], 15.0f / 4);
    l = LinRegWeight(xs, ys, none, fit, 3);
    EXPECT_EQ(l.slope, 0.0);
    EXPECT_EQ(l.intercept, 0.0f);
    EXPECT_EQ(fit[0], 0.0f);
}

TEST(GlidexFits, LineThroughExactPoints) {
    // The points lie on y = 2x + 1, so any positive weights must give the same line.
    const float x[] = {0, 1, 2, 3}, y[] = {1, 3, 5, 7}, w[] = {1, 5, 0.5f, 2};
    float fit[4];
    Line l = LinReg(x, y, 4);
    EXPECT_NEAR(l.slope, 2, 1e-12);
    EXPECT_FLOAT_EQ(l.intercept, 1);
    l = LinRegWeight(x, y, w, fit, 4);
    EXPECT_NEAR(l.slope, 2, 1e-12);
    EXPECT_FLOAT_EQ(fit[3], 7);
}

TEST(GlidexFits, WeightedFitCountsAPointCeilOfItsWeightTimes) {
    const float x[] = {0, 1, 2, 3}, y[] = {1, 4, 2, 9}, w[] = {0.5f, 2.2f, 0, 1};
    float fit[4];
    const Line l = LinRegWeight(x, y, w, fit, 4);
    // Means weighted by w; sums with counts 1, 3, 0, 1.
    const double ws = 3.7, mx = (2.2 + 3) / ws, my = (0.5 + 8.8 + 9) / ws;
    const int c[] = {1, 3, 0, 1};
    double sxy = 0, sxx = 0;
    for (int i = 0; i < 4; ++i) {
        sxy += c[i] * (x[i] - mx) * (y[i] - my);
        sxx += c[i] * (x[i] - mx) * (x[i] - mx);
    }
    EXPECT_NEAR(l.slope, sxy / sxx, 1e-6);
    EXPECT_NEAR(l.intercept, my - sxy / sxx * mx, 1e-5);
    EXPECT_NEAR(fit[2], my + sxy / sxx * (2 - mx), 1e-5);
}

// The shortcut for repeated additions must give the plain loop's double bit for bit: random starts
// and steps of every sign and scale, whole and dyadic numbers (rounding ties), steps far below the
// start's ulp, starts of 0, and sums that cross 0.
TEST(GlidexFits, RepeatedSumIsThePlainLoopBitForBit) {
    // The reference: d added n times to s, one step at a time in double, with each addition
    // rounded on its own.
    auto plain = [](double s, double d, long long n) {
        for (long long k = 0; k < n; ++k) s += d;
        return s;
    };
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> scale(-30, 30), count(0, 5000), pick(0, 5);
    // Draws a start or step from zero, whole numbers below 64, multiples of 2⁻⁹ below 2,
    // float-rounded values and full doubles. The last two are scaled by 2⁻³⁰ to 2³⁰, and picks 4
    // and 5 both take the default.
    auto value = [&]() -> double {
        switch (pick(rng)) {
        case 0: return 0.0;
        case 1: return double(int(unit(rng) * 64));                     // whole numbers
        case 2: return std::ldexp(double(int(unit(rng) * 1000)), -9);   // few-bit dyadic values: ties
        case 3: return double(float(unit(rng))) * std::ldexp(1.0, scale(rng));
        default: return unit(rng) * std::ldexp(1.0, scale(rng));
        }
    };
    for (int i = 0; i < 20000; ++i) {
        const double s = value(), d = value();
        const long long n = count(rng);
        const double want = plain(s, d, n), got = RepeatedSum(s, d, n);
        ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << std::hexfloat << s << " + " << d << " x " << n;
    }
    // Edge pairs include steps at or below half of 1's spacing, where each addition lands on a tie
    // or rounds back. They also include 1 added beside 2⁵³, tiny steps against large starts,
    // signed zeros and an infinite step.
    const double odd[][2] = {{1.0, 0x1p-53},    {1.0, 0x1p-54},  {0x1p53, 1.0},
                             {0x1p53 + 2, 1.0}, {-0x1p53, -1.0}, {1.0, -0x1p-54},
                             {1.0, -0x1p-55},   {3.0, -1e-300},  {1e300, 1e290},
                             {1e-300, -1e-310}, {-0.0, 0.0},     {5.0, std::numeric_limits<double>::infinity()}};
    for (const auto& c : odd) {
        const double want = plain(c[0], c[1], 3000), got = RepeatedSum(c[0], c[1], 3000);
        EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << std::hexfloat << c[0] << " + " << c[1];
    }
    // A NaN start stays NaN.
    EXPECT_TRUE(std::isnan(RepeatedSum(std::nan(""), 1.0, 5)));
}

TEST(GlidexSmallFunctions, LeastSqAndGauss) {
    const float a[] = {1, 2, 3, 4}, b[] = {1, 0, 3, 1};
    // Over indices 1 to 3, the squared differences are 4, 0 and 9, and their sum of 13 is divided
    // by 3. An empty range gives 0.
    EXPECT_DOUBLE_EQ(LeastSq(a, b, 1, 4), (4 + 0 + 9) / 3.0);
    EXPECT_EQ(LeastSq(a, b, 2, 2), 0.0);
    // A zero width gives 0. Gauss(2, 0.5) is exp(−4 / (2 · 0.25)) over √(2π · 0.25).
    EXPECT_EQ(Gauss(0, 0), 0.0);
    EXPECT_NEAR(Gauss(0, 1), 0.3989422804, 1e-9);
    EXPECT_NEAR(Gauss(2, 0.5), std::exp(-8.0) / std::sqrt(2 * M_PI * 0.25), 1e-12);
}

TEST(GlidexRounding, HalvesGoTowardsZeroAndLargeValuesKeepTheirDecimals) {
    const struct {
        double v;
        int d;
        double expect;
    } cases[] = {{2.5, 0, 2},
                 {-2.5, 0, -2},
                 {2.51, 0, 3},
                 {-1.26, 1, -1.3},
                 {0.001501, 3, 0.002},
                 {123456.789012, 5, 123456.78901},
                 {3e10 + 0.7, 0, 3e10 + 1},
                 {-5e12 - 0.25, 1, -5e12 - 0.2}};
    for (auto c : cases) EXPECT_NEAR(TPxgraph::Rounding(c.v, c.d), c.expect, std::abs(c.expect) * 1e-15) << c.v;
}

TEST(GlidexChecked, ValuesWithoutAWholeNumberLieOutsideEveryRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // With 10000 bins, indices 0 to 9999 are valid. NaN, the infinities, values from 10000 up and
    // −1 or lower give no bin.
    for (double v : {nan, inf, -inf, 1e300, 10000.0, -1.0, 3e9}) EXPECT_FALSE(BinIndex(v, 10000).has_value()) << v;
    EXPECT_EQ(BinIndex(-0.6, 10000), 0);   // truncation towards zero: up to one bin below lands in bin 0
    EXPECT_EQ(BinIndex(9999.9, 10000), 9999);
    EXPECT_FALSE(TruncToInt(nan).has_value());
    // 2³¹ is one past the largest int and is refused, while −2³¹ − 0.5 truncates to the smallest
    // int and is kept.
    EXPECT_FALSE(TruncToInt(2147483648.0).has_value());
    EXPECT_EQ(TruncToInt(-2147483648.5), std::numeric_limits<int>::min());
}

TEST(GlidexTimeTable, FrameTimeTableFillsTenThousandThreeEntries) {
    GlidexSettings s;
    // Times are k · dTime for k up to 10002, rounded from double to float, and entries from 10003
    // on stay 0. FillTimeTable recomputes after timeMult changes, so 0.03 s times about 1/60 gives
    // 0.0005.
    EXPECT_EQ(s.time[0], 0.0f);
    EXPECT_EQ(s.time[1], 0.03f);
    EXPECT_EQ(s.time[10002], float(0.03 * 10002));
    EXPECT_EQ(s.time[10003], 0.0f);
    EXPECT_EQ(s.time[10004], 0.0f);
    s.timeMult = 0.01666666666;
    s.FillTimeTable();
    EXPECT_NEAR(s.time[1], 0.0005, 1e-9);
}

}   // namespace
