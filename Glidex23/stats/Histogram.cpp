#include "stats/Histogram.h"

#include "tracks/Checked.h"

#include <cstdint>
#include <vector>

namespace glidex {

double Histogram(const float* values, int n, float* hist, float binSize, float origin, int nBins, bool percent) {
    if (nBins <= 0) return 0;
    std::vector<std::int64_t> counts(std::size_t(nBins), 0);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const float v = values[i];
        const float q = (v - origin) / binSize;
        const auto k = BinIndex(q, nBins);
        if (!k) continue;
        ++counts[std::size_t(*k)];
        sum += v;
    }
    for (int k = 0; k < nBins; ++k) {
        const double c = double(counts[std::size_t(k)]);
        hist[k] = float(percent && n > 0 ? c * 100.0 / n : c);
    }
    return n > 0 ? sum / n : 0.0;
}

void BarOutline(const float* hist, int m, double origin, double binSize, float* x, float* y) {
    // From the last bin down, so y may overwrite hist: point 2k and 2k + 1 lie at or above bin k.
    for (int k = m - 1; k >= 0; --k) {
        const float h = hist[k];
        x[2 * k] = float(origin + k * binSize);
        x[2 * k + 1] = float(origin + (k + 1) * binSize);
        y[2 * k] = h;
        y[2 * k + 1] = h;
    }
}

}  // namespace glidex
