// The relief's quadrilaterals drawn straight into the rows of a 24-bit picture, front to back: a pixel
// takes the first quadrilateral that reaches it and keeps it, which gives the picture of drawing them
// back to front, each over those before (the canvas way), while the pixels a nearer surface hides are
// never written. Picture pixels; colours are canvas colours (0x00BBGGRR).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Types.h"

namespace pxrelief {

class FrontToBack {
public:
    // rows: row 0 of width x height pixels of 3 bytes (B, G, R), `stride` bytes apart.
    FrontToBack(std::uint8_t* rows, std::ptrdiff_t stride, int width, int height);

    // A quadrilateral as the canvas draws a polygon with a solid 1-pixel pen of colour `pen` and a
    // solid brush of colour `brush` in copy mode: the outline stepped pixel by pixel along each edge
    // (the major axis, the minor coordinate rounded to nearest with halves towards the edge's start,
    // its end pixel left out), the inside wherever a pixel's top-left corner lies inside by the
    // odd-even rule; outline pixels take the pen. Quadrilaterals come nearest first.
    void Quad(const std::array<TPoint, 4>& q, TColor brush, TColor pen);
    int Drawn() const { return drawn_; }   // quadrilaterals that reached into the picture

private:
    struct Edge {
        std::int64_t ax, ay, zx, zy;
        std::int64_t adx, ady, sx, sy;
        bool xMajor;
    };
    void Put(int x, int y, const std::uint8_t* bgr);
    void Column(int x, int y0, int y1, const std::uint8_t* bgr);
    template <class W>   // the width of the stepping's products
    void Row(const Edge* e, int y, int x0, int x1, const std::uint8_t* brush, const std::uint8_t* pen);

    std::uint8_t* rows_;
    std::ptrdiff_t stride_;
    int width_, height_, words_;
    std::vector<std::uint64_t> taken_;   // per column, a bit per row: the pixel has its quadrilateral
    int drawn_ = 0;
};

}   // namespace pxrelief
