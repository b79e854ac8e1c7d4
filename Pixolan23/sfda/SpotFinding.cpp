/*
 * Builds spots from the collected pixels and fits the distributions the window plots. FindSpots
 * puts the pixels' drops, and optionally their rises, in a map and keeps local maxima that pass a
 * two-ring 5 × 5 test. Histograms bins the good objects above threshold by intensity and time: row
 * 0 of each DistRows holds bin centres, row 1 counts, and row 2 the fit. Histograms must run
 * first, because TauCalc and GaussFit read rows 0 and 1 and write row 2. TauCalc fits a decaying
 * exponential and GaussFit a Gaussian, each by grid search. LeastSq and R2calc score row 2 against
 * row 1.
 */
#include "sfda/SpotFinding.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace pxsfda {

namespace {

// 5 × 5 weights: 2 inner ring, 1 outer ring, 0 corners, 3 centre.
constexpr int kMask5x5[5][5] = {{0, 1, 1, 1, 0}, {1, 2, 2, 2, 1}, {1, 2, 3, 2, 1}, {1, 2, 2, 2, 1}, {0, 1, 1, 1, 0}};

}   // namespace

// The return value is −1 when the map cannot be allocated, otherwise the number of spots written,
// at most kMaxSpots.
int FindSpots(const PIX* pix, int n, int sizeX, int sizeY, int areaSize, bool addRise, int frames, PIX* spots) {
    std::vector<float> map;
    try {
        map.assign(std::size_t(std::max(sizeX, 0)) * std::size_t(std::max(sizeY, 0)), 0.0f);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    auto inFrame = [&](int x, int y) { return x >= 0 && y >= 0 && x < sizeX && y < sizeY; };
    // Pixels not listed stay 0. A later pixel at the same position overwrites an earlier one.
    for (int k = 0; k < n; ++k)
        if (inFrame(pix[k].x, pix[k].y)) map[std::size_t(pix[k].y) * sizeX + pix[k].x] = pix[k].drop;
    if (addRise)
        for (int k = 0; k < n; ++k)
            if (inFrame(pix[k].x, pix[k].y)) map[std::size_t(pix[k].y) * sizeX + pix[k].x] += pix[k].rise;
    int found = 0;
    for (int k = 0; k < n; ++k) {
        const PIX& p = pix[k];
        // Pixels within 2 of an edge are skipped, so the 5 × 5 window stays inside the map.
        if (p.x < 2 || p.y < 2 || p.x > sizeX - 3 || p.y > sizeY - 3) continue;
        const float c = map[std::size_t(p.y) * sizeX + p.x];
        float inner = 0, outer = 0;
        // Both flags start true, and a single neighbour at or above the centre clears them.
        bool aboveInner = true, aboveOuter = true;
        for (int r = 0; r < 5; ++r)
            for (int q = 0; q < 5; ++q) {
                const float v = map[std::size_t(p.y + r - 2) * sizeX + (p.x + q - 2)];
                if (kMask5x5[r][q] == 2) {
                    inner += v;
                    aboveInner = aboveInner && c > v;
                } else if (kMask5x5[r][q] == 1) {
                    outer += v;
                    aboveOuter = aboveOuter && c > v;
                }
            }
        // The inner ring has 8 cells of weight 2 and the outer ring has 12 of weight 1. Weight-0
        // corners and the centre are left out.
        const float innerMean = inner / 8, outerMean = outer / 12;
        // For example, a centre of 10 with inner cells of 5 and outer cells of 2 gives 5 > 3, a
        // spot. Outer cells must be below the centre only when areaSize is 25.
        const bool isSpot = outerMean >= 1 && innerMean > outerMean + 1 && aboveInner && (areaSize != 25 || aboveOuter);
        // Once kMaxSpots spots are written, further candidates are passed over.
        if (!isSpot || found >= kMaxSpots) continue;
        PIX& s = spots[found];
        s.x = p.x;
        s.y = p.y;
        s.dr_tm = p.dr_tm;
        s.rs_tm = p.rs_tm;
        s.up = p.up;
        s.down = p.down;
        s.sUpSD = p.sUpSD;
        s.sDownSD = p.sDownSD;
        s.pUpSD = p.pUpSD;
        s.pDownSD = p.pDownSD;
        s.Stest = p.Stest;
        s.Ptest = p.Ptest;
        s.drop = p.drop;
        s.rise = p.rise;
        s.R2 = p.R2;
        s.Mtest = p.Mtest;
        // The trace is copied only when both buffers exist. The spot's step fields, good and
        // aboveThr are not written here.
        if (s.data && p.data) std::copy_n(p.data, std::max(frames, 0), s.data);
        s.spot_num = found;
        s.p_num = 1;
        ++found;
    }
    return found;
}

DistEnd Histograms(const PIX* obj, int n, Mode mode, double intBin, double timeBin, const float* timeS,
                   DistRows& intDist, DistRows& tmDist, DistResult& r) {
    int qualifying = 0;
    for (int k = 0; k < n; ++k) qualifying += obj[k].good && obj[k].aboveThr;
    // Fewer than 3 qualifying objects return before any row or r is changed.
    if (qualifying < 3) return DistEnd::TooFew;
    // Centres are i·bin + bin/2. With intBin 2, they are 1, 3, 5, …
    for (int i = 0; i < 1000; ++i) {
        intDist[0][i] = float(i * intBin + intBin / 2);
        tmDist[0][i] = float(i * timeBin + timeBin / 2);
        intDist[1][i] = tmDist[1][i] = 0;
    }
    r = DistResult{};
    // Starting at 2 makes both axes cover at least bins 0 .. 2.
    int highInt = 2, highTm = 2, snCount = 0;
    for (int k = 0; k < n; ++k) {
        const PIX& o = obj[k];
        if (!o.good || !o.aboveThr) continue;
        ++r.numOFgood;
        double v = o.drop, t = o.dr_tm;
        // Ptest bins the rise against its duration. Mtest bins the drop against the time of the
        // last step.
        if (mode == Mode::Ptest) {
            v = o.rise;
            t = double(o.dr_tm) - double(o.rs_tm);
        } else if (mode == Mode::Mtest) {
            // No step found: no frame to take the time of.
            t = o.drNum >= 1 && o.drNum <= 10 && o.drTm[o.drNum - 1] >= 0 && o.drTm[o.drNum - 1] < 2010
                    ? timeS[o.drTm[o.drNum - 1]]
                    : 0.0;
        }
        // Sums are added before the range checks, so an early return leaves r partly filled.
        r.aver_int += v;
        r.aver_tm += t;
        // Truncation toward zero: below 0 from −1 down; NaN counts as too large.
        const double qi = v / intBin, qt = t / timeBin;
        // Values in (−1, 0) truncate to bin 0. Only values of −1 bin or less are refused.
        if (qi <= -1) return DistEnd::IntNegative;
        // Bins run up to 990. For example, v 25.3 with intBin 2 gives qi 12.65, which is bin 12.
        if (!(qi < 991)) return DistEnd::IntTooLarge;
        if (qt <= -1) return DistEnd::TimeNegative;
        if (!(qt < 991)) return DistEnd::TimeTooLarge;
        const int bi = int(qi), bt = int(qt);
        intDist[1][bi] += 1;
        tmDist[1][bt] += 1;
        highInt = std::max(highInt, bi);
        highTm = std::max(highTm, bt);
        if (o.drop > 0) {
            // S/N is the drop over the down SD. Ptest uses the P SD when it is positive, otherwise
            // the S SD. Objects without a positive SD are left out of the mean.
            if (mode == Mode::Ptest && o.pDownSD > 0) {
                r.averSN += double(o.drop) / o.pDownSD;
                ++snCount;
            } else if (o.sDownSD > 0) {
                r.averSN += double(o.drop) / o.sDownSD;
                ++snCount;
            }
        }
    }
    if (r.numOFgood == 0) return DistEnd::NoGood;
    r.aver_tm /= r.numOFgood;
    r.aver_int /= r.numOFgood;
    r.averSN = snCount > 0 ? r.averSN / snCount : 0.0;
    // With highInt 12 and intBin 2, intLast is 13 and the intensity axis ends at 30. The time axis
    // ends 5 bins past its highest bin.
    r.intLast = highInt + 1;
    r.intAxEnd = (highInt + 3) * intBin;
    r.tmLast = highTm + 1;
    r.tmAxEnd = (highTm + 5) * timeBin;
    return DistEnd::Done;
}

double LeastSq(const DistRows& d, int first, int end) {
    double s = 0;
    for (int k = first; k < end; ++k) {
        const double e = double(d[2][k]) - double(d[1][k]);
        s += e * e;
    }
    // This is the mean squared difference of fit and count over [first, end), and 0 for an empty
    // range.
    return end > first ? s / (end - first) : 0.0;
}

double R2calc(const DistRows& d, int first, int end) {
    const int m = end - first;
    if (m <= 0 || first < 0) return 0;
    double res = 0, s1 = 0, s2 = 0;
    for (int k = first; k < end; ++k) {
        const double e = double(d[2][k]) - double(d[1][k]);
        res += e * e;
        s1 += d[1][k];
        s2 += double(d[1][k]) * d[1][k];
    }
    // spread is the sum of squares of the counts about their mean. Counts 2, 4 with fit 3, 3 give
    // a residual of 2 and a spread of 20 − 36/2 = 2, so R2 is 0.
    const double spread = s2 - s1 * s1 / m;
    // Equal counts give spread 0, and the result is then 0 instead of a division by zero.
    if (!(spread != 0) || !std::isfinite(spread)) return 0;
    return 1 - res / spread;
}

TauFit TauCalc(DistRows& tmDist, int L) {
    TauFit fit;
    L = std::clamp(L, 0, 1000);
    // The fit starts at the first bin, among 0 .. L − 4, holding more than 10 counts.
    for (int k = 0; k < L - 3; ++k)
        if (tmDist[1][k] > 10) {
            fit.firstCol = k;
            break;
        }
    // When no bin qualifies, row 2 is zeroed over L bins and fitted stays false.
    if (fit.firstCol < 0) {
        std::fill_n(tmDist[2], L, 0.0f);
        return fit;
    }
    const int first = fit.firstCol, m = L - first;
    // exp(−centre/τ) of every τ of the grid and bin of the fit, computed once.
    double taus[300];
    std::vector<double> e(std::size_t(300) * m);
    double tau = 0.1;
    // τ runs from 0.1 to about 30 s in 300 steps of repeated addition.
    for (int j = 0; j < 300; ++j, tau += 0.1) {
        taus[j] = tau;
        for (int k = 0; k < m; ++k) e[std::size_t(j) * m + k] = std::exp(-double(tmDist[0][first + k]) / tau);
    }
    const double a = tmDist[1][first];
    double best = 1e12, bestA = 0, bestTau = 0;
    // Amplitudes run over 20 values from a/2 in steps of a/10, that is, 0.5·a to 2.4·a.
    double amp = a / 2;
    for (int i = 0; i < 20; ++i, amp += a / 10)
        for (int j = 0; j < 300; ++j) {
            const double* ej = &e[std::size_t(j) * m];
            double s = 0;
            for (int k = 0; k < m; ++k) {
                // The model is rounded to float as row 2 stores it, so the cost matches the stored
                // line.
                const double d = double(float(amp * ej[k])) - double(tmDist[1][first + k]);
                s += d * d;
            }
            const double cost = s / m;
            // The strict test keeps the first minimum in grid order: amplitude outer, τ inner.
            if (cost < best) {
                best = cost;
                bestA = amp;
                bestTau = taus[j];
            }
        }
    fit.tau = bestTau;
    fit.tauScale = bestA;
    fit.fitted = true;
    // Row 2 is written over all L bins, including those before firstCol.
    for (int k = 0; k < L; ++k) tmDist[2][k] = float(bestA * std::exp(-double(tmDist[0][k]) / bestTau));
    return fit;
}

bool GaussFit(DistRows& intDist, int L, double intBin, double& centre) {
    L = std::clamp(L, 0, 1000);
    int first = -1, last = 0, peak = 0;
    for (int k = 0; k < L; ++k)
        if (intDist[1][k] > 0) {
            if (first < 0) first = k;
            last = k;
        }
    // With no counts, first and last are both 0.
    if (first < 0) first = 0;
    // The peak is the first bin holding the largest count.
    for (int k = 0; k < L; ++k)
        if (intDist[1][k] > intDist[1][peak]) peak = k;
    const double a = intDist[0][peak], b = intDist[1][peak];
    // s is twice the distance from the peak to the midpoint of the occupied bins. It is positive
    // only when the peak lies left of that midpoint. First 2, last 20 and peak 5 give 12 bins
    // times intBin.
    const double s = double(last + first - 2 * peak) * intBin;
    // With no search range, row 2 is zeroed and centre is left unchanged.
    if (s <= 0) {
        std::fill_n(intDist[2], L, 0.0f);
        return false;
    }
    const double step = s > 200 ? 5 : s > 40 ? 0.5 : 0.2;
    const int m = last - first + 1;
    const float* count = &intDist[1][first];
    // The grid, each axis by repeated addition.
    std::vector<double> widths, heights, shifts;
    for (double w = 0; w < s; w += step) widths.push_back(w);
    // Heights run from b/2 to below 1.5·b in steps of b/20. Shifts run from −a/2 to below a/2 in
    // steps of a/20.
    for (double h = b - b / 2; h < b + b / 2; h += b / 20) heights.push_back(h);
    for (double d = -a / 2; d < a / 2; d += a / 20) shifts.push_back(d);
    const int nw = int(widths.size()), nh = int(heights.size()), nd = int(shifts.size());
    // Model of a width and shift at every bin of the fit (exponentials in double).
    auto model = [&](double w, double d, double* g) {
        for (int k = 0; k < m; ++k) {
            const double x = a + d - double(intDist[0][first + k]);
            // Width 0 makes the model 0 everywhere.
            g[k] = w == 0 ? 0.0 : std::exp(-(x * x) / (2 * w * w));
        }
    };
    // The model grows with the width at every bin: over a block of widths w0 .. w1, h·g lies in
    // [h·g(w0), h·g(w1)], so the distance of the count to that interval bounds each term from below.
    // A pair (h, d) whose bound is not below the best cost at the block's start cannot win in the
    // block; the others are evaluated exactly, in grid order, as the plain search does.
    constexpr int kBlock = 32;
    std::vector<double> lo(std::size_t(nd) * m), hi(std::size_t(nd) * m), g(std::size_t(nd) * m);
    std::vector<char> live(std::size_t(nh) * nd), shiftLive(nd);
    double bestQ = 0, bestW = s, bestH = b, bestD = 0;
    double bestCost = INFINITY;   // cost of the best triple so far (1000 / bestQ)
    for (int w0 = 0; w0 < nw; w0 += kBlock) {
        const int w1 = std::min(w0 + kBlock, nw) - 1;
        for (int j = 0; j < nd; ++j) {
            model(widths[w0], shifts[j], &lo[std::size_t(j) * m]);
            model(widths[w1], shifts[j], &hi[std::size_t(j) * m]);
        }
        bool any = false;
        std::fill(shiftLive.begin(), shiftLive.end(), 0);
        for (int i = 0; i < nh; ++i)
            for (int j = 0; j < nd; ++j) {
                bool alive = true;
                // Pruning starts only once some cost is known. Before that, every pair is
                // evaluated.
                if (bestCost < INFINITY) {
                    const double h = heights[i];
                    const double* gl = &lo[std::size_t(j) * m];
                    const double* gh = &hi[std::size_t(j) * m];
                    double bound = 0;
                    for (int k = 0; k < m; ++k) {
                        const double c = count[k], l = h * gl[k], u = h * gh[k];
                        const double e = c < l ? l - c : c > u ? c - u : 0.0;
                        bound += e * e;
                    }
                    // The 1e-9 margin keeps pairs whose bound equals the best cost within
                    // rounding.
                    alive = bound * (1 - 1e-9) < bestCost;
                }
                live[std::size_t(i) * nd + j] = alive;
                shiftLive[j] |= alive;
                any |= alive;
            }
        if (!any) continue;
        for (int wi = w0; wi <= w1; ++wi) {
            const double w = widths[wi];
            for (int j = 0; j < nd; ++j)
                if (shiftLive[j]) model(w, shifts[j], &g[std::size_t(j) * m]);
            for (int i = 0; i < nh; ++i) {
                const double h = heights[i];
                for (int j = 0; j < nd; ++j) {
                    if (!live[std::size_t(i) * nd + j]) continue;
                    const double* gj = &g[std::size_t(j) * m];
                    double cost = 0;   // in double, in bin order
                    for (int k = 0; k < m; ++k) {
                        const double e = double(count[k]) - h * gj[k];
                        cost += e * e;
                    }
                    // A zero cost is never taken, since 1000 / cost is undefined there. The strict
                    // test keeps the first best in grid order.
                    if (cost > 0) {
                        const double q = 1000 / cost;
                        if (q > bestQ) {
                            bestQ = q;
                            bestCost = cost;
                            bestW = w;
                            bestH = h;
                            bestD = shifts[j];
                        }
                    }
                }
            }
        }
    }
    // Row 2 is written over all L bins, outside the counted range as well.
    for (int k = 0; k < L; ++k) {
        const double x = a + bestD - double(intDist[0][k]);
        const double gk = bestW == 0 ? 0.0 : std::exp(-(x * x) / (2 * bestW * bestW));
        intDist[2][k] = float(bestH * gk);
    }
    // The centre is the peak bin's centre moved by the best shift.
    centre = a + bestD;
    return true;
}

}   // namespace pxsfda
