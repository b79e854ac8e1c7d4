/*
 * Implements per-pixel mask and arithmetic operations, spatial filters and temporal filters on
 * 16-bit frames. The out-of-place 5x5 filters share ForEachRun5. It copies the border the filter
 * cannot reach through CopyBorder, then passes runs of up to 256 pixels of a row to a lambda,
 * which correlates them with CorrelateRun and converts the accumulator. The in-place medians reuse
 * left neighbours that were already replaced, so they first compute order statistics of the
 * untouched window pixels for a whole run and then chain the clamps. The temporal filters write
 * each frame into a caller-owned ring of slots, advance a position struct the caller holds, and
 * give output only once enough slots are filled.
 */
#include "filtering/Filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace pxfilt {

namespace {

// Largest interior index range [lo, size - 1 - hi] of one dimension; empty when size is too small.
struct Reach {
    int lo, hi;   // first and last filtered index
    bool empty() const { return hi < lo; }
};
// For size 10 and the 5x5 reach (2, 3) this gives {2, 6}, so indices 2 .. 6 are filtered; size 5
// gives {2, 1}, which is empty.
Reach ReachOf(int size, int lo, int hi) { return {lo, size - 1 - hi}; }

// Copies the pixels of in outside rows ry and columns rx to out (everything when the reach is empty).
void CopyBorder(const WORD* in, WORD* out, int sizeX, int sizeY, Reach ry, Reach rx) {
    // Zero or negative dimensions write nothing, so the size_t products below cannot wrap.
    if (sizeX <= 0 || sizeY <= 0) return;
    if (ry.empty() || rx.empty()) {
        std::memcpy(out, in, sizeof(WORD) * static_cast<std::size_t>(sizeX) * sizeY);
        return;
    }
    const std::size_t w = static_cast<std::size_t>(sizeX);
    // Copies the top rows 0 .. ry.lo-1 and the bottom rows ry.hi+1 .. sizeY-1 whole; inside rows
    // only their left rx.lo and right sizeX-1-rx.hi pixels are copied, and the core is left for
    // the caller to write.
    std::memcpy(out, in, sizeof(WORD) * w * ry.lo);
    std::memcpy(out + w * (ry.hi + 1), in + w * (ry.hi + 1), sizeof(WORD) * w * (sizeY - 1 - ry.hi));
    for (int i = ry.lo; i <= ry.hi; ++i) {
        const std::size_t row = w * i;
        std::memcpy(out + row, in + row, sizeof(WORD) * rx.lo);
        std::memcpy(out + row + rx.hi + 1, in + row + rx.hi + 1, sizeof(WORD) * (sizeX - 1 - rx.hi));
    }
}

WORD Saturate(double v) {
    // The negated test also catches NaN, so NaN and negatives become 0; values at or above 65535
    // saturate, and the rest truncate toward zero.
    if (!(v > 0.0)) return 0;
    if (v >= kMaxCount) return kMaxCount;
    return static_cast<WORD>(v);
}
// The integer overload clamps before the narrowing cast, so large or negative sums cannot wrap.
WORD Saturate(std::int64_t v) { return static_cast<WORD>(std::clamp<std::int64_t>(v, 0, kMaxCount)); }

// Compare-exchange: afterwards a holds the smaller value and b the larger.
template <class T>
inline void Sort2(T& a, T& b) {
    const T lo = std::min(a, b);
    b = std::max(a, b);
    a = lo;
}
template <class T>
inline T Med3(T a, T b, T c) {
    // Branch-free median of three: min(a, b) is the lower candidate and min(max(a, b), c) caps the
    // upper; for (7, 2, 5) this gives max(2, min(7, 5)) = 5.
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}
template <class T>
inline T Med5(T p0, T p1, T p2, T p3, T p4) {
    // This seven-step network guarantees only that p2 ends as the middle of the five values; the
    // other wires need not be sorted.
    Sort2(p0, p1);
    Sort2(p3, p4);
    Sort2(p0, p3);
    Sort2(p1, p4);
    Sort2(p1, p2);
    Sort2(p2, p3);
    Sort2(p1, p2);
    return p2;
}
template <class T>
inline T Med7(T p0, T p1, T p2, T p3, T p4, T p5, T p6) {
    // Thirteen compare-exchanges bring the fourth smallest of the seven values to p3.
    Sort2(p0, p5);
    Sort2(p0, p3);
    Sort2(p1, p6);
    Sort2(p2, p4);
    Sort2(p0, p1);
    Sort2(p3, p5);
    Sort2(p2, p6);
    Sort2(p2, p3);
    Sort2(p3, p6);
    Sort2(p4, p5);
    Sort2(p1, p4);
    Sort2(p1, p3);
    Sort2(p3, p4);
    return p3;
}
// 5x5 kernels, row 0 on the window's top row.
constexpr int kMeanMask[25] = {0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0};
// kMeanMask has 21 ones with zero corners, hence the division by 21 in SmoothFilter and
// MaskFilter. kSobelHorz has negative top rows, a zero middle row and positive bottom rows, so it
// responds to change down the columns; kSobelVert is its transpose and responds to change across
// them.
constexpr int kSobelHorz[25] = {0, -4, -4, -4, 0, -1, -2, -2, -2, -1, 0, 0, 0, 0, 0, 1, 2, 2, 2, 1, 0, 4, 4, 4, 0};
constexpr int kSobelVert[25] = {0, -1, 0, 1, 0, -4, -2, 0, 2, 4, -4, -2, 0, 2, 4, -4, -2, 0, 2, 4, 0, -1, 0, 1, 0};

// Reach of the 5x5 filters: two rows/columns kept at the top/left, three at the bottom/right.
constexpr int kLo5 = 2, kHi5 = 3;

}   // namespace

WORD Median3(WORD a, WORD b, WORD c) { return Med3(a, b, c); }
WORD Median5(const WORD* v) { return Med5(v[0], v[1], v[2], v[3], v[4]); }
WORD Median7(const WORD* v) { return Med7(v[0], v[1], v[2], v[3], v[4], v[5], v[6]); }

// ---- Mask modes ---------------------------------------------------------------------------------------

void BooleanMask(WORD* data, const WORD* mask, int pixels) {
    for (int i = 0; i < pixels; ++i)
        if (mask[i] == 0) data[i] = 0;
}

void SubtractMask(WORD* data, const WORD* mask, int pixels) {
    // Comparing first keeps the unsigned difference from wrapping.
    for (int i = 0; i < pixels; ++i) data[i] = data[i] > mask[i] ? static_cast<WORD>(data[i] - mask[i]) : 0;
}

void EqualizerMask(WORD* data, const float* factors, int pixels) {
    // The product is taken in float, then widened so that the double Saturate turns negatives and
    // NaN into 0 and caps at 65535.
    for (int i = 0; i < pixels; ++i) data[i] = Saturate(static_cast<double>(static_cast<float>(data[i]) * factors[i]));
}

void RatioMask(WORD* data, const WORD* mask, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        if (mask[i] == 0) {
            data[i] = 0;
            continue;
        }
        // a is the float quotient truncated toward zero. For example, data 300 and mask 100 give a
        // 3 and p 900, which is kept; data 1500 and mask 100 give a 15 and p 22500, which becomes
        // 0.
        const auto a = static_cast<std::int64_t>(static_cast<float>(data[i]) / static_cast<float>(mask[i]));
        const std::int64_t p = a * data[i];
        data[i] = p < 20000 ? static_cast<WORD>(p) : 0;
    }
}

void EqualizerFactors(const WORD* mask, int pixels, float* factors) {
    WORD top = 0;
    // Factors need the whole mask scanned first for its largest value; for example, a top of 4000
    // and a mask of 1000 give 4.0. A zero mask pixel gets 1.0, so EqualizerMask leaves that pixel
    // as it is.
    for (int i = 0; i < pixels; ++i) top = std::max(top, mask[i]);
    for (int i = 0; i < pixels; ++i)
        factors[i] = mask[i] > 0 ? static_cast<float>(static_cast<double>(top) / mask[i]) : 1.0f;
}

// ---- Per-pixel arithmetic -------------------------------------------------------------------------------

void SubtractCrossTalk(WORD* data, const WORD* other, int pixels, double fraction) {
    for (int i = 0; i < pixels; ++i) {
        // For example, other 1000 and fraction 0.15 give d 150, so data 400 becomes 250; data at
        // or below d becomes 0, and a negative fraction adds to data, saturating at 65535.
        const double d = std::trunc(other[i] * fraction);
        data[i] = d < data[i] ? Saturate(static_cast<std::int64_t>(data[i] - d)) : 0;
    }
}

void SubtractPrevFrame(WORD* data, WORD* previous, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        const WORD v = data[i];
        data[i] = v > previous[i] ? static_cast<WORD>(v - previous[i]) : 0;
        // previous receives the raw incoming value, not the difference, so the next call subtracts
        // the unfiltered frame.
        previous[i] = v;
    }
}

// ---- Spatial filters ------------------------------------------------------------------------------------

namespace {
// In-place 3x3 median. The left neighbour x of a window is the only value replaced in this row, so
// the median of the window is x clamped to the 4th and 5th smallest of the other eight; those
// bounds are found for a run of pixels first (independent, vectorisable), then the clamps chain.
void SpatMedian3(WORD* data, int sizeX, int sizeY) {
    // Each row is handled in chunks of at most kRun columns, which bounds the stack buffers lo and
    // hi.
    constexpr int kRun = 256;
    WORD lo[kRun], hi[kRun];
    const std::ptrdiff_t w = sizeX;
    for (int i = 1; i < sizeY - 1; ++i) {
        const WORD* up = data + (i - 1) * w;
        WORD* mid = data + i * w;
        const WORD* dn = mid + w;
        // x carries the left neighbour across chunks. It starts as the border pixel mid[0], which
        // is never changed, and then becomes each written result.
        WORD x = mid[0];
        for (int j0 = 1; j0 < sizeX - 1; j0 += kRun) {
            // Chunks cover the interior columns 1 .. sizeX-2; for example, sizeX 600 gives chunks
            // at 1 (256 columns), 257 (256) and 513 (86).
            const int m = std::min(kRun, sizeX - 1 - j0);
            for (int t = 0; t < m; ++t) {
                const int j = j0 + t;
                // These are the eight window pixels other than the left neighbour: the row above
                // (already replaced), the right neighbour, the row below, and the centre, which is
                // not yet written.
                WORD a0 = up[j - 1], a1 = up[j], a2 = up[j + 1], a3 = mid[j + 1];
                WORD b0 = dn[j - 1], b1 = dn[j], b2 = dn[j + 1], b3 = mid[j];
                // Five compare-exchanges sort each quadruple ascending, so that a0 <= a1 <= a2 <=
                // a3.
                Sort2(a0, a1);
                Sort2(a2, a3);
                Sort2(a0, a2);
                Sort2(a1, a3);
                Sort2(a1, a2);
                Sort2(b0, b1);
                Sort2(b2, b3);
                Sort2(b0, b2);
                Sort2(b1, b3);
                Sort2(b1, b2);
                // 4th and 5th smallest of the two sorted quadruples
                lo[t] = std::min(std::min(std::min(b3, std::max(a0, b2)), std::min(std::max(a1, b1), std::max(a2, b0))),
                                 a3);
                // With lo the 4th and hi the 5th smallest of the eight, the nine-pixel median is x
                // clamped into [lo, hi]. For the values 1 .. 8, lo is 4 and hi is 5; x 0 gives 4,
                // x 9 gives 5, and x 4 stays 4.
                hi[t] = std::max(std::max(std::max(b0, std::min(a3, b1)), std::max(std::min(a2, b2), std::min(a1, b3))),
                                 a0);
            }
            // This pass is sequential, because each result becomes the next pixel's x; that is why
            // the bounds were computed in a separate loop.
            for (int t = 0; t < m; ++t) {
                x = std::min(std::max(x, lo[t]), hi[t]);
                mid[j0 + t] = x;
            }
        }
    }
}

// Comparators (lower wire first) that bring the 11th, 12th and 13th smallest of 23 values to
// wires 10, 11, 12: Batcher's odd-even merge sort of 32 wires without the comparators that touch
// wires 23 .. 31 (they would hold +infinity) or cannot reach the three wires.
const std::vector<std::pair<int, int>>& MiddleOf23() {
    // The pruned network is built once, on the first call, and is shared by every later call.
    static const std::vector<std::pair<int, int>> net = [] {
        constexpr int n = 32, used = 23;
        std::vector<std::pair<int, int>> all;
        // Enumerates the merge sort's compare-exchanges in network order; a pair is kept only when
        // both wires lie in the same 2p block and the upper wire is below 23.
        for (int p = 1; p < n; p *= 2)
            for (int k = p; k >= 1; k /= 2)
                for (int j = k % p; j + k < n; j += 2 * k)
                    for (int i = 0; i < std::min(k, n - j - k); ++i)
                        if ((i + j) / (2 * p) == (i + j + k) / (2 * p) && i + j + k < used)
                            all.push_back({i + j, i + j + k});
        bool need[used] = {};
        need[10] = need[11] = need[12] = true;
        std::vector<std::pair<int, int>> kept;
        // Walking backwards, a comparator is kept when either of its wires still influences wires
        // 10 .. 12; keeping it marks both wires as needed for earlier comparators.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (!need[it->first] && !need[it->second]) continue;
            need[it->first] = need[it->second] = true;
            kept.push_back(*it);
        }
        // The kept pairs were collected last-first, so reversing restores network order.
        std::reverse(kept.begin(), kept.end());
        return kept;
    }();
    return net;
}

// In-place 5x5 median. The two left neighbours x1, x2 are the only values of the window replaced
// in this row; the median of the 25 is the median of x1, x2 and the 11th to 13th smallest of the
// other 23, which a run of pixels gets at once from a comparator network.
void SpatMedian5(WORD* data, int sizeX, int sizeY) {
    const auto& net = MiddleOf23();
    constexpr int kRun = 128;
    // v[q][t] is the q-th window pixel of column j0+t, so each compare-exchange runs over
    // contiguous memory; the buffer holds 23 x 128 values on the stack.
    WORD v[23][kRun];
    const std::ptrdiff_t w = sizeX;
    for (int i = 2; i < sizeY - 2; ++i) {
        WORD* mid = data + i * w;
        // x1 and x2 are the two left neighbours; they start as the border pixels mid[0] and
        // mid[1], which are never changed.
        WORD x1 = mid[0], x2 = mid[1];
        for (int j0 = 2; j0 < sizeX - 2; j0 += kRun) {
            const int m = std::min(kRun, sizeX - 2 - j0);
            int q = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    // Skipping the two left neighbours leaves 23 pixels: 10 above, the centre with
                    // its two right neighbours, and 10 below.
                    if (dy == 0 && dx < 0) continue;
                    const WORD* src = mid + dy * w + j0 + dx;
                    std::copy(src, src + m, v[q++]);
                }
            for (const auto& [a, b] : net) {
                WORD* pa = v[a];
                WORD* pb = v[b];
                for (int t = 0; t < m; ++t) {
                    const WORD lo = std::min(pa[t], pb[t]);
                    pb[t] = std::max(pa[t], pb[t]);
                    pa[t] = lo;
                }
            }
            for (int t = 0; t < m; ++t) {
                // With x1 and x2 both below the 11th smallest of the others, the 13th of all 25 is
                // that 11th, and Med5 also picks it; other placements of x1 and x2 shift the pick
                // within the 11th .. 13th the same way.
                const WORD x = Med5(x1, x2, v[10][t], v[11][t], v[12][t]);
                mid[j0 + t] = x;
                // Shifts the window: the new result becomes the nearer left neighbour of the next
                // pixel.
                x1 = x2;
                x2 = x;
            }
        }
    }
}
}   // namespace

void SpatMedian(WORD* data, int sizeX, int sizeY, int radiusPx) {
    // A radius of 0 or below also gets the 3x3 median, and any radius of 2 or more gets 5x5.
    if (radiusPx < 2) SpatMedian3(data, sizeX, sizeY);
    else SpatMedian5(data, sizeX, sizeY);
}

namespace {
// Integer 5x5 correlation of in around (i, j).
inline int Correlate5(const WORD* in, std::ptrdiff_t w, int i, int j, const int* kernel) {
    // k points at the centre column of kernel row dy, so k[dx] for dx -2 .. 2 covers that row; the
    // only caller keeps (i, j) at least 3 pixels from every edge.
    int s = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        const WORD* row = in + (i + dy) * w + j;
        const int* k = kernel + (dy + 2) * 5 + 2;
        for (int dx = -2; dx <= 2; ++dx) s += row[dx] * k[dx];
    }
    return s;
}

constexpr int kRowRun = 256;   // pixels of a row handled together by the row-run filters

// 5x5 correlation of m pixels of row i from column j: acc[t] = sum over the kernel's non-zero cells,
// added in row order (the same order per pixel as a pixel-by-pixel loop).
template <class T>
void CorrelateRun(const WORD* in, std::ptrdiff_t w, int i, int j, int m, const T* kernel, T* acc) {
    // Zero kernel cells are skipped, so kMeanMask costs 21 passes. k / 5 - 2 and k % 5 - 2 turn
    // the flat index into dy and dx; for example, k 7 gives dy -1 and dx 0.
    std::fill(acc, acc + m, T{});
    for (int k = 0; k < 25; ++k) {
        const T c = kernel[k];
        if (c == T{}) continue;
        const WORD* row = in + (i + k / 5 - 2) * w + j + k % 5 - 2;
        for (int t = 0; t < m; ++t) acc[t] += static_cast<T>(row[t]) * c;
    }
}

// Calls finish(row, first column, count) for runs of pixels over the reach of the 5x5 filters.
template <class Finish>
void ForEachRun5(const WORD* in, WORD* out, int sizeX, int sizeY, Finish finish) {
    // Reach (2, 3) filters rows and columns 2 .. size-4, so a frame with either dimension below 6
    // is copied whole.
    const Reach ry = ReachOf(sizeY, kLo5, kHi5), rx = ReachOf(sizeX, kLo5, kHi5);
    CopyBorder(in, out, sizeX, sizeY, ry, rx);
    if (ry.empty() || rx.empty()) return;
    // The last run ends at rx.hi; for example, sizeX 600 gives runs at 2 (256 pixels), 258 (256)
    // and 514 (83).
    for (int i = ry.lo; i <= ry.hi; ++i)
        for (int j = rx.lo; j <= rx.hi; j += kRowRun) finish(i, j, std::min(kRowRun, rx.hi + 1 - j));
}
}   // namespace

void SmoothFilter(const WORD* in, WORD* out, int sizeX, int sizeY) {
    int acc[kRowRun];
    ForEachRun5(in, out, sizeX, sizeY, [&](int i, int j, int m) {
        CorrelateRun(in, sizeX, i, j, m, kMeanMask, acc);
        WORD* o = out + i * static_cast<std::ptrdiff_t>(sizeX) + j;
        // Integer division truncates. The largest sum is 21 x 65535, so the mean fits a WORD
        // without Saturate.
        for (int t = 0; t < m; ++t) o[t] = static_cast<WORD>(acc[t] / 21);
    });
}

void SharpFilter(const WORD* in, WORD* out, int sizeX, int sizeY, double strength) {
    float kernel[25] = {};
    // Sixteen ring cells of -strength/16 and a centre of strength make the kernel sum zero, so a
    // flat area gives 0. For example, strength 2 with a centre of 1000 on a ring of 800 gives 2000
    // - 1600 = 400.
    const auto ring = static_cast<float>(-strength / 16.0);
    for (int k = 0; k < 25; ++k) {
        const int y = k / 5, x = k % 5;
        if (y == 0 || y == 4 || x == 0 || x == 4) kernel[k] = ring;
    }
    kernel[12] = static_cast<float>(strength);
    float acc[kRowRun];   // single precision, cells in row order
    ForEachRun5(in, out, sizeX, sizeY, [&](int i, int j, int m) {
        CorrelateRun(in, sizeX, i, j, m, kernel, acc);
        WORD* o = out + i * static_cast<std::ptrdiff_t>(sizeX) + j;
        for (int t = 0; t < m; ++t) o[t] = Saturate(static_cast<double>(acc[t]));
    });
}

void SobelFilter(const WORD* in, WORD* out, int sizeX, int sizeY) {
    int gV[kRowRun], gH[kRowRun];
    ForEachRun5(in, out, sizeX, sizeY, [&](int i, int j, int m) {
        CorrelateRun(in, sizeX, i, j, m, kSobelVert, gV);
        CorrelateRun(in, sizeX, i, j, m, kSobelHorz, gH);
        WORD* o = out + i * static_cast<std::ptrdiff_t>(sizeX) + j;
        for (int t = 0; t < m; ++t) {
            const std::int64_t v = gV[t], h = gH[t];
            // The squares are formed in 64 bits because their sum can exceed 32 bits; for example,
            // gV 300 and gH 400 give sqrt 500 and an output of 100.
            const double g = std::trunc(std::sqrt(static_cast<double>(v * v + h * h)));
            o[t] = g > 0.0 ? Saturate(std::trunc(g * 0.2)) : 0;
        }
    });
}

void LocalBackgroundSubtraction(const WORD* in, WORD* out, int sizeX, int sizeY, int radiusPx) {
    const int r = radiusPx;
    if (r < 1) {
        // An empty reach makes CopyBorder copy the whole frame.
        CopyBorder(in, out, sizeX, sizeY, Reach{0, -1}, Reach{0, -1});
        return;
    }
    // For example, r 3 on a 100-wide frame filters columns 3 .. 96, and each window stays inside
    // columns 0 .. 98.
    const Reach ry = ReachOf(sizeY, r, r), rx = ReachOf(sizeX, r, r);
    CopyBorder(in, out, sizeX, sizeY, ry, rx);
    if (ry.empty() || rx.empty()) return;
    const std::ptrdiff_t w = sizeX;
    // The window minimum is separable: the minimum over 2r rows of each column, then over 2r
    // columns of those, a run of the row at a time.
    constexpr int kMaxRadius = 64;
    // colMin holds up to m + 2r - 1 column minima, which fits for radii up to 64; larger radii use
    // the direct window scan below.
    WORD colMin[kRowRun + 2 * kMaxRadius];
    for (int i = ry.lo; i <= ry.hi; ++i) {
        for (int j = rx.lo; j <= rx.hi; j += kRowRun) {
            const int m = std::min(kRowRun, rx.hi + 1 - j);
            WORD* o = out + i * w + j;
            const WORD* c = in + i * w + j;
            if (r > kMaxRadius) {
                for (int t = 0; t < m; ++t) {
                    WORD lo = kMaxCount;
                    for (int y = i - r; y < i + r; ++y)
                        for (int x = j + t - r; x < j + t + r; ++x) lo = std::min(lo, in[y * w + x]);
                    // The window contains the centre pixel, so the result lies between 0 and the
                    // centre value.
                    o[t] = static_cast<WORD>(c[t] - std::min(lo, c[t]));
                }
                continue;
            }
            const int cols = m + 2 * r - 1;   // columns j - r .. j + m - 1 + r - 1
            const WORD* top = in + (i - r) * w + j - r;
            std::copy(top, top + cols, colMin);
            // First pass: the minimum down the 2r rows i-r .. i+r-1 for every column the run
            // touches.
            for (int y = 1; y < 2 * r; ++y) {
                const WORD* row = top + y * w;
                for (int t = 0; t < cols; ++t) colMin[t] = std::min(colMin[t], row[t]);
            }
            for (int t = 0; t < m; ++t) {
                WORD lo = colMin[t];
                // Second pass: 2r consecutive column minima starting at t cover columns j+t-r ..
                // j+t+r-1.
                for (int x = 1; x < 2 * r; ++x) lo = std::min(lo, colMin[t + x]);
                o[t] = static_cast<WORD>(c[t] - std::min(lo, c[t]));
            }
        }
    }
}

void RemoveSpecks(const WORD* in, WORD* out, int sizeX, int sizeY) {
    const Reach ry = ReachOf(sizeY, 1, 1), rx = ReachOf(sizeX, 1, 1);
    CopyBorder(in, out, sizeX, sizeY, ry, rx);
    if (ry.empty() || rx.empty()) return;
    const std::ptrdiff_t w = sizeX;
    for (int i = ry.lo; i <= ry.hi; ++i) {
        for (int j = rx.lo; j <= rx.hi; ++j) {
            // c counts and s sums the non-zero pixels of the 3x3 block, read from in, so earlier
            // outputs never feed later ones.
            int c = 0;
            float s = 0.0f;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const WORD v = in[(i + dy) * w + j + dx];
                    if (v != 0) {
                        ++c;
                        s += static_cast<float>(v);
                    }
                }
            const WORD centre = in[i * w + j];
            WORD v = centre;
            // A lone non-zero pixel (c 1) becomes 0, and a zero centre with 6 non-zero neighbours
            // summing to 600 becomes 100. Other cases keep the pixel, including c of 3 or 4 and a
            // zero centre with 4 or fewer non-zero neighbours.
            if (c < 3 && centre != 0) v = 0;
            else if (c > 4 && centre == 0) v = Saturate(static_cast<double>(std::trunc(s / static_cast<float>(c))));
            out[i * w + j] = v;
        }
    }
}

void MaskFilter(const WORD* in, WORD* out, int sizeX, int sizeY) {
    // Reach (3, 4) filters rows and columns 3 .. size-5, which keeps the 7x7 square inside the
    // frame; either dimension below 8 copies the frame whole.
    const Reach ry = ReachOf(sizeY, 3, 4), rx = ReachOf(sizeX, 3, 4);
    CopyBorder(in, out, sizeX, sizeY, ry, rx);
    if (ry.empty() || rx.empty()) return;
    const std::ptrdiff_t w = sizeX;
    for (int i = ry.lo; i <= ry.hi; ++i) {
        for (int j = rx.lo; j <= rx.hi; ++j) {
            std::int64_t s = Correlate5(in, w, i, j, kMeanMask);
            for (int d = -3; d <= 3; ++d) {   // outer ring of the 7x7 square, weight -1
                // The top and bottom rows give 7 cells each, and the sides add 5 each for d -2 ..
                // 2, so the corners are not subtracted twice: 24 ring cells in all.
                s -= in[(i - 3) * w + j + d] + in[(i + 3) * w + j + d];
                if (d > -3 && d < 3) s -= in[(i + d) * w + j - 3] + in[(i + d) * w + j + 3];
            }
            // Division truncates toward zero, and sums of zero or below give 0.
            const std::int64_t q = s / 21;
            out[i * w + j] = q > 0 ? Saturate(q) : 0;
        }
    }
}

// ---- Temporal filters ----------------------------------------------------------------------------------

namespace {
// The offset is computed in size_t, so slot x pixels does not overflow int for large frames.
WORD* Slot(WORD* ring, int slot, int pixels) { return ring + static_cast<std::size_t>(slot) * pixels; }
}   // namespace

void TempMedian(WORD* data, int pixels, WORD* ring, int length, RingPosition& pos) {
    if (pixels <= 0) return;
    // Length is clamped to 1 .. 10, and a position outside the ring restarts at slot 0.
    length = std::clamp(length, 1, kRunningSlots);
    if (pos.curMfr < 0 || pos.curMfr >= length) pos.curMfr = 0;
    std::memcpy(Slot(ring, pos.curMfr, pixels), data, sizeof(WORD) * pixels);
    // After the last slot the ring is marked loaded and wraps to 0; nothing here clears Mloaded,
    // so every later frame is filtered.
    if (++pos.curMfr > length - 1) {
        pos.Mloaded = true;
        pos.curMfr = 0;
    }
    if (!pos.Mloaded) return;
    const WORD* s[kRunningSlots];
    for (int k = 0; k < length; ++k) s[k] = Slot(ring, k, pixels);
    // Lengths 3, 5 and 7 use the fixed networks and length 1 passes the frame. Other lengths take
    // element length/2 of a partial ordering, which for an even length is the upper of the two
    // middle values.
    switch (length) {
    case 1: return;
    case 3:
        for (int i = 0; i < pixels; ++i) data[i] = Med3(s[0][i], s[1][i], s[2][i]);
        return;
    case 5:
        for (int i = 0; i < pixels; ++i) data[i] = Med5(s[0][i], s[1][i], s[2][i], s[3][i], s[4][i]);
        return;
    case 7:
        for (int i = 0; i < pixels; ++i) data[i] = Med7(s[0][i], s[1][i], s[2][i], s[3][i], s[4][i], s[5][i], s[6][i]);
        return;
    default: {
        WORD v[kRunningSlots];
        for (int i = 0; i < pixels; ++i) {
            for (int k = 0; k < length; ++k) v[k] = s[k][i];
            std::nth_element(v, v + length / 2, v + length);
            data[i] = v[length / 2];
        }
    }
    }
}

int RunningSumCalc(WORD* data, int pixels, WORD* ring, int length, RingPosition& pos) {
    if (pixels <= 0) return -1;
    length = std::clamp(length, 1, kRunningSlots);
    if (pos.curMfr < 0 || pos.curMfr >= kRunningSlots) pos.curMfr = 0;
    std::memcpy(Slot(ring, pos.curMfr, pixels), data, sizeof(WORD) * pixels);
    if (++pos.curMfr >= length) {
        pos.Mloaded = true;
        pos.curMfr = 0;
    }
    if (!pos.Mloaded) return -1;
    WORD top = 0;
    for (int i = 0; i < pixels; ++i) {
        std::uint32_t s = 0;
        // An unsigned 32-bit sum of at most 10 x 65535 cannot overflow; it saturates before
        // narrowing, so three frames of 30000 give 65535.
        for (int k = 0; k < length; ++k) s += ring[static_cast<std::size_t>(k) * pixels + i];
        const WORD v = static_cast<WORD>(std::min<std::uint32_t>(s, kMaxCount));
        data[i] = v;
        top = std::max(top, v);
    }
    return top;
}

std::uint8_t RaisedBitsPix(std::uint8_t bitsPix, int maxCount) {
    // For example, bitsPix 12 with maxCount 20000: bits starts at 13, 8192 <= 20000 gives 14,
    // 16384 <= 20000 gives 15, and 32768 stops the loop at 15.
    int bits = bitsPix + 1;
    while (bits < 16 && (1 << bits) <= maxCount) ++bits;
    return static_cast<std::uint8_t>(std::min(bits, 16));
}

void RunningAverageCalc(WORD* data, int pixels, WORD* ring, int length, int frNum, RunningAverageState& st,
                        std::int32_t* sums, WORD* average, bool subtractAverage) {
    if (pixels <= 0) return;
    length = std::clamp(length, 1, kRunningSlots);
    if (st.runningIndex < 0 || st.runningIndex >= length) st.runningIndex = 0;
    std::memcpy(Slot(ring, st.runningIndex, pixels), data, sizeof(WORD) * pixels);
    if (++st.runningIndex >= length) st.runningIndex = 0;
    // filled stops counting at 10, so it only holds back the first frames after a restart.
    st.filled = std::min(st.filled + 1, kRunningSlots);
    // Output needs both frNum and filled to reach length; with length 4, the frame stored 4th is
    // the first to be averaged.
    if (frNum < length || st.filled < length) return;
    for (int i = 0; i < pixels; ++i) {
        std::int32_t s = 0;
        // Only slots 0 .. length-1 are summed, and integer division truncates; for example, 100,
        // 101 and 102 over length 3 give 101.
        for (int k = 0; k < length; ++k) s += ring[static_cast<std::size_t>(k) * pixels + i];
        sums[i] = s;
        average[i] = static_cast<WORD>(s / length);
    }
    if (subtractAverage) {
        // Comparing first keeps the unsigned difference from wrapping.
        for (int i = 0; i < pixels; ++i) data[i] = data[i] > average[i] ? static_cast<WORD>(data[i] - average[i]) : 0;
    } else {
        std::memcpy(data, average, sizeof(WORD) * pixels);
    }
}

void SDimage(const WORD* ring, int pixels, int count, WORD* out) {
    if (count < 1) return;
    // Two float passes per pixel compute the mean, then the squared deviations divided by count.
    // For example, the values 2, 4, 4, 4, 5, 5, 7, 9 give mean 5, variance 4 and an output of 2.
    const float n = static_cast<float>(count);
    for (int i = 0; i < pixels; ++i) {
        float sum = 0.0f;
        for (int k = 0; k < count; ++k) sum += static_cast<float>(ring[i + static_cast<std::size_t>(k) * pixels]);
        const float mean = sum / n;
        float var = 0.0f;
        for (int k = 0; k < count; ++k) {
            const float d = mean - static_cast<float>(ring[i + static_cast<std::size_t>(k) * pixels]);
            var += d * d;
        }
        out[i] = static_cast<WORD>(std::sqrt(var / n));
    }
}

void NLAccumulation(WORD* data, int pixels, std::int32_t* acc) {
    for (int i = 0; i < pixels; ++i) {
        std::int64_t a = std::max(acc[i], 0);
        // The gain shrinks as acc grows: with data 89, acc 0 adds 100/10 = 10, while acc 90 adds
        // 100/100 = 1; acc never exceeds 1000.
        a = std::min<std::int64_t>(a + (data[i] + 11) / (a + 10), 1000);
        acc[i] = static_cast<std::int32_t>(a);
        data[i] = static_cast<WORD>(a);
    }
}

}   // namespace pxfilt
