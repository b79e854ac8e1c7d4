/*
 * Computes the track window's numbers on plain arrays: speeds over velStep frames with a running
 * ten-point SD, extremes of a row, truncated decimals, drawable axis ranges and clamped selection
 * ends. The functions share no state. WindowVelocity_umPerS writes vel first and then reads it for
 * the SD, so vel must already hold values at points no step reaches.
 */
#include "measures/TrackView.h"

#include <algorithm>
#include <cmath>

namespace glidex {

float WindowVelocity_umPerS(const float* x, const float* y, float* vel, float* sd, int first, int last,
                            const WindowVelocityOptions& o) {
    const int vs = o.velStep;
    double sum = 0;
    int n = 0;
    if (vs >= 1 && o.dTime_s > 0) {
        const double dT = o.dTime_s * vs;
        const int step = o.independentPairs ? vs : 1;
        // With first 0, last 20 and velStep 3, i runs 0 .. 15; with independentPairs the step is
        // 3, so i = 0, 3, … 15 and the last speed fills vel[15 .. 17].
        for (int i = first; i < last - vs - 1; i += step) {
            const double dX = double(x[i + vs]) - x[i];
            const double dY = double(y[i + vs]) - y[i];
            double v = std::sqrt(dX * dX + dY * dY) / dT;
            if (o.absoluteX && dX < 0) v = -v;
            for (int k = i; k < i + step; ++k) vel[k] = float(v);
            sum += v;
            ++n;
        }
    }
    for (int i = first; i < last; ++i) sd[i] = 0;
    // Reads vel up to index last - 2; with last 20, i runs 0 .. 9 and sets sd[5 .. 14], leaving
    // the ends at 0.
    for (int i = first; i <= last - 11; ++i) {
        double m = 0;
        for (int j = i; j < i + 10; ++j) m += vel[j];
        m *= 0.1;
        double q = 0;
        for (int j = i; j < i + 10; ++j) q += (vel[j] - m) * (vel[j] - m);
        sd[i + 5] = float(std::sqrt(q / 10));
    }
    return n ? float(sum / n) : 0.0f;
}

float FindMax(int num, const float* v, double start) {
    double m = start;
    for (int i = 0; i < num; ++i) m = std::max(m, double(v[i]));
    return float(m);
}

float FindMin(int num, const float* v, double start) {
    double m = start;
    for (int i = 0; i < num; ++i) m = std::min(m, double(v[i]));
    return float(m);
}

double CutDecimals(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    const double p = std::pow(10.0, decimals);
    // Truncation goes towards zero, so -1.237 with 2 decimals gives -123.7, then -123, then -1.23.
    return std::trunc(value * p) / p;
}

bool MendRange(double& lo, double& hi, double value) {
    if (std::isfinite(lo) && std::isfinite(hi) && lo < hi) return false;
    // A non-finite value centres the range on 0.5, which gives 0 … 1.
    const double mid = std::isfinite(value) ? value : 0.5;
    lo = mid - 0.5;
    hi = mid + 0.5;
    return true;
}

void ClampSelection(int& a, int& b, int len) {
    // An empty track gives top 0, so both ends become 0.
    const int top = std::max(0, len - 1);
    a = std::clamp(a, 0, top);
    b = std::clamp(b, 0, top);
}

}   // namespace glidex
