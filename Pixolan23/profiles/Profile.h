// Intensity profiles along a straight line of a frame: the thin profile (one pixel per point), the
// wide profile (a band across the line averaged per point), the band straightened into rows for the
// kymograph stack, and the band's outline on the screen.
// Frames are sizeX x sizeY 16-bit counts, row-major. Positions are image pixels unless a name says
// screen; profile values are counts. Samples outside the frame count as 0 and are never read.
#pragma once

#include <array>
#include <cstdint>

#include "Types.h"

namespace pxprof {

constexpr int kMaxProfilePoints = 5000;   // points a profile holds; longer lines end there

struct Frame {
    const WORD* pixels = nullptr;   // null: no frame, every sample 0
    int sizeX = 0, sizeY = 0;       // pixels
    WORD At(int x, int y) const {
        if (!pixels || x < 0 || y < 0 || x >= sizeX || y >= sizeY) return 0;
        return pixels[static_cast<std::int64_t>(y) * sizeX + x];
    }
};

// Start (x0, y0) and end (x1, y1) of a profile line, image pixels.
struct Line {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Points of the whole line: the longer side in pixels (the end point itself is not sampled).
int LinePoints(const Line& l);
// Points a profile keeps: LinePoints cut at kMaxProfilePoints.
int ProfilePoints(const Line& l);
// µm per profile point of a line of `points` points; pixel sizes in nm.
double ScaleUmPerPoint(const Line& l, int points, float xNmPix, float yNmPix);

// Step along the line per point, pixels (single precision, as the sample positions use it).
struct Step {
    float dX = 0, dY = 0;
};
Step StepOf(const Line& l);

// Thin profile: green[i] (and red[i] when `red` is given) = the pixel at column x0 + trunc(i dX),
// row y0 + trunc(i dY), for i < n.
void SampleThin(const Frame& green, const Frame* red, const Line& l, int n, float* greenOut, float* redOut);

// Half the band's width across the line, pointing to one side: (wX, -wY), pixels. Width in pixels.
struct HalfWidth {
    float wX = 0, wY = 0;
};
HalfWidth HalfWidthOf(const Line& l, int widthPix);

// The band sampler from the line's start point with the full width vector (wX, wY) and the step:
// `across` samples per point, sample j of point i at
// x = trunc(x0 + (i dX + wX/2 - j iX - 0.01)), y = trunc(y0 + (i dY - wY/2 + j iY - 0.01)).
class Band {
public:
    Band(const Line& l, float fullWX, float fullWY, Step s);
    int Across() const { return across_; }
    TPoint At(int i, int j) const;
    // Mean of the `Across()` samples of each of the first n points.
    void Average(const Frame& f, int n, float* out) const;
    // Sample j of point i into out[i + j n] for j < rows (rows may differ from Across()).
    void Store(const Frame& f, int n, int rows, WORD* out) const;

private:
    int x0_, y0_;
    float wX_, wY_, iX_, iY_;
    Step s_;
    int across_;
};

// The thin profile's samples copied into each of `rows` rows: out[i + j n].
void StoreThin(const Frame& f, const Line& l, int n, int rows, WORD* out);

// Screen corners of the band's outline, closed (the first point again at the end): image point p maps
// to trunc(p zoom - shift + zoom/2).
std::array<TPoint, 5> BandOutline(const Line& l, HalfWidth h, int zoom, int shX, int shY);

}   // namespace pxprof
