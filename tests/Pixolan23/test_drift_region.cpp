// Ensemble work on a track table as plain data: drift and its subtraction, nearest spots, green-red
// pairs and their offsets, the left-half resampling, the region cut, the distance from the origin with
// its fit and curves, and the spread map.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "measures/Drift.h"

namespace {

// A track record with its own per-frame arrays over `frames` frames.
struct Tr {
    bool good = true, closed = true, selected = false;
    int first = 0, len = 0;
    float *spInt = nullptr, *cX = nullptr, *cY = nullptr, *redInt = nullptr;
};

struct Table {
    explicit Table(int frames) : frames(frames) {}
    int frames;
    std::vector<Tr> t;
    std::vector<std::vector<float>> store;
    // A track over first .. first+len-1 at (x(i), y(i)) µm, i the point index.
    template <class FX, class FY>
    Tr& Add(int first, int len, FX x, FY y) {
        for (int a = 0; a < 4; ++a) store.emplace_back(std::size_t(frames), 0.0f);
        Tr r;
        r.first = first;
        r.len = len;
        const std::size_t b = store.size() - 4;
        r.spInt = store[b].data();
        r.cX = store[b + 1].data();
        r.cY = store[b + 2].data();
        r.redInt = store[b + 3].data();
        for (int i = 0; i < len; ++i) {
            r.cX[first + i] = float(x(i));
            r.cY[first + i] = float(y(i));
            r.spInt[first + i] = 100.0f + float(i);
        }
        t.push_back(r);
        return t.back();
    }
    void Fix() {   // pointers stay valid: store is reserved by the tests
    }
};

TEST(Drift, TwoTracksMovingTogetherGiveTheirShiftAndLateStartersCountOnlyAfterTheirFirstFrame) {
    Table tb(10);
    tb.store.reserve(64);
    tb.Add(
        0, 10, [](int i) { return 1 + 0.1 * i; }, [](int i) { return -0.2 * i; });
    tb.Add(
        0, 10, [](int i) { return 5 + 0.1 * i; }, [](int i) { return 3 - 0.2 * i; });
    tb.Add(
        5, 5, [](int i) { return 7 + 0.1 * i; }, [](int i) { return 1 - 0.2 * i; });
    tb.Add(
          0, 10, [](int i) { return 9.0 * i; }, [](int) { return 0.0; })
        .good = false;   // not used
    float cx[10], cy[10];
    std::fill_n(cx, 10, 55.0f);
    std::fill_n(cy, 10, 55.0f);
    const auto run = pxmeas::CalcDrift(tb.t.data(), int(tb.t.size()), 10, cx, cy);
    EXPECT_TRUE(run.tooFewFrames.empty());
    for (int i = 0; i < 6; ++i) {   // the third track counts only after its first frame 5
        EXPECT_NEAR(cx[i], 0.1 * i, 1e-5) << i;
        EXPECT_NEAR(cy[i], -0.2 * i, 1e-5) << i;
    }
    for (int i = 6; i < 10; ++i) EXPECT_NEAR(cx[i], (0.2 * i + 0.1 * (i - 5)) / 3, 1e-5) << i;
    // twice subtracts twice
    pxmeas::CorrectDrift(tb.t.data(), int(tb.t.size()), 10, cx, cy);
    EXPECT_NEAR(tb.t[0].cX[3], 1.0, 1e-5);
    pxmeas::CorrectDrift(tb.t.data(), int(tb.t.size()), 10, cx, cy);
    EXPECT_NEAR(tb.t[0].cX[3], 1.0 - 0.3, 1e-5);
    EXPECT_NEAR(tb.t[2].cX[9], 7.4 - 2 * cx[9], 1e-5);
    EXPECT_EQ(tb.t[3].cX[9], 81.0f);   // not good: untouched
}

TEST(Drift, FramesWithFewerThanTwoTracksKeepTheirEntries) {
    Table tb(6);
    tb.store.reserve(16);
    tb.Add(
        0, 6, [](int i) { return 0.5 * i; }, [](int) { return 0.0; });
    tb.Add(
        2, 4, [](int i) { return 0.5 * i; }, [](int) { return 0.0; });
    float cx[6] = {9, 9, 9, 9, 9, 9}, cy[6] = {9, 9, 9, 9, 9, 9};
    const auto run = pxmeas::CalcDrift(tb.t.data(), 2, 6, cx, cy);
    // frame 2 is the second track's first frame: only one track counts there
    EXPECT_EQ(run.tooFewFrames, (std::vector<int>{1, 2}));
    EXPECT_EQ(cx[0], 0.0f);
    EXPECT_EQ(cx[1], 9.0f);
    EXPECT_EQ(cx[2], 9.0f);
    EXPECT_NEAR(cx[3], (1.5 + 0.5) / 2, 1e-6);
}

TEST(PairShift, OnlyOffsetsWithinHalfAMicrometreCount) {
    const auto p = pxmeas::MeanPairShift({0.1f, 0.3f, 1000.0f, 0.6f, -0.5f}, {0.2f, 0.0f, 1000.0f, 0.0f, 0.1f});
    EXPECT_EQ(p.pairs, 3);
    EXPECT_NEAR(p.shiftX_um, (0.1 + 0.3 - 0.5) / 3, 1e-6);
    const auto q = pxmeas::MeanPairShiftWithin5({4.0f, 1.0f, 9.0f}, {0.0f, 1.0f, 0.0f}, {4.0f, 1.414f, 9.0f});
    EXPECT_EQ(q.pairs, 2);
    EXPECT_NEAR(q.shiftX_um, 2.5, 1e-6);
}

// A spot of the current frame as the pairing and the pair display see it.
struct Sp {
    bool closed = false;
    int redInd = -1;
    float absX = 0, absY = 0;   // µm
    float dX = 1000, dY = 1000, dist = 0;
};

TEST(Nearest, DistanceToTheNearestOtherSpotAndTiesKeepTheFirst) {
    std::vector<Sp> s(4);
    s[1].absX = 3;
    s[1].absY = 4;
    s[2].absX = 3;
    s[2].absY = 4.5f;
    s[3].absX = 6;
    s[3].absY = 4;
    pxmeas::NearestDistancesUm(s.data(), 4);
    EXPECT_FLOAT_EQ(s[0].dist, 5.0f);
    EXPECT_FLOAT_EQ(s[1].dist, 0.5f);
    EXPECT_FLOAT_EQ(s[2].dist, 0.5f);
    EXPECT_FLOAT_EQ(s[3].dist, 3.0f);
    pxmeas::NearestDistancesUm(s.data(), 1);   // alone
    EXPECT_EQ(s[0].dist, 10000.0f);
    // (4.5, 4) is 1.5 µm from s[1] and from s[3]: the first counts; an index may be left out
    EXPECT_EQ(pxmeas::NearestUm(4.5f, 4.0f, s.data(), 4).index, 1);
    EXPECT_EQ(pxmeas::NearestUm(3.0f, 4.0f, s.data(), 4, 1).index, 2);
    EXPECT_EQ(pxmeas::NearestUm(3.0f, 4.0f, s.data(), 0).index, -1);
}

TEST(PairWithNearestRed, OffsetsInTheFirstBuildDistanceInTheSecond) {
    std::vector<Sp> red(2);
    red[0].absX = 1.125f;
    red[0].absY = 0.75f;
    red[1].absX = 9;
    red[1].absY = 9;
    for (bool buildL : {false, true}) {
        SCOPED_TRACE(buildL);
        std::vector<Sp> g(3);
        g[0].absX = g[0].absY = 1;
        g[1].absX = g[1].absY = 5;       // 5.66 µm from red 1, 5.75 from red 0
        g[2].absX = g[2].absY = 20000;   // no red spot nearer than 10,000 µm
        g[2].redInd = 7;
        pxmeas::PairWithNearestRed(g.data(), 3, red.data(), 2, buildL);
        EXPECT_EQ(g[0].redInd, 0);
        EXPECT_EQ(g[1].redInd, 1);
        if (!buildL) {
            EXPECT_EQ(g[0].dX, -0.125f);
            EXPECT_EQ(g[0].dY, 0.25f);
            EXPECT_EQ(g[1].dX, -4.0f);
            EXPECT_EQ(g[2].redInd, 7);   // left alone
            EXPECT_EQ(g[2].dX, 1000.0f);
            EXPECT_EQ(g[0].dist, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(g[0].dist, std::hypot(0.125f, 0.25f));
            EXPECT_FLOAT_EQ(g[1].dist, std::sqrt(32.0f));
            EXPECT_EQ(g[2].redInd, -1);
            EXPECT_EQ(g[2].dist, 10000.0f);
            EXPECT_EQ(g[0].dX, 1000.0f);
        }
    }
}

TEST(PairOffsets, WholeNanometresTowardZeroWithinHalfAMicrometre) {
    struct Case {
        float dX, dY;
        bool shown;
        int dXnm, dYnm;
    };
    // clang-format off
    const Case cases[] = {
        {0.25f, 0.0f, true, 250, 0},
        {0.0129f, -0.0129f, true, 12, -12},
        {0.5f, -0.5f, true, 500, -500},
        {0.5001f, 0.0f, false, 500, 0},
        {0.0f, -0.6f, false, 0, -600},
        {1000.0f, 1000.0f, false, 1000000, 1000000},
    };
    // clang-format on
    for (const Case& c : cases) {
        const pxmeas::PairOffsetNm o = pxmeas::PairOffsetOnImage(c.dX, c.dY);
        EXPECT_EQ(o.shown, c.shown) << c.dX << " " << c.dY;
        EXPECT_EQ(o.dX_nm, c.dXnm) << c.dX;
        EXPECT_EQ(o.dY_nm, c.dYnm) << c.dY;
    }
    // Means over the shown pairs of the spots that are not closed tracks.
    std::vector<Sp> s(6);
    const float dX[] = {0.25f, 0.125f, -0.375f, 0.6f, 0.01f, 0.0f};
    const float dY[] = {0.0f, 0.0f, 0.001953125f, 0.0f, 0.01f, -0.00390625f};   // 1.95 nm, -3.9 nm
    for (int i = 0; i < 6; ++i) {
        s[i].dX = dX[i];
        s[i].dY = dY[i];
    }
    s[4].closed = true;
    const pxmeas::PairOffsetStats p = pxmeas::PairOffsetMeans(s.data(), 6);
    EXPECT_EQ(p.pairs, 4);
    EXPECT_DOUBLE_EQ(p.meanX_nm, 0.0);
    EXPECT_DOUBLE_EQ(p.meanAbsX_nm, 750.0 / 4);
    EXPECT_DOUBLE_EQ(p.meanY_nm, -0.5);
    EXPECT_DOUBLE_EQ(p.meanAbsY_nm, 1.0);
    EXPECT_EQ(pxmeas::PairOffsetMeans(s.data(), 0).pairs, 0);
}

std::vector<std::uint16_t> Frame(int w, int h, unsigned seed) {
    std::vector<std::uint16_t> f(std::size_t(w) * h);
    std::mt19937 rng(seed);
    for (auto& v : f) v = std::uint16_t(rng() % 60000);
    return f;
}

TEST(ShiftLeftHalf, ConstructionValuesKeepTheHalfButItsLastColumnAndRow) {
    const int w = 9, h = 5;   // half 4
    auto f = Frame(w, h, 1);
    const auto before = f;
    pxmeas::ShiftLeftHalf(f.data(), w, h, 0, 0, 1, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            if (x >= 4) EXPECT_EQ(f[i], before[i]) << x << "," << y;              // right half
            else if (x == 3 || y == h - 1) EXPECT_EQ(f[i], 0) << x << "," << y;   // last column and row
            else EXPECT_EQ(f[i], before[i]) << x << "," << y;
        }
}

TEST(ShiftLeftHalf, DirectSumsEqualTheSupersampledBuffer) {
    const struct {
        double sx, sy, scX, scY;
    } cases[] = {
        {0.35, 0.72, 1, 1}, {1.05, 0.0, 1.3, 0.8}, {0.0, 2.51, 0.55, 1.7}, {-0.2, 0.1, 1, 1}, {0.999, 0.333, 2.2, 2.2},
    };
    for (const auto& c : cases) {
        const int w = 24, h = 13;
        auto a = Frame(w, h, 7), b = a;
        pxmeas::ShiftLeftHalf(a.data(), w, h, c.sx, c.sy, c.scX, c.scY);
        pxmeas::ShiftLeftHalfSupersampled(b.data(), w, h, c.sx, c.sy, c.scX, c.scY);
        EXPECT_EQ(a, b) << c.sx << " " << c.sy << " " << c.scX << " " << c.scY;
    }
}

TEST(ShiftLeftHalf, LargeFramesAndMissingPixelSizes) {
    // 5 million pixels, no 100-fold buffer
    const int w = 2500, h = 2000;
    std::vector<std::uint16_t> f(std::size_t(w) * h, 7);
    pxmeas::ShiftLeftHalf(f.data(), w, h, 0.55, 0.55, 1, 1);
    EXPECT_EQ(f[0], 8);   // 121 cells of 7, integer-divided by 100
    EXPECT_EQ(f[std::size_t(h - 1) * w], 0);
    EXPECT_EQ(pxmeas::ShiftPixels(0.5, 0), 0.0);
    EXPECT_EQ(pxmeas::ShiftPixels(0.5, -3), 0.0);
    EXPECT_EQ(pxmeas::ShiftPixels(0, 0), 0.0);
    EXPECT_NEAR(pxmeas::ShiftPixels(0.5, 100), 5.0, 1e-12);
    // a shift that is not a number leaves every pixel of the half 0, and writes nothing outside
    std::vector<std::uint16_t> g(16 * 4, 3);
    pxmeas::ShiftLeftHalf(g.data(), 16, 4, std::nan(""), 0, 1, 1);
    EXPECT_EQ(g[0], 0);
    EXPECT_EQ(g[15], 3);
}

TEST(RegionCut, PiecesInsideTheRegionLongerThanTenPoints) {
    Table tb(100);
    tb.store.reserve(32);
    // inside for 12 points, outside for 3, inside for 15, outside 5, inside exactly 10
    auto x = [](int i) { return (i < 12) ? 5.0 : (i < 15) ? 50.0 : (i < 30) ? 5.0 : (i < 35) ? 50.0 : 5.0; };
    tb.Add(10, 45, x, [](int) { return 5.0; });
    tb.Add(
          0, 30, [](int) { return 5.0; }, [](int) { return 5.0; })
        .closed = false;   // not used
    tb.Add(
        0, 11, [](int) { return 5.0; }, [](int) { return 5.0; });   // exactly 11: kept
    tb.Add(
        0, 20, [](int) { return 10.0; }, [](int) { return 5.0; });   // on the edge: outside
    const pxmeas::RegionUm fwd{1, 1, 10, 10}, back{10, 10, 1, 1};
    for (const auto& r : {fwd, back}) {
        const auto run = pxmeas::CutToRegion(tb.t.data(), int(tb.t.size()), 100, r);
        ASSERT_EQ(run.pieces.size(), 3u);
        EXPECT_EQ(run.pieces[0].track, 0);
        EXPECT_EQ(run.pieces[0].first, 10);
        EXPECT_EQ(run.pieces[0].len, 12);
        EXPECT_EQ(run.pieces[1].first, 25);
        EXPECT_EQ(run.pieces[1].len, 15);
        EXPECT_EQ(run.pieces[2].track, 2);
        EXPECT_EQ(run.pieces[2].len, 11);
        EXPECT_FALSE(run.truncated());
    }
}

TEST(RegionCut, AtMost5000Pieces) {
    // one track of 5,001 inside runs of 11 points split by single outside points
    const int frames = 5001 * 12;
    Table tb(frames);
    tb.store.reserve(8);
    tb.Add(
        0, frames, [](int i) { return i % 12 == 11 ? 50.0 : 5.0; }, [](int) { return 5.0; });
    const auto run = pxmeas::CutToRegion(tb.t.data(), 1, frames, {1, 1, 10, 10});
    EXPECT_EQ(run.pieces.size(), 5000u);
    EXPECT_TRUE(run.truncated());
}

TEST(DistFromOrigin, RandomWalksOfKnownDiffusionAreFitted) {
    const double D = 0.5, dt = 0.05;   // µm²/s, s
    const int frames = 200, tracks = 400;
    Table tb(frames);
    tb.store.reserve(4 * tracks);
    std::mt19937 rng(3);
    std::normal_distribution<double> step(0, std::sqrt(2 * D * dt));
    for (int k = 0; k < tracks; ++k) {
        std::vector<double> x(60), y(60);
        for (int i = 1; i < 60; ++i) {
            x[i] = x[i - 1] + step(rng);
            y[i] = y[i - 1] + step(rng);
        }
        tb.Add(
            k % 100, 60, [&](int i) { return 10 + x[i]; }, [&](int i) { return 10 + y[i]; });
    }
    std::vector<float> time(frames);
    for (int i = 0; i < frames; ++i) time[i] = float(dt * i);
    const auto o = pxmeas::DistFromOrigin(tb.t.data(), tracks, frames, time.data(), 0.5);
    EXPECT_EQ(o.L, 59);
    EXPECT_NEAR(o.dt_s, dt, 1e-6);
    EXPECT_EQ(o.num[1], tracks);
    // mean distance of a 2-D walk is sqrt(pi D t); grid step 0.01
    EXPECT_NEAR(o.D, D, 0.05);
    EXPECT_GT(o.radSD[10], 0);
    // an empty grid leaves D and the offset 0
    const auto z = pxmeas::DistFromOrigin(tb.t.data(), tracks, frames, time.data(), 0.0);
    EXPECT_EQ(z.D, 0.0);
    EXPECT_EQ(z.offset, 0.0);
}

TEST(DistFromOrigin, ShortTracksGiveLagOneOrNothing) {
    Table tb(10);
    tb.store.reserve(16);
    tb.Add(
        0, 1, [](int) { return 1.0; }, [](int) { return 1.0; });
    float time[10] = {0, 0.1f};
    EXPECT_EQ(pxmeas::DistFromOrigin(tb.t.data(), 1, 10, time, 1.0).L, 0);
    tb.Add(
        3, 2, [](int i) { return 3.0 * i; }, [](int i) { return 4.0 * i; });
    const auto o = pxmeas::DistFromOrigin(tb.t.data(), 2, 10, time, 1.0);
    EXPECT_EQ(o.L, 1);
    EXPECT_DOUBLE_EQ(o.rad[1], 5.0);
}

TEST(DistFromOrigin, CurvesOfTheViewFromOneLagOn) {
    pxmeas::OriginDistance o;
    o.L = 4;
    o.dt_s = 0.1;
    o.D = 0.5;
    o.offset = 0.2;
    for (int n = 1; n < 4; ++n) {
        o.rad[n] = n;
        o.radSD[n] = 0.5 * n;
        o.num[n] = (n + 1) * (n + 1);
    }
    o.rad[4] = 99;   // lag L is not a row
    float t[6], sem[6], mean[6], model[6], count[6];
    for (float* r : {t, sem, mean, model, count}) std::fill_n(r, 6, -7.0f);
    EXPECT_DOUBLE_EQ(pxmeas::OriginCurves(o, 6, t, sem, mean, model, count), 3.0);
    EXPECT_EQ(t[0], -7.0f);
    EXPECT_EQ(mean[4], -7.0f);
    for (int n = 1; n < 4; ++n) {
        EXPECT_FLOAT_EQ(t[n], 0.1f * n) << n;
        EXPECT_FLOAT_EQ(sem[n], 0.5f * n / (n + 1)) << n;
        EXPECT_FLOAT_EQ(mean[n], float(n)) << n;
        EXPECT_FLOAT_EQ(model[n], float(std::sqrt(M_PI * 0.05 * n) + 0.2)) << n;
        EXPECT_FLOAT_EQ(count[n], float((n + 1) * (n + 1))) << n;
    }
    // fewer rows than lags: only those written
    std::fill_n(mean, 6, -7.0f);
    EXPECT_DOUBLE_EQ(pxmeas::OriginCurves(o, 2, t, sem, mean, model, count), 1.0);
    EXPECT_EQ(mean[2], -7.0f);

    // Distances that follow the model exactly: the fit finds its D and the model curve meets them.
    pxmeas::OriginDistance e;
    e.L = 30;
    e.dt_s = 0.05;
    for (int n = 1; n < e.L; ++n) {
        e.rad[n] = pxmeas::OriginModel_um(0.4, e.dt_s, n, 0);
        e.num[n] = 10;
    }
    pxmeas::FitOriginDistance(e, 1.0);
    EXPECT_NEAR(e.D, 0.4, 1e-9);
    EXPECT_EQ(e.offset, 0.0);
    pxmeas::OriginCurves(e, 6, t, sem, mean, model, count);   // the rows the arrays hold
    EXPECT_FLOAT_EQ(model[5], mean[5]);
}

TEST(Spread, DisplacementsFromTheCentreAndPointsOutsideAreNotCounted) {
    const int frames = 20, w = 40, h = 30;
    Table tb(frames);
    tb.store.reserve(32);
    tb.Add(
        0, 10, [](int i) { return 1 + 0.1 * i; }, [](int i) { return 2 - 0.05 * i; });
    tb.Add(
        4, 10, [](int) { return 3.0; }, [](int) { return 3.0; });
    tb.Add(
        0, 10, [](int i) { return i == 5 ? std::nan("") : 0.0; }, [](int) { return 0.0; });
    tb.Add(
        0, 10, [](int i) { return i == 5 ? 1e30 : 0.0; }, [](int) { return 0.0; });
    tb.Add(
        0, 5, [](int) { return 0.0; }, [](int) { return 0.0; });   // len 5: not longer than t = 5
    std::vector<std::uint16_t> buf(std::size_t(w) * h, 0);
    EXPECT_EQ(pxmeas::SpreadMap(tb.t.data(), 5, frames, 0, 10.0, buf.data(), w, h), 5);
    EXPECT_EQ(buf[15 * w + 20], 5);
    std::fill(buf.begin(), buf.end(), 0);
    EXPECT_EQ(pxmeas::SpreadMap(tb.t.data(), 5, frames, 5, 10.0, buf.data(), w, h), 2);
    EXPECT_EQ(buf[std::size_t(12) * w + 20 + 5], 1);   // (0.5, -0.25) µm at 10 pixels per µm: 12.5 cut to 12
    EXPECT_EQ(buf[15 * w + 20], 1);
}

}   // namespace
