// Intensity, speed and angle distributions and the export of step speeds: the numbers on small
// tracks, then the analyses in the running main window.
#include "Program.h"
#include "RunningGlidex.h"
#include "ScriptedHost.h"
#include "TestDriver.h"
#include "main.h"
#include "stats/IntensVel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace {

TEST(IntensVelNumbers, FloatingOrigin) {
    struct Case {
        float smallest, bin, origin;
    } cases[] = {
        {-0.25f, 0.1f, -0.3f}, {-0.2f, 0.1f, -0.3f}, {0.7f, 0.1f, 0}, {-0.05f, 0.1f, 0}, {-1.0f, 0.5f, -1.5f},
    };
    for (const Case& c : cases) EXPECT_NEAR(glidex::FloatingOrigin(c.smallest, c.bin), c.origin, 1e-6) << c.smallest;
}

TEST(IntensVelNumbers, AngleBetweenSteps) {
    EXPECT_EQ(glidex::AngleChange(0.5f, 0.5f), 0);             // parallel
    EXPECT_EQ(glidex::AngleChange(2.0f, -0.5f), 1.5707964f);   // product exactly -1
    const float vertical = glidex::StepSlope(0, 1), horizontal = glidex::StepSlope(1, 0);
    EXPECT_EQ(vertical, 1e32f);
    EXPECT_NEAR(glidex::AngleChange(vertical, horizontal), M_PI / 2, 1e-6);
}

TEST(IntensVelNumbers, StepStartsWithAndWithoutIndependentPairs) {
    SPOT t;
    t.len = 10;
    t.AllocatePoints(10);
    for (int p = 0; p < 10; ++p) t.X[p] = float(p * p);
    for (const auto& [stride, starts] : {std::pair<int, std::vector<int>>{1, {0, 1, 2, 3, 4, 5}}, {3, {0, 3}}}) {
        std::vector<int> seen;
        glidex::ForEachStep(t, 3, stride, [&](int j, float dX, float) {
            seen.push_back(j);
            EXPECT_EQ(dX, float((j + 3) * (j + 3) - j * j));
        });
        EXPECT_EQ(seen, starts) << stride;
    }
    int calls = 0;
    glidex::ForEachStep(t, 0, 0, [&](int, float, float) { ++calls; });
    EXPECT_EQ(calls, 0);
}

// Shared out over threads in blocks, the histogram still takes the values as one pass in track order
// would: the same counts, n and sum bit for bit (the sum's rounding depends on the order), over many
// blocks, with unselected tracks, values outside the bins and NaN.
TEST(IntensVelNumbers, HistogramInTrackOrderIsTheSinglePassBitForBit) {
    const int n = 12000;   // about 500,000 points: more blocks than threads
    std::vector<SPOT> tracks(n);
    std::mt19937 rng(3);
    std::normal_distribution<float> value(2, 3);
    for (int i = 0; i < n; ++i) {
        SPOT& t = tracks[std::size_t(i)];
        t.len = 1 + i % 97;
        t.selected = i % 7 != 3;
        ASSERT_TRUE(t.AllocatePoints(t.len));
        for (int p = 0; p < t.len; ++p) t.I[p] = p == 5 && i % 11 == 0 ? std::nanf("") : value(rng);
    }
    auto each = [](const SPOT& t, auto&& add) {
        for (int p = 0; p < t.len; ++p) add(t.I[p]);
    };
    glidex::HistogramAccumulator one(0.37f, -1.1f, 20);
    for (const SPOT& t : tracks)
        if (t.selected) each(t, [&](float v) { one.Add(v); });
    const glidex::HistogramAccumulator shared = glidex::HistogramInTrackOrder(0.37f, -1.1f, 20, tracks.data(), n, each);
    std::vector<float> h1(20), h2(20);
    const double mean1 = one.Finish(h1.data(), false), mean2 = shared.Finish(h2.data(), false);
    EXPECT_EQ(one.Count(), shared.Count());
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(std::memcmp(&mean1, &mean2, sizeof mean1), 0) << mean1 << " vs " << mean2;
}

// The bin of an angle change found by comparisons is the bin of the arctangent, bit for bit: over
// floats across the whole range and the floats next to every angle where the bin changes, for bins
// wide and narrow (down to bins whose limits crowd together), bins ending below π/2, an origin off 0,
// and bin sizes that allow no bins at all.
TEST(IntensVelNumbers, AngleChangeBinIsTheArctangentsBin) {
    struct Case {
        float size, origin;
        int nBins;
    } cases[] = {
        {0.1f, 0, 10000},          {0.5f, 0, 10000}, {0.0137f, 0, 10000}, {1e-4f, 0, 10000}, {3e-7f, 0, 10000},
        {2.0f, 0, 10000},          {0.1f, 0, 7},     {0.25f, -0.3f, 50},  {0, 0, 10000},     {-0.1f, 0, 10000},
        {std::nanf(""), 0, 10000},
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c : cases) {
        const glidex::HistogramAccumulator acc(c.size, c.origin, c.nBins);
        const glidex::AngleChangeBins bins(acc);
        int wrong = 0;
        auto check = [&](float m1, float m2) {
            const int want = acc.Bin(glidex::AngleChange(m1, m2)), got = bins.Bin(m1, m2);
            if (got != want && ++wrong <= 5)
                ADD_FAILURE() << c.size << ": " << m1 << ", " << m2 << " -> " << got << " not " << want;
        };
        for (std::uint64_t u = 0; u < (1ull << 32); u += 21937) {   // every sign and exponent
            float x;
            const std::uint32_t bits = std::uint32_t(u);
            std::memcpy(&x, &bits, sizeof x);
            check(x, 0);   // the angle's ratio is m1 itself
        }
        for (int k = -2; c.size > 0 && k <= c.nBins + 1; ++k) {   // 200 floats on each side of each change
            const double a = double(c.origin) + double(k) * double(c.size);
            if (!(std::fabs(a) < M_PI / 2)) continue;
            float x = float(std::tan(a));
            for (int s = 0; s < 200; ++s) x = std::nextafter(x, -inf);
            for (int s = 0; s < 400; ++s, x = std::nextafter(x, inf)) check(x, 0);
        }
        const float specials[][2] = {{2, -0.5f},         {-0.5f, 2},      {1e32f, 0}, {0, 1e32f},
                                     {1e32f, 1e32f},     {1e32f, -1e32f}, {inf, 1},   {inf, inf},
                                     {std::nanf(""), 1}, {0.5f, 0.5f},    {-0.f, 0}};
        for (const auto& m : specials) check(m[0], m[1]);
        std::mt19937 rng(5);
        std::normal_distribution<float> slope(0, 3);
        for (int i = 0; i < 100000; ++i) check(slope(rng), slope(rng));
    }
}

// Shared out over threads, the angle histogram counts as a single pass of AngleChange would: tracks
// with unselected ones, vertical and perpendicular steps, NaN positions, every stride and step.
TEST(IntensVelNumbers, AngleChangeHistogramIsTheSinglePass) {
    const int n = 6000;
    std::vector<SPOT> tracks(n);
    std::mt19937 rng(11);
    std::normal_distribution<float> move(0, 0.2f);
    for (int i = 0; i < n; ++i) {
        SPOT& t = tracks[std::size_t(i)];
        t.len = i % 131;
        t.selected = i % 5 != 2;
        ASSERT_TRUE(t.AllocatePoints(std::max(t.len, 1)));
        t.X[0] = t.Y[0] = 0;
        for (int p = 1; p < t.len; ++p) {
            t.X[p] = i % 17 == 0 ? t.X[p - 1] : t.X[p - 1] + move(rng);   // some tracks move only in Y
            t.Y[p] = t.Y[p - 1] + (i % 23 == 0 && p % 2 ? 0 : move(rng));
        }
        if (i % 13 == 0 && t.len > 4) t.X[4] = std::nanf("");
        if (i % 19 == 0 && t.len > 3) {   // slopes 2 and -0.5: a product of -1
            t.X[1] = 1, t.Y[1] = 2, t.X[2] = 2, t.Y[2] = 1.5f;
        }
    }
    for (const auto& [size, velStep, stride] :
         {std::tuple{0.1f, 1, 1}, {0.05f, 3, 1}, {0.05f, 3, 3}, {0.7f, 2, 2}, {1e-4f, 1, 1}}) {
        glidex::HistogramAccumulator one(size, 0, 10000);
        for (const SPOT& t : tracks) {
            if (!t.selected) continue;
            for (long long j = 0; j < (long long)t.len - 2 * velStep - 1; j += stride) {
                const long long a = j + velStep, b = j + 2 * velStep;
                one.Add(glidex::AngleChange(glidex::StepSlope(t.X[a] - t.X[j], t.Y[a] - t.Y[j]),
                                            glidex::StepSlope(t.X[b] - t.X[a], t.Y[b] - t.Y[a])));
            }
        }
        const glidex::HistogramAccumulator shared = glidex::AngleChangeHistogram(
            glidex::HistogramAccumulator(size, 0, 10000), tracks.data(), n, velStep, stride > 1);
        std::vector<float> h1(10000), h2(10000);
        one.Finish(h1.data(), false);
        shared.Finish(h2.data(), false);
        EXPECT_EQ(one.Count(), shared.Count()) << size;
        EXPECT_EQ(h1, h2) << size;
    }
}

TEST(IntensVelNumbers, BlocksAreEachTakenOnceAndAFailureIsThrownAgain) {
    std::vector<std::atomic<int>> taken(500);
    const int workers = glidex::ForBlocks(500, 8, [&](int b, int w) {
        ASSERT_LT(w, 8);
        ++taken[std::size_t(b)];
    });
    EXPECT_GE(workers, 1);
    for (const auto& t : taken) EXPECT_EQ(t.load(), 1);
    EXPECT_THROW(glidex::ForBlocks(500, 8,
                                   [](int b, int) {
                                       if (b == 77) throw std::runtime_error("block");
                                   }),
                 std::runtime_error);
}

TEST(IntensVelNumbers, GaussFitPeakAndCandidates) {
    std::vector<float> x(20), h(20, 0), curve(20);
    for (int i = 0; i < 20; ++i) x[size_t(i)] = float(i);
    // Peak in bin 0: no candidate, the curve is centred at 0.
    h[0] = 5;
    EXPECT_EQ(glidex::FitGaussCentre(x.data(), h.data(), 2, 2, 5, 1, 1, curve.data(), 2, 20), 0);
    EXPECT_NEAR(curve[0], 5 * std::exp(0.0) / std::sqrt(2 * M_PI), 1e-5);
    // Width 0: every candidate scores the same, the first (half the peak's X) wins; the lower of two
    // equal highest bins is the peak.
    h = std::vector<float>(20, 0);
    h[8] = 3;
    h[12] = 3;
    EXPECT_EQ(glidex::FitGaussCentre(x.data(), h.data(), 13, 13, 6, 0, 1, curve.data(), 13, 20), 4);
    for (float c : curve) EXPECT_EQ(c, 0);
    // A real peak is found within half a bin.
    for (int i = 0; i < 20; ++i) h[size_t(i)] = float(100 * std::exp(-(i - 9.0) * (i - 9.0) / 8) / std::sqrt(8 * M_PI));
    EXPECT_NEAR(glidex::FitGaussCentre(x.data(), h.data(), 20, 19, 100, 2, 1, curve.data(), 20, 20), 9, 0.5);
}

// Means per bin by hand: bin 0 holds 1 and 3 (mean 2, SD 1, error 1/√2), bin 1 nothing, bin 2 holds 5;
// values of bins outside are left out. The values come twice for the errors, once without them.
TEST(IntensVelNumbers, MeansPerBinByHand) {
    int calls = 0;
    auto each = [&](auto&& add) {
        ++calls;
        for (const auto& [k, v] :
             std::initializer_list<std::pair<int, float>>{{0, 1}, {-1, 100}, {2, 5}, {0, 3}, {3, 100}})
            add(k, v);
    };
    const glidex::BinnedMeans<double> m = glidex::MeansPerBin<double>(3, true, each);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(m.count, (std::vector<double>{2, 0, 1}));
    EXPECT_EQ(m.mean, (std::vector<double>{2, 0, 5}));
    EXPECT_DOUBLE_EQ(m.sem[0], 1 / std::sqrt(2.0));
    EXPECT_EQ(m.sem[1], 0);
    EXPECT_EQ(m.sem[2], 0);
    calls = 0;
    const glidex::BinnedMeans<float> f = glidex::MeansPerBin<float>(3, false, each);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f.mean, (std::vector<float>{2, 0, 5}));
    EXPECT_EQ(f.sem, (std::vector<float>{0, 0, 0}));
}

// Tracks of the point fixtures: A frames 2 .. 4 at 10, 20, 30; B frames -1 .. 1 at 40, 50, 60; C not
// selected; D selected without points.
struct PointTracks {
    SPOT t[4];
    PointTracks() {
        const int first[] = {2, -1, 0, 0}, len[] = {3, 3, 2, 3};
        const float I[][3] = {{10, 20, 30}, {40, 50, 60}, {1000, 1000, 0}, {}};
        for (int i = 0; i < 4; ++i) {
            t[i].selected = i != 2;
            t[i].first = first[i];
            t[i].len = len[i];
            if (i == 3) continue;
            t[i].AllocatePoints(len[i]);
            for (int p = 0; p < len[i]; ++p) t[i].I[p] = I[i][p];
        }
    }
};

TEST(IntensVelNumbers, PointIntensitiesByHand) {
    PointTracks k;
    float hist[3];
    // Frames 0 .. 3: 10, 20 (A) and 50, 60 (B); bins of 25: {10, 20}, {}, {50, 60}; mean 35.
    const glidex::FrameSpan window{0, 3};
    glidex::PointIntensities p = glidex::PointIntensityHistogram(k.t, 4, &window, 25, 3, false, hist);
    EXPECT_EQ(p.n, 4);
    EXPECT_EQ(p.mean, 35);
    EXPECT_DOUBLE_EQ(p.sd, std::sqrt((625 + 225 + 225 + 625) / 4.0));
    EXPECT_EQ(std::vector<float>(hist, hist + 3), (std::vector<float>{2, 0, 2}));
    p = glidex::PointIntensityHistogram(k.t, 4, nullptr, 25, 3, true, hist);
    EXPECT_EQ(p.n, 6);
    EXPECT_EQ(p.mean, 35);
    EXPECT_DOUBLE_EQ(p.sd, std::sqrt((625 + 225 + 25 + 25 + 225 + 625) / 6.0));
    EXPECT_FLOAT_EQ(hist[1], 100.0f / 3);

    // Per frame: frame 0 holds B's 50, 1 B's 60, 2 and 3 A's 10 and 20 (B's frame -1 and A's frame 4
    // are outside); aligned at their start, frames 0 .. 2 hold one point of each of A and B.
    glidex::BinnedMeans<double> m = glidex::IntensityPerFrame(k.t, 4, false, 4);
    EXPECT_EQ(m.mean, (std::vector<double>{50, 60, 10, 20}));
    EXPECT_EQ(m.count, (std::vector<double>{1, 1, 1, 1}));
    m = glidex::IntensityPerFrame(k.t, 4, true, 4);
    EXPECT_EQ(m.mean, (std::vector<double>{25, 35, 45, 0}));
    EXPECT_EQ(m.count, (std::vector<double>{2, 2, 2, 0}));
    for (int f = 0; f < 3; ++f) EXPECT_DOUBLE_EQ(m.sem[std::size_t(f)], 15 / std::sqrt(2.0)) << f;
}

// Step tracks: T1 from frame 0 at X 0, 1, 3, 6, 10 (steps 1, 2, 3 µm), T2 from frame 1 at X 0, -1, -2, -3
// (steps -1, -1); with dt 0.5 s the speeds are 2, 4, 6 and 2, 2 µm/s (-2, -2 with signed X).
struct StepTracks {
    SPOT t[2];
    StepTracks() {
        const std::vector<float> x[] = {{0, 1, 3, 6, 10}, {0, -1, -2, -3}};
        const std::vector<float> red[] = {{1, 2, -1000, 4, 5}, {3, 5, 7, 9}};
        for (int i = 0; i < 2; ++i) {
            const int len = int(x[i].size());
            t[i].selected = true;
            t[i].first = i;
            t[i].len = len;
            t[i].AllocatePoints(len);
            for (int p = 0; p < len; ++p) t[i].X[p] = x[i][std::size_t(p)], t[i].iRed[p] = red[i][std::size_t(p)];
        }
    }
};

TEST(IntensVelNumbers, StepSpeedsByHand) {
    StepTracks k;
    glidex::StepSpeedRule rule;
    rule.dt = 0.5;
    EXPECT_EQ(glidex::StepSpeedOrigin(k.t, 2, rule, 1.5f), 0);
    rule.signedX = true;
    const float origin = glidex::StepSpeedOrigin(k.t, 2, rule, 1.5f);
    EXPECT_EQ(origin, -3);   // the least speed -2 one bin further down
    // Bins of 1.5 µm/s from -3: -2, -2 in bin 0, 2 in bin 3, 4 in bin 4, 6 in bin 6.
    const glidex::HistogramAccumulator threads = glidex::StepSpeedHistogram(k.t, 2, rule, 1.5f, origin, 8);
    std::vector<std::pair<int, float>> steps;
    const glidex::HistogramAccumulator inOrder = glidex::StepSpeedHistogramInOrder(
        k.t, 2, rule, 1.5f, origin, 8, [&](const SPOT& t, float v) { steps.emplace_back(int(&t - k.t), v); });
    EXPECT_EQ(steps, (std::vector<std::pair<int, float>>{{0, 2}, {0, 4}, {0, 6}, {1, -2}, {1, -2}}));
    for (const glidex::HistogramAccumulator* acc : {&threads, &inOrder}) {
        float hist[8];
        EXPECT_EQ(acc->Finish(hist, false), 1.6);
        EXPECT_EQ(std::vector<float>(hist, hist + 8), (std::vector<float>{2, 0, 0, 1, 1, 0, 1, 0}));
    }

    // Per frame: frame 0 holds 2, frame 1 holds 4 and 2, frame 2 holds 6 and 2; with two frames the
    // last two steps are left out of the mean of all.
    glidex::SpeedsOverTime s = glidex::SpeedPerFrame(k.t, 2, 1, 0.5, false, 3);
    EXPECT_EQ(s.perFrame.mean, (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(s.perFrame.count, (std::vector<double>{1, 2, 2}));
    EXPECT_EQ(s.all.Count(), 5);
    EXPECT_DOUBLE_EQ(s.all.Mean(), 3.2);
    s = glidex::SpeedPerFrame(k.t, 2, 1, 0.5, false, 2);
    EXPECT_EQ(s.all.Count(), 3);
    EXPECT_DOUBLE_EQ(s.all.Mean(), 8.0 / 3);

    // Red ratios over speed with dt 10 s (speeds 0.1, 0.2, 0.3 and 0.1, 0.1 µm/s), bins of 0.1: T1's
    // third step has a point without red. Bin 1 holds 1, 3 and 5, bin 2 holds 2.
    glidex::RatiosBySpeed r = glidex::RedRatioPerSpeedBin(k.t, 2, 1, 10, 0.1, 5);
    EXPECT_EQ(r.perBin.count, (std::vector<double>{0, 3, 1, 0, 0}));
    EXPECT_EQ(r.perBin.mean, (std::vector<double>{0, 3, 2, 0, 0}));
    EXPECT_EQ(r.speeds.Count(), 4);
    // Steps of two frames: T1's 0.3 µm/s step averages red 1 and 2, T2's 0.2 µm/s step 3 and 5.
    r = glidex::RedRatioPerSpeedBin(k.t, 2, 2, 10, 0.1, 5);
    EXPECT_EQ(r.perBin.mean, (std::vector<double>{0, 0, 4, 1.5, 0}));
    // Faster than 0.5 µm/s (dt 1 s): every step is left out.
    r = glidex::RedRatioPerSpeedBin(k.t, 2, 1, 1, 0.1, 5);
    EXPECT_EQ(r.speeds.Count(), 0);
    EXPECT_EQ(r.redSteps, 4);   // they have a red intensity
}

// Mean track speed per intensity bin: intensities 15, 18, 45 at speeds 1, 3, 2 in bins of 10 give bin 1
// (mean 2, error 1/√2) and bin 4; an intensity below 0 and an unselected track are left out.
TEST(IntensVelNumbers, SpeedPerIntensityBinByHand) {
    SPOT t[5];
    const float intens[] = {15, 18, 45, -15, 30}, vel[] = {1, 3, 2, 9, 9};
    for (int i = 0; i < 5; ++i) {
        t[i].selected = i != 4;
        t[i].intens = intens[i];
        t[i].vel = vel[i];
    }
    const glidex::SpeedsByIntensity s = glidex::SpeedPerIntensityBin(t, 5, 10, 5);
    EXPECT_EQ(s.perBin.count, (std::vector<double>{0, 2, 0, 0, 1}));
    EXPECT_EQ(s.perBin.mean, (std::vector<double>{0, 2, 0, 0, 2}));
    EXPECT_DOUBLE_EQ(s.perBin.sem[1], 1 / std::sqrt(2.0));
    EXPECT_EQ(s.speeds.Count(), 3);
    EXPECT_DOUBLE_EQ(s.speeds.SD(), std::sqrt(2.0 / 3));
    EXPECT_EQ(s.topIntensity, 45);
}

class GlidexIntensVel : public RunningGlidex {
protected:
    void SetUp() override {
        RunningGlidex::SetUp();
        f->dTime = 0.1;
        f->intBin = 10;
        f->velBin = 0.1;
        f->velStep = 1;
    }

    // Selected track i of len points from frame `first`: X = dx · p, intensity I[p] = intens.
    SPOT& Track(int i, int len, int first = 0, float dx = 0, float intens = 100) {
        SPOT& t = f->spot[i];
        t.good = t.selected = true;
        t.len = len;
        t.first = first;
        t.AllocatePoints(len);
        for (int p = 0; p < len; ++p) {
            t.X[p] = dx * float(p);
            t.I[p] = intens;
        }
        t.intens = intens;
        f->objNum = std::max(f->objNum, i + 1);
        f->numOFgood = 0;
        for (int k = 0; k < f->objNum; ++k) f->numOFgood += f->spot[k].selected;
        return t;
    }
    float L(int r, int k) const { return f->leftData[r][k]; }
    float R(int r, int k) const { return f->rightData[r][k]; }
};

TEST_F(GlidexIntensVel, TrackIntensityHistogramNoteAndOutsideValue) {
    Track(0, 5, 0, 0, 15);
    Track(1, 5, 0, 0, 25);
    Track(2, 5, 0, 0, 25);
    Track(3, 5, 0, 0, 1e9f);   // beyond the last bin: no bar, but counted in n
    f->CalcIntensityDist(f->spot, f->LeftGraph);
    EXPECT_EQ(L(1, 1), 1);
    EXPECT_EQ(L(1, 2), 2);
    EXPECT_EQ(f->LeftGraph->lastXval, 3);
    EXPECT_EQ(f->averInt, (15.0 + 25 + 25) / 4);
    EXPECT_EQ(f->LeftGraph->axY0lab, "Number of objects");
    EXPECT_EQ(f->LeftGraph->Note0, "Aver. Intens=16.25cnts,SD=" + FloatToStr(f->Rounding(f->intSD, 2)) +
                                       ", (4 objects)  (GaussMax=" + FloatToStr(f->Rounding(f->gaussMax, 2)) + ")");

    f->ShowFreq->Checked = true;
    f->CalcIntensityDist(f->spot, f->LeftGraph);
    EXPECT_EQ(L(1, 2), 50);
    EXPECT_EQ(f->LeftGraph->axY0lab, "Frequency (%)");
}

TEST_F(GlidexIntensVel, PointHistogramTimeWindowAndEmptyWindow) {
    Track(0, 10, 0, 0, 15);    // frames 0 .. 9
    Track(1, 10, 20, 0, 35);   // frames 20 .. 29
    Track(2, 3, 5, 0, 55);     // frames 5 .. 7
    f->UseTimeWindow->Checked = true;
    f->startFrame = 7;
    f->minNumDataPoints = 13;   // frames 7 .. 20
    f->CalcInstantIntensDist(f->spot, f->LeftGraph);
    EXPECT_EQ(L(1, 1), 3);   // frames 7, 8, 9
    EXPECT_EQ(L(1, 3), 1);   // frame 20
    EXPECT_EQ(L(1, 5), 1);   // frame 7
    EXPECT_EQ(f->LeftGraph->axY0lab, "Number of measurements");
    EXPECT_EQ(f->LeftGraph->Note0, "Aver. Intens=27cnts,SD=16, (3 objects, 5 dataPoints) ");
    EXPECT_EQ(f->LeftGraph->Note1, " (GaussMax=" + FloatToStr(f->Rounding(f->gaussMax, 2)) + ")");

    f->startFrame = 1000;
    f->CalcInstantIntensDist(f->spot, f->LeftGraph);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(L(1, k), 0);
    EXPECT_EQ(f->averInt, 0);
    EXPECT_EQ(f->intSD, 0);
    EXPECT_EQ(f->gaussMax, 0);
    EXPECT_EQ(f->LeftGraph->Note0, "Aver. Intens=0cnts,SD=0, (3 objects, 0 dataPoints) ");
}

TEST_F(GlidexIntensVel, IntensityOverTime) {
    Track(0, 3, 100, 0, 10);   // frames 100 .. 102
    Track(1, 2, 100, 0, 20);   // frames 100 .. 101
    Track(2, 5, -3, 0, 30);    // a negative start: frames -3 .. 1, only 0 and 1 are counted
    f->AutoScaling->Checked = false;
    f->RightGraph->lastXaxVal = 123;
    f->IntensVersTime(f->spot, f->RightGraph);
    EXPECT_EQ(f->RightGraph->lastXval, 102);   // frame 102 has one track only
    EXPECT_FLOAT_EQ(R(0, 100), 10);            // 100 · dTime
    EXPECT_EQ(R(2, 100), 15);
    EXPECT_FLOAT_EQ(R(1, 100), float(5 / std::sqrt(2.0)));   // SD 5 / √2
    EXPECT_EQ(R(3, 100), 2);
    EXPECT_EQ(R(3, 0), 1);
    EXPECT_EQ(R(2, 0), 30);
    EXPECT_EQ(f->RightGraph->lastXaxVal, 123);
    EXPECT_EQ(f->RightGraph->axY0lab, "Average Intensity (c/p)");
    EXPECT_EQ(f->RightGraph->Note0, "AverDlat=0µm2/s");

    f->Time0->Checked = true;
    f->IntensVersTime(f->spot, f->RightGraph);
    EXPECT_EQ(f->RightGraph->lastXval, 3);
    EXPECT_EQ(R(3, 1), 3);
    EXPECT_EQ(R(3, 3), 0);   // beyond the last index reached by two tracks
}

TEST_F(GlidexIntensVel, StepSpeedHistogramSignsUnitsAndLastBar) {
    f->dTime = 0.5;
    f->velBin = 0.25;
    Track(0, 6, 0, 0.25f);     // 0.5 µm/s, 4 steps
    Track(1, 6, 0, -0.125f);   // 0.25 µm/s, towards smaller X
    Track(2, 6, 0, 0.25f);
    f->InstVelocityDist(f->spot, f->RightGraph);
    EXPECT_EQ(R(1, 2), 8);
    EXPECT_EQ(R(1, 1), 4);
    EXPECT_EQ(f->RightGraph->lastXval, 3);   // the highest bar is drawn
    EXPECT_EQ(f->RightGraph->Note0, "AverVel=0.417µm/s, VelStep=1");

    f->AbsoluteXspeed->Checked = true;
    f->InstVelocityDist(f->spot, f->RightGraph);
    EXPECT_EQ(R(0, 0), -0.5f);   // -0.25 lies on a negative multiple: one bin lower
    EXPECT_EQ(R(1, 1), 4);
    EXPECT_EQ(R(1, 4), 8);

    f->AbsoluteXspeed->Checked = false;
    f->TimeMinutes->Checked = true;
    f->timeMult = 1.0 / 60;
    f->timeUnit = "min";
    f->InstVelocityDist(f->spot, f->RightGraph);
    EXPECT_EQ(f->RightGraph->axXlab, "Velocity(µm/min)");
    EXPECT_EQ(f->RightGraph->Note0, "AverVel=25µm/min, VelStep=1");
    f->CalcIntInstVelDist(f->spot, f->RightGraph);
    EXPECT_EQ(f->RightGraph->axXlab, "Velocity (µm/s)");

    // Every speed in bin 0: one bar drawn.
    for (int i = 0; i < 3; ++i) Track(i, 6, 0, 0.001f);
    f->timeMult = 1;
    f->InstVelocityDist(f->spot, f->LeftGraph);
    EXPECT_EQ(f->LeftGraph->lastXval, 1);
    EXPECT_EQ(L(1, 0), 12);
}

TEST_F(GlidexIntensVel, EveryStepIsCounted) {
    // 25,000 tracks of 102 points: 2,500,000 steps, past any fixed buffer.
    for (int i = 0; i < 25000; ++i) Track(i, 102);
    f->InstVelocityDist(f->spot, f->LeftGraph);
    EXPECT_EQ(L(1, 0), 2500000);
    f->AngleDist(f->spot, f->LeftGraph);
    EXPECT_EQ(L(1, 0), 25000 * 99);   // vertical steps of length 0: slopes 1e32, no change
}

TEST_F(GlidexIntensVel, AngleHistogram) {
    for (int i = 0; i < 3; ++i) {
        SPOT& t = Track(i, 5);
        const float xs[] = {0, 1, 2, 3, 4}, ys[] = {0, 1, 0, 1, 0};   // slopes 1, -1, 1, -1: each π/2
        for (int p = 0; p < 5; ++p) t.X[p] = xs[p], t.Y[p] = ys[p];
    }
    f->velBin = 0.5;
    f->AngleDist(f->spot, f->LeftGraph);
    EXPECT_EQ(L(1, 3), 6);   // j = 0, 1 per track (j < 5 - 2 - 1)
    EXPECT_EQ(f->LeftGraph->lastXval, 4);
    EXPECT_EQ(f->LeftGraph->axXlab, "AngleChange(rad)");
}

TEST_F(GlidexIntensVel, SpeedOverTime) {
    Track(0, 20, 9990, 0.05f);   // steps start at 9990 .. 10008: those below 10,000 count
    Track(1, 4, 0, 0.1f);        // 1 µm/s, steps at 0, 1
    Track(2, 4, -1, 0.05f);      // steps at -1 (left out), 0
    f->VelocityTime(f->spot, f->RightGraph);
    EXPECT_EQ(f->RightGraph->lastXval, 10000);
    EXPECT_EQ(R(2, 9999), 1);
    EXPECT_EQ(R(2, 0), 2);
    EXPECT_NEAR(R(1, 0), 0.75, 1e-5);
    EXPECT_EQ(R(2, 1), 1);
    EXPECT_EQ(f->RightGraph->axXlab, "Time (s)");
    // 11 steps at 0.5 µm/s and 2 at 1 µm/s
    EXPECT_EQ(f->RightGraph->Note0, "AverVel=0.577µm/s, VelStep=1");
}

TEST_F(GlidexIntensVel, SpeedMaps) {
    Track(0, 4, 0, 0, 15).vel = 1;
    Track(1, 4, 0, 0, 18).vel = 3;
    Track(2, 4, 0, 0, 45).vel = 2;
    f->averVel = 0.1234;   // what an earlier step-speed histogram left: the notes take their own tracks' steps
    f->CalcIntVelDist(f->spot, f->LeftGraph);
    EXPECT_EQ(f->LeftGraph->lastXval, 5);
    EXPECT_EQ(L(2, 1), 2);
    EXPECT_FLOAT_EQ(L(1, 1), float(1 / std::sqrt(2.0)));   // SD 1 / √2
    EXPECT_EQ(L(3, 4), 1);
    EXPECT_EQ(f->LeftGraph->Note0, "Aver. Velocity=0µm/s, SD=0.8165");   // the tracks stand still

    // Ratio over step speed: a point without red and a step above 0.5 µm/s are left out.
    for (int i = 0; i < 3; ++i) {
        SPOT& t = Track(i, 5, 0, i == 2 ? 0.1f : 0.015f);
        for (int p = 0; p < 5; ++p) t.iRed[p] = float(p);
    }
    f->spot[1].iRed[2] = -1000;
    f->CalcIntInstVelDist(f->spot, f->RightGraph);
    EXPECT_EQ(R(3, 1), 5);   // track 0: 3 steps; track 1: the step at 2 lacks red; track 2: 1 µm/s
    EXPECT_EQ(f->RightGraph->axY1lab, "Number of measurments");
    // Mean step speed: 6 steps at 0.15 µm/s and 3 at 1 µm/s.
    EXPECT_EQ(f->RightGraph->Note0, "Aver. Vel=0.433µm/s, SD=0, N=5");
}

TEST_F(GlidexIntensVel, SaveStepSpeeds) {
    const std::string dir = testing::TempDir() + "glidex_intens_vel";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/steps.txt";
    auto read = [&] {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    for (int i = 0; i < 3; ++i) Track(i, 3, 0, 0.01234f).Dlat = 0.0456789f;
    auto& host = px::test::Host();
    host.ExpectSave(path);
    f->SaveDlatInstVelDataClick(nullptr);
    EXPECT_EQ(read(), "0.046\t0.123\n0.046\t0.123\n0.046\t0.123\n");
    EXPECT_FALSE(f->save_InstVel_Dlat_data);
    EXPECT_TRUE(f->R_ShowInstantVel->Checked);

    f->IndependentPairs->Checked = true;
    host.ExpectSave(path);
    f->SaveDlatInstVelDataClick(nullptr);
    EXPECT_EQ(read(), "0.045\t0.123\n0.045\t0.123\n0.045\t0.123\n");

    f->spot[2].good = false;   // fewer than three: no analysis, the file is empty
    host.ExpectSave(path);
    f->SaveDlatInstVelDataClick(nullptr);
    EXPECT_EQ(read(), "");
    EXPECT_FALSE(f->save_InstVel_Dlat_data);

    host.ExpectSave(dir + "/no/such/dir/x.txt").ExpectMessage("File Writing Error");
    f->SaveDlatInstVelDataClick(nullptr);
    host.ExpectSaveCancel();
    f->SaveDlatInstVelDataClick(nullptr);
    EXPECT_EQ(host.Pending(), 0u);
}

}   // namespace
