// Histograms and axis ranges shared by every distribution of the track-statistics program.
#pragma once

#include "tracks/Checked.h"

#include <cstdint>
#include <vector>

namespace glidex {

// Histogram of values[0 .. n-1] into hist[0 .. nBins-1] (bins of binSize from origin, in the values'
// unit). A value's bin is (v - origin) / binSize in single precision truncated towards zero, so values
// up to one bin below the origin land in bin 0; values outside the bins and NaN are skipped. Counts are
// whole numbers until the end (exact beyond 2^24 values); with percent each bin is count · 100 / n.
// Result: the sum of the binned values divided by n (all values, skipped ones included); 0 for n <= 0,
// with every bin 0.
double Histogram(const float* values, int n, float* hist, float binSize, float origin, int nBins, bool percent);

// The bars of hist[0 .. m-1] (bin k from origin + k · binSize) as their outline, a staircase of 2m
// points: point 2k = (left edge of bin k, hist[k]), point 2k + 1 = (right edge, hist[k]). Reads hist and
// writes x and y (2m entries each); y may be hist itself.
void BarOutline(const float* hist, int m, double origin, double binSize, float* x, float* y);

// The rows a distribution is drawn from, in the unit of their bins (counts per pixel, µm/s, rad, s):
// x[j] = origin + j · binSize for j = 0 .. n-1 (in double, then single precision).
void BinXValues(float* x, int n, double binSize, double origin = 0);
// The highest j below end with values[j] above `above`; `none` when there is none.
template <class T>
int LastBinAbove(const T* values, int end, T above, int none) {
    for (int j = end - 1; j >= 0; --j)
        if (values[j] > above) return j;
    return none;
}
// The largest of 0 and values[0 .. last] (the top of the bars drawn).
float HighestBin(const float* values, int last);

// Population standard deviation of values[0 .. n-1] about `mean` (a histogram's mean, which need not be
// theirs): sqrt(Σ(mean - v)² / n), summed in double; 0 for n <= 0. In the values' unit.
double SDAbout(const float* values, int n, double mean);
// The same with each squared deviation (formed in double) rounded to single precision and summed so,
// and the root taken in single precision.
float SDAboutInSingle(const float* values, int n, double mean);

}   // namespace glidex

namespace glidex {

// The histogram of Histogram() built one value at a time, so values need not be held in a buffer.
class HistogramAccumulator {
public:
    HistogramAccumulator(float binSize, float origin, int nBins);
    // Counts v in n; bins it when it falls inside the bins (the rule of Histogram()).
    void Add(float v) {
        if (Count(v)) sum_ += v;
    }
    // Add in two halves, for values shared out over threads: Count counts v in n and in its bin and
    // says whether it was binned, Merge takes another accumulator's counts and n, and AddToSum adds
    // the binned values to the sum in their order (so the sum is Add's bit for bit).
    bool Count(float v) { return CountBin(Bin(v)); }
    // The bin of v, -1 when it falls outside the bins; CountBin(Bin(v)) is Count(v).
    int Bin(float v) const {
        const float q = (v - origin_) / binSize_;
        const auto k = BinIndex(q, nBins_);
        return k ? *k : -1;
    }
    bool CountBin(int k) {
        ++n_;
        if (k < 0) return false;
        ++counts_[std::size_t(k)];
        return true;
    }
    int Bins() const { return nBins_; }
    float BinSize() const { return binSize_; }
    float Origin() const { return origin_; }
    void Merge(const HistogramAccumulator& other);
    // Takes counts[0 .. nBins-1] made elsewhere by these bins' rule, of n values.
    void AddCounts(const std::int64_t* counts, long long n);
    void AddToSum(float binned) { sum_ += binned; }
    long long Count() const { return n_; }
    // Writes hist[0 .. nBins-1] (counts, or percent of n) and returns Mean().
    double Finish(float* hist, bool percent) const;
    // The sum of the binned values / n (0 without values).
    double Mean() const { return n_ > 0 ? sum_ / double(n_) : 0.0; }

private:
    float binSize_, origin_;
    int nBins_;
    std::vector<std::int64_t> counts_;
    double sum_ = 0;
    long long n_ = 0;
};

}   // namespace glidex
