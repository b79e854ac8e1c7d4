// Pixel and header work of the derived-record writers on plain frames: sums of frames, the median of
// five, binning, 3 x 3 expansion, the 2 x 2 mean of non-zero pixels, threshold, inverse intensity,
// the sub-pixel shift, green-red composites and the kymograph-profile frame.
// A frame is sizeX x sizeY 16-bit counts, row-major; sizes are in pixels, values in counts.
// Out-of-place functions need out != in. Nothing here allocates memory.
#pragma once

#include <cstdint>

#include "Types.h"
#include "reading/PxvFormat.h"

namespace pxwrite {

constexpr int kSumCap = 65535;   // counts: sums of frames saturate here
constexpr int kBinCap = 60000;   // counts: binned, expanded and 2 x 2 mean pixels are limited to this

struct Geometry {
    int sizeX = 0;   // pixels
    int sizeY = 0;   // pixels
    std::int64_t Pixels() const { return static_cast<std::int64_t>(sizeX) * sizeY; }
};

// Pixels of the largest frame among headers (geometry as stored: either header form); 0 for none.
std::int64_t LargestFramePixels(const PRM* prm, int frames);

// ---- Sums and medians over frames ----------------------------------------------------------------------

// sum[i] += frame[i] for `pixels` pixels.
void AddToSum(std::int32_t* sum, const WORD* frame, int pixels);
// out[i] = sum[i], 65,535 where the sum is 65,536 or more (0 for a negative sum).
void SumToFrame(const std::int32_t* sum, WORD* out, int pixels);
// Header of a written sum of n frames: that of the group's last frame, exposure times n, time from
// the record's first frame t0Ms (ms).
PRM SumHeader(const PRM& last, int n, int t0Ms);
// Per-pixel median of five slots (slot k at ring + k * slotStride), first `pixels` pixels of each.
void MedianOfFive(const WORD* ring, int slotStride, int pixels, WORD* out);

// ---- Geometry changes ------------------------------------------------------------------------------------

// Output geometry of SaveWithBin: n > 0 sums n x n blocks (sizes / n), n < 0 expands each pixel to a
// -n x -n block (sizes x -n).
Geometry BinnedGeometry(Geometry in, int n);
// Sum of each n x n block of the part of the frame that is whole blocks, out row length sizeX / n;
// kBinCap where the sum reaches it.
void BinSum(const WORD* in, Geometry g, int n, WORD* out);
// Output pixel (x, y) takes input (x / k, y / k); out is k sizeX x k sizeY; kBinCap at most.
void Expand(const WORD* in, Geometry g, int k, WORD* out);
// Integer mean of the pixels above 0 of each 2 x 2 block (0 when none is); odd sizes lose the last
// column or row; kBinCap at most.
void MeanNonZero2x2(const WORD* in, Geometry g, WORD* out);
// Header of a binned frame (n = 2, 3, 5; 2 for the 2 x 2 mean): bin times n (8-bit, so modulo 256),
// size `out`, left and top divided by n, pixel sizes times n.
PRM BinnedHeader(const PRM& h, int n, Geometry out);
// Header of a frame expanded k x k: size `out`, pixel sizes divided by k.
PRM ExpandedHeader(const PRM& h, int k, Geometry out);

// ---- Per-pixel changes -----------------------------------------------------------------------------------

// v - thresh where v > thresh, else 0.
void SubtractThreshold(WORD* data, int pixels, int thresh);
// palSize - v kept as an unsigned 16-bit value (wrapping modulo 65,536).
void InvertIntensity(WORD* data, int pixels, int palSize);

// ---- Sub-pixel shift (a positive shift moves the picture right or down) ----------------------------

// Bilinear: output (x, y) samples src at (x - shiftXPx, y - shiftYPx) in single precision, 0 outside
// the frame, truncated; a neighbour of zero weight is not read.
void ShiftBilinear(const float* src, Geometry g, double shiftXPx, double shiftYPx, WORD* out);
// Ten-times-finer resampling: output (x, y) is the sum over the 10 x 10 box of a copy of src with each
// pixel repeated in a 10 x 10 block, columns c - 5 .. c + 4, rows r - 5 .. r + 4 with
// c = trunc(10 x - 10 shiftXPx + 5), r = trunc(10 y - 10 shiftYPx + 5), outside samples 0, divided by
// 100 and truncated. Taken from the original pixels (src holds whole counts), no fine copy is built.
void ShiftFine(const float* src, Geometry g, double shiftXPx, double shiftYPx, WORD* out);
// ---- Scaling about the frame centre (a factor above 1 shrinks the picture, below 1 enlarges it) ----

// Bilinear: output (x, y) samples src at (mx + (x - mx) factorX, my + (y - my) factorY) in single
// precision, (mx, my) = (sizeX / 2, sizeY / 2) pixels; 0 outside the frame, truncated; a neighbour of
// zero weight is not read. Factors 1 leave the frame unchanged.
void ShrinkBilinear(const float* src, Geometry g, double factorX, double factorY, WORD* out);
// Ten-times-finer resampling as ShiftFine, the box centre (fine samples) being
// c = trunc(m + 5 + (10 x - m) factorX) with m = 5 sizeX - 10, and likewise for rows.
void ShrinkFine(const float* src, Geometry g, double factorX, double factorY, WORD* out);
// Drift (µm) of a frame as a shift in pixels (pixel size in nm): -drift / (nm x 0.001).
double DriftShiftPx(float driftUm, float nmPerPixel);

// ---- Green-red composites ----------------------------------------------------------------------------------

// Largest composite (pixels, exclusive) that the frame buffers take.
constexpr std::int64_t kCompositeLimit = 5'000'000;
// Side by side needs equal row counts, top-down equal row lengths; both a composite below the limit.
bool SideBySideFits(Geometry green, Geometry red);
bool TopDownFits(Geometry green, Geometry red);
// Green rows left (columns 0 .. green.sizeX - 1), red rows right; out row length green + red sizeX.
void SideBySide(const WORD* green, Geometry g, const WORD* red, Geometry r, WORD* out);
// Green rows above, red rows below; row length green.sizeX.
void TopDown(const WORD* green, Geometry g, const WORD* red, Geometry r, WORD* out);

// ---- Kymograph -------------------------------------------------------------------------------------------------

// Frames whose profile strips (profLen x profWidth pixels each) the kymograph stack of kCompositeLimit
// pixels takes: all `frames` when they fit below it, else limit / (profLen x profWidth).
int KymographFramesThatFit(int profLen, int profWidth, int frames);

// One frame of the kymograph-profile writer: profLen pixels of src row `row` from column x0 (pixels
// outside the frame taken as 0) at columns 2 .. profLen + 1 of row 2 of a black image of row length
// 3 profLen + 12 and 5 rows, enlarged 3 x 3; out is (3 profLen + 12) x 15.
Geometry KymoProfileGeometry(int profLen);
void KymoProfileFrame(const WORD* src, Geometry g, int x0, int row, int profLen, WORD* out);

}   // namespace pxwrite
