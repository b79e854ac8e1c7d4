// Bead finder, single-particle map, summary spot and its width, and the model routines, on frames
// built in the test; the menu command and the summary spot through the main window.
#include <cmath>
#include <vector>

#include "PixolanTestSupport.h"
#include "SpotImages.h"
#include "SysUtils.h"
#include "fitting/Beads.h"
#include "fitting/SpotMaps.h"
#include "spot.h"

using namespace pxfit;

namespace {

using Image = std::vector<WORD>;

using pxtest::GaussSpotImage;

TEST(BeadFinder, ProfileZoomAndLines) {
    float p[6] = {1, 3, 5, -1, -1, -1};
    ZoomProfile(p, 3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i], 1 + i);

    const float x[5] = {0, 1, 2, 3, 4}, y[5] = {3, 5, 7, 9, 11};
    float off = 0, sl = 0;
    ASSERT_TRUE(LinReg(x, y, 5, &off, &sl));
    EXPECT_FLOAT_EQ(off, 3);
    EXPECT_FLOAT_EQ(sl, 2);
    const float y2[5] = {-1, -1.5f, -2, -2.5f, -3};
    ASSERT_TRUE(LinReg(x, y2, 5, &off, &sl));
    EXPECT_FLOAT_EQ(off, -1);
    EXPECT_FLOAT_EQ(sl, -0.5f);
    const float same[3] = {2, 2, 2};
    EXPECT_FALSE(LinReg(same, y, 3, &off, &sl));
}

TEST(BeadFinder, EdgesOfADarkDiscCrossTheMean) {
    const int n = 80;
    Image im(n * n, 1000);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if ((x - 40) * (x - 40) + (y - 38) * (y - 38) <= 400) im[y * n + x] = 100;
    const BeadEdges b = FindBeadXY(im.data(), n, n, 5);
    EXPECT_LT(b.x0, b.x1);
    EXPECT_NEAR(b.x0, 20, 1.0);
    EXPECT_NEAR(b.x1, 60, 1.0);
    EXPECT_NEAR(b.y0, 18, 1.0);
    EXPECT_NEAR(b.y1, 58, 1.0);
    EXPECT_NEAR(b.cx, 40, 1.0);
    EXPECT_NEAR(b.cy, 38, 1.0);
}

TEST(BeadFinder, NoEdgeGivesZeros) {
    // Flat image: no edge, the vertical band at column 0 is clipped to the image.
    const Image flat(60 * 60, 500);
    for (int w : {5, 0, 200}) {
        const BeadEdges b = FindBeadXY(flat.data(), 60, 60, w);
        EXPECT_EQ(b.x0, 0);
        EXPECT_EQ(b.x1, 0);
        EXPECT_EQ(b.y0, 0);
        EXPECT_EQ(b.y1, 0);
    }
    // The largest drop (at sample 1) lies on a flat regression line: no edge rather than a division by 0.
    std::vector<float> d = {0, 1, 0, 0, 0, 3, 0, 0};
    d.resize(20, 3);
    float p0 = -1, p1 = -1;
    FindMaxSlopes(d.data(), 20, 7, 1.5f, &p0, &p1);
    EXPECT_EQ(p0, 0);
    EXPECT_EQ(p1, 0);
}

TEST(ParticleMap, SmallFrameUnchangedBrightSpotSaturates) {
    const float sigma = SigmaPx(400, 100);   // close to the template: a map value of about 71,000
    std::vector<float> work(40 * 40);
    Image small(100);
    for (int i = 0; i < 100; ++i) small[i] = static_cast<WORD>(i * 37);
    const Image before = small;
    ParticleMap(small.data(), 10, 10, sigma, work.data());
    EXPECT_EQ(small, before);

    Image im = GaussSpotImage(40, 40, 20, 20, 100, 60000, sigma);
    im[0] = 1234;
    ParticleMap(im.data(), 40, 40, sigma, work.data());
    EXPECT_EQ(im[20 * 40 + 20], 65535);   // not wrapped to its low 16 bits
    EXPECT_EQ(im[0], 1234);               // the border keeps its values
    EXPECT_EQ(im[10 * 40 + 10], 0);       // flat background: amplitude 0
}

TEST(SummarySpot, TwoCentresNoneAndDominantPixel) {
    const int w = 64, h = 64;
    Image fr(w * h, 0);
    fr[20 * w + 20] = 30;   // centre of the first
    fr[40 * w + 41] = 10;   // one right of the second centre
    const int taken = AveragedSpot(fr.data(), w, h, {{20, 20}, {40, 40}, {10, 30}, {50, 49}});
    EXPECT_EQ(taken, 2);                 // (10, 30) is too near the left edge, (50, 49) too near the right
    EXPECT_EQ(fr[15 * w + 15], 65535);   // 30 of 40 counts scaled to 100,000 give 75,000: saturated
    EXPECT_EQ(fr[15 * w + 16], 25000);
    EXPECT_EQ(fr[0], 0);

    Image none(w * h, 77);
    EXPECT_EQ(AveragedSpot(none.data(), w, h, {}), 0);
    EXPECT_EQ(none[0], 0);
    EXPECT_EQ(none[30 * w + 30], 0);
    EXPECT_EQ(none[31], 77);
    EXPECT_EQ(none[31 * w], 77);

    // Many bright frames' worth of one dominant pixel: the total is summed in 64 bits.
    Image bright(w * h, 65535);
    std::vector<std::pair<int, int>> many(3000, {32, 32});
    AveragedSpot(bright.data(), w, h, many);
    EXPECT_EQ(bright[0], 104);   // 100,000 / 961
}

TEST(SummarySpot, WidthOfACentredSpotWithinTenNanometres) {
    std::vector<float> work(128 * 128);
    for (double fwhm : {300.0, 450.0, 800.0}) {
        // 25 nm pixels: the central 3 x 3 mean that sets the scale is close to the peak.
        const Image im = GaussSpotImage(128, 96, 64, 48, 200, 3000, fwhm / (2.355 * 25));
        const float got = CentredSpotFwhmNm(im.data(), 128, 96, 25, work.data());
        EXPECT_NEAR(got, fwhm, 10) << fwhm;
        // The same FWHM as the direct residual sum (f - 100 Gauss2D)^2.
        double best = 1e15;
        float ref = 0;
        for (int f = 200; f < 3000; f += 10) {
            const double s = f / (2.355 * 25);
            double r = 0;
            for (int y = 0; y < 96; ++y)
                for (int x = 0; x < 128; ++x) {
                    const double d = work[y * 128 + x] - 100 * Gauss2D(x - 64, y - 48, s);
                    r += d * d;
                }
            if (r < best) best = r, ref = static_cast<float>(f);
        }
        EXPECT_EQ(got, ref);
    }
    const Image flat(50 * 50, 300);
    EXPECT_EQ(CentredSpotFwhmNm(flat.data(), 50, 50, 100, work.data()), 0);
}

TEST(Models, BackgroundScalingMasksAndRing) {
    float u[5] = {7, 7, 7, 7, 7};
    ScaleToBackground(5, u);
    for (float v : u) EXPECT_EQ(v, 0);
    float b[4] = {0, 0, 0, 40};   // mean 10, max 40
    ScaleToBackground(4, b);
    EXPECT_FLOAT_EQ(b[3], 100);
    EXPECT_FLOAT_EQ(b[0], 0);

    const std::vector<std::uint8_t> m = MakeBeadMask(41, 41, 5);
    auto at = [&](int x, int y) { return m[y * 41 + x]; };
    EXPECT_EQ(at(20, 20), 1);   // centre: distance 0 is not above 1
    EXPECT_EQ(at(23, 20), 2);
    EXPECT_EQ(at(25, 20), 1);
    EXPECT_EQ(at(36, 20), 0);

    Mask13 m13;
    SetMask13(SigmaPx(250, 100), m13);
    EXPECT_EQ(m13[6][6], 4);
    EXPECT_EQ(m13[0][0], 0);
    // Core 2 counts above a zero ring scales; 1.9 leaves the window (divisors 28, 5 and 21 fixed).
    int n4 = 0;
    for (auto& row : m13)
        for (auto c : row) n4 += c == 4;
    float w[169];
    for (float c : {2.0f, 1.9f}) {
        for (int k = 0; k < 169; ++k) w[k] = m13[k / 13][k % 13] == 4 ? c * 5 / n4 : 0;
        const float v = w[6 * 13 + 6];
        const float a = Scaling13(w, m13);
        if (c == 2.0f) {
            EXPECT_NEAR(a, 2.0 * 5 / 21, 1e-5);
            EXPECT_NEAR(w[6 * 13 + 6], v * 50, 1e-3);
        } else {
            EXPECT_EQ(a, 0);
            EXPECT_EQ(w[6 * 13 + 6], v);
        }
    }

    // A ring model centred at (40, 42) of size 2 in an 80 x 80 image: offset (5, 7), z 2.
    std::vector<float> ring(80 * 80);
    CreateRingMask(80, 80, 40, 42, 2.0f, ring.data());
    Image im(80 * 80);
    for (int i = 0; i < 80 * 80; ++i) im[i] = static_cast<WORD>(ring[i]);
    float x = 0, y = 0;
    EXPECT_NEAR(FindRingXYZ(80, 80, im.data(), &x, &y), 2.0, 0.011);
    EXPECT_NEAR(x, 5, 0.11);
    EXPECT_NEAR(y, 7, 0.11);
    x = y = 9;
    EXPECT_EQ(FindRingXYZ(60, 80, im.data(), &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(Models, GaussRandAndSpotCloud) {
    RandSeed = 12345;
    double s = 0, s2 = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double g = GaussRand(Random);
        s += g;
        s2 += g * g;
    }
    EXPECT_NEAR(s / n, 0, 0.03);
    EXPECT_NEAR(std::sqrt(s2 / n), 1, 0.03);

    Image fr(200 * 200, 5);
    SpotGen(fr.data(), 200, 200, 5000, Random);
    double total = 0, cx = 0;
    for (int i = 0; i < 200 * 200; ++i) {
        total += fr[i];
        cx += fr[i] * double(i % 200);
    }
    EXPECT_GT(total, 4900);   // nearly every draw lands inside the frame
    EXPECT_LE(total, 5000);
    EXPECT_NEAR(cx / total, 100, 2);
}

// ---- through the main window ----

class SpotModels : public pxtest::Program {
protected:
    void Frame(int w, int h) {
        Start();
        pxtest::SetCurrentFrame(w, h);
    }
};

TEST_F(SpotModels, MenuCommandSummarySpotAndBeadCaption) {
    Frame(40, 40);
    TMainForm& m = *MainForm;
    EXPECT_EQ(String(m.ConvToSqDevIm->Caption), "Find Single Particles");
    EXPECT_EQ(m.ConvToSqDevIm->ShortCut, ShortCut('Q', ssCtrl));
    EXPECT_EQ(static_cast<TMenuItem*>(m.ConvToSqDevIm->Parent), m.Edit);
    m.curFWHMnm = 400;
    const Image im = GaussSpotImage(40, 40, 20, 20, 100, 60000, SigmaPx(m.curFWHMnm, 100));
    std::copy(im.begin(), im.end(), m.greenOutBuf.get());
    m.ConvToSqDevImClick(nullptr);
    EXPECT_EQ(m.greenOutBuf[20 * 40 + 20], 65535);

    // Summary spot: a closed track at (2.0, 2.0) µm = pixel (20, 20) in frame 0.
    std::fill_n(m.greenOutBuf.get(), 1600, WORD(0));
    m.greenOutBuf[20 * 40 + 20] = 500;
    float cX[1] = {2.0f}, cY[1] = {2.0f};
    TSpotForm& sp = *SpotForm;
    if (sp.mSpot.empty()) sp.mSpot.resize(1);
    sp.mSpot[0].closed = true;
    sp.mSpot[0].first = 0;
    sp.mSpot[0].len = 1;
    sp.mSpot[0].cX = cX;
    sp.mSpot[0].cY = cY;
    sp.mSpotNum = 1;
    m.BuildAveragedSpot();
    EXPECT_EQ(m.greenOutBuf[15 * 40 + 15], 65535);   // 100,000 saturated
    EXPECT_EQ(m.greenOutBuf[0], 0);
    sp.mSpot[0].cX = sp.mSpot[0].cY = nullptr;
    sp.mSpotNum = 0;

    // The bead finder writes the edges and the caption.
    const int n = 80;
    Image disc(n * n, 1000);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if ((x - 40) * (x - 40) + (y - 40) * (y - 40) <= 400) disc[y * n + x] = 100;
    m.profWidth = 5;
    m.FindBeadXY(disc.data(), n, n);
    EXPECT_EQ(m.fitLen, 7);
    const String expect = "bdWidth=" + FloatToStr(std::trunc((m.beadX1 - m.beadX0) * 100.0) * 0.01) +
                          ", bdHeight=" + FloatToStr(std::trunc((m.beadY1 - m.beadY0) * 100.0) * 0.01);
    EXPECT_EQ(String(m.Caption), expect);
    EXPECT_NEAR(m.beadX1 - m.beadX0, 40, 2);
}

}   // namespace
