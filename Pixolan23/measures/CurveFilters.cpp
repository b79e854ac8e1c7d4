/*
 * Filters one float row of recLen points. There is a running median (MedianRow applies Median
 * through scratch and copies the centres back), spike smoothing against the unfiltered neighbours
 * and a local spread. The step finder builds a sliding difference of means, marks its peaks as
 * steps, fits a staircase of level means and scores the steps against the residual spread.
 */
#include "measures/CurveFilters.h"

#include <algorithm>
#include <cmath>

namespace pxcurve {

void Median(const float* src, float* dst, int n, int recLen) {
    // The window lives in a 15-entry array, so n above 15 or below 1 leaves dst unwritten. For
    // example n = 5 and recLen = 20 give centres 2 .. 16.
    if (n < 1 || n > 15) return;
    const int h = n / 2;
    float w[15];
    for (int i = h; i < recLen - h - 1; ++i) {
        std::copy(src + i - h, src + i + h + 1, w);
        // nth_element puts the middle value at w[h] without a full sort.
        std::nth_element(w, w + h, w + n);
        dst[i] = w[h];
    }
}

void MedianRow(float* row, float* scratch, int n, int recLen) {
    Median(row, scratch, n, recLen);
    const int h = n / 2;
    for (int i = h; i < recLen - h - 1; ++i) row[i] = scratch[i];
}

void SmoothSpikes(float* row, int recLen, int threshold) {
    if (recLen < 3) return;
    float prev = row[0];   // the unfiltered value before i
    for (int i = 1; i <= recLen - 2; ++i) {
        const float cur = row[i];
        const float m = (prev + row[i + 1]) / 2;
        // Neighbours 10 and 14 give m = 12. A point at 30 is 18 away: it is replaced with
        // threshold 15 and kept with threshold 18.
        if (std::trunc(std::fabs(double(m) - cur)) > threshold) row[i] = m;
        prev = cur;
    }
}

void LocalSpread(const float* row, float* out, int recLen) {
    for (int i = 0; i < recLen; ++i) out[i] = 0;
    for (int c = 5; c <= recLen - 6; ++c) {
        double s = 0;
        for (int k = c - 5; k <= c + 4; ++k) {
            const double d = double(row[k]) - row[c];
            s += d * d;
        }
        out[c] = float(std::sqrt(s / 10));
    }
}

namespace {
double MeanOf(const float* v, int first, int count) {
    double s = 0;
    for (int i = first; i < first + count; ++i) s += v[i];
    return s / count;
}
}   // namespace

StepFit FindSteps(const float* row, float* deriv, float* stairs, float* marks, int recLen) {
    StepFit r;
    for (int i = 0; i < recLen; ++i) deriv[i] = stairs[i] = 0;
    for (int c = 10; c <= recLen - 12; ++c) deriv[c] = float(MeanOf(row, c - 10, 10) - MeanOf(row, c + 1, 10));

    int step[kMaxSteps];
    int k = 0;
    for (int m = 10; m <= recLen - 12; ++m) {
        marks[m] = 0;
        bool peak = true;
        // deriv[j + 1] reaches at most index m + 10 <= recLen - 2, which lies inside the zeroed
        // array.
        for (int j = m - 10; j < m && peak; ++j) peak = deriv[j] < deriv[j + 1];
        for (int j = m; j < m + 10 && peak; ++j) peak = deriv[j] > deriv[j + 1];
        if (peak && k < kMaxSteps) {
            marks[m] = deriv[m];
            step[k++] = m;
        }
    }
    r.steps = k;
    if (k == 0) return r;

    double level[kMaxSteps + 1];
    for (int p = 0; p < k; ++p) level[p] = MeanOf(row, step[p] - 10, 10);
    level[k] = MeanOf(row, step[k - 1], std::min(10, recLen - step[k - 1]));
    int p = 0;
    for (int i = 0; i < recLen; ++i) {
        while (p < k && i >= step[p]) ++p;
        stairs[i] = float(level[p]);
    }
    double s = 0;
    for (int i = step[0] - 10; i <= step[k - 1] + 9 && i < recLen; ++i) {
        const double d = double(row[i]) - stairs[i];
        s += d * d;
    }
    const int span = step[k - 1] - step[0] + 20;
    if (span > 0) s /= span;
    // One step with levels 100 and 60 and a residual RMS of 4 gives ratio 40 / 1 / 4 = 10. A zero
    // residual leaves -100.
    if (s > 0) r.ratio = ((level[0] - level[k]) / k) / std::sqrt(s);
    return r;
}

}   // namespace pxcurve
