// Frame accumulation of the Edit menu: a running mean built one frame at a time, and the
// green-against-red intensity histogram ("ghost correlation"). Frames are 16-bit counts.
#pragma once

#include <cstdint>

#include "Types.h"

namespace pxfilt {

// Starts a running mean: sum = frame (pixels values).
void StartMean(std::int32_t* sum, const WORD* frame, int pixels);
// Adds frame to sum and writes the mean of the `frames` frames summed so far back into frame
// (integer division).
void AddToMean(std::int32_t* sum, WORD* frame, int pixels, int frames);

constexpr WORD kGhostCountLimit = 5000;   // counts of one histogram cell stop here
// 2-D histogram of green (x) against red (y) counts over the sizeX x sizeY pixels of both frames,
// into hist (sizeX x sizeY cells, cell (g, r) at g + r * sizeX); pixels with g >= sizeX or
// r >= sizeY are not counted, and a cell stops at kGhostCountLimit.
void GhostHistogram(const WORD* green, const WORD* red, int sizeX, int sizeY, WORD* hist);

}   // namespace pxfilt
