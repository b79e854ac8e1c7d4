#include "stats/MsdCurve.h"

#include "measures/KeptMsdOps.h"
#include "measures/Measures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace glidex {

namespace {
constexpr int kCleared = 10000;
}

MsdCurve AverageMsdCurve(SPOT* tracks, int n, int numOfGood, const GlidexSettings& s, float dT, float* msd,
                         float* count, float* msdSD, float* dl, float* scratch) {
    for (float* a : {msd, count, msdSD, dl, scratch}) std::fill(a, a + kCleared, 0.0f);
    MsdCurve r;
    // Sums in double; the per-lag results are stored as floats.
    std::vector<double> sum(kTimeTable, 0.0), dev(kTimeTable, 0.0);
    std::vector<int> tracksAt(kTimeTable, 0);
    struct Kept {
        const float* msd;
        int lags;   // lags 1 .. lags - 1
    };
    std::vector<Kept> kept;
    kept.reserve(std::size_t(std::max(numOfGood, 0)));

    // First pass: each track's Dlat and its MSD at its own lags.
    double dlatSum = 0;
    for (int i = 0; i < n; ++i) {
        SPOT& t = tracks[i];
        if (!t.selected) continue;
        const float* m = MsdPerLagOf(t, s, scratch, dl);
        const int w = m ? MsdWindowPoints(t.len) : 0;
        if (m) {
            dlatSum += DlatFromMsd_um2PerT(m, w, s.useZ && t.Z, dl, dT, s);
            for (int L = 1; L < w; ++L) sum[std::size_t(L)] += m[L];
            // Every lag below w gains the track: count the ends, add up below.
            ++tracksAt[std::size_t(w - 1)];
        }
        kept.push_back({m, w});
    }
    // tracksAt[k] = tracks whose last lag is k -> tracks that reach lag k.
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

    // Second pass: squared deviations from the mean at the same lags.
    for (const Kept& t : kept) {
        const int last = std::min(t.lags, r.maxMSDlen);
        for (int L = 1; L < last; ++L) {
            const double d = double(t.msd[L]) - double(msd[L]);
            dev[std::size_t(L)] += d * d;
        }
    }
    for (int k = 1; k < r.maxMSDlen; ++k) msdSD[k] = float(std::sqrt(dev[std::size_t(k)] / tracksAt[std::size_t(k)]));
    return r;
}

}  // namespace glidex
