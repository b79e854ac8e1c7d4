// The MSD per lag of a track as its last measure pass computed it, with what it was computed from, so
// the averaged MSD curve can be formed without computing every MSD from the points again.
#pragma once

#include <cstdint>
#include <vector>

namespace glidex {

struct KeptMsd {
    std::vector<float> msd_um2;      // [0] = 0, [L] = MSD at lag L for L = 1 .. W - 1
    const float* x = nullptr;        // the point arrays the values were computed from
    const float* y = nullptr;
    const float* z = nullptr;        // null: two-dimensional
    int len = -1;                    // track length at that time
    bool independentPairs = false;   // stride rule at that time
    std::uint64_t fingerprint = 0;   // of the coordinates of points 0 .. W - 1
};

}  // namespace glidex
