/*
 * Element-wise arithmetic over per-frame course arrays of length n, plus the largest value and a
 * bounding box. Each reads and writes only indices below n.
 */
#include "measures/TimeCourses.h"

#include <algorithm>
#include <cmath>

void OffsetsWithin(const float* v, int n, int first, int last, double origin, float* out) {
    // Example: first 2, last 4, n 6 give 0, 0, v2-o, v3-o, v4-o, 0.
    for (int i = 0; i < n; ++i) out[i] = i >= first && i <= last ? float(v[i] - origin) : 0.0f;
}

void ChangesSinceFirst(const float* v, int n, float* out) {
    for (int i = 0; i < n; ++i) out[i] = v[i] - v[0];
}

void Distances(const float* a, const float* b, int n, float* out) {
    for (int i = 0; i < n; ++i) out[i] = std::sqrt(a[i] * a[i] + b[i] * b[i]);
}

void SubtractCrosstalk(float* red, const float* green, int n, double fraction) {
    for (int i = 0; i < n; ++i) red[i] = float(red[i] - fraction * green[i]);
}

void Ratios(const float* num, const float* den, int n, float* out) {
    // A zero, negative or NaN denominator gives 0.
    for (int i = 0; i < n; ++i) out[i] = den[i] > 0 ? num[i] / den[i] : 0.0f;
}

double LargestOf(const float* v, int n, double from) {
    double m = from;
    // std::max keeps m when v[i] is NaN, since the comparison is false.
    for (int i = 0; i < n; ++i) m = std::max(m, double(v[i]));
    return m;
}

PathBox PathExtent(const float* x, const float* y, int n) {
    PathBox b;
    // The loop starts at 1, so the first point never widens the box.
    for (int i = 1; i < n; ++i) {
        b.xMin = std::min(b.xMin, double(x[i]));
        b.xMax = std::max(b.xMax, double(x[i]));
        b.yMin = std::min(b.yMin, double(y[i]));
        b.yMax = std::max(b.yMax, double(y[i]));
    }
    return b;
}
