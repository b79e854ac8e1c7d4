/*
 * Turns a frame or a drawn rectangle into the region the relief renders, sizes the picture from
 * that region, and projects each region pixel and its corner heights to a picture quadrilateral.
 * It also finds the parts of one ellipse that a later filled ellipse leaves uncovered. RegionOf
 * feeds PictureOf and Projection, and XX, YY and Quad must use the same zoom, angle, shift and szY
 * as the picture size.
 */
#include "display/Relief.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pxrelief {

Region RegionOf(int sizeX, int sizeY, bool drawn, const TRect& area) {
    Region r;
    if (!drawn) {
        r.szX = std::max(0, sizeX);
        r.szY = std::max(0, sizeY);
        return r;
    }
    // Example: a 100 x 100 frame and an area of 10 .. 20 by 5 .. 9 give origin (10, 5) and 9 x 3
    // pixels. Each size is one less because every pixel's quadrilateral reaches its right and
    // lower neighbour. An area turned inside out clamps to size 0.
    const int l = std::clamp(area.Left, 0, std::max(0, sizeX)), t = std::clamp(area.Top, 0, std::max(0, sizeY));
    const int rt = std::clamp(area.Right, 0, std::max(0, sizeX)), b = std::clamp(area.Bottom, 0, std::max(0, sizeY));
    r.bX = l;
    r.bY = t;
    r.szX = std::max(0, rt - l - 1);
    r.szY = std::max(0, b - t - 1);
    return r;
}

Picture PictureOf(const Region& r, int zoom, float ang, int vShift, bool tir) {
    Picture p;
    // x - y runs from -szY to szX and is scaled by 2 * zoom, so W is the full width of the
    // projected diamond. Example: a 100 x 50 region at zoom 2 gives W = 600; ang 0.5 gives H =
    // 300, and vShift 40 makes the height 340.
    p.W = (2 * std::int64_t(r.szX) + 2 * std::int64_t(r.szY)) * zoom;
    p.H = SaturatingTrunc(double(float(p.W) * ang));
    p.width = p.W;
    p.height = p.H + vShift;
    if (tir) {
        // With TIR the relief sits in the middle third, W from the left, and W / 2 rows are added
        // below. The example above becomes 1800 x 640.
        p.shiftX = p.W;
        p.width = 3 * p.W;
        p.height = p.H + vShift + p.W / 2;
    }
    return p;
}

namespace {
TRect Normalised(TRect r) {
    if (r.Right < r.Left) std::swap(r.Left, r.Right);
    if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
    return r;
}
}   // namespace

std::vector<TRect> EllipseOutside(TRect box, int pen, TRect next, int bands) {
    box = Normalised(box);
    next = Normalised(next);
    const int m = pen / 2 + 3;   // the pen's reach beyond the box, with room to spare
    const TRect all(box.Left - m, box.Top - m, box.Right + m, box.Bottom + m);
    const double margin = 3;   // the inside is taken this far in from the rim
    const double a = (next.Right - next.Left) / 2.0 - margin, b = (next.Bottom - next.Top) / 2.0 - margin;
    const double cx = (next.Left + next.Right) / 2.0, cy = (next.Top + next.Bottom) / 2.0;
    const int in0 = int(std::ceil(cy - b)) + 1, in1 = int(std::floor(cy + b)) - 1;   // rows of the inside
    // If the inside is too small, there are no bands, or the inside has fewer rows than bands, the
    // whole grown box is returned as one rectangle.
    if (a <= 1 || b <= 1 || bands < 1 || in1 - in0 < bands) return {all};
    std::vector<TRect> out;
    if (all.Top < in0) out.push_back(TRect(all.Left, all.Top, all.Right, std::min(in0, all.Bottom)));
    for (int k = 0; k < bands; ++k) {
        const std::int64_t rows = in1 - in0;
        // The 64-bit product keeps rows * k from overflowing. Example: in0 10, in1 30 and two
        // bands give rows 10 .. 19 and 20 .. 29.
        const int y0 = in0 + int(rows * k / bands), y1 = in0 + int(rows * (k + 1) / bands);
        // The band's row farthest from the centre (pixel centres) bounds its inside.
        const double dy = std::max(std::abs(y0 + 0.5 - cy), std::abs(y1 - 0.5 - cy));
        // The ellipse is narrowest at the band row farthest from the centre, so the half-width
        // there fits every row of the band. The +1 and -1 below pull each side one more pixel
        // inward.
        const double hw = dy < b ? a * std::sqrt(1 - (dy / b) * (dy / b)) : 0;
        const int l = int(std::ceil(cx - hw)) + 1, r = int(std::floor(cx + hw)) - 1;
        if (l >= r) {
            // No inside is left at this band, so the band keeps its full width.
            out.push_back(TRect(all.Left, y0, all.Right, y1));
            continue;
        }
        // Only columns l .. r - 1 are left out, and clamping keeps each part within the grown box.
        out.push_back(TRect(all.Left, y0, std::max(l, all.Left), y1));
        out.push_back(TRect(std::min(r, all.Right), y0, all.Right, y1));
    }
    if (in1 < all.Bottom) out.push_back(TRect(all.Left, std::max(in1, all.Top), all.Right, all.Bottom));
    return out;
}

// At x = 0, y = szY the first two terms cancel, so the leftmost corner of the region lands at
// shiftX.
int Projection::XX(int x, int y) const { return SaturatingTrunc(double(x - y) * zz() + 2.0 * szY * zoom + shiftX); }
int Projection::YY(int x, int y) const {
    // Example: zoom 2, ang 0.5 and vShift 0 put pixel (3, 1) at YY = 4 * 4 * 0.5 = 8.
    return SaturatingTrunc(double(float(x + y) * float(zz()) * ang + float(vShift)));
}

std::array<TPoint, 4> Projection::Quad(int x, int y, const int h[4]) const {
    const int xx = XX(x, y), yy = YY(x, y), z = zz();
    const float za = float(z) * ang;
    // The corners follow XX and YY: (x, y+1) lies z to the left and z * ang down, (x+1, y+1) lies
    // 2 * z * ang down, and (x+1, y) lies z to the right. Each height is subtracted because
    // picture y grows downward.
    return {TPoint(xx, yy - h[0]), TPoint(xx - z, SaturatingTrunc(double(float(yy) + za - float(h[1])))),
            TPoint(xx, SaturatingTrunc(double(float(yy) + 2 * za - float(h[2])))),
            TPoint(xx + z, SaturatingTrunc(double(float(yy) + za - float(h[3]))))};
}

}   // namespace pxrelief
