/*
 * Bins float values into counted histograms, either from a buffer through Histogram or one value
 * at a time through HistogramAccumulator, and supplies the helpers that lay out bin positions,
 * find the bar top, outline the bars and take a standard deviation about a given mean.
 * Accumulators filled apart are combined with Merge or AddCounts before Finish writes the bins and
 * returns the mean.
 */
#include "stats/Histogram.h"

#include "tracks/Checked.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace glidex {

double Histogram(const float* values, int n, float* hist, float binSize, float origin, int nBins, bool percent) {
    // With no bins, hist is left unwritten and the result is 0.
    if (nBins <= 0) return 0;
    HistogramAccumulator acc(binSize, origin, nBins);
    for (int i = 0; i < n; ++i) acc.Add(values[i]);
    return acc.Finish(hist, percent);
}

void BinXValues(float* x, int n, double binSize, double origin) {
    for (int j = 0; j < n; ++j) x[j] = float(binSize * j + origin);
}

float HighestBin(const float* values, int last) {
    float h = 0;
    for (int j = 0; j <= last; ++j) h = std::max(h, values[j]);
    return h;
}

HistogramAccumulator::HistogramAccumulator(float binSize, float origin, int nBins)
    : binSize_(binSize), origin_(origin), nBins_(nBins < 0 ? 0 : nBins), counts_(std::size_t(nBins_), 0) {}

void HistogramAccumulator::Merge(const HistogramAccumulator& other) {
    n_ += other.n_;
    // Only the bins both accumulators share are added, but n_ takes all of the other's values, so
    // percentages divide by every value.
    const std::size_t k = std::min(counts_.size(), other.counts_.size());
    for (std::size_t i = 0; i < k; ++i) counts_[i] += other.counts_[i];
}

void HistogramAccumulator::AddCounts(const std::int64_t* counts, long long n) {
    n_ += n;
    // counts must hold at least as many entries as this accumulator has bins; extra entries are
    // not read.
    for (std::size_t i = 0; i < counts_.size(); ++i) counts_[i] += counts[i];
}

double HistogramAccumulator::Finish(float* hist, bool percent) const {
    for (int k = 0; k < nBins_; ++k) {
        const double c = double(counts_[std::size_t(k)]);
        // Example: 3 of 12 values in a bin gives 25 with percent, or 3 without. With n_ = 0 the
        // raw counts are written.
        hist[k] = float(percent && n_ > 0 ? c * 100.0 / double(n_) : c);
    }
    return Mean();
}

double SDAbout(const float* values, int n, double mean) {
    double dev = 0;
    for (int i = 0; i < n; ++i) dev += (mean - values[i]) * (mean - values[i]);
    return n > 0 ? std::sqrt(dev / n) : 0.0;
}

float SDAboutInSingle(const float* values, int n, double mean) {
    float dev = 0;
    for (int i = 0; i < n; ++i) dev += float((values[i] - mean) * (values[i] - mean));
    return n > 0 ? std::sqrt(dev / float(n)) : 0.0f;
}

void BarOutline(const float* hist, int m, double origin, double binSize, float* x, float* y) {
    // From the last bin down, so y may overwrite hist: point 2k and 2k + 1 lie at or above bin k.
    for (int k = m - 1; k >= 0; --k) {
        const float h = hist[k];
        // Example: origin 0 and binSize 0.5 put bin 2 between x 1.0 and x 1.5.
        x[2 * k] = float(origin + k * binSize);
        x[2 * k + 1] = float(origin + (k + 1) * binSize);
        y[2 * k] = h;
        y[2 * k + 1] = h;
    }
}

}   // namespace glidex
