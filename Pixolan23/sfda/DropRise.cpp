/*
 * Finds, for each pixel, the largest drop and rise of its spot-box intensity over a record, then
 * builds the images and counts the window shows. Each frame is box-summed into a slot of a ring
 * that holds the newest windLen + 10 frames. Masks split the slots into older and newer groups,
 * and Evaluate keeps, per pixel, the largest scaled difference in the Maps along with its frame. A
 * pass needs ClearRingBorder first, because BoxSums leaves the border unwritten. It then needs
 * DetectFrame for frames 0, 1, 2, … in order, and Normalise at the end. The image and count
 * helpers read the normalised maps or the object records.
 */
#include "sfda/DropRise.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pxsfda {

// The boxes of this area read only columns and rows 2 .. size − 3. With sizeX 100 and span 2, the
// area spans columns 4 .. 95.
SummedArea AreaOf(int sizeX, int sizeY, int span) { return {span + 2, sizeX - span - 3, span + 2, sizeY - span - 3}; }

void ClearRingBorder(Ring& ring, int span) {
    if (!ring.buf || ring.sizeX <= 0 || ring.sizeY <= 0) return;
    const std::size_t w = static_cast<std::size_t>(ring.sizeX);
    const std::size_t n = w * static_cast<std::size_t>(ring.sizeY);
    const SummedArea a = AreaOf(ring.sizeX, ring.sizeY, span);
    // An image too small for any box sums has its slots cleared whole.
    const bool empty = a.x1 < a.x0 || a.y1 < a.y0;
    for (int s = 0; s < kRingSlots; ++s) {
        std::int32_t* slot = ring.buf + static_cast<std::size_t>(s) * n;
        if (empty) {
            std::fill_n(slot, n, 0);
            continue;
        }
        // The rows above the area, the columns left and right of it, and the rows below it are
        // zeroed. BoxSums never writes there, and Evaluate reads pixels from 1 to size − 2.
        std::fill_n(slot, static_cast<std::size_t>(a.y0) * w, 0);
        for (int y = a.y0; y <= a.y1; ++y) {
            std::int32_t* row = slot + static_cast<std::size_t>(y) * w;
            std::fill_n(row, a.x0, 0);
            std::fill(row + a.x1 + 1, row + w, 0);
        }
        std::fill(slot + static_cast<std::size_t>(a.y1 + 1) * w, slot + n, 0);
    }
}

void BoxSums(const std::uint16_t* frame, int sizeX, int sizeY, int span, std::int32_t* slot) {
    const SummedArea a = AreaOf(sizeX, sizeY, span);
    if (a.x1 < a.x0 || a.y1 < a.y0) return;
    const std::size_t w = static_cast<std::size_t>(sizeX);
    // Column sums of the box's rows, then the box's columns summed from them; kept between calls
    // so that a pass allocates nothing per frame.
    thread_local std::vector<std::int32_t> col;
    // The buffer only grows, so wider images reuse the same storage.
    if (col.size() < w) col.resize(w);
    std::int32_t* c = col.data();
    const int lo = a.x0 - span, hi = a.x1 + span;   // columns the boxes read
    for (int y = a.y0; y <= a.y1; ++y) {
        const std::uint16_t* r0 = frame + static_cast<std::size_t>(y - span) * w;
        // Each column sum covers rows y − span .. y + span, which is 2·span + 1 rows.
        for (int x = lo; x <= hi; ++x) c[x] = r0[x];
        for (int dy = 1; dy <= 2 * span; ++dy) {
            const std::uint16_t* r = r0 + static_cast<std::size_t>(dy) * w;
            for (int x = lo; x <= hi; ++x) c[x] += r[x];
        }
        std::int32_t* out = slot + static_cast<std::size_t>(y) * w;
        // Spans 0 to 2 are unrolled. With span 1, each output adds three column sums, the 3 × 3
        // box. Other spans take the general loop.
        switch (span) {
        case 0:
            for (int x = a.x0; x <= a.x1; ++x) out[x] = c[x];
            break;
        case 1:
            for (int x = a.x0; x <= a.x1; ++x) out[x] = c[x - 1] + c[x] + c[x + 1];
            break;
        case 2:
            for (int x = a.x0; x <= a.x1; ++x) out[x] = c[x - 2] + c[x - 1] + c[x] + c[x + 1] + c[x + 2];
            break;
        default:
            for (int x = a.x0; x <= a.x1; ++x) {
                std::int32_t s = 0;
                for (int dx = -span; dx <= span; ++dx) s += c[x + dx];
                out[x] = s;
            }
        }
    }
}

void SetMasks(Ring& ring, int windLen, int f) {
    // The newest windLen frames are rise slots, and frames older than the newest 10 are drop
    // slots. With windLen 10 and frame 30, the ring holds frames 11 .. 30. Rise slots are then 21
    // .. 30 and drop slots 11 .. 20.
    for (int s = 0; s < windLen + 10; ++s) {
        ring.rsMask[s] = ring.bufNum[s] >= f - windLen + 1 ? '1' : '0';
        ring.drMask[s] = ring.bufNum[s] < f - 9 ? '1' : '0';
    }
}

void Evaluate(const Ring& ring, int windLen, int f, const Maps& maps) {
    const int w = ring.sizeX, h = ring.sizeY;
    // Images narrower or shorter than 3 pixels have no interior pixel, so nothing is changed.
    if (w < 3 || h < 3) return;
    const int slots = windLen + 10;
    // Mask sums cover windLen frames and are scaled to 10 frames. For example, windLen 5 scales by
    // 2.
    const double scale = 10.0 / windLen;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // These frame numbers are stored with each new maximum. drTm is the oldest of the newest 10
    // frames.
    const std::int32_t drTm = f - 9, rsTm = f - windLen - 1;
    // Per chunk of a row, one sum per class of slot (in the drop mask or not, in the rise mask or
    // not): every slot is added once, and each side of both differences is a sum of two classes.
    constexpr int kChunk = 1024;
    std::int32_t cls[4][kChunk];   // index: 2·dr + rs
    for (int y = 1; y <= h - 2; ++y) {
        for (int x0 = 1; x0 <= w - 2; x0 += kChunk) {
            // The last chunk stops at column w − 2. With w 3000 and x0 2049, len is 950, so the
            // chunk ends at column 2998.
            const int len = std::min(kChunk, w - 1 - x0);
            const std::size_t i0 = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x0;
            bool used[4] = {false, false, false, false};
            for (int s = 0; s < slots; ++s) {
                const std::int32_t* p = ring.buf + static_cast<std::size_t>(s) * n + i0;
                const int c = 2 * (ring.drMask[s] == '1') + (ring.rsMask[s] == '1');
                std::int32_t* acc = cls[c];
                // The first slot of a class is copied rather than added, so no zeroing pass is
                // needed.
                if (used[c]) {
                    for (int k = 0; k < len; ++k) acc[k] += p[k];
                } else {
                    std::copy_n(p, len, acc);
                    used[c] = true;
                }
            }
            // A class with no slot in this ring contributes 0 to both differences.
            for (int c = 0; c < 4; ++c)
                if (!used[c]) std::fill_n(cls[c], len, 0);
            std::int32_t* drop = maps.drop + i0;
            std::int32_t* rise = maps.rise + i0;
            std::int32_t* dt = maps.dr_tm + i0;
            std::int32_t* rt = maps.rs_tm + i0;
            for (int k = 0; k < len; ++k) {
                // d1 sums the drop-mask slots and d0 the rest. r1 sums the rise-mask slots and r0
                // the rest.
                const std::int32_t d1 = cls[2][k] + cls[3][k], d0 = cls[0][k] + cls[1][k];
                const std::int32_t r1 = cls[1][k] + cls[3][k], r0 = cls[0][k] + cls[2][k];
                // The scaled side is computed in double and truncated to an integer.
                const std::int32_t d = static_cast<std::int32_t>(d1 * scale) - d0;
                const std::int32_t r = static_cast<std::int32_t>(r1 * scale) - r0;
                // Values are replaced only when exceeded, so the maps' values before the pass act
                // as a floor.
                if (d > drop[k]) {
                    drop[k] = d;
                    dt[k] = drTm;
                }
                if (r > rise[k]) {
                    rise[k] = r;
                    rt[k] = rsTm;
                }
            }
        }
    }
}

bool DetectFrame(Ring& ring, const Maps& maps, const std::uint16_t* frame, int f, const PassSettings& s) {
    const std::size_t n = static_cast<std::size_t>(ring.sizeX) * static_cast<std::size_t>(ring.sizeY);
    // Frame 0 restarts the ring at slot 0.
    if (f == 0) ring.current = 0;
    BoxSums(frame, ring.sizeX, ring.sizeY, s.span, ring.buf + static_cast<std::size_t>(ring.current) * n);
    ring.bufNum[ring.current] = f;
    // Only slots 0 .. windLen + 9 are used; the ring wraps after the last one.
    if (++ring.current > s.windLen + 9) ring.current = 0;
    SetMasks(ring, s.windLen, f);
    // The masks are updated every frame, but evaluation waits. With windLen 10 and a filter of 5,
    // the first evaluated frame is 25.
    if (f < s.tempFilterSize + s.windLen + 10) return false;
    Evaluate(ring, s.windLen, f, maps);
    return true;
}

void Normalise(const Maps& maps, std::size_t n, int areaSize) {
    // Each value is divided by 10 frames times the box pixels. With a 5 × 5 box this is 250, and
    // integer division truncates.
    const std::int32_t div = 10 * areaSize;
    for (std::size_t i = 0; i < n; ++i) {
        maps.rise[i] /= div;
        maps.drop[i] /= div;
    }
}

void SubtractRise(std::int32_t* drop, const std::int32_t* rise, std::size_t n) {
    // Where rise is at least drop, the result is 0, never negative.
    for (std::size_t i = 0; i < n; ++i) drop[i] = rise[i] < drop[i] ? drop[i] - rise[i] : 0;
}

void AddRise(std::int32_t* drop, const std::int32_t* rise, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) drop[i] += rise[i];
}

std::uint16_t ToPixel(double v) {
    // The negated test also sends NaN to 0.
    if (!(v > 0)) return 0;   // also NaN
    if (v >= 65535.0) return 65535;
    return static_cast<std::uint16_t>(v);
}

void DropImage(const std::int32_t* drop, std::size_t n, int thresh, std::uint16_t* image) {
    for (std::size_t i = 0; i < n; ++i) image[i] = drop[i] > thresh ? ToPixel(drop[i]) : 0;
}

float ValueOf(const PIX& o, Mode mode) {
    switch (mode) {
    case Mode::Stest: return o.Stest;
    case Mode::Ptest: return o.Ptest;
    case Mode::Mtest: return o.Mtest;
    case Mode::Drops: break;
    }
    return o.drop;
}

void ObjectImage(const PIX* obj, int n, Mode mode, int thresh, std::uint16_t* image, int sizeX, int sizeY) {
    // Negative sizes count as 0, so nothing is filled.
    std::fill_n(image, static_cast<std::size_t>(std::max(sizeX, 0)) * static_cast<std::size_t>(std::max(sizeY, 0)), 0);
    if (!obj) return;
    for (int k = 0; k < n; ++k) {
        const PIX& o = obj[k];
        const float v = ValueOf(o, mode);
        // The negated test also leaves out NaN values. An object later in obj overwrites an
        // earlier one at the same pixel.
        if (!(v > thresh) || o.x < 0 || o.y < 0 || o.x >= sizeX || o.y >= sizeY) continue;
        image[static_cast<std::size_t>(o.y) * static_cast<std::size_t>(sizeX) + o.x] = ToPixel(v);
    }
}

int CountAbove(const std::uint16_t* image, int sizeX, int sizeY, int thresh) {
    int count = 0;
    // A 2-pixel border is not counted. Images under 5 pixels on either axis give 0.
    for (int y = 2; y <= sizeY - 3; ++y) {
        const std::uint16_t* row = image + static_cast<std::size_t>(y) * static_cast<std::size_t>(sizeX);
        for (int x = 2; x <= sizeX - 3; ++x) count += row[x] > thresh;
    }
    return count;
}

int MarkAbove(PIX* obj, int n, Mode mode, int thresh) {
    int count = 0;
    for (int k = 0; k < n; ++k) {
        // Every flag is rewritten, so objects can also be cleared here.
        obj[k].aboveThr = ValueOf(obj[k], mode) > thresh;
        count += obj[k].aboveThr;
    }
    return count;
}

}   // namespace pxsfda
