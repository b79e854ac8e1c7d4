#include "measures/Curves.h"

#include <cmath>

void WidenRange(int n, const float* values, double* minV, double* maxV) {
    for (int i = 0; i < n; ++i) {
        if (values[i] > *maxV) *maxV = values[i];
        if (values[i] < *minV) *minV = values[i];
    }
}

namespace {
// The value cut toward zero, held within int.
int CutToInt(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return int(v);
}
}   // namespace

CurveStats IntExtremes(const float* values, int n) {
    CurveStats s;
    for (int i = 0; i < n; ++i) {
        if (values[i] > float(s.maxInt)) s.maxInt = CutToInt(values[i]);
        if (values[i] < float(s.minInt)) s.minInt = CutToInt(values[i]);
    }
    return s;
}

CurveStats StatsOfCurve(const float* values, int n) {
    CurveStats s = IntExtremes(values, n);
    if (n <= 0) return s;
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += values[i];
    s.mean = sum / n;
    double sq = 0;
    for (int i = 0; i < n; ++i) sq += (s.mean - values[i]) * (s.mean - values[i]);
    s.sd = std::sqrt(sq / n);
    return s;
}

float FillHistogram(const float* data, float* xVals, float* yVals, int limD, int limO, float stepSz,
                    HistStatus* status) {
    auto report = [&](HistStatus st) {
        if (status) *status = st;
    };
    float maxV = 0;
    for (int i = 0; i < limD; ++i)
        if (data[i] > maxV) maxV = data[i];
    if (maxV == 0) {
        report(HistStatus::NoPositive);
        return 0;
    }
    for (int i = 0; i < limO; ++i) {
        xVals[i] = float(i) * stepSz;
        yVals[i] = 0;
    }
    for (int i = 0; i < limD; ++i) {
        // The bin index is compared in floating point before it is cut to a whole number, so huge
        // and infinite values are refused rather than converted; a value that is no number is skipped.
        const float q = data[i] / stepSz;
        if (std::isnan(q)) continue;
        if (q <= -1) {   // -stepSz or less
            report(HistStatus::NegativeValue);
            return 0;
        }
        if (q >= float(limO)) {
            report(HistStatus::TooManyBins);
            return 0;
        }
        yVals[int(q)] += 1;
    }
    report(HistStatus::Ok);
    return maxV;
}
