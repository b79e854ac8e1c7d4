// Keeping each track's MSD per lag from its measure pass (tracks/KeptMsd.h) and reading it back.
// Kept values stand only while the track's points, length, stride rule and dimension are those they
// were computed from; anything else computes them again, so readers get the same numbers as from the
// points.
#pragma once

#include "tracks/Settings.h"
#include "tracks/Spot.h"

#include <cstdint>

namespace glidex {

// Fingerprint of the coordinates of points 0 .. w-1 (X and Y, and Z when z is not null).
std::uint64_t PointsFingerprint(const float* x, const float* y, const float* z, int w);

// Keeps msd_um2[0 .. W-1] as SpotMsdDlat_um2PerT just computed it for t under s.
void KeepMsd(SPOT& t, const float* msd_um2, const GlidexSettings& s);

// True when t's kept MSD was computed from its current points under s's stride rule and dimension.
bool KeptMsdCurrent(const SPOT& t, const GlidexSettings& s);

// The MSD per lag of t under s, µm², indexed by lag 1 .. MsdWindowPoints(len) - 1 (index 0 holds 0):
// the kept values when current, else computed now (into the scratch arrays of at least kTimeTable
// floats) and kept. Null for a track without an MSD (fewer than 4 points, or no X or Y).
const float* MsdPerLagOf(SPOT& t, const GlidexSettings& s, float* scratchMsd, float* scratchDl);

// The Dlat of t as SpotMsdDlat_um2PerT gives it for interval dT under s, formed from msd_um2, the
// result of MsdPerLagOf(t, s, …) just before, and kept while interval and mode stay; 0 for null.
double DlatOf(SPOT& t, const float* msd_um2, const GlidexSettings& s, float dT, float* scratchDl);

}   // namespace glidex
