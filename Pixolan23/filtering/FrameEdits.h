// Edits of one processed frame and the whole-record mean and standard-deviation images of the main
// window's Edit menu, on plain 16-bit frames (counts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Types.h"

namespace pxedit {

// Every pixel becomes the frame's highest pixel minus the pixel.
void InvertIntensity(WORD* frame, int pixels);

// The w x h frame turned a quarter clockwise into out (h wide, w high): out pixel (xx, x) is the old
// pixel (x, h - 1 - xx). frame and out must not overlap.
void RotateClockwise(const WORD* frame, int w, int h, WORD* out);

// Pixels at or below the frame's mean become 0, the others (value - mean) * 100 / (max - mean), cut
// towards zero (0..100); a uniform frame becomes 0. work holds `pixels` floats.
void RangeToPercent(WORD* frame, int pixels, float* work);

// Every pixel becomes pixel - offset when that is positive, else 0 (counts).
void SubtractOffset(WORD* frame, int pixels, int offset);

// Integer mean of whole frames over a record, per pixel: each frame adds its own pixels (at most
// capacity), the mean divides by the number of frames added.
class FrameMean {
public:
    explicit FrameMean(std::size_t capacity) : sum_(capacity, 0) {}
    void Add(const WORD* frame, int pixels);
    // out[i] = sum[i] / frames (integer division) for i < pixels; nothing when frames is 0.
    void MeanInto(WORD* out, int pixels, int frames) const;
    std::size_t Capacity() const { return sum_.size(); }

private:
    std::vector<std::uint32_t> sum_;   // at most 10,005 frames of 65,535 counts
};

// Population standard deviation of each pixel over a record in two passes (single-precision sums):
// AddToMean for every frame, FinishMean(N), AddDeviation for every frame again, then WriteSd.
class FrameSd {
public:
    explicit FrameSd(std::size_t capacity) : mean_(capacity, 0.0f), sdSum_(capacity, 0.0f) {}
    void AddToMean(const WORD* frame, int pixels);
    void FinishMean(double frames);
    void AddDeviation(const WORD* frame, int pixels);
    // out[i] = 3 SD, cut towards zero and held at 65,535.
    void WriteSd(WORD* out, int pixels, double frames) const;
    std::size_t Capacity() const { return mean_.size(); }

private:
    std::vector<float> mean_, sdSum_;
};

}   // namespace pxedit
