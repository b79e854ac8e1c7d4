/*
 * Rasterises relief quadrilaterals into a 24-bit row buffer in front-to-back order, keeping one
 * bit per pixel in taken_ so the first quadrilateral to reach a pixel owns it. Quad builds each
 * edge's stepping data and sorts the rows where sloped edges step or cross. Those rows are drawn
 * pixel by pixel through Row and Put. The rows between them, where only vertical edges pass, are
 * filled column by column through Column, up to 64 rows a word. Callers must pass the nearest
 * quadrilaterals first, because later ones never overwrite.
 */
#include "display/ReliefRaster.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pxrelief {

namespace {

using i64 = std::int64_t;
using i128 = __int128;

// ceil(num / den) for den > 0.
template <class W>
i64 CeilDiv(W num, W den) {
    // Division truncates toward zero, so only a positive remainder needs the extra 1: 7 / 2 gives
    // 4, while -7 / 2 already gives -3.
    const W q = num / den, r = num % den;
    return i64(r > 0 ? q + 1 : q);
}

void ToBgr(TColor c, std::uint8_t out[3]) {
    // With 0x00BBGGRR, bits 16 .. 23 are blue, so the bytes come out B, G, R in the order the rows
    // store them.
    const auto v = static_cast<std::uint32_t>(c);
    out[0] = std::uint8_t(v >> 16);
    out[1] = std::uint8_t(v >> 8);
    out[2] = std::uint8_t(v);
}

struct Interval {
    i64 lo, hi;   // inclusive
};

// Sorts a few values in place (at most 8 here).
template <class T, class Less>
void SortFew(T* v, int n, Less less) {
    // Insertion sort; equal values keep their order.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

}   // namespace

// words_ is the height in 64-bit words rounded up, so 100 rows take 2 words per column. All bits
// start clear, so every pixel starts free.
FrontToBack::FrontToBack(std::uint8_t* rows, std::ptrdiff_t stride, int width, int height)
    : rows_(rows),
      stride_(stride),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      words_((height_ + 63) / 64),
      taken_(std::size_t(width_) * std::size_t(words_), 0) {}

void FrontToBack::Put(int x, int y, const std::uint8_t* bgr) {
    // x and y must already lie inside the picture; Row passes only clipped positions.
    std::uint64_t& w = taken_[std::size_t(x) * std::size_t(words_) + std::size_t(y >> 6)];
    const std::uint64_t bit = std::uint64_t(1) << (y & 63);
    // A nearer quadrilateral already owns this pixel, so it is left untouched.
    if (w & bit) return;
    w |= bit;
    std::memcpy(rows_ + std::ptrdiff_t(y) * stride_ + std::ptrdiff_t(x) * 3, bgr, 3);
}

// Rows [y0, y1) of column x, each pixel not yet taken.
void FrontToBack::Column(int x, int y0, int y1, const std::uint8_t* bgr) {
    std::uint64_t* col = &taken_[std::size_t(x) * std::size_t(words_)];
    std::uint8_t* base = rows_ + std::ptrdiff_t(x) * 3;
    for (int y = y0; y < y1;) {
        const int w = y >> 6, end = std::min(y1, (w + 1) * 64);
        const int from = y & 63, count = end - y;
        // A full word needs its own mask because shifting by 64 is undefined. Example: rows 60 ..
        // 69 take bits 60 .. 63 of word 0, then bits 0 .. 5 of word 1.
        const std::uint64_t mask = (count == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << count) - 1)) << from;
        // Only bits that were clear are painted, but every bit in the mask is marked taken.
        std::uint64_t fresh = mask & ~col[w];
        col[w] |= mask;
        while (fresh) {
            // Handles the lowest set bit first; fresh &= fresh - 1 then clears it.
            const int row = w * 64 + __builtin_ctzll(fresh);
            std::memcpy(base + std::ptrdiff_t(row) * stride_, bgr, 3);
            fresh &= fresh - 1;
        }
        y = end;
    }
}

// Row y of the quadrilateral with edges e[0..3], pixels [x0, x1): the outline pixels each edge steps
// in this row, and the inside between pairs of the edges' crossings (rounded up).
template <class W>
void FrontToBack::Row(const Edge* e, int y, int x0, int x1, const std::uint8_t* brush, const std::uint8_t* pen) {
    Interval outline[4];
    int lines = 0;
    i64 cross[4];
    int m = 0;
    for (int k = 0; k < 4; ++k) {
        const Edge& d = e[k];
        const i64 n = d.xMajor ? d.adx : d.ady;
        if (n > 0) {
            if (!d.xMajor) {
                // For a y-major edge, step i is the row offset from the start. Steps 0 .. n - 1
                // are drawn, which leaves out the end pixel.
                const i64 i = (y - d.ay) * d.sy;
                if (i >= 0 && i < n) {
                    // The x offset is round(i * adx / n) with halves rounded down. Example: n 2,
                    // adx 1 and i 1 give (2 + 1) / 4 = 0, so the half goes toward the start.
                    const i64 minor = i64((W(2) * i * d.adx + n - 1) / (W(2) * n));
                    const i64 x = d.ax + d.sx * minor;
                    outline[lines++] = {x, x};
                }
            } else {
                const i64 minor = (y - d.ay) * d.sy;
                i64 i0 = 0, i1 = 0;
                if (d.ady == 0) {
                    // A horizontal edge lies entirely on its start row.
                    if (minor == 0) i1 = n;
                } else if (minor >= 0) {
                    // For an x-major edge, the steps whose rounded y offset equals minor run from
                    // i0 to i1 - 1. Example: for edge (0, 0) to (4, 1), row 0 gets steps 0 .. 2
                    // (i1 = ceil(5 / 2) = 3) and row 1 gets step 3. Step 4 is the end pixel and is
                    // left out.
                    i0 = CeilDiv<W>(W(2) * minor * n - n + 1, W(2) * d.ady);
                    i1 = CeilDiv<W>(W(2) * (minor + 1) * n - n + 1, W(2) * d.ady);
                }
                i0 = std::max<i64>(i0, 0);
                i1 = std::min<i64>(i1, n);
                if (i0 < i1) {
                    const i64 xa = d.ax + d.sx * i0, xb = d.ax + d.sx * (i1 - 1);
                    outline[lines++] = {std::min(xa, xb), std::max(xa, xb)};
                }
            }
        }
        // An edge counts only when exactly one of its ends is at or above y. A vertex shared by
        // two edges therefore counts once, and horizontal edges never cross.
        if ((d.ay <= y) == (d.zy <= y)) continue;
        i64 dy = d.zy - d.ay, num = d.ax * dy + (y - d.ay) * (d.zx - d.ax), den = dy;
        if (den < 0) {
            num = -num;
            den = -den;
        }
        // Takes the ceiling of the crossing x, so a pixel is inside when its top-left corner is at
        // or right of the crossing. For example, -7 / 2 gives -3.
        cross[m++] = num >= 0 ? (num + den - 1) / den : -((-num) / den);
    }
    // After sorting, the pairs (0, 1), (2, 3) bound the inside by the odd-even rule.
    SortFew(cross, m, [](i64 a, i64 b) { return a < b; });
    // The span starts empty, with lo above hi, grows to cover every outline pixel and inside span,
    // and is then clipped to [x0, x1).
    i64 lo = x1, hi = x0 - 1;
    for (int k = 0; k < lines; ++k) {
        lo = std::min(lo, outline[k].lo);
        hi = std::max(hi, outline[k].hi);
    }
    for (int k = 0; k + 1 < m; k += 2)
        if (cross[k] < cross[k + 1]) {
            lo = std::min(lo, cross[k]);
            hi = std::max(hi, cross[k + 1] - 1);
        }
    lo = std::max<i64>(lo, x0);
    hi = std::min<i64>(hi, x1 - 1);
    for (i64 x = lo; x <= hi; ++x) {
        bool onLine = false;
        for (int k = 0; k < lines && !onLine; ++k) onLine = outline[k].lo <= x && x <= outline[k].hi;
        // The outline is tested first, so a pixel that is both outline and inside takes the pen.
        if (onLine) {
            Put(int(x), y, pen);
            continue;
        }
        for (int k = 0; k + 1 < m; k += 2)
            if (cross[k] <= x && x < cross[k + 1]) {
                Put(int(x), y, brush);
                break;
            }
    }
}

void FrontToBack::Quad(const std::array<TPoint, 4>& q, TColor brushColor, TColor penColor) {
    std::uint8_t brush[3], pen[3];
    ToBgr(brushColor, brush);
    ToBgr(penColor, pen);
    i64 l = q[0].x, t = q[0].y, r = l, b = t;
    for (const TPoint& p : q) {
        l = std::min<i64>(l, p.x);
        r = std::max<i64>(r, p.x);
        t = std::min<i64>(t, p.y);
        b = std::max<i64>(b, p.y);
    }
    // r + 1 and b + 1 are used because the corners are inclusive pixels.
    const int x0 = int(std::max<i64>(l, 0)), x1 = int(std::min<i64>(r + 1, width_));
    const int y0 = int(std::max<i64>(t, 0)), y1 = int(std::min<i64>(b + 1, height_));
    if (x0 >= x1 || y0 >= y1) return;
    // The quadrilateral is counted once its clipped box is non-empty, even when every pixel in it
    // is already taken.
    ++drawn_;
    // Coordinates within +-2^29 keep every product of the stepping within 64 bits.
    constexpr i64 kSmall = i64(1) << 29;
    // Outside this range, Row uses 128-bit products.
    const bool small = l > -kSmall && r < kSmall && t > -kSmall && b < kSmall;

    Edge e[4];
    // Rows where an edge that is not vertical steps or crosses, and the end rows of vertical edges:
    // drawn row by row. Between them only vertical edges pass, the same way in every row.
    Interval special[8];
    int specials = 0;
    for (int k = 0; k < 4; ++k) {
        const TPoint& a = q[k];
        const TPoint& z = q[(k + 1) % 4];
        Edge& d = e[k];
        d.ax = a.x;
        d.ay = a.y;
        d.zx = z.x;
        d.zy = z.y;
        const i64 dx = d.zx - d.ax, dy = d.zy - d.ay;
        d.adx = dx < 0 ? -dx : dx;
        d.ady = dy < 0 ? -dy : dy;
        d.sx = dx < 0 ? -1 : 1;
        d.sy = dy < 0 ? -1 : 1;
        d.xMajor = d.adx >= d.ady;
        // A sloped or horizontal edge matters on every row of its span. A vertical edge matters
        // only at its two end rows, where its stepping starts and its end pixel is left out.
        if (dx != 0) {
            special[specials++] = {std::min(d.ay, d.zy), std::max(d.ay, d.zy)};
        } else {
            special[specials++] = {d.ay, d.ay};
            special[specials++] = {d.zy, d.zy};
        }
    }
    // Sorting by first row lets the scan below meet the special rows in order.
    SortFew(special, specials, [](const Interval& a, const Interval& b) { return a.lo < b.lo; });

    int s = 0;
    for (i64 y = y0; y < y1;) {
        while (s < specials && special[s].hi < y) ++s;
        // A special row is drawn exactly by Row.
        if (s < specials && special[s].lo <= y) {
            if (small) Row<i64>(e, int(y), x0, x1, brush, pen);
            else Row<i128>(e, int(y), x0, x1, brush, pen);
            ++y;
            continue;
        }
        // The rows up to the next special row, or to the picture's end, all look alike and are
        // filled together.
        const i64 end = std::min<i64>(s < specials ? special[s].lo : y1, y1);
        // A run of rows crossed by vertical edges only: a pen pixel on each, the inside between pairs.
        i64 xs[4];
        int n = 0;
        // Only vertical edges that strictly span y are collected; their end rows were drawn as
        // special rows.
        for (const Edge& d : e)
            if (d.zx == d.ax && std::min(d.ay, d.zy) < y && y < std::max(d.ay, d.zy)) xs[n++] = d.ax;
        SortFew(xs, n, [](i64 a, i64 b) { return a < b; });
        // This matches Row: a vertical edge puts the pen on its own x and crosses at that same x.
        // So pixels xs[k] .. xs[k + 1] are filled, with the pen at both ends and the brush
        // between.
        for (int k = 0; k + 1 < n; k += 2)
            for (i64 x = std::max<i64>(xs[k], x0); x <= std::min<i64>(xs[k + 1], x1 - 1); ++x)
                Column(int(x), int(y), int(end), x == xs[k] || x == xs[k + 1] ? pen : brush);
        // Continues at the next special row.
        y = end;
    }
}

}   // namespace pxrelief
