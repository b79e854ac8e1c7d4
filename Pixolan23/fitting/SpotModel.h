// The 11 x 11 spot model shared by spot detection and the Gaussian fit: pixel classes around a
// spot centre, the window normalisation and the Gaussian template.
//
// An 11 x 11 window is 121 floats; the pixel in column i, row j of the window (i, j = 0..10,
// centre (5, 5)) is stored at 11 * i + j and paired with kMask11[i][j]. Centred at frame pixel
// (x, y), cell (i, j) holds pixel (x - 5 + i, y - 5 + j).
//
// Precision, used alike by the detection scan, the fit and their references: the width sigma and
// the template are single precision, each template value rounded from a double exp (Gauss2D);
// sums over window cells are single precision, taken in ascending window index; a scaled value is
// (value - ring) * (100 / (core - ring)). Built without contraction of multiply-add.
#pragma once

#include <array>
#include <cstdint>

#include "Types.h"

namespace pxfit {

constexpr int kWin = 11;                    // window side, pixels
constexpr int kWinCells = kWin * kWin;      // 121
constexpr int kMaskCells = 73;              // cells of classes 1..4
constexpr float kResidualDivisor = 89.0f;   // the fixed divisor of the residuals (not 73)

// Classes: 1 the background ring (32 cells), 2 an intermediate ring (20), 3 the 16 cells around
// the centre cross, 4 the centre cross (5); 0 takes no part (48). Symmetric.
inline constexpr std::uint8_t kMask11[kWin][kWin] = {
    {0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0},   //
    {0, 0, 1, 1, 2, 2, 2, 1, 1, 0, 0},   //
    {0, 1, 1, 2, 0, 0, 0, 2, 1, 1, 0},   //
    {0, 1, 2, 0, 3, 3, 3, 0, 2, 1, 0},   //
    {1, 2, 0, 3, 3, 4, 3, 3, 0, 2, 1},   //
    {1, 2, 0, 3, 4, 4, 4, 3, 0, 2, 1},   //
    {1, 2, 0, 3, 3, 4, 3, 3, 0, 2, 1},   //
    {0, 1, 2, 0, 3, 3, 3, 0, 2, 1, 0},   //
    {0, 1, 1, 2, 0, 0, 0, 2, 1, 1, 0},   //
    {0, 0, 1, 1, 2, 2, 2, 1, 1, 0, 0},   //
    {0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0},   //
};
// Window indices (11 * i + j) of the 73 non-zero cells in ascending order.
inline constexpr std::array<std::uint8_t, kMaskCells> kMaskIndex = [] {
    std::array<std::uint8_t, kMaskCells> idx{};
    int n = 0;
    for (int k = 0; k < kWinCells; ++k)
        if (kMask11[k / kWin][k % kWin] != 0) idx[n++] = static_cast<std::uint8_t>(k);
    return idx;
}();

// exp(-(x^2 + y^2) / (2 sigma^2)) in double; 0 when sigma is 0. x, y, sigma in pixels.
double Gauss2D(double x, double y, double sigma);

// Gaussian width in pixels (single precision) of a spot of FWHM fwhmNm at nmPerPixel.
float SigmaPx(double fwhmNm, double nmPerPixel);

// Template T[11 i + j] = 100 * Gauss2D(i - 5, j - 5, sigma), peak 100. All 0 when sigma is 0 or not
// finite (a non-finite width must not reach any comparison).
void Template11(float sigmaPx, float T[kWinCells]);

// Normalises an 11 x 11 window in place and returns its amplitude in counts of the input:
// ring = class-1 sum / 32, core = class-4 sum / 5, inner = class-3-and-4 sum / 21. When
// core - ring < 3 the result is 0 and the window is unchanged; otherwise every value becomes
// (value - ring) * (100 / (core - ring)) and the result is inner - ring.
float Scaling11(float w[kWinCells]);

// Copies the window centred at frame pixel (x, y) (row length sizeX) into w; the caller keeps
// the window inside the frame.
void CopyWindow11(const WORD* frame, int sizeX, int x, int y, float w[kWinCells]);

}   // namespace pxfit
