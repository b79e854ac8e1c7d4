// Frame filters of the image pipeline as functions on plain frames.
// A frame is sizeX x sizeY 16-bit counts, row-major, pixel (row i, column j) at j + i * sizeX.
// Sizes are in pixels, values in counts. No function allocates memory; results above 65,535
// counts saturate at 65,535 and results below 0 become 0.
// Out-of-place filters (in, out) need in != out and write every pixel of out: the pixels the
// filter does not reach (its border) are copied from in.
#pragma once

#include <cstdint>

#include "Types.h"

namespace pxfilt {

constexpr int kMaxCount = 65535;   // largest 16-bit count

// ---- Mask modes: frame and mask have the same pixel count ----------------------------------------

// Mask 0 gives 0; other pixels keep their value.
void BooleanMask(WORD* data, const WORD* mask, int pixels);
// data - mask where data > mask, else 0. Also the plain clamped subtraction of one frame from another.
void SubtractMask(WORD* data, const WORD* mask, int pixels);
// trunc((float)data * factor), saturating.
void EqualizerMask(WORD* data, const float* factors, int pixels);
// Mask 0 gives 0; else a = trunc(data / mask) in float and the pixel becomes a * data when that
// product is below 20,000, else 0.
void RatioMask(WORD* data, const WORD* mask, int pixels);
// Flat-field factors of a mask: (largest mask pixel) / mask where mask > 0, else 1.0.
void EqualizerFactors(const WORD* mask, int pixels, float* factors);

// ---- Per-pixel frame arithmetic --------------------------------------------------------------------

// Cross-talk removal: d = trunc(other * fraction); data becomes data - d where d < data, else 0.
void SubtractCrossTalk(WORD* data, const WORD* other, int pixels, double fraction);
// Previous-frame subtraction: v = data; data = v - previous where v > previous, else 0; previous = v.
void SubtractPrevFrame(WORD* data, WORD* previous, int pixels);

// ---- Spatial filters -------------------------------------------------------------------------------

// Median of the (2r+1)^2 window, r = radiusPx (1: 3x3, 2: 5x5), in place in row order: each window
// reads the pixels already replaced above and to the left. Pixels within r of a border are kept.
void SpatMedian(WORD* data, int sizeX, int sizeY, int radiusPx);
// 5x5 mean (meanMask, corners excluded, sum 21): rows/columns 2 .. size-4 are filtered.
void SmoothFilter(const WORD* in, WORD* out, int sizeX, int sizeY);
// Centre s, outer 16-cell ring of the 5x5 square -s/16 each (zero-sum); trunc(sum) when positive,
// else 0. Same reach as SmoothFilter.
void SharpFilter(const WORD* in, WORD* out, int sizeX, int sizeY, double strength);
// 5x5 edge magnitude: trunc(trunc(sqrt(gV^2 + gH^2)) * 0.2). Same reach as SmoothFilter.
void SobelFilter(const WORD* in, WORD* out, int sizeX, int sizeY);
// Subtracts the minimum of the 2r x 2r window rows i-r .. i+r-1, columns j-r .. j+r-1
// (r = radiusPx >= 1); a border of r pixels is kept. radiusPx < 1 copies the frame.
void LocalBackgroundSubtraction(const WORD* in, WORD* out, int sizeX, int sizeY, int radiusPx);
// De-zeroing over the 3x3 block (centre included) of the unchanged input: a non-zero centre with
// fewer than 3 non-zero pixels becomes 0; a zero centre with more than 4 becomes their mean.
// The one-pixel border is kept.
void RemoveSpecks(const WORD* in, WORD* out, int sizeX, int sizeY);
// 7x7 contrast kernel (outer ring -1, meanMask inside): s / 21 when positive, else 0, over rows
// 3 .. sizeY-5 and columns 3 .. sizeX-5. Not part of the pipeline.
void MaskFilter(const WORD* in, WORD* out, int sizeX, int sizeY);

// ---- Temporal filters on one channel's ring of frames ----------------------------------------------
// Slot k of a ring holds pixels k*pixels .. (k+1)*pixels - 1 for frames of `pixels` pixels.

// Ring position shared by the temporal median and the running sum.
struct RingPosition {
    int curMfr = 0;         // next slot to fill
    bool Mloaded = false;   // every slot of the ring has been filled since the restart
};

// Median over `length` frames (3, 5 or 7; the current frame included). Stores the frame in slot
// curMfr; until the ring is full the frame passes unchanged.
void TempMedian(WORD* data, int pixels, WORD* ring, int length, RingPosition& pos);

// Running sum over `length` frames (1 .. kRunningSlots), saturating at 65,535. Stores the frame in
// slot curMfr; until the ring is full the frame passes unchanged and the result is -1, else the
// largest output pixel (counts).
constexpr int kRunningSlots = 10;
int RunningSumCalc(WORD* data, int pixels, WORD* ring, int length, RingPosition& pos);
// bitsPix after a running sum with largest pixel maxCount: one more bit, then more while
// 2^bits <= maxCount, at most 16.
std::uint8_t RaisedBitsPix(std::uint8_t bitsPix, int maxCount);

// Running average over `length` frames (1 .. kRunningSlots).
struct RunningAverageState {
    int runningIndex = 0;   // next slot to fill
    int filled = 0;         // slots filled since the restart (stops counting at kRunningSlots)
};
// Stores the frame in slot runningIndex. While frNum < length or fewer than `length` slots have
// been filled, the frame passes unchanged. Else average = (sum of the slots) / length (the sums
// kept in `sums`, 32-bit) and the frame becomes the average, or with subtractAverage
// frame - average where the frame is larger, else 0. sums and average hold `pixels` values.
void RunningAverageCalc(WORD* data, int pixels, WORD* ring, int length, int frNum, RunningAverageState& st,
                        std::int32_t* sums, WORD* average, bool subtractAverage);

// Standard deviation (divided by the count) of each pixel over the `count` slots of the SD ring,
// truncated to counts, written to out.
void SDimage(const WORD* ring, int pixels, int count, WORD* out);

// Non-linear accumulation: acc += (data + 11) / (acc + 10) in integers, capped at 1000 (a negative
// acc counts as 0); data = acc.
void NLAccumulation(WORD* data, int pixels, std::int32_t* acc);

// Median of 3, 5 and 7 values (exact: the middle value after sorting).
WORD Median3(WORD a, WORD b, WORD c);
WORD Median5(const WORD* v);
WORD Median7(const WORD* v);

}   // namespace pxfilt
