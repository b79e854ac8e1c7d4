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
    // The track's Dlat formed from these values, and the interval and mode it was formed with.
    bool dlatKept = false;
    float dlatInterval = 0;          // dT passed
    double dlatTimeUnit = 0;         // dTime · timeMult of the frame-time table
    bool dlatSlope = false;          // UseMSDslope
    int dlatFitTo = 0;               // fitMSDupTo
    double dlat = 0;
};

}  // namespace glidex
