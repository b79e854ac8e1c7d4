// Writing the processed current frame as one PXV frame: left-right mirroring, a region cut out of the
// frame, the pixel width chosen from the largest count. Plain data only.
#pragma once

#include <cstdio>
#include <span>

#include "Types.h"
#include "reading/PxvFormat.h"

namespace pxv {

// Mirrors every row of a sizeX x sizeY frame left-right in place (pixel x takes pixel sizeX - 1 - x).
void MirrorRowsLeftRight(std::span<WORD> frame, int sizeX, int sizeY);

// A region (pixels, right and bottom exclusive) limited to a sizeX x sizeY frame; an empty rectangle
// (Width() or Height() <= 0) when nothing of it lies inside.
TRect ClipRegionToFrame(const TRect& region, int sizeX, int sizeY);

struct FrameWriteOptions {
    bool mirrorLeftRight = false;   // mirror the frame in place before writing (it stays mirrored)
    bool twoBytes = false;          // 2-byte pixels even when every count is below 256
    bool useRegion = false;         // write only `region` (pixels), clipped to the frame
    TRect region;
};

// Writes one frame of `frame` (the processed frame: sizeX x sizeY counts at the start of the buffer)
// to a file opened for binary writing. The header is wPrm with bit 7 set, bitsPix the smallest
// 1..16 that holds the largest count (at least 9 with twoBytes), and, for a region, left/top moved by
// the region's origin and width/height/frSize of the region; without a region the first wPrm.frSize
// counts are written (at most the buffer). wAddPrm follows the header when wPrm.addInfo is 1.
// WriteError on a short write; BadGeometry (nothing written) when the region lies outside the frame.
Status WriteProcessedFrame(std::FILE* file, const PRM& wPrm, const ADD_PRM& wAddPrm, std::span<WORD> frame, int sizeX,
                           int sizeY, const FrameWriteOptions& opt);

}   // namespace pxv
