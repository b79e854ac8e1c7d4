// Distance autocorrelation of the right graph: the pair-difference histograms, the FFT, the
// four-Gaussian step fit, and the view and fit commands in the running main window.
#include "Program.h"
#include "RunningGlidex.h"
#include "ScriptedHost.h"
#include "SysUtils.h"
#include "TestDriver.h"
#include "main.h"
#include "measures/Measures.h"
#include "stats/AutoCorr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>

namespace {

using glidex::StepHistograms;

// A selected track of the given points (µm).
void SetTrack(SPOT& t, const std::vector<float>& x, const std::vector<float>& y) {
    // Takes the length from x, so y must hold at least as many values; an ASSERT inside this void
    // helper only returns from SetTrack, and the calling test carries on with the points unfilled.
    t.len = int(x.size());
    ASSERT_TRUE(t.AllocatePoints(t.len));
    for (int i = 0; i < t.len; ++i) {
        t.X[i] = x[std::size_t(i)];
        t.Y[i] = y[std::size_t(i)];
        t.I[i] = 100;
    }
    t.good = t.selected = true;
    // doubleInd −1 is the value the dual-track tests show for a track without a partner.
    t.doubleInd = -1;
}

// Adds all kStepBins bins in 64 bits, so a test can compare a histogram's total with the pair
// count exactly.
long long Sum(const std::int64_t* h) {
    long long s = 0;
    for (int k = 0; k < glidex::kStepBins; ++k) s += h[k];
    return s;
}

// Five coincident points give 5·4/2 = 10 pairs, each with zero difference in X and Y, so all of
// them land in bin 1000; a one-point track has no pair and changes neither the bins nor pairs.
TEST(StepHistograms, StaticTrackFillsBinZeroDifferenceAndOnePointAddsNothing) {
    std::vector<SPOT> t(2);
    SetTrack(t[0], std::vector<float>(5, 3.0f), std::vector<float>(5, 4.0f));
    SetTrack(t[1], {1.0f}, {2.0f});
    auto h = std::make_unique<StepHistograms>();
    // Positions are in µm and the width 7.2 is in nm, so one bin spans 7.2 nm of difference.
    glidex::StepDistanceHistograms(t.data(), 2, 7.2, *h);
    EXPECT_EQ(h->pairs, 10);
    EXPECT_EQ(h->p[1000], 10);
    EXPECT_EQ(h->q[1000], 10);
    EXPECT_EQ(Sum(h->p), 10);
    EXPECT_EQ(Sum(h->q), 10);
}

TEST(StepHistograms, SteadyMotionAlongXAddsNothingBelowZeroDifference) {
    std::vector<SPOT> t(1);
    std::vector<float> x, y;
    for (int i = 0; i < 40; ++i) {
        // X rises by 0.008 µm = 8 nm per point, so every later-minus-earlier X difference is
        // positive and bins 0 … 999 stay empty; Y cycles through five values and gives negative
        // differences too.
        x.push_back(2.0f + 0.008f * float(i * i % 7 == 0 ? i : i));   // never back towards the start
        y.push_back(1.0f + 0.01f * float((i * 7) % 5));
    }
    SetTrack(t[0], x, y);
    auto h = std::make_unique<StepHistograms>();
    glidex::StepDistanceHistograms(t.data(), 1, 7.2, *h);
    for (int k = 0; k < 1000; ++k) EXPECT_EQ(h->p[k], 0) << k;
    EXPECT_GT(Sum(h->q) - h->q[1000], 0);   // Y goes back and forth
    // The largest X difference is 39·8 = 312 nm, about 43 bins, so all 780 pairs fall inside the
    // histogram and are counted.
    EXPECT_EQ(h->pairs, 40 * 39 / 2);
}

TEST(StepHistograms, BinZeroCountsForYOnly) {
    // Start, 7.2 µm away, back at the start: the last pair differs by −7200 nm (bin 0).
    std::vector<SPOT> t(1);
    // First→second is +7200 nm (1000 bins up), second→third is −7200 nm, first→third is 0; X and Y
    // move together, so both axes see the same three differences.
    SetTrack(t[0], {0, 7.2f, 0}, {0, 7.2f, 0});
    auto h = std::make_unique<StepHistograms>();
    glidex::StepDistanceHistograms(t.data(), 1, 7.2, *h);
    // The −1000-bin difference lands in bin 0, which Y accepts and X does not; pairs is 1 because
    // only first→third is counted, so pairs follows what X accepts.
    EXPECT_EQ(h->p[0], 0);
    EXPECT_EQ(h->q[0], 1);
    EXPECT_EQ(h->p[1000], 1);
    EXPECT_EQ(h->q[1000], 1);
    EXPECT_EQ(h->pairs, 1);
}

TEST(StepHistograms, ThreadsGiveTheSameCountsAndCountsStayExactBeyondFloat) {
    std::mt19937 rng(3);
    std::normal_distribution<float> step(0, 0.02f);
    std::vector<SPOT> t(60);
    for (SPOT& s : t) {
        std::vector<float> x(300), y(300);
        for (std::size_t i = 1; i < x.size(); ++i) {
            // X drifts 4 nm per frame on top of the noise, so the X histogram is lopsided while Y
            // stays symmetric.
            x[i] = x[i - 1] + step(rng) + 0.004f;
            y[i] = y[i - 1] + step(rng);
        }
        SetTrack(s, x, y);
    }
    auto one = std::make_unique<StepHistograms>(), four = std::make_unique<StepHistograms>();
    // Run with 1 and with 4 threads (the fifth argument); splitting the 60 tracks must give
    // bin-for-bin the same integer counts.
    glidex::StepDistanceHistograms(t.data(), 60, 7.2, *one, 1);
    glidex::StepDistanceHistograms(t.data(), 60, 7.2, *four, 4);
    EXPECT_EQ(one->pairs, four->pairs);
    for (int k = 0; k < glidex::kStepBins; ++k) {
        ASSERT_EQ(one->p[k], four->p[k]) << k;
        ASSERT_EQ(one->q[k], four->q[k]) << k;
    }

    // 6000 coincident points: 17,997,000 pairs in one bin, past the 2^24 where float counts stop.
    std::vector<SPOT> big(1);
    SetTrack(big[0], std::vector<float>(6000, 1.0f), std::vector<float>(6000, 1.0f));
    // The histogram still holds the 60-track counts; pairs coming out at exactly 17,997,000 shows
    // the call replaces the earlier totals rather than adding to them.
    glidex::StepDistanceHistograms(big.data(), 1, 7.2, *one);
    EXPECT_EQ(one->p[1000], 17997000);
    EXPECT_EQ(one->pairs, 17997000);
}

TEST(StepHistograms, OneTrackCountsWithEitherLowestBin) {
    // Differences are the later value minus the earlier one; with width 10, bin = 1000 +
    // difference/10 truncated toward zero: +10 → 1001, +5 → 1000, −5 → 999, +7300 → 1730, +7290
    // and +7295 → 1729.
    const float d[] = {0, 10, 5, 7300};
    std::int64_t c[glidex::kStepBins] = {};
    // The fourth argument is the lowest bin accepted; all 6 pairs of the 4 values land, and the
    // return value is the number that did.
    EXPECT_EQ(glidex::CountPairDifferences(d, 4, 10.0, 0, c), 6);
    EXPECT_EQ(c[1001], 1);   // 0 -> 10
    EXPECT_EQ(c[1000], 1);   // 0 -> 5: half a bin
    EXPECT_EQ(c[999], 1);    // 10 -> 5
    EXPECT_EQ(c[1730], 1);
    EXPECT_EQ(c[1729], 2);
    // −1000.5 bins truncates to bin 0, which only the lowest bin 0 accepts; −1001 bins is outside.
    const float e[] = {10005, 0, 10010};
    std::int64_t c0[glidex::kStepBins] = {}, c1[glidex::kStepBins] = {};
    // Only the first 2 values are used: 0 − 10005 is −1000.5 bins, and 1000 − 1000.5 = −0.5
    // truncates to 0.
    EXPECT_EQ(glidex::CountPairDifferences(e, 2, 10.0, 0, c0), 1);
    EXPECT_EQ(c0[0], 1);
    // With lowest bin 1 the same pair is dropped, and 0 is returned.
    EXPECT_EQ(glidex::CountPairDifferences(e, 2, 10.0, 1, c1), 0);
    const float far[] = {10010, 0};
    // −1001 bins gives index −1, which no lowest bin accepts.
    EXPECT_EQ(glidex::CountPairDifferences(far, 2, 10.0, 0, c1), 0);
}

// ---------------------------------------------------------------------------------------------
// FFT

TEST(StepFft, MatchesTheDirectTransform) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int nn : {1, 2, 4, 8, 16, 64}) {
        for (int isign : {1, -1}) {
            // The buffer is 1-based: index 0 is unused, and complex value k sits at 2k+1 (real)
            // and 2k+2 (imaginary), hence 2·nn+1 floats.
            std::vector<float> a(std::size_t(2 * nn + 1));
            for (std::size_t i = 1; i < a.size(); ++i) a[i] = u(rng);
            const std::vector<float> in = a;
            // Transforms in place; isign is the sign of the exponent, checked against the direct
            // sum of in_k·e^(isign·2πi·kn/nn).
            glidex::FFT(a.data(), nn, isign);
            for (int n = 0; n < nn; ++n) {
                std::complex<double> s = 0;
                for (int k = 0; k < nn; ++k)
                    s += std::complex<double>(in[std::size_t(2 * k + 1)], in[std::size_t(2 * k + 2)]) *
                         std::polar(1.0, isign * 2 * M_PI * k * n / nn);
                // Float rounding grows with the number of terms, so the tolerance scales with nn.
                EXPECT_NEAR(a[std::size_t(2 * n + 1)], s.real(), 1e-4 * nn) << nn << " " << isign << " " << n;
                EXPECT_NEAR(a[std::size_t(2 * n + 2)], s.imag(), 1e-4 * nn) << nn << " " << isign << " " << n;
            }
        }
    }
    std::vector<float> odd = {0, 1, 2, 3, 4, 5, 6};
    glidex::FFT(odd.data(), 3, 1);   // not a power of 2: unchanged
    EXPECT_EQ(odd, (std::vector<float>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(StepFft, TransformInputPairsNeighbouringBins) {
    // Filling buf with 7 shows that every checked slot is written, the zero tail included.
    std::vector<float> p(2000), buf(glidex::kStepFftBuffer, 7.0f);
    for (int k = 0; k < 2000; ++k) p[std::size_t(k)] = float(k);
    glidex::StepTransformInput(p.data(), buf.data());
    // Complex value c pairs neighbouring bins: real part P[499 + c], imaginary part P[500 + c], so
    // value 1 is P[500] + P[501]i and value 499 is P[998] + P[999]i.
    for (int c = 1; c <= 499; ++c) {
        EXPECT_EQ(buf[std::size_t(2 * c - 1)], p[std::size_t(499 + c)]);
        EXPECT_EQ(buf[std::size_t(2 * c)], p[std::size_t(500 + c)]);
    }
    EXPECT_EQ(buf[999], 999);   // complex value 500 is P[999] + 0i
    // Everything from index 1000 to the end of the buffer is zero padding.
    for (int i = 1000; i < glidex::kStepFftBuffer; ++i) EXPECT_EQ(buf[std::size_t(i)], 0) << i;
}

// ---------------------------------------------------------------------------------------------
// Four-Gaussian fit

struct Profile {
    std::vector<float> x, y;
};
// x from −36 nm in 7.2 nm steps up to 400 nm; y the model at the given parameters (floats as the fit).
Profile Model(float a0, float a1, float a2, float a3, float s, float ss, float sn) {
    // In 7.2 nm steps from −36 the loop stops once x reaches 400, giving 61 points (i = 0 … 60,
    // last x = 396).
    Profile p;
    for (int i = 0; i * 7.2 - 36 < 400; ++i) {
        const float x = float(i * 7.2 - 36);
        p.x.push_back(x);
        // A peak of width sn at zero difference, plus three peaks of the shared width ss at one,
        // two and three step sizes s, with heights a0 … a3.
        p.y.push_back(float(a0 * glidex::Gauss(x, sn) + a1 * glidex::Gauss(s - x, ss) +
                            a2 * glidex::Gauss(2.0f * s - x, ss) + a3 * glidex::Gauss(3.0f * s - x, ss)));
    }
    return p;
}

TEST(StepFit, RecoversAProfileOnItsGrid) {
    // The test expects exact equality, so these parameters must be points that the search visits.
    const Profile p = Model(60, 40, 30, 20, 80, 30, 20);
    const glidex::StepFit f = glidex::MultiGaussFit(p.y.data(), p.x.data(), int(p.x.size()));
    EXPECT_EQ(f.s, 80);
    EXPECT_EQ(f.sigmaS, 30);
    EXPECT_EQ(f.sigmaN, 20);
    EXPECT_EQ(f.a0, 60);
    EXPECT_EQ(f.a1, 40);
    EXPECT_EQ(f.a2, 30);
    EXPECT_EQ(f.a3, 20);
    EXPECT_LT(f.error, 1e-9);
}

TEST(StepFit, ZeroInputKeepsTheFirstCombinationAndShowsEachLevel) {
    const std::vector<float> x = {0, 50, 100}, y = {0, 0, 0};
    std::vector<double> levels;
    // The callback runs once per refinement level with its step h: 20 halved while above 1.01
    // gives 10, 5, 2.5, 1.25 and 0.625.
    const glidex::StepFit f = glidex::MultiGaussFit(y.data(), x.data(), 3, [&](double h) { levels.push_back(h); });
    EXPECT_EQ(levels, (std::vector<double>{10, 5, 2.5, 1.25, 0.625}));
    // From the ReferenceFit start (s 70, σS 40, σN 30, amplitudes 50) with h = 10, the first
    // combination is s 60, σS 20, σN 10 and amplitudes 10; only a strictly smaller error replaces
    // the best, so an error of 0 at that first try is kept.
    EXPECT_EQ(f.s, 60);
    EXPECT_EQ(f.sigmaS, 20);
    EXPECT_EQ(f.sigmaN, 10);
    EXPECT_EQ(f.a0, 10);
    EXPECT_EQ(f.a3, 10);
    EXPECT_EQ(f.error, 0);
}

// The fit as written: every combination in loop order, each error from scratch.
glidex::StepFit ReferenceFit(const std::vector<float>& y, const std::vector<float>& x) {
    // best starts at 1e12, so the first combination evaluated always becomes the current best.
    double a[4] = {50, 50, 50, 50}, s = 70, sn = 30, ss = 40, best = 1e12;
    for (double h = 20; h > 1.01;) {
        h /= 2;
        // The centres are copied before the loops, so improvements found during a level do not
        // shift that level's search ranges.
        const double c[4] = {a[0], a[1], a[2], a[3]}, cs = s, css = ss, csn = sn;
        // Per level there are 6 values of s (step h/2), 5 each of σS and σN, and 9 of each
        // amplitude: 6·5·5·9⁴ = 984,150 error evaluations, over five levels.
        for (float ts = float(cs - h); ts < cs + 2 * h; ts += float(h / 2))
            for (float tss = float(css - 2 * h); tss < css + 3 * h; tss += float(h))
                for (float tsn = float(csn - 2 * h); tsn < csn + 3 * h; tsn += float(h))
                    for (float t0 = float(c[0] - 4 * h); t0 < c[0] + 5 * h; t0 += float(h))
                        for (float t1 = float(c[1] - 4 * h); t1 < c[1] + 5 * h; t1 += float(h))
                            for (float t2 = float(c[2] - 4 * h); t2 < c[2] + 5 * h; t2 += float(h))
                                for (float t3 = float(c[3] - 4 * h); t3 < c[3] + 5 * h; t3 += float(h)) {
                                    const double e = glidex::StepFitError(y.data(), x.data(), int(x.size()), t0, t1, t2,
                                                                          t3, ts, tss, tsn);
                                    // Strict < keeps the earliest combination in loop order among
                                    // equal errors, which the fast fit must reproduce for the
                                    // exact comparisons below.
                                    if (e < best) {
                                        best = e;
                                        a[0] = t0, a[1] = t1, a[2] = t2, a[3] = t3, s = ts, ss = tss, sn = tsn;
                                    }
                                }
    }
    glidex::StepFit r;
    r.a0 = a[0], r.a1 = a[1], r.a2 = a[2], r.a3 = a[3], r.s = s, r.sigmaS = ss, r.sigmaN = sn, r.error = best;
    return r;
}

TEST(StepFit, FastFitEqualsTheStraightforwardOne) {
    // Few points inside 0 … 300 nm keep the reference quick; one point outside each end is skipped.
    const std::vector<std::vector<float>> xs = {{-7.2f, 0, 64.8f, 136.8f, 302.4f}, {-3, 21.6f, 86.4f, 172.8f, 310}};
    const std::vector<std::vector<float>> ys = {{5, 0.9f, 0.4f, 0.7f, 9}, {2, 0.2f, 1.0f, 0.3f, 4}};
    for (std::size_t c = 0; c < xs.size(); ++c) {
        const glidex::StepFit ref = ReferenceFit(ys[c], xs[c]);
        // Five points and an empty level callback; the expectations come from ReferenceFit, so
        // every field, error included, must agree to the bit.
        const glidex::StepFit fast = glidex::MultiGaussFit(ys[c].data(), xs[c].data(), 5, {}, 3);
        EXPECT_EQ(fast.error, ref.error) << c;
        EXPECT_EQ(fast.s, ref.s) << c;
        EXPECT_EQ(fast.sigmaS, ref.sigmaS) << c;
        EXPECT_EQ(fast.sigmaN, ref.sigmaN) << c;
        EXPECT_EQ(fast.a0, ref.a0) << c;
        EXPECT_EQ(fast.a1, ref.a1) << c;
        EXPECT_EQ(fast.a2, ref.a2) << c;
        EXPECT_EQ(fast.a3, ref.a3) << c;
    }
}

// ---------------------------------------------------------------------------------------------
// The view in the main window

class GlidexStepView : public RunningGlidex {
protected:
    // Three tracks stepping 39.6 nm (5.5 bins) along X every 4 frames (20 points each).
    void Steppers() {
        // Three identical tracks; p / 4 is integer division, so each X value repeats for 4 frames
        // and a track takes 5 positions 39.6 nm apart.
        for (int i = 0; i < 3; ++i) {
            std::vector<float> x, y;
            for (int p = 0; p < 20; ++p) {
                x.push_back(1.0f + 0.0396f * float(p / 4));
                y.push_back(2.0f);
            }
            SetTrack(f->spot[i], x, y);
            f->MeasureTrack(f->spot[i], true);
        }
        // objNum is the object count that the view reports in Note0 ("3 objects").
        f->objNum = 3;
    }
    float R(int r, int k) const { return f->rightData[r][k]; }
};

TEST_F(GlidexStepView, ViewRowsNotesAndCaption) {
    Steppers();
    ASSERT_TRUE(px::test::ClickMenu(f->R_ShowStepDistr));
    TPxgraph& g = *f->RightGraph;
    // X differences 0, 5.5, 11, 16.5 and 22 bins, never negative (X only grows).
    EXPECT_EQ(f->firstBin, 999);
    const int last = f->lastBin;
    // Differences of 0, 5.5, 11, 16.5 and 22 bins land in bins 1000, 1005, 1011, 1016 and 1022
    // after truncation; firstBin is one below the lowest filled bin, and lastBin is the highest.
    EXPECT_EQ(last, 1022);
    EXPECT_EQ(f->Caption(), "min=" + FloatToStr((999 - 1000) * 7.2) + "    max=" + FloatToStr((1022 - 1000) * 7.2));
    // Columns run from bin 999 to bin 1022 inclusive: 24 columns.
    EXPECT_EQ(g.lastXval, last + 1 - 999);
    // Row 0 holds each column's distance, (bin − 1000) · 7.2 nm.
    EXPECT_FLOAT_EQ(R(0, 0), -7.2f);
    EXPECT_FLOAT_EQ(R(0, 2), float(-7.2 + 2 * 7.2));
    EXPECT_EQ(R(1, 0), 0);                     // the empty bin before the first
    EXPECT_EQ(R(1, 1), 3 * (4 * 3 / 2 * 5));   // 0 nm: pairs inside each run of 4, 5 runs, 3 tracks
    EXPECT_EQ(R(1, 6), 3 * 4 * 16);            // 5.5 bins: neighbouring runs
    EXPECT_EQ(R(1, 2), 0);
    EXPECT_EQ(R(2, 1), 3 * 190);   // Y never changes: every pair at 0
    EXPECT_EQ(g.Note0, "3 objects, " + IntToStr(3 * 190) + " dataPoints");
    std::vector<float> P(2000), Q(2000);
    // CalcPDF fills the same X and Y histograms as float arrays indexed by bin and returns the
    // pair count.
    EXPECT_EQ(f->CalcPDF(f->spot, P.data(), Q.data()), 3 * 190);
    EXPECT_EQ(P[1000], R(1, 1));
    EXPECT_EQ(Q[1000], R(2, 1));
    // No fit has run, so every fitted value prints as 0.
    EXPECT_EQ(g.Note1, "StepSize=0nm, stepS=0, NoiseS=0 (a0=0, a1=0, a2=0, a3=0) BestFit=0");
    EXPECT_EQ(g.numOfGraphs, 6);
    EXPECT_EQ(g.graphAttr[1].grType, gtBar);
    EXPECT_TRUE(g.graphAttr[3].useY1);
    EXPECT_EQ(g.axXlab, "Distance (nm)");
    EXPECT_EQ(g.axY0lab, "Number");
    EXPECT_FLOAT_EQ(float(g.firstXaxVal), -7.2f);
    // The left axis tops out at 1.2 × the largest count, which is the 570 zero-difference Y pairs.
    EXPECT_NEAR(g.lastY0axVal, 1.2 * 3 * 190, 1e-3);
    // Row 3 transforms bins 500 … 999, empty here (no negative difference); the right axis keeps 0 … 1.
    for (int i = 0; i < g.lastXval; ++i) EXPECT_EQ(R(3, i), 0);
    EXPECT_EQ(g.lastY1axVal, 1);
    for (int r = 4; r <= 6; ++r) EXPECT_EQ(R(r, 1), 0);
}

TEST_F(GlidexStepView, TransformRowStartsAtZeroDifference) {
    // Out 39.6 nm and back: X differences of −5.5, 0 and 5.5 bins (bins 994, 1000, 1005).
    for (int i = 0; i < 3; ++i) SetTrack(f->spot[i], {0, 0.0396f, 0}, {0, 0, 0});
    f->objNum = 3;
    ASSERT_TRUE(px::test::ClickMenu(f->R_ShowStepDistr));
    // The lowest filled bin is 994 (−5.5 bins truncates to 994), so the view starts one below it
    // at 993, and column 1 holds bin 994 with one pair per track.
    EXPECT_EQ(f->firstBin, 993);
    EXPECT_EQ(R(1, 1), 3);
    // Columns 0 … 6 are bins 993 … 999; the transform row starts at column 7, which is bin 1000.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(R(3, i), 0) << i;
    EXPECT_FLOAT_EQ(R(3, 7), 9.0f);   // transform value 1: the sum over bins 500 … 999, squared
    float top = 0;
    for (int i = 0; i < f->RightGraph->lastXval; ++i) top = std::max(top, R(3, i));
    // The right axis scales to 1.2 × the largest transform value.
    EXPECT_FLOAT_EQ(float(f->RightGraph->lastY1axVal), 1.2f * top);
}

TEST_F(GlidexStepView, NoPairDrawsBinsZeroAndOne) {
    for (int i = 0; i < 3; ++i) SetTrack(f->spot[i], {1.0f}, {1.0f});
    f->objNum = 3;
    ASSERT_TRUE(px::test::ClickMenu(f->R_ShowStepDistr));
    // With no pair, firstBin 0 and lastBin 1 still give two columns, and row 0 starts at (0 −
    // 1000)·7.2 = −7200 nm.
    EXPECT_EQ(f->firstBin, 0);
    EXPECT_EQ(f->lastBin, 1);
    EXPECT_EQ(f->RightGraph->lastXval, 2);
    EXPECT_FLOAT_EQ(R(0, 0), -7200.0f);
    EXPECT_EQ(f->RightGraph->Note0, "3 objects, 0 dataPoints");
    // Both axes keep a non-empty range even though every count is zero.
    EXPECT_GT(f->RightGraph->lastY0axVal, f->RightGraph->firstY0axVal);
    EXPECT_GT(f->RightGraph->lastY1axVal, f->RightGraph->firstY1axVal);
}

TEST_F(GlidexStepView, FitOnlyWithFrequenciesAndNoInputRunsInsideIt) {
    Steppers();
    ASSERT_TRUE(px::test::ClickMenu(f->R_ShowStepDistr));
    // Without ShowFreq the command only redraws.
    ASSERT_TRUE(px::test::ClickMenu(f->MGaussFit));
    // Both counters stay 0, so without ShowFreq no fit ran.
    EXPECT_EQ(f->stepFit, 0);
    EXPECT_EQ(f->bestStepFit, 0);

    ASSERT_TRUE(px::test::ClickMenu(f->ShowFreq));
    EXPECT_EQ(f->RightGraph->axY0lab, "Frequency");
    float top = 0;
    for (int i = 0; i < f->RightGraph->lastXval; ++i) top = std::max(top, R(1, i));
    EXPECT_EQ(top, 1);   // each histogram over its largest bin
    // ShowFreq divides each histogram by its largest bin; for X that is the 192 pairs at 5.5 bins,
    // so the 90 zero-difference pairs show as 90/192.
    EXPECT_FLOAT_EQ(R(1, 1), 90.0f / 192.0f);
    for (int r = 4; r <= 6; ++r) EXPECT_EQ(R(r, 1), 0);   // no fit yet: widths 0 give 0
    // The fit's input is the normalised X histogram laid back onto bin indices: bins 999 … lastBin
    // take columns k − 999, and every other bin is zero.
    for (int k = 1; k < 2000; ++k)
        ASSERT_EQ(f->fitInput[k], float(k >= 999 && k <= f->lastBin ? R(1, k - 999) : 0)) << k;

    bool ranInside = false, ran = false;
    // Posted before the fit starts, this runs only when messages are processed; finding stepFit
    // nonzero at that point shows it ran after the fit, not during it.
    px::test::Post([&] {
        ran = true;
        ranInside = f->stepFit == 0;   // a command chosen while the fit runs waits for its end
    });
    // The fit runs synchronously inside the click handler.
    f->MGaussFitClick(nullptr);
    EXPECT_FALSE(ran);
    EXPECT_NE(f->stepFit, 0);
    EXPECT_GT(f->bestStepFit, 0);
    px::test::ProcessMessages();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(ranInside);
    // The redraw shows the fitted peaks and their values.
    EXPECT_EQ(f->RightGraph->Note1.substr(0, 9), "StepSize=");
    EXPECT_NE(f->RightGraph->Note1, "StepSize=0nm, stepS=0, NoiseS=0 (a0=0, a1=0, a2=0, a3=0) BestFit=0");
    float peak = 0;
    for (int i = 0; i < f->RightGraph->lastXval; ++i) peak = std::max(peak, R(4, i));
    EXPECT_GT(peak, 0);
    EXPECT_EQ(f->Caption().substr(0, 4), "min=");

    // Unchecking ShowFreq clears the step-peak rows.
    ASSERT_TRUE(px::test::ClickMenu(f->ShowFreq));
    for (int i = 0; i < f->RightGraph->lastXval; ++i) ASSERT_EQ(R(4, i), 0);
}

}   // namespace
