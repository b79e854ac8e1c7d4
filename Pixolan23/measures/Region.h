// Statistics of a rectangular region of interest on plain frames: the sums and means of one frame,
// the mean of the ring around it and the time course over the stored frames. Pixel values are
// counts; rectangles are in frame pixels with right and bottom exclusive. Every read stays inside
// the frame: a region reaching beyond it is measured over its part inside.
#pragma once

#include <cstdint>
#include <functional>

#include "Types.h"

namespace pxregion {

// The rectangle with left <= right and top <= bottom (corners swapped where reversed).
TRect Normalised(TRect r);
// The part of r (normalised) inside a sizeX x sizeY frame; empty (Right <= Left or Bottom <= Top)
// when nothing lies inside.
TRect ClipToFrame(TRect r, int sizeX, int sizeY);
inline bool IsEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// Sums of one frame over a region.
struct RegionSums {
    std::int64_t greenSum = 0;   // counts of the taken pixels
    int pixNum = 0;              // pixels taken
    std::int64_t redSum = 0;     // counts of red over every region pixel (no mask, no zero test)
};

// Sums over the part of r inside the frame. A pixel is taken when mask is null or its mask value is
// non-zero, and (with noZeroPix) its own value is non-zero. red may be null (redSum stays 0); it has
// the green frame's geometry.
RegionSums SumRegion(const WORD* green, const WORD* red, const WORD* mask, int sizeX, int sizeY, TRect r,
                     bool noZeroPix);

// Mean counts over the ring between [bX, eX) x [bY, eY) and its interior [bX+xx, eX-xx) x [bY+yy, eY-yy);
// zero pixels skipped with noZeroPix. 0 when the outer rectangle leaves the frame (bX < 0, bY < 0,
// eX >= sizeX or eY >= sizeY) or no pixel was counted.
double AroundArea(const WORD* frame, int sizeX, int sizeY, int bX, int eX, int bY, int eY, int xx, int yy,
                  bool noZeroPix);

// Time course of a region over stored frames (rows of the measurements table, indexed by frame).
struct TimeCourseSettings {
    int sizeX = 0, sizeY = 0;        // geometry of the current frame; frames are read with it
    TRect roi;                       // region, any corner order
    bool noZeroPix = false;          // leave out pixels that are zero in `current`
    const WORD* current = nullptr;   // processed current frame (zero test with noZeroPix)
    const WORD* mask = nullptr;      // Boolean mask of sizeX x sizeY pixels, or null
};

// For f in [0, nFrames): frameAt(f) gives stored frame f in the current geometry, or null when it has
// another size (its rows are then 0). Row values:
//   mean[f] = ROI sum / ROI pixels; rel[f] = mean[f] - ring sum / (8 x ROI pixels), where the ring is the
//   region grown by its own width and height on every side and is used only when it lies inside the
//   frame and noZeroPix is off (otherwise rel = mean). With noZeroPix both are the mean over the taken
//   pixels (0 when none); with a mask, mean[f] is the mean over the pixels with a positive mask value
//   when there is one. withZeroTest and withMask select those rules (the red rows use neither).
// Sums are exact (64-bit integers), means in double. Returns false (nothing written) for a region
// with no pixel inside the frame.
bool RegionTimeCourse(const std::function<const WORD*(int)>& frameAt, int nFrames, const TimeCourseSettings& s,
                      bool withZeroTest, bool withMask, float* mean, float* rel);

}   // namespace pxregion
