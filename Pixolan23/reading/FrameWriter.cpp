/*
 * Writes a processed frame. It may first mirror the frame in place. It then either packs a clipped
 * region row by row into its own buffer or takes the frame's first frSize counts. The chosen
 * pixels and the adjusted header go to HeaderForWriting and then WriteFrame.
 */
#include "reading/FrameWriter.h"

#include <algorithm>
#include <new>
#include <vector>

namespace pxv {

void MirrorRowsLeftRight(std::span<WORD> frame, int sizeX, int sizeY) {
    if (sizeX < 2 || sizeY < 1) return;
    const std::size_t w = static_cast<std::size_t>(sizeX);
    // Rows are limited to what the span holds, so a short buffer is not overrun.
    const std::size_t rows = std::min<std::size_t>(static_cast<std::size_t>(sizeY), frame.size() / w);
    for (std::size_t i = 0; i < rows; ++i) std::reverse(frame.begin() + i * w, frame.begin() + (i + 1) * w);
}

TRect ClipRegionToFrame(const TRect& r, int sizeX, int sizeY) {
    // Example: region (-5,10,50,30) on a 40 x 20 frame clips to (0,10,40,20).
    TRect c(std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, sizeX), std::min(r.Bottom, sizeY));
    if (c.Right <= c.Left || c.Bottom <= c.Top) return TRect();
    return c;
}

Status WriteProcessedFrame(std::FILE* file, const PRM& wPrm, const ADD_PRM& wAddPrm, std::span<WORD> frame, int sizeX,
                           int sizeY, const FrameWriteOptions& opt) {
    // A null file returns before mirroring, so the frame is left as it was.
    if (!file) return Status::WriteError;
    // Mirroring comes before the region check, so a BadGeometry return still leaves the frame
    // mirrored, and the region refers to mirrored columns.
    if (opt.mirrorLeftRight) MirrorRowsLeftRight(frame, sizeX, sizeY);
    PRM h = wPrm;
    std::vector<WORD> cut;
    std::span<const WORD> out;
    if (opt.useRegion) {
        const TRect r = ClipRegionToFrame(opt.region, sizeX, sizeY);
        if (r.Width() <= 0 || r.Height() <= 0) return Status::BadGeometry;
        h.left = wPrm.left + r.Left;
        h.top = wPrm.top + r.Top;
        h.width = r.Width();
        h.height = r.Height();
        try {
            cut.resize(static_cast<std::size_t>(r.Width()) * static_cast<std::size_t>(r.Height()));
        } catch (const std::bad_alloc&) {
            return Status::OutOfMemory;
        }
        WORD* d = cut.data();
        // Each region row is copied right after the last, so the cut is packed width by height.
        for (int i = r.Top; i < r.Bottom; ++i) {
            const WORD* s = frame.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(sizeX) + r.Left;
            d = std::copy(s, s + r.Width(), d);
        }
        out = cut;
    } else {
        // A negative frSize writes no pixels; a frSize beyond the buffer is cut to the buffer.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(wPrm.frSize, 0)), frame.size());
        out = frame.first(n);
    }
    h = HeaderForWriting(h, out, opt.twoBytes);
    return WriteFrame(file, h, wAddPrm, out);
}

}   // namespace pxv
