// Whole-frame spot models on plain frames: the single-particle quality map, the summary spot of
// tracked particles and its width, the 13 x 13 class mask and a simulated spot cloud. Frames are
// sizeX x sizeY 16-bit counts, row length sizeX; widths in pixels unless a name says nm.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Types.h"
#include "fitting/SpotModel.h"

namespace pxfit {

// "Find Single Particles": every pixel with a whole 11 x 11 window (5 <= x < sizeX - 6,
// 5 <= y < sizeY - 6) becomes 10 * a / sqrt(delta / 73), a = Scaling11 of its window and delta the
// squared difference of the scaled window to the template of width sigmaPx over the 73 mask cells;
// 0 when a < 0 or delta is 0. Values are cut towards zero and saturate at 65,535. The border keeps
// its values. work holds sizeX * sizeY floats.
void ParticleMap(WORD* frame, int sizeX, int sizeY, float sigmaPx, float* work);

// Summary spot: the 31 x 31 pixels around each centre (frame pixels; centres with x < 15, y < 15,
// x > sizeX - 16 or y > sizeY - 16 are skipped) summed, then written into the top-left 31 x 31 pixels
// scaled to a total of 100,000 (cut towards zero, saturating at 65,535); all 0 without a centre.
// Returns the number of centres taken.
constexpr int kSummarySide = 31;
int AveragedSpot(WORD* frame, int sizeX, int sizeY, const std::vector<std::pair<int, int>>& centres);

// FWHM in nm (200 .. 2990 by 10) of the centred Gaussian that best matches the whole frame,
// normalised between its edge background and its central 3 x 3 peak; 0 when the peak exceeds the
// background by less than 2 counts. work holds sizeX * sizeY floats (left normalised).
float CentredSpotFwhmNm(const WORD* frame, int sizeX, int sizeY, double nmPerPixel, float* work);

// 13 x 13 class mask of a spot of width sigmaPx (g = 100 Gauss2D): 1 where g >= 0.05, 2 where
// 2 < g <= 7, 3 where g >= 40, 4 where g >= 70, later classes winning; 0 elsewhere.
using Mask13 = std::uint8_t[13][13];
void SetMask13(float sigmaPx, Mask13& mask);
// Normalises a 13 x 13 window (index 13 i + j, with mask[i][j]) in place: ring = class-2 sum / 28,
// core = class-4 sum / 5, inner = class-3-and-4 sum; when core - ring < 2 returns 0 (window
// unchanged); else values become (value - ring) * 100 / (core - ring) and the result is inner / 21 - ring.
float Scaling13(float* data, const Mask13& mask);

// Normal deviate (polar method) from uniform integers in [0, range) given by randInt(range).
double GaussRand(const std::function<int(int)>& randInt);

// Clears the frame, then numF times adds 1 to pixel (trunc(20 g + 100), trunc(20 g' + 100)) with g, g'
// from GaussRand when it lies inside the frame and is below 1000.
void SpotGen(WORD* frame, int sizeX, int sizeY, int numF, const std::function<int(int)>& randInt);

}   // namespace pxfit
