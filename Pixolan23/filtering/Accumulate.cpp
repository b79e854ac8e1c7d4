/*
 * Keeps a running mean in a 32-bit sum that StartMean seeds and AddToMean extends, and counts
 * green-against-red value pairs into a capped 2-D histogram.
 */
#include "filtering/Accumulate.h"

#include <algorithm>

namespace pxfilt {

void StartMean(std::int32_t* sum, const WORD* frame, int pixels) {
    for (int i = 0; i < pixels; ++i) sum[i] = frame[i];
}

void AddToMean(std::int32_t* sum, WORD* frame, int pixels, int frames) {
    if (frames < 1) return;
    for (int i = 0; i < pixels; ++i) {
        sum[i] += frame[i];
        frame[i] = static_cast<WORD>(std::clamp(sum[i] / frames, 0, 65535));
    }
}

void GhostHistogram(const WORD* green, const WORD* red, int sizeX, int sizeY, WORD* hist) {
    const int n = sizeX * sizeY;
    std::fill_n(hist, std::max(n, 0), WORD(0));
    for (int k = 0; k < n; ++k) {
        const int g = green[k], r = red[k];
        // Values past the histogram's width or height have no cell; for example, with sizeX 512 a
        // green value of 600 is dropped.
        if (g >= sizeX || r >= sizeY) continue;
        WORD& cell = hist[g + r * sizeX];
        if (cell < kGhostCountLimit) ++cell;
    }
}

}   // namespace pxfilt
