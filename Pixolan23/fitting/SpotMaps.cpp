/*
 * Builds whole-frame maps from the 11 x 11 spot model and a 13 x 13 variant. ParticleMap scores
 * every interior pixel into the float buffer work before it writes any result back, because
 * neighbouring windows overlap and must still read raw counts. AveragedSpot sums 31 x 31 patches
 * around the given centres before it overwrites the frame's top-left corner, and CentredSpotFwhmNm
 * normalises the frame into work and then scans candidate widths against it. SetMask13 builds the
 * class mask that Scaling13 reads, and SpotGen draws its pixel positions from GaussRand.
 */
#include "fitting/SpotMaps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace pxfit {

namespace {

// Cut towards zero and kept within the 16-bit range; NaN gives 0.
WORD SaturatedCount(float v) {
    // The negated test sends negatives and NaN to 0; otherwise the value is cut, so 3.7 gives 3
    // and 70000 gives 65535.
    if (!(v > 0)) return 0;
    if (v >= 65535.0f) return 65535;
    return static_cast<WORD>(v);
}

}   // namespace

void ParticleMap(WORD* frame, int sizeX, int sizeY, float sigmaPx, float* work) {
    // Frames narrower than 12 would leave the scan range empty; returning here also leaves work
    // untouched.
    if (!frame || sizeX < 12 || sizeY < 12) return;
    float T[kWinCells];
    Template11(sigmaPx, T);
    const float div = static_cast<float>(kMaskCells);
    const std::size_t sx = static_cast<std::size_t>(sizeX);
    float w[kWinCells];
    for (int y = 5; y < sizeY - 6; ++y)
        for (int x = 5; x < sizeX - 6; ++x) {
            // y runs up to sizeY - 7 and x up to sizeX - 7, so the window's last row and column,
            // at y + 5 and x + 5, stay at most sizeY - 2 and sizeX - 2.
            CopyWindow11(frame, sizeX, x, y, w);
            const float a = Scaling11(w);
            float v = 0;
            // When Scaling11 rejects a window it returns 0 and leaves it unscaled; delta is then
            // taken against raw counts, but v still comes out 0 because a is 0.
            if (a >= 0) {
                float delta = 0;
                for (int n = 0; n < kMaskCells; ++n) {
                    const int k = kMaskIndex[n];
                    const float d = T[k] - w[k];
                    delta += d * d;
                }
                // Worked example: a = 50 and delta = 7300 give sqrt(7300 / 73) = 10, so v = 10 *
                // 50 / 10 = 50.
                if (delta > 0) v = 10.0f * a / std::sqrt(delta / div);
            }
            // Only interior pixels of work are written; its border cells keep whatever they held.
            work[y * sx + x] = v;
        }
    // This second loop runs only after every score is in work, so no window above has read a score
    // in place of a raw count.
    for (int y = 5; y < sizeY - 6; ++y)
        for (int x = 5; x < sizeX - 6; ++x) frame[y * sx + x] = SaturatedCount(work[y * sx + x]);
}

int AveragedSpot(WORD* frame, int sizeX, int sizeY, const std::vector<std::pair<int, int>>& centres) {
    constexpr int S = kSummarySide, H = kSummarySide / 2;
    // 64-bit sums hold many centres of up to 65535 counts in each of the 961 cells without
    // overflow.
    std::int64_t big[S][S] = {};
    int taken = 0;
    const std::size_t sx = static_cast<std::size_t>(sizeX);
    for (const auto& [x, y] : centres) {
        // This keeps x from H to sizeX - H - 1, so the whole patch lies in the frame; a frame
        // narrower than 31 takes no centre.
        if (x < H || y < H || x > sizeX - H - 1 || y > sizeY - H - 1) continue;
        ++taken;
        for (int j = 0; j < S; ++j)
            for (int i = 0; i < S; ++i) big[j][i] += frame[(y - H + j) * sx + (x - H + i)];
    }
    std::int64_t sum = 0;
    for (auto& row : big)
        for (std::int64_t v : row) sum += v;
    // The corner is written only after all centres were summed, so patches that overlap it were
    // read before it changed.
    for (int j = 0; j < std::min(S, sizeY); ++j)
        for (int i = 0; i < std::min(S, sizeX); ++i)
            frame[j * sx + i] =
                sum > 0 ? SaturatedCount(static_cast<float>(big[j][i]) * 100000.0f / static_cast<float>(sum)) : 0;
    return taken;
}

// The background is taken from columns 0, 1 and sizeX - 1 and rows 0, 1 and sizeY - 1, and the
// peak from the 3 x 3 around (sizeX / 2, sizeY / 2).
float CentredSpotFwhmNm(const WORD* frame, int sizeX, int sizeY, double nmPerPixel, float* work) {
    if (!frame || sizeX <= 0 || sizeY <= 0) return 0;
    const int centX = sizeX / 2, centY = sizeY / 2;
    const std::size_t sx = static_cast<std::size_t>(sizeX);
    double bSum = 0, pSum = 0;
    long long bN = 0, pN = 0;
    for (int y = 0; y < sizeY; ++y)
        for (int x = 0; x < sizeX; ++x) {
            const WORD v = frame[y * sx + x];
            if (x < 2 || x > sizeX - 2 || y < 2 || y > sizeY - 2) {
                bSum += v;
                ++bN;
            }
            if (x > centX - 2 && x < centX + 2 && y > centY - 2 && y < centY + 2) {
                pSum += v;
                ++pN;
            }
        }
    const double bkg = bN ? bSum / bN : 0, peak = pN ? pSum / pN : 0;
    if (peak - bkg < 2) return 0;
    // After this scale the background maps to 0 and the peak mean maps to 100, matching the
    // template's peak.
    const double scale = 100.0 / (peak - bkg);
    double f2 = 0;
    for (int y = 0; y < sizeY; ++y)
        for (int x = 0; x < sizeX; ++x) {
            // Values below the background are clipped to 0 before they enter f2 and the cross
            // term.
            const float v = std::max(static_cast<float>((frame[y * sx + x] - bkg) * scale), 0.0f);
            work[y * sx + x] = v;
            f2 += static_cast<double>(v) * v;
        }
    // The residual sum (f - 100 g)^2 with the separable g = gx gy:
    // sum f^2 - 200 sum_y gy sum_x f gx + 10000 (sum gx^2) (sum gy^2).
    std::vector<double> gx(sx), gy(static_cast<std::size_t>(sizeY));
    double best = 1e15;
    float bestFwhm = 0;
    // This tries 280 widths; strict < below keeps the smaller FWHM on ties, and the result is 0
    // when every width is skipped.
    for (int fwhm = 200; fwhm < 3000; fwhm += 10) {
        // Example: 250 nm at 100 nm per pixel gives sigma = 250 / 235.5, about 1.06 pixels. A zero
        // or negative pixel size makes sigma infinite or negative, and that width is skipped.
        const double sigma = fwhm / (2.355 * nmPerPixel);
        if (!(sigma > 0) || !std::isfinite(sigma)) continue;
        const double k = 1.0 / (2.0 * sigma * sigma);
        double gx2 = 0, gy2 = 0;
        for (int x = 0; x < sizeX; ++x) {
            const double d = x - centX;
            gx[x] = std::exp(-d * d * k);
            gx2 += gx[x] * gx[x];
        }
        for (int y = 0; y < sizeY; ++y) {
            const double d = y - centY;
            gy[y] = std::exp(-d * d * k);
            gy2 += gy[y] * gy[y];
        }
        double cross = 0;
        for (int y = 0; y < sizeY; ++y) {
            // Rows where exp underflowed to 0 add nothing to the cross term and are skipped.
            if (gy[y] == 0) continue;
            const float* row = work + y * sx;
            double s = 0;
            for (int x = 0; x < sizeX; ++x) s += row[x] * gx[x];
            cross += gy[y] * s;
        }
        const double r = f2 - 200.0 * cross + 10000.0 * gx2 * gy2;
        if (r < best) {
            best = r;
            bestFwhm = static_cast<float>(fwhm);
        }
    }
    return bestFwhm;
}

// Later tests overwrite earlier ones, so g in (7, 40) stays class 1 and g >= 70 ends as 4;
// mask[i][j] uses offsets i - 6 and j - 6.
void SetMask13(float sigmaPx, Mask13& mask) {
    for (int i = 0; i < 13; ++i)
        for (int j = 0; j < 13; ++j) {
            const double g = 100.0 * Gauss2D(i - 6, j - 6, sigmaPx);
            std::uint8_t c = 0;
            if (g >= 0.05) c = 1;
            if (g > 2 && g <= 7) c = 2;
            if (g >= 40) c = 3;
            if (g >= 70) c = 4;
            mask[i][j] = c;
        }
}

float Scaling13(float* data, const Mask13& mask) {
    float s2 = 0, s4 = 0, s34 = 0;
    for (int k = 0; k < 169; ++k) {
        const int c = mask[k / 13][k % 13];
        if (c == 2) s2 += data[k];
        if (c == 4) s4 += data[k];
        if (c >= 3) s34 += data[k];
    }
    // The divisors 28, 5 and 21 are fixed and are not counted from the mask.
    const float ring = s2 / 28.0f, core = s4 / 5.0f;
    if (core - ring < 2.0f) return 0;
    const float scale = 100.0f / (core - ring);
    for (int k = 0; k < 169; ++k) data[k] = (data[k] - ring) * scale;
    // s34 was summed before the rescale, so the amplitude is in input counts.
    return s34 / 21.0f - ring;
}

double GaussRand(const std::function<int(int)>& randInt) {
    double u, v, s;
    do {
        // u and v are uniform on [-1, 1) in steps of 1e-8.
        u = (randInt(200000000) - 100000000.0) / 100000000.0;
        v = (randInt(200000000) - 100000000.0) / 100000000.0;
        s = u * u + v * v;
    } while (s >= 1 || s == 0);
    return u * std::sqrt(-2.0 * std::log(s) / s);
}

void SpotGen(WORD* frame, int sizeX, int sizeY, int numF, const std::function<int(int)>& randInt) {
    std::fill(frame, frame + static_cast<std::size_t>(sizeX) * sizeY, WORD(0));
    for (int n = 0; n < numF; ++n) {
        // The spots centre on pixel (100, 100) with a spread of 20 pixels; draws outside the frame
        // are dropped.
        const int x = static_cast<int>(GaussRand(randInt) * 20 + 100);
        const int y = static_cast<int>(GaussRand(randInt) * 20 + 100);
        if (x < 0 || y < 0 || x >= sizeX || y >= sizeY) continue;
        WORD& p = frame[static_cast<std::size_t>(y) * sizeX + x];
        // Each pixel stops counting at 1000.
        if (p < 1000) ++p;
    }
}

}   // namespace pxfit
