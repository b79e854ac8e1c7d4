// Ray tracing on small layouts with hand-computed results.
#include "optics/Tracer.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>
#include <limits>
#include <vector>

using namespace optics;
using beamtest::Comp;

namespace {

struct Pt {
    double x, y;
};
struct Ray {
    TColor color;
    std::vector<Pt> pts;
};

struct RecordingSink : RaySink {
    std::vector<Ray> rays;
    TColor color = -1;
    void SetColor(TColor c) override { color = c; }
    void MoveTo(double x, double y) override { rays.push_back({color, {{x, y}}}); }
    void LineTo(double x, double y) override { rays.back().pts.push_back({x, y}); }
};

OPTICAL_COMPONENT Laser(double x, double y, double angle, double diam, int rays, double nm) {
    OPTICAL_COMPONENT c = Comp(otLaser, x, y, angle, diam);
    c.beam_num = rays;
    c.wavelength = nm;
    return c;
}
// A single ray from (x, y) travelling towards +x (angle 180) or -x (angle 0).
OPTICAL_COMPONENT RayFrom(double x, double y, double angle, double nm = 488) { return Laser(x, y, angle, 0, 1, nm); }
OPTICAL_COMPONENT Lens(double x, double y, double focus) {
    OPTICAL_COMPONENT c = Comp(otLens, x, y, 90, 25);
    c.focus = focus;
    return c;
}
OPTICAL_COMPONENT Dichroic(double x, double y, double angle, double cutoff) {
    OPTICAL_COMPONENT c = Comp(otDichroic, x, y, angle, 25);
    c.wavelength = cutoff;
    return c;
}
OPTICAL_COMPONENT Iris(double x, double y, double apert) {
    OPTICAL_COMPONENT c = Comp(otIris, x, y, 90, 25);
    c.apert = apert;
    return c;
}

RecordingSink Trace(const std::vector<OPTICAL_COMPONENT>& table) {
    RecordingSink sink;
    Beaming(table.data(), int(table.size()), sink);
    return sink;
}

const double r101 = std::sqrt(101.0);

struct LayoutCase {
    const char* name;
    std::vector<OPTICAL_COMPONENT> table;
    std::vector<Pt> firstRay;   // points of the first ray, mm
};

class LayoutTrace : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTrace, FirstRayFollowsHandComputedPath) {
    const LayoutCase& c = GetParam();
    RecordingSink sink = Trace(c.table);
    ASSERT_FALSE(sink.rays.empty());
    const std::vector<Pt>& got = sink.rays[0].pts;
    ASSERT_EQ(got.size(), c.firstRay.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, c.firstRay[i].x, 1e-6) << "point " << i;
        EXPECT_NEAR(got[i].y, c.firstRay[i].y, 1e-6) << "point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tracer, LayoutTrace,
    testing::Values(
        // Fan of two rays 10 mm apart; the first at y 105 heads for the focal point (250, 100).
        LayoutCase{"ConvergingLens",
                   {Laser(100, 100, 180, 10, 2, 488), Lens(200, 100, 50)},
                   {{100, 105}, {200, 105}, {200 + 15000 / r101, 105 - 1500 / r101}}},
        // Diverging: the ray leaves as if it came from (150, 100).
        LayoutCase{"DivergingLens",
                   {Laser(100, 100, 180, 10, 2, 488), Lens(200, 100, -50)},
                   {{100, 105}, {200, 105}, {200 + 15000 / r101, 105 + 1500 / r101}}},
        // Mirror at 45 deg hit from its front by a ray travelling -x: reflected towards -y.
        LayoutCase{"MirrorFront",
                   {RayFrom(300, 100, 0), Comp(otMirror, 200, 100, 45, 25)},
                   {{300, 100}, {200, 100}, {200, -1400}}},
        // The same mirror from its back stops the ray.
        LayoutCase{"MirrorBack", {RayFrom(100, 100, 180), Comp(otMirror, 200, 100, 45, 25)}, {{100, 100}, {200, 100}}},
        // Dichroic above the ray's wavelength reflects, from either side.
        LayoutCase{"DichroicReflectsFront",
                   {RayFrom(300, 100, 0, 488), Dichroic(200, 100, 45, 500)},
                   {{300, 100}, {200, 100}, {200, -1400}}},
        LayoutCase{"DichroicReflectsBack",
                   {RayFrom(100, 100, 180, 488), Dichroic(200, 100, 45, 500)},
                   {{100, 100}, {200, 100}, {200, 1600}}},
        // At or below the ray's wavelength it is not there at all.
        LayoutCase{"DichroicPassesAtCutoff",
                   {RayFrom(100, 100, 180, 500), Dichroic(200, 100, 45, 500)},
                   {{100, 100}, {1600, 100}}},
        LayoutCase{
            "DichroicPassesBack", {RayFrom(300, 100, 0, 600), Dichroic(200, 100, 45, 500)}, {{300, 100}, {-1200, 100}}},
        // Iris with a 10 mm opening: 4.9 mm off the centre passes, 6 mm ends on a jaw.
        LayoutCase{"IrisOpening", {RayFrom(100, 104.9, 180), Iris(200, 100, 10)}, {{100, 104.9}, {1600, 104.9}}},
        LayoutCase{"IrisJaw", {RayFrom(100, 106, 180), Iris(200, 100, 10)}, {{100, 106}, {200, 106}}},
        LayoutCase{"BlackBar", {RayFrom(100, 100, 180), Comp(otBlackBar, 200, 100, 90, 50)}, {{100, 100}, {200, 100}}},
        // Nothing in the way: a 1500 mm free segment.
        LayoutCase{
            "MeetsNothing", {RayFrom(100, 100, 180), Comp(otBlackBar, 200, 300, 90, 50)}, {{100, 100}, {1600, 100}}},
        // Same distance: the lower index wins (bar before mirror stops, mirror before bar reflects).
        LayoutCase{"TieBarFirst",
                   {RayFrom(300, 100, 0), Comp(otBlackBar, 200, 100, 45, 25), Comp(otMirror, 200, 100, 45, 25)},
                   {{300, 100}, {200, 100}}},
        LayoutCase{"TieMirrorFirst",
                   {RayFrom(300, 100, 0), Comp(otMirror, 200, 100, 45, 25), Comp(otBlackBar, 200, 100, 45, 25)},
                   {{300, 100}, {200, 100}, {200, -1400}}},
        // A nearer component wins over a farther one of lower index.
        LayoutCase{"NearestWins",
                   {RayFrom(100, 100, 180), Comp(otBlackBar, 300, 100, 90, 25), Comp(otBlackBar, 200, 100, 90, 25)},
                   {{100, 100}, {200, 100}}},
        // Components without a positive length take no part (they would be met behind the start).
        LayoutCase{
            "ZeroLengthIgnored", {RayFrom(100, 100, 180), Comp(otBlackBar, 50, 100, 30, 0)}, {{100, 100}, {1600, 100}}},
        LayoutCase{"NanLengthIgnored",
                   {RayFrom(100, 100, 180), Comp(otBlackBar, 200, 100, 90, std::numeric_limits<double>::quiet_NaN())},
                   {{100, 100}, {1600, 100}}}),
    [](const testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

TEST(Tracer, MirrorsFacingEachOtherEndAfter200Segments) {
    // Reflecting sides face each other; the laser between them is transparent.
    RecordingSink sink =
        Trace({RayFrom(150, 100, 0), Comp(otMirror, 100, 100, 90, 25), Comp(otMirror, 200, 100, 270, 25)});
    ASSERT_EQ(sink.rays.size(), 1u);
    const std::vector<Pt>& pts = sink.rays[0].pts;
    ASSERT_EQ(pts.size(), 201u);   // start + 200 hits, no free segment
    EXPECT_NEAR(pts[1].x, 100, 1e-6);
    EXPECT_NEAR(pts[2].x, 200, 1e-6);
    EXPECT_NEAR(pts[200].x, 200, 1e-6);
}

TEST(Tracer, RayColourByTruncatedWavelength) {
    struct {
        double nm;
        TColor colour;
    } cases[] = {{499.9, RGB(0, 0, 255)}, {500, RGB(0, 210, 0)}, {569.99, RGB(0, 210, 0)}, {570, RGB(255, 0, 0)}};
    for (auto& c : cases) {
        RecordingSink sink = Trace({RayFrom(0, 0, 0, c.nm)});
        ASSERT_EQ(sink.rays.size(), 1u);
        EXPECT_EQ(sink.rays[0].color, c.colour) << c.nm;
    }
}

TEST(Tracer, FanOfRays) {
    // Laser at angle 180 emits towards +x; its fan spreads along u(270), i.e. from +y to -y.
    RecordingSink five = Trace({Laser(0, 0, 180, 8, 5, 488)});
    ASSERT_EQ(five.rays.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(five.rays[i].pts[0].y, 4 - 2 * i, 1e-9);

    RecordingSink one = Trace({Laser(0, 0, 180, 8, 1, 488)});
    ASSERT_EQ(one.rays.size(), 1u);
    EXPECT_NEAR(one.rays[0].pts[0].y, 4, 1e-9);   // offset -diam/2

    RecordingSink zeroWidth = Trace({Laser(10, 20, 180, 0, 3, 488)});
    ASSERT_EQ(zeroWidth.rays.size(), 3u);
    for (const Ray& r : zeroWidth.rays) EXPECT_NEAR(r.pts[0].x, 10, 1e-9);

    EXPECT_TRUE(Trace({Laser(0, 0, 180, 8, 0, 488)}).rays.empty());
    EXPECT_TRUE(Trace({Laser(0, 0, 180, 8, -3, 488)}).rays.empty());
}

TEST(Tracer, AtMost200RaysPerLaserSpanningTheFan) {
    std::vector<OPTICAL_COMPONENT> table = {Laser(0, 0, 180, 199, 2000000000, 488), Laser(0, 50, 180, 10, 2, 600)};
    RecordingSink sink = Trace(table);
    ASSERT_EQ(sink.rays.size(), 202u);
    EXPECT_EQ(table[0].beam_num, 2000000000);
    EXPECT_NEAR(sink.rays[0].pts[0].y, 99.5, 1e-9);
    EXPECT_NEAR(sink.rays[199].pts[0].y, -99.5, 1e-9);
    EXPECT_EQ(sink.rays[200].color, RGB(255, 0, 0));   // the second laser comes after
}

TEST(Tracer, BadNumbersFromAFileDoNotBreakTracing) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::vector<OPTICAL_COMPONENT> table = {Laser(nan, 0, 180, 10, 3, nan), Laser(0, 0, inf, inf, 3, 1e300),
                                            Comp(otLens, 1e300, -1e300, nan, 1e308), Comp(otMirror, inf, 5, 0, 20)};
    table.push_back(Comp(otLens, 100, 0, 90, 25));
    table.back().focus = nan;
    table.push_back(Comp(9, 200, 0, 90, 25));   // unknown kind: passed
    RecordingSink sink = Trace(table);
    EXPECT_EQ(sink.rays.size(), 6u);
    for (const Ray& r : sink.rays) EXPECT_LE(r.pts.size(), 201u);
}

TEST(Tracer, MeetingTestAndHitSearch) {
    BEAM s;   // from (100, 112.5) towards +x, exactly through the lens's upper end
    s.Xbeg = 100;
    s.Ybeg = 112.5;
    s.angle = 180;
    OPTICAL_COMPONENT lens = Lens(200, 100, 50);
    EXPECT_EQ(Targeting(s, lens), -1);
    s.Ybeg = 112.4;
    EXPECT_NEAR(Targeting(s, lens), 100, 1e-9);
    // A component the segment starts on is not met again.
    s.Xbeg = 200;
    EXPECT_EQ(Closest(s, &lens, 1), -1);
    // 100000 mm or farther is never met.
    OPTICAL_COMPONENT far = Comp(otBlackBar, 100100, 100, 90, 25);
    s.Xbeg = 100;
    s.Ybeg = 100;
    EXPECT_EQ(Closest(s, &far, 1), -1);
    far.Xpos = 100099;
    EXPECT_EQ(Closest(s, &far, 1), 0);
    // Lasers are transparent.
    OPTICAL_COMPONENT laser = Laser(200, 100, 90, 25, 2, 488);
    EXPECT_EQ(Targeting(s, laser), -1);
}

TEST(Tracer, ContinuationRules) {
    BEAM s;
    s.Xbeg = 300;
    s.Ybeg = 100;
    s.angle = 0;   // travelling towards -x
    Hit h = Coor_calc(s, Comp(otMirror, 200, 100, 45, 25));
    EXPECT_NEAR(h.dist, 100, 1e-9);
    EXPECT_FALSE(h.stop);
    EXPECT_NEAR(h.next_ang, 90, 1e-9);
    // Lens with focus 100 at angle 90, rays towards +x: every continuation passes (300, 100).
    for (double y : {95.0, 103.0, 110.0}) {
        s.Xbeg = 100;
        s.Ybeg = y;
        s.angle = 180;
        OPTICAL_COMPONENT lens = Lens(200, 100, 100);
        h = Coor_calc(s, lens);
        double dx = COS(h.next_ang + 180), dy = SIN(h.next_ang + 180);
        double across = (300 - h.Xend) * dy - (100 - h.Yend) * dx;
        EXPECT_NEAR(across, 0, 1e-9) << y;
        EXPECT_GT((300 - h.Xend) * dx + (100 - h.Yend) * dy, 0) << y;
    }
    // Iris: exactly at the edge of the opening ends the ray.
    s.Ybeg = 105;
    h = Coor_calc(s, Iris(200, 100, 10));
    EXPECT_TRUE(h.stop);
}

// Every sink call in order, to compare two traces call for call.
struct CallLog : RaySink {
    std::vector<std::tuple<char, TColor, double, double>> calls;
    void SetColor(TColor c) override { calls.emplace_back('c', c, 0, 0); }
    void MoveTo(double x, double y) override { calls.emplace_back('m', 0, x, y); }
    void LineTo(double x, double y) override { calls.emplace_back('l', 0, x, y); }
};

CallLog Direct(const std::vector<OPTICAL_COMPONENT>& t) {
    CallLog log;
    Beaming(t.data(), int(t.size()), log);
    return log;
}

TEST(RayCache, ReplaysTheTraceAndTracesAgainOnlyWhenTheTableChanged) {
    const std::vector<OPTICAL_COMPONENT> table = {
        Laser(0, 100, 180, 20, 5, 488),    Lens(100, 100, 60), Dichroic(200, 100, 45, 500),
        Comp(otMirror, 300, 100, 135, 30), Iris(200, 0, 10),   Laser(0, 30, 180, 0, 1, 633)};
    RayCache cache;
    for (int repaint = 0; repaint < 3; ++repaint) {
        CallLog replayed;
        cache.Rays(table.data(), int(table.size())).Replay(replayed);
        EXPECT_EQ(replayed.calls, Direct(table).calls);
    }
    EXPECT_EQ(cache.Traces(), 1);

    // Any change of the table, however small, traces again and gives what a fresh trace gives.
    struct Change {
        const char* what;
        std::function<void(std::vector<OPTICAL_COMPONENT>&)> apply;
    };
    const Change changes[] = {
        {"lens moved by a micrometre", [](auto& t) { t[1].Xpos += 0.001; }},
        {"dichroic turned", [](auto& t) { t[2].angle = 30; }},
        {"laser wavelength", [](auto& t) { t[0].wavelength = 600; }},
        {"ray count", [](auto& t) { t[0].beam_num = 9; }},
        {"kind changed", [](auto& t) { t[4].type = otBlackBar; }},
        {"flag byte", [](auto& t) { t[3].grid ^= 1; }},
        {"component removed", [](auto& t) { t.pop_back(); }},
        {"component added", [](auto& t) { t.push_back(Comp(otMirror, 150, 30, 45, 20)); }},
        {"table emptied", [](auto& t) { t.clear(); }},
    };
    long traces = cache.Traces();
    for (const Change& c : changes) {
        std::vector<OPTICAL_COMPONENT> t = table;
        c.apply(t);
        CallLog replayed;
        cache.Rays(t.data(), int(t.size())).Replay(replayed);
        EXPECT_EQ(cache.Traces(), ++traces) << c.what;
        EXPECT_EQ(replayed.calls, Direct(t).calls) << c.what;
        cache.Rays(table.data(), int(table.size()));   // back to the table: traced again
        ++traces;
    }
}

TEST(Geometry, DegreeHelpers) {
    EXPECT_EQ(Ang_calc(0, 0), 90);
    EXPECT_EQ(Ang_calc(0, -1), 270);
    EXPECT_EQ(Ang_calc(1, 0), 0);
    EXPECT_EQ(Ang_calc(-1, 0), 179.99999999998815);
    EXPECT_GT(Ang_calc(1, -1), 315);
    EXPECT_LT(Ang_calc(1, -1), 315.000001);
    EXPECT_NEAR(COS(90), -1.03e-13, 0.01e-13);
    EXPECT_NEAR(SIN(180), -2.07e-13, 0.01e-13);
    EXPECT_EQ(MOD(-2.5), 2.5);
    EXPECT_EQ(kDegToRad, 0.017453292519944444);
}

TEST(Geometry, SaturatingConversion) {
    EXPECT_EQ(SaturatingTrunc(-0.5), 0);
    EXPECT_EQ(SaturatingTrunc(2.9), 2);
    EXPECT_EQ(SaturatingTrunc(-2.9), -2);
    EXPECT_EQ(SaturatingTrunc(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(SaturatingTrunc(1e300), INT_MAX);
    EXPECT_EQ(SaturatingTrunc(-std::numeric_limits<double>::infinity()), INT_MIN);
    EXPECT_EQ(PixelFromDouble(1e12), kPixelLimit);
    EXPECT_EQ(PixelFromDouble(-1e12), -kPixelLimit);
}

TEST(Model, DefaultSlots) {
    OPTICAL_COMPONENT opt[kTableSlots];
    FillDefaultSlots(opt);
    EXPECT_EQ(opt[7].Xpos, 107);
    EXPECT_EQ(opt[7].Ypos, 107);
    EXPECT_EQ(opt[7].type, otLens);
    EXPECT_EQ(opt[7].focus, 100);
    EXPECT_EQ(opt[7].beam_num, 2);
    EXPECT_TRUE(opt[7].grid && opt[7].ON_OFF);
    EXPECT_EQ(opt[199].Xpos, 299);
    EXPECT_EQ(opt[200].Xpos, 0);
    EXPECT_FALSE(opt[200].ON_OFF);
}

}   // namespace
