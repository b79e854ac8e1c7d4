// Cuts of one track in place: only the I, X and Y arrays move; the other per-point arrays stay.
#pragma once

#include "tracks/Spot.h"

namespace glidex {

// Keeps the points from..to-1 (moved to the start); first grows by from. Refused (false, nothing
// changed) unless 0 <= from, to <= len and to - from >= 3.
bool CutToPoints(SPOT& t, int from, int to);

// Removes point index (later points move down one place); first stays. Refused for len < 4 or an
// index outside the track.
bool RemovePoint(SPOT& t, int index);

// Drops the last point. Refused for len < 4.
bool RemoveLastPoint(SPOT& t);

}   // namespace glidex
