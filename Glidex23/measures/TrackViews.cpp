#include "measures/TrackViews.h"

#include <algorithm>
#include <cmath>

namespace glidex {

PairRows BuildPairRows(const SPOT& t, const SPOT& p, const PairOptions& o, float* const rows[8], int rowLen,
                       double maxDistStart) {
    PairRows r;
    r.maxDist = maxDistStart;
    const bool tOk = t.X && t.Y && t.I && t.len > 0, pOk = p.X && p.Y && p.I && p.len > 0;
    const int tLen = tOk ? t.len : 0, pLen = pOk ? p.len : 0;
    const long long start = std::min(t.first, p.first);
    // Uses long long so that first + len cannot overflow. Both ends are included: with t at 10,
    // length 5 and p at 12, length 5, the range is frames 10 … 17, which is 8 frames, and frame 17
    // belongs to neither track.
    const long long end = std::max(0LL + t.first + tLen, 0LL + p.first + pLen);
    r.start = int(start);
    r.frames = int(std::clamp<long long>(end - start + 1, 0, rowLen));
    for (int n = 0; n < r.frames; ++n) {
        const long long f = start + n;
        const long long ti = f - t.first, pi = f - p.first;
        const bool inT = ti >= 0 && ti < tLen, inP = pi >= 0 && pi < pLen;
        rows[0][n] = float(o.dTime_s * double(f));
        // Rows 1 to 4 and rows 6 and 7 start as kMissing. Row 7 keeps t's intensity when only t
        // has the frame.
        for (int k : {1, 2, 3, 4, 6, 7}) rows[k][n] = kMissing;
        rows[5][n] = 0;
        if (inT) {
            rows[1][n] = t.X[ti];
            rows[2][n] = t.Y[ti];
            rows[7][n] = t.I[ti];
        }
        float red = 0;
        if (inP) {
            rows[3][n] = p.X[pi];
            rows[4][n] = p.Y[pi];
            red = p.I[pi];
        }
        if (inT && inP) {
            const float dx = rows[3][n] - rows[1][n], dy = rows[4][n] - rows[2][n];
            const float dist = std::sqrt(dx * dx + dy * dy);
            rows[6][n] = dist;
            // A frame counts as co-localised only when t's intensity is positive and the two
            // points are nearer than the limit. Otherwise the distance and the intensity are both
            // dropped.
            if (rows[7][n] > 0 && dist < o.distLimit_um) {
                if (o.correctCrosstalk) red = float(red - 0.09 * rows[7][n]);
                rows[7][n] = red / rows[7][n];
                r.ratioSum += rows[7][n];
                ++r.count;
                rows[5][n] = 1;
            } else {
                rows[6][n] = rows[7][n] = kMissing;
            }
        }
        r.maxY0 = std::max({r.maxY0, double(rows[3][n]), double(rows[4][n])});
        for (int k : {3, 4})
            if (rows[k][n] > -100000) r.minY0 = std::min(r.minY0, double(rows[k][n]));
        r.maxDist = std::max(r.maxDist, double(rows[6][n]));
    }
    return r;
}

double MsdDlatOverLags(const float* x, const float* y, float* msd, float* dlat, double dT, int len) {
    // With len 10, h is 5, so the lags are 1 … 4 and the result is the mean of lags 2 … 4, divided
    // by 3. When h <= 2 the lags are still filled but the result is 0.
    const int h = len / 2;
    if (!x || !y) return 0;
    for (int k = 1; k < h; ++k) {
        // Four running sums keep the adds independent.
        double s[4] = {0, 0, 0, 0};
        const int terms = len - k;
        int i = 0;
        // With 7 terms, i = 0 … 3 go through the four sums and i = 4 … 6 are added into s[0].
        for (; i + 4 <= terms; i += 4)
            for (int q = 0; q < 4; ++q) {
                const double dx = double(x[i + q]) - x[i + q + k], dy = double(y[i + q]) - y[i + q + k];
                s[q] += dx * dx + dy * dy;
            }
        for (; i < terms; ++i) {
            const double dx = double(x[i]) - x[i + k], dy = double(y[i]) - y[i + k];
            s[0] += dx * dx + dy * dy;
        }
        msd[k] = float((s[0] + s[1] + s[2] + s[3]) / terms);
        // Dlat is formed from msd[k] after it is rounded to float.
        dlat[k] = float(0.25 * msd[k] / (dT * k));
    }
    if (h <= 2) return 0;
    double sum = 0;
    for (int k = 2; k < h; ++k) sum += dlat[k];
    return sum / (h - 2);
}

void PointDistances_nm(const float* x, const float* y, int n, bool fromFirst, float* d) {
    if (n <= 0) return;
    const float x0 = fromFirst ? x[0] : 0.0f, y0 = fromFirst ? y[0] : 0.0f;
    for (int j = 0; j < n; ++j) {
        const float dx = x[j] - x0, dy = y[j] - y0;
        d[j] = std::sqrt(dx * dx + dy * dy) * 1000.0f;
    }
}

int DriftEnd(const double* dx, const double* dy, int n) {
    int last = 0;
    // A frame counts only when both drift values change. A change in only one of them is ignored.
    for (int f = 1; f < n; ++f)
        if (dx[f] != dx[f - 1] && dy[f] != dy[f - 1]) last = f;
    return last;
}

int FusedPath(const SPOT* tracks, int num, float* x, float* y, int maxPoints) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int i = 0; i < num && n < maxPoints; ++i) {
        const SPOT& t = tracks[i];
        if (!t.selected || !t.X || !t.Y) continue;
        // Stops one point short of each track's end. The running sums continue from one track to
        // the next without being reset.
        for (int j = 0; j + 1 < t.len && n < maxPoints; ++j) {
            sx += t.X[j] - 0.04;
            sy += t.Y[j] - 0.04;
            x[n] = float(sx);
            y[n] = float(sy);
            ++n;
        }
    }
    return n;
}

}   // namespace glidex
