#include "fitting/GaussFit.h"

#include <cmath>
#include <cstddef>

namespace pxfit {

double Fitting(const float w[kWinCells], float fX, float fY, float sigmaPx) {
    double r = 0;
    for (int n = 0; n < kMaskCells; ++n) {
        const int k = kMaskIndex[n];
        const int i = k / kWin, j = k % kWin;
        const double d = 100.0 * Gauss2D(i - 5 + fX, j - 5 + fY, sigmaPx) - w[k];
        r += d * d;
    }
    return r;
}

namespace {

// Fitting for the refinement: the same operations in the same order, with the squares of the
// column and row coordinates formed once per call.
double FittingRows(const float w[kWinCells], float fX, float fY, float sigmaPx) {
    if (sigmaPx == 0) return Fitting(w, fX, fY, sigmaPx);
    const double sigma = sigmaPx;
    double xx[kWin], yy[kWin];
    for (int i = 0; i < kWin; ++i) {
        const double x = i - 5 + fX, y = i - 5 + fY;
        xx[i] = x * x;
        yy[i] = y * y;
    }
    double r = 0;
    for (int n = 0; n < kMaskCells; ++n) {
        const int k = kMaskIndex[n];
        const int i = k / kWin, j = k % kWin;
        const double d = 100.0 * std::exp(-(xx[i] + yy[j]) / (2.0 * sigma * sigma)) - w[k];
        r += d * d;
    }
    return r;
}

// delta = sum over the mask cells of (T - w)^2 in single precision.
float Delta(const float T[kWinCells], const float w[kWinCells]) {
    float delta = 0;
    for (int n = 0; n < kMaskCells; ++n) {
        const int k = kMaskIndex[n];
        const float d = T[k] - w[k];
        delta += d * d;
    }
    return delta;
}

}  // namespace

FitResult FitSpot(const WORD* data, int szX, int szY, const FitSettings& s) {
    FitResult res;
    if (szX < 13 || szY < 13) {
        res.status = FitStatus::TooSmall;
        return res;
    }
    const float ampThr = static_cast<float>(s.sensThr) * 0.5f;
    if (!(s.nmPerPixel >= 1.0) || !std::isfinite(s.nmPerPixel)) {
        res.status = FitStatus::WrongScale;
        return res;
    }
    const float sigma = SigmaPx(s.fwhmNm, s.nmPerPixel);
    float T[kWinCells];
    Template11(sigma, T);

    float w[kWinCells];
    float bestQ = 0;
    int bestX = 0, bestY = 0;
    for (int py = 5; py < szY - 6; ++py) {
        for (int px = 5; px < szX - 6; ++px) {
            CopyWindow11(data, szX, px, py, w);
            const float a = Scaling11(w);
            res.spAmp = a;
            res.spAmpSet = true;
            if (a < ampThr) continue;
            const float delta = Delta(T, w);
            if (delta > 0) {
                const float q = a / std::sqrt(89.0f * delta);
                if (q > bestQ) {
                    bestQ = q;
                    bestX = px;
                    bestY = py;
                }
            }
        }
    }
    if (bestQ == 0) {
        res.status = FitStatus::NoSpot;
        return res;
    }
    CopyWindow11(data, szX, bestX, bestY, w);
    const float a = Scaling11(w);
    res.spAmp = a;
    res.px = bestX;
    res.py = bestY;

    // An offset tested in an earlier pass is not tested again: its residual was not below the
    // best then and the best has only come down since, so it could not win now.
    constexpr int kRemembered = 512;
    float testedX[kRemembered], testedY[kRemembered];
    int tested = 0, passStart = 0;
    float fineX = 0, fineY = 0, step = 1;
    double minFit = 1e16;
    while (step >= s.fitStep && step > 0) {  // step > 0: a limit of 0 ends once the step underflows
        step = step * 0.5f;
        passStart = tested;
        for (float fY = fineY - 3 * step; fY < fineY + 3 * step; fY += step) {
            for (float fX = fineX - 3 * step; fX < fineX + 3 * step; fX += step) {
                bool seen = false;
                for (int k = 0; k < passStart && !seen; ++k) seen = testedX[k] == fX && testedY[k] == fY;
                if (seen) continue;
                if (tested < kRemembered) testedX[tested] = fX, testedY[tested++] = fY;
                const double r = FittingRows(w, fX, fY, sigma);
                if (r < minFit) {
                    minFit = r;
                    fineX = fX;
                    fineY = fY;
                }
            }
        }
    }
    if (minFit <= 0) {
        res.status = FitStatus::ZeroResidual;
        return res;
    }
    res.status = FitStatus::Fitted;
    res.x = bestX - fineX;
    res.y = bestY - fineY;
    res.quality = static_cast<float>(a / std::sqrt(minFit / 89.0));
    return res;
}

float GaussFit(int szX, int szY, const WORD* data, float* x, float* y, const FitSettings& s, float* spAmp) {
    const FitResult r = FitSpot(data, szX, szY, s);
    if (r.spAmpSet && spAmp) *spAmp = r.spAmp;
    switch (r.status) {
        case FitStatus::Fitted:
            *x = r.x;
            *y = r.y;
            return r.quality;
        case FitStatus::TooSmall:
        case FitStatus::NoSpot:
            *x = *y = 0;
            return 0;
        default:
            return 0;
    }
}

FitResult FitSpotInFrame(const WORD* frame, int sizeX, int sizeY, int cx, int cy, const FitSettings& s) {
    constexpr int kSide = 13;
    FitResult r;
    if (cx < 6 || cy < 6 || cx > sizeX - 7 || cy > sizeY - 7) {
        r.status = FitStatus::OutsideFrame;
        return r;
    }
    WORD w[kSide * kSide];
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
            w[i + j * kSide] = frame[static_cast<std::size_t>(cy - 6 + j) * sizeX + (cx - 6 + i)];
    r = FitSpot(w, kSide, kSide, s);
    if (r.fitted()) {
        r.x = cx + r.x - 6;
        r.y = cy + r.y - 6;
    }
    return r;
}

}  // namespace pxfit
