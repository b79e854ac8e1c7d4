/*
 * Fits curves to time series by exhaustive grid search, then writes the fitted curve into an
 * output row. The fits are straight-line windows for the steepest rise and drop, a FRAP recovery
 * model, and exponential decays for bleaching and spot intensities. Each search comes twice: a
 * plain loop, and one that evaluates kLanes grid values side by side. Both give each grid point
 * its index in the plain loop's order and offer costs to Best, whose tie rule keeps the lowest
 * index, so equal costs lead to the same winner.
 */
#include "fitting/CurveFits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "profiles/ProfileEdges.h"

// Returns 100 + (1 - c)(1 - exp(-t/tau)) * 100: 100 at t = 0, approaching 200 - 100 c. Example
// with tau 2, c 0.5, t 2: f = 63.21, result 131.6.
float CalcFunction(float t, float tau, float c) {
    const double e = std::exp(double(-t / tau));
    const float f = float((1 - e) * 100);
    return f - f * c + 100;
}

namespace pxfit {

namespace {

constexpr int kLanes = 8;   // inner grid values evaluated side by side

// Values v0, v0 + step, ... below `end`, accumulated in T; stops where a step no longer advances
// (a zero, negative or vanishing step) and after `cap` values.
template <class T>
std::vector<T> Grid(T v0, T step, T end, std::size_t cap) {
    std::vector<T> g;
    // Example: Grid<float>(0, 0.5, 2, 10) gives 0, 0.5, 1, 1.5.
    for (T v = v0; v < end && g.size() < cap; v += step) {
        g.push_back(v);
        if (!(v + step > v)) break;
    }
    return g;
}

// Roughly 495 taus from 1 in steps of 0.2, and roughly 45 values of c from 0.1 in steps of 0.02;
// float accumulation decides the exact last value.
std::vector<float> FrapTaus() { return Grid<float>(1.0f, 0.2f, 100.0f, 1000); }
std::vector<float> FrapCs() { return Grid<float>(0.1f, 0.02f, 1.0f, 1000); }

// A winner in grid order: the smallest cost strictly below the start, the first of equals.
struct Best {
    double cost;
    std::int64_t index = -1;
    bool Offer(double s, std::int64_t idx) {
        // A cost must beat the current one strictly; an equal cost replaces it only with a lower
        // index. The winner is therefore the first minimum in grid order, whatever order costs
        // arrive in. A not-a-number cost is never taken.
        if (s < cost || (index >= 0 && s == cost && idx < index)) {
            cost = s;
            index = idx;
            return true;
        }
        return false;
    }
};

// ---- rise and drop ----

struct LineSearch {
    // bR starts at -100000 and bD at 100000, so a slope must pass these to count. Strict
    // comparisons keep the first window of equal slopes.
    double bR = -100000, aR = 0, bD = 100000, aD = 0;
    int iR = 0, iD = 0;
    bool any = false;
    void Offer(int i, double a, double b) {
        if (!std::isfinite(a) || !std::isfinite(b)) return;
        // Set by any finite line, so Finish can tell that the search found nothing.
        any = true;
        if (b > bR) bR = b, aR = a, iR = i;
        if (b < bD) bD = b, aD = a, iD = i;
    }
};

// Every window is regressed against the same times t[0 .. n-1], so one check covers all windows.
// The squares are rounded to float, as in FitRiseAndDrop's sums.
bool TimesSpread(const float* t, int n) {
    double sumX = 0, sumX2 = 0;
    bool distinct = false;
    for (int j = 0; j < n; ++j) {
        sumX += t[j];
        sumX2 += static_cast<float>(t[j] * t[j]);
        distinct = distinct || t[j] != t[0];
    }
    const double d = n * sumX2 - sumX * sumX;
    return distinct && d != 0 && std::isfinite(d);
}

int CrossingIndex(int start, double time0, double dT, int recLen) {
    // Converts a zero crossing to a sample index, cut to 0 .. recLen + kCrossingReach and
    // truncated. Example: start 10, time0 -3, dT 0.5 gives 4.
    double v = start + time0 / dT;
    if (!(v > 0)) v = 0;   // negative and not-a-number
    v = std::min(v, double(recLen) + kCrossingReach);
    return int(v);
}

RiseDrop Finish(const LineSearch& s, const float* t, int recLen, double dT, float* row3) {
    RiseDrop r;
    for (int i = 0; i < recLen; ++i) row3[i] = 0;
    if (!s.any) return r;
    // -a / b is where the line reaches zero on the times t[0 ..] used for every window. Adding
    // t[iR] or t[iD] below shifts it to the window's own place in the record.
    r.riseTime0 = s.bR != 0 ? -s.aR / s.bR : 0;
    r.dropTime0 = s.bD != 0 ? -s.aD / s.bD : 0;
    r.firstIndex = CrossingIndex(s.iR, r.riseTime0, dT, recLen);
    r.lastIndex = CrossingIndex(s.iD, r.dropTime0, dT, recLen);
    r.riseTime0 += t[s.iR];
    r.dropTime0 += t[s.iD];
    r.riseRate = s.bR;
    r.dropRate = s.bD;
    r.riseStart = s.iR;
    r.dropStart = s.iD;
    // row3 draws the rise line from firstIndex to the midpoint and the drop line from there to
    // lastIndex, each relative to its window's start time; the rest stays 0.
    const int mid = std::max(0, r.firstIndex + (r.lastIndex - r.firstIndex) / 2);
    for (int i = r.firstIndex; i < mid && i < recLen; ++i) row3[i] = float((t[i] - t[s.iR]) * s.bR + s.aR);
    for (int i = mid; i < r.lastIndex && i < recLen; ++i) row3[i] = float((t[i] - t[s.iD]) * s.bD + s.aD);
    return r;
}

}   // namespace

RiseDrop FitRiseAndDropPlain(const float* t, const float* y, int recLen, int fitLen, double dT, float* row3) {
    LineSearch s;
    if (fitLen >= 2 && TimesSpread(t, fitLen))
        for (int i = 0; i < recLen - fitLen; ++i) {
            double a, b;
            pxprof::LinearRegression(t, y + i, fitLen, &a, &b);
            s.Offer(i, a, b);
        }
    return Finish(s, t, recLen, dT, row3);
}

RiseDrop FitRiseAndDrop(const float* t, const float* y, int recLen, int fitLen, double dT, float* row3) {
    LineSearch s;
    const int windows = recLen - fitLen;
    if (fitLen >= 2 && windows > 0 && TimesSpread(t, fitLen)) {
        // The sums over the times are the same for every window; the sums over y of kLanes windows
        // run side by side, each in point order, as pxprof::LinearRegression forms them.
        double sumX = 0, sumX2 = 0;
        for (int j = 0; j < fitLen; ++j) {
            sumX += t[j];
            sumX2 += static_cast<float>(t[j] * t[j]);
        }
        const double d = fitLen * sumX2 - sumX * sumX;
        int i0 = 0;
        // Whole groups of kLanes windows go side by side; the remaining windows fall back to the
        // plain regression below.
        for (; i0 + kLanes <= windows; i0 += kLanes) {
            double sy[kLanes] = {}, sxy[kLanes] = {};
            for (int j = 0; j < fitLen; ++j) {
                const float x = t[j];
                const float* yj = y + i0 + j;
                for (int l = 0; l < kLanes; ++l) {
                    sy[l] += yj[l];
                    sxy[l] += static_cast<float>(x * yj[l]);
                }
            }
            // Offset and slope come from the shared time sums and each lane's own y sums, by the
            // two-parameter least-squares formulas.
            for (int l = 0; l < kLanes; ++l)
                s.Offer(i0 + l, (sumX2 * sy[l] - sumX * sxy[l]) / d, (fitLen * sxy[l] - sumX * sy[l]) / d);
        }
        for (; i0 < windows; ++i0) {
            double a, b;
            pxprof::LinearRegression(t, y + i0, fitLen, &a, &b);
            s.Offer(i0, a, b);
        }
    }
    return Finish(s, t, recLen, dT, row3);
}

// ---- FRAP ----

namespace {

struct FrapSection {
    int iMin = 0, iMax = 0;
    float t0 = 0;
};

FrapSection NormaliseFrap(const float* t, float* row1, int recLen) {
    FrapSection s;
    // The first smallest value marks the bleach point. Recovery is fitted from there up to, but
    // not including, the first largest value after it.
    float mn = 1e8f;
    for (int i = 0; i < recLen; ++i)
        if (row1[i] < mn) mn = row1[i], s.iMin = i;
    s.t0 = recLen > 0 ? t[s.iMin] : 0;
    float mx = -1;
    s.iMax = s.iMin;
    for (int i = s.iMin; i < recLen; ++i)
        if (row1[i] > mx) mx = row1[i], s.iMax = i;
    // A zero minimum becomes 0.001 so the division below stays finite.
    if (mn == 0) mn = 0.001f;
    // Example: a minimum of 50 makes 50 into 100 and 80 into 160.
    for (int i = 0; i < recLen; ++i) row1[i] = row1[i] / mn * 100;
    return s;
}

FrapFit FinishFrap(const FrapSection& s, const Best& best, const std::vector<float>& taus, const std::vector<float>& cs,
                   const float* t, float* row2, int recLen) {
    FrapFit r;
    r.iMin = s.iMin;
    r.iMax = s.iMax;
    for (int i = 0; i < recLen; ++i) row2[i] = 100;
    if (best.index < 0) return r;
    r.found = true;
    // Indices run tau-major: index = tau index * number of c values + c index.
    r.tau = taus[std::size_t(best.index) / cs.size()];
    r.c = cs[std::size_t(best.index) % cs.size()];
    for (int i = s.iMin; i < s.iMax; ++i) row2[i] = CalcFunction(t[i] - s.t0, r.tau, r.c);
    // The factor 1000.001 keeps float grid values from losing a digit. 1.4 is stored as
    // 1.39999998; times 1000 it truncates to 1.399, but times 1000.001 to 1.4.
    r.tauShown = std::trunc(double(r.tau) * 1000.001) / 1000;
    r.cShown = std::trunc(double(r.c) * 1000.001) / 1000;
    return r;
}

}   // namespace

FrapFit FitFrapPlain(const float* t, float* row1, float* row2, int recLen) {
    const FrapSection s = NormaliseFrap(t, row1, recLen);
    const auto taus = FrapTaus(), cs = FrapCs();
    Best best{1e11};
    std::int64_t idx = 0;
    for (float tau : taus)
        for (float c : cs) {
            double sum = 0;
            for (int i = s.iMin; i < s.iMax; ++i) {
                const double d = double(CalcFunction(t[i] - s.t0, tau, c)) - row1[i];
                sum += d * d;
            }
            best.Offer(sum, idx++);
        }
    return FinishFrap(s, best, taus, cs, t, row2, recLen);
}

FrapFit FitFrap(const float* t, float* row1, float* row2, int recLen) {
    const FrapSection s = NormaliseFrap(t, row1, recLen);
    const auto taus = FrapTaus(), cs = FrapCs();
    const int n = s.iMax - s.iMin;
    std::vector<float> f(std::size_t(std::max(n, 0)));
    const float* y = row1 + s.iMin;
    Best best{1e11};
    const std::int64_t nC = std::int64_t(cs.size());
    for (std::size_t ti = 0; ti < taus.size(); ++ti) {
        const float tau = taus[ti];
        // The recovery term depends only on tau, so it is computed once per tau for all c.
        for (int i = 0; i < n; ++i)
            f[std::size_t(i)] = float((1 - std::exp(double(-(t[s.iMin + i] - s.t0) / tau))) * 100);
        for (std::size_t c0 = 0; c0 < cs.size(); c0 += kLanes) {
            float c[kLanes];
            // The last group is padded with the final c; padded lanes are computed but never
            // offered.
            for (int l = 0; l < kLanes; ++l) c[l] = cs[std::min(c0 + l, cs.size() - 1)];
            double acc[kLanes] = {};
            for (int i = 0; i < n; ++i) {
                const float fi = f[std::size_t(i)];
                const double yi = y[i];
                for (int l = 0; l < kLanes; ++l) {
                    const double d = double(fi - fi * c[l] + 100) - yi;
                    acc[l] += d * d;
                }
            }
            for (int l = 0; l < kLanes && c0 + l < cs.size(); ++l)
                best.Offer(acc[l], std::int64_t(ti) * nC + std::int64_t(c0 + l));
        }
    }
    return FinishFrap(s, best, taus, cs, t, row2, recLen);
}

int FrapGridSize(bool tauAxis) { return int((tauAxis ? FrapTaus() : FrapCs()).size()); }
// Rebuilds the grid on each call; an index outside it throws std::out_of_range.
float FrapGridValue(bool tauAxis, int index) { return (tauAxis ? FrapTaus() : FrapCs()).at(std::size_t(index)); }

// ---- exponential decays: y = inner + amp * exp(-k t) ----

namespace {

// Cost of one grid triple (outer o, inner value `in`, rate k): sum of
// (amp * exp(double(float(-k * t))) - double(float(y - in)))² over the points, divided by recLen, where
// amp = amp(o, in) is formed by the caller in its own precision. The grid order is outer, inner, rate.
template <class Amp>
Best DecaySearchPlain(const float* t, const float* y, int recLen, std::size_t nOuter, const std::vector<float>& inner,
                      const std::vector<float>& rates, double start, Amp amp) {
    Best best{start};
    std::int64_t idx = 0;
    for (std::size_t o = 0; o < nOuter; ++o)
        for (float in : inner) {
            const double a = amp(o, in);
            for (float k : rates) {
                double s = 0;
                for (int i = 0; i < recLen; ++i) {
                    // Subtracting the inner value from y leaves amp exp(-k t) to match; inner is
                    // the level the curve approaches as t grows.
                    const double d = a * std::exp(double(-k * t[i])) - double(y[i] - in);
                    s += d * d;
                }
                // Dividing by recLen gives a mean; an empty record yields 0 / 0, which Offer never
                // takes.
                best.Offer(s / recLen, idx++);
            }
        }
    return best;
}

// The same costs: the exponentials once per rate, kLanes inner values side by side.
template <class Amp>
Best DecaySearch(const float* t, const float* y, int recLen, std::size_t nOuter, const std::vector<float>& inner,
                 const std::vector<float>& rates, double start, Amp amp) {
    Best best{start};
    const std::size_t nIn = inner.size(), nK = rates.size();
    // An empty grid leaves best without an index, so the caller reports no fit.
    if (nOuter == 0 || nIn == 0) return best;
    std::vector<double> e(std::size_t(std::max(recLen, 0)));
    for (std::size_t kk = 0; kk < nK; ++kk) {
        const float k = rates[kk];
        // The exponentials depend only on the rate, so rates form the outer loop here. The offered
        // index still follows outer, inner, rate order.
        for (int i = 0; i < recLen; ++i) e[std::size_t(i)] = std::exp(double(-k * t[i]));
        for (std::size_t o = 0; o < nOuter; ++o)
            for (std::size_t b0 = 0; b0 < nIn; b0 += kLanes) {
                float in[kLanes];
                double a[kLanes];
                for (int l = 0; l < kLanes; ++l) {
                    in[l] = inner[std::min(b0 + l, nIn - 1)];
                    a[l] = amp(o, in[l]);
                }
                double acc[kLanes] = {};
                for (int i = 0; i < recLen; ++i) {
                    const double ei = e[std::size_t(i)];
                    const float yi = y[i];
                    for (int l = 0; l < kLanes; ++l) {
                        const double d = a[l] * ei - double(yi - in[l]);
                        acc[l] += d * d;
                    }
                }
                for (int l = 0; l < kLanes && b0 + l < nIn; ++l)
                    best.Offer(acc[l] / recLen, std::int64_t(((o * nIn) + b0 + l) * nK + kk));
            }
    }
    return best;
}

}   // namespace

// ---- bleaching ----

namespace {

struct BleachGrid {
    std::vector<double> A;
    std::vector<float> B, k;
};

BleachGrid MakeBleachGrid(float I0, bool buildL) {
    BleachGrid g;
    // A zero, negative or non-finite start value gives empty grids, and so no fit.
    if (!(I0 > 0) || !std::isfinite(I0)) return g;   // the B grid is empty
    // A starts at 0.9 y[0] in steps of y[0]/10, below 1.1 y[0]. B runs from 0 towards y[0] in
    // steps of y[0]/100.
    g.A = Grid<double>(I0 - I0 / 10.0, I0 / 10.0, I0 + I0 / 10.0, 100);
    g.B = Grid<float>(0.0f, I0 / 100.0f, I0, 10000);
    if (buildL) {
        g.k = Grid<float>(0.0f, 0.01f, 5.0f, 10000);
    } else {
        // Each pushed value has already taken the extra steps, so spacing is 0.005 up to 0.1, 0.01
        // up to 1, and 0.06 above. That gives fewer rates than the roughly 500 of the buildL grid.
        for (float k = 0; k < 5; k += 0.005f) {
            if (k > 0.1) k += 0.005f;
            if (k > 1) k += 0.05f;
            g.k.push_back(k);
        }
    }
    return g;
}

BleachFit FinishBleach(const BleachGrid& g, const Best& best, const float* t, int recLen, bool buildL, float* row2) {
    BleachFit r;
    for (int i = 0; i < recLen; ++i) row2[i] = 0;
    if (best.index < 0) return r;
    const std::size_t nB = g.B.size(), nK = g.k.size();
    r.found = true;
    // Decodes index = (A index * nB + B index) * nK + k index.
    r.A = g.A[std::size_t(best.index) / (nB * nK)];
    r.B = g.B[std::size_t(best.index) / nK % nB];
    r.k = g.k[std::size_t(best.index) % nK];
    for (int i = 0; i < recLen; ++i) row2[i] = float((r.A - r.B) * std::exp(double(-r.k * t[i])) + r.B);
    // The buildL grid gets the larger nudge; this is the same digit-keeping truncation as the FRAP
    // display values.
    r.kShown = std::trunc(double(r.k) * (buildL ? 1000.01 : 1000.001)) / 1000;
    return r;
}

}   // namespace

BleachFit FitBleachingPlain(const float* t, const float* y, int recLen, bool buildL, float* row2) {
    const BleachGrid g = MakeBleachGrid(recLen > 0 ? y[0] : 0, buildL);
    const Best best =
        DecaySearchPlain(t, y, recLen, g.A.size(), g.B, g.k, 1e12, [&](std::size_t a, float B) { return g.A[a] - B; });
    return FinishBleach(g, best, t, recLen, buildL, row2);
}

BleachFit FitBleaching(const float* t, const float* y, int recLen, bool buildL, float* row2) {
    const BleachGrid g = MakeBleachGrid(recLen > 0 ? y[0] : 0, buildL);
    const Best best =
        DecaySearch(t, y, recLen, g.A.size(), g.B, g.k, 1e12, [&](std::size_t a, float B) { return g.A[a] - B; });
    return FinishBleach(g, best, t, recLen, buildL, row2);
}

// ---- spot intensities ----

namespace {

struct SpotsGrid {
    std::vector<float> Max, Off, k;
};

SpotsGrid MakeSpotsGrid(const float* y, int recLen) {
    SpotsGrid g;
    if (recLen < 5) return g;
    // The grid scale m0 is the mean of samples 2 to 4, hence the need for at least five samples.
    const float m0 = (y[2] + y[3] + y[4]) / 3;
    if (!(m0 > 0) || !std::isfinite(m0)) return g;
    // Max runs from 0.5 m0 to below 1.5 m0, the offset from 0 to below m0 / 4, and the rate from 0
    // to below 1 in steps of 0.005.
    g.Max = Grid<float>(0.5f * m0, 0.05f * m0, 1.5f * m0, 10000);
    g.Off = Grid<float>(0.0f, 0.01f * m0, m0 / 4, 10000);
    g.k = Grid<float>(0.0f, 0.005f, 1.0f, 10000);
    return g;
}

SpotsFit FinishSpots(const SpotsGrid& g, const Best& best, const float* t, int recLen, float* row2) {
    SpotsFit r;
    for (int i = 0; i < recLen; ++i) row2[i] = 0;
    if (best.index < 0) return r;
    const std::size_t nO = g.Off.size(), nK = g.k.size();
    r.found = true;
    r.Max = g.Max[std::size_t(best.index) / (nO * nK)];
    r.Off = g.Off[std::size_t(best.index) / nK % nO];
    r.k = g.k[std::size_t(best.index) % nK];
    for (int i = 0; i < recLen; ++i) row2[i] = float(double(r.Max - r.Off) * std::exp(double(-r.k * t[i])) + r.Off);
    r.kShown = std::trunc(double(r.k) * 1000.01) / 1000;
    // Truncated to two decimals.
    r.maxShown = std::trunc(double(r.Max) * 100) * 0.01;
    r.offShown = std::trunc(double(r.Off) * 100) * 0.01;
    return r;
}

}   // namespace

SpotsFit FitSpotsCurvePlain(const float* t, const float* y, int recLen, float* row2) {
    const SpotsGrid g = MakeSpotsGrid(y, recLen);
    const Best best = DecaySearchPlain(t, y, recLen, g.Max.size(), g.Off, g.k, 1e9,
                                       [&](std::size_t m, float off) { return double(g.Max[m] - off); });
    return FinishSpots(g, best, t, recLen, row2);
}

SpotsFit FitSpotsCurve(const float* t, const float* y, int recLen, float* row2) {
    const SpotsGrid g = MakeSpotsGrid(y, recLen);
    const Best best = DecaySearch(t, y, recLen, g.Max.size(), g.Off, g.k, 1e9,
                                  [&](std::size_t m, float off) { return double(g.Max[m] - off); });
    return FinishSpots(g, best, t, recLen, row2);
}

void CorrectBleaching(const float* t, const float* row1, float* row2, int recLen, double rate) {
    if (recLen <= 0) return;
    const double i0 = row1[0];
    // Adds back what decay from the first value would remove: i0 (1 - exp(-rate t)). Example: i0
    // 100, rate 0.1, t 10 adds 63.2.
    for (int i = 0; i < recLen; ++i) row2[i] = float(double(row1[i]) + i0 - i0 * std::exp(-rate * t[i]));
}

}   // namespace pxfit
