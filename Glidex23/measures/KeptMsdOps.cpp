#include "measures/KeptMsdOps.h"

#include "measures/Measures.h"

#include <cstring>

namespace glidex {

namespace {

inline std::uint64_t Bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Weight of point i in the fingerprint: odd, different for every index and coordinate.
inline std::uint64_t Weight(std::uint64_t i, std::uint64_t coordinate) {
    return (i * 6 + coordinate * 2 + 1) * 0x9E3779B97F4A7C15ull;
}

bool HasMsd(const SPOT& t) { return MsdWindowPoints(t.len) >= 2 && t.X && t.Y; }

const float* ZOf(const SPOT& t, const GlidexSettings& s) { return s.useZ && t.Z ? t.Z.get() : nullptr; }

}  // namespace

std::uint64_t PointsFingerprint(const float* x, const float* y, const float* z, int w) {
    // Independent terms (no chain through the loop) so it runs at memory speed.
    std::uint64_t h = std::uint64_t(w) * 0xBF58476D1CE4E5B9ull;
    for (int i = 0; i < w; ++i) h += Bits(x[i]) * Weight(i, 0) + Bits(y[i]) * Weight(i, 1);
    if (z)
        for (int i = 0; i < w; ++i) h += Bits(z[i]) * Weight(i, 2);
    h ^= h >> 31;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

void KeepMsd(SPOT& t, const float* msd, const GlidexSettings& s) {
    KeptMsd& k = t.keptMsd;
    k.x = t.X;
    k.y = t.Y;
    k.z = ZOf(t, s);
    k.len = t.len;
    k.independentPairs = s.IndependentPairs;
    if (!HasMsd(t)) {
        k.msd_um2.clear();
        k.fingerprint = 0;
        return;
    }
    const int w = MsdWindowPoints(t.len);
    k.msd_um2.assign(msd, msd + w);
    k.msd_um2[0] = 0;
    k.fingerprint = PointsFingerprint(t.X, t.Y, k.z, w);
}

bool KeptMsdCurrent(const SPOT& t, const GlidexSettings& s) {
    const KeptMsd& k = t.keptMsd;
    if (k.len != t.len || k.x != t.X.get() || k.y != t.Y.get() || k.z != ZOf(t, s) ||
        k.independentPairs != s.IndependentPairs)
        return false;
    if (!HasMsd(t)) return true;
    const int w = MsdWindowPoints(t.len);
    return int(k.msd_um2.size()) == w && k.fingerprint == PointsFingerprint(t.X, t.Y, k.z, w);
}

const float* MsdPerLagOf(SPOT& t, const GlidexSettings& s, float* scratchMsd, float* scratchDl) {
    if (!KeptMsdCurrent(t, s)) {
        SpotMsdDlat_um2PerT(t, scratchMsd, scratchDl, s.MsdInterval(), s);
        KeepMsd(t, scratchMsd, s);
    }
    return HasMsd(t) ? t.keptMsd.msd_um2.data() : nullptr;
}

}  // namespace glidex
