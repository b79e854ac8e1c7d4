/*
 * Turns a profile's values and distance row into statistics, edge positions and a stepped model of
 * the edges. StatsOf supplies the extremes and their indices to EdgePass and EdgeModel. Both edge
 * passes fit LinearRegression to sliding windows and keep the slope extremes in the caller's
 * Edges, whose positions then place the model's two ramps.
 */
#include "profiles/ProfileEdges.h"

#include <cmath>

#include "SysUtils.h"

namespace pxprof {

void LinearRegression(const float* x, const float* y, int n, double* b, double* k) {
    double sumX = 0, sumY = 0, sumX2 = 0, sumXY = 0;
    for (int i = 0; i < n; ++i) {
        sumX += x[i];
        sumY += y[i];
        // Squares and products are formed in float, then summed in double.
        sumX2 += static_cast<float>(x[i] * x[i]);
        sumXY += static_cast<float>(x[i] * y[i]);
    }
    const double d = n * sumX2 - sumX * sumX;
    bool distinct = false;
    for (int i = 1; i < n && !distinct; ++i) distinct = x[i] != x[0];
    // Example: x {1,2,3}, y {2,4,6} gives d 6, b 0 and k 2; all-equal x values make d 0, so the
    // mean of y comes back with zero slope.
    if (!distinct || d == 0 || !std::isfinite(d)) {
        *k = 0;
        *b = n > 0 ? sumY / n : 0;
        return;
    }
    *b = (sumX2 * sumY - sumX * sumXY) / d;
    *k = (n * sumXY - sumX * sumY) / d;
}

ProfileStats StatsOf(const float* v, int len) {
    ProfileStats s;
    double sum = 0;
    for (int i = 0; i < len; ++i) {
        // Strict comparisons keep the first of equal extremes; min starts at 100000000, so values
        // above that never set it.
        if (v[i] > s.max) {
            s.max = v[i];
            s.maxPos = i;
        }
        if (v[i] < s.min) {
            s.min = v[i];
            s.minPos = i;
        }
        sum += v[i];
    }
    // Empty input returns the starting values.
    if (len <= 0) return s;
    s.mid = sum / len;
    double sq = 0;
    for (int i = 0; i < len; ++i) sq += (s.mid - v[i]) * (s.mid - v[i]);
    s.sd = std::sqrt(sq / len);
    return s;
}

void EdgePass(const float* dist, const float* v, int len, int width, const ProfileStats& s, Edges& e) {
    // Half level between the extremes: max 100, min 20 gives 60.
    const float t = (s.max - s.min) / 2 + s.min;
    for (int i = 0; i < s.maxPos && i < len; ++i)
        if (v[i] < t) {
            e.left = dist[i];
            e.leftPos = i;
            e.leftSet = true;
        }
    for (int i = s.maxPos; i < len; ++i)
        if (v[i] >= t) {
            e.right = dist[i];
            e.rightPos = i;
            e.rightSet = true;
        }
    // Windows start only below len - width, so with len <= width the half-level edges stay; with
    // width 5 a window starting at i places its edge at i + 2.
    for (int i = 0; i < len - width; ++i) {
        double offset, slope;
        LinearRegression(dist + i, v + i, width, &offset, &slope);
        const int at = i + width / 2;
        // A fresh Edges starts at sMax -100000 and sMin 1000000, so any window slope between those
        // replaces the half-level edges.
        if (slope > e.sMax) {
            e.sMax = slope;
            e.left = dist[at];
            e.leftPos = at;
            e.leftSet = true;
        }
        if (slope < e.sMin) {
            e.sMin = slope;
            e.right = dist[at];
            e.rightPos = at;
            e.rightSet = true;
        }
    }
}

void BeadPass(const float* dist, const float* v, int len, int width, Edges& e) {
    for (int i = 0; i < len - width; ++i) {
        double offset, slope;
        LinearRegression(dist + i, v + i, width, &offset, &slope);
        // Unlike EdgePass, falling marks the left edge and the edge sits at the window's first
        // point.
        if (slope < e.sMin) {
            e.sMin = slope;
            e.leftPos = i;
            e.left = dist[i];
            e.leftSet = true;
            e.leftOffset = offset;
        }
        if (slope > e.sMax) {
            e.sMax = slope;
            e.rightPos = i;
            e.right = dist[i];
            e.rightSet = true;
            e.rightOffset = offset;
        }
    }
}

void EdgeModel(float* out, int len, int width, const ProfileStats& s, const Edges& e) {
    // Example: max 100, min 20, width 5 gives step 16; the left ramp writes 84, 68, 52, 36, 20 and
    // the right ramp 36, 52, 68, 84, 100.
    const int step = static_cast<int>((s.max - s.min) / width);
    auto fill = [&](int from, int to, float value) {
        for (int i = from < 0 ? 0 : from; i < to && i < len; ++i) out[i] = value;
    };
    auto ramp = [&](int from, int level, int delta) {
        for (int j = 0; j < width; ++j) {
            if (from + j >= 0 && from + j < len) out[from + j] = static_cast<float>(level);
            level += delta;
        }
    };
    fill(0, e.leftPos, s.max);
    ramp(e.leftPos, static_cast<int>(s.max - step), -step);
    // When rightPos < leftPos + width this fill writes nothing, and the right ramp, written later,
    // overwrites any overlap.
    fill(e.leftPos + width, e.rightPos, s.min);
    ramp(e.rightPos, static_cast<int>(s.min + step), step);
    fill(e.rightPos + width, len, s.max);
}

std::string TruncText(float value, int decimals) {
    float mult = 1;
    for (int i = 0; i < decimals; ++i) mult *= 10;
    // Example: 3.14159 with 2 decimals gives 314.159, truncated to 314, then 3.14.
    const double cut = std::trunc(static_cast<double>(value * mult)) / mult;
    return FloatToStr(cut);
}

}   // namespace pxprof
