/*
 * Applies whole-frame edits (inversion, rotation, percent scaling, offset removal) and accumulates
 * frames for a mean and a standard deviation. FrameMean sums frames into 32-bit totals and divides
 * on output. FrameSd needs two passes over the same frames: AddToMean for each frame, FinishMean
 * once, then AddDeviation for each frame, and finally WriteSd, which writes three times the
 * standard deviation divided by the frame count.
 */
#include "filtering/FrameEdits.h"

#include <algorithm>
#include <cmath>

#include "fitting/Beads.h"

namespace pxedit {

void InvertIntensity(WORD* frame, int pixels) {
    if (pixels <= 0) return;
    // Mirrors each value about the frame's own maximum, so the brightest pixel becomes 0; for
    // example, with a maximum of 900 a value of 100 becomes 800.
    const WORD mx = *std::max_element(frame, frame + pixels);
    for (int i = 0; i < pixels; ++i) frame[i] = static_cast<WORD>(mx - frame[i]);
}

void RotateClockwise(const WORD* frame, int w, int h, WORD* out) {
    for (int x = 0; x < w; ++x) {
        WORD* row = out + static_cast<std::size_t>(x) * h;
        // The output is h wide and w tall: output row x, column xx takes input column x from row
        // h-1-xx.
        for (int xx = 0; xx < h; ++xx) row[xx] = frame[x + static_cast<std::size_t>(h - 1 - xx) * w];
    }
}

void RangeToPercent(WORD* frame, int pixels, float* work) {
    if (pixels <= 0) return;
    for (int i = 0; i < pixels; ++i) work[i] = frame[i];
    // Values pass through ScaleToBackground as floats, then are clamped to 0 .. 100 and truncated.
    pxfit::ScaleToBackground(pixels, work);
    for (int i = 0; i < pixels; ++i) frame[i] = static_cast<WORD>(std::clamp(work[i], 0.0f, 100.0f));
}

void SubtractOffset(WORD* frame, int pixels, int offset) {
    for (int i = 0; i < pixels; ++i) {
        const int v = frame[i] - offset;
        frame[i] = static_cast<WORD>(std::clamp(v, 0, 65535));
    }
}

void FrameMean::Add(const WORD* frame, int pixels) {
    // Pixels beyond the sum buffer's size are ignored, and a negative pixel count adds nothing.
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(pixels, 0)), sum_.size());
    std::uint32_t* s = sum_.data();
    for (std::size_t i = 0; i < n; ++i) s[i] += frame[i];
}

void FrameMean::MeanInto(WORD* out, int pixels, int frames) const {
    if (frames <= 0) return;
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(pixels, 0)), sum_.size());
    const auto f = static_cast<std::uint32_t>(frames);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<WORD>(sum_[i] / f);
}

void FrameSd::AddToMean(const WORD* frame, int pixels) {
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(pixels, 0)), mean_.size());
    float* m = mean_.data();
    for (std::size_t i = 0; i < n; ++i) m[i] += static_cast<float>(frame[i]);
}

void FrameSd::FinishMean(double frames) {
    if (frames <= 0) return;
    for (float& m : mean_) m = static_cast<float>(m / frames);
}

void FrameSd::AddDeviation(const WORD* frame, int pixels) {
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(pixels, 0)), mean_.size());
    const float* m = mean_.data();
    float* s = sdSum_.data();
    for (std::size_t i = 0; i < n; ++i) {
        const float d = static_cast<float>(frame[i]) - m[i];
        s[i] += d * d;
    }
}

void FrameSd::WriteSd(WORD* out, int pixels, double frames) const {
    if (frames <= 0) return;
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(pixels, 0)), sdSum_.size());
    for (std::size_t i = 0; i < n; ++i) {
        // For example, squared deviations summing to 400 over 4 frames give 3 x sqrt(100) = 30.
        const double v = std::trunc(3.0 * std::sqrt(sdSum_[i] / frames));
        out[i] = static_cast<WORD>(std::min(v, 65535.0));
    }
}

}   // namespace pxedit
