/*
 * Caches each track's MSD curve and Dlat in t.keptMsd so they are recomputed only when their
 * inputs change. A kept curve is tied to the X, Y and Z array pointers, the track length, the pair
 * mode and a fingerprint of the point values. MsdPerLagOf returns the kept curve, refilling it
 * through SpotMsdDlat_um2PerT and KeepMsd when stale. DlatOf takes that curve and keeps its own
 * Dlat keyed on interval, time unit, slope flag and fit limit. KeepMsd clears dlatKept, so a new
 * curve always forces a new Dlat.
 */
#include "measures/KeptMsdOps.h"

#include "measures/Measures.h"

#include <cstring>

namespace glidex {

namespace {

// Copying the bits avoids aliasing through a cast; 0.0 and -0.0 give different patterns and so
// different fingerprints.
inline std::uint32_t Bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Fletcher-style sums of the bit patterns in four interleaved lanes: sum and sum of running sums per
// lane, so a changed value, and values moved to other indices, change the result. Adds only, and the
// lanes are independent, so it runs at about memory speed.
struct Lanes {
    std::uint64_t a[4] = {}, b[4] = {};
    void Add(const float* v, int w) {
        int i = 0;
        for (; i + 4 <= w; i += 4)
            for (int l = 0; l < 4; ++l) {
                a[l] += Bits(v[i + l]);
                b[l] += a[l];
            }
        // The leftover w%4 values continue into lanes 0 upward: for w=7, indices 4, 5 and 6 go to
        // lanes 0, 1 and 2.
        for (int l = 0; i < w; ++i, ++l) {
            a[l] += Bits(v[i]);
            b[l] += a[l];
        }
    }
};

inline std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 31;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

bool HasMsd(const SPOT& t) { return MsdWindowPoints(t.len) >= 2 && t.X && t.Y; }

const float* ZOf(const SPOT& t, const GlidexSettings& s) { return s.useZ && t.Z ? t.Z.get() : nullptr; }

}   // namespace

std::uint64_t PointsFingerprint(const float* x, const float* y, const float* z, int w) {
    // Seeding with w+1 puts the length into the hash; a null array is skipped, so a missing Z
    // changes the result too.
    std::uint64_t h = Mix(std::uint64_t(w) + 1);
    for (const float* v : {x, y, z}) {
        if (!v) continue;
        Lanes s;
        s.Add(v, w);
        std::uint64_t acc = 0;
        // Each lane gets its own odd multiplier (odd constant plus 2l), so the same sums landing
        // in a different lane give a different acc.
        for (int l = 0; l < 4; ++l)
            acc += s.a[l] * (0x9E3779B97F4A7C15ull + 2 * std::uint64_t(l)) +
                   s.b[l] * (0xD6E8FEB86659FD93ull + 2 * std::uint64_t(l));
        h = Mix(h ^ acc);
    }
    return h;
}

void KeepMsd(SPOT& t, const float* msd, const GlidexSettings& s) {
    KeptMsd& k = t.keptMsd;
    k.x = t.X;
    k.y = t.Y;
    k.z = ZOf(t, s);
    k.len = t.len;
    k.independentPairs = s.IndependentPairs;
    // A new curve invalidates any kept Dlat.
    k.dlatKept = false;
    if (!HasMsd(t)) {
        k.msd_um2.clear();
        // Tracks without an MSD keep an empty curve and a zero fingerprint, which KeptMsdCurrent
        // never compares for them.
        k.fingerprint = 0;
        return;
    }
    const int w = MsdWindowPoints(t.len);
    k.msd_um2.assign(msd, msd + w);
    // Lag zero is stored as exactly 0, whatever the caller's buffer holds there.
    k.msd_um2[0] = 0;
    k.fingerprint = PointsFingerprint(t.X, t.Y, k.z, w);
}

bool KeptMsdCurrent(const SPOT& t, const GlidexSettings& s) {
    const KeptMsd& k = t.keptMsd;
    // The pointer and setting checks run first; the fingerprint pass then catches values edited in
    // place in the same arrays.
    if (k.len != t.len || k.x != t.X.get() || k.y != t.Y.get() || k.z != ZOf(t, s) ||
        k.independentPairs != s.IndependentPairs)
        return false;
    if (!HasMsd(t)) return true;
    const int w = MsdWindowPoints(t.len);
    return int(k.msd_um2.size()) == w && k.fingerprint == PointsFingerprint(t.X, t.Y, k.z, w);
}

const float* MsdPerLagOf(SPOT& t, const GlidexSettings& s, float* scratchMsd, float* scratchDl) {
    if (!KeptMsdCurrent(t, s)) {
        // scratchMsd must hold at least MsdWindowPoints(t.len) floats, since KeepMsd copies that
        // many.
        SpotMsdDlat_um2PerT(t, scratchMsd, scratchDl, s.MsdInterval(), s);
        KeepMsd(t, scratchMsd, s);
    }
    // The pointer refers into t.keptMsd and stays valid only until the next KeepMsd on this track.
    return HasMsd(t) ? t.keptMsd.msd_um2.data() : nullptr;
}

double DlatOf(SPOT& t, const float* m, const GlidexSettings& s, float dT, float* scratchDl) {
    if (!m) return 0;
    KeptMsd& k = t.keptMsd;
    // Storing dTime times timeMult as a key makes a switch between seconds and minutes force a new
    // Dlat.
    const double timeUnit = s.dTime * s.timeMult;
    if (!(k.dlatKept && k.dlatInterval == dT && k.dlatTimeUnit == timeUnit && k.dlatSlope == s.UseMSDslope &&
          k.dlatFitTo == s.fitMSDupTo)) {
        // The curve length comes from the kept vector, and whether Z was used comes from k.z.
        k.dlat = DlatFromMsd_um2PerT(m, int(k.msd_um2.size()), k.z != nullptr, scratchDl, dT, s);
        k.dlatKept = true;
        k.dlatInterval = dT;
        k.dlatTimeUnit = timeUnit;
        k.dlatSlope = s.UseMSDslope;
        k.dlatFitTo = s.fitMSDupTo;
    }
    return k.dlat;
}

}   // namespace glidex
