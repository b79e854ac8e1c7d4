// Mobility analyses: the exponential fit, MSD slopes, Dlat over intensity, length and time, the
// farthest-distance histogram and the distance from the first point over time.
#include "Program.h"
#include "RunningGlidex.h"
#include "ScriptedHost.h"
#include "TestDriver.h"
#include "main.h"
#include "measures/Measures.h"
#include "stats/Mobility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace {

// ---- numerics ----

TEST(ExpDecayTau, RecoversTheDecayAndKeepsTheAmplitudeBeforeThePeak) {
    std::vector<float> x(30), y(30), fit(30, -1.0f);
    for (int i = 0; i < 30; ++i) {
        x[std::size_t(i)] = 0.5f * float(i);
        y[std::size_t(i)] = i < 2 ? 100.0f : float(100 * std::exp(-(x[std::size_t(i)] - 1.0) / 2.0));
    }
    y[0] = 100;   // equal peaks at 0 .. 2: the last one is the peak (x0 = 1)
    const double tau = glidex::ExpDecayTau(x.data(), y.data(), fit.data(), 30);
    EXPECT_NEAR(tau, 2.0, 0.011);
    EXPECT_EQ(fit[0], 100.0f);
    EXPECT_EQ(fit[1], 100.0f);
    EXPECT_EQ(fit[2], 100.0f);
    EXPECT_NEAR(fit[6], 100 * std::exp(-2.0 / tau), 1e-3);
}

TEST(ExpDecayTau, TakesTheFirstPointNearestTheHalfLevel) {
    // Half level 50: points 1 and 7 lie 3 from it; the first gives xh = 1 and a grid ending at 3,
    // far below the decay of 10 the later one would allow.
    std::vector<float> x(30), y(30), fit(30);
    for (int i = 0; i < 30; ++i) {
        x[std::size_t(i)] = float(i);
        y[std::size_t(i)] = float(100 * std::exp(-i / 10.0));
    }
    y[1] = 53;
    y[7] = 47;
    y[28] = 0;
    const double tau = glidex::ExpDecayTau(x.data(), y.data(), fit.data(), 30);
    EXPECT_GT(tau, 2.9);
    EXPECT_LE(tau, 3.0001);
}

TEST(ExpDecayTau, EqualErrorsGiveTheSmallestTau) {
    // Every x equal: each trial curve is flat at A, so all errors tie; the grid starts at 0.2 · xh.
    std::vector<float> x(10, 5.0f), y = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, fit(10);
    EXPECT_FLOAT_EQ(float(glidex::ExpDecayTau(x.data(), y.data(), fit.data(), 10)), 1.0f);
}

TEST(ExpDecayTau, NoFitLeavesTheCurveAlone) {
    struct Case {
        const char* what;
        std::vector<float> x, y;
    };
    const std::vector<Case> cases = {
        {"fewer than 7 points from the peak", {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}},
        {"empty", {}, {}},
        {"half level at x 0", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 5, 0, -5, -10, -10, -10, -10, -10, -10}},
        {"half level at negative x", {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8}, {10, 5, 0, -5, -10, -10, -10, -10, -10, -10}},
    };
    for (const Case& c : cases) {
        std::vector<float> fit(c.x.size() + 1, -7.0f);
        EXPECT_EQ(glidex::ExpDecayTau(c.x.data(), c.y.data(), fit.data(), int(c.x.size())), 0.0) << c.what;
        for (float v : fit) EXPECT_EQ(v, -7.0f) << c.what;
    }
}

TEST(ExpDecayTau, AGridThatCannotAdvanceEnds) {
    // Steps of 0.01 · xh underflow to 0 in single precision.
    std::vector<float> x(12), y(12), fit(12);
    for (int i = 0; i < 12; ++i) {
        x[std::size_t(i)] = 1e-45f * float(i);
        y[std::size_t(i)] = float(12 - i);
    }
    EXPECT_TRUE(std::isfinite(glidex::ExpDecayTau(x.data(), y.data(), fit.data(), 12)));
    const float mean[5] = {0, 1, 2, 3, 4}, count[5] = {0, 1, 1, 1, 1};
    EXPECT_EQ(glidex::FitDlatToDistance(mean, count, 5, 1.0, 1e-44), 0.0);
}

// The slope is the weighted fit of ln MSD over ln lag with each lag counted ceil(10000 / lag) times
// by repeated addition: the plain loops, written out here, give the same double bit for bit, for
// tracks with every lag and with lags left out, first and repeated lengths alike.
// Mean Dlat per bin in single precision: intensities 15, 18, 45 in bins of 10 give bin 1 (0.1 and 0.3)
// and bin 4; lengths 3, 3, 7 give bins 3 and 7. An unselected track is left out of the bins and extents.
TEST(MeanDlatPerBin, ByIntensityAndByLength) {
    SPOT t[4];
    const float intens[] = {15, 18, 45, 90}, dlat[] = {0.1f, 0.3f, 0.2f, 5};
    const int len[] = {3, 3, 7, 9};
    for (int i = 0; i < 4; ++i) {
        t[i].selected = i != 3;
        t[i].intens = intens[i];
        t[i].Dlat = dlat[i];
        t[i].len = len[i];
    }
    const float mean = (0.1f + 0.3f) / 2;
    const float sem = std::sqrt(((mean - 0.1f) * (mean - 0.1f) + (mean - 0.3f) * (mean - 0.3f)) / 2) / std::sqrt(2.0f);
    for (const bool byIntensity : {true, false}) {
        const glidex::DlatPerBin m = glidex::MeanDlatPerBin(t, 4, byIntensity, 10);
        const std::size_t a = byIntensity ? 1 : 3, b = byIntensity ? 4 : 7;
        EXPECT_EQ(m.bins.count.size(), std::size_t(glidex::kDlatBins));
        EXPECT_EQ(m.bins.count[a], 2);
        EXPECT_EQ(m.bins.mean[a], mean);
        EXPECT_EQ(m.bins.sem[a], sem);
        EXPECT_EQ(m.bins.count[b], 1);
        EXPECT_EQ(m.bins.mean[b], 0.2f);
        EXPECT_EQ(m.bins.sem[b], 0);
        EXPECT_EQ(m.bins.count[9], 0);   // the unselected track's bin either way
        EXPECT_EQ(m.topIntensity, 45);
        EXPECT_EQ(m.longest, 7);
    }
}

TEST(MsdLogLogSlope, IsThePlainWeightedFitBitForBit) {
    auto plain = [](const float* msd, int len, int w) -> std::optional<double> {
        std::vector<float> x, y, wt;
        for (int i = 3; i <= std::min(len / 2 - 1, w - 1) && i < 10000; ++i)
            if (msd[i] > 0) {
                x.push_back(float(std::log(double(i))));
                y.push_back(float(std::log(double(msd[i]))));
                wt.push_back(float(10000.0 / i));
            }
        if (x.size() < 2) return std::nullopt;
        double ws = 0, sx = 0, sy = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            ws += wt[i];
            sx += x[i] * wt[i];
            sy += y[i] * wt[i];
        }
        const double mx = sx / ws, my = sy / ws;
        double sxy = 0, sxx = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            for (int k = 0; k < wt[i]; ++k) {
                sxy += (x[i] - mx) * (y[i] - my);
                sxx += (x[i] - mx) * (x[i] - mx);
            }
        return sxx != 0 ? sxy / sxx : 0.0;
    };
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(0.5f, 1.5f);
    for (int round = 0; round < 120; ++round) {
        const int len = round % 3 == 0 ? 100 : 12 + round * 3;
        const int w = glidex::MsdWindowPoints(len);
        std::vector<float> msd(std::size_t(w), 0.0f);
        for (int i = 1; i < w; ++i)
            msd[std::size_t(i)] = 0.01f * std::pow(float(i), 0.3f + 0.01f * float(round)) * noise(rng);
        if (round % 4 == 1) msd[std::size_t(3 + round % 5)] = 0;   // a lag left out
        const auto want = plain(msd.data(), len, w), got = glidex::MsdLogLogSlope(msd.data(), len, w);
        ASSERT_EQ(want.has_value(), got.has_value()) << round;
        if (want) {
            EXPECT_EQ(std::memcmp(&*want, &*got, sizeof(double)), 0) << round << ": " << *want << " vs " << *got;
        }
    }
}

TEST(MsdLogLogSlope, ScalingOfConstructedMsd) {
    std::vector<float> ballistic(40), diffusive(40), still(40, 0.0f);
    for (int i = 1; i < 40; ++i) {
        ballistic[std::size_t(i)] = 0.04f * float(i * i);
        diffusive[std::size_t(i)] = 0.3f * float(i);
    }
    const int w = glidex::MsdWindowPoints(40);
    ASSERT_TRUE(glidex::MsdLogLogSlope(ballistic.data(), 40, w).has_value());
    EXPECT_NEAR(*glidex::MsdLogLogSlope(ballistic.data(), 40, w), 2.0, 1e-4);
    EXPECT_NEAR(*glidex::MsdLogLogSlope(diffusive.data(), 40, w), 1.0, 1e-4);
    EXPECT_FALSE(glidex::MsdLogLogSlope(still.data(), 40, w).has_value());
    EXPECT_FALSE(glidex::MsdLogLogSlope(ballistic.data(), 6, glidex::MsdWindowPoints(6)).has_value());
    // A zero MSD is left out, the rest still fit.
    ballistic[5] = 0;
    EXPECT_NEAR(*glidex::MsdLogLogSlope(ballistic.data(), 40, w), 2.0, 1e-4);
}

// Slopes of the selected tracks with an MSD, in table order: uniform motion gives 2, a track hopping
// between two places (MSD zero at even lags, alike at odd lags) gives 0; an unselected track, one too
// short for an MSD and one standing still give none.
TEST(MsdSlopesOfSelected, TableOrderOfTheTracksWithASlope) {
    SPOT t[5];
    for (int i = 0; i < 5; ++i) {
        const int len = i == 2 ? 3 : 60;
        t[i].selected = i != 1;
        t[i].good = true;
        t[i].len = len;
        ASSERT_TRUE(t[i].AllocatePoints(len));
        for (int p = 0; p < len; ++p) t[i].X[p] = i == 4 ? 0.1f * float(p % 2) : i == 3 ? 0.0f : 0.1f * float(p);
    }
    const std::vector<double> slopes = glidex::MsdSlopesOfSelected(t, 5, glidex::GlidexSettings());
    ASSERT_EQ(slopes.size(), 2u);
    EXPECT_NEAR(slopes[0], 2, 1e-4);
    EXPECT_NEAR(slopes[1], 0, 1e-4);
}

// Frame times k · dTime stored in single precision lie just below or above the whole multiples: each
// point still falls in its own frame, none empty, none doubled.
TEST(MobilityOverTime, FloatFrameTimesFallOnTheirOwnFrames) {
    for (double dTime : {0.03, 0.1, 0.035, 0.0167}) {
        SPOT t[3];
        for (int i = 0; i < 3; ++i) {
            t[i].selected = true;
            t[i].len = 200;
            ASSERT_TRUE(t[i].AllocatePoints(200));
            for (int p = 0; p < 200; ++p) {
                t[i].time[p] = float(dTime * p);   // as the reader stores them
                t[i].mob[p] = float(i + 1);
            }
        }
        const int T = glidex::MobilityFrames(t[0].time[199], dTime);
        ASSERT_EQ(T, 199) << dTime;
        std::vector<float> mean(T + 5), sem(T + 5), cnt(T + 5);
        const glidex::MobilityOverTime r =
            glidex::MeanMobilityPerInterval(t, 3, dTime, T, mean.data(), sem.data(), cnt.data());
        EXPECT_EQ(r.lastBin, 198) << dTime;
        std::vector<float> three(std::size_t(T + 5), 0.0f), two = three;
        std::fill_n(three.begin(), T, 3.0f);
        std::fill_n(two.begin(), T, 2.0f);
        EXPECT_EQ(cnt, three) << dTime;
        EXPECT_EQ(mean, two) << dTime;
    }
}

// The curves beside the mean distance from the first point and the averaged MSD: standard errors of
// the means and the distance of free diffusion, which the Dlat fit to the mean distances recovers.
TEST(MobilityCurves, StandardErrorsAndDiffusionDistance) {
    const float sd[] = {9, 2, 3, 0}, count[] = {0, 4, 9, 5};
    float sem[] = {-1, -1, -1, -1};
    glidex::SemPerLag(sd, count, 1, 4, sem);
    EXPECT_EQ(std::vector<float>(sem, sem + 4), (std::vector<float>{-1, 1, 1, 0}));   // lag 0 left alone

    std::vector<float> dist(40, -1.0f), ones(40, 1.0f);
    glidex::DiffusionDistancePerLag_um(0.25, 0.04, 1, 40, dist.data());   // sqrt(4 · 0.25 µm²/s · k · 0.04 s)
    EXPECT_EQ(dist[0], -1);
    EXPECT_FLOAT_EQ(dist[1], 0.2f);
    EXPECT_FLOAT_EQ(dist[25], 1.0f);
    EXPECT_EQ(dist[7], glidex::DiffusionDistance_um(0.25, 7, 0.04));
    EXPECT_NEAR(glidex::FitDlatToDistance(dist.data(), ones.data(), 40, 0.04, 0.2), 0.25, 0.002);
}

TEST(FarthestFromStart, OfTheSelectedTracksInTableOrder) {
    SPOT t[3];
    const std::vector<float> x[] = {{0, 3, 1}, {0, 30}, {7}}, y[] = {{0, 4, 0}, {0, 0}, {7}};
    for (int i = 0; i < 3; ++i) {
        const int len = int(x[i].size());
        t[i].selected = i != 1;
        t[i].len = len;
        ASSERT_TRUE(t[i].AllocatePoints(len));
        for (int p = 0; p < len; ++p) t[i].X[p] = x[i][std::size_t(p)], t[i].Y[p] = y[i][std::size_t(p)];
    }
    float out[3] = {9, 9, 9};
    EXPECT_EQ(glidex::FarthestFromStartOfSelected_um(t, 3, out, 3), 2);
    EXPECT_EQ(out[0], 5);   // the point 3, 4 µm away
    EXPECT_EQ(out[1], 0);   // one point
    EXPECT_EQ(glidex::FarthestFromStartOfSelected_um(t, 3, out, 1), 1);
}

// ---- the analyses in the main window ----

class GlidexMobilityViews : public RunningGlidex {
protected:
    void SetUp() override {
        RunningGlidex::SetUp();
        f->dTime = 1;
    }

    // Track i moving `perFrame` µm along X per frame, measured as the reader does.
    SPOT& Line(int i, int len, float perFrame) {
        SPOT& t = f->spot[i];
        t.good = true;
        t.len = len;
        t.AllocatePoints(len);
        for (int p = 0; p < len; ++p) {
            t.X[p] = perFrame * float(p);
            t.time[p] = float(p);
        }
        f->MeasureTrack(t, true);
        f->objNum = std::max(f->objNum, i + 1);
        return t;
    }
    float L(int r, int k) const { return f->leftData[r][k]; }
    float R(int r, int k) const { return f->rightData[r][k]; }

    TScriptedHost& host = px::test::Host();
};

TEST_F(GlidexMobilityViews, IntensityMapAveragesDlatPerBin) {
    const float intens[] = {10, 12, 25}, dlat[] = {1, 3, 5};
    for (int i = 0; i < 3; ++i) {
        SPOT& t = Line(i, 20, 0.1f);
        t.intens = intens[i];
        t.Dlat = dlat[i];
    }
    f->intBin = 10;
    f->L_ShowIntMobDistrClick(f);
    TPxgraph* g = f->LeftGraph;
    EXPECT_EQ(g->lastXval, 3);   // the brightest track's bin is drawn
    EXPECT_FLOAT_EQ(L(0, 2), 20);
    EXPECT_FLOAT_EQ(L(2, 1), 2);
    EXPECT_FLOAT_EQ(L(1, 1), float(1 / std::sqrt(2.0)));
    EXPECT_FLOAT_EQ(L(3, 1), 2);
    EXPECT_FLOAT_EQ(L(2, 2), 5);   // a bin of one track: error 0, count 1
    EXPECT_FLOAT_EQ(L(1, 2), 0);
    EXPECT_FLOAT_EQ(L(3, 2), 1);
    EXPECT_EQ(g->numOfGraphs, 3);
    EXPECT_EQ(g->graphAttr[1].grType, gtVarVal);
    EXPECT_TRUE(g->graphAttr[3].useY1);
    EXPECT_EQ(g->axXlab, "Spot Intensity (A.U.)");
    EXPECT_EQ(g->axY0lab, "Mobility (µm2/s)");
    EXPECT_FLOAT_EQ(g->lastXaxVal, 25);
    EXPECT_FLOAT_EQ(g->lastY0axVal, 6);

    std::vector<float> before(&f->leftData[0][0], &f->leftData[0][0] + 5 * TMainForm::kRowLen);
    f->ShowFreqClick(f);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), &f->leftData[0][0]));
}

TEST_F(GlidexMobilityViews, LengthMapHasOneBinPerLength) {
    const int lens[] = {20, 20, 30};
    for (int i = 0; i < 3; ++i) Line(i, lens[i], 0.1f).Dlat = float(i + 1);
    f->averDlat = 0.5;
    f->DlatSD = 0.12345;
    f->L_ShowDlatLenDistrClick(f);
    TPxgraph* g = f->LeftGraph;
    EXPECT_EQ(g->lastXval, 31);
    EXPECT_FLOAT_EQ(L(0, 30), 30);
    EXPECT_FLOAT_EQ(L(2, 20), 1.5f);
    EXPECT_FLOAT_EQ(L(3, 20), 2);
    EXPECT_FLOAT_EQ(L(2, 30), 3);
    EXPECT_EQ(g->numOfGraphs, 5);
    EXPECT_EQ(g->axXlab, "Track Length (points)");
    EXPECT_FLOAT_EQ(g->lastXaxVal, 31);
    EXPECT_EQ(g->Note0, "Aver. Dlat=0.5µm2/s, SD=0.123");
}

TEST_F(GlidexMobilityViews, SlopeHistogramOfUniformMotion) {
    for (int i = 0; i < 3; ++i) Line(i, 40, 0.2f * float(i + 1));
    Line(3, 40, 0);   // static: no slope
    Line(4, 6, 1);    // too short: no slope
    f->DlatBin = 0.3;
    f->L_MobilitySlopeDistClick(f);
    TPxgraph* g = f->LeftGraph;
    EXPECT_EQ(f->numOFgood, 5);
    // Outline of bins 0 .. 6: 14 points, the last two at the height of bin 6 (slope 2).
    EXPECT_EQ(g->graphAttr[1].grType, gtLine);
    EXPECT_EQ(g->lastXval, 14);
    EXPECT_FLOAT_EQ(L(0, 12), 1.8f);
    EXPECT_FLOAT_EQ(L(0, 13), 2.1f);
    EXPECT_FLOAT_EQ(L(1, 12), 3);
    EXPECT_FLOAT_EQ(L(1, 11), 0);
    EXPECT_EQ(g->Note0, "Aver. Slope=2");
    EXPECT_EQ(g->axXlab, "Slope");

    g->graphAttr[1].grType = gtBar;
    f->ShowFreqClick(f);
    EXPECT_EQ(g->lastXval, 7);
    EXPECT_FLOAT_EQ(L(1, 6), 100);
    EXPECT_EQ(g->axY0lab, "Frequency (%)");
    f->ShowFreqClick(f);

    struct Case {
        double bin;
        int bars, outline;
    } cases[] = {{10, 1, 2}, {0.0003, 6667, 10000}};   // all in bin 0; beyond 5,000 bins
    for (const Case& c : cases) {
        f->DlatBin = c.bin;
        g->graphAttr[1].grType = gtBar;
        f->CalcDist(f->spot);
        EXPECT_EQ(g->lastXval, c.bars) << c.bin;
        g->graphAttr[1].grType = gtDot;
        f->CalcDist(f->spot);
        EXPECT_EQ(g->lastXval, c.outline) << c.bin;
    }
}

TEST_F(GlidexMobilityViews, DlatOverTimeUsesThePointsOwnTimes) {
    struct Pts {
        std::vector<float> time, mob;
    };
    const Pts tracks[] = {
        {{0, 1, 2}, {1, 2, 3}},
        {{0, 2, 5}, {3, 4, 100}},   // frame 5, the last (T = 5), is not counted
        {{1.4f, 3.2f}, {6, 8}},     // frame 3 holds one point only
        {{3.6f, 4.3f}, {1, 3}},     // each point in its nearest frame
    };
    for (int i = 0; i < 4; ++i) {
        SPOT& t = Line(i, int(tracks[i].time.size()), 0.1f);
        for (int j = 0; j < t.len; ++j) {
            t.time[j] = tracks[i].time[std::size_t(j)];
            t.mob[j] = tracks[i].mob[std::size_t(j)];
        }
    }
    f->maxTimeSec = 5.4;
    f->R_ShowDlatVerTimeClick(f);
    TPxgraph* g = f->RightGraph;
    EXPECT_EQ(g->lastXval, 5);
    const float mean[] = {2, 4, 3.5f, 8, 2}, count[] = {2, 2, 2, 1, 2};
    for (int t = 0; t < 5; ++t) {
        EXPECT_FLOAT_EQ(R(0, t), float(t)) << t;
        EXPECT_FLOAT_EQ(R(2, t), mean[t]) << t;
        EXPECT_FLOAT_EQ(R(3, t), count[t]) << t;
    }
    EXPECT_FLOAT_EQ(R(1, 0), float(1 / std::sqrt(2.0)));   // points 1 and 3: SD 1 over sqrt 2
    EXPECT_FLOAT_EQ(R(1, 3), 0);
    EXPECT_EQ(g->axXlab, "Time (s)");
    EXPECT_TRUE(g->graphAttr[3].useY1);
}

TEST_F(GlidexMobilityViews, DlatOverTimeRefusesRecordsOutOfRange) {
    for (int i = 0; i < 3; ++i) Line(i, 5, 0.1f);
    f->dTime = 0.5;
    f->maxTimeSec = 2;
    f->R_ShowDlatVerTimeClick(f);   // the view with an accepted record first
    struct Case {
        double maxTime;
        const char* message;
    } cases[] = {{2.0, nullptr},
                 {1.99, "Record Time is too short for dTime => Aborting"},
                 {50000.0, nullptr},
                 {50000.5, "dTime is too short for Record Time => Aborting"}};
    for (const Case& c : cases) {
        f->maxTimeSec = c.maxTime;
        f->RightGraph->Note0 = "before";
        if (c.message) host.ExpectMessage(c.message);
        f->CalcDist(f->spot);
        EXPECT_EQ(host.Pending(), 0u) << c.maxTime;
        // A refused view shows its empty axes with the refusal, not the picture before.
        EXPECT_EQ(f->RightGraph->Note0, c.message ? c.message : "AverDlat=0.005µm2/s") << c.maxTime;
        EXPECT_EQ(f->RightGraph->lastXval == 0, c.message != nullptr) << c.maxTime;
    }
}

TEST_F(GlidexMobilityViews, FarthestDistanceOfOnePointTracks) {
    for (int i = 0; i < 3; ++i) Line(i, 1, 0);
    for (int k = 0; k < TMainForm::kRowLen; ++k) f->leftData[2][k] = f->leftData[3][k] = f->leftData[4][k] = 7;
    f->L_ShowAbsTrackLenDistrClick(f);
    TPxgraph* g = f->LeftGraph;
    EXPECT_FLOAT_EQ(L(1, 0), 3);
    EXPECT_EQ(g->lastXval, 1);
    EXPECT_EQ(g->Note0, "AverDist=0µm, Tau=0µm");
    EXPECT_EQ(g->Note1, "");
    for (int r : {2, 3, 4}) EXPECT_EQ(L(r, 5), 0) << r;   // nothing of an earlier curve is drawn
    EXPECT_EQ(g->graphAttr[1].grType, gtBar);
    f->ShowFreqClick(f);
    EXPECT_FLOAT_EQ(L(1, 0), 100);
    EXPECT_EQ(g->axY0lab, "Frequency (%)");
}

TEST_F(GlidexMobilityViews, FarthestDistanceHistogramAndItsTail) {
    // Bin b of 0.1 µm holds 20 - b tracks; a distance beyond the 10,000 bins counts in N only.
    int n = 0;
    for (int b = 0; b < 20; ++b)
        for (int c = 0; c < 20 - b; ++c) Line(n++, 2, 0.1f * float(b) + 0.05f);
    Line(n++, 2, 2000);
    f->L_ShowAbsTrackLenDistrClick(f);
    TPxgraph* g = f->LeftGraph;
    EXPECT_EQ(g->lastXval, 20);
    EXPECT_FLOAT_EQ(L(1, 0), 20);
    EXPECT_FLOAT_EQ(L(1, 19), 1);
    double sum = 0;
    for (int k = 0; k < TMainForm::kRowLen; ++k) sum += L(1, k);
    EXPECT_EQ(sum, n - 1);
    EXPECT_NE(g->Note0.find(", offRate="), std::string::npos) << g->Note0;
    EXPECT_GT(L(3, 0), 0);
    EXPECT_EQ(L(3, 19), 0);   // the fit ends before the last bin
}

TEST_F(GlidexMobilityViews, DistanceFromOriginOfUniformMotionByHand) {
    Line(0, 5, 1);
    Line(1, 5, 1);
    Line(2, 3, 1);
    f->L_ShowDlatLenDistrClick(f);   // a left view that leaves averDlat alone
    f->averDlat = 0.5;
    for (int k = 0; k < TMainForm::kRowLen; ++k) f->rightData[5][k] = 7;
    f->R_ShowRMSDClick(f);
    TPxgraph* g = f->RightGraph;
    EXPECT_EQ(g->lastXval, 4);   // lags 0 .. 3 drawn; lag 4 is the last reached
    const float count[] = {0, 3, 3, 2};
    for (int k = 1; k < 4; ++k) {
        EXPECT_FLOAT_EQ(R(0, k), float(k));
        EXPECT_FLOAT_EQ(R(2, k), float(k));
        EXPECT_FLOAT_EQ(R(1, k), 0);
        EXPECT_FLOAT_EQ(R(4, k), count[k]);
    }
    // sqrt(4 D · 3) = 3 at the one fitted lag: D = 0.75.
    EXPECT_NEAR(R(3, 3), 3, 0.05);
    EXPECT_EQ(g->Note0.rfind("AverDlat=0.5µm2/s,Fitted Dlat=0.7", 0), 0u) << g->Note0;
    EXPECT_EQ(g->Note1, "Tau=0s");
    EXPECT_EQ(R(5, 2), 0);                       // no fit: no earlier curve left
    EXPECT_FLOAT_EQ(g->lastY1axVal, 8.0f / 3);   // 4/3 of the count at lag 3

    f->averDlat = 0;
    f->CalcDist(f->spot);
    EXPECT_EQ(g->Note0, "AverDlat=0µm2/s,Fitted Dlat=0µm2/s");
    EXPECT_EQ(R(3, 3), 0);
}

TEST_F(GlidexMobilityViews, DistanceFromOriginCountDecayKeepsItsTauInPercent) {
    for (int i = 0; i < 30; ++i) Line(i, 2 + (i * i) / 30, 0.1f);
    f->L_ShowDlatLenDistrClick(f);
    f->R_ShowRMSDClick(f);
    TPxgraph* g = f->RightGraph;
    const String tauNote = g->Note1;
    EXPECT_NE(tauNote.find(", offRate="), std::string::npos) << tauNote;
    for (int k = 2; k < g->lastXval; ++k) EXPECT_LE(R(4, k), R(4, k - 1)) << k;
    EXPECT_TRUE(g->graphAttr[4].useY1 && g->graphAttr[4].show && g->graphAttr[5].show);
    f->ShowFreqClick(f);
    EXPECT_FLOAT_EQ(R(4, 1), 100);
    EXPECT_EQ(g->Note1, tauNote);
    EXPECT_EQ(g->axY1lab, "Number of objects (%)");
}

}   // namespace
