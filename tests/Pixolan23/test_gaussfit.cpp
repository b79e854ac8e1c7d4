// Gaussian spot fit on small images built in the test.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "SpotImages.h"
#include "fitting/GaussFit.h"
#include "fitting/SpotModel.h"

using namespace pxfit;

namespace {

using Image = std::vector<WORD>;

using pxtest::GaussSpotImage;

double SigmaOf(const FitSettings& s) { return s.fwhmNm / (2.355 * s.nmPerPixel); }

// The last refinement step: halves from 1 while the step is at least fitStep.
double LastStep(double fitStep) {
    double step = 1;
    while (step >= fitStep) step *= 0.5;
    return step;
}

// The refinement as a plain loop: the step halves from 1 while it is at least fitStep, and each
// round tries the 6 × 6 offsets (pixels) around the best so far with Fitting. Gives the least residual.
double PlainRefinement(const float* win, float sigma, double fitStep, float& fineX, float& fineY) {
    float step = 1;
    double minFit = 1e16;
    while (step >= fitStep) {
        step *= 0.5f;
        for (float fY = fineY - 3 * step; fY < fineY + 3 * step; fY += step)
            for (float fX = fineX - 3 * step; fX < fineX + 3 * step; fX += step) {
                const double f = Fitting(win, fX, fY, sigma);
                if (f < minFit) minFit = f, fineX = fX, fineY = fY;
            }
    }
    return minFit;
}

}   // namespace

TEST(GaussFit, FindsTheCentreWithinTheLastStep) {
    struct Case {
        double cx, cy, fitStep;
    } cases[] = {
        {20.25, 30.5, 0.1}, {20.25, 30.5, 0.5}, {20.25, 30.5, 0.25},  {20.25, 30.5, 0.01},
        {19.6, 29.9, 0.1},  {20.0, 30.0, 0.1},  {20.45, 31.45, 0.05},
    };
    for (const auto& c : cases) {
        FitSettings s;
        s.fitStep = c.fitStep;
        const Image im = GaussSpotImage(41, 61, c.cx, c.cy, 100, 1000, SigmaOf(s));   // peak 1100 on 100
        const FitResult r = FitSpot(im.data(), 41, 61, s);
        ASSERT_EQ(r.status, FitStatus::Fitted) << c.cx << "," << c.cy;
        const double tol = LastStep(c.fitStep) + 1e-6;
        EXPECT_NEAR(r.x, c.cx, tol) << c.cx << "," << c.cy << " step " << c.fitStep;
        EXPECT_NEAR(r.y, c.cy, tol) << c.cx << "," << c.cy << " step " << c.fitStep;
        EXPECT_GT(r.quality, 0.0f);
        // spAmp: mean of the 21 inner cells less the ring mean of the best window.
        double inner = 0, ring = 0;
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 11; ++j) {
                const double v = im[(r.py - 5 + j) * 41 + r.px - 5 + i];
                if (kMask11[i][j] >= 3) inner += v / 21;
                if (kMask11[i][j] == 1) ring += v / 32;
            }
        EXPECT_NEAR(r.spAmp, inner - ring, 1e-3);
        EXPECT_LE(std::abs(r.px - c.cx), 1.0);
        EXPECT_LE(std::abs(r.py - c.cy), 1.0);

        float x = -1, y = -1, amp = -1;
        EXPECT_EQ(GaussFit(41, 61, im.data(), &x, &y, s, &amp), r.quality);
        EXPECT_EQ(x, r.x);
        EXPECT_EQ(y, r.y);
        EXPECT_EQ(amp, r.spAmp);
    }
}

TEST(GaussFit, FinerStepsGetCloser) {
    FitSettings s;
    const Image im = GaussSpotImage(41, 61, 20.3, 30.55, 100, 3000, SigmaOf(s));
    double last = 1;
    for (double step : {0.5, 0.1, 0.02}) {
        s.fitStep = step;
        const FitResult r = FitSpot(im.data(), 41, 61, s);
        const double err = std::hypot(r.x - 20.3, r.y - 30.55);
        EXPECT_LE(err, last + 1e-6) << step;
        last = err;
    }
    EXPECT_LT(last, 0.03);
}

TEST(GaussFit, NothingToFitReturnsZero) {
    FitSettings s;
    float x = 7, y = 8, amp = 9;
    // Below 13 x 13: no pixel is read (null data), centre 0, 0.
    for (auto [w, h] : {std::pair{12, 40}, {40, 12}}) {
        x = 7, y = 8;
        EXPECT_EQ(GaussFit(w, h, nullptr, &x, &y, s, &amp), 0.0f);
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(y, 0.0f);
        EXPECT_EQ(amp, 9.0f);
        EXPECT_EQ(FitSpot(nullptr, w, h, s).status, FitStatus::TooSmall);
    }
    // Flat image: every window has amplitude 0, below any positive threshold.
    const Image flat(30 * 30, 250);
    x = 7, y = 8;
    EXPECT_EQ(GaussFit(30, 30, flat.data(), &x, &y, s, &amp), 0.0f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(amp, 0.0f);
    EXPECT_EQ(FitSpot(flat.data(), 30, 30, s).status, FitStatus::NoSpot);
    // A spot below the amplitude threshold sensThr * 0.5.
    const Image dim = GaussSpotImage(30, 30, 15, 15, 100, 1000, SigmaOf(s));
    EXPECT_EQ(FitSpot(dim.data(), 30, 30, s).status, FitStatus::Fitted);
    s.sensThr = 5000;
    EXPECT_EQ(FitSpot(dim.data(), 30, 30, s).status, FitStatus::NoSpot);
}

TEST(GaussFit, WrongScaleLeavesTheCentre) {
    FitSettings s;
    const Image im = GaussSpotImage(30, 30, 15, 15, 100, 1000, SigmaOf(s));
    for (double nm : {0.99, 0.0, -5.0, std::nan(""), double(INFINITY)}) {
        s.nmPerPixel = nm;
        float x = 7, y = 8, amp = 9;
        EXPECT_EQ(GaussFit(30, 30, im.data(), &x, &y, s, &amp), 0.0f) << nm;
        EXPECT_EQ(x, 7.0f);
        EXPECT_EQ(y, 8.0f);
        EXPECT_EQ(amp, 9.0f);
        EXPECT_EQ(FitSpot(im.data(), 30, 30, s).status, FitStatus::WrongScale) << nm;
    }
    s.nmPerPixel = 1.0;   // the smallest usable scale
    EXPECT_NE(FitSpot(im.data(), 30, 30, s).status, FitStatus::WrongScale);
}

// The tracking window's fit around a spot pixel: the centre in frame pixels, or a status that
// tells the caller to keep the whole-pixel centre.
TEST(GaussFit, SpotInFrame) {
    FitSettings s;
    const int w = 64, h = 48;
    const Image im = GaussSpotImage(w, h, 30.3, 20.7, 100, 1000, SigmaOf(s));
    const FitResult r = FitSpotInFrame(im.data(), w, h, 30, 21, s);
    ASSERT_TRUE(r.fitted());
    EXPECT_NEAR(r.x, 30.3, 0.0625);
    EXPECT_NEAR(r.y, 20.7, 0.0625);

    struct Edge {
        int cx, cy;
        bool inside;
    } edges[] = {{6, 6, true},         {5, 20, false},     {20, 5, false},
                 {w - 7, h - 7, true}, {w - 6, 20, false}, {20, h - 6, false}};
    for (const auto& e : edges) {
        const FitResult q = FitSpotInFrame(im.data(), w, h, e.cx, e.cy, s);
        EXPECT_EQ(q.status == FitStatus::OutsideFrame, !e.inside) << e.cx << "," << e.cy;
    }
    // A dim frame: no spot, the caller keeps its pixel centre.
    const Image dim(static_cast<std::size_t>(w) * h, 100);
    const FitResult q = FitSpotInFrame(dim.data(), w, h, 30, 21, s);
    EXPECT_EQ(q.status, FitStatus::NoSpot);
    EXPECT_FALSE(q.fitted());
}

TEST(GaussFit, FittingIsTheSquaredResidualOfTheShiftedModel) {
    const float sigma = SigmaPx(250, 100);
    float w[kWinCells];
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j)
            w[11 * i + j] = static_cast<float>(100 * Gauss2D(i - 5 - 0.25, j - 5 + 0.5, sigma));
    // The model shifted by (fX, fY) is centred at (5 - fX, 5 - fY): here (5.25, 4.5).
    EXPECT_LT(Fitting(w, -0.25f, 0.5f, sigma), 1e-9);
    EXPECT_GT(Fitting(w, 0.25f, 0.5f, sigma), 1.0);
    EXPECT_EQ(Gauss2D(1, 2, 0), 0.0);
    EXPECT_EQ(Gauss2D(0, 0, 1.5), 1.0);
}

// The fit as a plain loop over the refinement grid with Fitting at every offset: the library's
// fit gives the same bits.
TEST(GaussFit, SameBitsAsThePlainRefinement) {
    auto plain = [](const Image& im, int w, int h, const FitSettings& s) {
        FitResult r;
        const float sigma = SigmaPx(s.fwhmNm, s.nmPerPixel);
        float T[kWinCells], win[kWinCells];
        Template11(sigma, T);
        float bestQ = 0;
        for (int py = 5; py < h - 6; ++py)
            for (int px = 5; px < w - 6; ++px) {
                CopyWindow11(im.data(), w, px, py, win);
                const float a = Scaling11(win);
                if (a < s.sensThr * 0.5f) continue;
                float delta = 0;
                for (int k = 0; k < kWinCells; ++k)
                    if (kMask11[k / 11][k % 11]) delta += (T[k] - win[k]) * (T[k] - win[k]);
                if (delta > 0 && a / std::sqrt(89 * delta) > bestQ)
                    bestQ = a / std::sqrt(89 * delta), r.px = px, r.py = py;
            }
        if (bestQ == 0) return r;
        CopyWindow11(im.data(), w, r.px, r.py, win);
        const float a = Scaling11(win);
        float fineX = 0, fineY = 0;
        const double minFit = PlainRefinement(win, sigma, s.fitStep, fineX, fineY);
        r.status = FitStatus::Fitted;
        r.x = r.px - fineX;
        r.y = r.py - fineY;
        r.quality = static_cast<float>(a / std::sqrt(minFit / 89));
        return r;
    };
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(5.0, 8.0), peak(30, 3000);
    std::normal_distribution<double> noise(0, 6);
    int fitted = 0;
    // Widths and limits change from fit to fit and come back, so kept model values meet other widths.
    for (int n = 0; n < 600; ++n) {
        FitSettings s;
        s.fitStep = std::array{0.1, 0.5, 0.02, 0.001, 0.25, 0.05, 0.04, 0.1}[n % 8];
        s.fwhmNm = 200 + 5 * (n % 60);
        s.nmPerPixel = std::array{100.0, 65.0, 160.0}[n / 200];
        Image im = GaussSpotImage(13, 13, pos(rng), pos(rng), 200, peak(rng), SigmaOf(s));
        for (auto& v : im) v = static_cast<WORD>(std::max(0.0, v + std::round(noise(rng))));
        const FitResult a = FitSpot(im.data(), 13, 13, s), b = plain(im, 13, 13, s);
        ASSERT_EQ(a.fitted(), b.fitted()) << n;
        if (!a.fitted()) continue;
        ++fitted;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.x), std::bit_cast<std::uint32_t>(b.x)) << n;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.y), std::bit_cast<std::uint32_t>(b.y)) << n;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.quality), std::bit_cast<std::uint32_t>(b.quality)) << n;
    }
    EXPECT_GT(fitted, 400);
}

// The refinement's residual on its grid, from the kept model values, against the plain formula: the
// same bits for every offset the refinement can reach and for offsets off the grid.
TEST(GaussFit, GridResidualIsThePlainResidual) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-20, 120);
    float w[kWinCells];
    for (const double fitStep : {0.5, 0.25, 0.1, 0.05, 0.04, 0.02, 0.001}) {
        for (const double fwhm : {150.0, 250.0, 251.0, 700.0}) {
            const float sigma = SigmaPx(fwhm, 100);
            for (float& v : w) v = value(rng);
            const double last = LastStep(fitStep);
            for (double fY = -2.95; fY < 2.95; fY += 0.0731)
                for (double fX = -2.95; fX < 2.95; fX += 0.0537) {
                    // on the grid of the last step, and just off it
                    for (const float dx : {0.0f, 0.001f}) {
                        const float gx = static_cast<float>(std::round(fX / last) * last) + dx;
                        const float gy = static_cast<float>(std::round(fY / last) * last);
                        ASSERT_EQ(std::bit_cast<std::uint64_t>(FittingOnGrid(w, gx, gy, sigma, fitStep)),
                                  std::bit_cast<std::uint64_t>(Fitting(w, gx, gy, sigma)))
                            << gx << "," << gy << " sigma " << sigma << " step " << fitStep;
                    }
                }
        }
    }
    EXPECT_EQ(FittingOnGrid(w, 0.5f, 0.25f, 0.0f, 0.1), Fitting(w, 0.5f, 0.25f, 0.0f));
}

// Spots of a whole frame fitted in their 13 x 13 windows, as the tracking pass does: the same bits
// as the plain refinement on the same windows.
TEST(GaussFit, SpotsOfAFrameSameBitsAsThePlainRefinement) {
    const int w = 96, h = 96;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> at(8, 88);
    std::normal_distribution<double> noise(0, 8);
    FitSettings s;
    Image im(static_cast<std::size_t>(w) * h, 100);
    std::vector<std::pair<double, double>> spots;
    for (int k = 0; k < 40; ++k) spots.emplace_back(at(rng), at(rng));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 100 + noise(rng);
            for (const auto& [cx, cy] : spots)
                v += 300 * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2 * SigmaOf(s) * SigmaOf(s)));
            im[static_cast<std::size_t>(y) * w + x] = static_cast<WORD>(std::max(0.0, std::round(v)));
        }
    int fitted = 0;
    for (const auto& [cx, cy] : spots) {
        const int x = static_cast<int>(cx), y = static_cast<int>(cy);
        const FitResult a = FitSpotInFrame(im.data(), w, h, x, y, s);
        if (!a.fitted()) continue;
        ++fitted;
        // The plain refinement on the window of the fit's best whole-pixel centre.
        float win[kWinCells];
        CopyWindow11(im.data(), w, x - 6 + a.px, y - 6 + a.py, win);
        const float amp = Scaling11(win);
        const float sigma = SigmaPx(s.fwhmNm, s.nmPerPixel);
        float fineX = 0, fineY = 0;
        const double minFit = PlainRefinement(win, sigma, s.fitStep, fineX, fineY);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.x), std::bit_cast<std::uint32_t>(x + (a.px - fineX) - 6));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.y), std::bit_cast<std::uint32_t>(y + (a.py - fineY) - 6));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.quality),
                  std::bit_cast<std::uint32_t>(static_cast<float>(amp / std::sqrt(minFit / 89))));
    }
    EXPECT_GT(fitted, 30);
}
