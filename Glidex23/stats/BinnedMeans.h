// Means per bin on plain data: values sorted into bins 0 .. nBins-1 (frames, intensity or speed bins),
// per bin the number of values, their mean and the standard error of that mean. The values keep their
// own unit; the bins are whatever the caller sorts by.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace glidex {

// Per bin, in the precision T the values are summed in (float or double): the count, the mean (0 for
// an empty bin) and the standard error of the mean sqrt(Σ(mean - v)² / count) / sqrt(count) (0 for an
// empty bin, and for every bin when it was not asked for).
template <class T>
struct BinnedMeans {
    std::vector<T> count, mean, sem;
};

// each(add) calls add(bin, v) for every value; values of bins outside 0 .. nBins-1 are left out. Sums
// in T in the order given, the mean as sum / count; withSem, each is called a second time and must give
// the same values in the same order, whose squared deviations from their bin's mean are summed in T.
// Without withSem each is called once.
template <class T, class Each>
BinnedMeans<T> MeansPerBin(int nBins, bool withSem, Each&& each) {
    const std::size_t bins = std::size_t(std::max(nBins, 0));
    BinnedMeans<T> r{std::vector<T>(bins, T(0)), std::vector<T>(bins, T(0)), std::vector<T>(bins, T(0))};
    each([&](int k, T v) {
        if (k < 0 || k >= nBins) return;
        r.mean[std::size_t(k)] += v;
        r.count[std::size_t(k)] += 1;
    });
    for (std::size_t k = 0; k < bins; ++k)
        if (r.count[k] > 0) r.mean[k] /= r.count[k];
    if (!withSem) return r;
    each([&](int k, T v) {
        if (k < 0 || k >= nBins) return;
        const T d = r.mean[std::size_t(k)] - v;
        r.sem[std::size_t(k)] += d * d;
    });
    for (std::size_t k = 0; k < bins; ++k)
        if (r.count[k] > 0) r.sem[k] = std::sqrt(r.sem[k] / r.count[k]) / std::sqrt(r.count[k]);
    return r;
}

}   // namespace glidex
