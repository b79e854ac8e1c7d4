// Statistics, edge finding and the stepped edge model of an intensity profile, and the least-squares
// line they use. Values are counts; distances are the units of the profile's distance row (pixels or
// µm); positions named ...Pos are point indices.
#pragma once

#include <string>

namespace pxprof {

// Least-squares line y = b + k x through (x[i], y[i]), i < n. With fewer than two distinct x values
// the slope is 0 and the intercept the mean of y (0 for no points).
void LinearRegression(const float* x, const float* y, int n, double* b, double* k);

struct ProfileStats {
    float max = 0;   // highest point (first of equals) and its index
    int maxPos = 0;
    float min = 100000000;   // lowest point (first of equals) and its index
    int minPos = 0;
    double mid = 0;   // mean
    double sd = 0;    // population standard deviation
};
ProfileStats StatsOf(const float* values, int len);

// Edges found in one profile. `left`/`right` are distances; the Set flags say whether a pass stored them.
struct Edges {
    int leftPos = 0, rightPos = 0;
    float left = 0, right = 0;
    bool leftSet = false, rightSet = false;
    double leftOffset = 0, rightOffset = 0;   // intercepts of the bead pass's lines, counts
    double sMax = -100000, sMin = 1000000;    // steepest rising and falling window slopes, counts per distance
};

// Half-level edges (last point below half level before the maximum, last at or above it from the
// maximum on), then replaced by the steepest rising (left) and falling (right) window of `width`
// points, placed at the window's middle.
void EdgePass(const float* dist, const float* values, int len, int width, const ProfileStats& s, Edges& e);
// Steepest falling window as the left edge and steepest rising as the right, at the window's first
// point, keeping the lines' intercepts. Starts from the slope extremes already in `e`.
void BeadPass(const float* dist, const float* values, int len, int width, Edges& e);
// Stepped model, high outside the two edges and low between them, with ramps `width` points long.
// Writes out[0 .. len-1] only.
void EdgeModel(float* out, int len, int width, const ProfileStats& s, const Edges& e);

// value truncated toward zero to `decimals` decimals (product in single precision, as the values are),
// written shortest.
std::string TruncText(float value, int decimals);

}   // namespace pxprof
