#include "fitting/GaussFit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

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

// The template of the last width asked for, kept until another width comes.
const float* TemplateOf(float sigmaPx) {
    thread_local float T[kWinCells];
    thread_local std::uint32_t bits = 0;
    thread_local bool made = false;
    const std::uint32_t b = std::bit_cast<std::uint32_t>(sigmaPx);
    if (!made || b != bits) {
        Template11(sigmaPx, T);
        bits = b;
        made = true;
    }
    return T;
}

// Offsets on the refinement grid are whole multiples of 1/scale pixel below 3 pixels, so every
// coordinate x = i - 5 + fX of the model is X / scale with a whole |X| < 8 scale, and x^2 + y^2 is
// exactly (X^2 + Y^2) / scale^2. The value of each such sum is computed once for the width (on first
// use) and kept; it is the same double the plain formula gives.
class ModelTable {
public:
    static constexpr int kMaxScale = 32;   // 1/32 pixel: at most 128 * 32^2 values (1 MB)

    // Scale of the finest grid the refinement reaches with this limit, 0 when finer than 1/kMaxScale.
    static int ScaleFor(double fitStep) {
        float step = 1;
        while (step >= fitStep && step > 0) step = step * 0.5f;
        for (int s = 1; s <= kMaxScale; s *= 2)
            if (step == 1.0f / static_cast<float>(s)) return s;
        return 0;
    }

    ModelTable(float sigmaPx, int scale) : sigma_(sigmaPx), scale_(scale) {
        const std::size_t n = static_cast<std::size_t>(kSpan) * kSpan * 2 * static_cast<std::size_t>(scale) * scale;
        if (values_.size() < n) values_.resize(n);
        if (sigmaBits_ != std::bit_cast<std::uint32_t>(sigmaPx) || filledScale_ != scale) {
            std::fill(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(n), kUnset);
            sigmaBits_ = std::bit_cast<std::uint32_t>(sigmaPx);
            filledScale_ = scale;
        }
    }

    // Whole grid units of an offset, false when it is off the grid or not below 3 pixels.
    bool Units(float f, int& units) const {
        const float u = f * static_cast<float>(scale_);
        if (!(std::fabs(f) < 3.0f) || std::nearbyint(u) != u) return false;
        units = static_cast<int>(u);
        return true;
    }

    // FittingRows at the offset (ix, iy) / scale, bit for bit.
    double Residual(const float w[kWinCells], int ix, int iy) {
        int xx[kWin], yy[kWin];
        for (int i = 0; i < kWin; ++i) {
            const int x = (i - 5) * scale_ + ix, y = (i - 5) * scale_ + iy;
            xx[i] = x * x;
            yy[i] = y * y;
        }
        double r = 0;
        for (int n = 0; n < kMaskCells; ++n) {
            const int k = kMaskIndex[n];
            const double d = Model(xx[k / kWin] + yy[k % kWin]) - w[k];
            r += d * d;
        }
        return r;
    }

    // Residual of each of the kRow offsets (ix0 + c dix, iy), c = 0 .. kRow - 1: the same bits as
    // Residual, the sums taken side by side (a pass tests six offsets of a row).
    static constexpr int kRow = 6;
    void RowResiduals(const float w[kWinCells], int ix0, int dix, int iy, double r[kRow]) {
        int xx[kRow][kWin], yy[kWin];
        for (int i = 0; i < kWin; ++i) {
            const int y = (i - 5) * scale_ + iy;
            yy[i] = y * y;
            for (int c = 0; c < kRow; ++c) {
                const int x = (i - 5) * scale_ + ix0 + c * dix;
                xx[c][i] = x * x;
            }
        }
        double acc[kRow] = {};
        for (int n = 0; n < kMaskCells; ++n) {
            const int k = kMaskIndex[n];
            const int i = k / kWin, yj = yy[k % kWin];
            const float wk = w[k];
            for (int c = 0; c < kRow; ++c) {
                const double d = Model(xx[c][i] + yj) - wk;
                acc[c] += d * d;
            }
        }
        for (int c = 0; c < kRow; ++c) r[c] = acc[c];
    }

    // Grid side of the offsets below 3 pixels, and the index of an offset in it.
    int Side() const { return 6 * scale_; }
    int Cell(int ix, int iy) const { return (iy + 3 * scale_) * Side() + ix + 3 * scale_; }

private:
    static constexpr int kSpan = 8;          // |x| < 8 pixels
    static constexpr double kUnset = -1.0;   // no model value is negative

    // 100 exp(-s / (2 sigma^2)) for s = sq / scale^2, as FittingRows forms it.
    double Model(int sq) {
        double& v = values_[static_cast<std::size_t>(sq)];
        if (v == kUnset) {
            const double sigma = sigma_;
            const double s = static_cast<double>(sq) / (static_cast<double>(scale_) * scale_);
            v = 100.0 * std::exp(-s / (2.0 * sigma * sigma));
        }
        return v;
    }

    float sigma_;
    int scale_;
    static thread_local std::vector<double> values_;
    static thread_local std::uint32_t sigmaBits_;
    static thread_local int filledScale_;
};

thread_local std::vector<double> ModelTable::values_;
thread_local std::uint32_t ModelTable::sigmaBits_ = 0;
thread_local int ModelTable::filledScale_ = 0;

}   // namespace

double FittingOnGrid(const float w[kWinCells], float fX, float fY, float sigmaPx, double fitStep) {
    const int scale = ModelTable::ScaleFor(fitStep);
    if (sigmaPx == 0 || !std::isfinite(sigmaPx) || scale == 0) return FittingRows(w, fX, fY, sigmaPx);
    ModelTable table(sigmaPx, scale);
    int ix = 0, iy = 0;
    if (!table.Units(fX, ix) || !table.Units(fY, iy)) return FittingRows(w, fX, fY, sigmaPx);
    return table.Residual(w, ix, iy);
}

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
    const float* T = TemplateOf(sigma);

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
    // best then and the best has only come down since, so it could not win now. (Within a pass no
    // offset comes twice: fY only grows, and fX only grows along a row.)
    const int scale = sigma != 0 && std::isfinite(sigma) ? ModelTable::ScaleFor(s.fitStep) : 0;
    std::optional<ModelTable> table;
    if (scale) table.emplace(sigma, scale);
    // Offsets on the grid are marked in `seenAt` with the number of this fit; others are remembered
    // in a short list.
    thread_local std::vector<std::uint32_t> seenAt;
    thread_local std::uint32_t fitNumber = 0;
    if (table) {
        const std::size_t cells = static_cast<std::size_t>(table->Side()) * table->Side();
        if (seenAt.size() < cells || ++fitNumber == 0) {
            seenAt.assign(std::max(seenAt.size(), cells), 0);
            fitNumber = 1;
        }
    }
    constexpr int kRemembered = 512;
    float testedX[kRemembered], testedY[kRemembered];
    int tested = 0, passStart = 0;
    float fineX = 0, fineY = 0, step = 1;
    double minFit = 1e16;
    while (step >= s.fitStep && step > 0) {   // step > 0: a limit of 0 ends once the step underflows
        step = step * 0.5f;
        passStart = tested;
        for (float fY = fineY - 3 * step; fY < fineY + 3 * step; fY += step) {
            // The residuals of the row's first six offsets at once (a new best may end the row sooner
            // or carry it further; the rest are computed one by one).
            const float rowStart = fineX - 3 * step;
            double rowR[ModelTable::kRow];
            int rowIy = 0, rowIx0 = 0, rowDix = 0, rowLast = 0;
            const bool row = table && table->Units(fY, rowIy) && table->Units(rowStart, rowIx0) &&
                             table->Units(step, rowDix) &&
                             table->Units(rowStart + (ModelTable::kRow - 1) * step, rowLast);
            if (row) table->RowResiduals(w, rowIx0, rowDix, rowIy, rowR);
            int c = 0;
            for (float fX = rowStart; fX < fineX + 3 * step; fX += step, ++c) {
                int ix = 0, iy = 0;
                double r;
                if (row && c < ModelTable::kRow) {
                    std::uint32_t& mark = seenAt[static_cast<std::size_t>(table->Cell(rowIx0 + c * rowDix, rowIy))];
                    if (mark == fitNumber) continue;
                    mark = fitNumber;
                    r = rowR[c];
                } else if (table && table->Units(fX, ix) && table->Units(fY, iy)) {
                    std::uint32_t& mark = seenAt[static_cast<std::size_t>(table->Cell(ix, iy))];
                    if (mark == fitNumber) continue;
                    mark = fitNumber;
                    r = table->Residual(w, ix, iy);
                } else {
                    bool seen = false;
                    for (int k = 0; k < passStart && !seen; ++k) seen = testedX[k] == fX && testedY[k] == fY;
                    if (seen) continue;
                    if (tested < kRemembered) testedX[tested] = fX, testedY[tested++] = fY;
                    r = FittingRows(w, fX, fY, sigma);
                }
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
    case FitStatus::NoSpot: *x = *y = 0; return 0;
    default: return 0;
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

}   // namespace pxfit
