// Profiles along a line on plain frames: sample positions of the thin and the wide profile, the cut at
// 5,000 points, samples outside the frame, the scale, the band's outline and the stored band.
#include <gtest/gtest.h>

#include <vector>

#include "profiles/Profile.h"

namespace {

using pxprof::Band;
using pxprof::Frame;
using pxprof::Line;

// Frame whose pixel (x, y) holds x + 100 y.
struct Ramp {
    int w, h;
    std::vector<WORD> pix;
    Ramp(int w_, int h_) : w(w_), h(h_), pix(static_cast<std::size_t>(w_ * h_)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pix[y * w + x] = static_cast<WORD>(x + 100 * y);
    }
    Frame F() const { return {pix.data(), w, h}; }
};

TEST(Profile, ThinSamplesOnePixelPerStepWithoutTheEndPoint) {
    const Ramp r(40, 40);
    struct Case {
        Line l;
        std::vector<int> xs, ys;
    };
    const Case cases[] = {
        {{10, 20, 14, 20}, {10, 11, 12, 13}, {20, 20, 20, 20}},
        {{14, 20, 10, 20}, {14, 13, 12, 11}, {20, 20, 20, 20}},
        {{5, 9, 5, 5}, {5, 5, 5, 5}, {9, 8, 7, 6}},
        // the shorter side steps by 2/4 and is truncated
        {{0, 0, 4, 2}, {0, 1, 2, 3}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const int n = pxprof::ProfilePoints(c.l);
        ASSERT_EQ(n, 4);
        std::vector<float> g(n), red(n, -1.0f);
        const Frame rf = r.F();
        pxprof::SampleThin(r.F(), &rf, c.l, n, g.data(), red.data());
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(g[i], c.xs[i] + 100 * c.ys[i]) << c.l.x0 << "," << c.l.y0 << " point " << i;
            EXPECT_EQ(red[i], g[i]);
        }
    }
    EXPECT_EQ(pxprof::ProfilePoints({3, 3, 5, 4}), 2);   // no profile
}

TEST(Profile, LongLineEndsAtFiveThousandPoints) {
    std::vector<WORD> row(6001);
    for (int x = 0; x <= 6000; ++x) row[x] = static_cast<WORD>(x % 60000);
    const Line l{0, 0, 6000, 0};
    EXPECT_EQ(pxprof::LinePoints(l), 6000);
    const int n = pxprof::ProfilePoints(l);
    ASSERT_EQ(n, pxprof::kMaxProfilePoints);
    std::vector<float> g(n);
    pxprof::SampleThin({row.data(), 6001, 1}, nullptr, l, n, g.data(), nullptr);
    EXPECT_EQ(g[4999], 4999.0f);   // the same positions as the whole line's
}

TEST(Profile, WidthThreeBandAndItsOutline) {
    const Line l{10, 20, 14, 20};
    const pxprof::HalfWidth h = pxprof::HalfWidthOf(l, 3);
    EXPECT_NEAR(h.wX, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(h.wY, 1.53f);
    const Band b(l, 2 * h.wX, 2 * h.wY, pxprof::StepOf(l));
    ASSERT_EQ(b.Across(), 3);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(b.At(i, j), TPoint(9 + i, 18 + j)) << i << "," << j;
    const Ramp r(40, 40);
    std::vector<float> mean(4);
    b.Average(r.F(), 4, mean.data());
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(mean[i], 9 + i + 1900.0f);   // rows 18, 19, 20
    std::vector<WORD> band(4 * 3);
    b.Store(r.F(), 4, 3, band.data());
    EXPECT_EQ(band[1 + 2 * 4], 10 + 2000);   // point 1 of band row 2

    // At zoom 100 the outline is 3.06 pixels high around row 20 (rows 18.47 to 21.53, plus zoom/2;
    // 1847 + 50 comes out just below 1897 in single precision and is truncated).
    const auto o = pxprof::BandOutline(l, h, 100, 0, 0);
    EXPECT_EQ(o[0], TPoint(1050, 1896));
    EXPECT_EQ(o[1], TPoint(1050, 2203));
    EXPECT_EQ(o[2], TPoint(1450, 2203));
    EXPECT_EQ(o[3], TPoint(1450, 1896));
    EXPECT_EQ(o[4], o[0]);
}

// A width-5 band on row 0 reaches rows -2 and -1: those samples are 0 and never read.
TEST(Profile, SamplesOutsideTheFrameCountAsZero) {
    std::vector<WORD> pix(8 * 4, 100);
    const Frame f{pix.data(), 8, 4};
    const Line l{1, 0, 6, 0};
    const pxprof::HalfWidth h = pxprof::HalfWidthOf(l, 5);
    const Band b(l, 2 * h.wX, 2 * h.wY, pxprof::StepOf(l));
    ASSERT_EQ(b.Across(), 5);
    EXPECT_EQ(b.At(0, 0).y, -2);
    std::vector<float> mean(5);
    b.Average(f, 5, mean.data());
    for (float m : mean) EXPECT_FLOAT_EQ(m, 60.0f);   // rows -2, -1 outside; 0, 0, 1 inside
    std::vector<WORD> band(5 * 5, 7);
    b.Store(f, 5, 5, band.data());
    EXPECT_EQ(band[0], 0);
    EXPECT_EQ(band[5], 0);
    EXPECT_EQ(band[10], 100);
    // A line moved off the frame samples nothing.
    std::vector<float> g(4, -1.0f);
    pxprof::SampleThin(f, nullptr, {20, 20, 24, 20}, 4, g.data(), nullptr);
    for (float v : g) EXPECT_EQ(v, 0.0f);
    // A thin line stored as a band repeats its samples in every row.
    std::vector<WORD> thin(4 * 2, 9);
    pxprof::StoreThin(f, {0, 3, 4, 3}, 4, 2, thin.data());
    for (WORD v : thin) EXPECT_EQ(v, 100);
}

TEST(Profile, ScaleOfADiagonalWithUnequalPixels) {
    // 30 x 100 nm by 40 x 200 nm: 8,544 nm over 40 points.
    EXPECT_NEAR(pxprof::ScaleUmPerPoint({0, 0, 30, 40}, 40, 100.0f, 200.0f), 8.54400374531753 / 40, 1e-12);
    EXPECT_NEAR(pxprof::ScaleUmPerPoint({5, 5, 0, 5}, 5, 160.0f, 1.0f), 0.16, 1e-12);
}

}   // namespace
