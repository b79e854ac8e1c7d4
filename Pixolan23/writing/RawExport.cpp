/*
 * Turns frame counts into RAW export bytes and cuts a region out of a frame. Where the region
 * leaves the frame it is padded with zeros, so the output always has the region's full width and
 * height.
 */
#include "writing/RawExport.h"

#include <algorithm>

namespace pxwrite {

int RawBytesPerPixel(int palSize) { return palSize <= 256 ? 1 : 2; }

void PackRaw(const WORD* in, std::size_t n, int bytesPerPixel, std::uint8_t* out) {
    if (bytesPerPixel == 1) {
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] & 0xFF);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = static_cast<std::uint8_t>(in[i] & 0xFF);
        out[2 * i + 1] = static_cast<std::uint8_t>(in[i] >> 8);
    }
}

void CopyRegion(const WORD* frame, Geometry g, const TRect& region, WORD* out) {
    // A reversed region gives a width or height of 0, so nothing is written.
    const int w = std::max(region.Right - region.Left, 0), h = std::max(region.Bottom - region.Top, 0);
    // Columns of the region inside the frame: [x0, x1) in frame coordinates.
    const int x0 = std::clamp(region.Left, 0, g.sizeX), x1 = std::clamp(region.Right, 0, g.sizeX);
    for (int r = 0; r < h; ++r) {
        WORD* row = out + static_cast<std::ptrdiff_t>(r) * w;
        const int y = region.Top + r;
        if (y < 0 || y >= g.sizeY || x1 <= x0) {
            std::fill(row, row + w, WORD{0});
            continue;
        }
        const WORD* src = frame + static_cast<std::ptrdiff_t>(y) * g.sizeX;
        // Example: Left -2, Right 3, sizeX 2 gives x0 0 and x1 2, so the row is two zeros, two
        // copied counts, then one zero.
        std::fill(row, row + (x0 - region.Left), WORD{0});
        std::copy(src + x0, src + x1, row + (x0 - region.Left));
        std::fill(row + (x1 - region.Left), row + w, WORD{0});
    }
}

}   // namespace pxwrite
