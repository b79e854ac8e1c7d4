/*
 * Computes two-camera pair shifts and on-image pair offsets, converts a shift from µm to pixels,
 * resamples the left half of a frame in place, and fits and tabulates the mean distance from the
 * origin. MeanPairShift and MeanPairShiftWithin5 differ only in which pairs they admit, and both
 * average through Mean. ShiftLeftHalf and ShiftLeftHalfSupersampled share the box rule and
 * Mean100: the first weights whole source pixels by the cells they cover, the second sums an
 * explicit tenfold buffer. FitOriginDistance fills D and offset, and OriginCurves then reads them
 * for its model curve.
 */
#include "measures/Drift.h"

#include <limits>

#include "Types.h"

namespace pxmeas {

namespace {
// With no admitted pair the shifts stay 0 while pairs records 0, so callers tell "no pair" from a
// zero shift by pairs.
PairShift Mean(double sx, double sy, int n) {
    PairShift p;
    p.pairs = n;
    if (n > 0) {
        p.shiftX_um = sx / n;
        p.shiftY_um = sy / n;
    }
    return p;
}
}   // namespace

PairShift MeanPairShift(const std::vector<float>& dx, const std::vector<float>& dy) {
    double sx = 0, sy = 0;
    int n = 0;
    for (std::size_t i = 0; i < dx.size() && i < dy.size(); ++i) {
        // A missing partner (offset 1000) or a NaN offset fails this test, so only pairs within
        // ±0.5 µm on both axes count; the loop stops at the shorter vector.
        if (std::fabs(dx[i]) <= 0.5f && std::fabs(dy[i]) <= 0.5f) {
            sx += dx[i];
            sy += dy[i];
            ++n;
        }
    }
    return Mean(sx, sy, n);
}

PairShift MeanPairShiftWithin5(const std::vector<float>& dx, const std::vector<float>& dy,
                               const std::vector<float>& dist) {
    double sx = 0, sy = 0;
    int n = 0;
    for (std::size_t i = 0; i < dx.size() && i < dy.size() && i < dist.size(); ++i) {
        // NaN distances fail the comparison, and the 10,000 µm of a spot without a partner is
        // above 5, so neither counts.
        if (dist[i] <= 5.0f) {
            sx += dx[i];
            sy += dy[i];
            ++n;
        }
    }
    return Mean(sx, sy, n);
}

PairOffsetNm PairOffsetOnImage(float dX_um, float dY_um) {
    auto nm = [](float um) {
        // The product is formed in single precision before widening; e.g. 0.1234 µm gives about
        // 123.4, which truncates to 123 nm.
        const double v = um * 1000.0f;
        return std::isnan(v) ? -1'000'000'000 : SaturatingTrunc(v, -1'000'000'000, 1'000'000'000);
    };
    PairOffsetNm o;
    o.shown = !(std::fabs(dX_um) > 0.5f || std::fabs(dY_um) > 0.5f);
    o.dX_nm = nm(dX_um);
    o.dY_nm = nm(dY_um);
    return o;
}

double ShiftPixels(double shift_um, double nm_per_pixel) {
    // The pixel size in µm is nm_per_pixel · 0.001; e.g. 0.5 µm at 100 nm per pixel gives 0.5 /
    // 0.1 = 5 pixels. A NaN size fails the test and gives 0.
    if (!(nm_per_pixel > 0)) return 0;
    const double s = shift_um / (nm_per_pixel * 0.001);
    return std::isfinite(s) ? s : 0;
}

namespace {
// The source box of output pixel (j, i) in supersampled cells [c0, c1) x [r0, r1); false when it
// leaves the half or the frame.
bool Box(int j, int i, int half, int h, double sx, double sy, double scX, double scY, long long& c0, long long& c1,
         long long& r0, long long& r1) {
    const double o = j / scX + sx, u = i / scY + sy;
    if (!std::isfinite(o) || !std::isfinite(u) || !std::isfinite(scX) || !std::isfinite(scY)) return false;
    // Requiring the box end to lie strictly below half and h keeps every cell index under 10·half
    // and 10·h, so reads never reach the right half or go past the last row.
    if (o < 0 || u < 0 || o + scX >= half || u + scY >= h) return false;
    c0 = static_cast<long long>(std::floor(10 * o));
    r0 = static_cast<long long>(std::floor(10 * u));
    // Start and end are rounded outward, so an unaligned start covers one cell more: o = 2.35 and
    // scX = 1 give cells 23 .. 33, 11 columns, while Mean100 still divides by 100.
    c1 = static_cast<long long>(std::ceil(10 * (o + scX)));   // first cell not below the end
    r1 = static_cast<long long>(std::ceil(10 * (u + scY)));
    return c1 > c0 && r1 > r0;
}
// The sum over the cells is divided by 100, the cell count of a 10 x 10 box, truncated and kept
// within the 16-bit range.
std::uint16_t Mean100(long long sum) { return static_cast<std::uint16_t>(std::clamp(sum / 100, 0LL, 65535LL)); }
}   // namespace

void ShiftLeftHalf(std::uint16_t* frame, int w, int h, double sx, double sy, double scX, double scY) {
    const int half = w / 2;
    if (half <= 0 || h <= 0) return;
    // Results go to a separate buffer, because writing into frame during the loop would feed
    // already shifted pixels into later boxes. Outputs whose box fails stay 0.
    std::vector<std::uint16_t> out(std::size_t(half) * std::size_t(h), 0);
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < half; ++j) {
            long long c0, c1, r0, r1;
            if (!Box(j, i, half, h, sx, sy, scX, scY, c0, c1, r0, r1)) continue;
            long long sum = 0;
            for (long long py = r0 / 10; py <= (r1 - 1) / 10; ++py) {
                // wy counts the box's cell rows that fall inside source row py, and the column
                // term does the same; e.g. cells 23 .. 33 give 7 cells of pixel 2 and 4 of pixel
                // 3, as the tenfold buffer would add them.
                const long long wy = std::min(r1, 10 * (py + 1)) - std::max(r0, 10 * py);
                long long row = 0;
                const std::uint16_t* src = frame + py * w;
                for (long long px = c0 / 10; px <= (c1 - 1) / 10; ++px)
                    row += (std::min(c1, 10 * (px + 1)) - std::max(c0, 10 * px)) * src[px];
                sum += wy * row;
            }
            out[std::size_t(i) * half + j] = Mean100(sum);
        }
    }
    // Only the first half columns of each row are written back, so the right half keeps its data.
    for (int i = 0; i < h; ++i) std::copy_n(out.data() + std::size_t(i) * half, half, frame + std::size_t(i) * w);
}

void ShiftLeftHalfSupersampled(std::uint16_t* frame, int w, int h, double sx, double sy, double scX, double scY) {
    const int half = w / 2;
    if (half <= 0 || h <= 0) return;
    const std::size_t rowLen = std::size_t(10) * w;
    // Holds 10 x 10 cells per source pixel. Only the left-half columns are filled, and those are
    // the only columns the bounds check lets a box reach.
    std::vector<int> big(rowLen * 10 * h, 0);
    for (std::size_t r = 0; r < std::size_t(10) * h; ++r)
        for (std::size_t c = 0; c < std::size_t(10) * half; ++c) big[r * rowLen + c] = frame[(r / 10) * w + c / 10];
    std::vector<std::uint16_t> out(std::size_t(half) * h, 0);
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < half; ++j) {
            const double o = j / scX + sx, u = i / scY + sy;
            if (!std::isfinite(o) || !std::isfinite(u) || o < 0 || u < 0 || o + scX >= half || u + scY >= h) continue;
            long long sum = 0;
            // The cell range matches Box: the start is truncated, and the range runs up to the
            // first cell not below 10·(u + scY).
            for (int r = int(10 * u); r < 10 * (u + scY); ++r)
                for (int c = int(10 * o); c < 10 * (o + scX); ++c) sum += big[std::size_t(r) * rowLen + c];
            out[std::size_t(i) * half + j] = Mean100(sum);
        }
    for (int i = 0; i < h; ++i) std::copy_n(out.data() + std::size_t(i) * half, half, frame + std::size_t(i) * w);
}

void FitOriginDistance(OriginDistance& o, double averDist) {
    o.D = o.offset = 0;
    if (o.L <= 0) return;
    // The grid has about 50 steps of D below 2·averDist and 10 offsets below rad[1]; e.g. averDist
    // 0.5 µm gives D = 0, 0.01, .. up to just under 1.
    const double dStep = 0.02 * averDist, oStep = 0.1 * o.rad[1];
    if (!(dStep > 0) || !(oStep > 0) || !std::isfinite(dStep) || !std::isfinite(oStep)) return;
    // Only an error below 1e9 is taken, and the strict < keeps the first grid pair among equal
    // errors.
    double best = 1e9;
    for (double D = 0; D < 2 * averDist; D += dStep) {
        for (double off = 0; off < o.rad[1]; off += oStep) {
            double err = 0;
            for (int lag = 1; lag < o.L; ++lag) {
                const double e = OriginModel_um(D, o.dt_s, lag, off) - o.rad[lag];
                // Each lag's squared error is weighted by its number of distances, so well-sampled
                // lags dominate the fit; lag L itself is left out.
                err += e * e * o.num[lag];
            }
            if (err < best) {
                best = err;
                o.D = D;
                o.offset = off;
            }
        }
    }
}

double OriginCurves(const OriginDistance& o, int rows, float* time_s, float* sem_um, float* mean_um, float* model_um,
                    float* count) {
    double largest = 0;
    // Index equals lag. Index 0 and the lags from min(rows, L) on are left untouched. The standard
    // error is the spread divided by the square root of the count.
    for (int n = 1; n < std::min(rows, o.L); ++n) {
        time_s[n] = float(o.dt_s * n);
        sem_um[n] = float(o.radSD[n] / std::sqrt(o.num[n]));
        mean_um[n] = float(o.rad[n]);
        model_um[n] = float(OriginModel_um(o.D, o.dt_s, n, o.offset));
        count[n] = float(o.num[n]);
        largest = std::max(largest, o.rad[n]);
    }
    return largest;
}

}   // namespace pxmeas
