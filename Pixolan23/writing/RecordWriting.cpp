/*
 * Pixel and header operations for writing processed records: capped frame sums, five-frame
 * medians, binning and expansion with matching header changes, thresholding, bilinear and
 * ten-times-finer shifts and shrinks, drift conversion, green/red composites and kymograph strips.
 * Every function writes into a caller-owned buffer sized by the Geometry it is given.
 */
#include "writing/RecordWriting.h"

#include <algorithm>
#include <cmath>

#include "filtering/Filters.h"

namespace pxwrite {

namespace {

// Clamps before narrowing, so a negative value becomes 0 and a large one becomes cap.
WORD Capped(std::int64_t v, std::int64_t cap) { return static_cast<WORD>(std::clamp<std::int64_t>(v, 0, cap)); }

}   // namespace

// Skips headers whose geometry is not ok; returns 0 when none is.
std::int64_t LargestFramePixels(const PRM* prm, int frames) {
    std::int64_t most = 0;
    for (int k = 0; k < frames; ++k) {
        const pxv::FrameGeometry g = pxv::FrameGeometryOf(prm[k]);
        if (g.ok()) most = std::max(most, static_cast<std::int64_t>(g.sizeX) * g.sizeY);
    }
    return most;
}

// Sums are kept in 32 bits, so counts above the WORD range survive until SumToFrame caps them.
void AddToSum(std::int32_t* sum, const WORD* frame, int pixels) {
    for (int i = 0; i < pixels; ++i) sum[i] += frame[i];
}

void SumToFrame(const std::int32_t* sum, WORD* out, int pixels) {
    for (int i = 0; i < pixels; ++i) out[i] = Capped(sum[i], kSumCap);
}

// Exposure grows with the n summed frames, and the frame time becomes relative to t0Ms. Example:
// 20 ms exposure and n 5 give 100 ms.
PRM SumHeader(const PRM& last, int n, int t0Ms) {
    PRM h = last;
    h.exposureMs = static_cast<std::int32_t>(static_cast<std::int64_t>(last.exposureMs) * n);
    h.frTimeMs = static_cast<std::int32_t>(static_cast<std::int64_t>(last.frTimeMs) - t0Ms);
    return h;
}

// The ring holds five frames slotStride counts apart. Each output is the median of the same pixel
// in all five slots.
void MedianOfFive(const WORD* ring, int slotStride, int pixels, WORD* out) {
    const std::ptrdiff_t s = slotStride;
    for (int i = 0; i < pixels; ++i) {
        const WORD v[5] = {ring[i], ring[i + s], ring[i + 2 * s], ring[i + 3 * s], ring[i + 4 * s]};
        out[i] = pxfilt::Median5(v);
    }
}

// Positive n divides with truncation, dropping pixels that do not fill a block, so 101 x 50 with n
// 2 gives 50 x 25. Negative n enlarges by -n, and 0 keeps the size.
Geometry BinnedGeometry(Geometry in, int n) {
    if (n > 0) return {in.sizeX / n, in.sizeY / n};
    if (n < 0) return {in.sizeX * -n, in.sizeY * -n};
    return in;
}

// Blocks start at multiples of n, so the remainder columns and rows that BinnedGeometry drops are
// never read.
void BinSum(const WORD* in, Geometry g, int n, WORD* out) {
    const Geometry o = BinnedGeometry(g, n);
    const std::ptrdiff_t w = g.sizeX;
    for (int oy = 0; oy < o.sizeY; ++oy) {
        for (int ox = 0; ox < o.sizeX; ++ox) {
            int s = 0;
            const WORD* block = in + static_cast<std::ptrdiff_t>(oy) * n * w + static_cast<std::ptrdiff_t>(ox) * n;
            for (int dy = 0; dy < n; ++dy)
                for (int dx = 0; dx < n; ++dx) s += block[dy * w + dx];
            out[static_cast<std::ptrdiff_t>(oy) * o.sizeX + ox] = Capped(s, kBinCap);
        }
    }
}

// Output (x, y) takes input (x / k, y / k), so each pixel becomes a k x k block.
void Expand(const WORD* in, Geometry g, int k, WORD* out) {
    const int ox = g.sizeX * k, oy = g.sizeY * k;
    for (int y = 0; y < oy; ++y) {
        const WORD* src = in + static_cast<std::ptrdiff_t>(y / k) * g.sizeX;
        WORD* dst = out + static_cast<std::ptrdiff_t>(y) * ox;
        for (int x = 0; x < ox; ++x) dst[x] = std::min<WORD>(src[x / k], kBinCap);
    }
}

// Zeros are left out of the mean: 4, 0, 6, 0 gives 10 / 2 = 5, and an all-zero block gives 0.
void MeanNonZero2x2(const WORD* in, Geometry g, WORD* out) {
    const Geometry o = BinnedGeometry(g, 2);
    const std::ptrdiff_t w = g.sizeX;
    for (int oy = 0; oy < o.sizeY; ++oy) {
        for (int ox = 0; ox < o.sizeX; ++ox) {
            const WORD* b = in + static_cast<std::ptrdiff_t>(oy) * 2 * w + ox * 2;
            int s = 0, count = 0;
            for (const WORD v : {b[0], b[1], b[w], b[w + 1]})
                if (v > 0) {
                    s += v;
                    ++count;
                }
            out[static_cast<std::ptrdiff_t>(oy) * o.sizeX + ox] = count ? Capped(s / count, kBinCap) : 0;
        }
    }
}

// Bin and nm per pixel grow by n, and the origin is expressed in binned pixels.
PRM BinnedHeader(const PRM& h, int n, Geometry out) {
    PRM b = h;
    b.params |= prmPixelCounts;
    b.bin = static_cast<std::uint8_t>(h.bin * n);
    b.width = out.sizeX;
    b.height = out.sizeY;
    b.left = h.left / n;
    b.top = h.top / n;
    b.frSize = out.sizeX * out.sizeY;
    b.X_nm_pix = h.X_nm_pix * static_cast<float>(n);
    b.Y_nm_pix = h.Y_nm_pix * static_cast<float>(n);
    return b;
}

PRM ExpandedHeader(const PRM& h, int k, Geometry out) {
    PRM e = h;
    e.params |= prmPixelCounts;
    e.width = out.sizeX;
    e.height = out.sizeY;
    e.frSize = out.sizeX * out.sizeY;
    e.X_nm_pix = h.X_nm_pix / static_cast<float>(k);
    e.Y_nm_pix = h.Y_nm_pix / static_cast<float>(k);
    return e;
}

void SubtractThreshold(WORD* data, int pixels, int thresh) {
    for (int i = 0; i < pixels; ++i) data[i] = data[i] > thresh ? static_cast<WORD>(data[i] - thresh) : 0;
}

void InvertIntensity(WORD* data, int pixels, int palSize) {
    for (int i = 0; i < pixels; ++i) data[i] = static_cast<WORD>(palSize - data[i]);
}

namespace {

// Bilinear resampling: output (x, y) samples src at (colPos(x), rowPos(y)) (single precision), 0 outside
// the frame, truncated; a neighbour of zero weight is not read.
template <class ColPos, class RowPos>
void ResampleBilinear(const float* src, Geometry g, ColPos colPos, RowPos rowPos, WORD* out) {
    const float maxX = static_cast<float>(g.sizeX - 1), maxY = static_cast<float>(g.sizeY - 1);
    const std::ptrdiff_t w = g.sizeX;
    for (int y = 0; y < g.sizeY; ++y) {
        const float fy = rowPos(y);
        WORD* row = out + y * w;
        // Also catches a position that is not a number.
        if (!(fy >= 0.0f && fy <= maxY)) {
            std::fill(row, row + w, WORD{0});
            continue;
        }
        const int iy = static_cast<int>(fy);
        const float ry = fy - static_cast<float>(iy);
        const float* s0 = src + iy * w;
        // When ry is 0 the next row has no weight and is not read, so fy equal to maxY never reads
        // past the last row. rx works the same way at the right column.
        const float* s1 = ry != 0.0f ? s0 + w : nullptr;
        for (int x = 0; x < g.sizeX; ++x) {
            const float fx = colPos(x);
            if (!(fx >= 0.0f && fx <= maxX)) {
                row[x] = 0;
                continue;
            }
            const int ix = static_cast<int>(fx);
            const float rx = fx - static_cast<float>(ix);
            float v = s0[ix] * (1.0f - rx) * (1.0f - ry);
            if (rx != 0.0f) v += s0[ix + 1] * rx * (1.0f - ry);
            if (s1) {
                v += s1[ix] * (1.0f - rx) * ry;
                if (rx != 0.0f) v += s1[ix + 1] * rx * ry;
            }
            row[x] = static_cast<WORD>(std::clamp(static_cast<int>(v), 0, kSumCap));
        }
    }
}

// Source pixels (index and count of fine samples) that the fine box of samples c - 5 .. c + 4 (c
// truncated toward zero) covers along one axis of `size` pixels, each pixel being 10 fine samples.
struct BoxCover {
    int i0 = 0, w0 = 0, w1 = 0;   // pixel i0 with w0 samples, pixel i0 + 1 with w1
};

// c counts fine samples, ten per pixel, and the 10-sample box is clipped to [0, 10 size - 1].
// Example: c 17 gives lo 12 and hi 21, so pixel 1 gets 8 samples and pixel 2 gets 2.
BoxCover Cover(double c, int size) {
    const double fineEnd = 10.0 * size;
    if (!(c >= -10.0 && c <= fineEnd + 10.0)) return {};   // far outside, or not a number
    const int ci = static_cast<int>(c);                    // truncated toward zero
    const int lo = std::max(ci - 5, 0), hi = std::min(ci + 4, 10 * size - 1);
    // A box wholly left of the axis, such as c -8 giving lo 0 and hi -4, covers nothing.
    if (lo > hi) return {};
    BoxCover b;
    b.i0 = lo / 10;
    b.w0 = std::min(hi, 10 * b.i0 + 9) - lo + 1;
    b.w1 = hi / 10 > b.i0 ? hi - 10 * (b.i0 + 1) + 1 : 0;
    return b;
}

// Ten-times-finer resampling: output (x, y) is the sum of the fine copy over the box around
// (colC(x), rowC(y)) (fine samples), divided by 100 and truncated. Taken from the original pixels.
template <class ColC, class RowC>
void ResampleFine(const float* src, Geometry g, ColC colC, RowC rowC, WORD* out) {
    const std::ptrdiff_t w = g.sizeX;
    for (int y = 0; y < g.sizeY; ++y) {
        const BoxCover cy = Cover(rowC(y), g.sizeY);
        WORD* row = out + y * w;
        if (cy.w0 == 0) {
            std::fill(row, row + w, WORD{0});
            continue;
        }
        const float* r0 = src + cy.i0 * w;
        const float* r1 = cy.w1 ? r0 + w : nullptr;
        for (int x = 0; x < g.sizeX; ++x) {
            const BoxCover cx = Cover(colC(x), g.sizeX);
            if (cx.w0 == 0) {
                row[x] = 0;
                continue;
            }
            auto rowSum = [&](const float* r) {
                std::int64_t s = static_cast<std::int64_t>(cx.w0) * static_cast<int>(r[cx.i0]);
                if (cx.w1) s += static_cast<std::int64_t>(cx.w1) * static_cast<int>(r[cx.i0 + 1]);
                return s;
            };
            std::int64_t s = cy.w0 * rowSum(r0);
            if (r1) s += cy.w1 * rowSum(r1);
            // A full box has 100 samples, so dividing by 100 gives the mean. A box clipped at the
            // edge has fewer: 50 samples of 40 give 20.
            row[x] = Capped(s / 100, kSumCap);
        }
    }
}

}   // namespace

// Output x reads source x - shiftXPx, so a positive shift moves the image right, or down for y.
// Shift 1.5 makes output 3 read source 1.5.
void ShiftBilinear(const float* src, Geometry g, double shiftXPx, double shiftYPx, WORD* out) {
    ResampleBilinear(
        src, g, [=](int x) { return static_cast<float>(x - shiftXPx); },
        [=](int y) { return static_cast<float>(y - shiftYPx); }, out);
}

// At zero shift the centre 10x + 5 covers exactly pixel x. Shift 0.3 moves it to 10x + 2, taking 3
// samples of pixel x - 1 and 7 of pixel x.
void ShiftFine(const float* src, Geometry g, double shiftXPx, double shiftYPx, WORD* out) {
    ResampleFine(
        src, g, [=](int x) { return 10.0 * x - 10.0 * shiftXPx + 5.0; },
        [=](int y) { return 10.0 * y - 10.0 * shiftYPx + 5.0; }, out);
}

// Positions scale about the frame centre, so a factor above 1 reads farther out and shrinks the
// content. With width 100 and factor 2, output 75 reads 100, beyond maxX 99, and becomes 0.
void ShrinkBilinear(const float* src, Geometry g, double factorX, double factorY, WORD* out) {
    const float mx = static_cast<float>(g.sizeX * 0.5), my = static_cast<float>(g.sizeY * 0.5);
    ResampleBilinear(
        src, g, [=](int x) { return static_cast<float>(mx + (x - mx) * factorX); },
        [=](int y) { return static_cast<float>(my + (y - my) * factorY); }, out);
}

// At factor 1 the centre is 10x + 5, which is the identity. The column that stays put is where 10x
// = mx, e.g. x 49 for width 100.
void ShrinkFine(const float* src, Geometry g, double factorX, double factorY, WORD* out) {
    const int mx = 5 * g.sizeX - 10, my = 5 * g.sizeY - 10;
    ResampleFine(
        src, g, [=](int x) { return mx + 5 + (10.0 * x - mx) * factorX; },
        [=](int y) { return my + 5 + (10.0 * y - my) * factorY; }, out);
}

// nm per pixel times 0.001 is µm per pixel, and the drift is negated. Example: 0.5 µm at 100 nm
// per pixel gives -5.
double DriftShiftPx(float driftUm, float nmPerPixel) {
    return -static_cast<double>(driftUm) / (static_cast<double>(nmPerPixel) * 0.001);
}

// Requires equal heights and a combined pixel count strictly below kCompositeLimit, counted in 64
// bits; TopDownFits requires equal widths instead.
bool SideBySideFits(Geometry green, Geometry red) {
    if (green.sizeX < 1 || green.sizeY < 1 || red.sizeX < 1 || red.sizeY != green.sizeY) return false;
    return static_cast<std::int64_t>(green.sizeX + red.sizeX) * green.sizeY < kCompositeLimit;
}

bool TopDownFits(Geometry green, Geometry red) {
    if (green.sizeX < 1 || green.sizeY < 1 || red.sizeY < 1 || red.sizeX != green.sizeX) return false;
    return static_cast<std::int64_t>(green.sizeY + red.sizeY) * green.sizeX < kCompositeLimit;
}

// Output rows are g.sizeX + r.sizeX long, with green on the left. Only g.sizeY rows are copied, so
// the heights must match.
void SideBySide(const WORD* green, Geometry g, const WORD* red, Geometry r, WORD* out) {
    const std::ptrdiff_t L = g.sizeX + r.sizeX;
    for (int y = 0; y < g.sizeY; ++y) {
        std::copy_n(green + y * static_cast<std::ptrdiff_t>(g.sizeX), g.sizeX, out + y * L);
        std::copy_n(red + y * static_cast<std::ptrdiff_t>(r.sizeX), r.sizeX, out + y * L + g.sizeX);
    }
}

// With equal widths, green's rows followed by red's rows already form the stacked image.
void TopDown(const WORD* green, Geometry g, const WORD* red, Geometry r, WORD* out) {
    std::copy_n(green, g.Pixels(), out);
    std::copy_n(red, r.Pixels(), out + g.Pixels());
}

// All frames are kept when they fit or the strip is empty. Otherwise the count is the number of
// whole strips the limit allows, by truncating division.
int KymographFramesThatFit(int profLen, int profWidth, int frames) {
    const std::int64_t strip = static_cast<std::int64_t>(profLen) * profWidth;
    if (strip <= 0 || strip * frames < kCompositeLimit) return frames;
    return static_cast<int>(kCompositeLimit / strip);
}

// The profile is three times wider, with a 6-pixel border on every side: 3 rows plus 12 border
// rows gives 15.
Geometry KymoProfileGeometry(int profLen) { return {3 * profLen + 12, 15}; }

// Rows 6..8 copy source row `row`, and output x maps to column x0 + x / 3 - 2. So x 6, 7 and 8 all
// take x0, and each profile pixel becomes a 3 x 3 block. Columns or a row outside the frame stay
// 0.
void KymoProfileFrame(const WORD* src, Geometry g, int x0, int row, int profLen, WORD* out) {
    const Geometry o = KymoProfileGeometry(profLen);
    std::fill_n(out, o.Pixels(), WORD{0});
    const bool rowInside = row >= 0 && row < g.sizeY;
    for (int y = 6; y < 9; ++y) {
        WORD* dst = out + static_cast<std::ptrdiff_t>(y) * o.sizeX;
        for (int x = 6; x < 3 * profLen + 6; ++x) {
            const int col = x0 + x / 3 - 2;
            if (rowInside && col >= 0 && col < g.sizeX) dst[x] = src[static_cast<std::ptrdiff_t>(row) * g.sizeX + col];
        }
    }
}

}   // namespace pxwrite
