// Pairs of tracks: finding dual tracks, the actions on pairs, fitting tracks together, the nearest-
// neighbour distances and the binding-time exports (numbers and the main window's commands).
#include "Program.h"
#include "RunningGlidex.h"
#include "ScriptedHost.h"
#include "TestDriver.h"
#include "TestTmp.h"
#include "main.h"
#include "stats/Duals.h"

#include <functional>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>

namespace {

using glidex::SPOT;

// A table of n zeroed records.
struct Table {
    // Owns n SPOT records through t; Track fills one of them.
    explicit Table(int n) : n(n), t(new SPOT[std::size_t(n)]) {}
    // Track i: len points from frame first at (x0 + p·dx, y), intensity I, selected and good.
    SPOT& Track(int i, int first, int len, float x0, float y, float I = 100, float dx = 0.01f) {
        SPOT& s = t[i];
        // Points are allocated before len is set; iRed starts at −1000 at every point, the value
        // the crosstalk test expects wherever nothing was written.
        s.AllocatePoints(len);
        s.len = len;
        s.first = first;
        s.good = s.selected = true;
        for (int p = 0; p < len; ++p) {
            s.X[p] = x0 + dx * float(p);
            s.Y[p] = y;
            s.I[p] = I;
            s.iRed[p] = -1000;
        }
        return s;
    }
    SPOT& operator[](int i) { return t[i]; }
    int n;
    std::unique_ptr<SPOT[]> t;
};

// Lead of 16 points from frame 0, partner of 12 from frame 4, 0.1 µm apart at every common frame.
void WorkedPair(Table& tb) {
    // Lead: frames 0 … 15 at y 5. Partner: frames 4 … 15 at y 5.1, with X copied so that partner
    // point q sits at lead point q + 4, 0.1 µm away and inside the 0.2 limit.
    tb.Track(0, 0, 16, 5, 5);
    SPOT& b = tb.Track(1, 4, 12, 5, 5.1f);
    for (int q = 0; q < 12; ++q) b.X[q] = tb[0].X[q + 4];
}

TEST(Duals, WorkedPairRunOpenAtTheEnd) {
    Table tb(2);
    WorkedPair(tb);
    // Arguments are a distance limit of 0.2 µm and a minimum of 10 close frames; the return value
    // is the number of pairs.
    EXPECT_EQ(glidex::FindDualTracks(tb.t.get(), 2, 0.2, 10), 1);
    const SPOT &a = tb[0], &b = tb[1];
    EXPECT_EQ(a.doubleInd, 1);
    EXPECT_EQ(b.doubleInd, 0);
    // The lead records the run: 12 common frames, and because the run lasts to the end, firstPoint
    // is 3, one before the first common lead point 4.
    EXPECT_EQ(a.stopTime[0], 12);
    EXPECT_EQ(a.firstPoint[0], 3);
    EXPECT_EQ(a.framesBefore, -1);
    EXPECT_EQ(a.framesAfter, 0);
    EXPECT_EQ(a.timeBeforeBinding, 1);
    // Here the partner's run fields stay 0, and the lead carries them.
    EXPECT_EQ(b.stopTime[0], 0);
    EXPECT_EQ(b.firstPoint[0], 0);
    EXPECT_EQ(b.framesBefore, 0);
    EXPECT_EQ(b.timeBeforeBinding, 0);
    EXPECT_TRUE(a.good && b.good);
}

TEST(Duals, WorkedPairRunEndedInsideTheWalk) {
    Table tb(2);
    WorkedPair(tb);
    // Partner point 11 is lead point 15; 0.5 µm is past the limit, so the run covers lead points 4
    // … 14.
    tb[1].Y[11] = 5.5f;   // 0.5 µm away at lead point 15
    EXPECT_EQ(glidex::FindDualTracks(tb.t.get(), 2, 0.2, 10), 1);
    // A run that closes inside the lead is recorded from its own start (4, not 3) with 11 frames,
    // and framesBefore becomes 0 instead of −1.
    EXPECT_EQ(tb[0].stopTime[0], 11);
    EXPECT_EQ(tb[0].firstPoint[0], 4);
    EXPECT_EQ(tb[0].framesBefore, 0);
    EXPECT_EQ(tb[0].framesAfter, 0);
    EXPECT_EQ(tb[0].timeBeforeBinding, 2);
}

TEST(Duals, ShortRunAndThreeCloseTracks) {
    Table tb(2);
    tb.Track(0, 0, 30, 1, 1);
    SPOT& b = tb.Track(1, 0, 30, 1, 5);   // far away but 9 frames (minNumDataPoints - 1)
    // The tracks are close for frames 10 … 18 only: 9 frames, one short of 10, so no pair forms
    // and both tracks lose good.
    for (int p = 10; p < 19; ++p) b.Y[p] = 1.05f;
    EXPECT_EQ(glidex::FindDualTracks(tb.t.get(), 2, 0.2, 10), 0);
    EXPECT_FALSE(tb[0].good || tb[1].good);
    EXPECT_EQ(tb[0].doubleInd, -1);

    Table three(3);
    // Three tracks 0.01 µm apart: the first two pair, and the third, left without a partner, is
    // marked not good.
    for (int i = 0; i < 3; ++i) three.Track(i, 0, 20, 1, 1 + 0.01f * float(i));
    EXPECT_EQ(glidex::FindDualTracks(three.t.get(), 3, 0.2, 10), 1);
    EXPECT_EQ(three[0].doubleInd, 1);
    EXPECT_EQ(three[1].doubleInd, 0);
    EXPECT_EQ(three[2].doubleInd, -1);
    EXPECT_TRUE(three[0].good && three[1].good);
    EXPECT_FALSE(three[2].good);
}

TEST(Duals, CrosstalkRatioForARejectedCandidate) {
    Table tb(2);
    tb.Track(0, 0, 20, 1, 1, 100);
    SPOT& b = tb.Track(1, 0, 20, 1, 5, 10);
    // Close for frames 3 … 5 only, too short to pair, yet iRed is still written there as (partner
    // I − 0.09 · lead I) / lead I = (10 − 9)/100 = 0.01; every other point keeps −1000.
    for (int p = 3; p < 6; ++p) b.Y[p] = 1.1f;   // close for 3 frames only
    EXPECT_EQ(glidex::FindDualTracks(tb.t.get(), 2, 0.2, 10), 0);
    for (int p = 0; p < 20; ++p) {
        const float expect = p >= 3 && p < 6 ? (10 - 0.09f * 100) / 100 : -1000.0f;
        EXPECT_FLOAT_EQ(tb[0].iRed[p], expect) << p;
    }
}

// Two tracks from the same frame, together throughout: the run is recorded from point -1.
TEST(Duals, LeaveDualsPartsOnlyKeepsARunFromTheFirstPoint) {
    Table tb(3);
    tb.Track(0, 7, 20, 1, 1);
    tb.Track(1, 7, 20, 1, 1.05f);
    tb.Track(2, 0, 20, 50, 50);
    for (int p = 0; p < 20; ++p) tb[0].X[p] = tb[1].X[p] = float(p);
    ASSERT_EQ(glidex::FindDualTracks(tb.t.get(), 3, 0.2, 10), 1);
    // The tracks are together from the first point to the last, so firstPoint is −1 and the run
    // covers all 20 frames.
    EXPECT_EQ(tb[0].firstPoint[0], -1);
    EXPECT_EQ(tb[0].stopTime[0], 20);
    // Keeps each lead's run points; the partner and the lone track lose good.
    glidex::LeaveDualsPartsOnly(tb.t.get(), 3);
    EXPECT_EQ(tb[0].len, 20);
    EXPECT_EQ(tb[0].first, 7);
    EXPECT_EQ(tb[0].X[0], 0.0f);
    EXPECT_EQ(tb[0].X[19], 19.0f);
    EXPECT_EQ(tb[0].firstPoint[0], -1);   // the pair fields stay
    EXPECT_TRUE(tb[0].good);
    EXPECT_FALSE(tb[1].good || tb[2].good);

    // A run inside the track: points firstPoint .. firstPoint + stopTime - 1 move to the front.
    Table cut(1);
    cut.Track(0, 10, 20, 0, 0);
    for (int p = 0; p < 20; ++p) cut[0].X[p] = float(p);
    cut[0].firstPoint[0] = 4;
    cut[0].stopTime[0] = 12;
    glidex::LeaveDualsPartsOnly(cut.t.get(), 1);
    EXPECT_EQ(cut[0].len, 12);
    // first moves on by firstPoint (10 + 4 = 14), and len becomes stopTime, 12.
    EXPECT_EQ(cut[0].first, 14);
    EXPECT_EQ(cut[0].X[0], 4.0f);
    EXPECT_EQ(cut[0].X[11], 15.0f);
}

TEST(Duals, DynamicBindingKeepsObservedBindingAndUnbinding) {
    struct Case {
        int before, after;
        bool kept;
    } cases[] = {{3, 3, true}, {2, 3, false}, {3, 2, false}};
    for (const Case& c : cases) {
        Table tb(2);
        tb.Track(0, 0, 20, 0, 0);
        tb.Track(1, 0, 20, 0, 0);
        tb[0].doubleInd = 1;
        tb[1].doubleInd = 0;
        tb[0].framesBefore = c.before;
        tb[0].framesAfter = c.after;
        tb[0].stopTime[0] = 10;
        // A dropped pair loses good and selected on both tracks, and its run length is reset to 0.
        glidex::DynamicBinding(tb.t.get(), 2);
        EXPECT_EQ(tb[0].good, c.kept) << c.before << "/" << c.after;
        EXPECT_EQ(tb[1].good, c.kept);
        EXPECT_EQ(tb[0].stopTime[0], c.kept ? 10 : 0);
        EXPECT_EQ(tb[0].selected, c.kept);
    }
}

// The literal command: every red cleared, objNum ShiftTrack steps, then +1 µm in Y.
void FitByRepetition(SPOT* t, int n) {
    for (int i = 0; i < n; ++i) t[i].red = false;
    for (int k = 0; k < n; ++k) glidex::ShiftTrack(t, n);
    for (int i = 0; i < n; ++i)
        for (int p = 0; p < t[i].len; ++p) t[i].Y[p] += 1.0f;
}

void RandomWalks(Table& tb, std::mt19937& rng, int minLen, int maxLen) {
    std::uniform_int_distribution<int> len(minLen, maxLen);
    std::uniform_real_distribution<float> pos(0, 20), step(-0.3f, 0.3f);
    for (int i = 0; i < tb.n; ++i) {
        // Tracks of minLen … maxLen points from random starts in 0 … 20 µm, each step up to 0.3 µm
        // in X and Y; length 0 gives a track with no points.
        SPOT& s = tb.Track(i, 0, len(rng), pos(rng), pos(rng));
        for (int p = 1; p < s.len; ++p) {
            s.X[p] = s.X[p - 1] + step(rng);
            s.Y[p] = s.Y[p - 1] + step(rng);
        }
    }
}

TEST(Duals, FitTracksTogetherMatchesTheRepeatedShift) {
    Table a(3), b(3);
    for (Table* tb : {&a, &b}) {
        const int lens[3] = {5, 10, 8};
        for (int i = 0; i < 3; ++i) {
            SPOT& s = tb->Track(i, 0, lens[i], float(10 * i), float(3 * i));
            // Y gets a repeating wobble of 0.1 × (p² mod 7), so the tracks are not straight lines.
            for (int p = 0; p < s.len; ++p) s.Y[p] += 0.1f * float(p * p % 7);
        }
    }
    glidex::FitTracksTogether(a.t.get(), 3);
    FitByRepetition(b.t.get(), 3);
    // The 10-point track stays (raised by 1 µm); the 8-point one lies on it on average.
    EXPECT_FLOAT_EQ(a[1].X[0], 10.0f);
    EXPECT_FLOAT_EQ(a[1].Y[0], 4.0f);
    double ox = 0;
    // Summed over the 8 common points, track 2's X offset from track 1 is 0.
    for (int p = 0; p < 8; ++p) ox += a[2].X[p] - a[1].X[p];
    EXPECT_NEAR(ox, 0, 1e-5);
    for (int i = 0; i < 3; ++i) {
        // Every track ends up marked red.
        EXPECT_TRUE(a[i].red);
        for (int p = 0; p < a[i].len; ++p) {
            EXPECT_NEAR(a[i].X[p], b[i].X[p], 1e-5) << i << " " << p;
            EXPECT_NEAR(a[i].Y[p], b[i].Y[p], 1e-5) << i << " " << p;
        }
    }

    Table c(40), d(40);
    std::mt19937 rngC(9), rngD(9);
    // The same seed gives c and d identical walks, some of them with no points.
    RandomWalks(c, rngC, 0, 30);
    RandomWalks(d, rngD, 0, 30);
    glidex::FitTracksTogether(c.t.get(), 40);
    FitByRepetition(d.t.get(), 40);
    for (int i = 0; i < 40; ++i)
        for (int p = 0; p < c[i].len; ++p) {
            ASSERT_NEAR(c[i].X[p], d[i].X[p], 1e-5) << i << " " << p;
            ASSERT_NEAR(c[i].Y[p], d[i].Y[p], 1e-5) << i << " " << p;
        }
}

// Tables where pairs, near misses, overlapping and shifted tracks, NaN points and unselected tracks
// meet: the pruned search gives every field of the full one.
TEST(Duals, PrunedSearchEqualsTheFullSearch) {
    // Every random draw is written to both tables, so a and b start out identical.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        const int n = 120;
        Table a(n), b(n);
        std::uniform_int_distribution<int> first(0, 60), len(0, 40), coin(0, 9);
        // Odd seeds crowd the 120 tracks into 6 µm, and even seeds spread them over 30 µm.
        std::uniform_real_distribution<float> pos(0, seed % 2 ? 6.0f : 30.0f), step(-0.05f, 0.05f), I(0, 200);
        for (int i = 0; i < n; ++i) {
            const int f0 = first(rng), L = len(rng);
            const float x = pos(rng), y = pos(rng);
            // About 3 tracks in 10 shadow the previous one with jitter on their common frames, so
            // real pairs exist.
            const bool partnerOfPrevious = i > 0 && coin(rng) < 3;
            for (Table* tb : {&a, &b}) tb->Track(i, f0, L, x, y);
            for (int p = 0; p < L; ++p) {
                float px = x + step(rng) * float(p), py = y + step(rng), pI = I(rng);
                if (partnerOfPrevious) {
                    const SPOT& prev = a[i - 1];
                    const int q = f0 + p - prev.first;
                    if (q >= 0 && q < prev.len) px = prev.X[q] + step(rng), py = prev.Y[q] + step(rng);
                }
                // Some points get a NaN X, and about 1 track in 10 is unselected.
                if (coin(rng) == 0 && p % 7 == 3) px = std::numeric_limits<float>::quiet_NaN();
                for (Table* tb : {&a, &b}) (*tb)[i].X[p] = px, (*tb)[i].Y[p] = py, (*tb)[i].I[p] = pI;
            }
            if (coin(rng) == 9) a[i].selected = b[i].selected = false;
        }
        // The limit and the minimum run change with the seed: 0.5 µm on every third seed, and runs
        // of 3 … 6 frames.
        const double limit = seed % 3 == 0 ? 0.5 : 0.2;
        const int minRun = 3 + int(seed % 4);
        const int pa = glidex::FindDualTracks(a.t.get(), n, limit, minRun);
        const int pb = glidex::FindDualTracksAll(b.t.get(), n, limit, minRun);
        ASSERT_EQ(pa, pb) << seed;
        // Each seed must find at least one pair, so the comparison is never between two empty
        // results.
        EXPECT_GT(pa, 0) << seed;
        for (int i = 0; i < n; ++i) {
            const SPOT &x = a[i], &y = b[i];
            ASSERT_EQ(x.doubleInd, y.doubleInd) << seed << " " << i;
            ASSERT_EQ(x.good, y.good);
            ASSERT_EQ(x.framesBefore, y.framesBefore);
            ASSERT_EQ(x.framesAfter, y.framesAfter);
            ASSERT_EQ(x.timeBeforeBinding, y.timeBeforeBinding);
            ASSERT_EQ(0, std::memcmp(x.stopTime, y.stopTime, sizeof x.stopTime));
            ASSERT_EQ(0, std::memcmp(x.firstPoint, y.firstPoint, sizeof x.firstPoint));
            // iRed is compared byte for byte, so the crosstalk values must match exactly too.
            ASSERT_EQ(0, std::memcmp(x.iRed.get(), y.iRed.get(), sizeof(float) * std::size_t(x.len)));
        }
    }
}

TEST(Duals, NearestNeighbourDistances) {
    Table tb(5);
    // dx 0 keeps every point of a track at its start, so the mean is that start.
    tb.Track(0, 0, 2, 0, 0, 100, 0);      // mean (0, 0)
    tb.Track(1, 0, 4, 3, 4, 100, 0);      // (3, 4)
    tb.Track(2, 0, 3, 10, 0, 100, 0);     // (10, 0)
    tb.Track(3, 0, 3, 0.5f, 0, 100, 0);   // not selected: no part in the distances
    tb[3].selected = false;
    tb.Track(4, 0, 0, 0, 0);   // no points: its mean is not a number
    float mx[5], my[5], dist[5], all[5];
    glidex::MeanPositions(tb.t.get(), 5, mx, my);
    EXPECT_TRUE(std::isnan(mx[4]));
    // (0,0)–(3,4) is 5 and (10,0)–(3,4) is √(49 + 16); the unselected track at 0.5 is not taken as
    // a neighbour, or track 0's distance would be 0.5.
    ASSERT_EQ(glidex::NearestNeighbourDistances(tb.t.get(), 5, mx, my, dist), 4);
    EXPECT_FLOAT_EQ(dist[0], 5);
    EXPECT_FLOAT_EQ(dist[1], 5);
    EXPECT_FLOAT_EQ(dist[2], std::sqrt(49.0f + 16.0f));
    // The fourth value is √1e15 rather than a distance to any of the tracks.
    EXPECT_FLOAT_EQ(dist[3], std::sqrt(1e15f));
    ASSERT_EQ(glidex::NearestNeighbourDistancesAll(tb.t.get(), 5, mx, my, all), 4);
    EXPECT_EQ(0, std::memcmp(dist, all, sizeof(float) * 4));

    // Means of tracks of many lengths (taken four at a time) are each track's own float sums.
    Table walks(11);
    std::mt19937 wr(5);
    RandomWalks(walks, wr, 0, 60);
    float wx[11], wy[11];
    glidex::MeanPositions(walks.t.get(), 11, wx, wy);
    for (int i = 0; i < 11; ++i) {
        float sx = 0, sy = 0;
        for (int p = 0; p < walks[i].len; ++p) sx += walks[i].X[p], sy += walks[i].Y[p];
        // memcmp compares the bits, so each mean must equal the plain in-order float sum divided
        // by len.
        EXPECT_EQ(std::memcmp(&wx[i], &(sx /= float(walks[i].len)), 4), 0) << i;
        EXPECT_EQ(std::memcmp(&wy[i], &(sy /= float(walks[i].len)), 4), 0) << i;
    }

    // Clustered, spread and repeated positions, far outliers: the grid gives the same bits.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(seed);
        const int n = 2000;
        std::vector<float> x(n), y(n), d(n), e(n);
        std::uniform_real_distribution<float> u(0, 1);
        std::unique_ptr<SPOT[]> t(new SPOT[n]);
        for (int i = 0; i < n; ++i) {
            t[i].selected = u(rng) < 0.9f;
            // Every tenth position is spread over 1e4 and the rest over 500 or 0.5 depending on
            // the seed; some X values repeat and some Y values are NaN.
            const float s = i % 10 == 0 ? 1e4f : (seed % 2 ? 500.0f : 0.5f);
            x[i] = s * u(rng), y[i] = s * u(rng);
            if (i % 97 == 0) x[i] = x[i / 2];
            if (i % 101 == 0) y[i] = std::numeric_limits<float>::quiet_NaN();
        }
        const int c = glidex::NearestNeighbourDistances(t.get(), n, x.data(), y.data(), d.data());
        ASSERT_EQ(c, glidex::NearestNeighbourDistancesAll(t.get(), n, x.data(), y.data(), e.data()));
        // Both searches return the same count and bit-identical distances.
        ASSERT_EQ(0, std::memcmp(d.data(), e.data(), sizeof(float) * std::size_t(c))) << seed;
    }
}

TEST(Duals, BindingTimeLinesAndFlags) {
    Table tb(4);
    // All four tracks sit at (12.7, −3.4) with intens 85.9.
    for (int i = 0; i < 4; ++i) tb.Track(i, 0, 20, 12.7f, -3.4f).intens = 85.9f;
    tb[0].doubleInd = 1, tb[1].doubleInd = 0;
    tb[2].doubleInd = 3, tb[3].doubleInd = 2;
    tb[0].stopTime[0] = 10, tb[0].framesBefore = 3, tb[0].timeBeforeBinding = 7;
    tb[2].stopTime[0] = 10, tb[2].framesBefore = 2, tb[2].timeBeforeBinding = 7;   // too few frames before
    // With dTime 0.03 the lead value is timeBeforeBinding · dTime = 7 · 0.03 = 0.21; intens and
    // position are truncated toward zero: 85.9 → 85, 12.7 → 12, −3.4 → −3.
    glidex::BindingTable t = glidex::TimeBeforeBinding(tb.t.get(), 4, 0.03);
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_EQ(t.lines[0].lead, 0.21);
    EXPECT_EQ(t.lines[0].intens, 85);
    EXPECT_EQ(t.lines[0].x0_um, 12);
    EXPECT_EQ(t.lines[0].y0_um, -3);
    // Only pair 0+1 has 3 frames before binding, so only track 0 stays good; track 2 also loses
    // selected, while partners 1 and 3 keep it. The flags are returned, not applied.
    EXPECT_EQ(std::vector<std::uint8_t>({1, 0, 0, 0}), t.good);
    EXPECT_EQ(std::vector<std::uint8_t>({1, 1, 0, 1}), t.selected);   // partners keep `selected`
    EXPECT_TRUE(tb[2].good);                                          // nothing applied yet
    // 7 · 0.0333 = 0.2331 is written as 0.233.
    EXPECT_EQ(glidex::TimeBeforeBinding(tb.t.get(), 4, 0.0333).lines[0].lead, 0.233);

    for (int i = 0; i < 4; ++i) tb[i].intRatio = 85;
    // With every ratio at 85, no line is written.
    EXPECT_TRUE(glidex::BoundTime(tb.t.get(), 4).lines.empty());
    tb[2].intRatio = 0.61237f;
    t = glidex::BoundTime(tb.t.get(), 4);
    ASSERT_EQ(t.lines.size(), 1u);
    // 0.61237 is cut, not rounded, to four decimals: 0.6123.
    EXPECT_DOUBLE_EQ(t.lines[0].lead, 0.6123);
    EXPECT_EQ(std::vector<std::uint8_t>({1, 1, 1, 0}), t.good);
}

TEST(Duals, TracesAlignedOnBindingAndSplitting) {
    Table tb(3);
    SPOT& s = tb.Track(0, 0, 30, 0, 0);
    // Intensity p + 0.129 at point p, so each column shows which point it holds.
    for (int p = 0; p < 30; ++p) s.I[p] = float(p) + 0.129f;
    s.firstPoint[0] = 10;
    s.stopTime[0] = 12;
    s.framesBefore = 3;
    tb.Track(1, 0, 30, 0, 0).framesBefore = 3;
    tb[1].red = true;                            // red tracks are not written
    tb.Track(2, 0, 30, 0, 0).framesBefore = 2;   // too few frames before binding
    const std::vector<glidex::Trace> bind = glidex::BindingTraces(tb.t.get(), 3);
    ASSERT_EQ(bind.size(), 1u);
    for (int c = 0; c < 50; ++c) {
        // Column 25 holds run start point 10, so point p sits at column p + 15: points 0 … 29 fill
        // columns 15 … 44 and the rest are NaN. Values are cut to two decimals (0.129 → 0.12).
        if (c < 15 || c >= 45) EXPECT_TRUE(std::isnan(bind[0][std::size_t(c)])) << c;
        else EXPECT_DOUBLE_EQ(bind[0][std::size_t(c)], (c - 15) + 0.12) << c;
    }
    // Split at 10 + 12 = 22: column 25 holds I[22], 8 points from the split on.
    EXPECT_EQ(glidex::SplitPoint(s), 22);
    std::vector<glidex::Trace> split = glidex::SplittingTraces(tb.t.get(), 3);
    ASSERT_EQ(split.size(), 1u);   // track 2 has no split point
    // Point 22 (22.129, cut to 22.12) sits at column 25; points 22 … 29 fill columns 25 … 32, and
    // column 33 is NaN.
    EXPECT_DOUBLE_EQ(split[0][25], 22.12);
    EXPECT_TRUE(std::isnan(split[0][33]));

    s.firstPoint[0] = 0;   // a run from point 0: no split point, the track is skipped
    EXPECT_EQ(glidex::SplitPoint(s), -1);
    s.firstPoint[1] = 20, s.stopTime[1] = 6;   // a later run that leaves fewer than 5 points
    // The split comes after the later run: 20 + 6 = 26.
    EXPECT_EQ(glidex::SplitPoint(s), 26);
    EXPECT_EQ(glidex::SplittingTraces(tb.t.get(), 1).size(), 0u);
}

// ---------------------------------------------------------------------------------------------
// The main window's commands

class GlidexDuals : public RunningGlidex {
protected:
    void SetUp() override {
        RunningGlidex::SetUp();
        // format2016 is set so the pairing commands accept the data; each test writes into its own
        // temporary folder.
        f->format2016 = true;
        dir = std::string(PxTestTmpDir()) + "/glidex_duals";
        std::filesystem::create_directories(dir);
        path = dir + "/out.txt";
    }

    // Two pairs (tracks 0+1 bound from frame 5 of 30, 2+3 from the start) and one lone track.
    void TwoPairs() {
        // Track 1 starts at frame 5 with X copied from track 0's points 5 … 24, so the two
        // coincide from frame 5 on; tracks 2 and 3 are 0.1 apart, and track 4 is alone.
        Track(0, 0, 30, 1, 1);
        Track(1, 5, 20, 1.05f, 1);
        for (int q = 0; q < 20; ++q) f->spot[1].X[q] = f->spot[0].X[q + 5];
        Track(2, 0, 30, 20, 20);
        Track(3, 0, 30, 20, 20.1f);
        Track(4, 0, 30, 40, 40);
        f->CalcDist(f->spot);
    }
    std::string Read() const {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string dir, path;
};

TEST_F(GlidexDuals, RefusalsBeforePairsAndWithOldFiles) {
    // Each ExpectMessage queues the text the next dialog must show; the two commands word their
    // refusal differently.
    auto& host = px::test::Host();
    TwoPairs();
    host.ExpectMessage("Do 'Find Dual Tracks' first");
    f->LeaveDualsPartsOnlyClick(nullptr);
    host.ExpectMessage("Do \"Find Dual Tracks\" first");
    f->DynamicBindingClick(nullptr);
    for (auto cmd : {&TMainForm::SaveTimeBeforeBindingClick, &TMainForm::SaveBoundTimeClick,
                     &TMainForm::SaveGreenBindingSpotsClick, &TMainForm::SaveGreenSplittingSpotsClick}) {
        host.ExpectMessage("Click 'dual tracks' in 'Actions' first");
        std::invoke(cmd, f, nullptr);
    }
    f->format2016 = false;
    host.ExpectMessage("Old PXI format -> use Glidex64 or older");
    f->FindDualTracksClick(nullptr);
    host.ExpectMessage("Old File Format");
    f->MatchTracksClick(nullptr);
    EXPECT_FALSE(f->dualsDone);
    EXPECT_EQ(f->spot[0].len, 30);
    EXPECT_TRUE(f->spot[4].good);
    EXPECT_FALSE(f->spot[0].red);
    // Pending 0 means every queued message was shown; the refused commands changed no track.
    EXPECT_EQ(host.Pending(), 0u);

    f->format2022 = true;   // the newer layout pairs as well
    // The message is the number of pairs found.
    host.ExpectMessage("2");
    f->FindDualTracksClick(nullptr);
    EXPECT_TRUE(f->dualsDone);
}

TEST_F(GlidexDuals, FindThenExportAndCut) {
    auto& host = px::test::Host();
    TwoPairs();
    host.ExpectMessage("2");
    f->FindDualTracksClick(nullptr);
    EXPECT_TRUE(f->dualsDone);
    EXPECT_FALSE(f->spot[4].good);
    EXPECT_FALSE(f->spot[4].selected);        // the hub ran
    EXPECT_EQ(f->spot[0].firstPoint[0], 4);   // the run lasted to the partner's end
    EXPECT_EQ(f->spot[0].framesBefore, -1);
    EXPECT_EQ(f->spot[0].timeBeforeBinding, 1);
    EXPECT_EQ(f->spot[2].firstPoint[0], -1);

    // Time before binding: no lead track has 3 frames before its run, so only the empty line.
    f->dTime = 0.03;
    host.ExpectSave(path);
    f->SaveTimeBeforeBindingClick(nullptr);
    // The file holds only a newline, yet every track loses good afterwards, because the command
    // applies the flags it computed.
    EXPECT_EQ(Read(), "\n");
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(f->spot[i].good) << i;
}

TEST_F(GlidexDuals, TimeBeforeBindingFileAndFailedWrite) {
    auto& host = px::test::Host();
    TwoPairs();
    // Moving the partner's first 4 points away starts the binding 4 frames later, which gives the
    // lead 3 frames before its run.
    for (int p = 0; p < 4; ++p) f->spot[1].X[p] = 5;   // the partner joins 4 frames after its start
    host.ExpectMessage("2");
    f->FindDualTracksClick(nullptr);
    ASSERT_EQ(f->spot[0].framesBefore, 3);
    ASSERT_EQ(f->spot[0].timeBeforeBinding, 5);
    f->spot[0].intens = 123.9f;
    f->dTime = 0.03;

    // A failed write or a cancel changes no flag.
    host.ExpectSave(dir + "/no/such/dir/x.txt").ExpectMessage("File Writing Error");
    f->SaveTimeBeforeBindingClick(nullptr);
    host.ExpectSaveCancel();
    f->SaveTimeBeforeBindingClick(nullptr);
    EXPECT_TRUE(f->spot[1].good && f->spot[2].good);

    host.ExpectSave(path);
    f->SaveTimeBeforeBindingClick(nullptr);
    // 0.15 is timeBeforeBinding 5 · dTime 0.03, and 123 is the intensity 123.9 truncated.
    EXPECT_EQ(Read(), "\n0.15\t123\t0.0\t123\t0\t0.0\t0.0\t10.0\t10.0\t1\t1\n");
    // After a successful save, only the lead of the listed pair stays good.
    EXPECT_TRUE(f->spot[0].good);
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(f->spot[i].good) << i;
    EXPECT_EQ(host.Pending(), 0u);
}

TEST_F(GlidexDuals, TraceExportsBeepAndStopAfterFitting) {
    auto& host = px::test::Host();
    TwoPairs();
    host.ExpectMessage("2");
    f->FindDualTracksClick(nullptr);
    f->spot[0].framesBefore = 3;   // as if binding had been observed
    for (int p = 0; p < 30; ++p) f->spot[0].I[p] = 10.0f + float(p);
    host.ExpectSave(path);
    f->SaveGreenBindingSpotsClick(nullptr);
    const std::string text = Read();
    // b = firstPoint 5 - 1 (the run reached the end): cells 0..20 blank, cell 21 holds I[0].
    std::string line;
    for (int c = 0; c < 50; ++c) {
        const int p = c - 25 + f->spot[0].firstPoint[0];
        // Cell c holds point c − 25 + firstPoint; a missing point is written as a space, and each
        // cell ends in a tab.
        line += p >= 0 && p < 30 ? std::to_string(10 + p) + "\t" : " \t";
    }
    EXPECT_EQ(text, "\n" + line + "\n");
    // Each export sounds one beep.
    EXPECT_EQ(host.Beeps(), 1);

    host.ExpectMessage("Old File Format");   // Fit Tracks Together needs the 2016 layout
    host.ExpectMessage("Old File Format");
    f->format2016 = false;
    // Refused twice, once with format2016 off and once with only format2022 on; the third call
    // fits the tracks.
    f->MatchTracksClick(nullptr);
    f->format2022 = true;
    f->MatchTracksClick(nullptr);
    f->format2022 = false;
    f->format2016 = true;
    f->MatchTracksClick(nullptr);
    for (auto cmd : {&TMainForm::SaveGreenBindingSpotsClick, &TMainForm::SaveGreenSplittingSpotsClick}) {
        host.ExpectSave(path);
        std::invoke(cmd, f, nullptr);
        // Fitting marks every track red, and red tracks are not written, so both exports hold only
        // the newline.
        EXPECT_EQ(Read(), "\n");
    }
    EXPECT_EQ(host.Beeps(), 3);
    // Track 0 started at y 1 and was raised by 1 µm.
    EXPECT_FLOAT_EQ(f->spot[0].Y[0], 2);   // the first reference only rises
}

TEST_F(GlidexDuals, NeighbourDistanceView) {
    f->AutoScaling->Checked = true;
    f->DlatBin = 0.5;
    Track(0, 0, 10, 0, 0);
    Track(1, 0, 10, 0, 3);
    Track(2, 0, 10, 4, 0);
    Track(3, 0, 10, 4, 3.5f);
    f->R_DistanceToNeighbDistribClick(nullptr);
    TPxgraph* g = f->RightGraph;
    EXPECT_EQ(g->axXlab, "Distance (µm)");
    EXPECT_EQ(g->axY0lab, "Number of objects");
    EXPECT_EQ(g->numOfGraphs, 1);
    // Distances 3, 3, 3.5, 3.5: bins 6 and 7 hold 2 each; the outline reaches bin 8 (the next but one).
    EXPECT_EQ(g->Note0, "Aver. Distance=3.25µm");
    EXPECT_EQ(g->graphAttr[1].grType, gtLine);
    // 18 columns for bins 0 … 8 is two per bin, so bin 6 starts at column 12 and bin 7 ends at
    // column 15.
    EXPECT_EQ(g->lastXval, 18);
    EXPECT_FLOAT_EQ(f->rightData[1][12], 2);
    EXPECT_FLOAT_EQ(f->rightData[1][15], 2);
    // The axis ends one bin past the outline (4.5 + 0.5 µm), and the count axis tops out at 1.2 ×
    // 2.
    EXPECT_FLOAT_EQ(g->lastXaxVal, 4.5f + 0.5f);
    EXPECT_FLOAT_EQ(g->lastY0axVal, 2.4f);

    // Tracks farther apart than the bins reach: nothing drawn, the axis ends at one bin.
    Track(0, 0, 10, -1e5f, 0);
    Track(1, 0, 10, 0, 1e5f);
    Track(2, 0, 10, 1e5f, 0);
    Track(3, 0, 10, 0, -1e5f);
    f->R_DistanceToNeighbDistribClick(nullptr);
    // No distance fits a bin, so no columns are drawn.
    EXPECT_EQ(g->lastXval, 0);
    EXPECT_FLOAT_EQ(g->lastXaxVal, 0.5f);
}

}   // namespace
