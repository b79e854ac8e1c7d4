/*
 * Samples 16-bit frames along a straight line. A line's point count and per-point step both come
 * from its longer side, and point i lies i steps from the start. The thin profile reads one pixel
 * per point. Band instead walks a strip across the line, built from a width vector, and either
 * averages it per point or lays it out row by row.
 */
#include "profiles/Profile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pxprof {

int LinePoints(const Line& l) {
    // Example: (0,0) to (10,4) gives 10 points, so the longer side moves exactly one pixel per
    // point.
    const int ax = std::abs(l.x1 - l.x0), ay = std::abs(l.y1 - l.y0);
    return ax > ay ? ax : ay;
}

int ProfilePoints(const Line& l) { return std::min(LinePoints(l), kMaxProfilePoints); }

double ScaleUmPerPoint(const Line& l, int points, float xNmPix, float yNmPix) {
    if (points <= 0) return 0;
    const double lenX = std::abs(l.x1 - l.x0) * static_cast<double>(xNmPix);
    const double lenY = std::abs(l.y1 - l.y0) * static_cast<double>(yNmPix);
    // Example: a 30 x 40 pixel line with 100 nm pixels is 5000 nm long; over 40 points that is 125
    // nm, so 0.125 µm per point.
    return std::sqrt(lenX * lenX + lenY * lenY) / points * 0.001;
}

Step StepOf(const Line& l) {
    const int n = LinePoints(l);
    // A zero-length line gets a zero step, which keeps the division below from dividing by zero.
    if (n <= 0) return {};
    return {static_cast<float>(l.x1 - l.x0) / static_cast<float>(n),
            static_cast<float>(l.y1 - l.y0) / static_cast<float>(n)};
}

namespace {
TPoint ThinAt(const Line& l, Step s, int i) {
    const float fi = static_cast<float>(i);
    // The float-to-int cast truncates toward zero, so a negative offset moves toward the start
    // rather than down.
    return {l.x0 + static_cast<int>(fi * s.dX), l.y0 + static_cast<int>(fi * s.dY)};
}
}   // namespace

void SampleThin(const Frame& green, const Frame* red, const Line& l, int n, float* greenOut, float* redOut) {
    const Step s = StepOf(l);
    for (int i = 0; i < n; ++i) {
        const TPoint p = ThinAt(l, s, i);
        greenOut[i] = green.At(p.x, p.y);
        if (red && redOut) redOut[i] = red->At(p.x, p.y);
    }
}

HalfWidth HalfWidthOf(const Line& l, int widthPix) {
    const int dx = l.x1 - l.x0, dy = l.y1 - l.y0;
    // With dy 0 the huge ratio makes atan about pi/2, so wX is about 0 and wY about w: the half
    // width points along y, across a horizontal line.
    const float ratio = dy == 0 ? 1e15f : static_cast<float>(dx) / static_cast<float>(dy);
    const float a = std::atan(ratio);
    const float w = static_cast<float>(widthPix) * 0.51f;
    return {w * std::cos(a), w * std::sin(a)};
}

Band::Band(const Line& l, float fullWX, float fullWY, Step s) : x0_(l.x0), y0_(l.y0), s_(s) {
    // Samples across are the longer whole component of the width vector; max(across_, 1) only
    // guards the division, so a width under one pixel leaves across_ 0.
    across_ = std::max(std::abs(static_cast<int>(fullWY)), std::abs(static_cast<int>(fullWX)));
    const float w = static_cast<float>(std::max(across_, 1));
    iX_ = fullWX / w;
    iY_ = fullWY / w;
    wX_ = fullWX / 2;
    wY_ = fullWY / 2;
}

TPoint Band::At(int i, int j) const {
    const float fi = static_cast<float>(i), fj = static_cast<float>(j);
    const float ax = fi * s_.dX + wX_ - fj * iX_;
    const float ay = fi * s_.dY - wY_ + fj * iY_;
    // The 0.01 drops a sum that lands exactly on a whole pixel to the one below before truncation:
    // x0 5 plus 2.0 reads column 6, not 7.
    return {static_cast<int>(x0_ + (static_cast<double>(ax) - 0.01)),
            static_cast<int>(y0_ + (static_cast<double>(ay) - 0.01))};
}

void Band::Average(const Frame& f, int n, float* out) const {
    for (int i = 0; i < n; ++i) {
        float sum = 0;
        for (int j = 0; j < across_; ++j) {
            const TPoint p = At(i, j);
            sum += f.At(p.x, p.y);
        }
        out[i] = across_ > 0 ? sum / static_cast<float>(across_) : 0.0f;
    }
}

void Band::Store(const Frame& f, int n, int rows, WORD* out) const {
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < n; ++i) {
            const TPoint p = At(i, j);
            // The 64-bit index keeps i + j n from overflowing int on long, wide stacks.
            out[i + static_cast<std::int64_t>(j) * n] = f.At(p.x, p.y);
        }
}

void StoreThin(const Frame& f, const Line& l, int n, int rows, WORD* out) {
    const Step s = StepOf(l);
    for (int i = 0; i < n; ++i) {
        const TPoint p = ThinAt(l, s, i);
        const WORD v = f.At(p.x, p.y);
        // Every row gets the same value, giving Band::Store's layout with identical rows.
        for (int j = 0; j < rows; ++j) out[i + static_cast<std::int64_t>(j) * n] = v;
    }
}

std::array<TPoint, 5> BandOutline(const Line& l, HalfWidth h, int zoom, int shX, int shY) {
    // hz uses integer division, so zoom 3 shifts by 1 toward the pixel's middle.
    const float z = static_cast<float>(zoom), hz = static_cast<float>(zoom / 2);
    auto screen = [&](float x, float y) {
        return TPoint(static_cast<int>(x * z - static_cast<float>(shX) + hz),
                      static_cast<int>(y * z - static_cast<float>(shY) + hz));
    };
    const float x0 = static_cast<float>(l.x0), y0 = static_cast<float>(l.y0);
    const float x1 = static_cast<float>(l.x1), y1 = static_cast<float>(l.y1);
    const TPoint a = screen(x0 + h.wX, y0 - h.wY);
    // Corners run start+h, start-h, end-h, end+h, then the first again to close the outline.
    return {a, screen(x0 - h.wX, y0 + h.wY), screen(x1 - h.wX, y1 + h.wY), screen(x1 + h.wX, y1 - h.wY), a};
}

}   // namespace pxprof
