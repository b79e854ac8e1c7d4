// Track editing and the running filters: the edits on plain records, and the commands in the running
// main window (what each recomputes, redraws or leaves alone).
#include "RunningGlidex.h"
#include "ScriptedHost.h"
#include "TestDriver.h"
#include "main.h"
#include "measures/Measures.h"
#include "stats/Editing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

using glidex::SPOT;
using V = std::vector<float>;

// A good track of the given points starting at frame `first`; X and Y default to 0, Z/iRed/mob/time
// hold 1000 + j so their indexing can be seen.
void Fill(SPOT& t, int first, const V& I, const V& X = {}, const V& Y = {}) {
    const int len = int(std::max({I.size(), X.size(), Y.size()}));
    t.good = true;
    t.first = first;
    t.len = len;
    // ASSERT_TRUE inside a void helper only returns from Fill, so on failure the calling test
    // carries on with a record whose arrays were not filled.
    ASSERT_TRUE(t.AllocatePoints(len));
    for (int j = 0; j < len; ++j) {
        t.I[j] = j < int(I.size()) ? I[j] : 0;
        t.X[j] = j < int(X.size()) ? X[j] : 0;
        t.Y[j] = j < int(Y.size()) ? Y[j] : 0;
        // Each extra array holds 1000 + j, so a test can tell whether an edit moved them: index 0
        // still reading 1000 means that array was not shifted.
        t.Z[j] = t.iRed[j] = t.mob[j] = t.time[j] = float(1000 + j);
    }
}

using glidex::PointArray;
// Copies the first len points into a vector so that a whole track can be compared with EXPECT_EQ
// in one step.
V Points(const PointArray& a, int len) { return V(a.get(), a.get() + len); }

// Gives n evenly spaced values; for example, Ramp(4, 100, 1) is {100, 101, 102, 103}.
V Ramp(int n, float start, float step) {
    V v(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) v[size_t(j)] = start + step * float(j);
    return v;
}

// Owns an array of n default-constructed records and hands it to the table functions as spot.get()
// together with n.
struct Table {
    explicit Table(int n) : n(n), spot(new SPOT[size_t(n)]) {}
    int n;
    std::unique_ptr<SPOT[]> spot;
    SPOT& operator[](int i) { return spot[size_t(i)]; }
};

// ---------------------------------------------------------------------------------------------
// Running filters

TEST(RunningFilters, MeansAndMediansComeFromTheValuesBeforeThePass) {
    struct Case {
        const char* what;
        int window;
        bool median;
        V in, out;
    };
    // Each expected output only comes out if every window reads the values from before the pass.
    // For "average 3", index 1 is (0+3+0)/3 = 1 and index 2 is (3+0+3)/3 = 2; a filter that reused
    // the new 1 would give 4/3. For "median 3", index 2 is the median of 9, 2, 8, which is 8;
    // reading the already-filtered 2 would give 2. In every case the h = window/2 points at each
    // end are left unchanged.
    const Case cases[] = {
        {"average 3", 3, false, {0, 3, 0, 3}, {0, 1, 2, 3}},
        {"median 3", 3, true, {1, 9, 2, 8}, {1, 2, 8, 8}},
        {"average 5", 5, false, {0, 5, 0, 5, 0, 5}, {0, 5, 2, 3, 0, 5}},
        {"median 5", 5, true, {5, 1, 4, 2, 3, 9}, {5, 1, 3, 3, 3, 9}},
        {"average 7", 7, false, {7, 0, 0, 0, 0, 0, 0, 7}, {7, 0, 0, 1, 1, 0, 0, 7}},
        // Too short for the window: unchanged; three points change only the middle under the 3-point filters.
        {"average 3, two points", 3, false, {1, 5}, {1, 5}},
        {"median 3, two points", 3, true, {1, 5}, {1, 5}},
        {"average 3, three points", 3, false, {0, 6, 3}, {0, 3, 3}},
        {"median 3, three points", 3, true, {0, 6, 3}, {0, 3, 3}},
        {"average 5, three points", 5, false, {0, 6, 3}, {0, 6, 3}},
        {"median 5, three points", 5, true, {0, 6, 3}, {0, 6, 3}},
        {"average 7, three points", 7, false, {0, 6, 3}, {0, 6, 3}},
    };
    for (const Case& c : cases) {
        SPOT t;
        // The same values in I, X (shifted) and Y (negated): each array is filtered on its own.
        V x = c.in, y = c.in;
        for (float& v : x) v += 10;
        for (float& v : y) v = -v;
        Fill(t, 0, c.in, x, y);
        // Work space for the filter; no case has more than eight points.
        float scratch[16] = {};
        if (c.median) glidex::RunningMedian(t, c.window, scratch);
        else glidex::RunningAverage(t, c.window, scratch);
        // X is the input plus 10, and a mean or median of shifted values is the shifted result, so
        // X must come out as the expected values plus 10.
        V wantX = c.out, wantY = c.out;
        for (float& v : wantX) v += 10;
        for (float& v : wantY) v = -v;   // mean and median of negated values: the negated result
        EXPECT_EQ(Points(t.I, t.len), c.out) << c.what;
        EXPECT_EQ(Points(t.X, t.len), wantX) << c.what;
        EXPECT_EQ(Points(t.Y, t.len), wantY) << c.what;
    }
}

// Checks MedianFilter against a direct sort of each window over 200 random values, for every odd
// window from 3 to 9.
TEST(RunningFilters, MedianIsTheMiddleOfTheSortedWindow) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> pick(0, 6);   // many equal values
    for (int m : {3, 5, 7, 9}) {
        // out starts at -1 so that any point the filter leaves unwritten shows up as -1.
        V in(200), out(200, -1);
        for (float& v : in) v = float(pick(rng)) * 0.5f;
        glidex::MedianFilter(in.data(), out.data(), 200, m);
        // h is the half-window; for m = 5 it is 2, so indices 0, 1, 198 and 199 must keep -1.
        const int h = m / 2;
        for (int j = 0; j < 200; ++j) {
            if (j < h || j >= 200 - h) {
                EXPECT_EQ(out[size_t(j)], -1) << m << " " << j;
                continue;
            }
            // The m values centred on j; after sorting, the middle element w[h] is their median.
            V w(in.begin() + j - h, in.begin() + j + h + 1);
            std::sort(w.begin(), w.end());
            EXPECT_EQ(out[size_t(j)], w[size_t(h)]) << m << " " << j;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Remove Ends

TEST(RemoveEnds, TrimsBothEndsAndStartsOneFrameLater) {
    SPOT t;
    Fill(t, 5, Ramp(10, 100, 1), Ramp(10, 0, 0.1f), Ramp(10, 50, -1));
    ASSERT_TRUE(glidex::RemoveEnds(t));
    EXPECT_EQ(t.first, 6);
    EXPECT_EQ(t.len, 8);
    EXPECT_EQ(Points(t.I, 8), Ramp(8, 101, 1));
    EXPECT_EQ(Points(t.Y, 8), Ramp(8, 49, -1));
    EXPECT_FLOAT_EQ(t.X[0], 0.1f);
    ASSERT_TRUE(glidex::RemoveEnds(t));
    EXPECT_EQ(t.first, 7);
    EXPECT_EQ(t.len, 6);
    EXPECT_EQ(Points(t.I, 6), Ramp(6, 102, 1));
    // Z, iRed, mob and time keep their indexing.
    for (const PointArray* a : {&t.Z, &t.iRed, &t.mob, &t.time}) EXPECT_EQ((*a)[0], 1000.0f);

    // Tracks of 0, 1 or 2 points make RemoveEnds return false and keep their len and first.
    for (int len : {0, 1, 2}) {
        SPOT s;
        Fill(s, 3, Ramp(len, 1, 1));
        EXPECT_FALSE(glidex::RemoveEnds(s)) << len;
        EXPECT_EQ(s.len, len);
        EXPECT_EQ(s.first, 3);
    }
}

// ---------------------------------------------------------------------------------------------
// Correct For Drift

struct DriftTables {
    // Cumulative drift per frame in x and y, and the number of tracks stepping from each frame.
    double x[glidex::kDriftFrames], y[glidex::kDriftFrames];
    float count[glidex::kTimeTable];
};

TEST(CorrectForDrift, OneMovingTrackBecomesStill) {
    Table tab(1);
    Fill(tab[0], 0, V(10, 50), Ramp(10, 2.0f, 0.1f), V(10, 3.0f));
    // Heap-allocated; the tests read x and y up to frame 10000.
    auto d = std::make_unique<DriftTables>();
    glidex::CorrectForDrift(tab.spot.get(), 1, d->x, d->y, d->count);
    // Ten points stepping +0.1 in X: the cumulative drift at frame f is the sum of the mean steps
    // before it, 0.1 * f.
    for (int f = 0; f <= 9; ++f) EXPECT_NEAR(d->x[f], 0.1 * f, 1e-6) << f;
    // After the last step the drift holds at 0.9 through to frame 10000.
    for (int f : {9, 10, 500, 10000}) EXPECT_NEAR(d->x[f], 0.9, 1e-6) << f;
    // count[f] counts tracks with a step from frame f to f + 1; frame 9 is the last point, so it
    // starts none.
    for (int f = 0; f < 9; ++f) EXPECT_EQ(d->count[f], 1.0f) << f;
    EXPECT_EQ(d->count[9], 0.0f);
    // Each X becomes 2 + 0.1j - 0.1j = 2; Y had no drift and stays 3.
    for (int j = 0; j < 10; ++j) {
        EXPECT_FLOAT_EQ(tab[0].X[j], 2.0f) << j;
        EXPECT_EQ(tab[0].Y[j], 3.0f) << j;
    }
}

TEST(CorrectForDrift, StepsAreAveragedOverTracksAndFramesOutsideTheTablesStay) {
    Table tab(3);
    // Two tracks over frames 0 .. 4: steps +0.2 and 0 in X average to +0.1 per frame.
    Fill(tab[0], 0, V(5, 1), Ramp(5, 0, 0.2f), Ramp(5, 0, 0.5f));
    Fill(tab[1], 0, V(5, 1), V(5, 1.0f), V(5, 0.0f));
    // From frame -2 to 2: its steps from frames -2 and -1 are not counted; its points at -2 and -1 stay.
    Fill(tab[2], -2, V(5, 1), Ramp(5, 10, 100), V(5, 0.0f));
    auto d = std::make_unique<DriftTables>();
    // count starts at 7 everywhere, so the zero at frame 5 shows that the pass resets the counts.
    std::fill(d->count, d->count + glidex::kTimeTable, 7.0f);
    glidex::CorrectForDrift(tab.spot.get(), 3, d->x, d->y, d->count);
    // Frames 0 and 1 start a step of all three tracks (track 2 steps +100 in X).
    EXPECT_EQ(d->count[0], 3.0f);
    EXPECT_EQ(d->count[1], 3.0f);
    // Track 2 ends at frame 2, so only tracks 0 and 1 step from frame 2.
    EXPECT_EQ(d->count[2], 2.0f);
    EXPECT_EQ(d->count[5], 0.0f);
    // The drift at frame 1 is the mean of the three steps from frame 0: (0.2 + 0 + 100) / 3.
    EXPECT_NEAR(d->x[1], (0.2 + 0 + 100) / 3, 1e-5);
    // Two steps of (0.2 + 100) / 3 from frames 0 and 1, then (0.2 + 0) / 2 = 0.1 from frame 2.
    EXPECT_NEAR(d->x[3], 2 * (0.2 + 100) / 3 + 0.1, 1e-5);
    EXPECT_EQ(tab[2].X[0], 10.0f);
    EXPECT_EQ(tab[2].X[1], 110.0f);
    // Track 2's point at frame 1 (index 3, value 310) loses the drift at frame 1.
    EXPECT_NEAR(tab[2].X[3], 310 - d->x[1], 1e-4);

    // A track reaching past frame 10000: no step from a frame past 9999 is counted, points past 10000 stay.
    Table far(1);
    Fill(far[0], 9998, V(5, 1), Ramp(5, 0, 1.0f), V(5, 0.0f));
    // d is reused from the call above, so the expected zeros only hold if the pass rebuilds its
    // tables from scratch.
    glidex::CorrectForDrift(far.spot.get(), 1, d->x, d->y, d->count);
    EXPECT_EQ(d->count[9998], 1.0f);
    EXPECT_EQ(d->count[9999], 1.0f);
    // The drift at 9998 is 0 and at 9999 is 1; with the step from 9999 it reaches 2 at frame
    // 10000.
    EXPECT_NEAR(d->x[10000], 2.0, 1e-9);
    // Frames 9998..10000 give 0-0, 1-1 and 2-2; the points at frames 10001 and 10002 keep 3 and 4.
    EXPECT_EQ(Points(far[0].X, 5), (V{0, 0, 0, 3, 4}));
}

// ---------------------------------------------------------------------------------------------
// Remove Dupicates

// The passes as written: every good track against every other track of the whole table.
int DuplicatesAllPairs(SPOT* t, int n) {
    int removed = 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (int a = 0; a < n; ++a) {
            if (!t[a].good || t[a].len <= 0) continue;
            for (int b = 0; b < n; ++b) {
                if (b == a || !t[b].good || t[b].len <= 0) continue;
                const float dx = t[a].X[0] - t[b].X[0], dy = t[a].Y[0] - t[b].Y[0];
                // trunc of both differences being 0 means |dx| < 1 and |dy| < 1. A difference of
                // exactly 1.0 truncates to 1 and is not a duplicate. NaN, including inf - inf,
                // never compares equal to 0.
                if (!(std::trunc(dx) == 0 && std::trunc(dy) == 0)) continue;
                // The dimmer track loses. On equal intens t[a] loses, and since a runs first over
                // the lower index, the earlier record goes.
                SPOT& loser = t[a].intens > t[b].intens ? t[b] : t[a];
                if (loser.good) {
                    loser.good = false;
                    changed = true;
                    ++removed;
                }
            }
        }
    }
    return removed;
}

struct Start {
    float x, y, intens;
};

// Builds one three-point track per start, with X and Y held at that start, runs RemoveDuplicates
// and returns each track's good flag.
std::vector<bool> DuplicatesKept(const std::vector<Start>& starts) {
    Table tab(int(starts.size()));
    for (int i = 0; i < tab.n; ++i) {
        Fill(tab[i], 0, V(3, 1), V(3, starts[size_t(i)].x), V(3, starts[size_t(i)].y));
        tab[i].intens = starts[size_t(i)].intens;
    }
    glidex::RemoveDuplicates(tab.spot.get(), tab.n);
    std::vector<bool> kept;
    for (int i = 0; i < tab.n; ++i) kept.push_back(tab[i].good);
    return kept;
}

TEST(RemoveDuplicates, FirstPointsCloserThanOneMicronInBothAxes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<Start> starts;
        std::vector<bool> kept;
    };
    // In the "a duplicate of b and c" case, a loses to b (dx 0.9) and c loses to a (dx 0.9, intens
    // 3 < 5), while b and c are 1.8 apart; c goes even though a is gone too.
    const Case cases[] = {
        {"exactly 1.0 apart in X", {{3, 3, 5}, {4, 3, 10}}, {true, true}},
        {"0.999 and 0.5 apart: the dimmer loses", {{3, 3, 5}, {3.999f, 3.5f, 10}}, {false, true}},
        {"the dimmer second loses", {{3, 3, 10}, {3.999f, 2.5f, 5}}, {true, false}},
        {"equal intens: the earlier loses", {{3, 3, 7}, {3.5f, 3.5f, 7}}, {false, true}},
        {"close in X only", {{3, 3, 5}, {3.5f, 4.5f, 10}}, {true, true}},
        {"a duplicate of b and c: only b stays", {{5, 5, 5}, {5.9f, 5, 10}, {4.1f, 5, 3}}, {false, true, false}},
        {"negative coordinates across a cell edge", {{-0.3f, 0.2f, 1}, {0.4f, -0.6f, 2}}, {false, true}},
        {"not a number", {{nan, 3, 5}, {nan, 3, 10}, {3, nan, 1}}, {true, true, true}},
        {"infinite", {{inf, 3, 5}, {inf, 3, 10}}, {true, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(DuplicatesKept(c.starts), c.kept) << c.what;
}

TEST(RemoveDuplicates, GridGivesTheFlagsOfComparingEveryPair) {
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        // n runs from 30 to 225 and the field's half-width from 2 to 9.
        const int n = 30 + round * 5;
        const float field = 2.0f + float(round % 8);   // crowded fields give chains of duplicates
        std::uniform_real_distribution<float> pos(-field, field);
        std::uniform_int_distribution<int> bright(1, 4);   // many equal intens
        Table grid(n), all(n);
        for (int i = 0; i < n; ++i) {
            const float x = pos(rng), y = pos(rng), in = float(bright(rng));
            // Some records are not good and some have no points; both versions must skip them the
            // same way.
            const bool good = i % 13 != 5;
            const int len = i % 17 == 3 ? 0 : 3;
            for (Table* t : {&grid, &all}) {
                Fill((*t)[i], 0, V(size_t(len), 1), V(size_t(len), x), V(size_t(len), y));
                (*t)[i].intens = in;
                (*t)[i].good = good;
            }
        }
        const int removedGrid = glidex::RemoveDuplicates(grid.spot.get(), n);
        const int removedAll = DuplicatesAllPairs(all.spot.get(), n);
        // The removal count and every flag must match the all-pairs reference.
        EXPECT_EQ(removedGrid, removedAll) << round;
        for (int i = 0; i < n; ++i) EXPECT_EQ(grid[i].good, all[i].good) << round << " " << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Landings, static spots

TEST(RemoveLandings, AJumpFromBelowTheThresholdByMoreThanIt) {
    struct Case {
        V I;
        bool kept;
    };
    // The threshold is 50. 30→90 rises by 60 from below it, so the track is removed. 30→80 rises
    // by only 50, and 50→120 starts at the threshold, so both are kept. 30→81 rises by 51, so that
    // track is removed.
    const Case cases[] = {
        {{30, 30, 90, 90}, false}, {{30, 80, 80}, true}, {{50, 120}, true}, {{10, 20, 30, 81}, false}, {{}, true},
    };
    for (const Case& c : cases) {
        Table tab(1);
        Fill(tab[0], 0, c.I);
        glidex::RemoveLandings(tab.spot.get(), 1, 50);
        EXPECT_EQ(tab[0].good, c.kept) << c.I.size();
    }
}

TEST(RemoveStaticSpots, SumOfTheLeadingPointsTruncatedAtEachAddition) {
    struct Case {
        const char* what;
        V I;
        bool kept;
    };
    // The trailing 0 gives these tracks eleven points, so each one is tested.
    V fiftyOnes(10, 51);
    fiftyOnes.push_back(0);
    V fifties(10, 50.9f);
    fifties.push_back(0);
    // With threshold 50 over ten points, 50.9 truncates to 50 for a sum of 500 and the track is
    // kept, while 51 × 10 = 510 is removed; the limit lies between the two.
    const Case cases[] = {
        {"ten times 50.9 sum to 500", fifties, true},
        {"ten times 51 sum to 510", fiftyOnes, false},
        {"exactly ten points are never tested", V(10, 1000), true},
        {"no points", {}, true},
    };
    for (const Case& c : cases) {
        Table tab(1);
        Fill(tab[0], 0, c.I);
        glidex::RemoveStaticSpots(tab.spot.get(), 1, 50, 10);
        EXPECT_EQ(tab[0].good, c.kept) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Shift, rotation, normalisation

TEST(ShiftOneFrame, EveryTrackStartsLater) {
    Table tab(3);
    Fill(tab[0], 0, V(4, 1));
    Fill(tab[1], -7, V(2, 1));
    // A record with no points starting at the largest int must keep that start through two shifts,
    // with no wrap-around.
    Fill(tab[2], std::numeric_limits<int>::max(), {});
    glidex::ShiftOneFrame(tab.spot.get(), 3);
    glidex::ShiftOneFrame(tab.spot.get(), 3);
    EXPECT_EQ(tab[0].first, 2);
    EXPECT_EQ(tab[1].first, -5);
    EXPECT_EQ(tab[2].first, std::numeric_limits<int>::max());
}

TEST(RotateLeftToRight, FittedLineBecomesTheXAxis) {
    float bx[16], by[16];
    SPOT diag;
    // The points lie on y = x through the origin, so they end up along X at distances 0, √2 and
    // 2√2.
    Fill(diag, 0, V(3, 1), {0, 1, 2}, {0, 1, 2});
    glidex::RotateLeftToRight(diag, bx, by);
    const float r2 = std::sqrt(2.0f);
    EXPECT_NEAR(diag.X[0], 0, 1e-6);
    EXPECT_NEAR(diag.X[1], r2, 1e-6);
    EXPECT_NEAR(diag.X[2], 2 * r2, 1e-6);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(diag.Y[j], 0, 1e-6) << j;

    // Running right to left on a flat line: only mirrored.
    SPOT flat;
    Fill(flat, 0, V(3, 1), {2, 1, 0}, {5, 5, 5});
    glidex::RotateLeftToRight(flat, bx, by);
    // Decreasing X on a flat line only negates X; Y keeps 5 and nothing is translated.
    EXPECT_EQ(Points(flat.X, 3), (V{-2, -1, 0}));
    EXPECT_EQ(Points(flat.Y, 3), (V{5, 5, 5}));

    // Every X equal (one point among them): no slope, no rotation.
    SPOT vertical, one, none;
    Fill(vertical, 0, V(3, 1), {4, 4, 4}, {1, 2, 3});
    Fill(one, 0, V(1, 1), {4}, {1});
    glidex::RotateLeftToRight(vertical, bx, by);
    glidex::RotateLeftToRight(one, bx, by);
    glidex::RotateLeftToRight(none, bx, by);   // no points, no arrays
    EXPECT_EQ(Points(vertical.X, 3), (V{4, 4, 4}));
    EXPECT_EQ(Points(vertical.Y, 3), (V{1, 2, 3}));
    EXPECT_EQ(one.X[0], 4.0f);
}

TEST(NormIntensity, HundredAtTheStartFrame) {
    Table tab(5);
    // Scaling by 100 / 40 = 2.5 turns 10, 20, 40, 30 into 25, 50, 100, 75.
    Fill(tab[0], 8, {10, 20, 40, 30});   // start frame 10 at index 2
    Fill(tab[1], 11, {10, 20});          // starts after it
    Fill(tab[2], 4, {10, 20, 30});       // ends before it
    Fill(tab[3], 9, {10, 0, 30});        // zero at it
    tab[4].good = true;                  // no points
    for (int i = 0; i < 5; ++i) {
        tab[i].selected = true;
        tab[i].intens = 17;
    }
    glidex::NormIntensityAt(tab.spot.get(), 5, 10);
    EXPECT_EQ(Points(tab[0].I, 4), (V{25, 50, 100, 75}));
    EXPECT_TRUE(tab[0].good);
    EXPECT_TRUE(tab[0].selected);
    EXPECT_EQ(tab[0].intens, 17);
    for (int i = 1; i < 5; ++i) {
        EXPECT_FALSE(tab[i].good) << i;
        EXPECT_FALSE(tab[i].selected) << i;
    }
    // A dropped track keeps its points.
    EXPECT_EQ(Points(tab[1].I, 2), (V{10, 20}));
}

TEST(NormIntensity, ByThresholdSetsTheNewMean) {
    Table tab(2);
    Fill(tab[0], 0, {50, 100, 150});
    tab[0].intens = 1;
    tab[1].good = true;   // no points: left alone
    glidex::NormIntensityBy(tab.spot.get(), 2, 50);
    // Each point is divided by the threshold: 50, 100 and 150 become 1, 2 and 3, and intens
    // becomes their mean, 2.
    EXPECT_EQ(Points(tab[0].I, 3), (V{1, 2, 3}));
    EXPECT_EQ(tab[0].intens, 2.0f);
    EXPECT_EQ(tab[1].intens, 0.0f);
}

TEST(SharedOut, ThreadsGiveTheNumbersOfOneTrackAtATime) {
    // Enough tracks to be shared out over threads.
    const int n = 700;
    Table shared(n), alone(n);
    std::mt19937 rng(2);
    std::normal_distribution<float> step(0, 0.1f);
    for (int i = 0; i < n; ++i) {
        // Lengths run from 5 to 64 points.
        const int len = 5 + i % 60;
        V x(static_cast<size_t>(len)), y(static_cast<size_t>(len));
        for (int p = 1; p < len; ++p) {
            // Two tracks in three drift by -0.1 per point, so their X runs right to left.
            x[size_t(p)] = x[size_t(p - 1)] + step(rng) - (i % 3 ? 0.1f : 0.0f);
            y[size_t(p)] = y[size_t(p - 1)] + step(rng);
        }
        Fill(shared[i], 0, V(size_t(len), 1), x, y);
        Fill(alone[i], 0, V(size_t(len), 1), x, y);
    }
    glidex::GlidexSettings s;
    float msd[glidex::kTimeTable], dl[glidex::kTimeTable], msd1[glidex::kTimeTable], dl1[glidex::kTimeTable];
    glidex::RemeasureDlatAndSpeed(shared.spot.get(), n, s, msd, dl);
    for (int i = 0; i < n; ++i) {
        // The exact equality requires that spreading the tracks over threads gives each one the
        // same arithmetic as measuring it alone.
        EXPECT_EQ(shared[i].Dlat, float(glidex::SpotMsdDlat_um2PerT(alone[i], msd1, dl1, s.MsdInterval(), s))) << i;
        EXPECT_EQ(shared[i].vel, glidex::MeanSpeed_umPerT(alone[i], s)) << i;
    }
    // The window's work arrays hold the last track's values.
    const int w = glidex::MsdWindowPoints(shared[n - 1].len);
    EXPECT_EQ(V(msd, msd + w), V(msd1, msd1 + w));

    glidex::RotateAllLeftToRight(shared.spot.get(), n, s);
    // 100 floats cover the longest track, which has 64 points.
    float bx[100], by[100];
    for (int i = 0; i < n; ++i) {
        glidex::RotateLeftToRight(alone[i], bx, by);
        EXPECT_EQ(Points(shared[i].X, shared[i].len), Points(alone[i].X, alone[i].len)) << i;
        EXPECT_EQ(Points(shared[i].Y, shared[i].len), Points(alone[i].Y, alone[i].len)) << i;
        // The speed after rotating everything must equal the speed measured on the rotated single
        // track.
        EXPECT_EQ(shared[i].vel, glidex::MeanSpeed_umPerT(alone[i], s)) << i;
    }
}

// ---------------------------------------------------------------------------------------------
// The commands in the running main window

class GlidexEditing : public RunningGlidex {
protected:
    // Walks drifting +0.05 µm per frame along X.
    void Walks(int n, int len) { RunningGlidex::Walks(n, len, {0.1f, 0.05f, false, 0, 0}); }
};

TEST_F(GlidexEditing, RemoveEndsMeasuresEveryTrackAgainAndRunsTheHub) {
    Walks(5, 30);
    const float dlatBefore = f->spot[0].Dlat;
    ASSERT_TRUE(px::test::ClickMenu(f->RemoveEnds1));
    const glidex::GlidexSettings& s = f->MeasureSettings();
    float msd[glidex::kTimeTable], dl[glidex::kTimeTable];
    for (int i = 0; i < 5; ++i) {
        const SPOT& t = f->spot[i];
        // The 30 points lose one at each end, leaving 28.
        EXPECT_EQ(t.len, 28);
        // Dlat and vel must equal a fresh measurement of the trimmed track with the window's
        // settings.
        EXPECT_EQ(t.Dlat, float(glidex::SpotMsdDlat_um2PerT(t, msd, dl, s.MsdInterval(), s))) << i;
        EXPECT_EQ(t.vel, glidex::MeanSpeed_umPerT(t, s)) << i;
    }
    EXPECT_NE(f->spot[0].Dlat, dlatBefore);
    EXPECT_EQ(f->numOFgood, 5);
    EXPECT_TRUE(f->dataReady);
}

TEST_F(GlidexEditing, DriftAndShiftRecomputeAndRedrawNothing) {
    Walks(5, 30);
    // Measures the tracks first, so the values that follow are the ones the commands must not
    // recompute.
    f->CalcDist(f->spot);
    const float dlat = f->spot[2].Dlat, vel = f->spot[2].vel;
    // A marker: a redraw of the right graph would be expected to replace it.
    f->RightGraph->Note0 = "kept";
    f->spot[4].good = false;   // the selection would change at the next hub run
    ASSERT_TRUE(px::test::ClickMenu(f->CorrectForDrift1));
    ASSERT_TRUE(px::test::ClickMenu(f->ShiftOneTimeStep));
    ASSERT_TRUE(px::test::ClickMenu(f->ShiftOneTimeStep));
    EXPECT_EQ(f->spot[2].Dlat, dlat);
    EXPECT_EQ(f->spot[2].vel, vel);
    // spot[4] is still selected and numOFgood stays 5, so the selection was not recomputed.
    EXPECT_TRUE(f->spot[4].selected);
    EXPECT_EQ(f->numOFgood, 5);
    EXPECT_EQ(f->RightGraph->Note0, "kept");
    // Two shifts move the start from frame 0 to frame 2.
    EXPECT_EQ(f->spot[0].first, 2);
    // The mean drift of the walks (+0.05 µm per frame in X and the noise) is gone from the steps.
    EXPECT_EQ(f->count[0], 5.0f);
    // Twenty-nine steps of about +0.05 give roughly 1.45 plus noise.
    EXPECT_GT(f->driftX[29], 0.5);
    double meanStep = 0;
    for (int i = 0; i < 5; ++i) meanStep += f->spot[i].X[1] - f->spot[i].X[0];
    // The drift taken off each first step is the mean of those steps, so the corrected steps sum
    // to zero.
    EXPECT_NEAR(meanStep / 5, 0, 1e-6);
}

TEST_F(GlidexEditing, NormByThresholdRefusesALowThreshold) {
    Walks(4, 10);
    f->intThresh = 0.005;
    px::test::Host().ExpectMessage("Intens Threshold is too low");
    ASSERT_TRUE(px::test::ClickMenu(f->NormIntenThresh));
    // The refused command leaves the points and intens at 60.
    EXPECT_EQ(f->spot[0].I[0], 60.0f);
    EXPECT_EQ(f->spot[0].intens, 60.0f);
    f->intThresh = 50;
    ASSERT_TRUE(px::test::ClickMenu(f->NormIntenThresh));
    // With threshold 50, 60 / 50 = 1.2.
    EXPECT_EQ(f->spot[0].I[0], 1.2f);
    EXPECT_FLOAT_EQ(f->spot[0].intens, 1.2f);
    EXPECT_EQ(f->numOFgood, 4);
}

TEST_F(GlidexEditing, CorrectBleachingNeedsTheIntensityTimeCourse) {
    Walks(4, 20);
    f->CalcDist(f->spot);
    const int curves = f->RightGraph->numOfGraphs;
    px::test::Host().ExpectMessage("Select 'Intens ver Time' first");
    ASSERT_TRUE(px::test::ClickMenu(f->CorrectBleaching));
    // The refused command adds no curve.
    EXPECT_EQ(f->RightGraph->numOfGraphs, curves);

    ASSERT_TRUE(px::test::ClickMenu(f->R_ShowTimeCourse));
    EXPECT_EQ(f->RightGraph->numOfGraphs, 3);
    const float x5 = f->spot[1].X[5], i5 = f->spot[1].I[5], curve = f->rightData[2][1];
    // Starting frames of 0, 20000 and -3 each end with exactly four curves, so repeated clicks do
    // not pile up curves.
    for (int start : {0, 20000, -3}) {
        f->startFrame = start;
        ASSERT_TRUE(px::test::ClickMenu(f->CorrectBleaching));
        EXPECT_EQ(f->RightGraph->numOfGraphs, 4) << start;
    }
    // Neither the points nor the existing time-course curve change.
    EXPECT_EQ(f->spot[1].X[5], x5);
    EXPECT_EQ(f->spot[1].I[5], i5);
    EXPECT_EQ(f->rightData[2][1], curve);
}

TEST_F(GlidexEditing, TracksWithoutPointsSurviveEveryCommand) {
    Walks(4, 12);
    // Record 4: no points and no point arrays, as a track file can hold.
    SPOT& empty = f->spot[4];
    empty.good = true;
    empty.first = 3;
    // Taking objNum to 5 brings the record without points into every command.
    f->objNum = 5;
    f->startFrame = 3;
    // With the time course shown, Correct Bleaching runs instead of refusing.
    f->R_ShowTimeCourse->Checked = true;
    TMenuItem* const commands[] = {f->CorrectForDrift1,   f->RemoveEnds1,      f->RemoveDupicates1, f->RemoveLandings1,
                                   f->RemoveStaticSpots1, f->ShiftOneTimeStep, f->LeftRightTracks,  f->NormIntenThresh,
                                   f->RunningMed3,        f->RunningAverage3,  f->RunningAverage5,  f->RunningAverage7,
                                   f->RunningMed5,        f->CorrectBleaching, f->NormIntensity};
    for (TMenuItem* c : commands) ASSERT_TRUE(px::test::ClickMenu(c)) << c->Caption();
    EXPECT_EQ(empty.len, 0);
    EXPECT_EQ(empty.intens, 0.0f);
    EXPECT_EQ(empty.Dlat, 0.0f);
    EXPECT_EQ(empty.vel, 0.0f);
    // A single shift moves the start from frame 3 to 4.
    EXPECT_EQ(empty.first, 4);
    EXPECT_FALSE(empty.good);   // "Norm Intensity (100%)": no point at the start frame
}

}   // namespace
