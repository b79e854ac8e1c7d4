#include "stats/MsdCurve.h"

#include "measures/KeptMsdOps.h"
#include "measures/Measures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace glidex {

namespace {

constexpr int kCleared = 10000;
constexpr int kAhead = 4;   // tracks fetched ahead: their points lie scattered over the heap

// Starts loading the first points and the kept MSD of a track the loop reaches soon.
void Prefetch(const SPOT& t) {
    const int w = MsdWindowPoints(t.len);
    const struct {
        const float* a;
        int n;
    } arrays[] = {{t.X.get(), w}, {t.Y.get(), w}, {t.keptMsd.msd_um2.data(), int(t.keptMsd.msd_um2.size())}};
    for (const auto& [a, n] : arrays) {
        if (!a) continue;
        for (int i = 0; i < n; i += 16) __builtin_prefetch(a + i);
    }
}

}   // namespace

MsdCurve AverageMsdCurve(SPOT* tracks, int n, int numOfGood, const GlidexSettings& s, float dT, float* msd,
                         float* count, float* msdSD, float* dl, float* scratch) {
    for (float* a : {msd, count, msdSD, dl, scratch}) std::fill(a, a + kCleared, 0.0f);
    MsdCurve r;
    // Sums in double; the per-lag results are stored as floats.
    std::vector<double> sum(kTimeTable, 0.0), dev(kTimeTable, 0.0);
    std::vector<int> tracksAt(kTimeTable, 0);

    // First pass: each track's Dlat and its MSD at its own lags.
    double dlatSum = 0;
    for (int i = 0; i < n; ++i) {
        SPOT& t = tracks[i];
        if (!t.selected) continue;
        if (i + kAhead < n) Prefetch(tracks[i + kAhead]);
        const float* m = MsdPerLagOf(t, s, scratch, dl);
        dlatSum += DlatOf(t, m, s, dT, dl);
        if (!m) continue;
        const int w = MsdWindowPoints(t.len);
        for (int L = 1; L < w; ++L) sum[std::size_t(L)] += m[L];
        ++tracksAt[std::size_t(w - 1)];   // counted at its last lag, summed down below
    }
    // tracksAt[k]: tracks whose last lag is k -> tracks that reach lag k.
    for (int k = kTimeTable - 2; k >= 1; --k) tracksAt[std::size_t(k)] += tracksAt[std::size_t(k + 1)];
    r.averDlat = numOfGood != 0 ? dlatSum / numOfGood : dlatSum;

    for (int k = 1; k < kTimeTable; ++k) {
        count[k] = float(tracksAt[std::size_t(k)]);
        msd[k] = float(sum[std::size_t(k)]);
    }
    for (int k = kMsdLagLimit - 1; k >= 1; --k)
        if (tracksAt[std::size_t(k)] > 1) {
            r.maxMSDlen = k;
            break;
        }
    for (int k = 1; k < r.maxMSDlen; ++k) msd[k] = float(sum[std::size_t(k)] / tracksAt[std::size_t(k)]);

    // Second pass: squared deviations from the mean at the same lags (the kept values, current now).
    for (int i = 0; i < n; ++i) {
        const SPOT& t = tracks[i];
        if (!t.selected || t.keptMsd.msd_um2.empty()) continue;
        const float* m = t.keptMsd.msd_um2.data();
        const int last = std::min(int(t.keptMsd.msd_um2.size()), r.maxMSDlen);
        for (int L = 1; L < last; ++L) {
            const double d = double(m[L]) - double(msd[L]);
            dev[std::size_t(L)] += d * d;
        }
    }
    for (int k = 1; k < r.maxMSDlen; ++k) msdSD[k] = float(std::sqrt(dev[std::size_t(k)] / tracksAt[std::size_t(k)]));
    return r;
}

}   // namespace glidex
