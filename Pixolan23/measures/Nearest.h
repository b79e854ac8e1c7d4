// Nearest neighbours among fitted spot positions: the point nearest to a position, and each spot's
// distance to its nearest other spot. Positions µm, squares in single precision (dx² + dy²).
// Templates over the record: any record with float absX, absY (µm) works; the tracking window
// passes its SPOT tables as they are.
#pragma once

#include <cmath>

namespace pxmeas {

// The nearest point: its index (-1 when none is nearer than 10,000 µm) and squared distance, µm²
// (1e8 when none).
struct Nearest {
    int index = -1;
    float d2_um2 = 1.0e8f;
};

// The nearest of pts[0 .. n-1] to (x, y) µm, leaving out index `skip`; of equal distances the
// first counts.
template <class P>
Nearest NearestUm(float x_um, float y_um, const P* pts, int n, int skip = -1) {
    Nearest r;
    for (int k = 0; k < n; ++k) {
        if (k == skip) continue;
        const float dx = x_um - pts[k].absX, dy = y_um - pts[k].absY;
        const float d2 = dx * dx + dy * dy;
        if (d2 < r.d2_um2) {
            r.d2_um2 = d2;
            r.index = k;
        }
    }
    return r;
}

// dist of each of s[0 .. n-1]: µm to the nearest other one; 10,000 µm for a spot alone.
template <class S>
void NearestDistancesUm(S* s, int n) {
    for (int i = 0; i < n; ++i) s[i].dist = std::sqrt(NearestUm(s[i].absX, s[i].absY, s, n, i).d2_um2);
}

}   // namespace pxmeas
