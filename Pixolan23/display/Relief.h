// Geometry of the tilted relief view of a frame: the region shown, the picture size, the projection
// of a pixel to its quadrilateral and the back-to-front visiting order. Positions are picture pixels
// unless a name says image; heights are picture pixels lifting a point upward.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Types.h"

namespace pxrelief {

// Largest picture the relief renders: pixels a side and pixels in all.
constexpr int kMaxSide = 32000;
constexpr std::int64_t kMaxPixels = 100000000;

struct Region {
    int bX = 0, bY = 0;     // origin, image pixels
    int szX = 0, szY = 0;   // pixels rendered (each a quadrilateral to its right and lower neighbours)
};
// The whole sizeX x sizeY frame, or a drawn region (right and bottom exclusive) clipped to the frame,
// which renders (w - 1) x (h - 1) pixels.
Region RegionOf(int sizeX, int sizeY, bool drawn, const TRect& area);

struct Picture {
    std::int64_t W = 0, H = 0;            // image width and height, picture pixels
    std::int64_t width = 0, height = 0;   // the bitmap, with the empty band and the TIR sketch
    std::int64_t shiftX = 0;              // horizontal shift of the relief (TIR: W)
    bool Fits() const {
        return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
    }
};
Picture PictureOf(const Region& r, int zoom, float ang, int vShift, bool tir);

// Projection of pixel (x, y) of the region: top corner (xx, yy) before lifting.
struct Projection {
    int zoom;
    float ang;
    int vShift, szY, shiftX;
    int zz() const { return 2 * zoom; }
    int XX(int x, int y) const;
    int YY(int x, int y) const;
    // The quadrilateral of pixel (x, y) with corner heights h[0] at (x, y), h[1] at (x, y+1),
    // h[2] at (x+1, y+1), h[3] at (x+1, y).
    std::array<TPoint, 4> Quad(int x, int y, const int h[4]) const;
};

// The parts of an ellipse in box `box` (corners in any order) drawn with a pen `pen` pixels wide that
// the filled ellipse of box `next` drawn over it afterwards may leave: rectangles (right and bottom
// exclusive) holding every pixel of the first except pixels whose centre lies well inside the second
// (3 pixels in from its rim); above and below that inside one rectangle each, beside it `bands` bands
// of a left and a right part. The whole box (grown by the pen) when `next` has no such inside.
std::vector<TRect> EllipseOutside(TRect box, int pen, TRect next, int bands);

// Visits every pixel of an szX x szY region once, front to back (the nearest first): anti-diagonals
// x + y = szX + szY - 2, ..., 1, 0, each from its smallest x up to its largest.
template <typename F>
void FrontToBackOrder(int szX, int szY, F&& visit) {
    if (szX <= 0 || szY <= 0) return;
    for (int d = szX + szY - 2; d >= 0; --d) {
        const int xHi = d < szX - 1 ? d : szX - 1;
        const int xLo = d - (szY - 1) > 0 ? d - (szY - 1) : 0;
        for (int x = xLo; x <= xHi; ++x) visit(x, d - x);
    }
}

// Image position clamped into the frame (the far corners of the last column and row take the
// nearest pixel).
inline int ClampTo(int v, int size) { return v < 0 ? 0 : (v >= size ? size - 1 : v); }

}   // namespace pxrelief
