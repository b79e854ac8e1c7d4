#include "stats/IntensVel.h"

#include "measures/Measures.h"

#include <algorithm>

namespace glidex {

float FloatingOrigin(float smallest, float binSize) {
    const float v = std::min(smallest, 0.0f);
    if (!(binSize > 0) || !std::isfinite(v)) return 0;
    float q = std::trunc(v / binSize);
    if (q < 0) q -= 1;
    return q * binSize;
}

float StepSlope(float dX, float dY) { return dX == 0 ? 1e32f : dY / dX; }

float AngleChange(float m1, float m2) {
    const float p = m1 * m2;
    if (p == -1.0f) return 1.5707964f;
    return std::atan((m1 - m2) / (1 + p));
}

double CutTo3(double v) { return std::trunc(v * 1000) * 0.001; }

double FitGaussCentre(const float* x, const float* hist, int peakBins, int sumLast, double area, double sigma,
                      double binSize, float* curve, int curveBins, int nBins) {
    peakBins = std::clamp(peakBins, 0, nBins);
    sumLast = std::min(sumLast, nBins - 1);
    curveBins = std::clamp(curveBins, 0, nBins);
    float peak = 0, xPeak = 0;
    for (int i = 0; i < peakBins; ++i)
        if (hist[i] > peak) {
            peak = hist[i];
            xPeak = x[i];
        }
    double best = 0;
    float bestScore = 0;
    const double from = double(xPeak) - double(xPeak) / 2, to = double(xPeak) + double(xPeak) / 2;
    if (binSize > 0 && std::isfinite(from) && std::isfinite(to)) {
        // Candidates by index, so a step below float resolution cannot stall the search.
        for (long long c = 0;; ++c) {
            const double x0 = from + double(c) * binSize / 2;
            if (!(x0 < to)) break;
            float r = 0;
            for (int i = 0; i <= sumLast; ++i) {
                const float d = float(hist[i] - area * Gauss(double(x[i]) - x0, sigma));
                r += d * d;
            }
            if (r > 0) {
                const float score = 1000 / r;
                if (score > bestScore) {
                    bestScore = score;
                    best = x0;
                }
            }
        }
    }
    for (int i = 0; i < nBins; ++i) curve[i] = i < curveBins ? float(area * Gauss(double(x[i]) - best, sigma)) : 0.0f;
    return best;
}

}  // namespace glidex
