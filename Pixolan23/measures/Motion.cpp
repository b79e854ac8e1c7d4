/*
 * Computes motion measures of one track from float position and time arrays: step velocities and
 * lengths, distances from a start point, mean square displacement per lag with lateral diffusion,
 * and least-squares lines with their R². The functions keep no state and write only into the
 * output arrays passed in. MsdAndDlat relies on LagSums, which sums many lags at once in four-lane
 * vectors. Both line fits hand their sums to FinishFit for the intercept and the fitted values.
 */
#include "measures/Motion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

float MeanStepVelocity_umPerS(const float* t_s, const float* x_um, const float* y_um, int n, int stepFrames,
                              float* velRow, bool clearRow) {
    if (clearRow)
        for (int i = 0; i < n; ++i) velRow[i] = 0;
    float sum = 0;
    int used = 0;
    for (int i = 0; i < n - stepFrames; ++i) {
        const float dt = t_s[i + stepFrames] - t_s[i];
        // The negated test also skips a NaN interval. Without clearRow the row was not cleared, so
        // the skipped start index is zeroed here.
        if (!(dt > 0)) {
            if (!clearRow) velRow[i] = 0;
            continue;
        }
        const float dx = x_um[i + stepFrames] - x_um[i];
        const float dy = y_um[i + stepFrames] - y_um[i];
        const double v = std::sqrt(double(dx * dx + dy * dy)) / dt;
        velRow[i] = float(v);
        // Each velocity is added in double, then the sum is rounded back to float.
        sum = float(sum + v);
        ++used;
    }
    return used > 0 ? sum / float(used) : 0.0f;
}

void StepSpeeds_umPerS(const float* t_s, const float* x_um, const float* y_um, int begin, int end, int stepFrames,
                       float* out) {
    for (int i = begin; i + stepFrames < end && stepFrames >= 0; ++i) {
        const int j = i + stepFrames;
        const float dX = x_um[j] - x_um[i], dY = y_um[j] - y_um[i], dt = t_s[j] - t_s[i];
        if (dt > 0) out[i] = std::sqrt(dX * dX + dY * dY) / dt;
    }
}

double OneStepMsd_um2(const float* x_um, const float* y_um, int first, int last) {
    if (last <= first) return 0;
    double sum = 0;
    for (int i = first; i < last; ++i) {
        const float dx = x_um[i] - x_um[i + 1];
        const float dy = y_um[i] - y_um[i + 1];
        // The square is formed in float and only the sum is double, so each term keeps
        // single-precision rounding.
        sum += dx * dx + dy * dy;
    }
    return sum / double(last - first);
}

namespace {

using V4 = float __attribute__((vector_size(16)));
constexpr int kLanes = 4;
constexpr int kVecs = 8;                 // vectors per block of lags
constexpr int kBlock = kLanes * kVecs;   // lags summed together in registers

// memcpy reads four floats from any address, so no alignment is needed.
inline V4 Load(const float* p) {
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// sums[L] = sum over i = 0 .. n-1-L of (x[i]-x[i+L])² + (y[i]-y[i+L])², each lag in order of i.
// Lags are summed side by side: the lanes of a vector are independent lags, so every lag keeps
// exactly the single-precision sequence of the plain loop.
void LagSums(const float* x, const float* y, int n, float* sums) {
    int L0 = 1;
    // A block takes 32 lags, L0 .. L0+31, while its largest lag still has a pair. E.g. with n = 40
    // the block of lags 1 .. 32 runs, and lags 33 .. 39 fall to the plain loop below.
    for (; L0 + kBlock - 1 <= n - 1; L0 += kBlock) {
        V4 acc[kVecs] = {};
        // For n = 40 and L0 = 1 this is 7: i = 0 .. 7 all pair with i+32 <= 39.
        const int allValid = n - 1 - (L0 + kBlock - 1);   // last i valid for every lag of the block
        for (int i = 0; i <= allValid; ++i) {
            // Adding a scalar to a zero vector broadcasts x[i] to all four lanes.
            const V4 xi = V4{} + x[i], yi = V4{} + y[i];
            for (int v = 0; v < kVecs; ++v) {
                const V4 dx = xi - Load(x + i + L0 + v * kLanes);
                const V4 dy = yi - Load(y + i + L0 + v * kLanes);
                acc[v] += dx * dx + dy * dy;
            }
        }
        for (int v = 0; v < kVecs; ++v)
            for (int l = 0; l < kLanes; ++l) {
                const int L = L0 + v * kLanes + l;
                float s = acc[v][l];
                // The tail continues each lag's own float sum from i = allValid+1, so its terms
                // are added in the plain loop's order.
                for (int i = allValid + 1; i <= n - 1 - L; ++i) {
                    const float dx = x[i] - x[i + L], dy = y[i] - y[i + L];
                    s += dx * dx + dy * dy;
                }
                sums[L] = s;
            }
    }
    for (int L = L0; L <= n - 1; ++L) {
        float s = 0;
        for (int i = 0; i <= n - 1 - L; ++i) {
            const float dx = x[i] - x[i + L], dy = y[i] - y[i + L];
            s += dx * dx + dy * dy;
        }
        sums[L] = s;
    }
}

}   // namespace

double MsdAndDlat(const float* x_um, const float* y_um, float* msd_um2, float* dlat_um2PerS, float dT_s, int n) {
    if (n < 2) return 0;
    LagSums(x_um, y_um, n, msd_um2);
    // Dividing by n - L turns each sum into the mean over that lag's pairs.
    for (int L = 1; L <= n - 1; ++L) msd_um2[L] = msd_um2[L] / float(n - L);
    const int h = n / 2;
    for (int L = 1; L < h; ++L) {
        const float span = dT_s * float(L);
        dlat_um2PerS[L] = float(double(msd_um2[L]) * 0.25 / double(span));
    }
    if (h - 2 <= 0) return 0;   // no lag from 2 to h-1
    double sum = 0;
    // Lag 1 is left out. E.g. n = 10 gives h = 5, so the mean is over lags 2, 3 and 4, divided by
    // 3.
    for (int L = 2; L < h; ++L) sum += dlat_um2PerS[L];
    return sum / double(h - 2);
}

void StepLengths_um(const float* x_um, const float* y_um, int from, int to, float* out) {
    for (int i = from; i < to; ++i) {
        // Point i-1 is read, so from must be at least 1.
        const float dx = x_um[i] - x_um[i - 1], dy = y_um[i] - y_um[i - 1];
        out[i] = std::sqrt(dx * dx + dy * dy);
    }
}

void DistancesFromFirst_um(const float* x_um, const float* y_um, int first, int len, int frames, float* table,
                           int lags) {
    const float x0 = x_um[first], y0 = y_um[first];
    // k stays equal to j - first, so table[k] holds the point k frames after first.
    for (int j = first + 1, k = 1; j < first + len && j < frames && k < lags; ++j, ++k)
        table[k] = std::sqrt((x0 - x_um[j]) * (x0 - x_um[j]) + (y0 - y_um[j]) * (y0 - y_um[j]));
}

namespace {

LineFit FinishFit(double mx, double my, double sxy, double sxx, const float* x, float* out, int n) {
    LineFit f;
    // With no spread of X the default (ok false) is returned and out is not written.
    if (sxx == 0) return f;
    f.ok = true;
    f.slope = sxy / sxx;
    const double a = my - f.slope * mx;
    // Each fitted value is computed in double and rounded per point; the intercept is narrowed to
    // float only afterwards.
    for (int i = 0; i < n; ++i) out[i] = float(a + f.slope * x[i]);
    f.intercept = float(a);
    return f;
}

}   // namespace

LineFit FitLine(const float* x, const float* y, float* out, int n) {
    if (n <= 0) return {};
    double mx = 0, my = 0;
    for (int i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double sxy = 0, sxx = 0;
    for (int i = 0; i < n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    return FinishFit(mx, my, sxy, sxx, x, out, n);
}

LineFit FitLineWeighted(const float* x, const float* y, const float* w, float* out, int n) {
    if (n <= 0) return {};
    double W = 0, sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
        W += w[i];
        sx += x[i] * w[i];
        sy += y[i] * w[i];
    }
    // W sums every weight, including zero and negative ones, so weights that cancel to 0 give no
    // fit.
    if (W == 0) return {};
    const double mx = sx / W, my = sy / W;
    double sxy = 0, sxx = 0;
    for (int i = 0; i < n; ++i) {
        if (!(w[i] > 0)) continue;
        // E.g. w = 2.5 counts 3 times and w = 1 once, while the means above use 2.5 and 1 as they
        // are.
        const double times = std::ceil(double(w[i]));   // counted once for every whole k < w
        sxy += times * ((x[i] - mx) * (y[i] - my));
        sxx += times * ((x[i] - mx) * (x[i] - mx));
    }
    return FinishFit(mx, my, sxy, sxx, x, out, n);
}

double LineR2(int first, int last, const float* x, const float* y) {
    const int n = last - first;
    if (n <= 0) return 0;
    double mx = 0, my = 0;
    for (int i = first; i < last; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double sxy = 0, sxx = 0;
    for (int i = first; i < last; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    if (sxx == 0) return 0;
    const double slope = sxy / sxx, icpt = my - slope * mx;
    double r = 0, sy = 0, syy = 0;
    for (int i = first; i < last; ++i) {
        const double e = y[i] - icpt - slope * x[i];
        r += e * e;
        sy += y[i];
        syy += double(y[i]) * y[i];
    }
    // Total sum of squares as Σy² - (Σy)²/n; e.g. y = 1, 2, 3 gives 14 - 12 = 2.
    const double t = syy - sy * sy / n;
    // Constant y gives 0 here instead of a division by zero.
    if (t == 0) return 0;
    return 1 - r / t;
}
