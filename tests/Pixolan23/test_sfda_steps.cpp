// Traces of collected pixels, the S-, P- and multi-step tests, spot finding, the distributions and
// their two fits, on plain data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "sfda/SpotFinding.h"
#include "sfda/StepTests.h"

using namespace pxsfda;

namespace {

// A pixel record over its own trace of n frames, value(k).
struct Traced {
    Traced(int n, const std::function<double(int)>& value) : v(n) {
        for (int k = 0; k < n; ++k) v[k] = float(value(k));
        p.data = v.data();
        p.good = p.aboveThr = true;
    }
    std::vector<float> v;
    PIX p;
};

// ±5 alternating: a noise of SD 5 whose mean over any even number of frames is 0.
double Noise(int k) { return k % 2 ? 5.0 : -5.0; }

}   // namespace

TEST(SfdaTrace, BoxMinusRingPerFrame) {
    struct Case {
        int span, areaSize;
        bool noBackgr;
        float want;
    } cases[] = {{2, 25, false, 80}, {2, 25, true, 100}, {0, 1, false, 80}, {1, 9, false, 80}};
    for (const Case& c : cases) {
        const int w = 16, h = 16, x = 8, y = 7;
        std::vector<std::uint16_t> frame(w * h, 0);
        for (int yy = y - c.span - 2; yy <= y + c.span + 2; ++yy)
            for (int xx = x - c.span - 2; xx <= x + c.span + 2; ++xx)
                frame[yy * w + xx] = (std::abs(xx - x) <= c.span && std::abs(yy - y) <= c.span) ? 100 : 20;
        std::vector<std::int32_t> drTm(w * h, 0), rsTm(w * h, 0);
        drTm[y * w + x] = 3;
        rsTm[y * w + x] = 4;
        std::vector<float> data(10, -1);
        PIX p;
        p.x = x;
        p.y = y;
        p.data = data.data();
        for (int f = 0; f < 5; ++f)
            TraceFrame(frame.data(), w, h, &p, 1, f, 0.04f * f, drTm.data(), rsTm.data(),
                       {c.span, c.areaSize, c.noBackgr});
        EXPECT_EQ(data[4], c.want) << c.span << " " << c.noBackgr;
        EXPECT_EQ(p.dr_tm, 0.04f * 3);
        EXPECT_EQ(p.rs_tm, 0.04f * 4);
        EXPECT_EQ(data[5], -1);
    }
    EXPECT_EQ(RingCount(0), 24);
    EXPECT_EQ(RingCount(1), 40);
    EXPECT_EQ(RingCount(2), 56);
}

TEST(SfdaTrace, CollectionKeepsItsLimitsAndEdges) {
    // 460 x 460, every pixel a candidate: 452² inside a 4-pixel margin, 200,000 taken.
    const int w = 460, h = 460;
    std::vector<std::uint16_t> image(w * h, 50);
    std::vector<std::int32_t> drTm(w * h, 7);
    drTm[4 * w + 4] = 0;   // no drop frame: left out
    std::vector<PIX> pix(kPixRecords);
    const int n = CollectCandidates(image.data(), w, h, 10, drTm.data(), 4, pix.data(), kMaxPixs);
    EXPECT_EQ(n, kMaxPixs);
    EXPECT_EQ(pix[0].x, 5);
    EXPECT_EQ(pix[0].y, 4);
    const PIX& last = pix[kMaxPixs - 1];
    EXPECT_EQ(last.y * 452 + last.x - 4 - 4 * 452, kMaxPixs);   // one skipped before it
    EXPECT_FALSE(pix[kMaxPixs].good);
    // Value below the threshold, 2-pixel border at least.
    std::vector<std::uint16_t> small(8 * 8, 9);
    small[2 * 8 + 2] = 10;
    small[1 * 8 + 3] = 99;
    std::vector<std::int32_t> dr(64, 1);
    EXPECT_EQ(CollectCandidates(small.data(), 8, 8, 10, dr.data(), 0, pix.data(), 10), 1);
    EXPECT_EQ(pix[0].x, 2);
}

// Traces collected a block of frames at a time hold, frame for frame, the box and ring means summed
// pixel by pixel; frames not played keep what the traces held; the times come from the maps.
TEST(SfdaTrace, CollectorMatchesPlainSumsBitForBit) {
    const int w = 23, h = 19, frames = 40;
    std::vector<std::vector<std::uint16_t>> rec(frames, std::vector<std::uint16_t>(w * h));
    std::uint32_t seed = 12345;
    for (auto& fr : rec)
        for (auto& v : fr) {
            seed = seed * 1664525u + 1013904223u;
            v = (seed >> 8) % 7 == 0 ? 65535 : std::uint16_t(seed >> 16);
        }
    std::vector<std::int32_t> drTm(w * h), rsTm(w * h);
    for (int i = 0; i < w * h; ++i) {
        drTm[i] = i % frames;
        rsTm[i] = (i * 7) % frames;
    }
    // Every pixel of the frame: those whose ring leaves it are passed over.
    std::vector<PIX> pix;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            PIX p;
            p.x = x;
            p.y = y;
            pix.push_back(p);
        }
    const int n = int(pix.size());
    auto plain = [&](const std::vector<std::uint16_t>& fr, int x, int y, const TraceSettings& s) {
        long long box = 0, ring = 0;
        for (int yy = y - s.span - 2; yy <= y + s.span + 2; ++yy)
            for (int xx = x - s.span - 2; xx <= x + s.span + 2; ++xx)
                (std::abs(xx - x) <= s.span && std::abs(yy - y) <= s.span ? box : ring) += fr[yy * w + xx];
        const float c = float(box) / float(s.areaSize);
        return s.noBackgr ? c : c - float(ring) / float(RingCount(s.span));
    };
    struct Case {
        TraceSettings s;
        std::vector<int> played;   // frames in the order the loop gives them
        int traceLen;
    } cases[] = {
        {{2, 25, false}, {}, frames},
        {{0, 1, false}, {}, frames},
        {{1, 9, true}, {}, frames},
        {{2, 25, false}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, frames},   // stopped early
        {{1, 9, false}, {20, 21, 3, 4, 21, 35, 36, 5, 39}, frames},   // jumps between blocks, a frame twice
        {{2, 25, false}, {30, 31, 38, 39}, 32},   // frames at or beyond the traces' length are not written
    };
    for (const Case& c : cases) {
        std::vector<int> played = c.played;
        if (played.empty())
            for (int f = 0; f < frames; ++f) played.push_back(f);
        std::vector<float> traces(std::size_t(n) * frames, -1.0f);
        std::vector<PIX> got = pix;
        for (int k = 0; k < n; ++k) got[k].data = traces.data() + std::size_t(k) * frames;
        TraceCollector col;
        col.Start(got.data(), n, w, h, c.s);
        for (int f : played) col.Frame(rec[f].data(), got.data(), n, f, 0.5f * f, drTm.data(), rsTm.data());
        col.Finish(got.data(), n, c.traceLen);
        for (int k = 0; k < n; ++k) {
            const int x = pix[k].x, y = pix[k].y, o = c.s.span + 2;
            const bool inside = x >= o && y >= o && x + o < w && y + o < h;
            for (int f = 0; f < frames; ++f) {
                const bool seen = std::find(played.begin(), played.end(), f) != played.end();
                const float want = inside && seen && f < c.traceLen ? plain(rec[f], x, y, c.s) : -1.0f;
                ASSERT_EQ(got[k].data[f], want) << c.s.span << " pixel " << x << "," << y << " frame " << f;
            }
            const bool dr = inside && std::count(played.begin(), played.end(), drTm[y * w + x]);
            const bool rs = inside && std::count(played.begin(), played.end(), rsTm[y * w + x]);
            ASSERT_EQ(got[k].dr_tm, dr ? 0.5f * drTm[y * w + x] : 0.0f);
            ASSERT_EQ(got[k].rs_tm, rs ? 0.5f * rsTm[y * w + x] : 0.0f);
        }
    }
    // A pass whose traces are gone writes nothing more.
    std::vector<float> traces(std::size_t(n) * frames, -1.0f);
    for (int k = 0; k < n; ++k) pix[k].data = traces.data() + std::size_t(k) * frames;
    TraceCollector col;
    col.Start(pix.data(), n, w, h, {2, 25, false});
    for (int f = 0; f < 5; ++f) col.Frame(rec[f].data(), pix.data(), n, f, 0.5f * f, drTm.data(), rsTm.data());
    col.Drop();
    col.Finish(pix.data(), n, frames);
    EXPECT_TRUE(std::all_of(traces.begin(), traces.end(), [](float v) { return v == -1.0f; }));
}

TEST(SfdaStest, DropAgainstTheNoiseOnBothSides) {
    Traced t(100, [](int k) { return (k < 50 ? 100 : 20) + Noise(k); });
    EXPECT_EQ(Stest(t.p, 50, 100, 10), TestNote::None);
    EXPECT_DOUBLE_EQ(t.p.up, 100);
    EXPECT_DOUBLE_EQ(t.p.down, 20);
    EXPECT_DOUBLE_EQ(t.p.drop, 80);
    const double su = std::sqrt(50 * 25.0 / 49), sd = std::sqrt(49 * 25.0 / 48);
    EXPECT_FLOAT_EQ(t.p.sUpSD, float(su));
    EXPECT_FLOAT_EQ(t.p.sDownSD, float(sd));
    EXPECT_EQ(t.p.Stest, 10.0f * float(80 / std::sqrt(su * su + sd * sd)));
    EXPECT_NEAR(t.p.Stest, 113, 1.5);
}

TEST(SfdaStest, TimingSlopeAndFlatSides) {
    // Drop at the second-to-last frame.
    Traced late(100, [](int k) { return (k < 98 ? 100 : 20) + Noise(k); });
    late.p.Stest = 7;
    EXPECT_EQ(Stest(late.p, 98, 100, 10), TestNote::WrongTiming);
    EXPECT_EQ(late.p.Stest, 0);
    EXPECT_EQ(late.p.drop, 0);
    // dt 3 with a window of 10: frames 0 .. 2 only, the sum still divided by 10.
    Traced early(100, [](int k) { return (k < 3 ? 100 : 20) + Noise(k); });
    EXPECT_EQ(Stest(early.p, 3, 100, 10), TestNote::None);
    EXPECT_FLOAT_EQ(early.p.up, float((95 + 105 + 95) / 10.0));
    // A rise is no drop.
    Traced up(100, [](int k) { return (k < 50 ? 20 : 100) + Noise(k); });
    EXPECT_EQ(Stest(up.p, 50, 100, 10), TestNote::None);
    EXPECT_FALSE(up.p.aboveThr);
    EXPECT_EQ(up.p.Stest, 0);
    EXPECT_EQ(up.p.drop, 0);
    // A side without noise.
    Traced flat(100, [](int k) { return k < 50 ? 100 : 20 + Noise(k); });
    EXPECT_EQ(Stest(flat.p, 50, 100, 10), TestNote::WrongSD);
    EXPECT_EQ(flat.p.Stest, 0);
    EXPECT_EQ(flat.p.drop, 80);   // written before the SDs are looked at
}

TEST(SfdaPtest, GatesAndThePlateau) {
    auto trace = [](int rt, int dt, double base, double plateau) {
        return [=](int k) { return (k > rt && k < dt ? plateau : base) + Noise(k); };
    };
    // Too early, too close, negative rise: 0 without a message.
    for (auto [rt, dt, plateau] : {std::tuple{8, 40, 100.0}, {37, 40, 100.0}, {20, 40, -50.0}}) {
        Traced t(100, trace(rt, dt, 0, plateau));
        t.p.rise = t.p.Ptest = 9;
        EXPECT_EQ(Ptest(t.p, dt, rt, 100), TestNote::None) << rt;
        EXPECT_EQ(t.p.rise, 0);
        EXPECT_EQ(t.p.Ptest, 0);
    }
    // rt 9: the baseline takes frames 0 .. 8 and dt + 1 .. dt + 9.
    {
        Traced t(100, [](int k) { return k == 0 ? 40.0 : (k > 9 && k < 40 ? 100 : 0) + Noise(k); });
        EXPECT_EQ(Ptest(t.p, 40, 9, 100), TestNote::None);
        float b = 0;
        for (int k = 0; k <= 8; ++k) b += t.v[k];
        for (int k = 41; k <= 49; ++k) b += t.v[k];
        b /= 18;
        float pl = 0;
        for (int k = 10; k <= 39; ++k) pl += t.v[k];
        pl /= 30;
        EXPECT_EQ(t.p.rise, pl - b);
    }
    // One frame after the drop: too short, and no infinite SD.
    {
        Traced t(50, trace(20, 48, 0, 100));
        EXPECT_EQ(Ptest(t.p, 48, 20, 50), TestNote::None);
        EXPECT_EQ(t.p.Ptest, 0);
        EXPECT_TRUE(std::isfinite(t.p.pDownSD));
    }
    // A clean plateau: the rise over the root of the three variances.
    {
        Traced t(100, trace(20, 60, 10, 110));
        EXPECT_EQ(Ptest(t.p, 60, 20, 100), TestNote::None);
        // Baseline: 10..19 and 61..69 (19 frames); plateau 21..59 (39 frames).
        double b = 0, pl = 0, v1 = 0, v2 = 0, vp = 0;
        for (int k = 10; k <= 19; ++k) b += t.v[k];
        for (int k = 61; k <= 69; ++k) b += t.v[k];
        b /= 19;
        for (int k = 21; k <= 59; ++k) pl += t.v[k];
        pl /= 39;
        for (int k = 0; k < 20; ++k) v1 += (t.v[k] - b) * (t.v[k] - b);
        for (int k = 61; k < 100; ++k) v2 += (t.v[k] - b) * (t.v[k] - b);
        for (int k = 21; k <= 59; ++k) vp += (t.v[k] - pl) * (t.v[k] - pl);
        v1 /= 19, v2 /= 38, vp /= 38;
        EXPECT_NEAR(t.p.rise, pl - b, 1e-4);
        EXPECT_NEAR(t.p.rise, 100, 0.5);
        EXPECT_NEAR(t.p.pUpSD, std::sqrt(vp), 1e-4);
        EXPECT_NEAR(t.p.pDownSD, std::sqrt(v2), 1e-4);
        EXPECT_NEAR(t.p.Ptest, 10 * (pl - b) / std::sqrt(v2 + v1 + vp), 1e-3);
    }
    // No noise in the plateau.
    {
        Traced t(100, [](int k) { return k > 20 && k < 60 ? 100 : Noise(k); });
        EXPECT_EQ(Ptest(t.p, 60, 20, 100), TestNote::WrongSD);
        EXPECT_EQ(t.p.Ptest, 0);
    }
}

namespace {

struct MS {
    MS() : time(2010), der(10005), stepFunc(10005) {
        for (int f = 0; f < 2010; ++f) time[f] = 0.04f * f;
    }
    std::vector<float> time, der, stepFunc;
};

// Levels and residual variance of steps at frames s (each the first frame of its new level), as the
// multi-step test defines them, in double.
double Mtest(const std::vector<float>& v, const std::vector<int>& s, int wl) {
    const int m = int(s.size());
    auto mean = [&](int from) {
        double a = 0;
        for (int k = from; k < from + wl; ++k) a += v[k];
        return a / wl;
    };
    std::vector<double> amp;
    for (int i = 0; i < m; ++i) amp.push_back(mean(s[i] - wl));
    amp.push_back(mean(s[m - 1]));
    double var = 0;
    for (int k = s[0] - wl; k <= s[m - 1] + wl - 1; ++k) {
        int i = 0;
        while (i < m && k >= s[i]) ++i;
        var += (v[k] - amp[i]) * (v[k] - amp[i]);
    }
    var /= s[m - 1] + 2 * wl - s[0];
    return 10 * ((amp[0] - amp[m]) / m) / std::sqrt(var);
}

}   // namespace

TEST(SfdaMStest, StepsFoundAndWeighed) {
    MS w;
    // Three drops over a slow quadratic trend (no flat stretch of der).
    auto three = [](int k) { return (k < 40 ? 300 : k < 80 ? 200 : k < 120 ? 100 : 0) + 0.01 * k * k; };
    Traced a(160, three);
    MStest(a.p, 160, 10, 9, w.time.data(), w.der.data(), w.stepFunc.data());
    ASSERT_EQ(a.p.drNum, 3);
    EXPECT_EQ(a.p.drTm[0], 40);
    EXPECT_EQ(a.p.drTm[1], 80);
    EXPECT_EQ(a.p.drTm[2], 120);
    EXPECT_NEAR(a.p.Mtest, Mtest(a.v, {40, 80, 120}, 10), 1e-3 * std::abs(a.p.Mtest));
    EXPECT_FLOAT_EQ(a.p.dr_tm, w.time[120]);
    Traced b(160, three);
    MStest(b.p, 160, 10, 2, w.time.data(), w.der.data(), w.stepFunc.data());
    EXPECT_EQ(b.p.drNum, 3);
    EXPECT_EQ(b.p.Mtest, 0);
    // Window 1: every position is a step.
    Traced c(160, three);
    MStest(c.p, 160, 1, 9, w.time.data(), w.der.data(), w.stepFunc.data());
    EXPECT_EQ(c.p.drNum, 9);
    EXPECT_EQ(c.p.drTm[0], 2);
    EXPECT_EQ(c.p.drTm[8], 10);
    // Noiseless: the flat start reaches nine steps.
    Traced d(160, [](int k) { return k < 100 ? 50 : 0; });
    MStest(d.p, 160, 10, 9, w.time.data(), w.der.data(), w.stepFunc.data());
    EXPECT_EQ(d.p.drNum, 9);
    EXPECT_EQ(d.p.drTm[0], 11);
    EXPECT_EQ(d.p.drTm[8], 19);
    // One clean step between frames 10 and 11: equal maxima at t = 10 and 11, both counted.
    Traced e(36, [](int k) { return k < 11 ? 50 : 0; });
    MStest(e.p, 36, 10, 9, w.time.data(), w.der.data(), w.stepFunc.data());
    ASSERT_EQ(e.p.drNum, 2);
    EXPECT_EQ(e.p.drTm[0], 11);
    EXPECT_EQ(e.p.drTm[1], 12);
}

TEST(SfdaMStest, LargestRiseAsFrameIndex) {
    MS w;
    Traced t(140, [](int k) { return (k < 30 ? 0 : k < 60 ? 300 : k < 100 ? 150 : 0) + 0.01 * k * k; });
    t.p.rs_tm = 2.5f;
    MStest(t.p, 140, 10, 9, w.time.data(), w.der.data(), w.stepFunc.data());
    ASSERT_GE(t.p.drNum, 2);   // the end of the rise's trough is a local maximum too
    EXPECT_EQ(t.p.drTm[t.p.drNum - 1], 100);
    int lowest = 10;
    for (int k = 10; k <= 128; ++k)
        if (w.der[k] < w.der[lowest]) lowest = k;
    EXPECT_EQ(t.p.rs_tm, float(lowest));
    EXPECT_EQ(t.p.rise, -w.der[lowest]);
    EXPECT_GT(t.p.rise, t.p.drop / 2);
    // No rise at all: rs_tm keeps its value, rise 0.
    Traced u(140, [](int k) { return (k < 60 ? 300 : k < 100 ? 150 : 0) + 0.01 * (140 - k) * (140 - k); });
    u.p.rs_tm = 2.5f;
    MStest(u.p, 140, 10, 9, w.time.data(), w.der.data(), w.stepFunc.data());
    EXPECT_EQ(u.p.rs_tm, 2.5f);
    EXPECT_EQ(u.p.rise, 0);
}

namespace {

// Collected pixels of a w × h map of drops (all pixels, row by row).
std::vector<PIX> Pixels(const std::vector<float>& drop, int w, int h, const std::vector<float>& rise = {}) {
    std::vector<PIX> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            PIX p;
            p.x = x;
            p.y = y;
            p.drop = drop[y * w + x];
            p.rise = rise.empty() ? 0 : rise[y * w + x];
            out.push_back(p);
        }
    return out;
}

// 9 × 9 map: centre (4, 4) c, its inner ring `inner`, outer ring `outer`.
std::vector<float> Neighbourhood(float c, float inner, float outer) {
    std::vector<float> m(81, 0);
    for (int y = 2; y <= 6; ++y)
        for (int x = 2; x <= 6; ++x) {
            const int d = std::max(std::abs(x - 4), std::abs(y - 4));
            const bool corner = std::abs(x - 4) == 2 && std::abs(y - 4) == 2;
            m[y * 9 + x] = d == 0 ? c : d == 1 ? inner : corner ? 0 : outer;
        }
    return m;
}

int Spots(const std::vector<float>& map, int areaSize, std::vector<PIX>& spots, const std::vector<float>& rise = {},
          bool addRise = false) {
    const auto pix = Pixels(map, 9, 9, rise);
    spots.assign(kSpotRecords, PIX{});
    return FindSpots(pix.data(), int(pix.size()), 9, 9, areaSize, addRise, 0, spots.data());
}

}   // namespace

TEST(SfdaSpots, LocalMaximaByTheMask) {
    std::vector<PIX> spots;
    EXPECT_EQ(Spots(Neighbourhood(100, 10, 1), 25, spots), 1);
    EXPECT_EQ(spots[0].x, 4);
    EXPECT_EQ(spots[0].spot_num, 0);
    EXPECT_EQ(spots[0].p_num, 1);
    EXPECT_EQ(spots[0].drop, 100);
    // Outer mean 0.5: never a spot.
    auto half = Neighbourhood(100, 10, 1);
    for (int x = 3; x <= 5; ++x) half[2 * 9 + x] = half[6 * 9 + x] = 0;
    EXPECT_EQ(Spots(half, 25, spots), 0);
    // One outer pixel above the centre: 3X3 ignores it, 5X5 does not.
    auto high = Neighbourhood(100, 30, 2);
    high[2 * 9 + 4] = 200;
    EXPECT_EQ(Spots(high, 9, spots), 1);
    EXPECT_EQ(Spots(high, 25, spots), 0);
    // An equal inner neighbour.
    auto equal = Neighbourhood(100, 10, 1);
    equal[3 * 9 + 4] = 100;
    EXPECT_EQ(Spots(equal, 25, spots), 0);
    // The rise counts only when added.
    std::vector<float> none(81, 0);
    EXPECT_EQ(Spots(none, 25, spots, Neighbourhood(100, 10, 1), false), 0);
    EXPECT_EQ(Spots(none, 25, spots, Neighbourhood(100, 10, 1), true), 1);
}

TEST(SfdaSpots, AtMost11999WithoutComplaint) {
    // 113 × 113 tiles of 5 × 5, each a spot.
    const int tiles = 113, w = tiles * 5;
    std::vector<float> map(std::size_t(w) * w, 0);
    for (int ty = 0; ty < tiles; ++ty)
        for (int tx = 0; tx < tiles; ++tx)
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int d = std::max(std::abs(dx), std::abs(dy));
                    map[(ty * 5 + 2 + dy) * w + tx * 5 + 2 + dx] = d == 0 ? 100.f : d == 1 ? 20.f : 2.f;
                }
    const std::vector<PIX> pix = Pixels(map, w, w);
    std::vector<PIX> spots(kSpotRecords);
    EXPECT_EQ(FindSpots(pix.data(), int(pix.size()), w, w, 25, false, 0, spots.data()), kMaxSpots);
    EXPECT_EQ(spots[kMaxSpots - 1].spot_num, kMaxSpots - 1);
    EXPECT_EQ(spots[kMaxSpots].p_num, 0);
}

namespace {

// Objects of the given drops, all good and above threshold, times 0.5 s.
std::vector<PIX> Drops(std::initializer_list<float> drops) {
    std::vector<PIX> out;
    for (float d : drops) {
        PIX p;
        p.drop = d;
        p.dr_tm = 0.5f;
        p.good = p.aboveThr = true;
        out.push_back(p);
    }
    return out;
}

struct Dist {
    DistEnd Run(const std::vector<PIX>& o, Mode mode = Mode::Drops, double intBin = 2, double timeBin = 1) {
        return Histograms(o.data(), int(o.size()), mode, intBin, timeBin, time, intDist, tmDist, r);
    }
    float time[2010] = {};
    DistRows intDist = {}, tmDist = {};
    DistResult r;
};

}   // namespace

TEST(SfdaDistributions, BinsAndTheirLimits) {
    Dist d;
    EXPECT_EQ(d.Run(Drops({1.9f, -1.9f, 10})), DistEnd::Done);
    EXPECT_EQ(d.intDist[1][0], 2);
    EXPECT_EQ(d.intDist[1][5], 1);
    EXPECT_EQ(d.tmDist[1][0], 3);
    EXPECT_EQ(d.r.numOFgood, 3);
    EXPECT_FLOAT_EQ(float(d.r.aver_int), (1.9f - 1.9f + 10) / 3);
    EXPECT_EQ(d.r.intLast, 6);
    EXPECT_DOUBLE_EQ(d.r.intAxEnd, 8 * 2.0);
    EXPECT_EQ(d.r.tmLast, 3);   // the highest bin starts at 2
    EXPECT_DOUBLE_EQ(d.r.tmAxEnd, 7.0);
    EXPECT_FLOAT_EQ(d.intDist[0][3], 7);
    EXPECT_EQ(d.r.averSN, 0);   // no SD: no contribution
    EXPECT_EQ(d.Run(Drops({1, -2, 3})), DistEnd::IntNegative);
    EXPECT_EQ(d.Run(Drops({1, 1981.9f, 3})), DistEnd::Done);
    EXPECT_EQ(d.intDist[1][990], 1);
    EXPECT_EQ(d.Run(Drops({1, 1982, 3})), DistEnd::IntTooLarge);
    EXPECT_EQ(d.Run(Drops({1, 2})), DistEnd::TooFew);
    auto late = Drops({1, 2, 3});
    late[1].dr_tm = -1;
    EXPECT_EQ(d.Run(late), DistEnd::TimeNegative);
    late[1].dr_tm = 991;
    EXPECT_EQ(d.Run(late), DistEnd::TimeTooLarge);
    // Below threshold or not good: not counted.
    auto mixed = Drops({1, 2, 3, 4});
    mixed[0].aboveThr = false;
    EXPECT_EQ(d.Run(mixed), DistEnd::Done);
    mixed[1].good = false;
    EXPECT_EQ(d.Run(mixed), DistEnd::TooFew);
}

TEST(SfdaDistributions, SignalToNoiseByMode) {
    Dist d;
    auto o = Drops({10, 20, 30});
    o[0].sDownSD = 2;
    o[1].sDownSD = 4;
    o[1].pDownSD = 10;
    d.Run(o);
    EXPECT_DOUBLE_EQ(d.r.averSN, (10 / 2.0 + 20 / 4.0) / 2);
    for (auto& p : o) p.rise = 4;
    d.Run(o, Mode::Ptest);
    EXPECT_DOUBLE_EQ(d.r.averSN, (10 / 2.0 + 20 / 10.0) / 2);
    EXPECT_EQ(d.intDist[1][2], 3);
}

TEST(SfdaFits, ExponentialOnItsGrid) {
    DistRows d = {};
    // τ = 2 s (on the grid), the first bin's count two thirds of the amplitude: A = a/2 + 10·a/10.
    const double tau = 2.0, width = 2 * tau * std::log(1.5);   // centre of bin 0: τ · ln 1.5
    const double A = 1000;
    for (int k = 0; k < 1000; ++k) {
        d[0][k] = float(k * width + width / 2);
        d[1][k] = float(A * std::exp(-double(d[0][k]) / tau));
    }
    const TauFit f = TauCalc(d, 30);
    ASSERT_TRUE(f.fitted);
    EXPECT_EQ(f.firstCol, 0);
    EXPECT_NEAR(f.tau, 2.0, 1e-9);
    EXPECT_NEAR(f.tauScale, A, 1e-3);
    EXPECT_NEAR(R2calc(d, 0, 30), 1.0, 1e-6);
    // No bin above 10 counts.
    DistRows low = {};
    for (int k = 0; k < 40; ++k) low[1][k] = 10, low[2][k] = 5;
    const TauFit none = TauCalc(low, 40);
    EXPECT_FALSE(none.fitted);
    EXPECT_EQ(none.firstCol, -1);
    EXPECT_EQ(low[2][0] + low[2][39], 0);
    // Equal counts: no spread, R2 0.
    EXPECT_EQ(R2calc(low, 0, 40), 0);
    EXPECT_EQ(R2calc(low, 5, 5), 0);
}

TEST(SfdaFits, GaussianOnlyForARightSkew) {
    DistRows d = {};
    for (int k = 0; k < 1000; ++k) d[0][k] = float(k * 2 + 1);
    d[1][4] = 2, d[1][5] = 10, d[1][6] = 2;   // symmetric
    d[2][5] = 7;
    double centre = 123;
    EXPECT_FALSE(GaussFit(d, 10, 2, centre));
    EXPECT_EQ(centre, 123);
    EXPECT_EQ(d[2][5], 0);
    d[1][7] = 1, d[1][8] = 1;   // reaches further right
    EXPECT_TRUE(GaussFit(d, 10, 2, centre));
    EXPECT_GT(d[2][5], 5);
    EXPECT_NEAR(centre, 11, 6);
}

namespace {

// The Gaussian search as written: every triple in grid order, the model evaluated per triple.
double PlainGauss(DistRows& d, int L, double intBin) {
    int first = -1, last = 0, peak = 0;
    for (int k = 0; k < L; ++k)
        if (d[1][k] > 0) {
            if (first < 0) first = k;
            last = k;
        }
    if (first < 0) first = 0;
    for (int k = 0; k < L; ++k)
        if (d[1][k] > d[1][peak]) peak = k;
    const double a = d[0][peak], b = d[1][peak], s = (last + first - 2 * peak) * intBin;
    const double step = s > 200 ? 5 : s > 40 ? 0.5 : 0.2;
    auto g = [&](double w, double sh, int k) {
        const double x = a + sh - double(d[0][k]);
        return w == 0 ? 0.0 : std::exp(-(x * x) / (2 * w * w));
    };
    double bestQ = 0, bw = s, bh = b, bd = 0;
    for (double w = 0; w < s; w += step)
        for (double h = b - b / 2; h < b + b / 2; h += b / 20)
            for (double sh = -a / 2; sh < a / 2; sh += a / 20) {
                double cost = 0;
                for (int k = first; k <= last; ++k) {
                    const double e = double(d[1][k]) - h * g(w, sh, k);
                    cost += e * e;
                }
                if (cost > 0 && 1000 / cost > bestQ) bestQ = 1000 / cost, bw = w, bh = h, bd = sh;
            }
    for (int k = 0; k < L; ++k) d[2][k] = float(bh * g(bw, bd, k));
    return a + bd;
}

// The exponential search as written: LeastSq of every pair over the stored row.
TauFit PlainTau(DistRows& d, int L) {
    TauFit f;
    for (int k = 0; k < L - 3 && f.firstCol < 0; ++k)
        if (d[1][k] > 10) f.firstCol = k;
    const double a = d[1][f.firstCol];
    double best = 1e12, amp = a / 2;
    for (int i = 0; i < 20; ++i, amp += a / 10) {
        double tau = 0.1;
        for (int j = 0; j < 300; ++j, tau += 0.1) {
            for (int k = f.firstCol; k < L; ++k) d[2][k] = float(amp * std::exp(-double(d[0][k]) / tau));
            const double cost = LeastSq(d, f.firstCol, L);
            if (cost < best) best = cost, f.tau = tau, f.tauScale = amp;
        }
    }
    for (int k = 0; k < L; ++k) d[2][k] = float(f.tauScale * std::exp(-double(d[0][k]) / f.tau));
    return f;
}

}   // namespace

TEST(SfdaFits, FastSearchesMatchThePlainOnesBitForBit) {
    struct Case {
        double intBin;
        int L;
        std::function<double(int)> count;
    } cases[] = {
        {2, 30, [](int k) { return k < 25 ? std::floor(40 * std::exp(-(k - 6) * (k - 6) / 8.0) + (k % 3)) : 0; }},
        {5, 60, [](int k) { return std::floor(30 * std::exp(-(k - 10) * (k - 10) / 30.0) + (k * 7 % 5)); }},
        {20, 90, [](int k) { return std::floor(25 * std::exp(-(k - 12) * (k - 12) / 200.0) + (k * 3 % 4)); }},
    };
    for (const Case& c : cases) {
        DistRows fast = {}, plain = {};
        for (int k = 0; k < 1000; ++k) {
            fast[0][k] = plain[0][k] = float(k * c.intBin + c.intBin / 2);
            fast[1][k] = plain[1][k] = k < c.L ? float(c.count(k)) : 0;
        }
        double centre = -1;
        ASSERT_TRUE(GaussFit(fast, c.L, c.intBin, centre)) << c.intBin;
        EXPECT_EQ(centre, PlainGauss(plain, c.L, c.intBin)) << c.intBin;
        for (int k = 0; k < c.L; ++k) ASSERT_EQ(fast[2][k], plain[2][k]) << c.intBin << " " << k;
        // The same counts as times.
        const TauFit f = TauCalc(fast, c.L), p = PlainTau(plain, c.L);
        EXPECT_EQ(f.tau, p.tau);
        EXPECT_EQ(f.tauScale, p.tauScale);
        for (int k = 0; k < c.L; ++k) ASSERT_EQ(fast[2][k], plain[2][k]) << k;
    }
}
