/*
 * Shortens one track in place by copying later I, X and Y values down over earlier ones. Each cut
 * first checks its bounds and a floor of three remaining points, and returns false with the track
 * untouched when it refuses.
 */
#include "tracks/TrackCuts.h"

#include <algorithm>

namespace glidex {

bool CutToPoints(SPOT& t, int from, int to) {
    if (from < 0 || to > t.len || to - from < 3) return false;
    for (float* a : {t.I.get(), t.X.get(), t.Y.get()})
        if (a) std::copy(a + from, a + to, a);
    t.first += from;
    t.len = to - from;
    return true;
}

bool RemovePoint(SPOT& t, int index) {
    if (t.len < 4 || index < 0 || index >= t.len) return false;
    for (float* a : {t.I.get(), t.X.get(), t.Y.get()})
        if (a) std::copy(a + index + 1, a + t.len, a + index);
    --t.len;
    return true;
}

bool RemoveLastPoint(SPOT& t) {
    if (t.len < 4) return false;
    --t.len;
    return true;
}

}   // namespace glidex
