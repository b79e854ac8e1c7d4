/*
 * Implements the 11 x 11 spot model. Gauss2D gives the double Gaussian, and Template11 rounds it
 * to a single-precision template that peaks at 100 for the width SigmaPx computes. CopyWindow11
 * and Scaling11 put a frame window on the same 0..100 scale, so a scaled window can be compared
 * cell by cell with the template.
 */
#include "fitting/SpotModel.h"

#include <cmath>
#include <cstddef>

namespace pxfit {

double Gauss2D(double x, double y, double sigma) {
    if (sigma == 0) return 0;
    return std::exp(-(x * x + y * y) / (2.0 * sigma * sigma));
}

// 2.355 converts FWHM to sigma; 250 nm at 100 nm per pixel gives about 1.06 pixels.
float SigmaPx(double fwhmNm, double nmPerPixel) { return static_cast<float>(fwhmNm / (2.355 * nmPerPixel)); }

void Template11(float sigmaPx, float T[kWinCells]) {
    const bool usable = std::isfinite(sigmaPx);
    for (int i = 0; i < kWin; ++i)
        for (int j = 0; j < kWin; ++j)
            T[kWin * i + j] = usable ? static_cast<float>(100.0 * Gauss2D(i - 5, j - 5, sigmaPx)) : 0.0f;
}

float Scaling11(float w[kWinCells]) {
    float s1 = 0, s4 = 0, s34 = 0;
    for (int k = 0; k < kWinCells; ++k) {
        const int c = kMask11[k / kWin][k % kWin];
        if (c == 1) s1 += w[k];
        if (c == 4) s4 += w[k];
        if (c >= 3) s34 += w[k];
    }
    const float ring = s1 / 32.0f;
    const float core = s4 / 5.0f;
    const float inner = s34 / 21.0f;
    // Windows whose core rises less than 3 counts above the ring are rejected before any cell is
    // changed.
    if (core - ring < 3.0f) return 0;
    const float scale = 100.0f / (core - ring);
    for (int k = 0; k < kWinCells; ++k) w[k] = (w[k] - ring) * scale;
    return inner - ring;
}

void CopyWindow11(const WORD* frame, int sizeX, int x, int y, float w[kWinCells]) {
    for (int i = 0; i < kWin; ++i)
        for (int j = 0; j < kWin; ++j)
            w[kWin * i + j] = frame[static_cast<std::size_t>(y - 5 + j) * sizeX + (x - 5 + i)];
}

}   // namespace pxfit
