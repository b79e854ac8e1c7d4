// Sub-pixel Gaussian fit of one diffraction-limited spot in a small image, on plain pixels.
// Precision as stated in fitting/SpotModel.h; the refinement residual (Fitting) is in double.
#pragma once

#include "Types.h"
#include "fitting/SpotModel.h"

namespace pxfit {

// What the fit reads of the program's settings.
struct FitSettings {
    double fwhmNm = 250.0;       // spot FWHM, nm (main window's curFWHMnm)
    double nmPerPixel = 100.0;   // X_nm_pix of the current frame's header, nm per pixel
    int sensThr = 10;            // tracking window's Q threshold: candidates need amplitude >= sensThr * 0.5
    double fitStep = 0.1;        // smallest refinement step, pixels (0.001..0.5)
};

enum class FitStatus {
    Fitted,         // x, y hold the sub-pixel centre, quality > 0
    TooSmall,       // image below 13 x 13: nothing read, result 0
    WrongScale,     // nm per pixel below 1 or not finite: the window shows "Wrong X_nm_pix", result 0
    NoSpot,         // no window reached the amplitude threshold with a positive quality, result 0
    ZeroResidual,   // the model matched exactly (residual 0), result 0
    OutsideFrame,   // FitSpotInFrame only: the 13 x 13 window would leave the frame; nothing read
};

struct FitResult {
    FitStatus status = FitStatus::NoSpot;
    float quality = 0;       // amplitude / rms residual (the result of the fit); 0 unless Fitted
    float x = 0, y = 0;      // centre, pixels of the image (x column, y row, from 0); valid when Fitted
    int px = 0, py = 0;      // best whole-pixel window centre of the coarse search (Fitted, ZeroResidual)
    bool spAmpSet = false;   // the fit scaled at least one window
    float spAmp = 0;         // amplitude (Scaling11, counts per pixel) of the last window scaled
    bool fitted() const { return status == FitStatus::Fitted; }
};

// Squared residual (double) of the template shifted by (fX, fY) pixels against a normalised
// window: sum over the 73 mask cells of (100 * Gauss2D(i - 5 + fX, j - 5 + fY, sigma) - w)^2.
// The shifted model is centred at (5 - fX, 5 - fY).
double Fitting(const float w[kWinCells], float fX, float fY, float sigmaPx);

// Fitting as the refinement of a fit with limit fitStep computes it, bit for bit the same value:
// offsets on that fit's grid (whole multiples of its last step, at most 1/32 pixel, below 3 pixels)
// take each model value from a table kept per width, the others compute it.
double FittingOnGrid(const float w[kWinCells], float fX, float fY, float sigmaPx, double fitStep);

// The fit of an szX x szY image given row by row (pixel (x, y) at x + y * szX):
// coarse search over the window centres 5 <= x < szX - 6, 5 <= y < szY - 6 whose amplitude
// reaches sensThr * 0.5, best q = a / sqrt(89 * delta) (first of equals wins); then a grid
// search of offsets whose step halves from 0.5 pixel while the step before halving is at least
// fitStep, 6 x 6 offsets per pass centred on the best so far (the bounds follow a new best).
FitResult FitSpot(const WORD* data, int szX, int szY, const FitSettings& s);

// The fit with the main window's contract: result = quality; TooSmall and NoSpot set *x = *y = 0;
// WrongScale and ZeroResidual leave them; *spAmp is written whenever a window was scaled.
float GaussFit(int szX, int szY, const WORD* data, float* x, float* y, const FitSettings& s, float* spAmp);

// The tracking window's fit of the spot at frame pixel (cx, cy): the 13 x 13 window with
// (cx, cy) at its centre (row and column 6). When Fitted, x and y are the centre in frame pixels
// (cx + px - 6, cy + py - 6); otherwise the caller keeps the whole-pixel centre (cx, cy).
// OutsideFrame when the window would leave the sizeX x sizeY frame (rows or columns below 6 or
// beyond size - 7); nothing is read then.
FitResult FitSpotInFrame(const WORD* frame, int sizeX, int sizeY, int cx, int cy, const FitSettings& s);

}   // namespace pxfit
