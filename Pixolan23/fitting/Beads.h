// Bead and ring models on plain images: the edge finder of a bead in a region (profiles through the
// centre, steepest falling and rising edges crossing the mean level), the bead class mask, the ring
// model search and the background scaling it uses. Positions in pixels of the searched image.
#pragma once

#include <cstdint>
#include <vector>

#include "Types.h"

namespace pxfit {

// Doubles the resolution of data[0 .. len-1] in place (data holds 2 * len values): sample 2k = input k,
// sample 2k + 1 = (input k + input k+1) / 2; the last sample (no right neighbour) repeats input len-1.
void ZoomProfile(float* data, int len);

// Least-squares line y = offset + slope x over len points; sums in double of single-precision products.
// False (offset and slope left alone) when all x are equal.
bool LinReg(const float* x, const float* y, int len, float* offset, float* slope);

// Edges of a profile data[0 .. len-1] against `level`: over x = 0 .. len - fitLen - 1, the drop
// d(x) = data[x] - data[x + fitLen - 1]; cross0 = first x of the largest positive drop, cross1 = first x
// of the most negative drop. A line through the fitLen points from each gives where it crosses level:
// *pos0 (falling edge) and *pos1 (rising edge), in samples. Both 0 when either edge is missing (also
// when it sits at sample 0) or its line is flat.
void FindMaxSlopes(const float* data, int len, int fitLen, float level, float* pos0, float* pos1);

// Edges and centre of a bead, pixels from the image's top-left corner.
struct BeadEdges {
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;   // left, right, top, bottom
    float cx = 0, cy = 0;
};

// Bead finder of an szX x szY image (row length szX): a horizontal profile through the middle rows
// (bands of profWidth / 2 on each side, clipped to the image, averaged over the rows taken), doubled
// in resolution, edges crossing the image mean with windows of fitLen samples; then a vertical
// profile through the found centre column; the horizontal one again through the found centre row
// when that differs from the middle.
BeadEdges FindBeadXY(const WORD* data, int szX, int szY, int profWidth, int fitLen = 7);

// Bead class mask of an szX x szY image, radius rad pixels around (szX / 2, szY / 2): 0; 1 when the
// distance is below 3 rad; 2 when it lies in (1, rad). Sized szX * szY.
std::vector<std::uint8_t> MakeBeadMask(int szX, int szY, int rad);

// Every value becomes max(value - mean, 0) * 100 / (max - mean), max starting at 0. A buffer whose
// maximum does not exceed its mean (uniform) becomes all 0.
void ScaleToBackground(int size, float* buf);

// Ring model of szX x szY values around (centX, centY): v = squared distance / diam; 0 outside
// 270 <= v <= 650, else (sin(v degrees) + 1) * 100.
void CreateRingMask(int szX, int szY, float centX, float centY, float diam, float* data);

// Ring search in an image of 70 .. 100 pixels each way: coarse over the ring size z (1.5 .. 2.45 by
// 0.05) and the whole-pixel offsets of a 70 x 70 model, then fine (z +- 0.05 by 0.01, centre +- 1 by
// 0.1 pixel). *x, *y = ring offset in pixels (offset - fine centre shift); returns z. Images outside
// that size: *x = *y = 0, result 0.
float FindRingXYZ(int szX, int szY, const WORD* data, float* x, float* y);

}   // namespace pxfit
